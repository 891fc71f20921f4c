// The run-time parameter dialog "DlgBox": a command fills an array of item
// records (fields, choices, lists, buttons, frames), lays them out with the
// routines below, and dlgbox_run shows them on the empty template "DlgBox",
// one control per record made at run time (id 10000 + index, a label
// 10300 + index), keeps records and controls in step, calls the command's
// callbacks and ends by the Enter, button and validate rules. The caller reads
// the results back from the records. One DlgBox is open at a time; main
// thread only. Texts are Windows-1251.
//
// Failure: a number field whose text does not evaluate (or an integer beyond
// -32767..32767, or a real that is not finite: message 13105) keeps its old
// value and the dialog stays; a missing template makes dlgbox_run answer -1.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

struct DLGBOX_HEADER;
struct DLGBOX_ITEM;

enum DlgboxKind : std::int32_t {
  DLGBOX_TEXT = 0,          // label and edit
  DLGBOX_CHOICE = 1,        // label and drop-down list
  DLGBOX_CHOICE_BARE = 2,   // a drop-down list made without a size of its own
  DLGBOX_LIST = 3,          // list box
  DLGBOX_PLACEHOLDER = 4,   // nothing is made
  DLGBOX_FRAME = 5,         // a static the item may paint
  DLGBOX_BUTTON = 6,
  DLGBOX_COMBO = 7,         // label and drop-down combo with an editable text
  DLGBOX_COMBO2 = 8,
  DLGBOX_INT = 9,           // label and integer edit
  DLGBOX_REAL = 10,         // label and real edit
};
enum DlgboxButtonStyle : std::int32_t { DLGBOX_RADIO = 0, DLGBOX_PUSH = 1, DLGBOX_CHECK = 2, DLGBOX_DEFAULT = 3 };

// Control ids: item i gets DLGBOX_FIRST_ID + i, its label that + DLGBOX_LABEL_OFFSET.
constexpr int DLGBOX_FIRST_ID = 10000;
constexpr int DLGBOX_LABEL_OFFSET = 300;

// Called when a control gets the focus and, for choices, when the selection changes.
using DlgboxNotify = void (*)(DLGBOX_HEADER* header, int user);
// Nonzero accepts (for closing buttons: the dialog's end code).
using DlgboxValidate = int (*)(DLGBOX_HEADER* header, int user, int flag);
// A list's selection changed: the list's item.
using DlgboxListSelect = void (*)(DLGBOX_ITEM* item);
// A frame painted by its item: the running dialog, the frame's id and the item's argument.
using DlgboxPaint = void (*)(plat::TmplDialog& dialog, int id, int argument);

struct DLGBOX_RECT {
  std::int16_t left, top, right, bottom;
};

// One control. The kind-specific tail is kept as named fields; each kind
// reads only its own (listed beside them).
struct DLGBOX_ITEM {
  std::int32_t kind = DLGBOX_PLACEHOLDER;
  DLGBOX_RECT rect{0, 0, 0, 0};
  std::int32_t disabled = 0;
  DlgboxNotify notify = nullptr;
  DlgboxValidate validate = nullptr;
  const char* label = nullptr;       // fields and choices
  std::int32_t close_code = 0;       // push buttons and lists: nonzero ends the dialog
  std::int32_t window = 0;           // the control's id once made, else 0
  std::int32_t id = 0;               // labelled items: the label's id; buttons: the control's
  std::int32_t right_align = 0;      // the field at the frame's right edge
  // Kinds 0, 7, 8.
  std::int16_t max_chars = 0;
  char* text = nullptr;              // max_chars + 1 bytes
  // Kinds 0, 3, 7, 8, 9, 10.
  std::int16_t width_chars = 0;
  // Kinds 1, 2, 3, 7, 8.
  std::int16_t count = 0;
  std::int16_t selected = 0;
  const char* const* items = nullptr;  // kinds 1, 2, 7, 8
  // Kind 3: rows at first_item + i x stride; in a multiple-selection list the
  // last byte of each row's slot is its selection flag.
  std::int16_t visible_rows = 0;
  std::int16_t stride = 0;
  std::int32_t multiple = 0;
  DlgboxListSelect on_select = nullptr;
  char* first_item = nullptr;
  // Kind 5.
  const char* frame_text = nullptr;
  std::int32_t edge = 0;
  std::int32_t paint_argument = 0;
  DlgboxPaint paint = nullptr;
  // Kind 6.
  std::int32_t style = DLGBOX_PUSH;
  const char* caption = nullptr;
  std::int32_t checked = 0;
  // Kind 9.
  std::int16_t int_value = 0;
  // Kind 10.
  double real_value = 0;
  std::int16_t decimals = 0;
};

struct DLGBOX_HEADER {
  const char* title = nullptr;
  std::int16_t focus = 0;   // the item that has (or last had) the focus; the button that ended the dialog
  std::int16_t count = 0;
  DLGBOX_ITEM* items = nullptr;
  DLGBOX_RECT frame{0, 0, 0, 0};
};

// The running dialog's state, which the callbacks read.
struct DLGBOX_STATE {
  DLGBOX_HEADER* header = nullptr;
  int user = 0;
  void* data = nullptr;
  int first_radio = 0, last_radio = 0;
  int ending = 0;
  plat::TmplDialog* dialog = nullptr;
};
extern DLGBOX_STATE dlgbox_state;

// Runs the dialog: 1 (OK), 2 (Cancel), or the nonzero result of the validate
// callback of the button that closed it; -1 when "DlgBox" is missing. The
// items are laid out around the frame first (dlgbox_layout_extent).
int dlgbox_run(DLGBOX_HEADER* header, int user, void* data);
std::intptr_t dlgbox_dlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam,
                              std::intptr_t lparam, void* context);
// The hook of every made control.
std::intptr_t dlgbox_field_wndproc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam,
                                   std::intptr_t lparam, void* context);
// Takes the control's state into its item: 1, or 0 when a number was refused
// (its old value shown again).
int dlgbox_commit_field(DLGBOX_ITEM* item);
// The close code of the button Enter presses, 0 when the dialog stays.
int dlgbox_on_ok();
// Moves the items so that the leftmost starts at 10 and sets the frame.
void dlgbox_fit_frame(DLGBOX_HEADER* header);

// A push button (plain or default) closes or acts; a value cut to 16 bits as the records keep it.
inline bool dlgbox_is_push(const DLGBOX_ITEM& it) {
  return it.kind == DLGBOX_BUTTON && (it.style == DLGBOX_PUSH || it.style == DLGBOX_DEFAULT);
}
inline std::int16_t dlgbox_i16(int v) { return static_cast<std::int16_t>(v); }

// The widths the system's bitmaps give: the arrow of drop-down lists and list
// scroll bars, and one check mark.
constexpr int DLGBOX_ARROW_WIDTH = 16;
constexpr int DLGBOX_CHECK_WIDTH = 13;

// The digit "9" in the dialog font.
void dlgbox_digit_size(int* width, int* height);
// A text's extent in the dialog font.
void dlgbox_text_size(const char* text, int* width, int* height);
// The dialog's rectangle: (0, 0, largest right, largest bottom).
void dlgbox_layout_extent(DLGBOX_HEADER* dialog);
void dlgbox_bounds(const DLGBOX_HEADER* dialog, DLGBOX_RECT* rect);
// An empty range gives right and bottom -32767.
void dlgbox_range_bounds(const DLGBOX_HEADER* dialog, DLGBOX_RECT* rect, int first, int last);

// Makers: the item's control (and label) on the dialog with the id; 1, or 0
// when the control cannot be made.
int dlgbox_make_text_field(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_int_field(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_real_field(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_choice(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_list(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_button(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
int dlgbox_make_frame(plat::TmplDialog& dialog, DLGBOX_ITEM* item, int id);
