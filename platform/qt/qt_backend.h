// The Qt backend's class; only code under qt/ folders sees it.
//
// Every question shows a real widget. In a scripted run (an offscreen or
// minimal platform, or an answer file named by ORDEL_ANSWERS) the answer
// script of platform/ui plays the user: the headless backend reads the same
// lines and says the answer, which is then given to the widget as key and
// mouse events, and the defaults (Enter, Esc, close) follow when the widget
// is still open. Otherwise the user answers. Modal windows wait by pumping
// events, never by an event loop of their own.
#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/ui.h"

class QDialog;

namespace plat::qtui {

class QtSurface;
class DrawInputHold;

// The live widget a window handle stands for; null for a handle that names
// none (a headless window, a widget already gone). The address is compared,
// never followed, so any handle may be asked about.
QWidget* widget_of(WindowHandle window);

class QtBackend final : public UiBackend {
 public:
  QtBackend();
  ~QtBackend() override;

  // Whether the answer script plays the user (see above); tests set it.
  bool scripted() const { return scripted_; }
  bool scripted_user() const override { return scripted_; }
  void set_scripted(bool on) { scripted_ = on; }
  // Commands of popup menus arrive here (owner, command id); they are also kept.
  void set_command_sink(std::function<void(WindowHandle, int)> sink) { command_sink_ = std::move(sink); }
  const std::vector<std::pair<WindowHandle, int>>& commands() const { return commands_; }
  void set_main_window(QWidget* window) { main_window_ = window; }
  // The folder the file dialogs open in when the caller offers none.
  const QString& last_folder() const { return last_folder_; }
  // The window shown last by a question, for tests that look at it; null once gone.
  QWidget* last_shown() const { return last_shown_; }

  bool headless() const override { return false; }
  int message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) override;
  void beep(unsigned type) override;
  int beeps() const { return beeps_; }  // sounded so far
  CursorHandle wait_cursor() override;
  CursorHandle set_cursor(CursorHandle cursor) override;
  CursorHandle create_cursor(const void* png, int length, int hot_x, int hot_y) override;
  CursorHandle stock_cursor(int shape) override;
  CursorHandle current_cursor() const { return cursor_; }
  bool pump_events(int max_events) override;
  // Sleeps in the event loop until an event comes, then handles what waits.
  bool wait_events() override;
  // The system clipboard, its text converted to and from Windows-1251.
  bool clipboard_has_text() override;
  std::string clipboard_text() override;
  void set_clipboard_text(const std::string& text) override;
  std::uint32_t tick_count() override;
  // While a drawing polls, an application-wide filter holds the input events
  // that arrive, so that their kinds can be looked at; they are posted again,
  // in their order, by input_release or when events flow outside a poll.
  bool input_pending(unsigned mask) override;
  bool input_peek(InputKind kind) override;
  bool input_break_keys() override;
  bool input_take_key(int* vk, bool* ctrl) override;
  void input_release() override;
  // Program timers are QTimers of the event loop.
  int timer_start(unsigned milliseconds, TimerFn fn, void* context) override;
  void timer_stop(int id) override;
  std::unique_ptr<WindowCapture> capture_program_windows() override;
  long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) override;
  bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) override;
  bool choose_file(WindowHandle owner, UiFileDialog& dialog) override;
  bool ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) override;
  bool choose_folder(WindowHandle owner, const char* caption, const char* title, std::string& path,
                     const FolderAccept& accept) override;
  // Boxes asked on another thread are made here on the user-interface thread
  // while the asker waits; ending them releases the asker at once and closes
  // a box that is open.
  void end_boxes_of(std::thread::id asker, bool on) override;
  // Ends every event loop running (the capture loops too); the program's
  // pump sees the request until it ends.
  void post_quit(int exit_code) override;
  bool quit_requested() const override { return quit_; }
  // The request has been served (the frame's last pump reached it): event
  // loops run again, as a test that makes a new frame needs.
  void quit_served();
  int quit_code() const { return quit_code_; }
  WindowHandle main_window() override { return main_window_.data(); }
  // Printers through Qt's printing (qt_print_device.cpp).
  std::unique_ptr<PrintDevice> open_default_printer(const PrintPageSetup& setup) override;
  std::unique_ptr<PrintDevice> choose_printer(WindowHandle owner, PrintDialogRequest& request,
                                              bool* cancelled) override;
  std::string default_printer_name() override;
  std::uint32_t system_color(int index) override;
  void draw_lines(WindowHandle window, const UiLine* lines, int count) override;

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
  bool choose_fixed_font(WindowHandle owner, LogFont& font, std::uint32_t& color) override;
  // The font dialog last shown offered fixed-pitch faces only.
  bool last_font_dialog_fixed() const { return last_font_fixed_; }
  FontHandle create_font(const LogFont& font) override;
  void delete_font(FontHandle font) override;
  FontHandle dialog_font() override;
  DisplayCaps display_caps() override;
  int message_icon_size() override;
  UiRect work_area() override;
  FontHandle message_font() override;
  bool font_description(FontHandle font, LogFont& out) override;
  int font_screen_charset(FontHandle font) override;
  void text_size(FontHandle font, const char* text, int* cx, int* cy) override;
  int choose_list_item(WindowHandle owner, const UiListDialog& dialog) override;
  int button_box(WindowHandle owner, const UiButtonBox& box) override;
  int run_dialog(WindowHandle owner, const UiDialog& dialog, UiDialogProc proc, void* context) override;
  void dialog_end(WindowHandle dialog, int result) override;
  WindowHandle dialog_add_control(WindowHandle dialog, const UiControl& control) override;
  void window_move(WindowHandle window, const UiRect& rect) override;
  UiRect window_rect(WindowHandle window) override;
  void window_to_screen(WindowHandle window, int* x, int* y) override;
  void window_focus(WindowHandle window) override;
  int dialog_focus(WindowHandle dialog) override;
  void check_set(WindowHandle button, int state) override;
  int check_state(WindowHandle button) override;
  void scroll_set_range(WindowHandle bar, int min, int max, int page) override;
  void scroll_set_pos(WindowHandle bar, int pos) override;
  int scroll_pos(WindowHandle bar) override;
  // A widget's handler goes with the widget.
  void set_window_handler(WindowHandle window, WindowMessageHandler handler) override;
  // The answer script's frame steps: the same queue the headless backend reads.
  bool take_frame_step(FrameStep& out) override;
  bool peek_frame_step(FrameStep& out) override;

  // Runs a dialog made elsewhere (the class-library dialogs) as the backend
  // runs its own: modal section, script defaults, the result.
  int run_modal_dialog(QDialog& dialog) { return run_modal(dialog, [] {}); }
  // The same for a window of the toolkit's own (a print preview) whose
  // controls have no ids: the script's next dialog steps that need none
  // (grab, enter, esc, close) are played on it; the others are refused.
  int run_modal_window(QDialog& dialog);

  // The font a handle stands for (null: the dialog font).
  QFont font_of(FontHandle font) const;

  // A dialog built in code while it runs (and after, while its widgets live).
  struct DialogRun;

 private:
  // A box asked on another thread: the asker waits for its answer, which
  // the user-interface thread gives (or ending the asker's boxes does).
  struct ForeignAsk;
  template <class R>
  struct ForeignAskOf;
  // Runs `body` (which owns copies of what it reads) on the user-interface
  // thread and waits for its result; nothing when called on that thread
  // (the caller asks itself), `ended` when the asker's boxes are ended.
  template <class R>
  std::optional<R> ask_on_ui_thread(std::function<R()> body, R ended);
  void close_boxes_of(std::thread::id asker);  // user-interface thread
  bool font_dialog(WindowHandle owner, LogFont& font, std::uint32_t& color, bool fixed_only);
  bool last_font_fixed_ = false;
  friend class DialogFilter;
  // Shows a modal dialog and waits until it is done: in a scripted run `play`
  // answers first and then the defaults; the dialog's result.
  int run_modal(QDialog& dialog, const std::function<void()>& play);
  void show_near(QWidget& window, WindowHandle owner);
  DialogRun* run_of(WindowHandle dialog) const;
  QWidget* make_control(DialogRun& run, const UiControl& control);
  void dialog_send(DialogRun& run, const UiDialogMessage& message);
  bool play_step(DialogRun& run, int kind, int id, int value, const std::string& text);
  void send_command(WindowHandle owner, int command);

  std::unique_ptr<DrawInputHold> input_hold_;
  QElapsedTimer clock_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  int last_qt_timer_ = 0;
  bool scripted_ = false;
  std::mutex foreign_lock_;
  std::set<std::thread::id> ended_askers_;                    // under foreign_lock_
  std::vector<std::shared_ptr<ForeignAsk>> foreign_waiting_;  // under foreign_lock_
  std::thread::id box_asker_;  // user-interface thread: whose box the running body shows
  std::vector<std::pair<std::thread::id, QPointer<QDialog>>> foreign_open_;  // user-interface thread
  bool quit_ = false;
  int quit_code_ = 0;
  CursorHandle cursor_ = nullptr;
  int beeps_ = 0;
  std::vector<std::unique_ptr<QCursor>> cursors_;  // made from pictures, and the stock ones
  CursorHandle stock_[8] = {};
  QPointer<QWidget> main_window_;
  QPointer<QWidget> last_shown_;
  QString last_folder_;
  std::function<void(WindowHandle, int)> command_sink_;
  std::vector<std::pair<WindowHandle, int>> commands_;
  std::vector<std::unique_ptr<QFont>> fonts_;
  QFont dialog_font_, message_font_;
  std::vector<std::unique_ptr<DialogRun>> runs_;
  std::map<QWidget*, std::unique_ptr<QtSurface>> surfaces_;
  // The context of the connections that drop a gone widget's handler: they end with the backend.
  std::unique_ptr<QObject> handler_guard_ = std::make_unique<QObject>();
};

}  // namespace plat::qtui
