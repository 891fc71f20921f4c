// The drafting style dialogs on Qt widgets: answered by the same script
// steps as headless and grabbed while they are up to match the expected
// pictures.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "ui/styles/hatch_dialog.h"
#include "ui/styles/text_style_dialog.h"

namespace {

// Builds on the store fixture and adds the language's form finder, the palette and a running Qt.
// TearDown takes down Qt before the store that the base set up.
class StyleDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    pal_init();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  // Returns an empty string when the pictures match, so a failed comparison prints the reason in
  // the test output.
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(written));
  }
  const ordel_test::TempFolder folder_{"style_dialogs"};
};

TEST_F(StyleDialogsQt, TheHatchStyleShowsItsSampleAndTakesTheTypedScale) {
  const std::string path = folder_.str() + "/hatch_g_style.png";
  // The steps run in order: the grab comes before the scale is typed, so the picture has the angle
  // of 45 but not the scale of 2. An empty result means the script was accepted.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1001 45\nfocus 1004\ngrab " + path +
                                                     "\nset 1004 2\npress 1202\n").empty());
  double angle = 0, scale = 1;
  std::uint16_t index = 0;
  std::uint8_t flag = 0;
  EXPECT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), 3);
  // The dialog takes degrees and hands back radians: 45 becomes pi / 4, about 0.7854.
  EXPECT_NEAR(angle, 0.7853981633974483, 1e-12);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(mismatch(path, "hatch_g_style.png"), "");
}

TEST_F(StyleDialogsQt, TheTextStyleShowsItsFontSampleAndTakesTheTypedHeight) {
  // Has to come before the font is read from drafting_state.draft_info below; draft_info_free
  // releases it once the dialog is done.
  draft_test::draft_setup(draft_test::test_font());
  const std::string path = folder_.str() + "/gt_style.png";
  // The oblique angle of 20 is set before the grab and shows in the picture; the height of 2.5 is
  // typed after it and shows up in the style alone.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1003 20\nfocus 1001\ngrab " + path +
                                                     "\nset 1001 2.5\npress 1202\n").empty());
  TEXT_STYLE style = font_sample_style();
  std::int32_t font = drafting_state.draft_info->text_font;
  std::uint8_t as_current = 0;
  EXPECT_EQ(text_style_dialog("Стиль текста", &style, &font, &as_current), 3);
  draft_info_free();
  // The unary plus gives the macro a temporary value instead of a reference to the structure's
  // field.
  EXPECT_EQ(+style.height, 2.5);
  EXPECT_EQ(+style.oblique, 20);
  EXPECT_EQ(mismatch(path, "gt_style.png"), "");
}

}  // namespace
