// The colour-index chooser: its layout, and the template played by the
// answer script through both entries.
#include "ui/dialogs/colorx.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/status_bar.h"
#include "render/palette/palette.h"
#include "platform/files/paths.h"
#include "platform/gridkit/piccell.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "scene/params/colours.h"

namespace {

// Covers the colour chooser from its geometry up to its entry functions. Colours 0..15 fill two
// rows of eight, 16..231 eighteen rows of twelve, and 232..239 a last row of eight; an index
// outside has an empty rectangle. The hit tests turn a point back into an index, and the dialog
// tests click on cell centres computed from the same layout. The last tests look at what the
// chooser and the picture cells show: status bar texts, pair names and a line sample.
TEST(ColorX, CellsLieInRowsOfEightAndTwelve) {
  struct Case {
    int index;
    plat::UiRect cell;
  };
  const Case cases[] = {{0, {0, 0, 10, 10}},       {7, {70, 0, 80, 10}},        {8, {0, 10, 10, 20}},
                        {15, {70, 10, 80, 20}},    {16, {0, 20, 10, 30}},       {27, {110, 20, 120, 30}},
                        {231, {110, 190, 120, 200}}, {232, {0, 200, 10, 210}},  {239, {70, 200, 80, 210}},
                        {240, {0, 0, 0, 0}},       {-1, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const plat::UiRect r = colorx_cell_rect(c.index, 10);
    EXPECT_TRUE(r.left == c.cell.left && r.top == c.cell.top && r.right == c.cell.right && r.bottom == c.cell.bottom)
        << c.index;
  }
}

TEST(ColorX, AClickChoosesItsCellOrNothing) {
  struct Case {
    int x, y;
    bool by_layer;
    int chosen;
  };
  // With cells of 10, the point (35, 195) is row 19, column 3: 16 + 17 * 12 + 3 = 223. A column
  // past the row's end or a negative coordinate gives -1.
  const Case cases[] = {
      {95, 5, false, -1},  {95, 5, true, 242},   // row 0, column 9: the by-layer box only
      {85, 5, false, -1},  {5, 15, false, 8},    // beyond the row's 8 cells
      {115, 25, false, 27}, {35, 195, false, 223},
      {5, 500, false, 232}, {95, 500, false, -1},  // below the last row: the last row
      {-1, 5, false, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(colorx_index_clicked(c.x, c.y, 10, c.by_layer), c.chosen) << c.x << "," << c.y;
  // Under the mouse, a row's last cell reaches to the chooser's edge.
  EXPECT_EQ(colorx_index_under(95, 5, 10, false), 7);
  EXPECT_EQ(colorx_index_under(95, 5, 10, true), 242);
  EXPECT_EQ(colorx_index_under(200, 25, 10, false), 27);
  EXPECT_EQ(colorx_index_under(5, 500, 10, false), 232);
  // Enter on 16 answers 242, the by-layer colour; other indexes, such as 17, pass unchanged.
  EXPECT_EQ(colorx_enter_result(16), 242);
  EXPECT_EQ(colorx_enter_result(17), 17);
  // Size 0 asks for the default, and a size too large for the screen is reduced: 50 becomes 33 at
  // a height of 768.
  EXPECT_EQ(colorx_cell_size(0, 768), 7);
  EXPECT_EQ(colorx_cell_size(20, 768), 20);
  EXPECT_EQ(colorx_cell_size(50, 768), 33);
  // Placement: onto the screen, then within the document area and the frame.
  const struct {
    int x, y, area_right, frame_bottom;
    // The chooser is 120 by 210, so on a screen of 1024 by 768 the furthest corner is 904, 558. An
    // area of 550 by 400 pulls it back to 430, 190. A limit of 0 is not applied.
    int fx, fy;
  } fits[] = {{500, 300, 0, 0, 500, 300},     {1000, 700, 0, 0, 904, 558}, {-5, -5, 0, 0, 0, 0},
              {500, 300, 550, 400, 430, 190}, {500, 300, 900, 0, 500, 300}};
  for (const auto& f : fits) {
    int x = f.x, y = f.y;
    colorx_fit(&x, &y, 120, 210, 1024, 768, f.area_right, f.frame_bottom);
    EXPECT_EQ(x, f.fx) << f.x << "," << f.y;
    EXPECT_EQ(y, f.fy) << f.x << "," << f.y;
  }
}

class ColorXDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  static void play(const std::string& steps) { ASSERT_TRUE(plat::headless_ui().load_answer_script(steps).empty()); }
  // A click at the middle of a cell of row and column, as the chooser sizes its cells here.
  static std::string click(int row, int column, const char* button = "left") {
    const int c = colorx_cell_size(0, plat::ui().display_caps().height);
    return "clickat " + std::to_string(column * c + c / 2) + " " + std::to_string(row * c + c / 2) + " " + button + "\n";
  }
};

TEST_F(ColorXDialog, EnterClicksAndCancelAnswerTheEntries) {
  struct Case {
    std::string steps;
    int initial, by_layer;
    int result, chosen;
  };
  // The result is 3 for a choice and 0 for a cancel, which a right click also causes. The box at
  // row 0, column 9 gives 242 only when by_layer is set; otherwise the click is ignored and the
  // dialog stays open, so that case needs Esc.
  const Case cases[] = {
      {"enter\n", 16, 1, 3, 242},
      {"enter\n", 17, 1, 3, 17},
      {click(0, 9) + "esc\n", 5, 0, 0, -7},  // ignored, then cancelled
      {click(0, 9), 5, 1, 3, 242},
      {click(2, 11), 5, 0, 3, 27},
      {click(2, 11, "right"), 5, 0, 0, -7},
      {"press 2\n", 5, 0, 0, -7},
  };
  for (const Case& c : cases) {
    play("dialog\n" + c.steps);
    // A value that is no colour index, set anew for each case, shows that a cancel leaves the
    // output alone.
    int out = -7;
    EXPECT_EQ(PickColorAtCursor(c.initial, &out, c.by_layer), c.result) << c.steps;
    EXPECT_EQ(out, c.chosen) << c.steps;
  }
  // The byte entry keeps the caller's index when cancelled.
  std::uint8_t index = 40;
  play("dialog\n" + click(2, 0));
  // A click on 16 yields 16 itself; the change to 242 belongs to Enter.
  EXPECT_EQ(PickColorIndex(nullptr, &index, 0, 1), 1);
  EXPECT_EQ(index, 16);
  play("dialog\nesc\n");
  EXPECT_EQ(PickColorIndex(nullptr, &index, 0, 1), 0);
  EXPECT_EQ(index, 16);
}

TEST_F(ColorXDialog, TheStatusBarNamesTheCurrentIndexAndTheOneUnderTheMouse) {
  const int c = colorx_cell_size(0, plat::ui().display_caps().height);
  // Row 2, column 2 is colour 16 + 2 = 18, the number expected in the status text.
  const std::string at = std::to_string(2 * c + c / 2) + " " + std::to_string(2 * c + c / 2);
  play("dialog\nmoveat " + at + "\nesc\n");
  int out = 0;
  EXPECT_EQ(PickColorAtCursor(COLORX_BY_LAYER, &out, 1), 0);
  EXPECT_STREQ(bars_state.status_bar.text, "Текущий цвет: ПОСЛОЮ; под курсором: 18");
  // The second cell: a sample in the colour under the mouse.
  std::uint32_t colour = 0;
  EXPECT_STREQ(status_sample_text(&colour), "Образец цвета");
  EXPECT_EQ(colour, pal_index_to_rgb_impl(18));
  // The texts outlive the dialog in the shared status bar, so they are cleared here and the second
  // cell is checked to be empty.
  status_show_text("");
  status_clear_cell(1);
  EXPECT_STREQ(status_sample_text(nullptr), "");
}

TEST_F(ColorXDialog, PictureCellsNameTheFixedPairsFromTheLanguage) {
  // The seams are global and the fixture does not cover them, so the test saves them before the
  // install and puts them back at the end.
  const gridkit::PicCellSeams saved = gridkit::pic_cell_seams;
  pic_cell_install();
  gridkit::CGridCellPic cell;
  cell.SetMode(gridkit::CGridCellPic::ModePair, 0);
  cell.m_nColor = 57601 + 17;
  EXPECT_EQ(cell.ShownText(), "Трава");
  // Takes the scheme number itself, while the cell above holds the full code, 57601 + 17.
  EXPECT_EQ(colour_pair_name(0), "Песок");
  gridkit::pic_cell_seams = saved;
}

TEST_F(ColorXDialog, ALineTypeCellDrawsItsSampleOnTheViewBackground) {
  const gridkit::PicCellSeams saved = gridkit::pic_cell_seams;
  pic_cell_install();
  gridkit::CGridCellPic cell;
  cell.SetMode(gridkit::CGridCellPic::ModeLineType, 0);
  plat::RasterSurface surface(40, 12, 0x123456);
  cell.Draw(surface, 0, 0, {0, 0, 40, 12});
  // A white frame, the view's background inside it and a solid black line across the middle.
  EXPECT_EQ(surface.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(surface.pixel(20, 2), pal_index_to_rgb_impl(core_colours.clr_curr_vp));
  for (int x = 3; x <= 36; ++x) ASSERT_EQ(surface.pixel(x, 5), pal_index_to_rgb_impl(0)) << x;
  gridkit::pic_cell_seams = saved;
}

}  // namespace
