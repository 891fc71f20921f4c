// The text command's two dialogs. "TxtString" edits one line of text (at
// most 256 characters, edit 1001) over a live sample of it in the text's
// style and font (control 1400: the laid-out text fitted into the control
// with 5 % margins on each side); its buttons hand the line over to the
// multi-line editor (1201) or ask for an attribute's values instead (1202),
// insert a symbol (1203) or a special text (1204) at the caret, and change
// the style (1205). "Txt_Snap" chooses one of the nine anchor points of a
// text's box with radio buttons 1201..1209. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"
#include "scene/drafting/draft_types.h"

enum : int {
  TXTSTRING_LINE = 1001,
  TXTSTRING_SAMPLE = 1400,
  TXTSTRING_EDITOR = 1201,
  TXTSTRING_ATTRIBUTE = 1202,
  TXTSTRING_SYMBOL = 1203,
  TXTSTRING_SPECIAL = 1204,
  TXTSTRING_STYLE = 1205,
  TXTSTRING_HELP = 1100,
  TXTSNAP_FIRST = 1201,  // anchor index 0; 1209 is index 8
};
constexpr int TXTSTRING_MAX = 256;

struct TXTSTRING_RUN {
  char line[TXTSTRING_MAX + 1] = {};  // in and out
  TEXT_STYLE style{};                 // the sample's, and out when 1205 changed it
  std::int32_t font = 0;              // the font block (list 1)
  // 1203 and 1204 (button given): 1 with the text to insert in out; null or
  // any other answer inserts nothing.
  int (*insert_pick)(int button, char* out, int size) = nullptr;
  // 1205: 3 when the style (and font) were changed; null changes nothing.
  int (*style_pick)(TEXT_STYLE* style, std::int32_t* font) = nullptr;
};

// Runs "TxtString" on the record: 1 OK, TXTSTRING_EDITOR or
// TXTSTRING_ATTRIBUTE for those buttons (the line in run->line each time),
// 0 cancelled, -1 the template missing.
int txtstring_dialog_run(TXTSTRING_RUN* run);
std::intptr_t txtstring_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context);
// Draws the text in the style and font into the rectangle: the laid-out
// text's box widened by 5 % of the rectangle's width and height on each side,
// the same scale both ways, centred. Nothing for an empty text or a missing
// font; the segments drawn.
int txtstring_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const char* text,
                           const TEXT_STYLE* style, std::int32_t font);

// Runs "Txt_Snap" with anchor index *anchor (0..8) checked: 3 with the
// checked one in *anchor, 0 cancelled, -1 the template missing.
int txtsnap_dialog_run(int* anchor);
std::intptr_t txtsnap_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context);
