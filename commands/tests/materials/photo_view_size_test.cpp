// The render window through the photo command's slots: a render takes the
// current view's size in pixels; a saved JPEG takes the shared quality value.
#include "commands/materials/photo_render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "commands/materials/mat_commands.h"
#include "commands/ray_prefs.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/kernel/viewdef.h"
#include "geom/tests/raytrace/rt_build.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/virey_dlg.h"

namespace {

// Plays the render window headless on a scene of one triangle and looks at what comes out: the
// picture's size, or the length of the saved file. A scripted dialog drives view_render_dialog,
// which works on the fixture's renderer, and photo_render_install connects the photo command's
// hooks to that window. The hooks start empty, so a test can render before installing them and
// compare. The views, hooks and language texts are shared globals, saved or loaded in SetUp and
// put back in TearDown.
class PhotoViewSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    saved_views_ = views_state;
    saved_mat_ = mat_seams;
    virey_seams = {};
    pal_init();
    view_render_image_init(&r_);
    const D_POINT a{20, 20, 10}, b{80, 20, 10}, c{80, 80, 10};
    ray_scene_add_mesh(&r_, rt_test::mesh_from({{a, b, c}}), RT_MATERIAL{});
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
    VIEW_PROJ v{};
    ASSERT_TRUE(view_init_plan(&v, 0, 0, 15, 11));
    view_render_state_copy(&r_, &v);
    r_.settings.size_mode = 0;
  }
  void TearDown() override {
    view_render_image_free(&r_);
    virey_seams = {};
    views_state = saved_views_;
    mat_seams = saved_mat_;
    plat::headless_ui().clear_scripts();
    // The finder is removed before the language library is freed, the reverse of the order in
    // SetUp.
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
    rt_reset();
  }
  // Renders once in the window; the picture's size after it.
  std::pair<int, int> rendered() {
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1201\npress 1\n").empty());
    EXPECT_EQ(view_render_dialog(&r_), 1);
    return {r_.width, r_.height};
  }

  RAY_RENDERER r_;
  VIEWS_STATE saved_views_;
  MAT_SEAMS saved_mat_;
};

TEST_F(PhotoViewSizeTest, ARenderTakesTheCurrentViewsSize) {
  views_state.view_current_index = 1;
  // Both corners are inside the area, so the sizes are 49 - 10 + 1 = 40 and 49 - 20 + 1 = 30.
  const std::int16_t rect[4] = {10, 20, 49, 49};  // 40 x 30 pixels
  for (int k = 0; k < 4; ++k) views_state.view_screen_rects[1][k] = rect[k];
  const std::pair<int, int> own = rendered();
  // If the picture's own size were already 40 x 30, the check after the install would prove
  // nothing.
  ASSERT_NE(own, (std::pair<int, int>{40, 30}));
  photo_render_install();
  EXPECT_EQ(rendered(), (std::pair<int, int>{40, 30}));
  // A view without an area leaves the picture its own size.
  for (std::int16_t& c : views_state.view_screen_rects[1]) c = 0;
  // Left 5 with right 0 gives a width of 0 - 5 + 1 = -4. Four zeros would still be an area of one
  // pixel, since the corners are inclusive.
  views_state.view_screen_rects[1][0] = 5;
  EXPECT_EQ(rendered(), (std::pair<int, int>{40, 30}));
}

TEST_F(PhotoViewSizeTest, ASavedJpegTakesTheSharedQuality) {
  photo_render_install();
  std::int32_t* const kept = ray_prefs_p61;
  std::int32_t quality = 0;
  // The preference is a pointer, aimed here at a local that the lambda below changes. It must be
  // put back before this test returns, so that line stands ahead of the ASSERT, which can leave
  // early.
  ray_prefs_p61 = &quality;
  const std::string dir = ::testing::TempDir();
  const auto saved_size = [&](int q, const char* name) {
    quality = q;
    EXPECT_TRUE(plat::headless_ui()
                    .load_answer_script(("dialog\npress 1201\npress 1202\npress 1\nfile " + dir + name + "\n").c_str())
                    .empty());
    EXPECT_EQ(view_render_dialog(&r_), 1);
    std::error_code missing;
    return std::filesystem::file_size(dir + name, missing);
  };
  const auto rough = saved_size(5, "q5.jpg");
  const auto fine = saved_size(100, "q100.jpg");
  ray_prefs_p61 = kept;
  // file_size gives -1, the largest value, for a missing file. A missing fine file would therefore
  // pass the comparison below, while a missing rough one fails it by itself.
  ASSERT_NE(fine, static_cast<std::uintmax_t>(-1));
  EXPECT_LT(rough, fine);
}

}  // namespace
