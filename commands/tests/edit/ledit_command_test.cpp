// ledit and MoveAdjacency on real Lines and Arcs: lengths total and added,
// the end nearer the pick moving, joined lines dragged, sweeps by angle with
// 400 degrees a full turn, the joined items of a move each moved once.
#include "commands/edit/ledit_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "input/drawq.h"
#include "input/numtext.h"
#include "input/rubber.h"
#include "macro/input_aids.h"
#include "macro/macro_state.h"
#include "macro/request.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/rubber_draw.h"

namespace {

// The fixture puts ledit_state back to its defaults before and after each test, because the
// command keeps its modes there between runs. ledit_preview is not covered, so the tests that fill
// it clear it themselves.
class LeditTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    ledit_state = LEDIT_STATE{};
  }
  void TearDown() override {
    ledit_state = LEDIT_STATE{};
    EditTest::TearDown();
  }
  // Start and end are worked out from the angles so that the record agrees with itself: centre
  // (20, 0), radius 5, angle 0 and sweep a quarter turn give (25, 0) and (20, 5). The normal is
  // +z, so a positive sweep runs counter-clockwise.
  static ENT_HEADER* arc(const char* name, D_POINT centre, double r, double a0, double sweep) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    const D_POINT s{centre.x + r * std::cos(a0), centre.y + r * std::sin(a0), centre.z};
    const D_POINT t{centre.x + r * std::cos(a0 + sweep), centre.y + r * std::sin(a0 + sweep), centre.z};
    *ent_data_as<ARC_DATA>(e) = ARC_DATA{{r, {0, 0, 1}, centre}, s, t, a0, sweep};
    return named(e, name);
  }
  static LINE_DATA seg(ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }
  // The feeds name their object instead of picking it, so the point that decides which end moves
  // has to be set before type() runs.
  static void pick_near(D_POINT p) { inp_point_state.last_point = p; }
};

// The first feed names no mode and so runs on the defaults from SetUp. With the start picked, (10,
// 0) is the fixed end and a total of 20 runs back to 10 - 20 = -10; the fixed end then becomes the
// line's start.
TEST_F(LeditTest, LineLengthsTotalAndAdded) {
  const struct {
    const char* what;
    const char* feed;
    D_POINT pick;
    D_POINT start, end;
  } cases[] = {
      {"a total of 50 at the end picked", "ledit ln 50", {9, 0, 0}, {0, 0, 0}, {50, 0, 0}},
      {"added -4 shortens", "ledit relchange ln -4", {9, 0, 0}, {0, 0, 0}, {6, 0, 0}},
      {"the start picked: the line comes out reversed", "ledit abschange ln 20", {1, 0, 0}, {10, 0, 0}, {-10, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ENT_HEADER* l = line("ln", {0, 0, 0}, {10, 0, 0});
    pick_near(k.pick);
    type({k.feed});
    ASSERT_GT(undo_count(), 0);
    EXPECT_TRUE(at(seg(l).start, k.start.x, k.start.y));
    EXPECT_TRUE(at(seg(l).end, k.end.x, k.end.y));
    EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1068);
    ASSERT_EQ(undo_steps_back(1), 1);
    // For the reversed case this also shows that undo brings back the old direction, not just the
    // old length.
    EXPECT_TRUE(at(seg(l).end, 10, 0));
    // The next case makes its own "ln", so this one must go first or the name would stand for two
    // lines.
    obj_destroy(l, &scene_state.scene_objects);
  }
}

// The end of ln and the start of m share (10, 0). A total of 20 takes both to (20, 0), while m's
// far end stays at (10, 10), so m is stretched and not shifted.
TEST_F(LeditTest, JoinedLinesAreDraggedAlong) {
  ENT_HEADER* l = line("ln", {0, 0, 0}, {10, 0, 0});
  ENT_HEADER* m = line("m", {10, 0, 0}, {10, 10, 0});
  pick_near({10, 0, 0});
  type({"ledit full ln 20"});
  EXPECT_EQ(ledit_state.joined, 1);
  EXPECT_TRUE(at(seg(l).end, 20, 0));
  EXPECT_TRUE(at(seg(m).start, 20, 0));
  EXPECT_TRUE(at(seg(m).end, 10, 10));
  // One undo takes back both.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_TRUE(at(seg(l).end, 10, 0));
  EXPECT_TRUE(at(seg(m).start, 10, 0));
}

// Each feed spells out its modes, so no case depends on what the one before left in ledit_state.
// The quarter arc less 45 degrees leaves 90 - 45 = 45, which is GEO_PI / 4.
TEST_F(LeditTest, ArcSweepsByAngle) {
  const struct {
    const char* what;
    const char* feed;
    double sweep;
  } cases[] = {
      {"400 degrees make a full turn", "ledit ar arcangle abschange 400", 2 * GEO_PI},
      {"a total of 180", "ledit ar arcangle abschange 180", GEO_PI},
      {"added -45 shortens", "ledit ar arcangle relchange -45", GEO_PI / 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ENT_HEADER* a = arc("ar", {0, 0, 0}, 5, 0, GEO_PI / 2);
    // This is the arc's end, so the start stays at (5, 0). With a start angle of 0 the new end is
    // simply 5 cos and 5 sin of the sweep, and a full turn brings it back onto the start.
    pick_near({0, 5, 0});  // the end moves
    type({k.feed});
    const auto* d = ent_data_as<ARC_DATA>(a);
    EXPECT_NEAR(d->sweep, k.sweep, 1e-9);
    EXPECT_TRUE(at(d->start, 5, 0));
    EXPECT_NEAR(d->end.x, 5 * std::cos(k.sweep), 1e-9);
    EXPECT_NEAR(d->end.y, 5 * std::sin(k.sweep), 1e-9);
    obj_destroy(a, &scene_state.scene_objects);
  }
}

TEST_F(LeditTest, DefiningPointsMoved) {
  ENT_HEADER* ln = line("ln", {0, 0, 0}, {10, 0, 0});
  ENT_HEADER* next = line("nx", {10, 0, 0}, {10, 10, 0});
  // A line's end, the joined line dragged along.
  type({"ledit full bypoint ln bycoord 10,0,0 15,5,0"});
  EXPECT_TRUE(at(seg(ln).end, 15, 5));
  EXPECT_TRUE(at(seg(next).start, 15, 5));
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1068);
  // An arc's middle point drags nothing; three points on a line are refused
  // (12710) and the point asked again.
  ENT_HEADER* ar = arc("ar", {20, 0, 0}, 5, 0, GEO_PI / 2);  // (25, 0) to (20, 5)
  ENT_HEADER* tail = line("tl", {25, 0, 0}, {30, 0, 0});
  // The point at 45 degrees, half way along the quarter arc, about (23.54, 3.54). It is computed
  // so that the coordinates typed fall on the arc's middle point.
  const D_POINT mid{20 + 5 * std::cos(GEO_PI / 4), 5 * std::sin(GEO_PI / 4), 0};
  shown();
  // The first answer, (22.5, 2.5), is the midpoint of the chord from (25, 0) to (20, 5), so no
  // circle passes through the three points. The second, (20, 0), sees that chord at a right angle,
  // which makes the chord a diameter and puts the centre at (22.5, 2.5).
  type({"ledit full bypoint ar bycoord " + std::to_string(mid.x) + "," + std::to_string(mid.y) + ",0", "22.5,2.5,0",
        "20,0,0"});
  EXPECT_TRUE(has(shown(), 12710));
  const auto* d = ent_data_as<ARC_DATA>(ar);
  EXPECT_TRUE(at(d->start, 25, 0));
  EXPECT_TRUE(at(d->end, 20, 5));
  const D_POINT moved{20, 0, 0};
  EXPECT_NEAR(vec3_distance(&d->centre, &moved), d->radius, 1e-9);  // through the moved middle
  EXPECT_TRUE(at(d->centre, 22.5, 2.5));
  // The tail begins at the arc's start. Since moving the middle point leaves both arc ends where
  // they were, the tail must stay too, even with the joined mode on.
  EXPECT_TRUE(at(seg(tail).start, 25, 0));
}

TEST_F(LeditTest, JoinedItemsRecordTheirEnds) {
  ENT_HEADER* both = line("b", {0, 0, 0}, {5, 5, 0});
  ENT_HEADER* one = line("o", {5, 5, 0}, {9, 9, 0});
  // Neither end is in pts. Its centre is the first of them, which must not count as a join, so the
  // list holds just the two lines.
  ENT_HEADER* a = arc("ar", {0, 0, 0}, 5, 0, GEO_PI / 2);  // from (5, 0) to (0, 5)
  const D_POINT pts[2] = {{0, 0, 0}, {5, 5, 0}};
  BARR list{};
  barr_init(&list, sizeof(LEDIT_JOINED));
  ASSERT_EQ(ledit_collect_joined(&list, pts, 2), 1);
  ASSERT_EQ(list.count, 2);
  const auto* j0 = static_cast<const LEDIT_JOINED*>(barr_at(&list, 0));
  const auto* j1 = static_cast<const LEDIT_JOINED*>(barr_at(&list, 1));
  EXPECT_EQ(j0->object, both);
  // The value 3 stands for both ends of the line lying on the points; 0, below, stands for the
  // start alone.
  EXPECT_EQ(j0->which, 3);
  EXPECT_EQ(j1->object, one);
  EXPECT_EQ(j1->which, 0);
  barr_free(&list);
  // Three points on a line make no arc.
  const D_POINT flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  ARC_DATA out;
  // Index 1 is replaced by its own position, so the three points stay on one line and the function
  // has to answer 0.
  EXPECT_EQ(ledit_arc_through_points(flat, 1, &flat[1], &out), 0);
  (void)a;
}

// Works through the steps of a move by hand: gather the distinct ends of the moved set, collect
// what touches them, then move just the collected items inside one undo step.
TEST_F(LeditTest, AMoveStretchesWhatIsJoinedAndMovesAnArcJoinedAtBothEndsWhole) {
  ENT_HEADER* p = line("p", {0, 0, 0}, {10, 0, 0});
  ENT_HEADER* q = line("q", {10, 0, 0}, {10, 10, 0});
  ENT_HEADER* third = line("t", {10, 0, 0}, {20, 0, 0});
  ENT_HEADER* a = arc("ar", {5, 0, 0}, 5, GEO_PI, GEO_PI);  // from (0, 0) under to (10, 0)
  // The moved set's ends once each.
  BARR points{};
  barr_init(&points, sizeof(D_POINT));
  for (ENT_HEADER* e : {p, q}) {
    ASSERT_EQ(adj_add_point(&ent_data_as<LINE_DATA>(e)->start, &points), 1);
    ASSERT_EQ(adj_add_point(&ent_data_as<LINE_DATA>(e)->end, &points), 1);
  }
  // Four ends were added but p and q share (10, 0), so three remain. A repeated point still
  // answers 1, as the assertions above show.
  EXPECT_EQ(points.count, 3);
  // The bit marks p and q as the moved set while collecting. Their own ends lie on the points, so
  // without the mark they would be listed as joined to themselves; it is cleared again right
  // after.
  for (ENT_HEADER* e : {p, q}) e->flags2 |= 0x2;
  BARR joined{};
  barr_init(&joined, sizeof(LEDIT_JOINED));
  std::vector<D_POINT> pts;
  for (std::int32_t i = 0; i < points.count; ++i) pts.push_back(*static_cast<const D_POINT*>(barr_at(&points, i)));
  ASSERT_EQ(ledit_collect_joined(&joined, pts.data(), static_cast<int>(pts.size())), 1);
  for (ENT_HEADER* e : {p, q}) e->flags2 &= static_cast<std::uint16_t>(~0x2);
  // The third line, touching with its start alone, and the arc, touching with both ends.
  ASSERT_EQ(joined.count, 2);
  const D_POINT v{0, 5, 0};
  undo_begin_step(1083);
  adj_move_joined(&joined, &v);
  undo_commit_step();
  // Just the touching end takes the vector (0, 5), so the line is stretched. The arc has both ends
  // among the points and goes as a whole: its centre moves from (5, 0) to (5, 5) and its radius
  // stays 5.
  EXPECT_TRUE(at(seg(third).start, 10, 5));
  EXPECT_TRUE(at(seg(third).end, 20, 0));
  const auto* d = ent_data_as<ARC_DATA>(a);
  EXPECT_TRUE(at(d->centre, 5, 5));
  EXPECT_NEAR(d->radius, 5, 1e-9);
  barr_free(&points);
  barr_free(&joined);
}

// Both lines are selected and share a corner. If q were also treated as joined to p, its start
// would be moved twice and land on (10, 10) instead of (10, 5).
TEST_F(LeditTest, MoveAdjacencyMovesTheSelectionOnce) {
  ENT_HEADER* p = line("p", {0, 0, 0}, {10, 0, 0});
  ENT_HEADER* q = line("q", {10, 0, 0}, {10, 10, 0});
  type({"MoveAdjacency all done", "0,5,0"});
  EXPECT_TRUE(at(seg(p).start, 0, 5));
  EXPECT_TRUE(at(seg(p).end, 10, 5));
  EXPECT_TRUE(at(seg(q).start, 10, 5));
  EXPECT_TRUE(at(seg(q).end, 10, 15));
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1083);
}

D_POINT g_ledit_cursor;
// Takes the place of the callback that turns a screen position into a point: it ignores the
// position and returns g_ledit_cursor. That is why the preview calls can pass 0, 0.
int ledit_cursor_point(int, int, double* p) {
  p[0] = g_ledit_cursor.x, p[1] = g_ledit_cursor.y, p[2] = g_ledit_cursor.z;
  return 1;
}

// The value a cursor point means for a line from (0, 0) to (10, 0) seen from
// above, and the length preview's boxes: the new total, then the added length.
TEST_F(LeditTest, TheCursorMeansALengthAlongTheLine) {
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  req_set_preview_callbacks(&ledit_cursor_point, &ledit_cursor_point);
  // The expected box texts depend on this global, so it is fixed for the test and put back at the
  // end.
  const std::int16_t decimals = num_length_decimals;
  num_length_decimals = 3;
  ledit_preview.fixed = {0, 0, 0};
  ledit_preview.moving = {10, 0, 0};
  const struct {
    const char* what;
    int total, snap;
    D_POINT cursor;
    double value, foot_x;
    const char* added_box;
  } cases[] = {
      {"total, beside the line", 1, 0, {7, 3, 0}, 7, 7, "-3"},
      {"added, beyond the end", 0, 0, {12.5, -4, 0}, 2.5, 12.5, "2.5"},
      {"added, back towards the fixed end", 0, 0, {6, 1, 0}, -4, 6, "-4"},
      {"total, behind the fixed end", 1, 0, {-2, 5, 0}, -2, -2, "-12"},
      {"total, snapped to the step of 5", 1, 1, {7, 3, 0}, 5, 7, "-5"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ledit_state.total = k.total;
    macro_state.snap_grid.snap_on = k.snap;
    macro_state.snap_grid.snap_step[0] = 5;
    D_POINT foot{};
    EXPECT_NEAR(ledit_length_from_cursor(&k.cursor, &foot, 1), k.value, 1e-9);
    // The foot is the cursor dropped square onto the line. It is not snapped: with the cursor at
    // (7, 3) and a step of 5 the value is 5 but the foot stays at x = 7.
    EXPECT_TRUE(at(foot, k.foot_x, 0));
    g_ledit_cursor = k.cursor;
    EXPECT_EQ(ledit_preview_length(0, 0), 1);
    EXPECT_NEAR(ledit_preview.value, k.value, 1e-9);
    // The label holds the box written last, the added length. It is the new total less the old 10,
    // so a total snapped to 5 shows -5.
    EXPECT_STREQ(rubber_regs_value().label, k.added_box);
  }
  snap_grid_reset();
  num_length_decimals = decimals;
  ledit_preview = LEDIT_PREVIEW{};
  req_set_preview_callbacks(nullptr, nullptr);
  views_free();
}

// The sweep a cursor point means for a quarter arc of radius 10 about the
// origin, counter-clockwise from (10, 0), seen from above.
TEST_F(LeditTest, TheCursorMeansASweepRoundTheArc) {
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  req_set_preview_callbacks(&ledit_cursor_point, &ledit_cursor_point);
  // Only the cursor's direction from the centre counts, not its distance: (0, -4) means 270
  // degrees in total, and (-3, 0) lies at 180, which is 90 more than the present quarter.
  ledit_preview.arc = ARC_DATA{{10, {0, 0, 1}, {0, 0, 0}}, {10, 0, 0}, {0, 10, 0}, 0, GEO_PI / 2};
  const double a100 = 100 * GEO_PI / 180;
  const struct {
    const char* what;
    int end_moves, total, arc_length, snap;
    D_POINT cursor;
    int made;
    double value;
    D_POINT end;
  } cases[] = {
      {"total: three quarters", 1, 1, 0, 0, {0, -4, 0}, 1, 270, {0, -10, 0}},
      {"added: a quarter more", 1, 0, 0, 0, {-3, 0, 0}, 1, 90, {-10, 0, 0}},
      {"added: past the start shortens", 1, 0, 0, 0, {10, 1, 0}, 1, std::atan2(1, 10) * 180 / GEO_PI - 90,
       {10 * std::cos(std::atan2(1, 10)), 10 * std::sin(std::atan2(1, 10)), 0}},
      {"total as an arc length", 1, 1, 1, 0, {-20, 0, 0}, 1, 10 * GEO_PI, {-10, 0, 0}},
      {"the start moving clockwise from the end", 0, 1, 0, 0, {0, -10, 0}, 1, 180, {0, -10, 0}},
      {"snapped to 15 degrees", 1, 1, 0, 1, {10 * std::cos(a100), 10 * std::sin(a100), 0}, 1, 105,
       {10 * std::cos(105 * GEO_PI / 180), 10 * std::sin(105 * GEO_PI / 180), 0}},
      {"the centre means nothing", 1, 1, 0, 0, {0, 0, 0}, 0, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ledit_preview.end_moves = k.end_moves;
    ledit_state.total = k.total;
    ledit_state.arc_length = k.arc_length;
    macro_state.snap_grid.snap_on = k.snap;
    D_POINT end{};
    double value = 0;
    ASSERT_EQ(ledit_sweep_from_cursor(&k.cursor, &end, &value), k.made);
    // On the centre there is no direction, so there is neither a value nor an end point to
    // compare.
    if (!k.made) continue;
    EXPECT_NEAR(value, k.value, 1e-9);
    EXPECT_TRUE(at(end, k.end.x, k.end.y));
    g_ledit_cursor = k.cursor;
    EXPECT_EQ(ledit_preview_sweep(0, 0), 1);
    EXPECT_NEAR(ledit_preview.value, k.value, 1e-9);
  }
  snap_grid_reset();
  ledit_preview = LEDIT_PREVIEW{};
  req_set_preview_callbacks(nullptr, nullptr);
  views_free();
}

// The moved point's previews, measured by the extents of what they record:
// the arc through the points with its end at the cursor, and a joined line
// with its end there.
TEST_F(LeditTest, ThePointPreviewsFollowTheCursor) {
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  req_set_preview_callbacks(&ledit_cursor_point, &ledit_cursor_point);
  drawq_init();
  const auto extents = [] {
    // The limits start inside out so that the first recorded point replaces both. If nothing was
    // recorded they stay that way and the comparison fails.
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    drawq_replay_extents(1, 0, low, high);
    return std::vector<float>{low[0], low[1], high[0], high[1]};
  };
  const auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
    for (int i = 0; i < 4; ++i)
      if (std::fabs(a[i] - b[i]) > 0.2f) return false;
    return true;
  };
  const double h = 10 / std::sqrt(2.0);
  ledit_preview.points[0] = {10, 0, 0};
  ledit_preview.points[1] = {h, h, 0};
  ledit_preview.points[2] = {0, 10, 0};
  // Point 2 is the one that follows the cursor. With it at (-10, 0), the arc through (10, 0) and
  // (h, h) is the upper half of the circle of radius 10.
  ledit_preview.index = 2;
  g_ledit_cursor = {-10, 0, 0};
  inp_marker_redraw(1);
  EXPECT_EQ(ledit_preview_arc_point(0, 0), 1);
  EXPECT_TRUE(near(extents(), {-10, 0, 10, 10}));  // the upper half circle

  BARR joined{};
  barr_init(&joined, sizeof(LEDIT_JOINED));
  LEDIT_JOINED item{};
  item.kind = OT_LINE;
  item.a = {0, 0, 0};
  item.b = {5, 5, 0};
  // End b is the moving one, so the line is drawn from (0, 0) to the cursor at (20, 3), and the
  // old end (5, 5) must not widen the box.
  item.which = 1;
  barr_append(&joined, &item);
  ledit_preview.joined = &joined;
  g_ledit_cursor = {20, 3, 0};
  inp_marker_redraw(1);
  EXPECT_EQ(ledit_preview_joined_cb(0, 0), 1);
  EXPECT_TRUE(near(extents(), {0, 0, 20, 3}));
  barr_free(&joined);

  drawq_shutdown();
  // The preview only points to the local list, so it must be cleared before the list goes out of
  // scope.
  ledit_preview = LEDIT_PREVIEW{};
  req_set_preview_callbacks(nullptr, nullptr);
  views_free();
}

}  // namespace
