/*
 * Turns a picked symbol or glyph into the percent code a drafting text uses for it. Both copy
 * routines take the same path: a picker held in draft_code_seams chooses a number, a code function
 * turns it into text, and hand_over delivers the text. An empty code stands for failure, so a
 * missing picker, a cancel and a number out of range all end alike.
 */
#include "ui/styles/draft_codes.h"

#include <cstdio>

DRAFT_CODE_SEAMS draft_code_seams;

namespace {

constexpr int kSymbolList = 3;
constexpr int kCodeLimit = 1000;

// The code into the clipboard and the caller's buffer; 0 with out empty when there is none.
int hand_over(const std::string& code, char* out, int size) {
  if (out && size > 0) out[0] = '\0';
  if (code.empty()) return 0;
  plat::ui().set_clipboard_text(std::string());
  plat::ui().set_clipboard_text(code);
  if (out && size > 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", code.c_str());
  return 1;
}

}  // namespace

std::string draft_symbol_code(int index) {
  static const char* const kNamed[3] = {"%%d", "%%p", "%%c"};
  if (index >= 0 && index < 3) return kNamed[index];
  if (index < 3 || index >= kCodeLimit) return {};
  // Each doubled percent in the format prints one sign, so index 7 gives %%s007: six characters
  // and the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%%%%s%03d", index);
  return text;
}

std::string draft_glyph_code(int code) {
  if (code <= 0 || code >= kCodeLimit) return {};
  char text[8];
  std::snprintf(text, sizeof text, "%%%%%03d", code);
  return text;
}

int font_style_copy_clipboard_dpc(plat::WindowHandle owner, int* index, char* out, int size) {
  int chosen = *index;
  if (!draft_code_seams.item_pick || !draft_code_seams.item_pick(owner, kSymbolList, *index, &chosen))
    return hand_over({}, out, size);
  *index = chosen;
  return hand_over(draft_symbol_code(chosen), out, size);
}

int font_style_copy_clipboard(plat::WindowHandle owner, std::int32_t font, int* code, char* out, int size) {
  int chosen = 0;
  if (!draft_code_seams.glyph_pick || !draft_code_seams.glyph_pick(owner, font, &chosen))
    return hand_over({}, out, size);
  *code = chosen;
  return hand_over(draft_glyph_code(chosen), out, size);
}
