// The render window played by the answer script: rendering, saving by
// extension, and the stop question that comes only after 30 seconds.
#include "ui/dialogs/virey_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/kernel/viewdef.h"
#include "geom/tests/raytrace/rt_build.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"

namespace {

std::vector<std::string> g_vr_lines;
// Time in milliseconds as the renderer sees it. Tests move it by hand, so the 30 second rule is
// checked without waiting.
std::int64_t g_vr_clock = 0;

// Reads in binary so that the bytes can be compared. A file that cannot be opened gives an empty
// string.
std::string vr_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Renders a tiny scene through the real render window, with the answer script for a user and a
// hand-set clock for time. SetUp loads the language library, builds a grey square and gives the
// renderer a plan view of it; play then runs the whole dialog, while the stop test calls the
// render directly. Messages reach the journal sink, where journal_has looks for them. The seams,
// scripts and template finder are global, so TearDown puts them back.
class ViewReyDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    plat::headless_ui().set_journal_sink([](const std::string& line) { g_vr_lines.push_back(line); });
    g_vr_lines.clear();
    g_vr_clock = 0;
    seams_ = ray_render_seams;
    ray_render_seams.clock_ms = [] { return g_vr_clock; };
    // A fixed seed gives the same random numbers in each run.
    plat::rand15_seed(1);
    pal_init();
    view_render_image_init(&r_);
    // A level square from 20 to 80 at height 10, cut into two triangles along a to c.
    const D_POINT a{20, 20, 10}, b{80, 20, 10}, c{80, 80, 10}, d{20, 80, 10};
    RT_MATERIAL grey;
    for (int i = 0; i < 3; ++i) grey.ambient[i] = 0.3f;
    ray_scene_add_mesh(&r_, rt_test::mesh_from({{a, b, c}, {a, c, d}}), grey);
    // The mesh has to be added before the scene is built; 0 means the build succeeded.
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
    VIEW_PROJ v{};
    // The corners are inclusive: 0 to 15 and 0 to 11 make a picture 16 by 12 pixels.
    ASSERT_TRUE(view_init_plan(&v, 0, 0, 15, 11));
    view_render_state_copy(&r_, &v);
  }
  void TearDown() override {
    view_render_image_free(&r_);
    ray_render_seams = seams_;
    virey_seams = {};
    plat::headless_ui().set_journal_sink(nullptr);
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
    rt_reset();
  }
  void play(const std::string& steps) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(steps.c_str()).empty());
    EXPECT_EQ(view_render_dialog(&r_), 1);
  }
  bool journal_has(const std::string& part) const {
    for (const std::string& line : g_vr_lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  RAY_RENDERER r_;
  RAY_RENDER_SEAMS seams_;
};

TEST_F(ViewReyDialog, RenderThenSaveByTheExtensionChosen) {
  const std::string dir = ::testing::TempDir();
  // 1201 renders and each 1202 saves. The three file lines answer the three saves in order, and
  // button 1 closes the window.
  play("dialog\npress 1201\npress 1202\npress 1202\npress 1202\npress 1\nfile " + dir + "w.bmp\nfile " + dir +
       "w.gif\nfile " + dir + "w.xyz\n");
  EXPECT_EQ(r_.width, 16);
  // The middle pixel lies on the square and the corner outside it, so equal colours would mean
  // that nothing was drawn.
  EXPECT_NE(r_.image.colour(8, 6), r_.image.colour(0, 0));
  const std::string bmp = vr_file(dir + "w.bmp");
  ASSERT_GT(bmp.size(), 30u);
  // Byte 28 of a BMP file holds the bits per pixel. The size check above keeps the index inside
  // the string.
  EXPECT_EQ(int(std::uint8_t(bmp[28])), 8);
  EXPECT_EQ(vr_file(dir + "w.gif").substr(0, 4), "GIF8");
  EXPECT_TRUE(journal_has(txt_load(13410)));
  // The last picture saved is remembered; the failed one is not.
  EXPECT_EQ(virey_last_picture(), dir + "w.gif");
  virey_set_last_picture(nullptr);
}

TEST_F(ViewReyDialog, StopAsksOnlyAfterThirtySeconds) {
  // Static, because the pump callbacks capture nothing and can reach only static variables.
  static CViewReyDlg* dialog;
  static int pumps;
  CViewReyDlg window(&r_);
  dialog = &window;
  r_.settings.message_interval = 1;
  // At 10 s: stopped at once, no question.
  pumps = 0;
  // Stops once, on the fifth call, so the render is already under way. The clock jumps just
  // before, which makes the elapsed time 10 seconds.
  ray_render_seams.pump = [] {
    if (++pumps == 5) g_vr_clock = 10000, dialog->Stop(nullptr);
  };
  EXPECT_EQ(view_render_run(&r_, 1, nullptr, nullptr), 0);
  EXPECT_FALSE(journal_has(txt_load(6285)));
  // At 31 s the question comes; No renders on.
  g_vr_clock = 0;
  pumps = 0;
  ray_render_seams.pump = [] {
    if (++pumps == 5) g_vr_clock = 31000, dialog->Stop(nullptr);
  };
  ASSERT_TRUE(plat::headless_ui().load_answer_script("box no\n").empty());
  // 1 means that the picture was finished, 0 that it was stopped.
  EXPECT_EQ(view_render_run(&r_, 1, nullptr, nullptr), 1);
  EXPECT_TRUE(journal_has(txt_load(6285)));
  // Yes stops.
  g_vr_clock = 0;
  pumps = 0;
  // The callback from the previous run is still installed, so resetting the counter and the clock
  // is enough to repeat it.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("box yes\n").empty());
  EXPECT_EQ(view_render_run(&r_, 1, nullptr, nullptr), 0);
  // Not running: nothing to stop.
  EXPECT_FALSE(window.Stop(nullptr));
}

}  // namespace
