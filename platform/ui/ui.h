// The user-interface backend: everything the program below its windows needs
// from a screen. Two implementations: headless (this library; tests, batch runs)
// and Qt (the application frame). The core calls only this interface and never
// sees a toolkit type. Texts are Windows-1251, as everywhere inside the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

enum : int { COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNHIGHLIGHT = 20 };

struct UiLine {
  int x1, y1, x2, y2;
  std::uint32_t color;  // 0x00BBGGRR
};

// A picture of the program's own windows, taken on the fatal path.
class WindowCapture {
 public:
  virtual ~WindowCapture() = default;
  virtual bool save_jpeg(const std::string& utf8_path, int quality) = 0;
};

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

  // Handles up to `max_events` pending window events; false when the program was asked to quit.
  virtual bool pump_events(int max_events) = 0;

  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t tick_count() = 0;

  // A picture of the program's own windows (never the whole screen); null when
  // there is nothing to capture.
  virtual std::unique_ptr<WindowCapture> capture_program_windows() = 0;

  // The colour dialog: initial RGB colour and 16 custom colours (in/out);
  // the chosen colour, or -1 when cancelled.
  virtual long choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) = 0;

  // The dialog that picks one existing file to open. filter: pairs of a
  // description and its patterns, all separated by '|' ("Базы данных|*.mdb;*.db").
  // path: in, the file offered first (may be empty); out, the chosen one. False
  // when cancelled, path unchanged.
  virtual bool choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) = 0;

  // A question answered with a line of text (the scripts' InputBox): prompt,
  // title, and in `text` the default answer in, the answer out. False when
  // cancelled, text unchanged. A backend that cannot ask takes the default.
  virtual bool ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) {
    (void)owner, (void)prompt, (void)title, (void)text;
    return true;
  }

  // The quit request: the program's event loop ends with this exit code when it
  // gets there (the caller goes on). A backend without a loop of its own ignores it.
  virtual void post_quit(int exit_code) { (void)exit_code; }

  // The main window of the program, or null.
  virtual WindowHandle main_window() = 0;

  // System colours by their Windows index (COLOR_BTNFACE ...), as 0x00BBGGRR.
  virtual std::uint32_t system_color(int index) = 0;
  // Draws one-pixel lines on a window; each line ends before its end point.
  virtual void draw_lines(WindowHandle window, const UiLine* lines, int count) = 0;
};

// The process-wide backend. Until one is installed the headless one serves.
UiBackend& ui();
// Installs a backend (not owned; it must outlive its use); null restores the headless one.
void ui_set_backend(UiBackend* backend);

}  // namespace plat
