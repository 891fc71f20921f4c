// The codes of special symbols and glyphs, and the pick that puts one into
// the clipboard.
#include "ui/styles/draft_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui_headless.h"

namespace {

// Indexes 0 to 2 have letter codes as symbols, while 7 is padded to three digits: "%%s007" as a
// symbol, "%%007" as a glyph. Glyph 0 has no code, and indexes outside 0 to 999 give an empty
// string for both.
TEST(DraftCodes, SymbolsAndGlyphsHaveThreeDigitCodesBelowAThousand) {
  const struct {
    int index;
    const char* symbol;
    const char* glyph;
  } cases[] = {
      {0, "%%d", ""},     {1, "%%p", "%%001"},    {2, "%%c", "%%002"},  {7, "%%s007", "%%007"},
      {65, "%%s065", "%%065"}, {999, "%%s999", "%%999"}, {1000, "", ""}, {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(draft_symbol_code(c.index), c.symbol) << c.index;
    EXPECT_EQ(draft_glyph_code(c.index), c.glyph) << c.index;
  }
}

int g_pick = 0;
// Answers only for kind 3; another kind gets -1, an index without a code, though the pick itself
// still reports success.
int pick_fixed(plat::WindowHandle, int kind, int, int* chosen) {
  *chosen = kind == 3 ? g_pick : -1;
  return 1;
}
int glyph_fixed(plat::WindowHandle, std::int32_t, int* code) {
  *code = g_pick;
  return 1;
}

TEST(DraftCodes, ThePickedCodeGoesToTheClipboardAndTheCaller) {
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.set_clipboard_text("before");
  // The old contents of out and of the clipboard show the difference: a cancelled pick empties out
  // but does not touch the clipboard.
  char out[16] = "x";
  int index = 0, code = 0;
  // No picker: as if cancelled, the clipboard left alone.
  EXPECT_EQ(font_style_copy_clipboard_dpc(nullptr, &index, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(ui.clipboard_text(), "before");
  draft_code_seams.item_pick = &pick_fixed;
  draft_code_seams.glyph_pick = &glyph_fixed;
  g_pick = 7;
  EXPECT_EQ(font_style_copy_clipboard_dpc(nullptr, &index, out, sizeof out), 1);
  EXPECT_EQ(index, 7);
  EXPECT_STREQ(out, "%%s007");
  EXPECT_EQ(ui.clipboard_text(), "%%s007");
  g_pick = 65;
  EXPECT_EQ(font_style_copy_clipboard(nullptr, 1, &code, out, sizeof out), 1);
  EXPECT_EQ(code, 65);
  EXPECT_EQ(ui.clipboard_text(), "%%065");
  // A code of 1000 or a glyph 0 is not handed over.
  g_pick = 1000;
  // The picker returns 1 here, so the 0 comes from the index having no code. The clipboard keeps
  // "%%065" from the last good pick.
  EXPECT_EQ(font_style_copy_clipboard_dpc(nullptr, &index, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  g_pick = 0;
  EXPECT_EQ(font_style_copy_clipboard(nullptr, 1, &code, out, sizeof out), 0);
  EXPECT_EQ(ui.clipboard_text(), "%%065");
  // The seams are global, so the fixed pickers are removed for later tests.
  draft_code_seams = {};
  ui.set_clipboard_text("");
}

}  // namespace
