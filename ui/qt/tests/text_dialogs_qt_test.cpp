// The text command's dialogs on Qt widgets: "TxtString" with its sample
// drawn in the test font and "Txt_Snap" with the given point checked, each
// answered by the script and grabbed into a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/text_dialogs.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Builds one script step; the id and the text may be left out for kinds that don't need them, as
// Grab does with its id of 0.
Step txt_step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

// Runs the dialogs with a store, the form finder, Qt and drafting settings that use the test font.
// TearDown frees the drafting settings first and the store last.
class TextDialogsQtTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
  }
  void TearDown() override {
    draft_info_free();
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  // Takes the expected picture's name in the test data folder and the full path of the grabbed
  // one; an empty result is a match.
  static std::string mismatch(const std::string& expected, const std::string& grabbed) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(grabbed));
  }
  std::vector<std::uint8_t> font_;
  ordel_test::TempFolder folder_{"text_dialogs_qt"};
};

TEST_F(TextDialogsQtTest, TheLineAndItsSample) {
  const std::string path = folder_.str() + "txtstring.png";
  TXTSTRING_RUN run;
  // The run starts from the drafting settings' own text style and font, which SetUp has filled, so
  // the sample is drawn in the test font.
  run.style = drafting_state.draft_info->text_style;
  run.font = drafting_state.draft_info->text_font;
  plat::headless_ui().push_dialog_steps(
      {txt_step(Step::SetText, 1001, "ABCA"), txt_step(Step::Grab, 0, path), txt_step(Step::Press, 1)});
  EXPECT_EQ(txtstring_dialog_run(&run), 1);
  EXPECT_STREQ(run.line, "ABCA");
  EXPECT_EQ(mismatch("txtstring.png", path), "");
}

TEST_F(TextDialogsQtTest, TheAnchorPointChecked) {
  const std::string path = folder_.str() + "txtsnap.png";
  int anchor = 4;
  // The grab comes first, so the picture shows the starting anchor 4 checked. Pressing 1207 then
  // changes it to 6, and pressing 1 ends the dialog with 3.
  plat::headless_ui().push_dialog_steps(
      {txt_step(Step::Grab, 0, path), txt_step(Step::Press, 1207), txt_step(Step::Press, 1)});
  EXPECT_EQ(txtsnap_dialog_run(&anchor), 3);
  EXPECT_EQ(anchor, 6);
  EXPECT_EQ(mismatch("txtsnap.png", path), "");
}

}  // namespace
