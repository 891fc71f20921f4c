// The picture strip's layout, mouse and drawing, headless.
#include "platform/ui/titled_pics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/ui/tmpl_scenario.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/png_write.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/raster.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"

namespace {

using plat::CTitledPicsWnd;
using plat::StripPicture;

StripPicture solid(int w, int h, std::uint32_t color) {
  StripPicture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(static_cast<std::size_t>(w) * h, color);
  return p;
}

class TitledPicsTest : public ::testing::Test {
 protected:
  TitledPicsTest() {
    strip_.set_notify([this](int code) { codes_.push_back(code); });
    strip_.set_metrics(16, 16);
  }
  // Seven pictures of 96 x 80 in a strip 400 wide: four columns of 96 by 112.
  void fill() {
    for (int i = 0; i < 7; ++i) strip_.AddPicture(solid(96, 80, 0x00202020u * static_cast<std::uint32_t>(i + 1)), "P" + std::to_string(i));
    strip_.Resize(400, 300);
  }
  CTitledPicsWnd strip_;
  std::vector<int> codes_;
};

TEST_F(TitledPicsTest, AutomaticAndFixedLayout) {
  int w = 0, h = 0;
  strip_.total_size(&w, &h);
  EXPECT_EQ(w * 1000 + h, 100 * 1000 + 100);  // before the first layout
  fill();
  EXPECT_EQ(strip_.columns(), 4);
  EXPECT_EQ(strip_.cell_width(), 96);
  EXPECT_EQ(strip_.cell_height(), 112);
  strip_.total_size(&w, &h);
  EXPECT_EQ(w, 384);
  EXPECT_EQ(h, 224);
  strip_.Resize(100, 300);  // narrower than a picture: still one column
  EXPECT_EQ(strip_.columns(), 1);
  strip_.SetCellSize(120, 150);
  strip_.Resize(400, 300);
  EXPECT_EQ(strip_.columns(), 3);
  EXPECT_EQ(strip_.cell_height(), 150);
}

TEST_F(TitledPicsTest, ClicksSelectAndNotify) {
  fill();
  const struct {
    int x, y, code;
    int selected;
    std::vector<int> told;
  } cases[] = {
      {10, 10, plat::TPN_CLICK, 0, {3, 1}},
      {10, 10, plat::TPN_CLICK, 0, {3}},          // the same picture: no change
      {200, 130, plat::TPN_DBLCLK, 6, {2, 1}},    // row 1, column 2
      {300, 130, plat::TPN_CLICK, 6, {}},         // after the last picture of the last row
      {10, 230, plat::TPN_RCLICK, 6, {}},         // below the last row
      {390, 10, plat::TPN_CLICK, 6, {}},          // right of the last column
      {100, 10, plat::TPN_RCLICK, 1, {4, 1}},
  };
  for (const auto& c : cases) {
    codes_.clear();
    strip_.Click(c.x, c.y, c.code);
    EXPECT_EQ(strip_.selected(), c.selected) << c.x << "," << c.y;
    EXPECT_EQ(codes_, c.told) << c.x << "," << c.y;
  }
  EXPECT_TRUE(strip_.focused());
  strip_.set_scroll(0, 112);  // scrolled a row down: the top row is the second
  EXPECT_EQ(strip_.HitTest(10, 10), 4);
}

TEST_F(TitledPicsTest, SelectAndRemove) {
  fill();
  strip_.Select(9);  // outside: ignored
  strip_.Select(-1);  // nothing was selected: nothing told
  EXPECT_TRUE(codes_.empty());
  strip_.Select(5);
  strip_.Select(-1);
  EXPECT_EQ(codes_, (std::vector<int>{1, 1}));
  EXPECT_EQ(strip_.selected(), -1);
  strip_.Select(5);
  strip_.RemoveAt(1, 2);  // the selection follows its picture
  EXPECT_EQ(strip_.selected(), 3);
  EXPECT_EQ(strip_.title(3), "P5");
  strip_.RemoveAt(3, 10);
  EXPECT_EQ(strip_.count(), 3);
  EXPECT_EQ(strip_.selected(), -1);
  strip_.RemoveAll();
  EXPECT_EQ(strip_.count(), 0);
}

TEST_F(TitledPicsTest, AnEmptyStripDrawsItsBackgroundAndIgnoresClicks) {
  strip_.Resize(120, 80);
  plat::RasterSurface surface(120, 80, 0x00123456);
  strip_.Draw(surface, nullptr, true);
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(surface.read_pixels(pixels));
  for (std::uint32_t p : pixels) ASSERT_EQ(p, 0x00FFFFFFu);
  strip_.Click(5, 5, plat::TPN_CLICK);
  EXPECT_TRUE(codes_.empty());
  EXPECT_EQ(strip_.selected(), -1);
}

// Resource pictures are loaded when measured or drawn, each time anew; an id
// the loader does not know leaves its cell empty.
TEST_F(TitledPicsTest, ResourcePicturesLoadOnDemand) {
  std::vector<int> asked;
  strip_.set_resource_loader([&asked](int id, StripPicture& out) {
    asked.push_back(id);
    if (id == 404) return false;
    out = solid(id == 7 ? 60 : 96, 80, 0x000000FFu);
    return true;
  });
  strip_.AddPicture(7, "R7");
  strip_.AddPicture(404, "None");
  strip_.AddPicture(solid(40, 30, 0x0000FF00u), "Own");
  strip_.AddPicture(9, "R9");
  asked.clear();
  strip_.Resize(400, 300);  // the widest (96) and tallest (80) come from the resources
  EXPECT_EQ(strip_.cell_width(), 96);
  EXPECT_EQ(strip_.cell_height(), 112);
  EXPECT_EQ(asked, (std::vector<int>{7, 404, 9}));
  asked.clear();
  plat::RasterSurface surface(400, 300, 0);
  strip_.Draw(surface, nullptr, true);
  EXPECT_EQ(asked, (std::vector<int>{7, 404, 9}));
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(surface.read_pixels(px));
  const auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 400 + x]; };
  EXPECT_EQ(at(48, 30), 0x000000FFu);      // picture 7, centred in its cell
  EXPECT_EQ(at(96 + 48, 30), 0x00FFFFFFu);  // the unknown id: background only
  EXPECT_EQ(at(3 * 96 + 48, 30), 0x000000FFu);
  strip_.set_resource_loader(nullptr);  // without a loader the resources draw nothing
  EXPECT_EQ(strip_.cell_width(), 42);    // and measure nothing: the own picture is the widest
  strip_.Draw(surface, nullptr, true);
  ASSERT_TRUE(surface.read_pixels(px));
  int x = 0, y = 0;
  ASSERT_TRUE(strip_.CellCentre(0, &x, &y));
  EXPECT_EQ(at(x, 10), 0x00FFFFFFu);
  ASSERT_TRUE(strip_.CellCentre(2, &x, &y));
  EXPECT_EQ(at(x, 10), 0x0000FF00u);
}

// Three rows of four, three and one pictures of titles and sizes, the fourth
// selected with the focus: as expected in the stored picture.
TEST_F(TitledPicsTest, ThreeRowsDrawAsExpected) {
  const int sizes[][2] = {{96, 80}, {60, 40}, {96, 60}, {80, 80}, {40, 80}, {96, 20}, {70, 70}, {96, 80}, {50, 50}};
  int i = 0;
  for (const auto& s : sizes) {
    ++i;
    strip_.AddPicture(solid(s[0], s[1], 0x00101010u * static_cast<std::uint32_t>(i) + 0x00400000u), "Pic " + std::to_string(i));
  }
  strip_.Resize(400, 340);
  strip_.Click(10 + 3 * 96, 10, plat::TPN_CLICK);
  strip_.SetDisplayOption(0);
  plat::RasterSurface surface(400, 340);
  strip_.Draw(surface, nullptr, true);
  const std::string written = ::testing::TempDir() + "titled_pics.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  std::ifstream want(ordel_test::build_path(ORDEL_UI_TEST_DATA) + "/titled_pics.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.0, 0), "") << written;
}

TEST(TitledPicsTemplate, ScriptStepsClickThePictures) {
  plat::tmpl_set_finder(tmpl_scenario::find_strip);
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.set_echo_to_stderr(false);
  ui.clear_scripts();
  ASSERT_TRUE(ui.load_answer_script(tmpl_scenario::kStripSteps).empty());
  tmpl_scenario::StripLog log;
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "Strip", tmpl_scenario::StripLog::proc, &log, 0), 102);
  // A picture that is not there is no click; the change after the double
  // click was still waiting when the dialog ended.
  EXPECT_EQ(log.codes, tmpl_scenario::kStripCodes);
  ui.clear_scripts();
  ui.set_echo_to_stderr(true);
  plat::tmpl_set_finder(nullptr);
}

}  // namespace
