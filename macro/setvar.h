// The setvar statement (command 166): a macro builds a dialog of its own. It
// reads a caption, a picture path, header lines and then fields (text, number,
// logical, separator) with their options, each bound to a variable that at
// once receives the field's default; shows the dialog; stores what the user
// confirmed into the variables and the dialog's result (1 confirmed, 0
// cancelled) into the output variable.
//
// Failure: cmd_setvar answers 3, the result of the prompt that ended it, or 0:
// 13012 when the fields cannot be kept, 5367 while the dialog kit is missing.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// What the dialog uses of the record dialog above the macro language
// (ui/dialogs/recdlg.h): the entry list that keeps the fields' defaults and
// value lists (texts with their NUL, numbers as 8-byte doubles; entries
// 1-based), the rows it places and scrolls, the picture box, and the question
// whether to keep the changes (0 yes, 1 no, 2 cancel). Filled at start-up.
struct SETVAR_KIT {
  int (*open)(const char* picture);  // an empty entry list; 0 without memory
  void (*close)();
  int (*add_value)(int number, const void* value, std::int32_t* index);
  int (*get_value)(std::int32_t n, void* out);  // the length, -1 no such entry
  char* (*value_text)(std::int32_t n, char* out, int raw);
  std::int32_t (*next_value)(std::int32_t n);
  int (*widest_value)(plat::FontHandle font, std::int32_t first, std::int32_t count);
  int (*make_rows)(int count, int visible_rows, int pitch, int top);
  // label null: the row has none.
  void (*set_row)(int i, int label_id, const plat::UiRect* label, int control_id, const plat::UiRect& control);
  void (*scroll_rows)(plat::WindowHandle dialog, int first);
  int (*focus_row)(int control_id);  // the row of a control, -1 none
  void (*paint_picture)(plat::WindowHandle box);
  int (*ask_save)(plat::WindowHandle dialog);
};
extern SETVAR_KIT setvar_kit;

enum : std::uint8_t { SETVAR_TEXT = 0, SETVAR_NUMBER = 1, SETVAR_LOGICAL = 2, SETVAR_SEPARATOR = 9 };
enum : std::uint8_t { SETVAR_HAS_LIST = 1, SETVAR_LIST_ONLY = 2, SETVAR_LIST_WIDE = 4 };

// Controls of the dialog: field i has its control at SETVAR_ID_FIRST + 2i and
// its caption at the odd id after it.
enum : int {
  SETVAR_ID_FIRST = 500,
  SETVAR_ID_SCROLL = 499,
  SETVAR_ID_PICTURE = 498,
  SETVAR_ID_KIND = 497,
  SETVAR_ID_OK = 1201,
  SETVAR_ID_CANCEL = 1202,
};

int cmd_setvar();

// The rows the dialog shows at once: with a picture as many as fit beside it,
// else as many as the screen holds less ten; at least one, at most the fields.
int setvar_visible_rows(int screen_height, int text_height, int with_picture, int fields);

// The dialog procedure; context is the statement's description.
void setvar_dlg_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& message, void* context);
