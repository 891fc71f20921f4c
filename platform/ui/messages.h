// Window messages by their Windows numbers, as the program's window and
// dialog procedures were written against them. Shared by the dialog kit
// (dlg_template.h) and the window layer (window.h).
#pragma once

namespace plat {

enum : unsigned {
  WM_CREATE = 0x0001,        // lparam: the WndCreate* of wnd_create; -1 back refuses the window
  WM_DESTROY = 0x0002,
  WM_SIZE = 0x0005,          // wparam 0; lparam: width | height << 16 (client area)
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,         // lparam: the Surface2D* of the client area
  WM_CLOSE = 0x0010,
  WM_SETCURSOR = 0x0020,     // wparam: the window under the mouse; lparam: HT* | mouse message << 16
  WM_GETMINMAXINFO = 0x0024, // lparam: MinMaxInfo*
  WM_DRAWITEM = 0x002B,      // wparam: control id; lparam: DrawItem*
  WM_MEASUREITEM = 0x002C,   // wparam: control id; lparam: MeasureItem*
  WM_SETFONT = 0x0030,       // wparam: the FontHandle (null: the system's)
  WM_GETFONT = 0x0031,       // answers the FontHandle
  WM_NOTIFY = 0x004E,        // wparam: control id; lparam: NotifyHeader* (UpDownNotify* for up-down)
  WM_HELP = 0x0053,          // lparam: the control id with the focus (0: the dialog)
  WM_KEYDOWN = 0x0100,       // wparam: virtual key; lparam: KEYMOD_* held (subclass hooks only)
  WM_CHAR = 0x0102,          // wparam: the character, Windows-1251 (subclass hooks only)
  WM_SYSKEYDOWN = 0x0104,    // as WM_KEYDOWN, with Alt held or for F10
  WM_INITDIALOG = 0x0110,    // lparam: the parameter the dialog was run with
  WM_COMMAND = 0x0111,       // wparam: id | notification << 16
  WM_TIMER = 0x0113,         // wparam: timer id
  WM_INITMENUPOPUP = 0x0117, // a template dialog's menu about to open; wparam: its index in the menu bar
  WM_HSCROLL = 0x0114,       // as WM_VSCROLL, for a horizontal bar
  WM_VSCROLL = 0x0115,       // wparam: SB_* | position << 16; lparam: the scroll bar's id (0: the dialog's own)
  WM_MOUSEMOVE = 0x0200,     // wparam: MK_* held; lparam: x | y << 16 (client pixels, signed 16-bit each)
  WM_LBUTTONDOWN = 0x0201,   // as WM_MOUSEMOVE
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,    // wparam: MK_* held | signed distance << 16 (120 a notch); lparam: screen x | y << 16
  WM_CAPTURECHANGED = 0x0215, // to the window losing the capture; lparam: the window taking it (0 none)
  WM_MOUSELEAVE = 0x02A3,    // the mouse left the window after a WM_MOUSEMOVE in it
  WM_USER = 0x0400,          // WM_USER + n: the program's own
  WM_TIPTEXT = 0x7E01,       // ours: the tooltip at a point; lparam: TipText* (its text left empty: none)
};

// What WM_TIPTEXT asks: the point in client pixels, the text (Windows-1251) back.
struct TipText {
  int x = 0, y = 0;
  char text[260] = {};
};

// Mouse buttons and modifier keys held, in a mouse message's wparam.
enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
// Ours: Alt held (mouse messages carry no such bit on Windows; the views read it).
enum : unsigned { MK_ALT = 0x100 };

// Hit-test codes in WM_SETCURSOR's low word.
enum : int { HTNOWHERE = 0, HTCLIENT = 1 };

}  // namespace plat
