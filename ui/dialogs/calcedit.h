// Number fields of the dialogs: plain single-line edits that take any
// expression of the macro language, evaluated when the field loses the focus
// (or is read), rounded to the field's step and shown with fitting decimals,
// and the history of the last 128 texts typed into them (Ctrl+Up/Down walk
// it, the right button chooses from it in "HISTORYCALC", F11 and the middle
// button evaluate at once). A field is addressed by its dialog and control id.
// Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

// History.
constexpr int CALC_HISTORY_SIZE = 128;
constexpr int CALC_HISTORY_TEXT = 64;  // a text keeps 63 characters
enum : std::int32_t { CALC_KIND_TEXT = 0, CALC_KIND_INT = 9, CALC_KIND_REAL = 10 };
struct CALC_HISTORY_ENTRY {
  std::int32_t kind;
  char text[CALC_HISTORY_TEXT];  // empty: free; entries are used from 0 without gaps
};
struct CALC_HISTORY {
  CALC_HISTORY_ENTRY entries[CALC_HISTORY_SIZE];
  int cursor;  // 0..127
};
extern CALC_HISTORY calc_history;

// 1 when added (the cursor then names it), 0 when the text is listed already.
// The oldest entry goes when all are used.
int calc_history_add(const char* text, int kind);
void calc_history_clear();
// The cursor moved back (forward) and its entry put into the field; 0 at the
// ends (nothing changed).
int calc_history_prev_to_field(plat::TmplDialog* dialog, int id);
int calc_history_next_to_field(plat::TmplDialog* dialog, int id);
// Runs "HISTORYCALC": the chosen entry's index, or -1.
int calc_history_run(plat::WindowHandle parent);
std::intptr_t calc_history_dlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam, void* context);

// Makers and setters: 1, or 0 when the control is missing or no plain
// single-line edit. A new field starts with step 0 (no rounding); a negative
// step truncates to whole numbers. Without a value the field shows empty.
int dlg_make_calc(int id, plat::TmplDialog* dialog, const double* step, const double* value);
int dlg_set_doubles(plat::TmplDialog* dialog, int id, double step, double value);
int dlg_set_step(plat::TmplDialog* dialog, int id, double step);  // the field emptied
int dlg_set_double(plat::TmplDialog* dialog, int id, double value);  // the step kept
int dlg_set_int(plat::TmplDialog* dialog, int id, int value);        // step -1
int dlg_set_int_plain(plat::TmplDialog* dialog, int id, int value);  // the step kept

// Getters: 1 and the value (when out is given) when the field holds a valid
// number. report: errors in boxes, else silent; an empty field then says
// 13408 unless the caller takes the empty indication (1 empty, 0 not). focus:
// the field gets the focus after a failure, unless it was empty and the caller
// takes the indication. Plain edits that are no number field read with step 0.
int dlg_get_double(plat::TmplDialog* dialog, int id, double* out, int report, int focus, int* empty);
int dlg_get_int(plat::TmplDialog* dialog, int id, int* out, int report, int focus, int* empty);

// Decimals a step shows: the default for steps <= 0 or >= 1, else enough for
// the step, never fewer than the default.
int calc_decimals_for_step(double step);
// The field's text for a value (trailing zeros trimmed).
void calc_format_value(double value, double step, char* out);

// The cursor number fields show while they have the focus (null when the
// language library has none).
plat::CursorHandle calc_cursor();
