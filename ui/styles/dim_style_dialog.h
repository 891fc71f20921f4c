// The graphic style dialog of a dimension ("Dim_G_Style"): arrow size (1001),
// second arrow value (1002), extension line extension (1003) and offset
// (1004), the three line elements (1223..1225, checked while shown), the line
// mode (combo 1450), the automatic arrowheads switch (1220), the arrowheads
// of both ends turned (1221, 1222) and chosen by picture (1209, 1210), a
// sample of the dimension (1400) and of each arrowhead (1401, 1402). Enter
// moves to the next control; Escape after a change asks whether to keep it.
// Main thread only; the dialog is modal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"
#include "scene/drafting/draft_types.h"

// The dialog's working record.
struct DIM_GRAPHIC_EDIT {
  DIM_REC dim{};
  std::uint8_t edited[4] = {};  // boxes 1001..1004 typed into since last taken
  std::uint8_t mode_changed = 0;
  std::uint8_t modified = 0;
  std::uint8_t text_request = 0;
  std::uint8_t extra_mode = 0;  // a line mode of 3..5 the record came with
};

// A box's text taken (1001..1004): trimmed and evaluated; empty, not a
// number, or below the box's least value (1 for the arrow size, 0 for the
// others) keeps the old value. 1 when taken (modified set on a change).
int dim_graphic_take(DIM_GRAPHIC_EDIT* e, int box, const char* text);
// A box's value as it shows it (3 decimals).
std::string dim_graphic_number(double value);
// The line mode box: item 0 automatic (flag 0x100), 1..3 the line modes 0..2,
// 4 the extra mode the record came with. The item a record shows, and the
// record after item `item` is chosen.
int dim_graphic_mode_item(const DIM_GRAPHIC_EDIT& e);
void dim_graphic_choose_mode(DIM_GRAPHIC_EDIT* e, int item);

// The text style dialog 1201 asks for (the dimension's kind, its measured
// value as sample, its text group): 3 confirmed. Empty: the button only
// closes and reopens the graphic dialog.
struct DIM_STYLE_DIALOG_SEAMS {
  int (*text_dialog)(int kind, double sample, DIM_TEXT_STYLE* group) = nullptr;
};
extern DIM_STYLE_DIALOG_SEAMS dim_style_dialog_seams;

// The arrowhead of list 2's entry `kind` (turned outward when asked; end 1
// points the other way) with a short tail, fitted into the rectangle less 2
// pixels over the style sample's background; the background alone when there
// is no such entry.
void dim_arrow_sample_paint(plat::Surface2D& s, const plat::UiRect& rect, int kind, int turned, int end);

// The dialog on a dimension record: 3 with the record updated, 2 cancelled
// (the record unchanged).
int dim_graphic_style_dialog(DIM_REC* dim);
