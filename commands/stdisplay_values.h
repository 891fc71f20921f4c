// The standard display values of the stdisplay command word, which the
// options dialog's display page edits too.
#pragma once

#include <cstdint>

struct STDISPLAY_VALUES {
  // Display switches of keywords 17203 (display flag 32), 17262 and 17222.
  std::int32_t switches[3] = {0, 0, 1};
  double size = 0.2;       // keyword 17209
  double fraction = 0.05;  // keyword 17215, shown as a whole percentage
  std::uint8_t count = 20;  // keyword 17221
  // Keyword 17351: text and dimension layout multiply their heights by it.
  double draft_scale_factor = 1.0;
  // The six display flags of keywords 17084..17089, packed as 1, 0x10, 2, 4, 8, 64.
  std::uint8_t flags = 1 | 0x10 | 2;
  // Kept with the first and third switch; when set, OK of the options redraws every view.
  std::int32_t redraw_switch = 1;
};
extern STDISPLAY_VALUES stdisplay_values;
