// The bodies of a scene list as the renderer's meshes, and a lit box body
// rendered from above.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geom/kernel/viewdef.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"
#include "render/pictures/view_export.h"
#include "render/raytrace/ray_picture.h"
#include "render/raytrace/ray_render.h"
#include "render/views/view_rec.h"

namespace {

// Adds a renderer to the model fixture, whose helpers build the bodies. The random seed is fixed
// so that a run repeats, and rt_reset clears the tracer's shared state after the renderer's image
// is freed.
class RayScene : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    plat::rand15_seed(1);
    pal_init();
    view_render_image_init(&r_);
  }
  void TearDown() override {
    view_render_image_free(&r_);
    rt_reset();
    ModelTest::TearDown();
  }
  RAY_RENDERER r_;
};

TEST_F(RayScene, ABoxBodyLitFromAboveShowsItsTopOverTheBackground) {
  CNTR* piece = box_piece(1, 0, {60, 60, 10});
  ENT_HEADER* box = body({piece}, model_test::shifted(20, 20, 0));
  cntr_free(&piece);
  ENT_HEADER* far_line = line({0, 0, 0}, {5, 5, 0});  // no faces: no mesh
  // The build follows the links of slot 0 from the box, so it meets the line too. The line must
  // neither count as an object nor stretch the scene's box to x = 0.
  box->links[0].next = far_line;
  ASSERT_EQ(ray_scene_build(&r_, box, 0, nullptr), 0);
  EXPECT_EQ(r_.objects, 1);
  // Six rectangular faces need at least two triangles each.
  EXPECT_GE(r_.primitives, 12);
  EXPECT_NEAR(r_.box_min.x, 20, 1e-3);
  EXPECT_NEAR(r_.box_max.z, 10, 1e-3);

  RT_LIGHT sun;
  sun.type = RT_LIGHT_DIRECTIONAL;
  sun.direction = {0, 0, -1};
  for (int i = 0; i < 3; ++i) sun.diffuse[i] = 1;
  r_.lights.push_back(sun);
  VIEW_PROJ v{};
  ASSERT_TRUE(view_init_plan(&v, 0, 0, 19, 19));
  view_render_state_copy(&r_, &v);
  // Nothing has sized the picture before; copying the view state takes the size from the device
  // rectangle 0..19.
  ASSERT_EQ(r_.width, 20);
  ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
  const std::uint32_t top = r_.image.colour(10, 10), corner = r_.image.colour(0, 0);
  EXPECT_NE(top, corner);
  EXPECT_EQ(r_.image.colour(5, 14), top);
  // The view's 100 units fall on 20 pixels, 5 units each, so the 60 × 60 top covers 12 × 12
  // pixels, 4..15 both ways. With one ray a pixel, 256 of the 400 miss.
  EXPECT_EQ(r_.background_rays, std::uint64_t(400 - 12 * 12));
  // The test owns both objects, so it unlinks them and destroys each by its own call.
  box->links[0].next = nullptr;
  obj_destroy(box, nullptr);
  obj_destroy(far_line, nullptr);
}

// Kind 2 of the view pictures is this renderer: the box's top over the
// export's background in the file written.
TEST_F(RayScene, TheScenePictureOfAViewIsRayTraced) {
  ray_picture_install();
  views_init();
  VIEW_REC& view = views_state.view_array[0];
  ASSERT_TRUE(view_init_plan(&view.proj, 0, 0, 19, 19));
  CNTR* piece = box_piece(1, 0, {60, 60, 10});
  lst_append_in_slot(0, &scene_state.scene_objects, body({piece}, model_test::shifted(20, 20, 0)));
  cntr_free(&piece);
  const std::string path = ::testing::TempDir() + "ray_picture.bmp";
  ASSERT_EQ(view_picture_export(PICTURE_FORMAT_BMP, PICTURE_KIND_SCENE, &view, 0, 20, 20, 3, 1, 100, 0, 0, 0,
                                path.c_str()),
            1);
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(b.size(), 54u + 20 * 60);  // 24 bits, rows of 60 bytes from the bottom
  // A BMP stores blue, green, red, while the palette's colour has red in the low byte, so the
  // bytes are swapped round. Pixel (10, 10) starts at 54 + 600 + 30 = 684.
  const auto rgb_at = [&b](int x, int row) {
    const std::size_t at = 54 + static_cast<std::size_t>(row) * 60 + static_cast<std::size_t>(x) * 3;
    return std::uint32_t{b[at + 2]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at]} << 16;
  };
  EXPECT_EQ(rgb_at(0, 0), pal_rgb_of_index(3));
  EXPECT_NE(rgb_at(10, 10), pal_rgb_of_index(3));
  std::remove(path.c_str());
  // The export hooks are global, so they are cleared before other tests run.
  picture_export_seams = {};
  views_free();
}

}  // namespace
