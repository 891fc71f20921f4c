// The dimension and hatch settings one at a time (dimarrows 180 .. dimarrext
// 193, hatchcoeff 205 .. hatchtype 208) and the dialog "Dim_Setting" that
// shows them all (dimpar 176).
//
// Where each value lives: the dimension values in the drafting settings
// (scene/drafting/draft_types.h): the arrow codes, flags, placement,
// extensions and arrow sizes in `dim`, the general scale in `size_factor`,
// the view scale in `dim_factor`, the four text coefficients and rounding
// steps in the tolerance scale and step of the four dimension text styles,
// the angular format in the angular style's format, the default arrow style
// in `default_arrow_kind`. The hatch values are the current hatch style
// (commands/construct/hatch/hatch_command.h): scale, angle, scale mode and
// pattern.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// The body of the single-setting words, by the word's number. 3 when the
// value was taken, 0 when it was out of range (message 13335 with the range),
// 2 when the question was left, otherwise the request's result. A change
// marks the scene modified.
int dimset_cmd(std::int32_t number);

// The general scale G from a frame's extents in the working plane: the
// larger one against the sheet's long side 297; rounded to the standard
// series when asked. 0 when both are below the length tolerance.
int scale_from_frame_extent(double dx, double dy, int round, double* scale);
// The standard series of scales: 1, 2, 2.5, 4, 5, 10, 15, 20, 25, 40, 50, 75,
// 100, then multiples of 100 up to 3,200,000; the nearer neighbour, the upper
// one on a tie. Below 1 the reciprocal is rounded.
double scale_round_standard(double f);

// The edit copy of "Dim_Setting".
struct DIMSET_EDIT {
  double values[8] = {};  // fields 1001..1008
  std::uint8_t arrow_style = 0;
  std::uint8_t placement = 0;
  std::uint16_t flags = 0;
  std::uint8_t modified[8] = {};
  std::uint8_t changed = 0;
  std::uint8_t request = 0;  // 0 none, 1 scale from a frame, 2 text style
  std::uint8_t display_switch = 0;
};

// The view scale S as the pair (a, b), S = b / a, and the general scale G as
// (c, d), G = c / d: the larger side 1.
void dimset_pair_of_view_scale(double s, double* a, double* b);
void dimset_pair_of_general_scale(double g, double* c, double* d);
// The copy filled from the settings, and the settings taken from a copy; the
// latter 1 when anything changed.
void dimset_fill(DIMSET_EDIT* e);
int dimset_store(const DIMSET_EDIT& e);
// A field's text taken over (1001..1008): trimmed, evaluated; empty, invalid
// or below the field's least value keeps the old value. 1 when taken.
int dim_field_commit(DIMSET_EDIT* e, int field, const char* text);

// What the dialog reaches outside: the display switch of check box 1221 and
// the redraw of all views, the dimension text style dialog and the frame
// question's rubber band. Empty: the switch is 0 and kept by the dialog
// alone, the text style button only reopens the dialog.
struct DIMSET_SEAMS {
  int (*display_switch_get)() = nullptr;
  void (*display_switch_set)(int on) = nullptr;
  void (*redraw_all)() = nullptr;
  int (*text_style_dialog)() = nullptr;
};
extern DIMSET_SEAMS dimset_seams;

// "Dim_Setting": 3 confirmed (changes stored), 2 cancelled.
int dim_setting_run();
// Asks for a frame (two corners; the second offers "free" and "standard")
// and stores the derived general scale; 3 on success.
int dim_scale_from_frame(double* scale);

// The system variables these settings answer (sysvar): 71 the dimension text
// coefficient (of the first kind; dimtcoeff sets all four alike), 72 the
// general scale coefficient, 75 the hatch angle in degrees. 1 with the value,
// 0 for other numbers (the status sheet's answerer, the slot's one owner, asks here).
int dimset_sysvar(int variable, double* value);

// Fills settings_word_seams with the dialog and the questions.
void dim_settings_install();
