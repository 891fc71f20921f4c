// The scene information dialog and the view image list dialog on Qt widgets:
// answered by the same script steps as headless, and grabbed while they are
// up to match the expected pictures.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/palette/palette.h"
#include "scene/file/scene_info.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/scene_info_dlg.h"
#include "ui/dialogs/vimlist_dlg.h"

namespace {

// Runs two dialogs on the Qt backend while the headless answer script plays the user, then
// compares what they drew with stored pictures. A test loads its script first and then makes the
// dialog call, which plays the steps before it returns. The script's grab step writes a picture
// into the temporary folder, and mismatch sets it against the expected one, an empty string
// meaning that they agree. The template finder, options and palette are set up before Qt starts.
class PictureDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    opt_clear();
    pal_init();
    // The arguments have the shape main gets: a writable name, then a closing null that the count
    // of 1 leaves out.
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    opt_clear();
    StoreTest::TearDown();
  }
  // The grab against the expected picture of the same name.
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(written));
  }
  const ordel_test::TempFolder folder_{"picture_dialogs"};
};

TEST_F(PictureDialogsQt, SceneInformationIsEditedAndShown) {
  SCENE_INFO* record = scene_info_new();
  ASSERT_NE(record, nullptr);
  scene_info_set_title(record, "Кухня");
  const std::string path = folder_.str() + "/info_scene.png";
  // The literals are in code page 1251 and the script is wanted in UTF-8, hence the conversion.
  // The order of steps shapes the picture: the box is ticked before the grab, but the title is
  // changed after it, so the grab still shows the old title.
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script(plat::cp1251_to_utf8("dialog\ncheck 1023 1\ngrab " + path + "\nset 1004 Прихожая\nenter\n"))
                  .empty());
  EXPECT_EQ(scene_info_dialog_on(nullptr, record), 3);
  EXPECT_STREQ(scene_info_title(record), "Прихожая");
  EXPECT_EQ(mismatch(path, "info_scene.png"), "");
  // The test owns the record; the dialog edits it in place and leaves it allocated.
  vfree_if_set(record);
}

TEST_F(PictureDialogsQt, TheViewImageListShowsItsImageAndRow) {
  CViewImageList list;
  view_image_list_init(&list);
  auto* image = new CViewImage;
  view_image_create(image);
  // The box spans 0 to 10 both ways, the same extent as the two diagonals added below.
  image->view.box_2d[0] = 0, image->view.box_2d[1] = 0, image->view.box_2d[2] = 10, image->view.box_2d[3] = 10;
  // A cross of two lines in colour 12 on the preview's background (245) made white.
  std::uint8_t p[DL_PAYLOAD_MAX];
  // The object record goes in ahead of the lines, because the segments carry coordinates only and
  // take colour 12 from it.
  dl_encode_object({nullptr, 0, 12, 0, 0}, p);
  ASSERT_TRUE(dl_put_record(&image->view.display_list, DL_OBJECT, p));
  for (const auto& s : {std::array<float, 4>{0, 0, 10, 10}, std::array<float, 4>{0, 10, 10, 0}}) {
    dl_encode_segment(s.data(), p);
    ASSERT_TRUE(dl_put_record(&image->view.display_list, DL_LINE, p));
  }
  ASSERT_TRUE(displist_put_end(&image->view.display_list));
  pal_set_entry(245, 0xFFFFFF);
  // From here the image is left to the list: the test does not delete it and relies on
  // view_image_list_free.
  list.images.push_back(image);
  const std::string path = folder_.str() + "/vimlist.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + path + "\nesc\n").empty());
  EXPECT_EQ(view_image_list_show(&list, "Изображения", 0, nullptr), 1);
  // The palette is shared state, so the entry changed for the grab is cleared once the dialog has
  // closed.
  pal_set_entry(245, 0);
  EXPECT_EQ(mismatch(path, "vimlist.png"), "");
  view_image_list_free(&list);
}

}  // namespace
