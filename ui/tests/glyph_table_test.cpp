// The glyph table headless: the codes it lists, the glyphs drawn at the
// font's one scale, and the table reached as its callers reach it: the
// glyph code put into the clipboard and the font dialogs' glyph button.
#include "ui/styles/glyph_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "testing/temp_folder.h"
#include "ui/files/filedlg.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/text_style_dialog.h"

namespace {

class GlyphTableTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
    ASSERT_NE(draft_info_create(), nullptr);
    const std::vector<std::uint8_t> f = draft_test::test_font();
    font_ = draft_set_block(DRAFT_LIST_FONTS, f.data(), static_cast<std::int32_t>(f.size()));
    ASSERT_NE(font_, 0);
    glyph_table_install();
  }
  void TearDown() override {
    draft_code_seams = DRAFT_CODE_SEAMS{};
    plat::headless_ui().set_journal_sink(nullptr);
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  int tables_shown() const {
    int n = 0;
    for (const std::string& l : journal_) n += l.rfind("FontPic -> ", 0) == 0;
    return n;
  }
  std::vector<std::string> journal_;
  std::int32_t font_ = 0;
};

TEST_F(GlyphTableTest, TheTableListsTheIndexLessALeadingNameEntry) {
  std::vector<std::uint8_t> f = draft_test::test_font();
  EXPECT_EQ(glyph_table_codes(f.data()), (std::vector<int>{65, 66, 67}));
  // A first entry that is a glyph is listed.
  f[32] = '1';
  EXPECT_EQ(glyph_table_codes(f.data()), (std::vector<int>{'1', 65, 66, 67}));
  // A block whose head says it is no font lists nothing.
  f[21] = 0;
  EXPECT_TRUE(glyph_table_codes(f.data()).empty());
  EXPECT_TRUE(glyph_table_codes(nullptr).empty());
}

// The rows of a 40-pixel picture that carry ink.
std::vector<int> inked_rows(const std::vector<std::uint8_t>& font, int code, int* segments) {
  plat::RasterSurface s(40, 40, 0x00FFFFFF);
  *segments = glyph_cell_paint(s, {0, 0, 40, 40}, font.data(), code);
  std::vector<int> rows;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (s.pixel(x, y) != 0x00FFFFFF) {
        EXPECT_TRUE(x >= 1 && x < 39 && y >= 1 && y < 39) << x << "," << y;
        if (rows.empty() || rows.back() != y) rows.push_back(y);
      }
  return rows;
}

// 'A' is a 10 by 5 box on the base line and 'C' a stroke 10 long along it:
// drawn in cells of one size, C lies on A's lowest edge rather than filling
// its cell, because both windows reach from the font's descent to its height.
TEST_F(GlyphTableTest, GlyphsOfOneWidthShareTheFontsScale) {
  const std::vector<std::uint8_t> f = draft_test::test_font();
  int a_segments = 0, c_segments = 0;
  const std::vector<int> a = inked_rows(f, 'A', &a_segments), c = inked_rows(f, 'C', &c_segments);
  EXPECT_EQ(a_segments, 4);
  EXPECT_EQ(c_segments, 1);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c.front(), a.back());
  EXPECT_GT(a.back() - a.front(), 5);
  plat::RasterSurface s(40, 40);
  EXPECT_EQ(glyph_cell_paint(s, {0, 0, 40, 40}, nullptr, 'A'), 0);
}

// font_style_copy_clipboard opens the table: OK on a glyph gives its code,
// Cancel and OK without a choice give nothing and leave the clipboard alone.
TEST_F(GlyphTableTest, TheChosenGlyphsCodeGoesToTheClipboard) {
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.set_clipboard_text("before");
  char out[16] = "x";
  int code = 0;
  script("dialog\nselect 1300 0\npress 1\n");
  EXPECT_EQ(font_style_copy_clipboard(nullptr, font_, &code, out, sizeof out), 1);
  EXPECT_EQ(code, 65);
  EXPECT_STREQ(out, "%%065");
  EXPECT_EQ(ui.clipboard_text(), "%%065");
  ui.set_clipboard_text("before");
  for (const char* answer : {"dialog\nselect 1300 2\npress 2\n", "dialog\npress 1\n", "dialog\nclose\n"}) {
    script(answer);
    std::strcpy(out, "x");
    EXPECT_EQ(font_style_copy_clipboard(nullptr, font_, &code, out, sizeof out), 0) << answer;
    EXPECT_STREQ(out, "") << answer;
    EXPECT_EQ(ui.clipboard_text(), "before") << answer;
  }
  EXPECT_EQ(tables_shown(), 4);
  // A double click takes the glyph at once; the pick answers its code.
  script("dialog\ndblclick 1300 2\n");
  EXPECT_EQ(glyph_table_pick(nullptr, font_), 67);
  // A block that is no font opens no table.
  EXPECT_EQ(glyph_table_pick(nullptr, 0), 0);
  EXPECT_EQ(tables_shown(), 5);
}

// The font dialogs offer the glyph button now that there is a table, and it
// opens the table of the font file named.
TEST_F(GlyphTableTest, TheFontDialogsGlyphButtonOpensTheTable) {
  const ordel_test::TempFolder folder{"glyph_table"};
  const std::string path = folder.str() + "/g.shx";
  std::string file("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  for (int v : {0, 65, 2, 0, 9, 65, 4}) file += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  file += std::string("Test\0\x05\x02\x00\x00", 9);
  file += std::string("A\0\x10\x00", 4);
  file += std::string(3, '\0');
  std::ofstream(path, std::ios::binary) << file;
  file_dialog_look_set(nullptr, nullptr);
  {
    const FontGlyphsHookScope glyphs;
    ASSERT_EQ(file_dialog_look(), &font_glyphs_hook);
    script("dialog\npress 2\n");
    EXPECT_EQ(file_dialog_look()(nullptr, path.c_str()), 1);
  }
  EXPECT_EQ(file_dialog_look(), nullptr);
  EXPECT_EQ(tables_shown(), 1);
}

}  // namespace
