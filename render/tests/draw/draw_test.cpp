// Redraw batches, drawing objects into the lists and playing the render list,
// on real objects and views with a back end of the test's own that records
// what it is asked to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/settings/opt.h"
#include "geom/model/fsm_mesh.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"
#include "render/displist/displist.h"
#include "render/displist/dl_cut.h"
#include "render/displist/dl_walk.h"
#include "render/draw/draw.h"
#include "render/draw/body_edges.h"
#include "render/draw/draw_setup.h"
#include "render/draw/draw_internal.h"
#include "render/tests/draw/draw_seams_kept.h"
#include "render/draw/lightset.h"
#include "render/draw/render_material.h"
#include "render/draw/shade.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/ops/draw_ops.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/screen/screen_maps.h"
#include "render/views/camera_settings.h"
#include "render/views/camera_store.h"
#include "render/views/pick_types.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_file_seams.h"
#include "scene/objops/objops.h"
#include "scene/objops/objops_seams.h"
#include "core/files/bfs.h"
#include "geom/model/o_attr.h"
#include "scene/appear/appear.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"
#include "scene/tests/attr/sys_attr_rows.h"

namespace {

// What the back end was asked: one letter and a number a call.
struct Call {
  char what;  // c clear (view), m mesh (colour), o outline (colour), l lines (count), k marker (colour), t transparency (state)
  int value;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
// Colours whose meshes the back end finds transparent, with their depth.
std::vector<std::pair<int, std::uint32_t>> g_transparent;
int g_break_at = -1, g_polls = 0;

void install_backend() {
  draw_ops_reset();
  draw_ops.make_current = [](GL_CTX*) { return 1; };
  draw_ops.clear = [](int, std::uint8_t, const int*) {
    g_calls.push_back({'c', views_state.view_current_index});
    return 0;
  };
  draw_ops.draw_mesh = [] {
    MESH_BATCH& b = mesh_batch;
    g_calls.push_back({b.transparent_pass ? 'T' : 'm', b.own_colour});
    for (const auto& [colour, depth] : g_transparent)
      if (colour == b.own_colour && !b.transparent_pass) b.transparent_seen = 1, b.transparent_depth = depth;
  };
  draw_ops.draw_segments = [] { g_calls.push_back({'l', mesh_batch.seg_count}); };
  draw_ops.draw_marker = [] {
    g_calls.push_back({'k', mesh_batch.current_colour});
    return 1;
  };
  draw_ops.transparency = [](std::uint8_t on) { g_calls.push_back({'t', on}); };
}

class DrawTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(omod_add_cell_provider(&draw_cells_provide));
    ModelTest::SetUp();
    views_init();
    for (int v = 0; v < 2; ++v) views_state.view_array[v].flags = VIEW_DRAWN;
    lightset_create();
    draw_state = DRAW_STATE{};
    draw_seams = DRAW_SEAMS{};
    draw_seams.poll_break = [] { return ++g_polls == g_break_at ? 1 : 0; };
    install_backend();
    g_calls.clear();
    g_transparent.clear();
    g_break_at = -1, g_polls = 0;
    displist_state.displist5_mode = 2;
    saved_diag_ = app_state.diag_mode;
  }
  void TearDown() override {
    app_state.diag_mode = saved_diag_;
    render_lists_free();
    bstream_free(&displist_state.displist5);
    lightset_destroy();
    draw_ops_reset();
    draw_seams = DRAW_SEAMS{};
    draw_state = DRAW_STATE{};
    views_free();
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  // Shaded views 0 and 1 with a context the test's back end accepts.
  static void shaded(std::initializer_list<int> views) {
    static int fake_context = 0;
    for (int v : views) {
      views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_GL;
      views_state.view_array[v].render_ctx = reinterpret_cast<GL_CTX*>(&fake_context);
    }
  }
  static std::vector<int> codes(BSTREAM* list) {
    std::vector<int> out;
    dl_walk(list->chunks.first, [&](DlCode code, const std::uint8_t* payload) {
      out.push_back(code);
      if (code == DL_SEGMENTS) bstream_read(dl_decode_seggroup(payload).count * DL_SEGITEM_SIZE, nullptr);
      return true;
    });
    return out;
  }
  static ENT_HEADER* in_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  int saved_diag_ = 0;
};

// --- Batches ---

TEST_F(DrawTest, NestedBatchesRedrawEachMarkedShadedViewOnceAtTheOuterEnd) {
  shaded({0, 1});
  views_state.view_array[2].flags = VIEW_DRAWN | VIEW_OPEN;  // plain: never redrawn by a batch
  EXPECT_EQ(view_redraw_begin(), 1);
  EXPECT_EQ(view_redraw_begin(), 2);
  view_mark_one(1);
  view_mark_one(2);
  view_redraw_end();
  EXPECT_TRUE(g_calls.empty());
  view_mark_all_views();
  view_redraw_end();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'c', 0}, {'c', 1}}));
  EXPECT_EQ(draw_state.depth, 0);
  // The next outermost batch starts unmarked.
  g_calls.clear();
  view_redraw_begin();
  view_redraw_end();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DrawTest, SuppressedDrawingAnswersOneAndDrawsNothing) {
  draw_state.suppressed = 1;
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {10, 10, 0}));
  EXPECT_EQ(view_redraw_begin(), 0);
  EXPECT_EQ(obj_redraw(a, 0), 1);
  EXPECT_EQ(omod_draw_object(0x1F, a), 1);
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, a, 1), 1);
  EXPECT_EQ(codes(&views_state.view_array[0].display_list), std::vector<int>{});
  EXPECT_EQ(codes(&displist_state.displist5), std::vector<int>{});
  // Off-screen drawing runs even so.
  draw_state.offscreen = 1;
  EXPECT_EQ(omod_draw_object(0x1F, a), 1);
  EXPECT_EQ(codes(&displist_state.displist5), (std::vector<int>{DL_OBJECT, DL_LINE3}));
}

// --- Drawing Point, Line and Light ---

TEST_F(DrawTest, PointsLinesAndLightsLeaveTheirRecordsInEveryList) {
  shaded({1});
  ENT_HEADER* l = in_scene(line({10, 10, 0}, {20, 30, 0}, 3));
  ENT_HEADER* p = in_scene(obj_alloc(OT_POINT));
  *ent_data_as<D_POINT>(p) = {5, 5, 0};
  p->colour = 4;
  ENT_HEADER* s = in_scene(obj_alloc(OT_LIGHT));
  const D_POINT at{50, 50, 10};
  light_init(ent_data_as<LIGHT_DATA>(s), LIGHT_SPOT, &at, nullptr);
  view_redraw_begin();
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, scene_state.scene_objects.first, 0), 1);
  // A light that is on marks the shaded views.
  EXPECT_EQ(draw_state.marks[1], 1);
  EXPECT_EQ(draw_state.marks[0], 0);
  const std::vector<int> view0 = codes(&views_state.view_array[0].display_list);
  const std::vector<int> wanted_view{DL_OBJECT, DL_LINE, DL_OBJECT, DL_POINT, DL_OBJECT, DL_POINT};
  ASSERT_GE(view0.size(), wanted_view.size());
  EXPECT_EQ(std::vector<int>(view0.begin(), view0.begin() + 6), wanted_view);
  // The spot's symbol: its 17 segments after the marker.
  EXPECT_EQ(view0.size(), wanted_view.size() + 17);
  EXPECT_EQ(codes(&displist_state.displist5),
            (std::vector<int>{DL_OBJECT, DL_LINE3, DL_OBJECT, DL_POINT3, DL_OBJECT, DL_POINT3, DL_LIGHT, DL_LINE_SET}));
  // Positions: each object starts at its header.
  for (ENT_HEADER* e : {l, p, s}) {
    std::uint8_t head[17];
    ASSERT_TRUE(bstream_read_at(displist_live_pos(&displist_state.displist5, e->render_pos), 17, head));
    EXPECT_EQ(head[0], DL_OBJECT);
    EXPECT_EQ(dl_decode_object(head + 1).object, e);
  }
  // The light's marker codes its colour as the second of two when on, and
  // the light set got it as number 1.
  std::vector<std::int32_t> point_codes;
  std::vector<DlLight> lights;
  dl_walk(displist_state.displist5.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_POINT3) point_codes.push_back(dl_decode_point3(payload).style);
    if (code == DL_LIGHT) lights.push_back(dl_decode_light(payload));
    return true;
  });
  EXPECT_EQ(point_codes, (std::vector<std::int32_t>{4, 15000}));
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].redraw, 1);
  EXPECT_EQ(lights[0].number, 1);
  ASSERT_NE(lightset_get(1), nullptr);
  EXPECT_FLOAT_EQ(lightset_get(1)->position[2], 10);
  // Drawn again, the old records stop counting.
  g_calls.clear();
  EXPECT_EQ(obj_redraw(l, 0), 1);
  int shown_lines = 0;
  dl_walk(displist_state.displist5.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_OBJECT && dl_decode_object(payload).object == l && !(dl_decode_object(payload).flags & 0x100))
      ++shown_lines;
    return true;
  });
  EXPECT_EQ(shown_lines, 1);
  view_redraw_end();
  // The batch's end redrew the marked view: cleared, then the list played.
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.front(), (Call{'c', 1}));
}

TEST_F(DrawTest, AViewShownOnTheScreenDrawsALineAsItIsRecorded) {
  ASSERT_EQ(pic_alloc(100, 100), 1);
  pic_clear(0);
  for (int v = 0; v < 2; ++v) {
    VP2_MAP& m = views_state.view_array[v].proj.window;
    vp2_set_device_rect(&m, 0, 0, 99, 99);
    vp2_set_world_window(&m, 0, 0, 100, 100);
  }
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN;  // view 1 keeps its list only
  ENT_HEADER* a = in_scene(line({10, 50, 0}, {90, 50, 0}, 3));
  EXPECT_EQ(omod_draw_object(0x1F, a), 1);
  int drawn = 0;
  for (int i = 0; i < 100 * 100; ++i) drawn += screen_maps.screen_map[i] == 3;
  EXPECT_GE(drawn, 79);
  EXPECT_LE(drawn, 82);
  pic_free();
}

// The screen's redraw of a changed view: what shows at the first look counts
// as shown; after a change the view is cleared to its background and its
// list replayed (a stale pixel and an object taken off leave nothing), a
// circle as chords; with no further change nothing is drawn.
TEST_F(DrawTest, AChangedViewIsRedrawnOnTheScreenFromTheSceneOverItsBackground) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ASSERT_EQ(pic_alloc(100, 100), 1);
  pic_clear(0);
  VP2_MAP& m = views_state.view_array[0].proj.window;
  vp2_set_device_rect(&m, 0, 0, 99, 99);
  vp2_set_world_window(&m, 0, 0, 100, 100);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN;
  views_state.view_array[1].flags = 0;
  std::int16_t kept_rect[4];
  std::copy(views_state.view_screen_rects[0], views_state.view_screen_rects[0] + 4, kept_rect);
  const std::int16_t rect[4] = {0, 0, 99, 99};
  std::copy(rect, rect + 4, views_state.view_screen_rects[0]);
  views_shown_reset();
  // Nothing is shown yet: the first paint draws the views.
  EXPECT_EQ(views_changed(), 1);
  ASSERT_EQ(views_redraw_changed(), 1);
  EXPECT_EQ(views_changed(), 0);
  ENT_HEADER* gone = in_scene(line({10, 50, 0}, {90, 50, 0}, 3));
  ASSERT_EQ(omod_draw_object(0x1F, gone), 1);
  EXPECT_EQ(views_changed(), 1);
  pic_fill_rect(0, 0, 5, 5, 9, 1);
  draw_discard_display(gone);
  lst_remove_links(0, &scene_state.scene_objects, gone);
  ENT_HEADER* c = in_scene(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{20, {0, 0, 1}, {50, 50, 0}};
  c->colour = 4;
  ASSERT_EQ(omod_draw_object(0x1F, c), 1);
  ASSERT_EQ(views_redraw_changed(), 1);
  const auto count = [](int colour) {
    return std::count(screen_maps.screen_map, screen_maps.screen_map + screen_maps.map_size, colour);
  };
  EXPECT_EQ(count(9), 0);
  EXPECT_EQ(count(3), 0);
  EXPECT_GT(count(4), 100);  // a ring of about 2 pi 20 pixels
  EXPECT_LT(count(4), 200);
  EXPECT_GT(count(CLR_MARKER_CURRENT), 9000);
  EXPECT_EQ(views_changed(), 0);
  EXPECT_EQ(views_redraw_changed(), 0);
  // An object that came without being drawn (a scene read) has the lists
  // made afresh.
  in_scene(line({10, 90, 0}, {90, 90, 0}, 5));
  ASSERT_EQ(views_redraw_changed(), 1);
  EXPECT_GE(count(5), 79);
  EXPECT_GT(count(4), 100);
  obj_destroy(gone, nullptr);
  views_shown_reset();
  std::copy(kept_rect, kept_rect + 4, views_state.view_screen_rects[0]);
  pic_free();
}

// A scene read before the Scene window's first paint (a file named on the
// command line) is drawn by that paint, not taken as shown already.
TEST_F(DrawTest, ASceneReadBeforeTheFirstPaintIsDrawnByIt) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ASSERT_EQ(pic_alloc(100, 100), 1);
  pic_clear(0);
  VP2_MAP& m = views_state.view_array[0].proj.window;
  vp2_set_device_rect(&m, 0, 0, 99, 99);
  vp2_set_world_window(&m, 0, 0, 100, 100);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN;
  views_state.view_array[1].flags = 0;
  std::int16_t kept_rect[4];
  std::copy(views_state.view_screen_rects[0], views_state.view_screen_rects[0] + 4, kept_rect);
  const std::int16_t rect[4] = {0, 0, 99, 99};
  std::copy(rect, rect + 4, views_state.view_screen_rects[0]);
  views_shown_reset();
  ENT_HEADER* read = in_scene(line({10, 50, 0}, {90, 50, 0}, 6));
  ASSERT_EQ(views_redraw_changed(), 1);
  EXPECT_GE(std::count(screen_maps.screen_map, screen_maps.screen_map + screen_maps.map_size, 6), 79);
  lst_remove_links(0, &scene_state.scene_objects, read);
  draw_discard_display(read);
  obj_destroy(read, nullptr);
  views_shown_reset();
  std::copy(kept_rect, kept_rect + 4, views_state.view_screen_rects[0]);
  pic_free();
}

// A rebuild resets every list it clears the positions of, and an object kept
// outside the scene (by the undo) writes nothing through the positions it
// had: another object's records sit there now.
TEST_F(DrawTest, ARebuildLeavesNoRecordOrPositionBehind) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  views_state.view_array[2].flags = VIEW_DRAWN | VIEW_OPEN;
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {10, 10, 0}, 3));
  ASSERT_EQ(draw_scene_rebuild(), 1);
  ASSERT_NE(a->view_pos[2].chunk, nullptr);
  views_state.view_array[2].flags = VIEW_OPEN;  // still open, no longer drawn
  lst_remove_links(0, &scene_state.scene_objects, a);
  ENT_HEADER* b = in_scene(line({0, 0, 0}, {20, 10, 0}, 4));
  ASSERT_EQ(draw_scene_rebuild(), 1);
  const auto object_records = [](BSTREAM* list) {
    const std::vector<int> c = codes(list);
    return std::count(c.begin(), c.end(), DL_OBJECT);
  };
  EXPECT_EQ(object_records(&views_state.view_array[2].display_list), 0);
  BSTREAM* lists[] = {&views_state.view_array[0].display_list, &views_state.view_array[1].display_list,
                      &displist_state.displist5};
  const DL_POS* positions[] = {&b->view_pos[0], &b->view_pos[1], &b->render_pos};
  const auto heads = [&] {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < 3; ++i) {
      std::vector<std::uint8_t> head(DL_ENTRY_SIZE);
      EXPECT_TRUE(bstream_read_at(displist_live_pos(lists[i], *positions[i]), DL_ENTRY_SIZE, head.data())) << i;
      out.push_back(head);
    }
    return out;
  };
  const auto before = heads();
  obj_highlight(a);
  obj_erase_silent(a);
  EXPECT_EQ(heads(), before);
  for (const DL_POS& p : a->view_pos) EXPECT_EQ(p.chunk, nullptr);
  EXPECT_EQ(a->render_pos.chunk, nullptr);
  obj_destroy(a, nullptr);
}

TEST_F(DrawTest, CuttingALightsRecordsTakesItsEntryOutOfTheLightTable) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  shaded({1});
  ENT_HEADER* lights[2];
  for (int i = 0; i < 2; ++i) {
    lights[i] = in_scene(obj_alloc(OT_LIGHT));
    const D_POINT at{10.0 * i, 0, 5};
    light_init(ent_data_as<LIGHT_DATA>(lights[i]), LIGHT_POINT, &at, nullptr);
  }
  ASSERT_EQ(draw_scene_rebuild(), 1);
  ASSERT_NE(lightset_get(1), nullptr);
  ASSERT_NE(lightset_get(2), nullptr);
  draw_state.marks[1] = 0;
  EXPECT_EQ(displist_cut_object(lights[0]), 1);
  EXPECT_EQ(lightset_get(1), nullptr);
  EXPECT_FLOAT_EQ(lightset_get(2)->position[0], 10);
  // It lit the views: they are drawn again.
  EXPECT_EQ(draw_state.marks[1], 1);
  // Drawn again, it takes the freed number.
  EXPECT_EQ(obj_redraw(lights[0], 0), 1);
  ASSERT_NE(lightset_get(1), nullptr);
  EXPECT_EQ(light_table_count(lightset_get()), 2);
}

TEST_F(DrawTest, ABodysPiecesGoToTheViewsAsEdgesAndToTheRenderListAsBoxedMeshes) {
  model_seams.fsm_write_mesh = &draw_body_write_mesh;
  model_seams.fsm_write_edges = model_seams.fsm_write_edges_planes = &draw_body_write_edges;
  ASSERT_TRUE(fsm_alloc());
  const MAT4 m = model_test::shifted(10, 20, 0);
  CNTR* piece = box_piece(1, 0, {30, 20, 10});
  ENT_HEADER* b = in_scene(body({piece}, m));
  cntr_free(&piece);
  EXPECT_EQ(omod_draw_object(0x1F, b), 1);
  EXPECT_EQ(codes(&displist_state.displist5), (std::vector<int>{DL_OBJECT, DL_BOX_BEGIN, DL_MESH, DL_BOX_END}));
  EXPECT_EQ(codes(&views_state.view_array[0].display_list), (std::vector<int>{DL_OBJECT, DL_SEGMENTS}));
  // The box: where the body is, and where its piece is in its own coordinates.
  DlBox box{};
  int segments = 0;
  dl_walk(displist_state.displist5.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_BOX_BEGIN) box = dl_decode_box(payload);
    return true;
  });
  dl_walk(views_state.view_array[0].display_list.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_SEGMENTS) {
      segments = dl_decode_seggroup(payload).count;
      bstream_read(segments * DL_SEGITEM_SIZE, nullptr);
    }
    return true;
  });
  EXPECT_EQ(segments, 12);
  const double world[6] = {10, 20, 0, 40, 40, 10}, own[6] = {0, 0, 0, 30, 20, 10};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(box.a[i], world[i], 1e-6) << i;
    EXPECT_NEAR(box.b[i], own[i], 1e-6) << i;
  }
  // Played, the mesh reaches the back end in the body's colour.
  view_set_current(0);
  g_calls.clear();
  render_list_play();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'m', b->colour}}));
  fsm_tess_delete();
  fsm_free();
}

// A body read from a file older than the appearance block is marked; its
// appearance is made from its attributes when the render list records it,
// and only then; an object without an appearance is left as it is.
TEST_F(DrawTest, AnOldFilesBodyGetsItsAppearanceFromItsAttributesWhenDrawnShaded) {
  model_seams.fsm_write_mesh = &draw_body_write_mesh;
  model_seams.fsm_write_edges = model_seams.fsm_write_edges_planes = &draw_body_write_edges;
  model_seams.matlib_resolve_look_id = [](std::int32_t n) { return n + 100; };
  rend_info_defaults();
  blk_create_stores();
  attr_seams_install();
  sys_attr_defs_register(&scene_test::add_sys_attr_row);
  ASSERT_TRUE(fsm_alloc());
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    displist_state.displist5_mode = mode;
    CNTR* piece = box_piece(1, 0, {3, 2, 1});
    ENT_HEADER* b = in_scene(body({piece}));
    cntr_free(&piece);
    BFS none{};
    ASSERT_TRUE(ext_read(&none, b, 13635, 0));
    const struct {
      int which;
      double value;
    } attrs[] = {{SYS_ATTR_MATERIAL, 7}, {SYS_ATTR_TSCALE_V, 4}, {SYS_ATTR_UV_TYPE, 1}};
    for (const auto& a : attrs)
      ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[a.which], b, reinterpret_cast<const char*>(&a.value)));
    EXPECT_EQ(omod_draw_object(0x1F, b), 1);
    const auto* map = static_cast<const TEX_MAP*>(ext_list_data(b, EXT_LIST4, 0));
    const std::int32_t* material = ext_list_value(b, 0);
    if (mode == 0) {
      EXPECT_TRUE(b->flags & ENT_NO_EXT_BLOCK);
      EXPECT_EQ(material, nullptr);
      continue;
    }
    EXPECT_FALSE(b->flags & ENT_NO_EXT_BLOCK);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(*material, 107);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->scale_v, 4.0f);
    EXPECT_EQ(rend_info_of_object(b)->selector10, 1);
  }
  // A Line carries no appearance: it keeps its mark and gets no look.
  ENT_HEADER* line = in_scene(obj_alloc(OT_LINE));
  *ent_data_as<LINE_DATA>(line) = LINE_DATA{{0, 0, 0}, {1, 1, 0}};
  BFS none{};
  ASSERT_TRUE(ext_read(&none, line, 13635, 0));
  const double seven = 7;
  ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[SYS_ATTR_MATERIAL], line, reinterpret_cast<const char*>(&seven)));
  EXPECT_EQ(omod_draw_object(0x1F, line), 1);
  EXPECT_TRUE(line->flags & ENT_NO_EXT_BLOCK);
  EXPECT_EQ(ext_list_value(line, 0), nullptr);
  fsm_tess_delete();
  fsm_free();
  obj_destroy_list(&scene_state.scene_objects);
  attr_seams_remove();
  blk_free_stores();
  std::fill(std::begin(sys_attrs_state.sys_attr_defs), std::end(sys_attrs_state.sys_attr_defs), 0);
}

// Each slot of a closed body's mesh gets its material: a library look's
// colours as its own values, the object's colour from the palette's ready
// material while opaque, and as its own see-through material once the
// object's record makes it transparent.
TEST_F(DrawTest, SlotsTakeLibraryColoursOrTheirColoursMaterial) {
  CNTR* piece = box_piece(1, 0, {3, 2, 1});
  ENT_HEADER* b = in_scene(body({piece}));
  cntr_free(&piece);
  draw_seams.slot_look = [](ENT_HEADER*, int slot, float* alpha, int*, int*, float*, int*) {
    *alpha = 1;
    return slot == 1 ? 1 : 0;
  };
  draw_seams.slot_colours = [](ENT_HEADER*, int slot, SHADE_LIBRARY_MATERIAL* out) {
    if (slot != 1) return 0;
    *out = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.7f, 0.7f}, {0, 0, 0}, 20.0f, 0.0f};
    return 1;
  };
  static float transparency = 0;
  draw_seams.material_of = [](ENT_HEADER*, int, float* t, std::uint8_t*, std::uint8_t*, std::uint8_t*) {
    *t = transparency;
    return 1;
  };
  const PAL_STATE palette = pal_state;
  pal_state.pal_entries[1][0] = pal_state.pal_entries[1][1] = 0;
  pal_state.pal_entries[1][2] = 200;  // red (blue, green, red)
  const std::uint8_t slots[2] = {0, 1};
  MATERIAL_SETUP_IN in;
  in.slots = slots;
  in.slot_count = 2;
  in.colour = 1;
  in.pass = 1;
  for (const float t : {0.0f, 0.4f}) {
    SCOPED_TRACE(t);
    transparency = t;
    MATERIAL_SETUP_OUT out;
    ASSERT_EQ(material_setup(b, in, &out), 1);
    const MESH_MATERIAL& colour = *out.slot_table[0];
    const MESH_MATERIAL& library = *out.slot_table[1];
    EXPECT_EQ(colour.index, 1);
    EXPECT_EQ(colour.own_values, t > 0 ? 1 : 0);
    if (t > 0) {
      SHADE_MATERIAL want;
      shade_material_from_colour(1, &want, t);
      for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(colour.diffuse[i], want.diffuse[i]) << i;
        EXPECT_FLOAT_EQ(colour.ambient[i], want.ambient[i]) << i;
      }
      EXPECT_FLOAT_EQ(colour.ambient[0], 0.8f);  // red brought to full strength
    }
    ASSERT_EQ(library.own_values, 1);
    EXPECT_FLOAT_EQ(library.diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(library.diffuse[3], t);
    EXPECT_FLOAT_EQ(library.ambient[0], 0.4f);
    EXPECT_FLOAT_EQ(library.shininess, 20.0f);
  }
  pal_state = palette;
}

// Each edge segment a body draws carries its number in the body's edge
// table, counted on over its pieces, and a hit on that number loads the edge.
TEST_F(DrawTest, ABodysEdgeSegmentsCarryTheirNumbersInItsEdgeTable) {
  for (int mode : {0, 2}) {
    displist_state.displist5_mode = mode;
    model_seams.fsm_write_mesh = &draw_body_write_mesh;
    model_seams.fsm_write_edges = model_seams.fsm_write_edges_planes = &draw_body_write_edges;
    model_seams.fsm_view_edges = &draw_body_view_edges;
    ASSERT_TRUE(fsm_alloc());
    CNTR* first = box_piece(1, 0, {30, 20, 10});
    CNTR* second = box_piece(2, 50, {5, 5, 5});
    ENT_HEADER* b = in_scene(body({first, second}, model_test::shifted(10, 20, 0)));
    cntr_free(&first);
    cntr_free(&second);
    for (int v = 0; v < 2; ++v) displist_reset(&views_state.view_array[v].display_list);
    ASSERT_EQ(omod_draw_object(0x1F, b), 1);
    std::vector<LINE_DATA> edges;
    ASSERT_EQ(body_edge_table(b, &edges), 1);
    ASSERT_EQ(edges.size(), 24u);
    std::vector<int> tags;
    dl_walk(views_state.view_array[0].display_list.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
      if (code != DL_SEGMENTS) return true;
      for (int i = dl_decode_seggroup(payload).count; i > 0; --i) {
        std::uint8_t item[DL_SEGITEM_SIZE];
        bstream_read(DL_SEGITEM_SIZE, item);
        const DlSegItem it = dl_decode_segitem(item);
        tags.push_back(it.tag);
        if (it.tag < 1 || it.tag > static_cast<int>(edges.size())) continue;
        float a[2], c[2];
        const LINE_DATA& e = edges[static_cast<std::size_t>(it.tag - 1)];
        EXPECT_TRUE(view_project_segment_f(&views_state.view_array[0].proj, &e.start, &e.end, a, c));
        EXPECT_NEAR(a[0], it.p[0], 1e-3);
        EXPECT_NEAR(c[1], it.p[3], 1e-3);
      }
      return true;
    });
    std::vector<int> numbers(24);
    for (int i = 0; i < 24; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(tags, numbers) << mode;
    // Edge 13 is the second piece's first, in world coordinates.
    PICK_HIT hit{};
    hit.drawn = hit.top = b;
    hit.element = 13;
    ASSERT_EQ(pick_geometry_brep(&hit, b, nullptr, 0), 1);
    EXPECT_EQ(hit.geometry.kind, OT_LINE);
    const auto* line = reinterpret_cast<const LINE_DATA*>(hit.geometry.data);
    EXPECT_GE(line->start.x, 60 - 1e-6);
    for (std::int16_t bad : {0, 25, -1}) {
      hit.element = bad;
      EXPECT_EQ(pick_geometry_brep(&hit, b, nullptr, 0), 0) << bad;
    }
    fsm_tess_delete();
    fsm_free();
  }
}

TEST_F(DrawTest, PlainViewsTakeABodysEdgesAndMarkAPieceWithADefectAsASection) {
  const OBJOPS_VIEWS kept = objops_views;
  draw_fill_seams();
  displist_state.displist5_mode = 0;
  ASSERT_TRUE(fsm_alloc());
  CNTR* sound = box_piece(1, 0, {30, 20, 10});
  // The second face's corners lie on one line: its plane vanishes.
  CNTR* faulty = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
                                        {{1, 2, 3, 4}, {5, 6, 7}}, CNTR_TYPE_NO_PLANES);
  for (int e = 1; e <= faulty->ne; ++e) faulty->edges[e].flags = CNTR_EDGE_SHARP;
  ENT_HEADER* a = in_scene(body({sound}));
  ENT_HEADER* b = in_scene(body({faulty}));
  cntr_free(&sound);
  cntr_free(&faulty);
  const std::vector<int> plain{DL_OBJECT, DL_SEGMENTS},
      marked{DL_OBJECT, DL_SECTION, DL_SEGMENTS, DL_SECTION};
  for (ENT_HEADER* e : {a, b}) {
    for (int v = 0; v < 2; ++v) displist_reset(&views_state.view_array[v].display_list);
    EXPECT_EQ(omod_draw_object(0x1F, e), 1);
    for (int v = 0; v < 2; ++v)
      EXPECT_EQ(codes(&views_state.view_array[v].display_list), e == a ? plain : marked) << v;
    EXPECT_TRUE(codes(&displist_state.displist5).empty());
  }
  // The marks open and close the section.
  std::vector<int> marks;
  dl_walk(views_state.view_array[0].display_list.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_SECTION) marks.push_back(payload[0]);
    if (code == DL_SEGMENTS) bstream_read(dl_decode_seggroup(payload).count * DL_SEGITEM_SIZE, nullptr);
    return true;
  });
  EXPECT_EQ(marks, (std::vector<int>{0, 1}));
  fsm_free();
  objops_views = kept;
}

TEST_F(DrawTest, ABreakHandsTheRestToThePlainRedrawOrStopsWhenQuiet) {
  std::vector<ENT_HEADER*> drawn_plainly;
  static std::vector<ENT_HEADER*>* plain;
  plain = &drawn_plainly;
  draw_seams.plain_redraw = [](ENT_HEADER* e) { plain->push_back(e); };
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* b = in_scene(line({0, 0, 0}, {2, 0, 0}));
  ENT_HEADER* c = in_scene(line({0, 0, 0}, {3, 0, 0}));
  g_break_at = 2;  // while drawing b
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, a, 0), 1);
  EXPECT_EQ(drawn_plainly, (std::vector<ENT_HEADER*>{b, c}));
  drawn_plainly.clear();
  g_polls = 0;
  draw_state.quiet = 1;
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, a, 0), 0);
  EXPECT_TRUE(drawn_plainly.empty());
  g_polls = 0;
  g_break_at = 1;
  draw_state.cancelled = 0;
  EXPECT_EQ(omod_draw_object(0x1F, a), 2);
}

TEST_F(DrawTest, AMeshDefectIsReportedAndNamedInDebugMode) {
  ASSERT_TRUE(fsm_alloc());
  CNTR* r = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
                                   {{1, 2, 3, 4}, {5, 6, 7}}, CNTR_TYPE_NO_PLANES);
  for (int debug : {0, 1}) {
    app_state.diag_mode = debug;
    lines().clear();
    fsm_errors_clear();
    FSM_CONTEXT ctx{};
    ctx.render_mode = 2;
    ctx.draw_flags = CNTR_EDGE_SHARP;
    ctx.piece = r;
    ASSERT_EQ(fsm_draw_piece(&ctx), 1);
    const FSM_ERRORS e = fsm_errors_get();
    std::vector<std::string> wanted;
    if (debug) {
      const std::pair<const char*, std::uint32_t> counts[] = {
          {"BAD LENGTH: ", e.bad_length}, {"BAD INDEX: ", e.bad_index}, {"BAD PLANE: ", e.bad_plane}, {"BAD TRI: ", e.bad_tri}};
      for (const auto& [label, n] : counts)
        if (n) wanted.push_back(label + std::to_string(n));
      ASSERT_FALSE(wanted.empty());
    }
    const std::string message = txt_load(MSG_DRAW_MESH_ERRORS), text = txt_load(TXT_DRAW_BAD_OBJECTS);
    wanted.push_back(message + ": " + text);
    obj_report_mesh_errors();
    EXPECT_EQ(lines(), wanted) << debug;
  }
  // Off-screen drawing keeps quiet.
  lines().clear();
  draw_state.offscreen = 1;
  obj_report_mesh_errors();
  EXPECT_TRUE(lines().empty());
  fsm_tess_delete();
  cntr_free(&r);
  fsm_free();
}

// --- Playing the render list ---

// A list written by hand: an object's header, then its records.
void object(ENT_HEADER* e, std::uint8_t colour, std::uint16_t flags, int type = OT_BREP) {
  std::uint8_t p[16];
  dl_encode_object(DlObject{e, type, colour, 0, flags}, p);
  dl_put_record(&displist_state.displist5, DL_OBJECT, p);
}
void empty_mesh() {
  const std::uint8_t p[15] = {};
  dl_put_record(&displist_state.displist5, DL_MESH, p);
}
void line3() {
  const float s[6] = {0, 0, 0, 1, 1, 1};
  std::uint8_t p[24];
  dl_encode_line3(s, p);
  dl_put_record(&displist_state.displist5, DL_LINE3, p);
}
void point3(std::int32_t code) {
  std::uint8_t p[16];
  dl_encode_point3(DlPoint3{code, {0, 0, 0}}, p);
  dl_put_record(&displist_state.displist5, DL_POINT3, p);
}
void line_set(std::uint8_t kind) {
  std::uint8_t p[5];
  dl_encode_lineset(DlLineSet{kind, 2, 1}, p);
  dl_put_record(&displist_state.displist5, DL_LINE_SET, p);
  const float points[6] = {0, 0, 0, 1, 0, 0};
  const std::uint16_t pair[2] = {0, 1};
  bstream_write(&displist_state.displist5, sizeof points, points);
  bstream_write(&displist_state.displist5, sizeof pair, pair);
}

TEST_F(DrawTest, TransparentObjectsPlayFarthestFirstInTwoPassesAfterTheOpaqueOnes) {
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  for (std::uint8_t colour : {1, 2, 3, 4}) {
    object(e, colour, 0);
    empty_mesh();
  }
  g_transparent = {{2, 100}, {4, 900}, {3, 500}};
  view_set_current(0);
  render_list_play();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'m', 1}, {'m', 2}, {'m', 3}, {'m', 4},
                                        {'t', 1}, {'T', 4}, {'T', 3}, {'T', 2},
                                        {'t', 2}, {'T', 4}, {'T', 3}, {'T', 2},
                                        {'t', 0}}));
  // Batches see the transparent objects on display and mark every view.
  shaded({0});
  view_redraw_begin();
  EXPECT_EQ(draw_state.marks[3], 1);
  view_redraw_end();
  obj_destroy(e, nullptr);
}

TEST_F(DrawTest, SkipAndOutlineBitsFollowTheViewsExclusionFlag) {
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  struct Case {
    std::uint16_t flags;
    bool v, include;
    char drawn;  // m mesh, o outline (segments), 0 nothing
  } cases[] = {
      {0x04, true, false, 0},     {0x04, false, false, 'm'}, {0x08, false, false, 0},    {0x08, true, false, 'm'},
      {0x100, false, false, 0},   {0x100, false, true, 'm'}, {0x01, true, false, 'l'},   {0x01, false, false, 'm'},
      {0x02, false, false, 'l'},  {0x02, true, false, 'm'},
  };
  for (const Case& c : cases) {
    bstream_free(&displist_state.displist5);
    object(e, 5, c.flags);
    empty_mesh();
    views_state.view_array[0].flags = c.v ? VIEW_GL_MODE1 : 0;
    view_set_current(0);
    draw_state.include_hidden = c.include;
    g_calls.clear();
    render_list_play();
    if (c.drawn)
      EXPECT_EQ(g_calls, (std::vector<Call>{{c.drawn, c.drawn == 'l' ? 0 : 5}}))
          << c.flags << ' ' << c.v;
    else
      EXPECT_TRUE(g_calls.empty()) << c.flags << ' ' << c.v;
  }
  draw_state.include_hidden = 0;
  obj_destroy(e, nullptr);
}

TEST_F(DrawTest, PictureFiltersLeaveOutWiresOrLights) {
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  object(e, 5, 0, OT_LINE);
  line3();
  line_set(0);
  line_set(DL_LINES_LIGHT_SYMBOL);
  point3(3);
  point3(7000);
  static int options_seen;
  draw_ops.render_picture = [](PIC_REQUEST* r) {
    options_seen = draw_state.wire_filter * 4 + draw_state.light_filter * 2;
    render_list_play();
    *r->out_width = 10;
    *r->out_height = 20;
    return 1;
  };
  struct Case {
    int options;
    std::vector<Call> calls;
  } cases[] = {
      {0, {{'l', 1}, {'l', 1}, {'l', 1}, {'k', 3}, {'k', 7}}},
      {4, {{'l', 1}, {'k', 7}}},            // wires out: the light's symbol and marker stay
      {2, {{'l', 1}, {'l', 1}, {'k', 3}}},  // lights out
  };
  for (const Case& c : cases) {
    g_calls.clear();
    int w = 0, h = 0;
    PIC_REQUEST request{};
    request.out_width = &w;
    request.out_height = &h;
    EXPECT_EQ(render_picture(&request, 10, 20, c.options), 1);
    EXPECT_EQ(options_seen, c.options);
    EXPECT_EQ(g_calls, c.calls) << c.options;
  }
  int w = 0, h = 0;
  PIC_REQUEST request{};
  request.out_width = &w;
  request.out_height = &h;
  EXPECT_EQ(render_picture(&request, 10, 30, 0), -1);
  draw_ops.render_picture = [](PIC_REQUEST*) { return 0; };
  EXPECT_EQ(render_picture(&request, 10, 20, 0), 0);
  EXPECT_EQ(draw_state.wire_filter + draw_state.light_filter, 0);
  obj_destroy(e, nullptr);
}

TEST_F(DrawTest, ABrokenRecordEndsThePassOnceAndTheNextPassReadsAgain) {
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  object(e, 5, 0, OT_LINE);
  line3();
  const std::uint8_t broken = 30;
  bstream_write(&displist_state.displist5, 1, &broken);
  line3();
  for (int pass = 0; pass < 2; ++pass) {
    lines().clear();
    g_calls.clear();
    EXPECT_EQ(render_list_play(), 0);
    EXPECT_EQ(g_calls.front(), (Call{'l', 1}));
    EXPECT_EQ(lines().size(), 1u);
  }
  obj_destroy(e, nullptr);
}

// A mesh too large for the read buffer is stepped over, not drawn as the
// mesh read before it.
TEST_F(DrawTest, AMeshTooLargeToReadIsNotDrawn) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line({0, 0, 0}, {2, 0, 0});
  object(a, 5, 0);
  empty_mesh();
  object(b, 6, 0);
  const DlMesh big{0, DL_MESH_MAX_POSITIONS + 1, 0, 0, 0, 0, 0, 0};
  std::uint8_t p[15];
  dl_encode_mesh(big, p);
  dl_put_record(&displist_state.displist5, DL_MESH, p);
  const std::vector<std::uint8_t> trailing(static_cast<std::size_t>(dl_mesh_trailing(big)));
  bstream_write(&displist_state.displist5, static_cast<std::int32_t>(trailing.size()), trailing.data());
  line3();
  EXPECT_EQ(render_list_play(), 1);
  EXPECT_EQ(g_calls, (std::vector<Call>{{'m', 5}, {'l', 1}}));
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
}

// A negative segment count is a broken record: the pass ends there.
TEST_F(DrawTest, ANegativeSegmentCountEndsThePass) {
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  object(e, 5, 0, OT_LINE);
  line3();
  std::uint8_t p[18];
  dl_encode_seggroup(DlSegGroup{{0, 0, 1, 1}, -1}, p);
  dl_put_record(&displist_state.displist5, DL_SEGMENTS, p);
  line3();
  const int errors = draw_state.play_errors;
  EXPECT_EQ(render_list_play(), 0);
  EXPECT_EQ(draw_state.play_errors, errors + 1);
  EXPECT_EQ(lines().size(), 1u);
  obj_destroy(e, nullptr);
}

TEST_F(DrawTest, PickingKeepsTheNearestHitFirstAmongObjectsOfTheTypeSet) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line({0, 0, 0}, {2, 0, 0});
  ENT_HEADER* c = line({0, 0, 0}, {3, 0, 0});
  // Colour n: hit at depth 100 n, but colour 3 is missed.
  static int drawn_colour;
  draw_ops.pick_begin = [] { drawn_colour = -1; };
  draw_ops.draw_mesh = [] { drawn_colour = mesh_batch.own_colour; };
  draw_ops.pick_end = [](std::uint32_t* depth) {
    *depth = static_cast<std::uint32_t>(100 * drawn_colour);
    return drawn_colour > 0 && drawn_colour != 3 ? 1 : 0;
  };
  const std::pair<ENT_HEADER*, int> objects[] = {{a, 4}, {b, 2}, {c, 3}, {a, 5}};
  for (const auto& [e, colour] : objects) {
    object(e, static_cast<std::uint8_t>(colour), 0, colour == 5 ? OT_LINE : OT_BREP);
    empty_mesh();
  }
  OMOD_TYPESET bodies{};
  typeset_add(&bodies, OT_BREP);
  render_pick(&bodies);
  ASSERT_EQ(pick_count(), 2);
  EXPECT_EQ(pick_get(0).top, b);
  EXPECT_EQ(pick_get(0).key, 200u);
  EXPECT_EQ(pick_get(1).top, a);
  EXPECT_EQ(pick_get(5).top, nullptr);
  for (ENT_HEADER* e : {a, b, c}) obj_destroy(e, nullptr);
}

// --- Materials ---

// --- What the program's start-up joins the drawing to ---

// A break latched by redraw control (a waiting hover move, a splitter drag)
// stops a quiet list drawing before its first object.
TEST_F(DrawTest, RedrawControlsBreakStopsAListDrawing) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ENT_HEADER* a = in_scene(line({0, 0, 0}, {1, 0, 0}));
  redraw_state = REDRAW_STATE{};
  redraw_state.break_latched = 1;
  draw_state.quiet = 1;
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, a, 0), 0);
  EXPECT_EQ(codes(&displist_state.displist5), std::vector<int>{});
  redraw_state = REDRAW_STATE{};
  draw_state.cancelled = 0;
  EXPECT_EQ(obj_list_redraw0(&scene_state.scene_objects, a, 0), 1);
  EXPECT_EQ(codes(&displist_state.displist5), (std::vector<int>{DL_OBJECT, DL_LINE3}));
}

// Screen.bHlTypeStrong 2 draws a body's edges in Screen.ClrIdxHlStrong, 3 in
// the body's colour, 0 never.
TEST_F(DrawTest, TheStrongHighlightSettingDrawsMeshEdgesInItsColour) {
  const DrawSeamsKept kept;
  const std::uint8_t saved_type = reg_settings.reg_screen_highlight_strong,
                     saved_colour = reg_settings.reg_screen_highlight_strong_colour;
  draw_fill_seams();
  ASSERT_TRUE(fsm_alloc());
  CNTR* piece = box_piece(1, 0, {30, 20, 10});
  ENT_HEADER* b = in_scene(body({piece}, model_test::shifted(0, 0, 0)));
  cntr_free(&piece);
  ASSERT_EQ(omod_draw_object(0x1F, b), 1);
  static std::vector<int> edges;
  edges.clear();
  draw_ops.draw_mesh = [] { edges.push_back(mesh_batch.edges_wanted ? mesh_batch.edge_colour : -1); };
  view_set_current(0);
  reg_settings.reg_screen_highlight_strong_colour = 33;
  for (const std::uint8_t type : {2, 3, 0}) {
    reg_settings.reg_screen_highlight_strong = type;
    render_list_play();
  }
  EXPECT_EQ(edges, (std::vector<int>{33, b->colour, -1}));
  reg_settings.reg_screen_highlight_strong = saved_type;
  reg_settings.reg_screen_highlight_strong_colour = saved_colour;
  fsm_tess_delete();
  fsm_free();
}

// The size order keeps positions in the render list: a compaction, which may
// move them, makes the next sorted play order the list afresh.
TEST_F(DrawTest, ACompactionMakesTheSizeOrderStale) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  const auto boxed = [&](std::uint8_t colour, double size) {
    object(e, colour, 0);
    DlBox box{};
    for (int i = 0; i < 3; ++i) box.a[3 + i] = box.b[3 + i] = size;
    std::uint8_t p[96];
    dl_encode_box(box, p);
    dl_put_record(&displist_state.displist5, DL_BOX_BEGIN, p);
    empty_mesh();
    const std::uint8_t zero = 0;
    dl_put_record(&displist_state.displist5, DL_BOX_END, &zero);
  };
  boxed(5, 1);
  view_set_current(0);
  ASSERT_EQ(render_list_sort(), 1);
  boxed(6, 2);
  ASSERT_EQ(displist_compact(&displist_state.displist5, VIEW_COUNT), 1);
  g_calls.clear();
  render_list_play_sorted();
  EXPECT_EQ(g_calls, (std::vector<Call>{{'m', 6}, {'m', 5}}));
  obj_destroy(e, nullptr);
}

// Suppressed object drawing keeps the screen's batches shut.
TEST_F(DrawTest, SuppressedDrawingOpensNoScreenBatch) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ASSERT_EQ(pic_alloc(10, 10), 1);
  draw_state.suppressed = 1;
  EXPECT_EQ(draw_batch_begin(), 0);
  EXPECT_EQ(screen_maps.batch_depth, 0);
  draw_state.suppressed = 0;
  EXPECT_EQ(draw_batch_begin(), 1);
  draw_batch_end();
  pic_free();
}

TEST(TextureRules, ScalesOffsetsAndTurnsByModeOffsetModeAndRotation) {
  const double box[6] = {1, 2, 3, 11, 4, 7};  // 10 x 2 x 4: x·z the largest product → plane 1
  const float bounds[4] = {0.25f, 0.5f, 2.25f, 4.5f};
  const float offset[2] = {0.1f, 0.2f};
  struct Case {
    int m, k;
    float su, sv, rotation;
    int code;
    float e, f, u, v;
  } cases[] = {
      {0, 0, 2, 4, 0, 0, 1.f / 256, 1.f / 512, 0.1f + 3, 0.2f + 5},  // pixels per unit; offsets added
      {4, 0, 2, 4, 0, 0, 1.f / 256, 1.f / 512, 0.1f + 3, 0.2f + 5},
      {1, 1, 2, -4, 0, 0, 0.5f, -0.25f, -0.25f, -0.5f},              // signs over the bounds' sizes
      {1, 1, 0, 0, 90, 0, 0.25f, 0.5f, -0.25f, -0.5f},               // a quarter turn swaps them
      {1, 1, 1, 1, -120, 0, 0.25f, 0.5f, -0.25f, -0.5f},
      {1, 1, 1, 1, 270, 0, -0.25f, 0.5f, -0.25f, -0.5f},             // three quarters: (-F, E)
      {1, 1, 1, 1, -300, 0, -0.25f, 0.5f, -0.25f, -0.5f},
      {1, 1, 1, 1, 181, 0, 0.5f, 0.25f, -0.25f, -0.5f},              // just past the half turn: unchanged
      {2, 2, 1, 1, 0, 3, 0.5f, 0.25f, -2, -3},                       // plane 3: y and z
      {2, 2, 1, 1, 0, 6, 0.1f, 0.5f, -1, -2},                       // plane 6: x and y
      {2, 2, 1, 1, 0, 9, 0.5f, 0.25f, -0.25f, -0.5f},                // no plane: the bounds
      {3, 3, 1, 1, 0, 6, 0.1f, 0.25f, -1, -3},                        // the box chooses plane 1
  };
  for (const Case& c : cases) {
    TEX_MAPPING map;
    map.m = c.m, map.k = c.k, map.su = c.su, map.sv = c.sv, map.ou = 3, map.ov = 5, map.rotation = c.rotation;
    float out[4];
    tex_transform(map, box, bounds, 128, 128, offset, c.code, out);
    const float want[4] = {c.e, c.f, c.u, c.v};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << "m " << c.m << " k " << c.k << " rho " << c.rotation << " #" << i;
  }
  const double tall[6] = {0, 0, 0, 1, 10, 10}, flat[6] = {0, 0, 0, 10, 10, 1};
  EXPECT_EQ(tex_box_plane(box), 1);
  EXPECT_EQ(tex_box_plane(tall), 3);
  EXPECT_EQ(tex_box_plane(flat), 5);
}

TEST(TextureRules, TheMappingRecordIsReadAtItsOffsets) {
  std::uint8_t r[25] = {};
  r[3] = 2, r[4] = 3;
  const float values[5] = {1.5f, 2.5f, 3.5f, 4.5f, 90};
  std::memcpy(r + 5, values, sizeof values);
  const TEX_MAPPING m = tex_mapping_read(r);
  EXPECT_EQ(m.m, 2);
  EXPECT_EQ(m.k, 3);
  EXPECT_EQ(m.su, 1.5f);
  EXPECT_EQ(m.ov, 4.5f);
  EXPECT_EQ(m.rotation, 90);
}

TEST(EdgePass, TheSettingOrTheMaterialChoosesItsColour) {
  struct Case {
    int setting, mode;
    int colour;
  } cases[] = {{0, 1, -1}, {2, 0, 9}, {3, 0, 4}, {1, 0, -1}, {1, 1, 4}, {1, 2, 6}, {1, 3, 11}, {5, 7, 11}, {-1, 2, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(draw_edge_pass_colour(c.setting, 9, 4, 6, static_cast<std::uint8_t>(c.mode), 11), c.colour)
        << c.setting << ' ' << c.mode;
}

// A camera is part of its views' picture: a view drawn again shows it again
// over the background, in the camera colour, as long as the camera display
// is on; a camera out of use or a view that is not redrawn shows none.
TEST_F(DrawTest, ACameraIsDrawnAgainWhenItsViewIsRepainted) {
  const DrawSeamsKept kept;
  const CAMERA_SETTINGS kept_settings = camera_settings;
  draw_fill_seams();
  ASSERT_EQ(pic_alloc(100, 100), 1);
  for (int v = 0; v < 2; ++v) {
    VP2_MAP& m = views_state.view_array[v].proj.window;
    vp2_set_device_rect(&m, 0, 0, 99, 99);
    vp2_set_world_window(&m, 0, 0, 100, 100);
    views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN;
  }
  camera_store_clear();
  VIEW_CAMERA& c = camera_store.cameras[1];
  const D_POINT eye{10, 50, 0}, target{90, 50, 0};
  ASSERT_EQ(viewdef_init(&c, &eye, &target, 0), 1);
  c.flags |= CAMERA_IN_USE;
  camera_store.camera_count = 1;
  const auto count = [](int colour) {
    return std::count(screen_maps.screen_map, screen_maps.screen_map + screen_maps.map_size, colour);
  };
  const int colour = camera_store.colour;
  struct Case {
    int shown;
    bool in_use;
  } const cases[] = {{1, true}, {1, true}, {0, true}, {1, false}};
  for (const Case& k : cases) {
    camera_settings.camera_shown = k.shown;
    c.flags = static_cast<std::uint8_t>(k.in_use ? (c.flags | CAMERA_IN_USE) : (c.flags & ~CAMERA_IN_USE));
    pic_clear(0);
    view_redraw_one(0);
    if (k.shown && k.in_use) {
      EXPECT_GE(count(colour), 79) << k.shown << k.in_use;  // the segment and its markers
    } else {
      EXPECT_EQ(count(colour), 0) << k.shown << k.in_use;
    }
  }
  camera_settings = kept_settings;
  camera_store_clear();
  pic_free();
}

}  // namespace
