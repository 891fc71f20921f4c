// Position and value tables of the spin controls: a spin position (a 16-bit
// up-down position) turned into the value its buddy field shows and back.
// Scale spins step 1, 2, … 9 per decade over d decades either side of 1.0 and
// mirror them below zero; shift spins step the same way from 0; line spins
// walk a linear range. Toolkit-free: the widgets (ui/qt/spin_ctrls.h) call
// these through their virtual operations.
#pragma once

// Scale spins, d decades: positions -(18d + 1) .. 18d. Position 9d is 1.0,
// 18d is 10^d, 0 is 10^-d; a negative position p mirrors -(p + 1). Zero is
// never produced.
double spin_scale_pos_to_value(int pos, int d);
// The highest position from 18d down to -18d + 1 whose value does not exceed
// x; -18d when none does (the lowest position is reached by the arrows only).
int spin_scale_value_to_pos(double x, int d);
// Scale spins leave their buddy empty for values within 0.01 × precision of 0.
bool spin_scale_value_shown(double value, double precision);

// Shift spins, d decades: positions -(9d + 1) .. 9d + 1; 0 is 0, 1..9 are 1..9,
// 10 is 10, 11 is 20, 9d + 1 is 10^d, negatives mirror.
double spin_shift_pos_to_value(int pos, int d);
int spin_shift_value_to_pos(double x, int d);

// A line spin's range of doubles: positions lower..upper, value = position ×
// step clamped to minimum..maximum.
struct SPIN_LINE {
  int lower = 0, upper = 100;
  double step = 1.0, minimum = 0.0, maximum = 100.0;
};
// The range for minimum, maximum and step: positions round(minimum / step) and
// round(maximum / step), halves away from zero. 0 (the range left as it was)
// for a step of 0, a step that is not finite, or positions beyond the 16 bits
// of a spin position.
int spin_line_set(SPIN_LINE& line, double minimum, double maximum, double step);
int spin_line_value_to_pos(const SPIN_LINE& line, double x);
double spin_line_pos_to_value(const SPIN_LINE& line, int pos);

// Integer line spins: positions lower..upper are their values.
int spin_iline_value_to_pos(int lower, int upper, double x);
double spin_iline_pos_to_value(int lower, int upper, int pos);
