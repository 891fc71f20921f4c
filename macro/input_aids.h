// Input aids of the running request: the live values it shows (up to three
// labels with their numbers) and the default text built from them, the snap
// steps that round typed and measured values, and the grid that picked points
// may snap to. Numbers are written in the C locale, so that a journal replays
// the same text. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "macro/macro_state.h"

// Room for the default text of three labels and their numbers.
constexpr int REQ_DEFAULT_TEXT_SIZE = 512;

// The label count becomes min(n, 3); the labels must live while the request runs.
void req_set_value_labels(int n, const char* label1, const char* label2, const char* label3);
// The number count becomes min(n, label count); that many values are copied.
void req_set_default_numbers(int n, const double* values);
// Each label, then its number or "  ******  " when it has none ("*****" for a
// number of 11 characters or more); 0 with an empty text when no label is set.
// The text holds REQ_DEFAULT_TEXT_SIZE bytes.
int req_default_text_build(int, int, char* text);

// "%<width>.<decimals>f" whatever the process locale says (a journal replays
// it as typed), a zero without a minus sign; cut to the room of out.
char* fmt_fixed_c(double value, int width, int decimals, char* out, int size);
// "%8.3f, %8.3f, %8.3f" of a point, in the same way; out holds 64 bytes.
constexpr int FMT_POINT_SIZE = 64;
char* fmt_point_c(const D_POINT* point, char* out);

// The snap and grid settings are macro_state.snap_grid.
// Snap and grid off, steps 10 and 15 degrees, grid step 10.
void snap_grid_reset();

// Rounds to the step of the axis (0 linear, 1 angular) when snapping is on and
// the step is not below the length tolerance.
void snap_round_value(int axis, double* value);
// Snaps a picked point to the grid of the current view (in ortho mode only the
// coordinate of the larger move from the last point): 1 snapped, else 0 with
// out = in.
int snap_point_to_grid(const D_POINT* in, D_POINT* out);
