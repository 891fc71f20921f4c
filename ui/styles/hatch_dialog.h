// The hatch style dialog ("Hatch_G_Style"): the pattern of the drafting
// record's list 5 (combo box 1450, or by picture through button 1201), its
// angle (1001, degrees), the smallest and largest spacing (1002, 1003) and
// the scale (1004), kept proportional, the scale flag (1220) and a sample
// of the pattern (1400). Enter moves to the next control; Escape after a
// change asks whether to keep it. Main thread only; the dialog is modal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

// The dialog's working record.
struct HATCH_STYLE_EDIT {
  double angle = 0;        // degrees
  double min_spacing = 0;  // the pattern's smallest spacing times the scale
  double max_spacing = 0;
  double scale = 1;
  std::uint16_t index = 0;  // in list 5
  std::uint8_t scale_flag = 0;
  std::uint8_t edited[4] = {};  // boxes 1001..1004 typed into since last validated
  std::uint8_t list_changed = 0;
  std::uint8_t modified = 0;
  std::uint8_t picture_request = 0;
  std::vector<std::uint8_t> pattern;  // the current pattern's block
};

// A box's text taken (1001..1004): trimmed; empty or not a number keeps the
// old value. The angle is always taken; a spacing or scale that would make
// the smallest spacing less than 10 × the length tolerance is refused and
// all three stay; otherwise all three change by the same ratio. Sets
// modified. 1 when the value was taken.
int hatch_style_take(HATCH_STYLE_EDIT* e, int box, const char* text);
// A value as the boxes show it: 3 decimals, trailing zeros trimmed.
std::string hatch_style_number(double value);

// The pattern picker of the drafting pictures (list 5): 1 with the entry
// chosen, 0 cancelled. Filled by the drafting pictures; empty: the picture
// button does nothing but close and reopen the dialog.
struct HATCH_DIALOG_SEAMS {
  int (*picture_pick)(int list_kind, int current, int* chosen) = nullptr;
};
extern HATCH_DIALOG_SEAMS hatch_dialog_seams;

// The dialog on the angle (radians), scale, pattern index and scale flag,
// written back on OK: 3 confirmed, 2 cancelled, 0 when the pattern is not
// usable at the scale (the dialog is not shown).
int hatch_style_dialog(double* angle, double* scale, std::uint16_t* index, std::uint8_t* scale_flag);

// A sample control's background: the rectangle less 2 pixels on each side.
void style_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect);
// The pattern drawn over a sample (the world 0..70 both ways) at the angle
// (degrees) and its natural size; a pattern too dense or not usable at the
// scale shows text 13350 over what was drawn. 1 when the sample was whole.
int hatch_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::vector<std::uint8_t>& pattern,
                       double angle, double scale);
