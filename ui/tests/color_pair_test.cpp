// The colour pair dialog: codes and schemes both ways, and the dialog played
// by the answer script through the entry function.
#include "ui/dialogs/color_pair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// Checks how a colour pair is packed into one number, then plays the pair dialog to see that
// number come back. A free pair is background + 240 * text, and schemes are numbered from 57601.
// Scheme numbers wrap after 18, so 57601 + 20 comes back as 57601 + 2, and a negative code becomes
// scheme 0. The dialog tests go through RunColorSchemeDialog, whose code argument is both the
// starting value and the result.
TEST(ColorPair, CodesNameASchemeOrAFreePair) {
  struct Case {
    int code;
    int scheme, custom, background, text;
  };
  const Case cases[] = {
      {57601, 0, 0, 16, 24},      {57601 + 17, 17, 0, 220, 228}, {57601 + 18, 0, 0, 16, 24},
      {-5, 0, 0, 16, 24},         {241, -1, 1, 1, 1},            {57599, -1, 1, 239, 239},
      {0, -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const COLOR_PAIR p = color_pair_of_code(c.code);
    EXPECT_EQ(p.scheme, c.scheme) << c.code;
    EXPECT_EQ(p.custom, c.custom) << c.code;
    EXPECT_EQ(p.background, c.background) << c.code;
    EXPECT_EQ(p.text, c.text) << c.code;
  }
  EXPECT_EQ(color_pair_code(color_pair_of_code(241)), 241);
  EXPECT_EQ(color_pair_code(color_pair_of_code(57601 + 20)), 57601 + 2);
}

class ColorPairDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    // Saved before the install, which changes these global entries, so that TearDown can restore
    // what was there.
    seams_ = dlg_entry_seams;
    color_pair_dialog_install();
  }
  void TearDown() override {
    dlg_entry_seams = seams_;
    color_pair_seams = {};
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  // The script has to be loaded before the dialog opens, since the modal call returns only after
  // the steps have closed it. A non-empty answer from the loader is an error.
  static int run(const char* steps, int* code) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(steps).empty());
    return RunColorSchemeDialog(code, "");
  }
  DLG_ENTRY_SEAMS seams_{};
};

TEST_F(ColorPairDialog, ASchemeChosenOrAColourPickedGivesItsCode) {
  int code = 241;
  EXPECT_EQ(run("dialog\nselect 231 5\npress 1\n", &code), 1);
  EXPECT_EQ(code, 57601 + 5);

  // A colour picked after a scheme: custom, with the scheme's other colour.
  color_pair_seams.pick_colour_index = [](int* index) { return *index = 7, 1; };
  EXPECT_EQ(run("dialog\nselect 231 2\npress 202\npress 1\n", &code), 1);
  // Scheme 2 has background 16 + 24 = 40. Button 202 changes the text colour to 7, giving 40 +
  // 1680 = 1720.
  EXPECT_EQ(code, (16 + 24) + 240 * 7);

  // Cancel leaves the caller's code.
  code = 57601 + 3;
  EXPECT_EQ(run("dialog\nselect 231 9\nesc\n", &code), 0);
  EXPECT_EQ(code, 57601 + 3);
}

// The colour buttons open the palette chooser: the cell clicked is the colour.
TEST_F(ColorPairDialog, AColourButtonTakesTheCellClickedInThePalette) {
  color_pair_dialog_install();
  const int c = colorx_cell_size(0, plat::ui().display_caps().height);
  const plat::UiRect r = colorx_cell_rect(45, c);
  // Aims at the middle of cell 45, using the cell size the chooser itself takes for this display.
  const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  int code = 57601;
  // The second dialog block answers the chooser that button 201 opens, although the outer dialog's
  // closing press is written before it. Scheme 0 supplies the text colour 24 that remains.
  EXPECT_EQ(run(("dialog\npress 201\npress 1\ndialog\nclickat " + at + "\n").c_str(), &code), 1);
  EXPECT_EQ(code, 45 + 240 * 24);
}

}  // namespace
