// The arrangement of the views in the scene window chosen from ten pictures
// (the template "Scheme", pictures 471..480): a left click frames one, a
// right click takes it at once, Cancel keeps the arrangement the dialog
// started with.
#pragma once

#include <cstdint>

constexpr int SCHEME_COUNT = 10;
constexpr int SCHEME_FIRST_PICTURE = 471;

// A scheme's lines after its frame, in percent of the picture (x1, y1, x2, y2).
struct SCHEME_LINE {
  std::uint8_t x1, y1, x2, y2;
};
// The lines of a scheme, frame first; their count in *count (0 for a scheme out of range).
const SCHEME_LINE* scheme_lines(int scheme, int* count);

// Runs the dialog over the main window for the state whose first field is
// the current scheme, which takes the result (the chosen scheme, the
// starting one on Cancel, unchanged without the template). Always 3.
int scheme_dialog_run(std::int32_t* state);
