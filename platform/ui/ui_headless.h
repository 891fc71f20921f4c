// The headless UI backend: never blocks. Every question takes its answer from
// the script of answers (tests, batch runs) or else a default: a box its
// default button, a list its preselected item, a file dialog cancels, a dialog
// built in code gets the user's steps of the script and then Enter (Esc and
// the close box if it stays open). Each goes to the journal sink and to
// standard error.
//
// The script is filled by the push_* calls, at construction from
// ORDEL_UI_ANSWERS (box answers "6,7,1") and ORDEL_UI_LIST_ANSWERS (list
// indexes), and from the answer file that ORDEL_ANSWERS names: one entry a
// line (UTF-8), as load_answer_script reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/raster.h"
#include "platform/ui/ui.h"

namespace plat {

class HeadlessUi final : public UiBackend {
 public:
  // Each shown box as it was shown, for tests.
  struct ShownBox {
    std::string text;     // Windows-1251
    std::string caption;  // Windows-1251
    unsigned type;
    int answer;
  };
  struct ShownQuestion {
    std::string prompt;   // Windows-1251
    std::string title;
    std::string answer;   // what the caller got
    bool cancelled;
  };
  struct ShownList {
    std::string caption;  // Windows-1251
    std::string message;
    std::vector<std::string> items;
    int selected;         // preselected
    int rows;             // rows asked for (0: any)
    int answer;           // the index chosen, or LIST_CANCELLED
    std::string ok_text, cancel_text;
  };
  struct ShownFileChoice {
    std::string title;    // Windows-1251
    std::string initial;  // the path offered
    std::string chosen;   // empty when cancelled
    bool save;
    int filter_index;     // the one chosen (the one offered when cancelled)
    bool info_button;     // the scene-information button was enabled
    std::string filter = {};  // the filter offered
  };
  struct ShownButtonBox {
    std::string caption;  // Windows-1251
    std::string text;
    std::vector<std::string> buttons;
    int answer;
  };
  struct ShownDialog {
    WindowHandle handle;  // its controls stay readable (dialog_item) until reset_record
    std::string caption;  // Windows-1251
    int result;
  };
  // One user step in a dialog built in code.
  struct DialogStep {
    enum Kind { SetText, Check, Select, Scroll, Press, Enter, Esc, Close, DoubleClick, Focus, Grab, Help, Key, Click, Tick, Command,
                SetRow, PressRow, ChooseNode, EditLabel, ClickAt, MoveAt, Grid, TreeState } kind = Enter;
    int id = 0;
    int value = 0;     // Check: the state; Select, DoubleClick: the item; Scroll: the position;
                       // Key: the virtual key; Click: the button (0 left, 1 right, 2 middle);
                       // Tick: the row (its state 0 or 1 in more[0])
    std::string text;  // SetText, Windows-1251; Grab: the picture's path (UTF-8)
    unsigned modifiers = 0;  // Key: KEYMOD_* of platform/ui/dlg_template.h
    // Select on a list of several chosen rows: the rows after `value`; the
    // step leaves exactly these rows chosen (value -1: none).
    // ClickAt, MoveAt: the point of the client area (x, y); ClickAt: value the button.
    std::vector<int> more = {};
    // SetRow, PressRow: the row's path of texts in a control object
    // (Windows-1251); SetRow's text is the value typed or chosen.
    // ChooseNode: a tree's node by the texts from its top level down.
    // EditLabel: a tree's shown row (value) gets the label `text`; more {1}: cancelled.
    // TreeState: the state image of a tree's shown row (value) clicked.
    // Grid: value the TMPL_GRID_* message; more its numbers (see the reader).
    std::vector<std::string> path = {};
  };
  // Receives one line per box (Windows-1251), normally the program's journal.
  using JournalSink = std::function<void(const std::string& line)>;

  HeadlessUi();

  bool headless() const override { return true; }
  int message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) override;
  void beep(unsigned type) override;
  CursorHandle wait_cursor() override;
  CursorHandle set_cursor(CursorHandle cursor) override;
  // A handle of its own for every picture that starts as a PNG.
  CursorHandle create_cursor(const void* png, int length, int hot_x, int hot_y) override;
  bool pump_events(int max_events) override;
  // The monotonic clock until a test sets the manual one.
  std::uint32_t tick_count() override;
  bool input_pending(unsigned mask) override;
  bool input_peek(InputKind kind) override;
  bool input_break_keys() override;
  bool input_take_key(int* vk, bool* ctrl) override;
  std::unique_ptr<WindowCapture> capture_program_windows() override { return nullptr; }
  long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) override;
  bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) override;
  bool choose_file(WindowHandle owner, UiFileDialog& dialog) override;
  bool ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) override;
  bool choose_folder(WindowHandle owner, const char* caption, const char* title, std::string& path,
                     const FolderAccept& accept) override;
  void post_quit(int exit_code) override;
  WindowHandle main_window() override { return nullptr; }
  std::uint32_t system_color(int index) override;
  void draw_lines(WindowHandle, const UiLine*, int) override {}

  WindowHandle dialog_item(WindowHandle dialog, int id) override;
  void window_set_text(WindowHandle window, const char* text) override;
  std::string window_text(WindowHandle window) override;
  void window_enable(WindowHandle window, bool enable) override;
  void window_show(WindowHandle window, bool show) override;
  void window_show_state(WindowHandle window, int state) override;
  int window_state(WindowHandle window) override;
  void window_set_font(WindowHandle window, FontHandle font) override;
  Surface2D* window_surface(WindowHandle window) override;
  void combo_reset(WindowHandle combo) override;
  int combo_add(WindowHandle combo, const char* text) override;
  void combo_set_data(WindowHandle combo, int index, std::intptr_t data) override;
  std::intptr_t combo_data(WindowHandle combo, int index) override;
  int combo_count(WindowHandle combo) override;
  void combo_select(WindowHandle combo, int index) override;
  int combo_selection(WindowHandle combo) override;
  TreeItemHandle tree_item_at_cursor(WindowHandle tree) override;
  void tree_select(WindowHandle tree, TreeItemHandle item) override;
  bool tree_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t* value) override;
  void tree_set_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t value) override;
  void cursor_position(int* x, int* y) override;
  bool popup_menu(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y, const UiRect* rect) override;
  bool popup_menu_to(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y,
                     MenuChoiceFn chosen) override;
  bool choose_font(WindowHandle owner, LogFont& font, std::uint32_t& color) override;
  FontHandle create_font(const LogFont& font) override;
  void delete_font(FontHandle font) override;
  FontHandle dialog_font() override { return &dialog_font_tag_; }
  // The screen is fixed: 1920 x 1080 pixels, 96 dots an inch, 24 bits.
  FontHandle message_font() override { return &message_font_; }
  bool font_description(FontHandle font, LogFont& out) override;
  // Every font shows Cyrillic unless a test says otherwise.
  int font_screen_charset(FontHandle) override { return screen_charset_; }
  int choose_list_item(WindowHandle owner, const UiListDialog& dialog) override;
  int button_box(WindowHandle owner, const UiButtonBox& box) override;
  int run_dialog(WindowHandle owner, const UiDialog& dialog, UiDialogProc proc, void* context) override;
  void dialog_end(WindowHandle dialog, int result) override;
  WindowHandle dialog_add_control(WindowHandle dialog, const UiControl& control) override;
  void window_move(WindowHandle window, const UiRect& rect) override;
  UiRect window_rect(WindowHandle window) override;
  void window_focus(WindowHandle window) override;
  int dialog_focus(WindowHandle dialog) override;
  void check_set(WindowHandle button, int state) override;
  int check_state(WindowHandle button) override;
  void scroll_set_range(WindowHandle bar, int min, int max, int page) override;
  void scroll_set_pos(WindowHandle bar, int pos) override;
  int scroll_pos(WindowHandle bar) override;

  // The state the headless windows keep, for tests to read back and to set.
  struct WindowState {
    std::string text;
    bool enabled = true;
    bool visible = true;
    int shown = 1;  // as window_show_state last left it
    FontHandle font = nullptr;
    std::vector<std::pair<std::string, std::intptr_t>> items;  // a combo box's texts and data
    int selection = -1;
    TreeItemHandle item_at_cursor = nullptr;  // a tree's item under the cursor
    TreeItemHandle selected_item = nullptr;
    std::map<TreeItemHandle, std::intptr_t> item_data;  // a tree's items: those given a value
    std::unique_ptr<RasterSurface> surface;
    // A control of a dialog built in code.
    WindowHandle dialog = nullptr;
    UiControlClass kind = UiControlClass::Static;
    int id = 0;
    unsigned style = 0;
    UiRect rect{0, 0, 0, 0};
    int check = 0;
    int scroll_min = 0, scroll_max = 0, scroll_page = 0, scroll_pos = 0;
  };
  // The state of a window (made on first use).
  WindowState& window(WindowHandle handle);
  // The size of the surfaces made from now on (320 x 240 at first).
  void set_surface_size(int width, int height);
  struct ShownMenu {
    WindowHandle owner;
    std::vector<UiMenuItem> items;
    int x, y;
  };
  const std::vector<ShownMenu>& menus() const { return menus_; }
  // Commands sent to windows (a popup menu's choice): owner and command id.
  const std::vector<std::pair<WindowHandle, int>>& commands() const { return commands_; }
  // The next popup menus choose these commands, in order (0: nothing chosen):
  // menu frame steps, which a popup takes while one is first in the queue.
  void push_menu_choices(std::initializer_list<int> commands);
  // Frame steps, after those queued.
  void push_frame_step(FrameStep step) { frame_steps_.push_back(std::move(step)); }
  bool take_frame_step(FrameStep& out) override;
  bool peek_frame_step(FrameStep& out) override;
  std::size_t frame_steps_left() const { return frame_steps_.size(); }
  void set_cursor_position(int x, int y) { cursor_x_ = x, cursor_y_ = y; }
  // The next colour dialogs answer with these colours (0x00BBGGRR; -1 cancels);
  // with none left they cancel.
  void push_color_choice(long color) { color_choices_.push_back(color); }
  // The next font dialogs answer with these fonts (and colour); with none left they cancel.
  void push_font_choice(const LogFont& font, std::uint32_t color);
  int font_dialogs() const { return font_dialogs_; }
  int fonts_alive() const { return fonts_alive_; }

  // The character set fonts show on the screen (RUSSIAN_CHARSET at first) and
  // the message font's logical description.
  void set_screen_charset(int charset) { screen_charset_ = charset; }
  LogFont& message_font_description() { return message_font_; }

  // Answers for the next list dialogs, in order: an item's index, LIST_CANCELLED,
  // or anything else for the preselected item, which is also the answer once the
  // script is used up. The environment variable ORDEL_UI_LIST_ANSWERS ("-1,0")
  // fills the script at construction.
  void push_list_choices(std::initializer_list<int> answers);
  void clear_list_choices() { list_answers_.clear(); }
  const std::vector<ShownList>& lists() const { return lists_; }

  // Answers for the next boxes, in order; an answer of 0 means "the default".
  // The environment variable ORDEL_UI_ANSWERS ("6,7,1") fills the script at construction.
  void push_answers(std::initializer_list<int> answers);
  void clear_answers() { answers_.clear(); }
  // Paths for the next file dialogs, in order; an empty path means "cancel",
  // as does a dialog with the script exhausted. A filter index above 0 is
  // the filter chosen (one the dialog lacks cancels it).
  void push_file_choices(std::initializer_list<std::string> paths);
  void push_file_choice(std::string path, int filter_index) {
    file_answers_.push_back({std::move(path), filter_index});
  }
  // A step of the next file dialog before its answer: the file previewed and
  // the dialog's extra button pressed (nothing when it has none); the dialog
  // stays for the next answer.
  void push_file_press(std::string path) { file_answers_.push_back({std::move(path), 0, true}); }
  void clear_file_choices() { file_answers_.clear(); }

  // Answers for the next button boxes: a button's index, BOX_NOT_SHOWN for
  // Esc (the cancel button, else the default answer); anything else, and the
  // script used up, the default answer.
  void push_button_choices(std::initializer_list<int> answers);
  // Takes the next button answer for a box that plays it itself; false when none is left.
  bool take_button_choice(int& answer);
  const std::vector<ShownButtonBox>& button_boxes() const { return button_boxes_; }

  // The user's steps in the next dialog built in code; each call one dialog.
  void push_dialog_steps(std::vector<DialogStep> steps) { dialog_steps_.push_back(std::move(steps)); }
  const std::vector<ShownDialog>& dialogs() const { return dialogs_; }

  // Reads an answer script (UTF-8), one entry a line; blank lines and lines
  // starting with '#' are skipped:
  //   box N | box yes|no|ok|cancel|abort|retry|ignore|default
  //   button N | button cancel        list N | list cancel
  //   file PATH | file #N PATH | file cancel   (file alone cancels too)
  //   input TEXT (the rest of the line)   cancel input
  //   dialog, then its steps: set ID TEXT, check ID 0|1|2, select ID N,
  //     dblclick ID N, focus ID, scroll ID POS, press ID, enter, esc, close,
  //     grab PATH (a PNG of the dialog as shown), help (F1),
  //     key ID KEY (the control gets the focus and the key: "Ctrl+Up", "F11"),
  //     click ID right|middle (a mouse button pressed on the control),
  //     command ID (an item of the dialog's menu bar chosen)
  //   color RRGGBB | color cancel
  //   folder PATH (typed into the folder chooser and confirmed) | folder cancel
  // and the frame steps, in one queue of their own:
  //   menu ID (a popup menu's choice too; 0: nothing chosen)
  //   key KEY (one word: "Ctrl+Q", "F1", "Shift+Enter"; "key ID KEY" is a dialog's)
  //   type TEXT (the rest of the line)
  //   grab PATH before any "dialog" line (a PNG of the program's windows)
  //   grab scene PATH (a PNG of the Scene window's client area as it shows)
  //   grab child PATH (a PNG of the active MDI child's client area: an editor's text)
  //   cmdkey KEY (a key in the command window: Enter, Esc, Backspace, Delete,
  //     Insert, Home, End, Left, Right, Up, Down, PageUp, PageDown, each also
  //     with Shift+ or Ctrl+)
  //   clipboard TEXT (the clipboard's text from now on)
  //   post N (an integer posted as a window posts it)
  // A line it cannot read is skipped; their numbers (1-based) are answered.
  std::vector<int> load_answer_script(const std::string& utf8_text);
  // The same from a file; a file that cannot be read says so in the journal.
  bool load_answer_file(const std::string& utf8_path);
  // Every script emptied.
  void clear_scripts();

  // A backend that shows real windows plays the same script on them: it takes
  // the next dialog's steps (none left: empty) and the next menu choice (0).
  // A plain menu (a drop-down, a window's context menu) leaves a choice meant
  // for the prompt's menu ("popup <id>") where it is; the prompt's takes both.
  enum class MenuKind { Plain, Prompt };
  std::vector<DialogStep> take_dialog_steps();
  int take_menu_choice(MenuKind kind = MenuKind::Plain);

  // Answers for the next folder choosers, in order: a path (Windows-1251) is
  // typed and confirmed, none cancels; a path refused leaves the chooser open
  // for the next answer, and a chooser with the script used up cancels.
  void push_folder_answer(std::optional<std::string> path) { folder_answers_.push_back(std::move(path)); }
  // Takes the next folder answer for a chooser that plays it itself; false when none is left.
  bool take_folder_answer(std::optional<std::string>& path);

  // Answers for the next text questions, in order; without one the default
  // answer is taken.
  void push_text_answer(std::string text) { text_answers_.emplace_back(std::move(text)); }
  void push_text_cancel() { text_answers_.emplace_back(std::nullopt); }
  void clear_text_answers() { text_answers_.clear(); }

  // The manual clock: once set, tick_count answers it; advancing it runs the
  // timers that fall due. clear_clock returns to the monotonic clock.
  void set_clock(std::uint32_t milliseconds);
  void advance_clock(std::uint32_t milliseconds);
  void clear_clock() { manual_clock_.reset(); }

  // The input queue that input_pending and input_peek look at, beside the
  // window layer's queued mouse events and the answer script's next key step.
  // Taking an event is its delivery.
  void push_input(const InputEvent& event) { inputs_.push_back(event); }
  bool take_input(InputEvent& out);
  std::size_t inputs_queued() const { return inputs_.size(); }

  void set_journal_sink(JournalSink sink) { sink_ = std::move(sink); }
  void set_echo_to_stderr(bool on) { echo_ = on; }

  // What happened so far (tests).
  const std::vector<ShownBox>& boxes() const { return boxes_; }
  const std::vector<ShownFileChoice>& file_choices() const { return file_choices_; }
  const std::vector<ShownQuestion>& questions() const { return questions_; }
  int beeps() const { return beeps_; }
  CursorHandle current_cursor() const { return cursor_; }
  void request_quit() { quit_ = true; }
  bool quit_requested() const override { return quit_; }
  int quit_code() const { return quit_code_; }
  void reset_record();

  // One line to the journal sink and standard error, as every question here
  // writes; a backend that plays this script on real windows writes its own.
  void journal(const std::string& line);

 private:
  std::deque<int> answers_;
  std::optional<std::uint32_t> manual_clock_;
  std::deque<InputEvent> inputs_;
  std::deque<int> list_answers_;
  std::vector<ShownList> lists_;
  int screen_charset_ = RUSSIAN_CHARSET;
  LogFont message_font_{-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma"};
  std::vector<ShownBox> boxes_;
  struct FileAnswer {
    std::string path;
    int filter_index;
    bool press = false;
  };
  std::deque<FileAnswer> file_answers_;
  std::deque<int> button_answers_;
  std::vector<ShownButtonBox> button_boxes_;
  std::deque<std::vector<DialogStep>> dialog_steps_;
  std::vector<ShownDialog> dialogs_;
  // A dialog built in code; its address is its handle.
  struct DialogRun {
    UiDialogProc proc = nullptr;
    void* context = nullptr;
    std::vector<int> ids;  // in the order made
    int focus = 0;
    bool running = false;
    bool ended = false;
    int result = DIALOG_NOT_SHOWN;
  };
  std::vector<std::unique_ptr<DialogRun>> dialog_runs_;
  DialogRun* dialog_run(WindowHandle dialog);
  void dialog_send(DialogRun& run, const UiDialogMessage& message);
  bool dialog_step(DialogRun& run, const DialogStep& step);
  std::vector<ShownFileChoice> file_choices_;
  std::deque<std::optional<std::string>> text_answers_;
  std::deque<std::optional<std::string>> folder_answers_;
  std::vector<ShownQuestion> questions_;
  JournalSink sink_;
  bool echo_ = true;
  bool quit_ = false;
  int quit_code_ = 0;
  int beeps_ = 0;
  CursorHandle cursor_ = nullptr;
  std::map<WindowHandle, std::unique_ptr<WindowState>> windows_;
  std::map<std::pair<WindowHandle, int>, std::unique_ptr<WindowState>> items_;
  std::vector<ShownMenu> menus_;
  std::vector<std::pair<WindowHandle, int>> commands_;
  std::deque<FrameStep> frame_steps_;
  std::deque<std::pair<LogFont, std::uint32_t>> font_choices_;
  std::deque<long> color_choices_;
  int surface_width_ = 320, surface_height_ = 240;
  int cursor_x_ = 0, cursor_y_ = 0;
  int font_dialogs_ = 0;
  int fonts_alive_ = 0;
  char dialog_font_tag_ = 0;
  std::vector<std::unique_ptr<LogFont>> fonts_;
  std::vector<std::unique_ptr<char>> cursors_;
};

// The headless backend that serves when no other is installed.
HeadlessUi& headless_ui();

}  // namespace plat
