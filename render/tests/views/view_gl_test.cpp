// Per-view rendering: switching views to and from OpenGL with its failures and
// question, the depth range of the projection set-up, and one drawing pass of
// a view on EGL compared with the test's own picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "platform/ui/ui_headless.h"
#include "render/displist/dl_replay.h"
#include "render/ops/mesh_batch.h"
#include "render/pictures/view_export.h"
#include "render/ops/render_hooks.h"
#include "render/redraw/redraw.h"
#include "render/tests/gl/gl_fixture.h"
#include "render/views/view_gl.h"
#include "render/views/clip_box.h"
#include "render/views/loupe.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_hist.h"
#include "render/views/view_pick.h"
#include "testing/picture_compare.h"

namespace {

// Panels of the fake frame host: any pointer stands for a window whose size
// the fixture's hook reports (64 x 48).
struct PanelLog {
  int created = 0, destroyed = 0, shown = 0;
  int last_id = 0;
  std::intptr_t user = 0;
};
PanelLog g_panels;

void* fake_create(int, int, int, int, int id) {
  ++g_panels.created;
  g_panels.last_id = id;
  return &gltest::g_fake_window;
}
void fake_destroy(void*) { ++g_panels.destroyed; }
void fake_show(void*, int show) { g_panels.shown += show ? 1 : 0; }
void fake_user(void*, std::intptr_t value) { g_panels.user = value; }

// The messages said since the test began (the service collects them all).
std::vector<int> said() {
  int count = 0;
  const _PENDING_MSG* items = msg_collected_items(&count);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(items[i].id);
  return ids;
}

// A plain view 0 over the 64 x 48 panel: a plan view whose world window is
// the panel's pixels, over scene extents 0..64, 0..48, -1..1.
void one_plain_view() {
  views_init();
  VIEW_REC& v = views_state.view_array[0];
  v.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = 63;
  views_state.view_screen_rects[0][3] = 47;
  viewdef_state.view_scene_extents[0] = {0, 0, -1};
  viewdef_state.view_scene_extents[1] = {64, 48, 1};
  ASSERT_EQ(view_init_plan(&v.proj, 0, 0, 64, 48), 1);
  int bits = 0;
  ASSERT_EQ(view_set_window(&v.proj, &bits, 0, 0, 64, 48), 1);
  view_set_current(0);
}

class ViewGl : public gltest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    g_panels = {};
    view_panel_host = {&fake_create, nullptr, &fake_show, &fake_destroy, &fake_user};
    view_gl_hooks = {};
    view_gl_allow(1);
    msg_reset();
    plat::headless_ui().set_echo_to_stderr(false);
    std::copy(&views_state.view_screen_rects[0][0], &views_state.view_screen_rects[0][0] + VIEW_COUNT * 4,
              &saved_rects_[0][0]);
    std::copy(viewdef_state.view_scene_extents, viewdef_state.view_scene_extents + 2, saved_extents_);
    one_plain_view();
  }
  void TearDown() override {
    view_gl_destroy_all();
    views_free();
    // The view's rectangle and the scene extents outlive views_free.
    std::copy(&saved_rects_[0][0], &saved_rects_[0][0] + VIEW_COUNT * 4, &views_state.view_screen_rects[0][0]);
    std::copy(saved_extents_, saved_extents_ + 2, viewdef_state.view_scene_extents);
    view_panel_host = {};
    view_gl_hooks = {};
    view_gl_allow(1);
    plat::headless_ui().clear_scripts();
    GlTest::TearDown();
  }
  std::int16_t saved_rects_[VIEW_COUNT][4] = {};
  D_POINT saved_extents_[2] = {};
};

TEST_F(ViewGl, APlainViewToggledTwiceIsPlainWithItsPanelGone) {
  EXPECT_EQ(view_set_gl_mode(0, 2), 1);
  const VIEW_REC& v = views_state.view_array[0];
  EXPECT_EQ(view_gl_mode(0), 2);
  EXPECT_NE(v.render_ctx, nullptr);
  EXPECT_EQ(g_panels.last_id, 4);  // view + 4
  EXPECT_EQ(g_panels.user, 1);     // view + 1
  EXPECT_EQ(view_set_gl_mode(0, 2), 1);
  EXPECT_EQ(view_gl_mode(0), 0);
  EXPECT_EQ(v.panel, nullptr);
  EXPECT_EQ(v.render_ctx, nullptr);
  EXPECT_EQ(g_panels.destroyed, 1);
  EXPECT_TRUE(gl_state.gl_ctx_list.empty());
  // Views that do not exist, or lie out of range, are refused with their messages.
  EXPECT_EQ(view_set_gl_mode(1, 2), 0);
  EXPECT_EQ(view_set_gl_mode(4, 2), 0);
  EXPECT_EQ(said(), (std::vector<int>{MSG_VIEW_MISSING, MSG_VIEW_OUT_OF_RANGE}));
}

// Setting a view's OpenGL mode switches it on or off as needed; the layout
// hides every panel, then places the open OpenGL views' again, and a view
// whose panel cannot be made loses its OpenGL flag.
TEST_F(ViewGl, ModesAndTheLayoutOfPanels) {
  struct Row {
    int mode, answer, gl_mode_after;
  } const rows[] = {{1, 1, 1}, {2, 1, 2}, {0, 1, 0}, {2, 1, 2}, {5, 3, 2}, {0, 1, 0}, {0, 1, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(view_set_gl_flag(0, r.mode), r.answer) << r.mode;
    EXPECT_EQ(view_gl_mode(0), r.gl_mode_after) << r.mode;
  }
  ASSERT_EQ(view_set_gl_mode(0, 0), 1);
  g_panels.shown = 0;
  view_gl_layout();
  EXPECT_EQ(g_panels.shown, 1);
  // The panel gone and none to be made: the view is plain again.
  view_gl_destroy(0);
  views_state.view_array[0].flags |= VIEW_GL;
  view_panel_host.create = [](int, int, int, int, int) -> void* { return nullptr; };
  view_gl_layout();
  EXPECT_EQ(view_gl_mode(0), 0);
}

// Modes loaded with a scene's settings: a view on the screen switches to its
// mode (with a panel), one that is not only notes it in its flags.
TEST_F(ViewGl, LoadedModesSwitchShownViewsAndAreNotedByTheOthers) {
  VIEW_REC& hidden = views_state.view_array[1];
  hidden = views_state.view_array[0];
  hidden.flags = VIEW_MEMBER;
  views_state.view_array[2] = hidden;
  views_state.view_array[3] = hidden;
  views_state.view_array[3].flags |= VIEW_GL;
  const std::int32_t modes[VIEW_COUNT] = {1, 1, 2, 0};
  view_gl_modes_take(modes);
  EXPECT_EQ(view_gl_mode(0), 1);
  EXPECT_NE(views_state.view_array[0].render_ctx, nullptr);
  EXPECT_EQ(views_state.view_array[1].flags & (VIEW_GL | VIEW_GL_MODE1), VIEW_GL | VIEW_GL_MODE1);
  EXPECT_EQ(views_state.view_array[2].flags & (VIEW_GL | VIEW_GL_MODE1), VIEW_GL);
  EXPECT_EQ(views_state.view_array[3].flags & (VIEW_GL | VIEW_GL_MODE1), 0);
  EXPECT_EQ(views_state.view_array[1].render_ctx, nullptr);
  EXPECT_EQ(g_panels.created, 1);
}

// Erasing the hover drawing refreshes the OpenGL views: in buffer mode 2 by
// drawing their scene again (presented by the update that follows).
TEST_F(ViewGl, ErasingTheHoverRedrawsTheOpenGlViews) {
  const REDRAW_SEAMS saved_redraw = redraw_seams;
  const RENDER_HOOKS saved_render = render_hooks;
  const VIEW_PICK_HOOKS saved_pick = view_pick_hooks;
  view_gl_hooks_install();
  static int drawn;
  drawn = 0;
  view_gl_hooks.draw_scene = [](int) { return ++drawn; };
  ASSERT_EQ(view_set_gl_mode(0, 2), 1);
  render_hooks.buffer_mode = 2;
  drawn = 0;
  redraw_state.overlay_shown = 1;
  view_redraw_if_pending();
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(redraw_state.overlay_shown, 0);
  redraw_state = REDRAW_STATE{};
  redraw_seams = saved_redraw;
  render_hooks = saved_render;
  view_pick_hooks = saved_pick;
}

TEST_F(ViewGl, BufferModeTwoCountsEveryOpenGlViewAsRendered) {
  VIEW_REC& v = views_state.view_array[0];
  v.flags |= VIEW_GL;  // no context: the back end is not asked
  render_hooks.buffer_mode = 2;
  EXPECT_EQ(view_is_rendered(0), 1);
  render_hooks.buffer_mode = 1;
  EXPECT_EQ(view_is_rendered(0), 0);
  v.flags &= static_cast<std::uint8_t>(~VIEW_GL);
  render_hooks.buffer_mode = 2;
  EXPECT_EQ(view_is_rendered(0), 0);
}

// Each stage at which making the context fails, and what the switch says and
// leaves: the stage of the buffers asks whether to go on without saving them.
TEST_F(ViewGl, AFailedContextReportsByItsStage) {
  struct Row {
    const char* point;
    const char* answer;  // the box's answer, or null: no question
    int message;         // 0: none
    bool gl_after, allowed_after;
  } const rows[] = {
      {"gl.create.display", nullptr, MSG_GL_NO_CONTEXT, false, false},
      {"gl.create.context", nullptr, MSG_GL_BUFFERS, false, false},
      {"gl.create.share", nullptr, MSG_GL_CONTEXT_LOST, false, false},
      {"gl.create.buffers", "no", MSG_GL_BUFFERS, false, true},
      {"gl.create.buffers", "yes", 0, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.point) + " " + (r.answer ? r.answer : ""));
    view_gl_destroy_all();
    view_gl_allow(1);
    msg_reset();
    gl_forget_format();
    plat::headless_ui().clear_scripts();
    if (r.answer) {
      ASSERT_TRUE(plat::headless_ui().load_answer_script(std::string("box ") + r.answer).empty());
    }
    plat::headless_ui().reset_record();
    plat::fault_arm(r.point, E_FAIL);
    EXPECT_EQ(view_set_gl_mode(0, 0), 1);
    plat::fault_clear();
    const std::size_t asked = plat::headless_ui().boxes().size();
    EXPECT_EQ(view_gl_mode(0) != 0, r.gl_after);
    EXPECT_EQ(view_gl_is_allowed() != 0, r.allowed_after);
    EXPECT_EQ(said(), r.message ? std::vector<int>{r.message} : std::vector<int>{});
    EXPECT_EQ(asked, r.answer ? 1u : 0u);
    if (r.gl_after) {
      EXPECT_EQ(render_hooks.buffer_saving, 0);
    } else {
      EXPECT_EQ(views_state.view_array[0].panel, nullptr);
    }
  }
  // Once OpenGL is disallowed, the switch says so and fails.
  view_gl_destroy_all();
  view_gl_allow(0);
  msg_reset();
  EXPECT_EQ(view_set_gl_mode(0, 0), 0);
  EXPECT_EQ(said(), std::vector<int>{MSG_GL_NOT_ALLOWED});
}

// The projection set-up's depth range, read from the camera handed to the back end.
struct ViewCameraSeen {
  int kind = -1;
  double left = 0, right = 0, bottom = 0, top = 0, near_plane = 0, far_plane = 0;
  bool planes = false;
  double plane[6][4] = {};
};
ViewCameraSeen g_camera;
int record_camera(const int*, int kind, const MAT4*, double l, double r, double b, double t, double n, double f,
                  const double (*planes)[4]) {
  g_camera = {kind, l, r, b, t, n, f, planes != nullptr, {}};
  if (planes)
    for (int i = 0; i < 6; ++i)
      for (int k = 0; k < 4; ++k) g_camera.plane[i][k] = planes[i][k];
  return 0;
}
int no_lights(const D_POINT*, const D_POINT*, int) { return 0; }

TEST_F(ViewGl, DepthRangeOfParallelAndPerspectiveViews) {
  draw_ops.set_camera = &record_camera;
  draw_ops.set_lights = &no_lights;
  VIEW_REC& v = views_state.view_array[0];
  // Parallel, the extents inside the window: their depth (-1..1 in view z)
  // widened by half of itself at each side with margin 0.5.
  EXPECT_EQ(view_setup_projection(&v, nullptr, 0, 0.5, 0, 245), 1);
  EXPECT_EQ(g_camera.kind, 1);
  EXPECT_NEAR(g_camera.near_plane, -(1 + 0.5 * 2), 1e-9);
  EXPECT_NEAR(g_camera.far_plane, -(-1 - 0.5 * 2), 1e-9);
  EXPECT_EQ(v.proj.render_state, 1);
  // Type 2 keeps the cached range; type 0 recomputes it.
  EXPECT_EQ(view_setup_projection(&v, nullptr, 2, 0.9, 0, 245), 0);
  EXPECT_EQ(view_setup_projection(&v, nullptr, 0, 0.5, 0, 245), 1);

  // Perspective with no near plane: near is a tenth of far.
  VIEW_DEF def;
  const D_POINT eye{32, 24, 200}, target{32, 24, 0};
  ASSERT_EQ(viewdef_init(&def, &eye, &target, 0), 1);
  ASSERT_EQ(view_setup(&v.proj, &def, &viewdef_state.view_scene_extents[0], &viewdef_state.view_scene_extents[1]), 1);
  v.proj.clip_flags &= static_cast<std::uint8_t>(~(VIEW_CLIP_FRONT | VIEW_CLIP_BACK));
  EXPECT_EQ(view_setup_projection(&v, nullptr, 0, 0.5, 0, 245), 1);
  EXPECT_EQ(g_camera.kind, 0);
  EXPECT_GT(g_camera.far_plane, 0);
  EXPECT_NEAR(g_camera.near_plane, g_camera.far_plane / 10, 1e-9);
  // The far plane lies at the farthest extents corner, seen from the eye.
  EXPECT_NEAR(g_camera.far_plane, 201, 1e-6);
  // The frustum's window is the view's window scaled to the near plane.
  const double k = g_camera.near_plane / v.proj.distance;
  EXPECT_NEAR(g_camera.right - g_camera.left, (v.proj.window.wx1 - v.proj.window.wx0) * k, 1e-9);
}

// One pass of an OpenGL view: clear, projection, two quads of segments drawn
// by the scene hook, save, present; the panel then shows what the test draws
// itself: the current view's background and the quads in their colours.
struct PassQuad {
  int x0, y0, x1, y1;  // world units = pixels, y upwards
};
const PassQuad kQuads[] = {{10, 10, 30, 20}, {40, 5, 60, 40}};
const int kQuadColours[] = {46, 190};

void draw_quad(int q) {
  const PassQuad& d = kQuads[q];
  std::vector<float> positions;
  std::vector<std::uint16_t> indices;
  for (int y = d.y0; y < d.y1; ++y) {
    positions.insert(positions.end(), {d.x0 + 0.0f, y + 0.5f, 0, float(d.x1), y + 0.5f, 0});
    indices.push_back(static_cast<std::uint16_t>(indices.size()));
    indices.push_back(static_cast<std::uint16_t>(indices.size()));
  }
  mesh_batch = MESH_BATCH{};
  mesh_batch.seg_positions = positions.data();
  mesh_batch.seg_indices = indices.data();
  mesh_batch.seg_count = static_cast<int>(indices.size() / 2);
  mesh_batch.current_colour = static_cast<std::uint8_t>(kQuadColours[q]);
  draw_ops.draw_segments();
}

int draw_quads(int) {
  for (int q = 0; q < 2; ++q) draw_quad(q);
  return 1;
}

TEST_F(ViewGl, APassOnEglShowsTheBackgroundAndTheQuads) {
  view_gl_hooks.draw_scene = &draw_quads;
  ASSERT_EQ(view_set_gl_mode(0, 0), 1);
  ASSERT_EQ(view_gl_mode(0), 2);
  ASSERT_EQ(view_gl_begin_clear(0), 1);
  view_render_scene(0, 1);
  view_gl_hooks.draw_scene(0);
  view_gl_save(1, 0);
  EXPECT_EQ(views_state.view_array[0].render_flags, VIEW_RENDER_SAVED | VIEW_RENDER_PENDING);
  view_gl_finish(0);

  ASSERT_EQ(draw_ops.make_current(views_state.view_array[0].render_ctx), 1);
  const std::vector<std::uint8_t> shown = back_buffer();  // rows from the bottom
  ordel_test::Picture got{64, 48, {}}, want{64, 48, {}};
  const auto rgba = [](std::uint32_t rgb) {
    return std::vector<std::uint8_t>{std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16), 255};
  };
  for (int row = 47; row >= 0; --row)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* p = &shown[static_cast<std::size_t>(row * 64 + x) * 4];
      got.rgba.insert(got.rgba.end(), {p[0], p[1], p[2], 255});
      std::uint32_t colour = pal_rgb_of_index(245);
      for (int q = 0; q < 2; ++q)
        if (x >= kQuads[q].x0 && x < kQuads[q].x1 && row >= kQuads[q].y0 && row < kQuads[q].y1)
          colour = pal_rgb_of_index(kQuadColours[q]);
      const std::vector<std::uint8_t> c = rgba(colour);
      want.rgba.insert(want.rgba.end(), c.begin(), c.end());
    }
  EXPECT_EQ(ordel_test::picture_mismatch(ordel_test::png_bytes_of(want), ordel_test::png_bytes_of(got)), "");
}

// The magnifier over an OpenGL view whose renderer draws overlays: the scene
// is drawn again into the lens's square through its window, three times
// larger about the cursor; outside the square the picture stays, and the
// view keeps its window.
TEST_F(ViewGl, TheLensMagnifiesTheSceneInsideItsSquare) {
  view_gl_hooks.draw_scene = &draw_quads;
  ASSERT_EQ(view_set_gl_mode(0, 0), 1);
  ASSERT_EQ(view_gl_begin_clear(0), 1);
  view_render_scene(0, 1);
  draw_quads(0);
  view_gl_finish(0);
  VIEW_REC& v = views_state.view_array[0];
  ASSERT_EQ(draw_ops.make_current(v.render_ctx), 1);
  const std::vector<std::uint8_t> before = back_buffer();
  const VP2_MAP window = v.proj.window;

  ASSERT_EQ(pic_alloc(64, 48), 1);
  redraw_state = REDRAW_STATE{};
  loupe_reset();
  loupe_state.on = 1;
  loupe_state.size = 30;
  loupe_gl_overlay_mode = 1;
  // The cursor at world (48, 24), inside the second quad: the square
  // 33..63 x 9..39 shows world 43..53 x 19..29, all of it inside the quad.
  const int drawn = loupe_draw(48, 24, 1);
  loupe_gl_overlay_mode = 0;
  loupe_reset();
  redraw_state = REDRAW_STATE{};
  pic_free();
  ASSERT_EQ(drawn, 1);
  EXPECT_EQ(v.proj.window.wx0, window.wx0);
  EXPECT_EQ(v.proj.window.wy1, window.wy1);
  EXPECT_EQ(v.proj.window.dx1, window.dx1);

  ASSERT_EQ(draw_ops.make_current(v.render_ctx), 1);
  const std::vector<std::uint8_t> after = back_buffer();
  const auto rgb = [](const std::vector<std::uint8_t>& b, int x, int y) {
    const std::uint8_t* p = &b[static_cast<std::size_t>((47 - y) * 64 + x) * 4];
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  };
  const std::uint32_t quad = pal_rgb_of_index(kQuadColours[1]), background = pal_rgb_of_index(245);
  // Column 36 lay left of the quad; through the lens its rows are the
  // quad's rows, one in three.
  std::vector<int> rows;
  for (int y = 9; y <= 39; ++y) {
    EXPECT_EQ(rgb(before, 36, y), background) << y;
    const std::uint32_t c = rgb(after, 36, y);
    EXPECT_TRUE(c == quad || c == background) << y;
    if (c == quad) rows.push_back(y);
  }
  ASSERT_GE(rows.size(), 9u);
  EXPECT_LE(rows.size(), 11u);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], 3, 1) << rows[i];
  // A row of the lens is the quad's line across the whole square.
  for (int x = 33; x <= 63; ++x) EXPECT_EQ(rgb(after, x, rows[0]), quad) << x;
  // Away from the square (a pixel's margin for the lines' ends) nothing changed.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      if (x >= 32 && y >= 8 && y <= 40) continue;
      ASSERT_EQ(rgb(after, x, y), rgb(before, x, y)) << x << " " << y;
    }
}

// A rectangle pick in an OpenGL view: the objects are drawn one by one in
// selection mode inside the rectangle; only the quad it covers is hit, once.
ENT_HEADER g_quad_objects[2]{};
int draw_selectable_quad(int, int index, void** object) {
  if (index >= 2) return 0;
  draw_quad(index);
  *object = &g_quad_objects[index];
  return 1;
}

TEST_F(ViewGl, ARectanglePickInAnOpenGlViewGoesThroughSelectionMode) {
  view_gl_hooks_install();
  view_gl_hooks.draw_selectable = &draw_selectable_quad;
  ASSERT_EQ(view_set_gl_mode(0, 0), 1);
  OMOD_TYPESET types{};
  PICK_HIT hit{};
  struct Row {
    float c1[2], c2[2];
    ENT_HEADER* first;  // null: no hit
  } const rows[] = {
      {{42, 8}, {58, 30}, &g_quad_objects[1]},  // inside the second quad
      {{5, 12}, {25, 14}, &g_quad_objects[0]},  // across the first
      {{32, 25}, {38, 45}, nullptr},            // between them
  };
  for (const Row& r : rows) {
    hit = PICK_HIT{};
    const int first = view_pick_in_rect(r.c1, r.c2, &views_state.view_array[0], 1, &types, &hit, 0);
    EXPECT_EQ(first, r.first ? 0 : 2) << r.c1[0];
    if (r.first) {
      EXPECT_EQ(hit.top, r.first);
      EXPECT_EQ(view_pick_in_rect(r.c1, r.c2, &views_state.view_array[0], 0, &types, &hit, 0), 2) << r.c1[0];
    }
  }
  view_pick_hooks = {};
}

// The OpenGL renderer of a picture export draws at the asked size; a picture
// of the line renderers would be 8 bits deep.
// It draws inside a progress level of its own and gives the replay's hook back.
TEST_F(ViewGl, AnOpenGlPictureExportIsTheAskedSizeInTwentyFourBits) {
  const std::string path = ::testing::TempDir() + "view_gl_export.bmp";
  static int opened, closed;
  opened = closed = 0;
  const GEO_PROGRESS saved = geo_progress;
  geo_progress.begin = [](const char*, std::int32_t, const char*) { return ++opened; };
  geo_progress.end = [](int level, std::int32_t) { closed = level; };
  const auto replay_step = [](std::int32_t) {};
  dl_replay_seams.progress_step = replay_step;
  ASSERT_EQ(view_picture_export(PICTURE_FORMAT_BMP, PICTURE_KIND_GL, &views_state.view_array[0], 0, 50, 30, 3, 0, 100,
                                0, 0, 5, path.c_str()),
            1);
  geo_progress = saved;
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(dl_replay_seams.progress_step, +replay_step);
  dl_replay_seams.progress_step = nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[30] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  std::remove(path.c_str());
  ASSERT_EQ(got, sizeof head);
  EXPECT_EQ(head[18] | head[19] << 8, 50);
  EXPECT_EQ(head[22] | head[23] << 8, 30);
  EXPECT_EQ(head[28], 24);
}


// While the clip box clips, an OpenGL view's camera carries its six faces as
// clip planes 0..5 (inside: a x + b y + c z + d >= 0); off, none.
TEST_F(ViewGl, TheClipBoxGoesToTheBackEndAsSixPlanes) {
  draw_ops.set_camera = &record_camera;
  draw_ops.set_lights = &no_lights;
  VIEW_REC& v = views_state.view_array[0];
  MAT4 frame;
  mat4_identity(&frame);
  const D_POINT size{10, 20, 30};
  clip_box_set(&frame, &size);
  clip_box_state.clip_on = 1;
  view_setup_projection(&v, nullptr, 0, 0.5, 0, 245);
  ASSERT_TRUE(g_camera.planes);
  const D_POINT inside{5, 10, 15}, outside{5, 10, 31};
  bool outside_cut = false;
  for (const auto& p : g_camera.plane) {
    EXPECT_GE(p[0] * inside.x + p[1] * inside.y + p[2] * inside.z + p[3], 0);
    if (p[0] * outside.x + p[1] * outside.y + p[2] * outside.z + p[3] < 0) outside_cut = true;
  }
  EXPECT_TRUE(outside_cut);
  clip_box_state.clip_on = 0;
  view_setup_projection(&v, nullptr, 0, 0.5, 0, 245);
  EXPECT_FALSE(g_camera.planes);
  clip_box_state = CLIP_BOX_STATE{};
}

}  // namespace
