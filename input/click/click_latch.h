// The click latch: a left press in a view waits here until the scanner takes
// it as the answer of the running request. The Scene window sets it; the
// scanner reads, converts and clears it. Main thread only.
#pragma once

#include <cstdint>

// Key modifier word of a click: Ctrl 4, Shift 3 (both low bits), Alt 8.
enum : std::uint16_t { INP_KEY_CTRL = 4, INP_KEY_SHIFT = 3, INP_KEY_ALT = 8 };

struct INP_CLICK {
  std::int32_t pending;    // a click waits
  std::int32_t from_view;  // it came from a view (the line reader's click flag)
  std::int16_t x, y;       // Scene client pixels
  std::uint16_t keys;      // the key modifier word at the press
};
extern INP_CLICK inp_click;

// A click at (x, y) with its modifiers: both flags, and the interface
// record's pending-input byte 2 so that a waiting line reader returns.
void inp_click_set(int x, int y, std::uint16_t keys);
// Forgets a waiting click (both flags).
void inp_click_clear();
inline bool inp_click_waiting() { return inp_click.pending != 0; }

// Up to n non-blocking passes of the frame host's event pump, so that window
// procedures run while a command works; 0 at the quit request, else 1.
int inp_pump_messages(int n);
