// The text style words typed at the command prompt: what each leaves in the
// drafting record's current style, the values refused and asked again, and
// the dialog asked for by style alone.
#include "commands/construct/style_commands.h"

#include <string>
#include <vector>

#include "commands/service.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/ui/dlg_template.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/drafting/draft_info.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

#include <fstream>

namespace {

using macro_test::Feed;
using macro_test::said;

int g_dialogs = 0;
int fake_dialog(int, TEXT_STYLE* style, std::int32_t*) {
  ++g_dialogs;
  style->height = 42;
  return 3;
}

// A shape file: the signature, shapes 0 (the font head) and 'A' (one stroke), three bytes after.
void write_shape_file(const std::string& path) {
  std::string file("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  // first 0, last 65, two shapes: 0 of 9 bytes, 65 of 4.
  for (int v : {0, 65, 2, 0, 9, 65, 4}) file += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  // Shape 0: name, above 5, below 2, modes 0, end; 'A': one vector of length 1 to the east, end.
  file += std::string("Test\0\x05\x02\x00\x00", 9);
  file += std::string("A\0\x10\x00", 4);
  file += std::string(3, '\0');
  std::ofstream(path, std::ios::binary) << file;
}

class StyleWordsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    commands_set_handlers();
    ASSERT_NE(draft_info_create(), nullptr);
    drafting_state.draft_info->text_style = TEXT_STYLE{0, 5, 100, 0, 10, 50};
    g_dialogs = 0;
    shown();
  }
  void TearDown() override {
    style_word_seams = {};
    draft_info_free();
    MacroSceneTest::TearDown();
  }
  static const TEXT_STYLE& style() { return drafting_state.draft_info->text_style; }
  static void run(const std::vector<std::string>& lines) {
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = lines;
    mac_cmd_loop();
  }
};

TEST_F(StyleWordsTest, StyleAsksEveryValueAndACancelKeepsThoseGiven) {
  run({"style 2.5 80 10 5 20 yes no"});
  EXPECT_EQ(+style().height, 2.5);
  EXPECT_EQ(+style().width_factor, 80);
  EXPECT_EQ(+style().oblique, 10);
  EXPECT_EQ(+style().spacing, 5);
  EXPECT_EQ(+style().line_spacing, 20);
  EXPECT_EQ(+style().flags, TEXT_STYLE_VERTICAL);
  // Cancelled at the third value: the first two stay.
  run({"style 3 90", ""});
  EXPECT_EQ(+style().height, 3);
  EXPECT_EQ(+style().width_factor, 90);
  EXPECT_EQ(+style().oblique, 10);
}

TEST_F(StyleWordsTest, SingleWordsRefuseOutOfRangeValuesAndEnterChangesNothing) {
  struct Case {
    std::vector<std::string> typed;
    double height, width, slant;
    int refused;  // the message shown first; 0 none
  };
  const std::vector<Case> cases = {
      {{"theight 0", "3"}, 3, 100, 0, 13271},
      {{"theight", ""}, 5, 100, 0, 0},
      {{"tangle 45"}, 5, 100, 45, 0},
      {{"tangle 45.001", "-45"}, 5, 100, -45, 13273},
      {{"tscale 0.00005", "50"}, 5, 50, 0, 13272},
  };
  for (const Case& c : cases) {
    drafting_state.draft_info->text_style = TEXT_STYLE{0, 5, 100, 0, 10, 50};
    run(c.typed);
    EXPECT_EQ(+style().height, c.height) << c.typed[0];
    EXPECT_EQ(+style().width_factor, c.width) << c.typed[0];
    EXPECT_EQ(+style().oblique, c.slant) << c.typed[0];
    const std::vector<std::string> lines = shown();
    if (c.refused) {
      ASSERT_FALSE(lines.empty()) << c.typed[0];
      EXPECT_EQ(lines[0], said(c.refused)) << c.typed[0];
    }
  }
}

TEST_F(StyleWordsTest, StyleAloneOpensTheDialog) {
  run({"style"});
  EXPECT_EQ(+style().height, 5) << "no dialog: nothing changes";
  style_word_seams.text_style_dialog = &fake_dialog;
  run({"style"});
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(+style().height, 42);
}

TEST_F(StyleWordsTest, FontLoadsAShapeFileAndNamesOneItCannotRead) {
  const ordel_test::TempFolder folder{"style_words_font"};
  const std::string good = folder.str() + "/t.shx", bad = folder.str() + "/bad.shx";
  write_shape_file(good);
  std::ofstream(bad, std::ios::binary) << "not a font at all";
  run({"font \"" + bad + "\""});
  EXPECT_EQ(+drafting_state.draft_info->text_font, 0);
  // Named once, by the loader.
  const std::vector<std::string> lines = shown();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(bad), std::string::npos);
  run({"font \"" + good + "\""});
  const std::int32_t block = drafting_state.draft_info->text_font;
  EXPECT_NE(block, 0);
  EXPECT_EQ(+drafting_state.draft_info->dim_font, block) << "the first font loaded";
  EXPECT_EQ(std::string(drafting_state.draft_info->font_path), good);
}

TEST_F(StyleWordsTest, TheStyleDialogTakesValuesAndLoadsAFontThroughItsButton) {
  style_word_seams.text_style_dialog = &text_style_from_dialog;
  const ordel_test::HeadlessBoxes boxes;
  tmpl_language_finder_install();
  const ordel_test::TempFolder folder{"style_words_dialog"};
  const std::string good = folder.str() + "/t.shx";
  write_shape_file(good);
  // The font button closes the dialog, asks for the file and opens it again.
  ASSERT_TRUE(boxes.ui().load_answer_script("dialog\nset 1001 7\npress 1201\ndialog\npress 1202\n").empty());
  run({"style list \"" + good + "\""});
  plat::tmpl_set_finder(nullptr);
  EXPECT_EQ(+style().height, 7);
  EXPECT_NE(+drafting_state.draft_info->text_font, 0);
  EXPECT_EQ(draft_font_file_name(drafting_state.draft_info->text_font), "t.shx");
}

}  // namespace
