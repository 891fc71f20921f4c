// The text style dialog headless: values typed and refused, the font list and
// the vertical switch that follows the font's vertical forms, the
// keep-changes question on Escape, and the font sample.
#include "ui/styles/text_style_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "geom/kernel/vec.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "render/pictures/pictures.h"
#include "testing/temp_folder.h"
#include "ui/files/filedlg.h"
#include "ui/styles/draft_codes.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "testing/headless_boxes.h"

namespace {

// The test font under another name, with vertical forms or without.
std::vector<std::uint8_t> named_font(const char* name, bool vertical) {
  // Both fonts start from the same test font bytes, so anything the dialog does differently with
  // them comes from the name and the vertical flag alone.
  std::vector<std::uint8_t> f = draft_test::test_font();
  // All 15 name bytes are cleared first. An 8-character name such as "Flat.shx" therefore ends in
  // zeros and not in the rest of the old name. A name longer than 14 characters would lose its
  // terminator or run into the bytes behind it.
  std::memset(f.data(), 0, 15);
  std::memcpy(f.data(), name, std::strlen(name));
  // The byte at 23 alone decides whether the dialog lets control 1220 be switched on for this
  // font.
  f[23] = vertical ? 1 : 0;
  return f;
}

// Sets up the drafting data with two fonts and keeps the headless journal, so a test can run a
// script against the dialog and then look for steps that were refused.
class TextStyleDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    // The sink captures this fixture, so TearDown has to take it away before the fixture is
    // destroyed.
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
    ASSERT_NE(draft_info_create(), nullptr);
    // The order matters: fonts_[0] is the flat font and fonts_[1] the tall one, and the scripts
    // pick the tall one as row 1 of list 1450.
    for (const auto& f : {named_font("Flat.shx", false), named_font("Tall.shx", true)})
      fonts_.push_back(draft_set_block(DRAFT_LIST_FONTS, f.data(), static_cast<std::int32_t>(f.size())));
    ASSERT_NE(fonts_[0], 0);
    ASSERT_NE(fonts_[1], 0);
  }
  // TearDown also runs when SetUp stopped early on a failed assertion, hence the test of
  // draft_info before it is freed.
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  // The loader returns an empty text when it accepts the whole script. A failed assertion here
  // leaves only this helper, and the calling test goes on.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  bool journal_has(const std::string& text) const {
    for (const std::string& l : journal_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Returns the dialog's result: 3 when its values were taken over, 0 when it was left without
  // them.
  int run(TEXT_STYLE* style, std::int32_t* font, std::uint8_t* as_current) {
    return text_style_dialog("Стиль", style, font, as_current);
  }
  ordel_test::HeadlessBoxes boxes_;
  std::vector<std::string> journal_;
  std::vector<std::int32_t> fonts_;
};

TEST_F(TextStyleDialogTest, BoxesTakeExpressionsAndRefuseWhatCannotBeDrawn) {
  // For a refused text, value is what the field held before, so the row also checks that a refusal
  // changes nothing. "0" typed into 1001 leaves the height at 5.
  struct Case {
    int box;
    const char* text;
    int taken;
    int message;  // 0 none
    double value;
  };
  const Case cases[] = {
      {1001, " 2*3 ", 1, 0, 6},
      {1001, "0", 0, 13271, 5},
      {1001, "", 0, 13271, 5},
      // The dialog takes a width the command line refuses.
      {1002, "0.00005", 1, 0, 0.00005},
      {1002, "0", 0, 13272, 100},
      {1003, "45", 1, 0, 45},
      {1003, "-45", 1, 0, -45},
      {1003, "45.001", 0, 13273, 0},
      {1004, "", 1, 0, 0},
      {1005, "abc(", 0, 0, 50},
      {1005, "50", 1, 0, 50},
  };
  for (const Case& c : cases) {
    // Every row gets a fresh edit record, so neither a refusal nor a modified mark carries over to
    // the next one.
    TEXT_STYLE_EDIT e;
    e.style = font_sample_style();
    // Spacing starts at 10 so that the empty text for box 1004, which is taken as 0, shows up as a
    // change.
    e.style.spacing = 10;
    // Reading the messages also empties the list. This call drops what is left over, so the later
    // one sees this row's messages only.
    shown();
    EXPECT_EQ(text_style_take(&e, c.box, c.text), c.taken) << c.box << " " << c.text;
    EXPECT_EQ(e.refused, c.taken ? 0 : 1) << c.text;
    // The array follows the box numbers, so box minus 1001 is the index: box 1003 gives 2, the
    // oblique angle.
    const double values[] = {e.style.height, e.style.width_factor, e.style.oblique, e.style.spacing,
                             e.style.line_spacing};
    EXPECT_DOUBLE_EQ(values[c.box - 1001], c.value) << c.box << " " << c.text;
    const std::vector<std::string> said = shown();
    // A text such as "abc(" is refused with message 0: the refused mark is set, but the dialog
    // code itself says nothing.
    if (c.message) EXPECT_EQ(said, std::vector<std::string>{macro_test::said(c.message)}) << c.text;
    else EXPECT_TRUE(said.empty()) << c.text;
    const double before[] = {5, 100, 0, 10, 50};
    // Being taken is not enough to count as a change. "50" in box 1005 is taken but equals the 50
    // already there, so modified stays 0, while "45" in box 1003 replaces 0 and sets it.
    EXPECT_EQ(e.modified, c.taken && c.value != before[c.box - 1001] ? 1 : 0) << c.text;
  }
  // Numbers are shown with three decimals, padded on the left to eight characters.
  EXPECT_EQ(text_style_number(2.5), "   2.500");
}

TEST_F(TextStyleDialogTest, TypedValuesFontAndSwitchesComeBackOnOk) {
  // The flat font disables the vertical switch; choosing the tall one enables it.
  script("dialog\ncheck 1220 1\nset 1001 2.5\nset 1003 10\nselect 1450 1\ncheck 1220 1\ncheck 1221 1\n"
         "check 1222 1\npress 1202\n");
  TEXT_STYLE style = font_sample_style();
  std::int32_t font = fonts_[0];
  std::uint8_t as_current = 0;
  // The script tries 1220 twice. The first try meets the flat font and is refused, the second
  // comes after row 1 of list 1450 was selected and goes through. A refused step does not stop the
  // script.
  ASSERT_EQ(run(&style, &font, &as_current), 3);
  EXPECT_TRUE(journal_has("step refused (control 1220)"));
  // The unary plus hands the macro a plain value instead of a reference to the field of the style
  // record.
  EXPECT_EQ(+style.height, 2.5);
  EXPECT_EQ(+style.oblique, 10);
  // The script never touches the width box, so its value has to come back as it went in.
  EXPECT_EQ(+style.width_factor, 100);
  EXPECT_EQ(style.flags, TEXT_STYLE_VERTICAL | TEXT_STYLE_FIXED_PITCH);
  EXPECT_EQ(font, fonts_[1]);
  EXPECT_EQ(as_current, 1);
  // Above 1 the set-as-current box cannot be changed.
  journal_.clear();
  // This run starts from the style and font that the first one returned.
  script("dialog\ncheck 1222 1\npress 1202\n");
  as_current = 2;
  ASSERT_EQ(run(&style, &font, &as_current), 3);
  EXPECT_TRUE(journal_has("step refused (control 1222)"));
  EXPECT_EQ(as_current, 2);
}

TEST_F(TextStyleDialogTest, ARefusedValueHoldsTheDialogUntilMended) {
  // Empties the message list, so the comparison at the end proves that the refusal was reported
  // exactly once.
  shown();
  // The first press of 1202 must not close the dialog, because 45.001 is above the limit of 45.
  // Only then can the script still set 45 and press again.
  script("dialog\nset 1003 45.001\npress 1202\nset 1003 45\npress 1202\n");
  TEXT_STYLE style = font_sample_style();
  std::int32_t font = fonts_[0];
  std::uint8_t as_current = 0;
  ASSERT_EQ(run(&style, &font, &as_current), 3);
  EXPECT_EQ(+style.oblique, 45);
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(13273)});
}

TEST_F(TextStyleDialogTest, EscapeAfterAChangeAsksWhetherToKeepIt) {
  // Button 0 keeps the change and ends like OK, with result 3 and height 7. Button 1 drops it,
  // with result 0 and the height still 5.
  struct Case {
    const char* answer;
    int result;
    double height;
  };
  for (const Case c : {Case{"button 0", 3, 7}, Case{"button 1", 0, 5}}) {
    // Moving the focus to 1002 leaves the height box before Escape is pressed.
    script(std::string("dialog\nset 1001 7\nfocus 1002\nesc\n") + c.answer + "\n");
    TEXT_STYLE style = font_sample_style();
    std::int32_t font = fonts_[0];
    // The as-current pointer may be null.
    EXPECT_EQ(run(&style, &font, nullptr), c.result) << c.answer;
    EXPECT_EQ(+style.height, c.height) << c.answer;
  }
  // Nothing was changed here, so Escape closes at once and the script holds no answer to a
  // question.
  script("dialog\nesc\n");
  TEXT_STYLE style = font_sample_style();
  std::int32_t font = fonts_[0];
  EXPECT_EQ(run(&style, &font, nullptr), 0);
}

TEST_F(TextStyleDialogTest, TheSampleFitsTheTextInsideTheControl) {
  plat::RasterSurface s(124, 64);
  const plat::UiRect r{0, 0, 124, 64};
  std::int32_t length = 0;
  const std::uint8_t* font = draft_font_bytes(fonts_[0], &length);
  ASSERT_NE(font, nullptr);
  // The literal is cut into pieces because A, B and C are hex digits: written as one, "\x01ABC"
  // would be read as a single escape.
  EXPECT_GT(font_sample_paint(s, r, font, font_sample_style(), "\x01" "ABC" "\x00" "CA" "\x00" "\x01"), 0);
  // Ink inside, the 2-pixel edge left alone.
  int ink = 0, edge = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 124; ++x) {
      const bool black = s.pixel(x, y) == 0;
      // With a 124 by 64 surface the inner area is columns 2 to 121 and rows 2 to 61.
      const bool inner = x >= 2 && x < 122 && y >= 2 && y < 62;
      (inner ? ink : edge) += black ? 1 : 0;
    }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(edge, 0);
  // No font, or a text with nothing to draw: only the background.
  EXPECT_EQ(font_sample_paint(s, r, nullptr, font_sample_style(), font_sample_text), 0);
  EXPECT_EQ(font_sample_paint(s, r, font, font_sample_style(), "\x01\x01"), 0);
}

TEST_F(TextStyleDialogTest, TheFileDialogPreviewsAFontQuietly) {
  pictures_install();
  // The file dialog reaches the font preview only through this seam, so without it no font would
  // be drawn.
  pictures_seams.font_preview = &font_file_preview_show;
  const ordel_test::TempFolder folder{"font_preview"};
  const std::string good = folder.str() + "/t.shx", bad = folder.str() + "/bad.shx";
  // The signature, shapes 0 (the head, named "Test") and 'A' (one stroke east).
  std::string file("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  // Each number is written as two bytes, low byte first, so 65 becomes 0x41 0x00. The 9 and the 4
  // are the byte lengths of the two shape records appended below and must change with them.
  for (int v : {0, 65, 2, 0, 9, 65, 4}) file += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  // The explicit length keeps the zero bytes inside the literal; without it the string would end
  // after "Test".
  file += std::string("Test\0\x05\x02\x00\x00", 9);
  file += std::string("A\0\x10\x00", 4);
  file += std::string(3, '\0');
  // The unnamed stream is closed at the end of the statement, so the file is complete on disk
  // before the preview reads it.
  std::ofstream(good, std::ios::binary) << file;
  std::ofstream(bad, std::ios::binary) << "not a font at all";
  // Only the addresses of these integers are used, as three distinct window handles.
  int preview = 0, info = 0, title = 0;
  const auto ink = [&] {
    std::vector<std::uint32_t> px;
    EXPECT_TRUE(plat::ui().window_surface(&preview)->read_pixels(px));
    int n = 0;
    // The mask drops the top byte, so a black pixel counts whatever stands there.
    for (std::uint32_t p : px) n += (p & 0xFFFFFF) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(file_dialog_preview(&preview, &info, &title, good.c_str()), 1);
  EXPECT_EQ(plat::ui().window_text(&info), "Test");
  EXPECT_GT(ink(), 0);
  EXPECT_EQ(font_file_last_previewed(), good);
  // Not a font: why, over the bare background; unreadable: nothing. Never a message.
  EXPECT_EQ(file_dialog_preview(&preview, &info, &title, bad.c_str()), 1);
  EXPECT_EQ(plat::ui().window_text(&info), txt_load(13440));
  EXPECT_EQ(ink(), 0);
  EXPECT_EQ(file_dialog_preview(&preview, &info, &title, (folder.str() + "/none.shx").c_str()), 0);
  // Neither the bad file nor the missing one replaces the remembered font, so the last good
  // preview stays on offer.
  EXPECT_EQ(font_file_last_previewed(), good);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(boxes_.count(), 0u);
  // The seams and the registry are global and would otherwise reach into the next test.
  pictures_seams = PICTURES_SEAMS{};
  filetype_registry_clear();
}

// The glyph table of the font file the file dialog previewed last, or of
// the file named; a font prompt offers it for as long as it asks.
TEST_F(TextStyleDialogTest, TheGlyphTableShowsThePreviewedFontWhileAFontIsAsked) {
  pictures_install();
  pictures_seams.font_preview = &font_file_preview_show;
  const ordel_test::TempFolder folder{"font_glyphs"};
  const std::string good = folder.str() + "/g.shx", bad = folder.str() + "/bad.shx";
  std::string file("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  for (int v : {0, 65, 2, 0, 9, 65, 4}) file += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  file += std::string("Test\0\x05\x02\x00\x00", 9);
  file += std::string("A\0\x10\x00", 4);
  file += std::string(3, '\0');
  std::ofstream(good, std::ios::binary) << file;
  std::ofstream(bad, std::ios::binary) << "not a font at all";
  // The list is static because the pick function below captures nothing and can only reach it that
  // way. It outlives the test, so it is emptied first.
  static std::vector<std::pair<plat::WindowHandle, std::int32_t>> picks;
  picks.clear();
  int preview = 0, info = 0, title = 0, owner = 0;
  ASSERT_EQ(file_dialog_preview(&preview, &info, &title, good.c_str()), 1);
  // No table to show it in: nothing is loaded.
  draft_code_seams.glyph_pick = nullptr;
  // The hook answers 1 whether or not a table was shown, so the tests have to count the picks to
  // tell the difference.
  EXPECT_EQ(font_glyphs_hook(&owner, nullptr), 1);
  draft_code_seams.glyph_pick = [](plat::WindowHandle w, std::int32_t font, int* code) {
    picks.emplace_back(w, font);
    *code = 65;
    return 1;
  };
  // A null name and an empty one both fall back on the file previewed above, which makes two
  // picks.
  EXPECT_EQ(font_glyphs_hook(&owner, nullptr), 1);
  EXPECT_EQ(font_glyphs_hook(&owner, ""), 1);
  int error = 0;
  // Loading the file once more yields the same font number that both picks received, so it can be
  // used to check them.
  const std::int32_t loaded = draft_load_file(good.c_str(), &error);
  ASSERT_NE(loaded, 0);
  ASSERT_EQ(picks.size(), 2u);
  for (const auto& p : picks) {
    EXPECT_EQ(p.first, &owner);
    EXPECT_EQ(p.second, loaded);
  }
  // A file named that does not load: the loader says why, no table.
  EXPECT_EQ(font_glyphs_hook(&owner, bad.c_str()), 1);
  EXPECT_EQ(picks.size(), 2u);
  EXPECT_FALSE(shown().empty());
  // The font prompt offers the look while it asks, and takes it away after.
  file_dialog_look_set(nullptr, nullptr);
  {
    // The hook is on offer only while this object lives; the closing brace ends it, and the check
    // after it relies on that.
    const FontGlyphsHookScope glyphs;
    EXPECT_EQ(file_dialog_look(), &font_glyphs_hook);
    EXPECT_STREQ(file_dialog_look_text(), txt_load(32000));
  }
  EXPECT_EQ(file_dialog_look(), nullptr);
  // Without a glyph table there is no button to offer.
  draft_code_seams = DRAFT_CODE_SEAMS{};
  {
    const FontGlyphsHookScope glyphs;
    EXPECT_EQ(file_dialog_look(), nullptr);
  }
  pictures_seams = PICTURES_SEAMS{};
  filetype_registry_clear();
}

}  // namespace
