// The tree views' item commands without a dialog: loading a file named at
// the input prompt, and a picture drawn into a preview fitted and turned.
#include "materials/trees/mat_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/tests/macro_test_env.h"
#include "materials/manager/manager.h"
#include "materials/tests/library_files.h"
#include "platform/image/picture.h"
#include "platform/ui/raster.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

class MatTreeTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    MatLibCreate();
    m_ = matlib_manager();
  }
  void TearDown() override {
    MatLibDestroy();
    MacroTest::TearDown();
  }
  // A picture file: its left half red, its right half blue (0x00BBGGRR, as
  // the surfaces take them).
  std::string halves(const char* name, int width, int height) {
    plat::Picture p;
    p.create(width, height, 24);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p.set_pixel(x, y, x < width / 2 ? 0x0000FF : 0xFF0000);
    const std::string file = dir_.str() + name;
    EXPECT_EQ(p.save(file, plat::PictureFormat::Bmp), 0);
    return file;
  }
  int load_by_prompt(const std::string& answer, int library) {
    macro_test::Feed feed{answer};
    return MatTreeView(nullptr, 0).LoadFileByPrompt(library);
  }
  ordel_test::TempFolder dir_{"matlib_tree"};
  MatLibManager* m_ = nullptr;
};

// A library (library flag) or a picture held in memory (without it) by the
// typed name; a file that is not there is reported in a box, nothing loaded;
// every answer that was a name gives 3.
TEST_F(MatTreeTest, LoadingByPromptTakesTheTypedFile) {
  ordel_test::HeadlessBoxes boxes;
  matlib_test::Library lib;
  lib.materials = {{"[Oak] Дуб", 0}};
  matlib_test::write_library(dir_.str(), "oak", lib);
  EXPECT_EQ(load_by_prompt("\"" + dir_.str() + "oak.iml\"", 1), 3);
  EXPECT_NE(MatLibFindLook("Lb.oak_iml.Oak"), 0);
  EXPECT_EQ(m_->last_folder, dir_.str());

  EXPECT_EQ(load_by_prompt("\"" + halves("wall.bmp", 8, 4) + "\"", 0), 3);
  EXPECT_NE(MatLibFindLook("Rt.Tx.wall_bmp"), 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kAt, false), 0);
  EXPECT_EQ(boxes.count(), 0u);

  const std::int32_t looks = matlib_look_count();
  EXPECT_EQ(load_by_prompt("\"" + dir_.str() + "none.iml\"", 1), 3);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(matlib_look_count(), looks);
}

// The held pixels fill the preview with their aspect kept, centred, the rest
// the background; turned half round the halves change sides, a quarter turn
// gives the drawn size turned.
TEST_F(MatTreeTest, APictureIsDrawnFittedAndTurned) {
  int error = 0;
  std::string text;
  const std::int32_t index = m_->LoadPictureFile(0, halves("two.bmp", 64, 32).c_str(), nullptr, &error, &text);
  ASSERT_NE(index, 0) << error;
  auto* picture = static_cast<MT_PIC*>(m_->ItemAt(index));
  const plat::UiRect rect{0, 0, 100, 100};
  struct Turn {
    double angle;
    int width, height;
    std::uint32_t left, right;
  };
  for (const Turn& t : std::vector<Turn>{{0, 64, 32, 0x0000FF, 0xFF0000}, {180, 64, 32, 0xFF0000, 0x0000FF},
                                         {-180, 64, 32, 0xFF0000, 0x0000FF}, {90, 32, 64, 0, 0}}) {
    SCOPED_TRACE(t.angle);
    plat::RasterSurface surface(100, 100, 0x00C0C0C0);
    int w = 0, h = 0;
    ASSERT_EQ(picture->Draw(&surface, rect, t.angle, 0x00C0C0C0, &w, &h), 1);
    EXPECT_EQ(w, t.width);
    EXPECT_EQ(h, t.height);
    if (t.width > t.height) {
      // 64 x 32 at 100 x 50 from row 25.
      EXPECT_EQ(surface.pixel(50, 10), 0x00C0C0C0u);
      EXPECT_EQ(surface.pixel(10, 50), t.left);
      EXPECT_EQ(surface.pixel(90, 50), t.right);
    } else {
      // 32 x 64 at 50 x 100 from column 25: the halves one above the other.
      EXPECT_EQ(surface.pixel(10, 50), 0x00C0C0C0u);
      EXPECT_NE(surface.pixel(50, 10), surface.pixel(50, 90));
    }
  }
  // No surface: the size alone.
  int w = 0, h = 0;
  EXPECT_EQ(picture->Draw(nullptr, rect, 270, 0, &w, &h), 1);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 64);
}

}  // namespace
