// The text style dialog of a dimension ("Dim_T_Style"): the four lines of the
// text template (1001..1004: text, upper and lower tolerance, fourth line;
// "<>" stands for the measured value), the rounding step (combo 1450, typed
// or chosen), the angle format of an angular dimension (1451), the kind
// whose text is edited (1452, in style mode), "apply to the current style"
// (1220, single mode), a sample of the value (1401) and of the text (1408),
// and buttons for a glyph (1201) or symbol code (1204) typed at the caret
// and for the text style (1205). Enter moves to the next control; Escape
// after a change asks whether to keep it. Main thread only; the dialog is
// modal.
#pragma once

#include <cstdint>
#include <string>

#include "scene/drafting/draft_types.h"

enum : int { DIM_TEXT_STYLE_MODE = 4 };

// The dialog's working record.
struct DIM_TEXT_EDIT {
  int kind = 0;        // 0..3 one dimension's group; DIM_TEXT_STYLE_MODE the four of the current style
  int group_kind = 0;  // the kind whose group is edited
  DIM_TEXT_STYLE group{};
  DIM_TEXT_STYLE groups[4]{};  // style mode
  double sample = 0;
  std::string lines[4];
  std::uint8_t lines_typed = 0;
  std::uint8_t step_typed = 0;
  std::uint8_t as_current = 0;  // 1220
  std::uint8_t modified = 0;
  std::uint8_t style_request = 0;
  int caret_edit = 0;  // the line edited last (1001..1004) and its caret
  int caret_start = 0, caret_end = 0;
};

// The template's bytes: the mark, each line ended by a zero byte (trailing
// empty lines left out, one line at least), the mark again.
std::string dim_text_template_bytes(const std::string lines[4]);
// The four lines of a template block (empty where it has none).
void dim_text_template_lines(std::int32_t block, std::string lines[4]);
// The rounding step typed or chosen: trimmed and evaluated; empty, not a
// number or below the angular tolerance keeps the old step. 1 when taken
// (modified set on a change).
int dim_text_take_step(DIM_TEXT_EDIT* e, const char* text);
// A step as the combo box shows it (6 decimals).
std::string dim_text_step_text(double step);
// The lines joined into the group's template: a new text block when they
// differ from its block; in style mode the group goes into its slot.
void dim_text_store_group(DIM_TEXT_EDIT* e);
// Style mode: the group stored and kind k's group loaded, with the sample
// 1.23456789 for the angular kind and 123.456789 for the others.
void dim_text_switch_kind(DIM_TEXT_EDIT* e, int kind);
// The code `code` put at the remembered caret of the last line edited (line
// 1 when none); the caret moves behind it.
void dim_text_insert_code(DIM_TEXT_EDIT* e, const std::string& code);

// The dialog on kind 0..3 with a sample value and one dimension's group
// (written back on OK, and into the current style's group of that kind when
// 1220 is checked), or on DIM_TEXT_STYLE_MODE: the four groups of the current
// dimension style (group ignored). 3 confirmed, 2 cancelled.
int dim_text_style_dialog(int kind, double sample, DIM_TEXT_STYLE* group);

// Makes the dialog the one the graphic dialog's text button and dimedit's
// text style open.
void dim_text_dialog_install();
