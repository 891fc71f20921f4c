// rectangle and polygon typed at the command prompt: the Path of Lines each
// leaves with its parametric record, the forms and modes, the refusals that
// ask again, the rebuilding routines, and the rubber bands they draw with.
#include "commands/modelling/rect_polygon.h"

#include <cmath>

#include "commands/modelling/cons_preview.h"
#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/curve_ends.h"
#include "geom/model/path_joints.h"
#include "input/anchors.h"
#include "macro/line_reader.h"
#include "render/views/view_coords.h"
#include "ui/prompts/rubber_draw.h"

namespace {

using macro_test::Feed;
using macro_test::said;

using modelling_test::ModellingTest;
using macro_test::Feed;
using macro_test::said;

class RectPolygonTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    modelling_state.polygon_sides = 6;
    modelling_state.polygon_mode = 0;
  }
  void TearDown() override {
    modelling_state.polygon_sides = 6;
    modelling_state.polygon_mode = 0;
    ModellingTest::TearDown();
  }
  void fresh_scene(D_POINT last = {0, 0, 0}) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    inp_point_state.last_point = last;
    shown();
  }
  static void answer(const std::vector<std::string>& lines) {
    Feed feed({});
    macro_test::g_feed = lines;
    mac_cmd_loop();
  }
  // The one Path of the scene and its Lines' end points.
  static ENT_HEADER* the_path(std::vector<LINE_DATA>* lines) {
    const auto paths = scene_of(OT_PATH);
    if (paths.size() != 1) return nullptr;
    for (ENT_HEADER* e = ent_data_as<PATH_DATA>(paths[0])->members.first; e; e = e->links[0].next) {
      EXPECT_EQ(e->type, OT_LINE);
      EXPECT_EQ(e->owner, paths[0]);
      lines->push_back(*ent_data_as<LINE_DATA>(e));
    }
    return paths[0];
  }
  static void expect_point(const D_POINT& got, const D_POINT& want, const std::string& what, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
  }
  // The outline's corners: each Line starts where the one before ends.
  static void expect_outline(const std::vector<LINE_DATA>& lines, const std::vector<D_POINT>& corners,
                             const std::string& what) {
    ASSERT_EQ(lines.size(), corners.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      expect_point(lines[i].start, corners[i], what + " start " + std::to_string(i));
      expect_point(lines[i].end, corners[(i + 1) % corners.size()], what + " end " + std::to_string(i));
    }
  }
  static D_POINT cursor_at(const D_POINT& world, std::int16_t* sx, std::int16_t* sy) {
    view_project_point(&world, sx, sy);
    D_POINT p;
    cursor_model_point(*sx, *sy, &p);
    return p;
  }
};

TEST_F(RectPolygonTest, RectangleByTwoCornersAndByThreePoints) {
  struct Case {
    std::vector<std::string> lines;
    D_POINT last;
    std::vector<D_POINT> corners;
    double first, second;
    int refusals;  // 5114 shown before the accepted answer
  };
  const std::vector<Case> cases = {
      {{"rectangle 10,20,0 110,70,0"}, {0, 0, 0}, {{10, 20, 0}, {110, 20, 0}, {110, 70, 0}, {10, 70, 0}}, 100, 50, 0},
      // Corners the other way round: the Lines still follow P, (W.x, P.y), W, (P.x, W.y).
      {{"rectangle 5,5,0 -5,-15,0"}, {0, 0, 0}, {{5, 5, 0}, {-5, 5, 0}, {-5, -15, 0}, {5, -15, 0}}, 10, 20, 0},
      // Enter at the first prompt takes the last point; the form stays two corners.
      {{"rectangle ,,", "13,9,0"}, {3, 4, 0}, {{3, 4, 0}, {13, 4, 0}, {13, 9, 0}, {3, 9, 0}}, 10, 5, 0},
      // A corner equal to the first, and one on a line with it along an axis, are refused.
      {{"rectangle 0,0,0 0,0,0", "0,5,0", "4,0,0", "2,3,0"}, {0, 0, 0},
       {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, 2, 3, 3},
      // Three points: the side from the first to the second, moved through the third on its side.
      {{"rectangle 3points 0,0,0 10,0,0 4,-3,0"}, {0, 0, 0},
       {{0, 0, 0}, {10, 0, 0}, {10, -3, 0}, {0, -3, 0}}, 10, 3, 0},
      {{"rectangle 3points 1,1,0 1,5,0 7,2,0"}, {0, 0, 0}, {{1, 1, 0}, {1, 5, 0}, {7, 5, 0}, {7, 1, 0}}, 4, 6, 0},
      // A second point equal to the first, or a third on the side's line, leaves no rectangle: asked again.
      {{"rectangle 3points 2,2,0 2,2,0", "12,2,0 20,2,0", "5,4,0"}, {0, 0, 0},
       {{2, 2, 0}, {12, 2, 0}, {12, 4, 0}, {2, 4, 0}}, 10, 2, 2},
  };
  for (const Case& c : cases) {
    const std::string& what = c.lines[0];
    fresh_scene(c.last);
    answer(c.lines);
    std::vector<LINE_DATA> lines;
    ENT_HEADER* path = the_path(&lines);
    ASSERT_NE(path, nullptr) << what;
    expect_outline(lines, c.corners, what);
    const auto* record = reinterpret_cast<const RECT_PARAM*>(path->blob);
    ASSERT_NE(record, nullptr) << what;
    EXPECT_EQ(record->length, 18) << what;
    EXPECT_EQ(record->kind, 400) << what;
    EXPECT_NEAR(record->first, c.first, 1e-9) << what;
    EXPECT_NEAR(record->second, c.second, 1e-9) << what;
    const auto* data = ent_data_as<PATH_DATA>(path);
    EXPECT_EQ(data->path_flags, 1) << what;
    const int closed_simple = int{ENT2_PATH_CLOSED} | int{CURVE_SIMPLE};
    EXPECT_EQ(path->flags2 & closed_simple, closed_simple) << what;
    EXPECT_NEAR(data->box[1].x - data->box[0].x, std::fabs(c.corners[2].x - c.corners[0].x), 1e-9) << what;
    EXPECT_EQ(undo_count(), 1) << what;
    const auto said_lines = shown();
    EXPECT_EQ(said_lines, std::vector<std::string>(c.refusals, said(13001, txt_load(5114)))) << what;
  }
  // Undone, the scene is empty again.
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 0);
}

TEST_F(RectPolygonTest, StoppedOrCancelledLeavesNothingAndGivesTheContextBack) {
  std::uint16_t outer_words[1] = {7};
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"rectangle 0,0,0 cancel"}, {"rectangle 3points 0,0,0 10,0,0 cancel"},
        {"polygon 0,0,0 cancel"}, {"rectangle 0,0,0 0,0,0\n"}}) {
    fresh_scene();
    cons_state.cons_ctx = CONS_CTX{};
    cons_state.cons_ctx.mode = outer_words;
    cons_state.cons_first_draw = 0;
    if (lines[0].back() == '\n') {
      // Inside a macro the refusal stops the command.
      run(lines[0]);
    } else {
      answer(lines);
    }
    EXPECT_EQ(scene_count(), 0) << lines[0];
    EXPECT_EQ(undo_count(), 0) << lines[0];
    EXPECT_EQ(cons_state.cons_ctx.mode, outer_words) << lines[0];
    EXPECT_EQ(cons_state.cons_first_draw, 0) << lines[0];
  }
  cons_state.cons_ctx = CONS_CTX{};
}

TEST_F(RectPolygonTest, TheDialogueGuardCancelsItsStepAndGivesTheContextBackOnAThrow) {
  fresh_scene();
  std::uint16_t outer_words[1] = {7};
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_ctx.mode = outer_words;
  cons_state.cons_first_draw = 0;
  try {
    ModcmdDialogue dialogue;
    EXPECT_EQ(cons_state.cons_ctx.mode, nullptr);
    EXPECT_EQ(cons_state.cons_first_draw, 1);
    dialogue.begin(1037);
    const D_POINT a{0, 0, 0}, b{5, 0, 0}, c{0, 5, 0};
    ENT_HEADER* path = rect_path_build(2, 3, &a, &b, &c, 1);
    ASSERT_NE(path, nullptr);
    obj_add_to_scene(path);
    undo_note_added(path);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(cons_state.cons_ctx.mode, outer_words);
  EXPECT_EQ(cons_state.cons_first_draw, 0);
  cons_state.cons_ctx = CONS_CTX{};
}

TEST_F(RectPolygonTest, PolygonByVertexOrSideMiddleWithTheRememberedSidesAndMode) {
  struct Case {
    std::vector<std::string> lines;
    int sides;
    double radius;
    D_POINT first_vertex;
    std::vector<std::string> said_lines = {};  // refusals before the accepted answers
  };
  const double r3 = 2 * 5.0;  // n = 3, side middle at h = 5: the circumradius is 2h
  const std::vector<Case> cases = {
      {{"polygon 0,0,0 10,0,0"}, 6, 10, {10, 0, 0}},
      {{"polygon 1,2,0 1,9,0"}, 6, 7, {1, 9, 0}},
      // The sides asked at the centre, side-middle mode at the point.
      {{"polygon side 3 0,0,0 inside 5,0,0"}, 3, r3, {5, 5 * std::tan(M_PI / 3), 0}},
      // Remembered: three sides, side-middle mode; back to vertices, then four sides.
      {{"polygon 0,0,0 outside side 4 0,3,0"}, 4, 3, {0, 3, 0}},
      // The point on the centre is refused and asked again.
      {{"polygon 0,0,0 0,0,0", "2,0,0"}, 4, 2, {2, 0, 0}, {said(13001, txt_load(12607))}},
      // Sides outside 3..1024 are refused and asked again.
      {{"polygon side 2", "1025", "8 0,0,0 3,0,0"}, 8, 3, {3, 0, 0}, {said(12669), said(12669)}},
  };
  for (const Case& c : cases) {
    const std::string& what = c.lines[0];
    fresh_scene();
    answer(c.lines);
    std::vector<LINE_DATA> lines;
    ENT_HEADER* path = the_path(&lines);
    ASSERT_NE(path, nullptr) << what;
    ASSERT_EQ(static_cast<int>(lines.size()), c.sides) << what;
    expect_point(lines[0].start, c.first_vertex, what);
    const auto* record = reinterpret_cast<const POLYGON_PARAM*>(path->blob);
    ASSERT_NE(record, nullptr) << what;
    EXPECT_EQ(record->length, 18) << what;
    EXPECT_EQ(record->kind, 401) << what;
    EXPECT_EQ(record->sides, c.sides) << what;
    EXPECT_NEAR(record->radius, c.radius, 1e-9) << what;
    EXPECT_EQ(ent_data_as<PATH_DATA>(path)->path_flags, 2) << what;
    // Every vertex at the radius, every side as long as the first.
    const double side = vec3_distance(&lines[0].start, &lines[0].end);
    D_POINT centre = inp_point_state.last_point;
    for (const LINE_DATA& l : lines) {
      EXPECT_NEAR(vec3_distance(&l.start, &centre), c.radius, 1e-9) << what;
      EXPECT_NEAR(vec3_distance(&l.start, &l.end), side, 1e-9) << what;
    }
    EXPECT_EQ(modelling_state.polygon_sides, c.sides) << what;
    EXPECT_EQ(undo_count(), 1) << what;
    EXPECT_EQ(shown(), c.said_lines) << what;
  }
  EXPECT_EQ(modelling_state.polygon_mode, 0);
}

// The preview while the point is asked: drawn through the reader when it is
// asked for a line, as a cursor move would.
struct PreviewSeen {
  std::vector<int> sides;
  std::vector<std::vector<D_POINT>> vertices;
};
PreviewSeen g_preview_seen;
std::int16_t g_cursor_x = 0, g_cursor_y = 0;

int reader_with_preview(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* dflt,
                        ReqLineFn fn, int mode) {
  if (cons_state.cons_ctx.mode && cons_state.cons_ctx.direction &&
      std::string(prompt).find(txt_load(15616)) != std::string::npos) {
    polygon_preview(g_cursor_x, g_cursor_y);
    const int n = cons_state.cons_ctx.mode[3];
    g_preview_seen.sides.push_back(n);
    g_preview_seen.vertices.emplace_back(cons_state.cons_ctx.direction + 1, cons_state.cons_ctx.direction + 1 + n);
  }
  return macro_test::fed_line(prompt, options, ints, dflt, fn, mode);
}

TEST_F(RectPolygonTest, ChangingTheSidesAtThePointRebuildsThePreview) {
  fresh_scene();
  const D_POINT cursor = cursor_at({10, 0, 0}, &g_cursor_x, &g_cursor_y);
  g_preview_seen = {};
  Feed feed({});
  macro_seams.read_line = &reader_with_preview;
  macro_test::g_feed = {"polygon 0,0,0", "side 5", "10,0,0"};
  mac_cmd_loop();
  ASSERT_EQ(g_preview_seen.sides, (std::vector<int>{6, 5}));
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& v = g_preview_seen.vertices[k];
    const int n = g_preview_seen.sides[k];
    // The cursor is the first vertex; the others turn about the centre.
    expect_point(v[0], cursor, "first vertex");
    for (int i = 0; i < n; ++i) {
      const double a = std::atan2(cursor.y, cursor.x) + 2 * M_PI * i / n;
      const double r = std::hypot(cursor.x, cursor.y);
      expect_point(v[i], {r * std::cos(a), r * std::sin(a), 0}, "vertex " + std::to_string(i), 1e-9);
    }
  }
  EXPECT_EQ(scene_of(OT_PATH).size(), 1u);
}

TEST_F(RectPolygonTest, PolygonPreviewBySideMiddleDrawsTheSquareAroundIt) {
  D_POINT points[9] = {};
  std::uint16_t words[6 * 4 + 5] = {};
  double doubles[2] = {};
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_ctx.mode = words;
  cons_state.cons_ctx.direction = points;
  cons_state.cons_ctx.measure = doubles;
  words[3] = 4;
  words[4] = 2;
  points[0] = {1, 1, 0};
  cons_state.cons_first_draw = 1;
  std::int16_t sx, sy;
  const D_POINT cursor = cursor_at({6, 1, 0}, &sx, &sy);
  polygon_preview(sx, sy);
  EXPECT_EQ(cons_state.cons_first_draw, 0);
  const double h = cursor.x - 1, e = cursor.y - 1;  // the cursor from the centre
  for (int i = 0; i < 4; ++i) {
    const D_POINT& a = points[1 + i];
    const D_POINT& b = points[1 + (i + 1) % 4];
    // Each side is twice the distance from the centre to its middle.
    const D_POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    EXPECT_NEAR(vec3_distance(&a, &b), 2 * std::hypot(h, e), 1e-9) << i;
    EXPECT_NEAR(std::hypot(mid.x - 1, mid.y - 1), std::hypot(h, e), 1e-9) << i;
  }
  // The middle of the last side (from the last vertex back to the first) is the cursor.
  const D_POINT mid{(points[4].x + points[1].x) / 2, (points[4].y + points[1].y) / 2, 0};
  expect_point(mid, {cursor.x, cursor.y, 0}, "side middle");
  cons_state.cons_ctx = CONS_CTX{};
}

TEST_F(RectPolygonTest, LineRoutinesTheBoxPreviewAndLengthsFromAPoint) {
  D_POINT foot{9, 9, 9}, a2, b2;
  const D_POINT a{1, 1, 1};
  EXPECT_EQ(point_foot_on_line(&a, &a, &a, &foot), nullptr);
  EXPECT_EQ(segment_through_point(&a, &a, &foot, &a2, &b2), 0);
  const D_POINT b{11, 1, 1}, p{4, 5, 1};
  ASSERT_NE(point_foot_on_line(&p, &a, &b, &foot), nullptr);
  expect_point(foot, {4, 1, 1}, "foot");
  ASSERT_EQ(segment_through_point(&a, &b, &p, &a2, &b2), 1);
  expect_point(a2, {1, 5, 1}, "moved start");
  expect_point(b2, {11, 5, 1}, "moved end");

  // Kind 1: only y of the second corner follows the cursor.
  const PREVIEW_FRAME outer = anchors_state.preview_frame;
  mat4_identity(&anchors_state.preview_frame.matrix);
  anchors_state.preview_frame.kind = 1;
  const D_POINT c0{0, 0, 0}, c1{10, 20, 30};
  view_slot_set(0, &c0);
  view_slot_set(1, &c1);
  cons_state.cons_first_draw = 1;
  std::int16_t sx, sy;
  const D_POINT cursor = cursor_at({50, 60, 0}, &sx, &sy);
  box_preview(sx, sy);
  expect_point(modelling_state.box_preview_state.base, c0, "base corner");
  expect_point(modelling_state.box_preview_state.drawn, {10, cursor.y, 30}, "drawn corner");
  // Kind 7: the box of the two view points swept along the frame's z by the
  // length the cursor gives (z points at the viewer: its distance from view point 0).
  double up = 1;
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_ctx.measure = &up;
  anchors_state.preview_frame.kind = 7;
  cons_state.cons_first_draw = 1;
  const D_POINT c7 = cursor_at({3, 4, 0}, &sx, &sy);
  box_preview(sx, sy);
  expect_point(modelling_state.box_preview_state.base, c0, "swept base");
  expect_point(modelling_state.box_preview_state.drawn, {10, 20, 30 + std::hypot(c7.x, c7.y)}, "swept corner");
  cons_state.cons_ctx = CONS_CTX{};
  // Kind 4: the segment between the view points moved through the cursor.
  anchors_state.preview_frame.kind = 4;
  cons_state.cons_first_draw = 1;
  const D_POINT q0{0, 0, 0}, q1{10, 0, 0};
  view_slot_set(0, &q0);
  view_slot_set(1, &q1);
  const D_POINT c4 = cursor_at({3, 7, 0}, &sx, &sy);
  box_preview(sx, sy);
  expect_point(modelling_state.box_preview_state.drawn, {10, c4.y, c4.z}, "moved corner");

  // Lengths along the preview axis from view point 0 = (1, 2, 0): along x in
  // the view's plane; along z, which points at the viewer, the distance
  // instead, the sign of kinds 5 and above turning the axis.
  const D_POINT origin{1, 2, 0};
  view_slot_set(0, &origin);
  double sign = -1;
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_ctx.measure = &sign;
  struct Case {
    int kind;
    D_POINT at;
    double length;
    D_POINT out;
  };
  for (const Case& c : {Case{0, {31, 7, 0}, 30, {31, 2, 0}}, Case{0, {-4, 2, 0}, -5, {-4, 2, 0}},
                        Case{2, {4, 6, 0}, 5, {1, 2, 5}}, Case{7, {4, 6, 0}, 5, {1, 2, -5}}}) {
    anchors_state.preview_frame.kind = static_cast<std::int16_t>(c.kind);
    D_POINT view, out;
    view_world_to_view(&c.at, &view);
    double length = 0;
    EXPECT_EQ(box_length_from_point(&view, &length, 0, &out), 1) << c.kind;
    EXPECT_NEAR(length, c.length, 1e-9) << c.kind;
    expect_point(out, c.out, "length point " + std::to_string(c.kind));
  }
  double length = 7;
  D_POINT view;
  view_world_to_view(&origin, &view);
  anchors_state.preview_frame.kind = 0;
  EXPECT_EQ(box_length_from_point(&view, &length, 0, nullptr), 0);
  EXPECT_EQ(length, 0);
  cons_state.cons_ctx = CONS_CTX{};
  anchors_state.preview_frame = outer;
}

TEST_F(RectPolygonTest, RebuildsMakeThePathsInTheFrameOfThreePoints) {
  fresh_scene();
  const D_POINT o{1, 2, 3}, on_x{1, 2, 10}, in_plane{1, 5, 3};  // x along z, y along y
  ENT_HEADER* rect = rect_path_build(4, 6, &o, &on_x, &in_plane, 5);
  ASSERT_NE(rect, nullptr);
  std::vector<LINE_DATA> lines;
  for (ENT_HEADER* e = ent_data_as<PATH_DATA>(rect)->members.first; e; e = e->links[0].next) {
    lines.push_back(*ent_data_as<LINE_DATA>(e));
    EXPECT_EQ(e->colour, 5);
  }
  // (0,0), (0,a), (b,a), (b,0) in the frame.
  expect_outline(lines, {{1, 2, 3}, {1, 6, 3}, {1, 6, 9}, {1, 2, 9}}, "rectangle");
  const auto* rr = reinterpret_cast<const RECT_PARAM*>(rect->blob);
  EXPECT_EQ(rr->kind, 400);
  EXPECT_EQ(double{rr->first}, 4);  // copied: the record is packed
  EXPECT_EQ(double{rr->second}, 6);
  EXPECT_EQ(ent_data_as<PATH_DATA>(rect)->path_flags, 1);

  ENT_HEADER* poly = polygon_path_build(5, 2, &o, &on_x, &in_plane, 5);
  ASSERT_NE(poly, nullptr);
  int count = 0;
  for (ENT_HEADER* e = ent_data_as<PATH_DATA>(poly)->members.first; e; e = e->links[0].next, ++count) {
    const auto* l = ent_data_as<LINE_DATA>(e);
    EXPECT_NEAR(vec3_distance(&l->start, &o), 2, 1e-12);
    EXPECT_NEAR(l->start.x, 1, 1e-12);
  }
  EXPECT_EQ(count, 5);
  expect_point(ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(poly)->members.first)->start, {1, 2, 5}, "first vertex");
  const auto* pr = reinterpret_cast<const POLYGON_PARAM*>(poly->blob);
  EXPECT_EQ(pr->kind, 401);
  EXPECT_EQ(pr->sides, 5);
  EXPECT_EQ(double{pr->radius}, 2);
  EXPECT_EQ(ent_data_as<PATH_DATA>(poly)->path_flags, 1);
  // Neither is in the scene; bad sizes or frames give nothing.
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(rect_path_build(0, 6, &o, &on_x, &in_plane, 5), nullptr);
  EXPECT_EQ(polygon_path_build(2, 2, &o, &on_x, &in_plane, 5), nullptr);
  EXPECT_EQ(polygon_path_build(5, 2, &o, &o, &in_plane, 5), nullptr);
  obj_destroy(rect, nullptr);
  obj_destroy(poly, nullptr);
}

}  // namespace
