// Product information: the program's name, version and other texts by kind,
// and its title.
#pragma once

// Product texts by kind; the furniture module's hook answers first. The answer
// is written into `out` (at least 260 bytes); numeric kinds write their bytes.
// Returns the hook's nonzero result, or 1.
int app_product_info(int kind, char* out);

// The program's title (product kind 0), in a buffer of its own.
const char* app_window_title();
