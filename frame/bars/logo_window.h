// The start-up window: the product picture, the text of the last finished
// start-up step and a progress bar. On a screen its timer runs the start-up
// steps (frame/startup_steps.h); the layout and painting are toolkit-free.
#pragma once

#include <cstdint>

#include "core/text/helpers.h"
#include "platform/ui/ui.h"

// Halves both sides together until both fit within the limits (the screen
// less 10 pixels); each at least 1.
void logo_fit(int* width, int* height, int max_width, int max_height);

struct LOGO_LAYOUT {
  plat::UiRect window;    // on the screen, centred
  plat::UiRect picture;   // in the client area
  plat::UiRect progress;
  plat::UiRect text;      // the step's text line
  int letter_height;
};
// For a picture of that size (0 by 0: none), the letter height of the
// program's font and the screen size.
LOGO_LAYOUT logo_layout(int picture_width, int picture_height, int letter_height, int screen_width,
                        int screen_height);

struct LOGO_PICTURE {
  PICTURE picture;
  bool from_file = false;
  std::uint32_t background = 0, text = 0;  // 0x00BBGGRR
};
// The picture file of the interface record when it exists, else the library's
// picture named by product information kind 7 (or "Logo"); false when none.
bool logo_load_picture(LOGO_PICTURE* out);
// The colours: the first stored pixel (the bottom row's first) as the
// background and its inverse as the text.
void logo_colours(LOGO_PICTURE* logo);
void logo_paint(plat::Surface2D* surface, const LOGO_LAYOUT& layout, const LOGO_PICTURE& logo, const char* text,
                int progress, int progress_range);

// On a screen: opens the window over the steps' run and closes it after;
// headless nothing is shown.
void logo_window_open();
void logo_window_step(int progress, int progress_range);
void logo_window_close();
