// A modal dialog made from the caller's field records on the empty template
// "Rec_Dlg": one row per field (a label and an edit, a combo box or a check
// box, optionally a side check box and a "..." button), a description above
// the rows, a picture to their right, a scroll bar when the rows do not fit.
// Numbers are expressions of the macro language. On OK the results go back
// into the caller's records. One dialog at a time; main thread only.
// Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

enum : std::uint8_t { FIELDDLG_TEXT = 0, FIELDDLG_NUMBER = 1, FIELDDLG_CHECK = 2 };

enum : std::uint32_t {
  FIELDDLG_HAS_LIST = 0x01,     // computed: the field has a value list
  FIELDDLG_PICK_ONLY = 0x02,    // computed: a default position without 0x100
  FIELDDLG_LIST_WIDE = 0x04,    // a text list as wide as its widest value
  FIELDDLG_LABEL_OFF = 0x08,    // the label disabled
  FIELDDLG_VALUE_OFF = 0x10,    // the value control disabled
  FIELDDLG_HIDDEN = 0x20,       // left out of the dialog
  FIELDDLG_SIDE_CHECK = 0x40,   // a side check box switches the value on and off
  FIELDDLG_SIDE_OFF = 0x80,     // the side check box disabled
  FIELDDLG_UNDEFINED = 0x100,   // the value may stay undefined (empty, undecided)
  FIELDDLG_MORE = 0x200,        // a "..." button after a text field with a list
  FIELDDLG_NOTIFY = 0x400,      // a value picked from the list calls on_change
  FIELDDLG_DYNAMIC = 0x800,     // measured by on_measure, rebuilt after on_change
};

// The caller's record of one field.
struct FIELDDLG_ITEM {
  char label[256];                // a check box's own text for kind 2
  std::uint8_t kind;              // FIELDDLG_TEXT, _NUMBER, _CHECK
  std::uint8_t width;             // characters; 0: 15, 5 or 1 by kind
  std::uint32_t flags;
  std::int32_t default_position;  // 1-based in values; 0 none
  const void* const* values;      // null-ended: texts (kind 0) or doubles; may be null
  const void* default_value;      // a text or a double; may be null
  void* result;                   // a text of 257 bytes or more (kind 0), else a double
  std::int32_t side_check;        // in and out: the side check box
  std::uint32_t result_flags;     // out: FIELDDLG_UNDEFINED when left undefined
};

// After a value was picked from a 0x400 field's list: the caller may change
// any record; the dynamic fields are then rebuilt from them.
using FieldDlgChange = void (*)(FIELDDLG_ITEM* items, int index);
// A text's width in pixels in the dialog's font (dc the dialog gives).
using FieldDlgTextWidth = int (*)(const char* text, void* dc);
// The pixels a dynamic field's value column needs; negative: measure the values.
using FieldDlgMeasure = int (*)(FIELDDLG_ITEM* items, int index, FieldDlgTextWidth text_width, void* dc);

// Ids of the made controls: row i at 500 + 4 i (value, label, side check, "...").
enum : int {
  FIELDDLG_FIRST_ID = 500, FIELDDLG_SCROLL = 499, FIELDDLG_PICTURE = 498, FIELDDLG_KIND = 497,
  FIELDDLG_OK = 1201, FIELDDLG_CANCEL = 1202,
};
inline int fielddlg_value_id(int row) { return FIELDDLG_FIRST_ID + 4 * row; }

// Shows the fields of items (count of them, those with 0x20 left out); parent
// null: the main window. alignment of the description: 1 centred, 2 right,
// else left. 1 confirmed with OK (results written), 0 cancelled or failed,
// 2 when no field is to be shown (nothing shown).
int recdlg_run(plat::WindowHandle parent, const char* caption, const char* picture_file, int description_alignment,
               const char* const* description_lines, FIELDDLG_ITEM* items, int count, FieldDlgChange on_change,
               FieldDlgMeasure on_measure);

// The procedure of "Rec_Dlg" while recdlg_run shows it.
std::intptr_t fielddlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
// Writes every result: 1, or 0 when a number does not evaluate (the focus
// then goes to its field and nothing is written).
int fielddlg_store(plat::TmplDialog& dialog);
// The dialog recdlg_run shows now; null when none runs.
plat::TmplDialog* fielddlg_running();
// The dynamic fields rebuilt from their records and their controls reloaded.
void fielddlg_refresh(plat::TmplDialog& dialog);

// The rows shown at once on a screen of that height: height / pitch - 8, at
// most fields, at least one.
int fielddlg_visible_rows(int screen_height, int text_height, int fields);
