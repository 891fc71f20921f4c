// The command window: the strip below the scene windows that shows every
// prompt, message and typed command. This is its window procedure as a model
// without a toolkit: a scroll-back of 300 lines, each a message part in one of
// four styles and an input part typed after it; keys as virtual-key codes,
// characters as Windows-1251 bytes, painting onto a Surface2D. A window around
// it (the Qt widget, or the headless host) feeds it messages and shows it.
// There is one command window per process; its state belongs to the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

constexpr int CMDWND_LINES = 300;
constexpr int CMDWND_INPUT_MAX = 256;  // input size (characters + 1) a typed character may not reach
constexpr int CMDWND_LINE_BUFFER = 257;
constexpr int CMDWND_HISTORY_SIZE = 40;
constexpr int CMDWND_CHILD_ID = 999;
constexpr const char* CMDWND_CLASS = "CmdWnd";
constexpr int CMDWND_DEFAULT_WIDTH = 10;  // a byte's width when the font cannot say

// Messages of the procedure beyond the dialog ones: creation makes the line
// buffer, final destruction frees it.
enum : unsigned { CMDWND_WM_CREATE = 0x0001, CMDWND_WM_NCDESTROY = 0x0082 };

// Styles of a message line: 0 error, 1 prompt, 2 message, 3 the input's.
enum : int { CMDWND_STYLE_ERROR = 0, CMDWND_STYLE_PROMPT = 1, CMDWND_STYLE_MESSAGE = 2, CMDWND_STYLE_INPUT = 3 };

// Pending flag values the window hands to the command-line reader.
enum : std::uint8_t { CMDWND_PENDING_ENTER = 4, CMDWND_PENDING_ESC = 8, CMDWND_PENDING_HISTORY = 0x11 };

struct CMDWND_LINE {
  std::int32_t msg_length;
  std::int32_t msg_width;  // pixels in the command font
  std::string msg_text;
  std::uint8_t style;
  std::int32_t input_size;    // characters + 1; 0 when the line has no input
  std::int32_t caret_offset;  // pixels of the input before the caret
  std::string input_text;
  std::int32_t caret;         // 0..length
};

struct CMDWND_HISTORY_ENTRY {
  std::int32_t value;
  char text[CMDWND_LINE_BUFFER];  // empty: a free entry
};

// What the window around the model does for it. Every member may be null.
struct CmdWndHost {
  void* context = nullptr;
  // The widths of the 256 byte values in the command font and the height of
  // "W"; false when the font cannot say.
  bool (*measure)(void* context, int widths[256], int* line_height) = nullptr;
  // The model changed: show it again (whole: the client area erased, else
  // only the lines drawn over), with the caret and the scroll bar.
  void (*update)(void* context, bool whole) = nullptr;
  // The left button gives the window the focus.
  void (*focus)(void* context) = nullptr;
};
void cmdwnd_set_host(const CmdWndHost& host);

// The window procedure of class "CmdWnd". WM_KEYDOWN: lparam KEYMOD_* held;
// WM_CHAR: a byte; WM_PAINT: lparam the Surface2D*, wparam 1 to erase first;
// WM_SIZE: lparam width | height << 16; WM_VSCROLL: wparam SB_* | position << 16;
// mouse buttons: lparam x | y << 16, wparam KEYMOD_SHIFT when Shift is held.
std::intptr_t cmdwnd_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// Measures the font (widths, line height, rows) and clears the selection;
// remeasure 0 creates the line buffer, 1 recomputes the message widths. 0 when
// there is no window.
int cmdwnd_measure(plat::WindowHandle window, int remeasure);
// A new line whose message is the text, in style 0..3 (above: 3). Always 0;
// nothing happens without a line buffer.
int cmdwnd_print_line(plat::WindowHandle window, const char* text, int style);
// The same; journal 0 leaves the journal alone whatever the style's switch says.
int cmdwnd_print_line_ex(plat::WindowHandle window, const char* text, int style, int journal);
int cmdwnd_new_line();
// Each byte through the character handler, as if typed. 1.
int cmdwnd_type_text(const char* text);
int cmdwnd_paint_lines();
// The text typed into the newest line (append: after a blank, else in place
// of its input), painted, and journalled when journal is not 0. 1.
int cmdwnd_print(const char* text, int journal, int continue_line, int append);
// The current line's input brought into the newest line and copied into
// buffer (257 bytes); 0 (buffer untouched) without an input or above 256.
int cmdwnd_set_line(char* buffer);
int cmdwnd_recall_line();
// Selects input characters first..last of a line (negative: the current one);
// first > last clears. The count selected, 0 when none.
int cmdwnd_select(int line, int first, int last);
int cmdwnd_is_missing();
// 1 added, 0 when empty or listed already; a full list drops its oldest.
int cmdwnd_history_add(const char* text, std::int32_t value);
int cmdwnd_text_width(plat::WindowHandle window, const char* text, int n);

// The "History" dialog: run from the right button; its procedure.
int cmdwnd_history_run();
std::intptr_t cmdwnd_history_dlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam,
                                      std::intptr_t lparam, void* context);

// Painting of the client area onto a surface (WM_PAINT).
void cmdwnd_paint(plat::Surface2D& surface, bool erase);

// What the window shows, for its host and tests.
struct CmdWndView {
  int newest, current, recall, rows, line_height;
  bool insert_mode, focused;
  bool selection;
  int sel_line, sel_start, sel_end;  // start <= end
  int client_width, client_height;
};
CmdWndView cmdwnd_view();
// A line of the buffer, 0..newest; null outside.
const CMDWND_LINE* cmdwnd_line(int index);
const CMDWND_HISTORY_ENTRY* cmdwnd_history();
int cmdwnd_char_width(unsigned char c);
// The caret on the bottom row: its rectangle in client pixels.
plat::UiRect cmdwnd_caret_rect();
// Empties the history (a new run in the same process, tests).
void cmdwnd_history_clear();

// The four styles' colours and flags and the background come from the
// interface record; without it black on white.
struct CmdWndStyle {
  std::uint32_t text, background;
  bool transparent, beep;
};
CmdWndStyle cmdwnd_style(int style);
std::uint32_t cmdwnd_background();
