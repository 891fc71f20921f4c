// The picture-library chooser on the headless host over a library made in
// the test: only pictures are listed (folders walked), the entry name is
// preselected in any letter case, a pick, a double click, Cancel and OK
// without a choice, a library that cannot be opened, and another kind.
#include "ui/dialogs/pic_library_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelib/compound.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "render/pictures/pictures.h"
#include "testing/temp_folder.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step plc_step(Step::Kind kind, int id, int value = 0) {
  Step s;
  s.kind = kind, s.id = id, s.value = value;
  return s;
}

class PicLibraryChoiceTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    pictures_install();
    path_ = dir_.str() + "pics.lib";
    plat::RasterSurface square(24, 24);
    square.fill_rect({4, 4, 20, 20}, 0x000000C0);
    const std::string png = plat::png_bytes(square).value_or("");
    ASSERT_FALSE(png.empty());
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create(path_.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    ASSERT_TRUE(lib.AddFile("A|red.png", 1));
    ASSERT_EQ(lib.Write(png.data(), static_cast<std::int32_t>(png.size())), 1);
    ASSERT_TRUE(lib.AddFile("data.bin", 1));
    ASSERT_EQ(lib.Write("not a picture", 13), 1);
    ASSERT_TRUE(lib.AddFile("blue.png", 1));
    ASSERT_EQ(lib.Write(png.data(), static_cast<std::int32_t>(png.size())), 1);
    ASSERT_TRUE(lib.Close());
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  // The chooser run with the steps; the name after it.
  std::string choose(std::string name, std::vector<Step> steps, int expected, int kind = 3) {
    plat::headless_ui().push_dialog_steps(std::move(steps));
    EXPECT_EQ(pic_choose_from_library("Картинка", path_.c_str(), name, kind), expected);
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
    return name;
  }
  ordel_test::TempFolder dir_{"pic_library_choice"};
  std::string path_;
};

TEST_F(PicLibraryChoiceTest, PicturesArePickedByStripAndTheEntryNameIsPreselected) {
  // The strip: A|red.png, blue.png (data.bin is no picture).
  EXPECT_EQ(choose("", {plc_step(Step::Select, 777, 0), plc_step(Step::Press, 1)}, 1), "A|red.png");
  EXPECT_EQ(choose("", {plc_step(Step::DoubleClick, 777, 1)}, 1), "blue.png");
  EXPECT_EQ(choose("BLUE.PNG", {plc_step(Step::Press, 1)}, 1), "blue.png");
  EXPECT_EQ(choose("A|red.png", {plc_step(Step::Select, 777, 1), plc_step(Step::Press, 2)}, 0), "A|red.png");
  // Nothing chosen: OK stays off; no third picture to choose.
  EXPECT_EQ(choose("data.bin", {plc_step(Step::Press, 1), plc_step(Step::Select, 777, 2), plc_step(Step::Press, 1),
                                plc_step(Step::Press, 2)},
                   0),
            "data.bin");
}

TEST_F(PicLibraryChoiceTest, AMissingLibraryIsSaidAndAnotherKindListsNothing) {
  const std::size_t boxes = plat::headless_ui().boxes().size();
  path_ = dir_.str() + "none.lib";
  EXPECT_EQ(choose("kept", {}, 0), "kept");
  ASSERT_EQ(plat::headless_ui().boxes().size(), boxes + 1);
  EXPECT_NE(plat::headless_ui().boxes().back().text.find("none.lib"), std::string::npos);
  path_ = dir_.str() + "pics.lib";
  EXPECT_EQ(choose("kept", {}, 0, 2), "kept");
}

}  // namespace
