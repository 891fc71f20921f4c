// The ray-traced picture of a view: the octree's depth and box, the samples
// each pixel takes, progressive passes, stopping, and a lit box seen from
// above.
#include "render/raytrace/ray_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/kernel/viewdef.h"
#include "geom/tests/raytrace/rt_build.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"

namespace {

using rt_test::Tri3;

// n small triangles on a grid in the plane z = 0 (flat) or sloping in z.
std::vector<Tri3> rr_soup(int n, bool flat) {
  std::vector<Tri3> out;
  for (int i = 0; i < n; ++i) {
    const double x = (i % 100) * 1.0, y = (i / 100) * 1.0, z = flat ? 0 : 0.01 * i;
    out.push_back({{x, y, z}, {x + 0.8, y, z}, {x, y + 0.8, z}});
  }
  return out;
}

// The top of a box 20..80 × 20..80 at height 10, facing +z, and its sides.
std::vector<Tri3> rr_box_top() {
  const D_POINT a{20, 20, 10}, b{80, 20, 10}, c{80, 80, 10}, d{20, 80, 10};
  const D_POINT e{20, 20, 0}, f{80, 20, 0};
  return {{a, b, c}, {a, c, d}, {e, f, b}, {e, b, a}};
}

RT_MATERIAL rr_grey() {
  RT_MATERIAL m;
  for (int i = 0; i < 3; ++i) m.diffuse[i] = 0.6f, m.ambient[i] = 0.2f;
  return m;
}

class RayRender : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_seams_ = ray_render_seams;
    saved_settings_ = ray_render_settings;
    ray_render_settings = RAY_RENDER_SETTINGS{};
    ray_render_settings.background_index = 7;
    plat::rand15_seed(1);
    pal_init();
    view_render_image_init(&r_);
  }
  void TearDown() override {
    view_render_image_free(&r_);
    ray_render_seams = saved_seams_;
    ray_render_settings = saved_settings_;
    rt_reset();
  }
  // A plan view over 0..100 × 0..100 of a picture width × height.
  void plan_view(int width, int height) {
    // The camera maps the view's window onto the picture's pixels, whatever
    // the view's own device rectangle.
    VIEW_PROJ v{};
    ASSERT_TRUE(view_init_plan(&v, 0, 0, 99, 99));
    view_render_resize(&r_, width, height);
    view_render_state_copy(&r_, &v);
  }
  void add(const std::vector<Tri3>& tris) { ray_scene_add_mesh(&r_, rt_test::mesh_from(tris), rr_grey()); }
  int white_pixels() const {
    int n = 0;
    for (int y = 0; y < r_.height; ++y)
      for (int x = 0; x < r_.width; ++x) n += r_.image.colour(x, y) == 0x00FFFFFF;
    return n;
  }

  RAY_RENDERER r_;
  RAY_RENDER_SEAMS saved_seams_;
  RAY_RENDER_SETTINGS saved_settings_;
};

TEST_F(RayRender, TheOctreeDeepensWithThePrimitiveCount) {
  const struct {
    int tris, depth;
  } cases[] = {{999, 5}, {1000, 6}, {10000, 7}};
  for (const auto& c : cases) {
    view_render_image_free(&r_);
    view_render_image_init(&r_);
    add(rr_soup(c.tris, false));
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0) << c.tris;
    EXPECT_EQ(r_.depth, c.depth) << c.tris;
    // Every triangle is in some leaf, and the leaves lie depth - 1 levels down.
    int levels = 1;
    for (const RT_NODE* n = r_.root.get(); n->children; n = &n->children[0]) ++levels;
    EXPECT_EQ(levels, c.depth - 1) << c.tris;
    std::size_t in_leaves = 0;
    const float everything[6] = {-1e9f, -1e9f, -1e9f, 1e9f, 1e9f, 1e9f};
    ASSERT_GT(ray_octree_query(&r_, everything), 0);
    for (const RT_NODE* leaf : r_.leaves) in_leaves += leaf->tris.size();
    EXPECT_GE(in_leaves, std::size_t(c.tris)) << c.tris;
  }
}

// The packed octree's walk meets what the walk over the nodes meets: the
// same triangle at the same point, for rays from above (down the grid's
// corners and slanting), rays running flat along the grid's lines and
// through the field, and the same shadows.
TEST_F(RayRender, ThePackedOctreeTracesLikeItsNodes) {
  // A height field of 3200 triangles on 10 × 10 and one far triangle making
  // the scene 100 wide: the field's few leaves hold hundreds each.
  std::vector<Tri3> soup;
  const auto z = [](double x, double y) { return 0.3 * std::sin(x) * std::cos(y); };
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i) {
      const double x0 = i * 0.25, y0 = j * 0.25, x1 = x0 + 0.25, y1 = y0 + 0.25;
      const D_POINT a{x0, y0, z(x0, y0)}, b{x1, y0, z(x1, y0)}, c{x1, y1, z(x1, y1)}, d{x0, y1, z(x0, y1)};
      soup.push_back({a, b, c});
      soup.push_back({a, c, d});
    }
  soup.push_back({{90, 90, 0}, {100, 90, 0}, {100, 100, 0}});
  add(soup);
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  ASSERT_FALSE(r_.packed.cells.empty());
  const float everything[6] = {-1e9f, -1e9f, -1e9f, 1e9f, 1e9f, 1e9f};
  std::size_t entries = 0;
  ray_octree_query(&r_, everything);
  for (const RT_NODE* leaf : r_.leaves) entries += leaf->tris.size();
  std::size_t packed = 0;
  for (const RT_PACKED_BLOCK& b : r_.packed.blocks) packed += 4 - std::count(b.tri, b.tri + 4, nullptr);
  EXPECT_EQ(packed, entries);

  std::vector<std::pair<D_POINT, D_POINT>> rays;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      const double x = i * 0.25, y = j * 0.25;
      rays.push_back({{x, y, 5}, {x, y, -5}});                        // down a grid corner
      rays.push_back({{x + 0.1, y + 0.03, 5}, {x - 0.7, y + 0.4, -5}});  // slanting
    }
  for (int j = 0; j <= 40; ++j) {
    const double y = j * 0.25;
    rays.push_back({{-1, y, 0}, {11, y, 0}});          // flat along a grid line
    rays.push_back({{-1, y + 0.1, -0.1}, {11, y + 0.1, 0.2}});
  }
  struct Hit {
    int hit = 0;
    std::uint16_t c0 = 0, c1 = 0, c2 = 0;
    D_POINT e{};
    int shadow = 0;
  };
  const auto trace = [this, &rays](const RT_PACKED_OCTREE* packed) {
    rt_reset();
    rt_state.root = r_.root.get();
    rt_state.packed = packed;
    std::vector<Hit> out;
    for (const auto& [s, e] : rays) {
      Hit h;
      rt_ray_from_points(&s, &e);
      h.hit = rt_trace_nearest();
      if (h.hit) h.c0 = rt_state.hit_tri->c0, h.c1 = rt_state.hit_tri->c1, h.c2 = rt_state.hit_tri->c2;
      h.e = rt_state.E;
      rt_ray_from_points(&s, &e);
      h.shadow = rt_trace_shadow();
      out.push_back(h);
    }
    rt_reset();
    return out;
  };
  const std::vector<Hit> slow = trace(nullptr), fast = trace(&r_.packed);
  int hits = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    hits += slow[i].hit;
    ASSERT_EQ(fast[i].hit, slow[i].hit) << i;
    EXPECT_EQ(fast[i].shadow, slow[i].shadow) << i;
    if (!slow[i].hit) continue;
    EXPECT_EQ(std::tie(fast[i].c0, fast[i].c1, fast[i].c2), std::tie(slow[i].c0, slow[i].c1, slow[i].c2)) << i;
    EXPECT_EQ(fast[i].e.x, slow[i].e.x) << i;
    EXPECT_EQ(fast[i].e.y, slow[i].e.y) << i;
    EXPECT_EQ(fast[i].e.z, slow[i].e.z) << i;
  }
  EXPECT_GT(hits, int(rays.size()) * 3 / 4);
}

// The build's progress: the primitives and 800 for the octree, shown only
// when a text is given.
TEST_F(RayRender, TheSceneBuildShowsItsProgressWhenAskedTo) {
  const GEO_PROGRESS kept = geo_progress;
  static std::vector<std::int32_t> begun, steps;
  static std::int32_t ended;
  begun.clear(), steps.clear(), ended = -1;
  geo_progress.begin = [](const char*, std::int32_t total, const char*) {
    begun.push_back(total);
    return 1;
  };
  geo_progress.step = [](int, std::int32_t value) { steps.push_back(value); };
  geo_progress.end = [](int, std::int32_t value) { ended = value; };
  for (const char* text : {static_cast<const char*>(nullptr), "Сцена"}) {
    view_render_image_free(&r_);
    view_render_image_init(&r_);
    add(rr_soup(300, false));
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, text), 0);
  }
  geo_progress = kept;
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0], 300 + 800);
  EXPECT_EQ(ended, 300 + 800);
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

TEST_F(RayRender, AFlatSceneIsWidenedByAHundredthOfItsSize) {
  add({{{0, 0, 5}, {10, 0, 5}, {0, 4, 5}}});
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  EXPECT_NEAR(r_.box_min.z, 5 - 0.1, 1e-6);
  EXPECT_NEAR(r_.box_max.z, 5 + 0.1, 1e-6);
  EXPECT_NEAR(r_.box_min.x, -1e-6, 1e-9);   // other axes by the epsilon
  EXPECT_NEAR(r_.box_max.y, 4 + 1e-6, 1e-6);
  EXPECT_DOUBLE_EQ(r_.ray_length, 20);
}

TEST_F(RayRender, NoTrianglesOrNoCameraRenderNothing) {
  EXPECT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 2);
  add(rr_box_top());
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  EXPECT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 0);  // no picture, no view
  view_render_resize(&r_, 4, 4);
  EXPECT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 0);  // no view state
  EXPECT_EQ(white_pixels(), 16);
}

TEST_F(RayRender, EachPixelTakesTheSamplesItsSettingsAsk) {
  struct Case {
    int adaptive, n1, n2, rays_a_pixel;
  };
  const Case cases[] = {{0, 4, 1, 9}, {0, 1, 2, 4}, {0, 1, 1, 1}, {0, 3, 2, 9}, {1, 2, 1, 4}};
  for (const Case& c : cases) {
    view_render_image_free(&r_);
    ray_render_settings.adaptive_mark = c.adaptive, ray_render_settings.n1 = c.n1, ray_render_settings.n2 = c.n2;
    view_render_image_init(&r_);
    add(rr_box_top());
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
    plan_view(6, 5);
    // Adaptive: every pixel covered.
    ray_render_seams.coverage = [](const RAY_RENDERER* r, std::uint8_t* mask, std::uint8_t mark) {
      std::fill(mask, mask + r->width * r->height, mark);
    };
    ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
    EXPECT_EQ(r_.counts.primary, std::uint64_t(30 * c.rays_a_pixel)) << c.n1 << " " << c.n2;
    ray_render_seams.coverage = nullptr;
  }
}

TEST_F(RayRender, ProgressivePassesTraceEachPixelOnce) {
  ray_render_settings.progressive = 1;
  view_render_image_init(&r_);
  add(rr_box_top());
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  static std::vector<int> calls;
  calls.clear();
  const RayRowFn rows = [](void*, plat::Picture*, int first, int count, int finished) {
    calls.push_back(finished ? first * 1000 + count : -1);
  };
  // A 1 × 1 picture: its pixel in the first pass.
  plan_view(1, 1);
  ASSERT_EQ(view_render_run(&r_, 1, rows, nullptr), 1);
  EXPECT_EQ(r_.counts.primary, 1u);
  EXPECT_NE(r_.image.colour(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(calls.front(), -1);
  EXPECT_EQ(calls.back(), 1);
  // No wider than high: every pixel once.
  view_render_resize(&r_, 8, 9);
  ASSERT_EQ(view_render_run(&r_, 1, nullptr, nullptr), 1);
  EXPECT_EQ(r_.counts.primary, 72u);
  EXPECT_EQ(white_pixels(), 0);
}

TEST_F(RayRender, AStoppedRenderKeepsThePixelsDrawnSoFar) {
  ray_render_settings.message_interval = 1;
  view_render_image_init(&r_);
  add(rr_box_top());
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  plan_view(10, 10);
  static RAY_RENDERER* running;
  static int pumped;
  running = &r_;
  pumped = 0;
  ray_render_seams.pump = [] {
    if (++pumped == 25) running->stop_request = true;
  };
  EXPECT_EQ(view_render_run(&r_, 1, nullptr, nullptr), 0);
  EXPECT_EQ(white_pixels(), 100 - 24);
  EXPECT_FALSE(r_.running);
}

TEST_F(RayRender, ALitBoxSeenFromAboveShowsItsTopOverTheBackground) {
  view_render_image_init(&r_);
  add(rr_box_top());
  RT_LIGHT sun;
  sun.type = RT_LIGHT_DIRECTIONAL;
  sun.direction = {0, 0, -1};
  for (int i = 0; i < 3; ++i) sun.diffuse[i] = 1, sun.ambient[i] = 0.2f;
  r_.lights.push_back(sun);
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  plan_view(20, 20);
  ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
  const std::uint32_t top = r_.image.colour(10, 10), corner = r_.image.colour(0, 0);
  EXPECT_NE(top, corner);
  EXPECT_EQ(r_.image.colour(12, 8), top);  // one lit face, one colour
  EXPECT_EQ(r_.background_rays, std::uint64_t(400 - 12 * 12));
  // The same seed, the same picture.
  const std::uint32_t first = r_.image.colour(5, 5);
  ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
  EXPECT_EQ(r_.image.colour(5, 5), first);
}

// The views the coverage is checked through: a plan, a perspective looking
// down, and the same perspective panned aside.
enum class RrView { plan, perspective, panned };

TEST_F(RayRender, TheCoverageMaskHoldsEveryPixelARayMeetsAndLittleMore) {
  for (const RrView kind : {RrView::plan, RrView::perspective, RrView::panned}) {
    view_render_image_free(&r_);
    view_render_image_init(&r_);
    add(rr_box_top());
    // A speck far below deepens the scene, so the perspective's image plane
    // lies well behind the target.
    if (kind != RrView::plan) add({{{0, 0, -150}, {1, 0, -150}, {0, 1, -150}}});
    ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
    if (kind == RrView::plan) {
      plan_view(24, 20);
    } else {
      VIEW_PROJ v{};
      VIEW_DEF def{};
      const D_POINT eye{45, 40, 70}, target{50, 50, 10}, lo{0, 0, 0}, hi{100, 100, 10};
      ASSERT_TRUE(viewdef_init(&def, &eye, &target, 0));
      ASSERT_TRUE(viewdef_set_lens(&def, 1.0));
      vp2_set_device_rect(&v.window, 0, 0, 99, 99);
      ASSERT_TRUE(view_setup(&v, &def, &lo, &hi));
      int bits = 0;
      if (kind == RrView::panned) {
        ASSERT_TRUE(view_pan(&v, &bits, 30, -20));
      }
      view_render_resize(&r_, 24, 20);
      view_render_state_copy(&r_, &v);
    }
    // One ray a pixel: which pixels meet the box.
    ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
    const int w = r_.width, h = r_.height;
    // The background as the renderer writes it (component / 255 and back).
    const std::uint32_t rgb = pal_rgb_of_index(7);
    const auto byte = [](int v) { return std::uint32_t(v / 255.0f * 255); };
    const std::uint32_t background = byte(pal_red(rgb)) | byte(pal_green(rgb)) << 8 | byte(pal_blue(rgb)) << 16;
    std::vector<std::uint8_t> mask(std::size_t(w * h), 0);
    ray_coverage_mask(&r_, mask.data(), 5);
    int hits = 0, covered = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool hit = r_.image.colour(x, y) != background;
        const std::uint8_t m = mask[std::size_t(y * w + x)];
        hits += hit;
        covered += m != 0;
        if (hit) {
          EXPECT_EQ(m, 5) << int(kind) << " " << x << "," << y;
        }
        if (!m) continue;
        // A covered pixel without a hit borders one that has it.
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near |= nx >= 0 && ny >= 0 && nx < w && ny < h && r_.image.colour(nx, ny) != background;
          }
        EXPECT_TRUE(near) << int(kind) << " " << x << "," << y;
      }
    EXPECT_GT(hits, 20) << int(kind);
    EXPECT_LT(hits, w * h - 20) << int(kind);
    // Adaptive: the covered pixels take 3 × 3 rays, the others one.
    r_.settings.adaptive_mark = 1, r_.settings.n1 = 3, r_.settings.n2 = 1;
    ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
    EXPECT_EQ(r_.covered, covered) << int(kind);
    EXPECT_EQ(r_.counts.primary, std::uint64_t(covered * 9 + (w * h - covered))) << int(kind);
  }
}

std::string rr_file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(RayRender, ThePictureIsSavedByItsExtension) {
  view_render_image_init(&r_);
  add(rr_box_top());
  ASSERT_EQ(ray_scene_build(&r_, nullptr, 0, nullptr), 0);
  plan_view(12, 10);
  ASSERT_EQ(view_render_run(&r_, 0, nullptr, nullptr), 1);
  const std::string dir = ::testing::TempDir();
  const struct {
    const char* name;
    std::string magic;
  } cases[] = {{"r.bmp", "BM"}, {"r.gif", "GIF8"}, {"r.jpg", "\xFF\xD8"}, {"r.png", "\x89PNG"}, {"r.tga", ""}};
  for (const auto& c : cases) {
    const std::string path = dir + c.name;
    ASSERT_EQ(view_render_save(&r_, path.c_str(), 90), 1) << c.name;
    const std::string bytes = rr_file_bytes(path);
    ASSERT_GT(bytes.size(), 18u) << c.name;
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
  }
  // A BMP is written with 8 bits a pixel.
  const std::string bmp = rr_file_bytes(dir + "r.bmp");
  EXPECT_EQ(int(std::uint8_t(bmp[28])), 8);
  EXPECT_EQ(view_render_save(&r_, (dir + "r.xyz").c_str(), 90), 0);
  // The dither keeps flat colours flat: the box top's pixels all take one entry.
  const plat::Picture eight = ray_picture_dither_8(r_.image);
  EXPECT_EQ(eight.bits(), 8);
  EXPECT_EQ(eight.colour(0, 0), eight.colour(1, 0));
}

}  // namespace
