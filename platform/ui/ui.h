// The user-interface backend: everything the program below its windows needs
// from a screen. Two implementations: headless (this library; tests, batch runs)
// and Qt (the application frame). The core calls only this interface and never
// sees a toolkit type. Texts are Windows-1251, as everywhere inside the program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/keys.h"

namespace plat {

using WindowHandle = void*;  // opaque; null = no owner
using CursorHandle = void*;  // opaque; null = the default arrow

// Message box types and answers: the Windows values, as stored settings and
// callers use them.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x0,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFMASK = 0xF00,
  MB_APPLMODAL = 0x0,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The answer a box gives when nobody can answer: its default button.
int message_box_default_answer(unsigned type);

enum : int { COLOR_WINDOW = 5, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNHIGHLIGHT = 20 };
enum : int { COLOR_3DDKSHADOW = 21, COLOR_INFOBK = 24 };

struct UiLine {
  int x1, y1, x2, y2;
  std::uint32_t color;  // 0x00BBGGRR
};

// A rectangle of pixels; right and bottom are outside it.
struct UiRect {
  int left, top, right, bottom;
};

using FontHandle = void*;      // opaque; null = the default font
using TreeItemHandle = void*;  // opaque; null = none

// A logical font, the fields of the Windows record in their order.
struct LogFont {
  std::int32_t height, width, escapement, orientation, weight;
  std::uint8_t italic, underline, strike_out, char_set, out_precision, clip_precision, quality, pitch_and_family;
  char face_name[32];  // Windows-1251
};

// One item of a popup menu: a separator, or a text with its command id ('&'
// marks the hot letter), or with items below it a submenu titled with the text.
struct UiMenuItem {
  int command;
  std::string text;  // Windows-1251
  bool separator;
  bool greyed;
  bool checked;
  std::vector<UiMenuItem> submenu = {};
};

// Where a popup menu's choice goes (its command id).
using MenuChoiceFn = std::function<void(int command)>;
// The item of a command id in a menu or its submenus (separators are no
// items); null when there is none.
const UiMenuItem* menu_item_find(const std::vector<UiMenuItem>& items, int command);
// A menu as the journal shows it: "a, -, (b), c*, d {e, f}" for an item, a
// separator, a greyed item, a checked one and a submenu.
std::string menu_items_text(const std::vector<UiMenuItem>& items);

// What the user does at the frame while the program waits at a prompt, as the
// answer script gives it: pick a menu id, press a key, type a line, or take a
// picture of the program's windows; press a key in the command window, put a
// text on the clipboard, or post an integer as a window does. The frame host
// delivers them in order.
struct FrameStep {
  // EditType, EditKey: typed text (text) or a key (key) for the active editor window.
  enum Kind { Menu, Key, Type, Grab, CmdKey, Clipboard, Post, Mouse, EditType, EditKey } kind = Menu;
  int id = 0;        // Menu: the menu id (0: nothing chosen); Post: the integer; Grab: kGrabScene or 0
  KeyChord key;      // Key, CmdKey; Mouse: the modifiers held (ctrl, shift, alt)
  std::string text;  // Type, Clipboard: the text, Windows-1251; Grab: the picture's path (UTF-8)
  // Mouse: what the mouse does in the Scene window's client area (its pixels):
  // a left, middle or right press and release at (x, y), a move there, a
  // wheel turn of `delta` (120 a notch) there, or a left drag to (x2, y2).
  enum MouseAction { Click, MiddleClick, RightClick, Move, Wheel, Drag } mouse = Click;
  int x = 0, y = 0, x2 = 0, y2 = 0, delta = 0;
  // Menu: a prompt menu's choice only ("popup <id>"); with no popup menu up
  // the step is dropped instead of being dispatched as a menu pick.
  bool popup_only = false;
  // Grab: the Scene window's client area alone ("grab scene PATH"), or the
  // active MDI child's client area ("grab child PATH").
  static constexpr int kGrabScene = 1;
  static constexpr int kGrabChild = 2;
};

// The screen as the program lays itself out for it.
struct DisplayCaps {
  int width, height;        // pixels
  int width_mm, height_mm;  // physical size
  int dpi_x, dpi_y;         // logical pixels per inch
  int bits_per_pixel;
};

// Character sets of a logical font (the Windows numbers).
enum : int { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, RUSSIAN_CHARSET = 204 };
// A logical font of a face (Windows-1251, cut at 31 characters), a height
// (as LogFont's), a weight, italic or not and an escapement; the rest 0.
LogFont logfont_of(const char* face, int height, int weight = 400, bool italic = false, int escapement = 0);

// A dialog that asks for one item of a list: an icon, a message, the list
// with one item preselected, OK and Cancel. Texts are Windows-1251.
struct UiListItem {
  std::string text;
  std::intptr_t data;
};
struct UiListDialog {
  std::string caption;
  std::string message;
  std::string label;        // above the list; may be empty
  std::string ok_text;
  std::string cancel_text;
  unsigned icon = 0;        // MB_ICON*
  FontHandle font = nullptr;  // for every text of the dialog; null: the dialog font
  std::vector<UiListItem> items;
  int selected = -1;        // the preselected item
  int rows = 0;             // rows the list shows; 0: as many as the backend likes
};
enum : int { LIST_CANCELLED = -1, LIST_NOT_SHOWN = -2 };

// A box that asks a question with buttons of the caller's texts ('&' before a
// button's hot letter). Enter presses the default button, Esc and closing the
// box the cancel button; a negative index: that way does nothing.
struct UiButtonBox {
  std::string caption;
  std::string text;
  int alignment = 0;        // of the text: 0 left, 1 centred, 2 right
  std::vector<std::string> buttons;
  int default_button = 0;
  int cancel_button = -1;
  int help_button = -1;     // answered like the others; never chosen for the user
  bool vertical = false;    // the buttons stacked, else in one row
  unsigned icon = 0;        // MB_ICON*
  FontHandle font = nullptr;
};
enum : int { BOX_NOT_SHOWN = -1 };
// The answer a button box gives when nobody can answer.
int button_box_default_answer(const UiButtonBox& box);

// The open or save dialog. filter: pairs of a description and its patterns,
// all separated by '|' ("Макросы (*.mac)|*.mac|Все файлы|*").
struct UiFileDialog {
  std::string title;
  std::string filter;
  int filter_index = 1;  // 1-based: in, the filter offered; out, the one chosen
  bool save = false;
  std::string path;      // in, the file offered (may be empty); out, the one chosen
  // The scene-information button, enabled when info_button is set: pressing
  // it calls info_button(info_context) while the dialog stays open.
  std::string info_text;
  void (*info_button)(void* context) = nullptr;
  void* info_context = nullptr;
  // A folder is chosen rather than a file (no filter; path is the folder
  // offered and chosen), its name field labelled by the banner when one is given.
  bool folder = false;
  std::string banner = {};
  // The preview pane beside the files, when preview is set: called with the
  // pane, its information line and its title line each time another file
  // becomes current (path in Windows-1251; the pane cleared first).
  void (*preview)(WindowHandle pane, WindowHandle info, WindowHandle title, const char* path, void* context) = nullptr;
  void* preview_context = nullptr;
};

// A modal dialog built in code: controls by class, rectangle and id. The
// host makes the controls, then the dialog procedure gets its events until it
// calls dialog_end. Rectangles are pixels of the dialog's client area.
enum class UiControlClass { Static, Edit, Combo, CheckBox, Button, ScrollBar, EtchedLine, SunkenFrame, Picture };
enum : unsigned {
  UI_ALIGN_CENTER = 0x1,    // static text
  UI_ALIGN_RIGHT = 0x2,
  UI_DEFAULT_BUTTON = 0x4,  // the button that Enter presses
  UI_TAB_STOP = 0x8,
  UI_VERTICAL = 0x10,       // scroll bar
  UI_READ_ONLY = 0x20,      // edit
  UI_DROP_LIST = 0x40,      // combo box without an edit part
};
struct UiControl {
  UiControlClass kind;
  int id;
  UiRect rect;
  std::string text;  // Windows-1251
  unsigned style = 0;
};
struct UiDialog {
  std::string caption;
  int width = 0, height = 0;  // the client area; the host centres the dialog
  FontHandle font = nullptr;  // null: the dialog font
  std::vector<UiControl> controls;
};
enum class UiDialogEvent {
  Create,   // the controls are made; nothing shown yet
  Command,  // a control was used: id, code (UI_CLICKED...)
  Focus,    // a control got the focus: id
  Scroll,   // a scroll bar was moved: id, code = the new position
  Enter,
  Esc,
  Close,    // the close box
};
enum : int { UI_CLICKED = 0, UI_CHANGED = 1, UI_SELECTED = 2 };
struct UiDialogMessage {
  UiDialogEvent event;
  int id = 0;
  int code = 0;
};
using UiDialogProc = void (*)(WindowHandle dialog, const UiDialogMessage& message, void* context);
enum : int { DIALOG_NOT_SHOWN = -1 };

// Input waiting in the queue, looked at without taking it off (a long
// drawing asks whether to stop). The mask bits are the queue-status ones.
enum : unsigned { INPUT_KEY = 0x0001, INPUT_MOUSEMOVE = 0x0002, INPUT_MOUSEBUTTON = 0x0004 };
enum class InputKind { MouseMove, LeftDown, MiddleDown, RightDown, KeyDown, SysKeyDown, Wheel };
// One queued event as the headless queue holds it.
struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  int vk = 0;          // KeyDown, SysKeyDown: the virtual key
  bool ctrl = false;   // KeyDown: Ctrl was held
};
// The mask bit an event kind answers to (the wheel counts as a button).
unsigned input_kind_mask(InputKind kind);

// A 2D drawing surface: a window's client area (or a picture in memory).
// Colours are 0x00BBGGRR.
class Surface2D {
 public:
  virtual ~Surface2D() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Drawing is kept inside the clip rectangle; null removes it.
  virtual void set_clip(const UiRect* rect) = 0;
  virtual void fill_rect(const UiRect& rect, std::uint32_t color) = 0;
  // A picture of w x h pixels (row by row, top first) scaled into dst; with a
  // transparent colour (0 and above) its pixels of that colour are left out.
  virtual void draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) = 0;
  // The extent of a text in the surface's font.
  virtual void text_extent(const char* text, int length, int* cx, int* cy) = 0;
  // Texts from now on in the backend's fixed-pitch font (a text editor's
  // cells); surfaces whose one font is of fixed pitch keep it.
  virtual void use_fixed_pitch_font() {}
  // Texts from now on in the font of a description, as near as the surface
  // has one: the face, the height in pixels (negative: the characters' own,
  // positive: the whole cell's, 0: the surface's own), the width (0: the
  // face's own), the weight (700 bold), italic, underline, strike-out, and
  // the escapement: the line of text turned about its start point, tenths of
  // a degree counter-clockwise. Extents stay those of the line unturned.
  // Surfaces that show no text keep their one font.
  virtual void select_font(const LogFont& font) { (void)font; }
  // Texts from now on in the surface's own font again.
  virtual void select_default_font() {}
  // The current font above and below its baseline, pixels. The default takes
  // four fifths of a text's height above it.
  virtual void font_metrics(int* ascent, int* descent);
  // A line of text with its top-left corner at (x, y), on a transparent
  // background (tabs expanded). Surfaces that show no text leave it out.
  virtual void draw_text(int x, int y, const char* text, int length, std::uint32_t color) {
    (void)x, (void)y, (void)text, (void)length, (void)color;
  }

  // A copy of what the surface shows, width() x height() pixels row by row;
  // false when the surface cannot be read back.
  virtual bool read_pixels(std::vector<std::uint32_t>& out) const {
    (void)out;
    return false;
  }

  // Inverts the colours inside a rectangle (a selection shown). The default
  // reads the pixels back and draws them again; a surface that cannot be read
  // back shows nothing.
  virtual void invert_rect(const UiRect& rect);

  // A push button's face over the whole rectangle, raised or pushed in, in
  // the backend's system colours.
  virtual void button_face(const UiRect& rect, bool pushed);
  // A one-pixel sunken edge just inside the rectangle.
  virtual void sunken_edge(const UiRect& rect);
  // A line from (x0, y0) to (x1, y1), both ends drawn, width pixels wide (at
  // least 1). The default plots it in squares through fill_rect.
  virtual void draw_line(int x0, int y0, int x1, int y1, std::uint32_t color, int width);
  // One line of text centred both ways in the rectangle, on a transparent background.
  virtual void draw_text_centred(const UiRect& rect, const char* text, int length, std::uint32_t color);
};

class PrintDevice;
struct PrintPageSetup;
struct PrintDialogRequest;

// A picture of the program's own windows, taken on the fatal path.
class WindowCapture {
 public:
  virtual ~WindowCapture() = default;
  virtual bool save_jpeg(const std::string& utf8_path, int quality) = 0;
  // A PNG picture; false when the capture cannot write one.
  virtual bool save_png(const std::string& utf8_path) {
    (void)utf8_path;
    return false;
  }
};

// Stock cursor shapes; 0 is none asked for.
enum : int { CURSOR_ARROW = 1, CURSOR_BLANK = 2, CURSOR_SIZEALL = 3, CURSOR_SIZEWE = 4, CURSOR_SIZENS = 5, CURSOR_CROSS = 6 };

class UiBackend {
 public:
  virtual ~UiBackend() = default;

  virtual bool headless() const = 0;

  // A modal message box; the answer (IDOK, IDYES, ...).
  virtual int message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) = 0;
  // The system sound of a box type (MB_ICON*; 0 = the simple beep).
  virtual void beep(unsigned type) = 0;

  // Cursors: the program's wait cursor, and setting one (the previous is returned).
  virtual CursorHandle wait_cursor() = 0;
  virtual CursorHandle set_cursor(CursorHandle cursor) = 0;
  // A cursor from a PNG picture with its hot spot, kept for the process; null
  // when the picture cannot be read (or the backend shows no cursors).
  virtual CursorHandle create_cursor(const void* png, int length, int hot_x, int hot_y) {
    (void)png, (void)length, (void)hot_x, (void)hot_y;
    return nullptr;
  }

  // The toolkit's own cursor of a shape (CURSOR_*), kept for the process;
  // null where the backend shows no cursors.
  virtual CursorHandle stock_cursor(int shape) {
    (void)shape;
    return nullptr;
  }

  // Handles up to `max_events` pending window events; false when the program was asked to quit.
  virtual bool pump_events(int max_events) = 0;

  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t tick_count() = 0;

  // Whether input of the mask's kinds waits; nothing is taken off the queue.
  // A backend without a queue of its own has none.
  virtual bool input_pending(unsigned mask) {
    (void)mask;
    return false;
  }
  // Whether an event of that kind waits; nothing is taken off the queue.
  virtual bool input_peek(InputKind kind) {
    (void)kind;
    return false;
  }
  // Whether the user typed Ctrl then C among the waiting key presses; those
  // key presses are taken off the queue.
  virtual bool input_break_keys() { return false; }
  // The drawing that peeked ends: a backend that held events to look at them
  // hands them on, in their order.
  virtual void input_release() {}
  // Takes the oldest waiting key press off the queue (its virtual key, and
  // whether Ctrl was held); false when none waits. The user-break test reads
  // the keys one by one, as Ctrl and C may come in separate looks.
  virtual bool input_take_key(int* vk, bool* ctrl) {
    (void)vk, (void)ctrl;
    return false;
  }

  // A picture of the program's own windows (never the whole screen); null when
  // there is nothing to capture.
  virtual std::unique_ptr<WindowCapture> capture_program_windows() = 0;

  // Printers (print_device.h): the default printer set up for a page, or the
  // one the print dialog chose (the request's setup and copies come back);
  // null when there is none or the dialog was cancelled (`cancelled` set).
  // The defaults have no printer.
  virtual std::unique_ptr<PrintDevice> open_default_printer(const PrintPageSetup& setup);
  virtual std::unique_ptr<PrintDevice> choose_printer(WindowHandle owner, PrintDialogRequest& request,
                                                      bool* cancelled);
  // The default printer's name; empty when there is none.
  virtual std::string default_printer_name() { return {}; }

  // The colour dialog: initial RGB colour and 16 custom colours (in/out);
  // the chosen colour, or -1 when cancelled.
  virtual long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) = 0;

  // The dialog that picks one existing file to open. filter: pairs of a
  // description and its patterns, all separated by '|' ("Базы данных|*.mdb;*.db").
  // path: in, the file offered first (may be empty); out, the chosen one. False
  // when cancelled, path unchanged.
  virtual bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) = 0;

  // The open or save dialog; false when cancelled (dialog unchanged). The
  // default answers open dialogs through choose_open_file and cancels saving.
  virtual bool choose_file(WindowHandle owner, UiFileDialog& dialog);

  // The folder chooser: a tree of folders with an edit field that holds the
  // path (Windows-1251; in: the folder offered first, empty for the current
  // folder; out: the one accepted). Each path the user confirms goes to
  // `accept`, which answers whether the chooser ends with it; when it refuses
  // it has told the user why and the chooser stays open. caption: the window
  // text (null: the backend's own), title: the line above the tree. False
  // when cancelled, path unchanged. A backend that cannot ask cancels.
  using FolderAccept = std::function<bool(const std::string& path)>;
  virtual bool choose_folder(WindowHandle owner, const char* caption, const char* title, std::string& path,
                             const FolderAccept& accept) {
    (void)owner, (void)caption, (void)title, (void)path, (void)accept;
    return false;
  }

  // A question answered with a line of text (the scripts' InputBox): prompt,
  // title, and in `text` the default answer in, the answer out. False when
  // cancelled, text unchanged. A backend that cannot ask takes the default.
  virtual bool ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) {
    (void)owner, (void)prompt, (void)title, (void)text;
    return true;
  }
  // For a caller stopping a worker thread that may wait on a box or question
  // (a script's MsgBox): with `on`, what thread `asker` has open or waiting
  // ends at once, answered as a box closed without a click answers (its
  // default; a question as cancelled), and so does every box it asks until
  // this is called again with `on` false. Any thread may call it. A backend
  // whose boxes never wait has nothing to end.
  virtual void end_boxes_of(std::thread::id asker, bool on) { (void)asker, (void)on; }

  // The quit request: the program's event loop ends with this exit code when it
  // gets there (the caller goes on). A backend without a loop of its own ignores it.
  virtual void post_quit(int exit_code) { (void)exit_code; }
  // Whether the quit request waits; asks without handling any event.
  virtual bool quit_requested() const { return false; }

  // The main window of the program, or null.
  virtual WindowHandle main_window() = 0;

  // The clipboard's text, Windows-1251 (a backend of the system's clipboard
  // converts). The defaults hold a text in the process.
  virtual bool clipboard_has_text() { return clipboard_held_; }
  virtual std::string clipboard_text() { return clipboard_; }
  virtual void set_clipboard_text(const std::string& text) {
    clipboard_ = text;
    clipboard_held_ = true;
  }

  // Whether the answer script plays the user (headless always; a backend of
  // real windows in a scripted run): a loop waiting for the user then takes
  // the script's next step, else the next line of standard input.
  virtual bool scripted_user() const { return headless(); }

  // Handles the window events until at least one arrived (a loop waiting for
  // its user); false when the program was asked to quit. The default, without
  // events of its own, only answers whether a quit was asked.
  virtual bool wait_events() { return pump_events(0); }

  // System colours by their Windows index (COLOR_BTNFACE ...), as 0x00BBGGRR.
  virtual std::uint32_t system_color(int index) = 0;
  // Draws one-pixel lines on a window; each line ends before its end point.
  virtual void draw_lines(WindowHandle window, const UiLine* lines, int count) = 0;

  // Dialog items, combo boxes, trees, popup menus, fonts and drawing. The
  // defaults do nothing and answer "none"; the backends that show windows
  // override them.

  // A dialog's item by its control id; null when it has none.
  virtual WindowHandle dialog_item(WindowHandle dialog, int id);
  virtual void window_set_text(WindowHandle window, const char* text);
  virtual std::string window_text(WindowHandle window);
  virtual void window_enable(WindowHandle window, bool enable);
  virtual void window_show(WindowHandle window, bool show);
  virtual void window_set_font(WindowHandle window, FontHandle font);
  // The client area's drawing surface and size; null when the window has none.
  virtual Surface2D* window_surface(WindowHandle window);

  virtual void combo_reset(WindowHandle combo);
  virtual int combo_add(WindowHandle combo, const char* text);  // the new item's index, -1 on failure
  virtual void combo_set_data(WindowHandle combo, int index, std::intptr_t data);
  virtual std::intptr_t combo_data(WindowHandle combo, int index);
  virtual int combo_count(WindowHandle combo);
  virtual void combo_select(WindowHandle combo, int index);  // -1: no selection
  virtual int combo_selection(WindowHandle combo);

  // The tree item under the mouse cursor, or null; selecting an item.
  virtual TreeItemHandle tree_item_at_cursor(WindowHandle tree);
  virtual void tree_select(WindowHandle tree, TreeItemHandle item);
  // The value the program keeps with a tree item; false when the tree has no
  // such item (the default: no items).
  virtual bool tree_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t* value);
  virtual void tree_set_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t value);

  // The mouse cursor's screen position.
  virtual void cursor_position(int* x, int* y);
  // Shows a popup menu at a screen position (left-aligned, top-aligned); the
  // item chosen is sent to owner as a command (window_command). Returns once
  // the menu is shown; false when it could not be.
  virtual bool popup_menu(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y, const UiRect* rect);
  // The same, with the item chosen handed to `chosen` (at once, or later
  // while the menu is up) instead of the owner; items may hold submenus.
  // False when no menu could be shown (the default: none).
  virtual bool popup_menu_to(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y,
                             MenuChoiceFn chosen);

  // The font dialog (screen fonts, effects), starting from font and colour;
  // false when cancelled (both unchanged).
  virtual bool choose_font(WindowHandle owner, LogFont& font, std::uint32_t& color);
  // The same for screen fonts of fixed pitch only (the default offers all).
  virtual bool choose_fixed_font(WindowHandle owner, LogFont& font, std::uint32_t& color) {
    return choose_font(owner, font, color);
  }
  virtual FontHandle create_font(const LogFont& font);
  virtual void delete_font(FontHandle font);
  // The program's dialog font.
  virtual FontHandle dialog_font();

  // The screen: size, resolution and colour depth.
  virtual DisplayCaps display_caps();
  // The side of the icons message boxes show (square), in pixels.
  virtual int message_icon_size() { return 32; }
  // The font the system uses for message boxes; null: the system font.
  virtual FontHandle message_font();
  // A font's logical description; false when the backend does not know it.
  virtual bool font_description(FontHandle font, LogFont& out);
  // The character set a font shows on the screen.
  virtual int font_screen_charset(FontHandle font);
  // The size of a text drawn in a font (null: the dialog font).
  virtual void text_size(FontHandle font, const char* text, int* cx, int* cy);
  // Asks for one item of a list: its index, LIST_CANCELLED, or LIST_NOT_SHOWN
  // when the dialog could not be shown. A backend that cannot ask confirms the
  // preselected item.
  virtual int choose_list_item(WindowHandle owner, const UiListDialog& dialog);

  // The box with the caller's buttons: the index of the button chosen, or
  // BOX_NOT_SHOWN. A backend that cannot ask takes the default button, else
  // the cancel button, else the first that is not the help button.
  virtual int button_box(WindowHandle owner, const UiButtonBox& box);

  // Runs a dialog built in code: the result that the procedure gave
  // dialog_end, or DIALOG_NOT_SHOWN when it could not be shown.
  virtual int run_dialog(WindowHandle owner, const UiDialog& dialog, UiDialogProc proc, void* context);
  // Ends the running dialog with its result once the procedure returns.
  virtual void dialog_end(WindowHandle dialog, int result);
  // A control added to a running dialog; null when it cannot be made (its id is taken).
  virtual WindowHandle dialog_add_control(WindowHandle dialog, const UiControl& control);
  // A window's rectangle (a control's in its dialog's client area) and moving it.
  virtual void window_move(WindowHandle window, const UiRect& rect);
  virtual UiRect window_rect(WindowHandle window);
  // A point of a window's client area in screen pixels (the default, and a
  // backend without a screen: left as it is).
  virtual void window_to_screen(WindowHandle window, int* x, int* y);
  // Gives a control the focus; its dialog's procedure gets Focus when it moved.
  virtual void window_focus(WindowHandle window);
  // The id of the control that has the focus in a dialog; 0 none.
  virtual int dialog_focus(WindowHandle dialog);
  // A check box: 0 clear, 1 checked, 2 undecided.
  virtual void check_set(WindowHandle button, int state);
  virtual int check_state(WindowHandle button);
  // A scroll bar's range (page: the part one screen shows) and position, kept inside it.
  virtual void scroll_set_range(WindowHandle bar, int min, int max, int page);
  virtual void scroll_set_pos(WindowHandle bar, int pos);
  virtual int scroll_pos(WindowHandle bar);

  // Top-level windows as the dialog kit keeps them. The defaults: a non-null
  // window exists, none is active, the work area is the whole screen, and the
  // rest do nothing.
  virtual bool window_exists(WindowHandle window);
  virtual WindowHandle active_window();
  virtual void window_activate(WindowHandle window);
  virtual void window_destroy(WindowHandle window);
  // Shows a window minimised (0), restored (1) or hidden (2).
  virtual void window_show_state(WindowHandle window, int state);
  // How a top-level window stands: minimised (0), restored (1) or maximised
  // (3). The default: restored.
  virtual int window_state(WindowHandle window);
  // The part of the screen that windows may take (the screen less the task bar).
  virtual UiRect work_area();

  // The next frame step of the answer script, taken off it or only looked at;
  // false when none is left. A backend without a script has none.
  virtual bool take_frame_step(FrameStep& out);
  virtual bool peek_frame_step(FrameStep& out);

  // Window messages (WM_USER and the like) sent synchronously to a window:
  // the handler registered for it answers. One handler a window; an empty
  // one removes it. The reply is nullopt when the window has none or the
  // handler gives none (a reply that is not a number).
  using WindowMessageHandler =
      std::function<std::optional<std::intptr_t>(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)>;
  virtual void set_window_handler(WindowHandle window, WindowMessageHandler handler);
  virtual std::optional<std::intptr_t> send_window_message(WindowHandle window, unsigned message,
                                                           std::uintptr_t wparam, std::intptr_t lparam);

  // Timers of the program (of no window): fn(context) every `milliseconds`,
  // called from the event loop between events. The id (nonzero), 0 when none
  // could start. The defaults keep them for serve_due_timers, which a loop
  // without events of its own (the headless command prompt) calls while it waits.
  using TimerFn = void (*)(void* context);
  virtual int timer_start(unsigned milliseconds, TimerFn fn, void* context);
  virtual void timer_stop(int id);
  // Runs each timer that is due once; how many ran.
  int serve_due_timers();
  // Milliseconds until the next timer is due (0: one is), -1 when none runs.
  int next_timer_wait();

 protected:
  std::map<WindowHandle, WindowMessageHandler> window_handlers_;
  std::string clipboard_;
  bool clipboard_held_ = false;

 private:
  struct Timer {
    int id;
    unsigned interval;
    std::uint32_t due;
    TimerFn fn;
    void* context;
  };
  std::vector<Timer> timers_;
  int last_timer_id_ = 0;
};

// The process-wide backend. Until one is installed the headless one serves.
UiBackend& ui();
// The headless backend, as its unit (ui_headless.cpp) gives it.
extern UiBackend& (*const ui_headless_backend)();
// Installs a backend (not owned; it must outlive its use); null restores the headless one.
void ui_set_backend(UiBackend* backend);

// Why the program runs without the screen it was offered (empty: it does
// not); the start-up writes it to the journal.
const std::string& ui_start_note();
void ui_set_start_note(const std::string& note);

}  // namespace plat
