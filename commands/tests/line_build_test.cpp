// The line command's segment constructor, its stage modes and the last segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ui/prompts/line_build.h"
#include "geom/kernel/vec.h"

namespace {

// Each coordinate is compared on its own to 1e-9, because unit directions computed by the code
// under test need not match the round figures bit for bit. The checks are not fatal, so a wrong
// point still lets the rest of the case run.
void expect_point(const D_POINT& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

// The constructor is called twice per case. The start answers 1 with kind 1, and the end completes
// the segment with kind 2. When the end is refused the call answers 0, kind still reads 1 and the
// reason is in the shared state's error. The third case differs by only 1e-9 in z and is refused
// too, so coincidence is judged with a tolerance.
TEST(LineBuildTest, TwoStagePointsMakeTheSegmentAndCoincidingOnesAreRefused) {
  struct Case {
    D_POINT start, end;
    int result, kind, error;
  };
  const Case cases[] = {
      {{0, 0, 0}, {100, 0, 0}, 1, 2, 0},
      {{1, 2, 3}, {1, 2, 3}, 0, 1, LINE_ERROR_ZERO_LENGTH},
      {{1, 2, 3}, {1, 2, 3 + 1e-9}, 0, 1, LINE_ERROR_ZERO_LENGTH},
  };
  for (const Case& c : cases) {
    line_state_reset();
    int kind = 0;
    LINE_DATA seg{};
    ASSERT_EQ(seg_construct_from_input(&c.start, &kind, &seg), 1);
    EXPECT_EQ(kind, 1);
    // This has to come between the two calls: setting a stage's mode also makes that stage the
    // current one, so the next point is taken as the end.
    line_stage_set_mode(1, LINE_MODE_END);
    EXPECT_EQ(seg_construct_from_input(&c.end, &kind, &seg), c.result);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(line_build_state.line_state.error, c.error);
    // After a refusal nothing is expected of seg, so its points are compared only when the call
    // succeeds.
    if (c.result) {
      expect_point(seg.start, c.start.x, c.start.y, c.start.z);
      expect_point(seg.end, c.end.x, c.end.y, c.end.z);
    }
  }
}

// The combined mode is the OR of the modes from stage 0 to the current stage. With stage 0 current
// it holds the continue bit alone, although stages 1 and 2 already have modes from the reset.
TEST(LineBuildTest, StageModesCombineUpToTheCurrentStage) {
  line_state_reset();
  EXPECT_EQ(line_build_state.line_state.stages[0].mode, LINE_MODE_POINT);
  EXPECT_EQ(line_build_state.line_state.stages[1].mode, LINE_MODE_END);
  EXPECT_EQ(line_build_state.line_state.stages[2].mode, LINE_MODE_LENGTH_INPUT);
  line_stage_set_mode(0, LINE_MODE_CONTINUE);
  EXPECT_EQ(line_build_state.line_state.combined_mode, LINE_MODE_CONTINUE);
  // Stage 1 is skipped here, so the end bit expected below is the one the reset put there.
  line_stage_set_mode(2, LINE_MODE_LENGTH_INPUT);
  EXPECT_EQ(line_build_state.line_state.stage, 2);
  EXPECT_EQ(line_build_state.line_state.combined_mode, LINE_MODE_CONTINUE | LINE_MODE_END | LINE_MODE_LENGTH_INPUT);
}

// A continued start runs along the last segment's direction for the length.
TEST(LineBuildTest, AContinuedStartTakesTheLengthAlongTheLastSegment) {
  // The segment is 5 long, so the stored direction is (0.6, 0.8, 0) and the stored end is (3, 4,
  // 0).
  const LINE_DATA last{{0, 0, 0}, {3, 4, 0}};
  ASSERT_EQ(last_segment_store(LINE_KIND_LINE, &last, 0), 1);
  // The length is signed: 10 leads on to (9, 12, 0), while -5 runs back to (0, 0, 0), where the
  // last segment began.
  for (const double length : {10.0, -5.0}) {
    line_state_reset();
    LINE_STAGE& s0 = line_build_state.line_state.stages[0];
    s0.kind = LINE_KIND_LINE;
    // The constraint is a line one unit long that leaves the last end in the direction of travel,
    // here from (3, 4, 0) to (3.6, 4.8, 0).
    const LINE_DATA along{line_build_state.last_segment.end,
                          {line_build_state.last_segment.end.x + line_build_state.last_segment.direction.x,
                           line_build_state.last_segment.end.y + line_build_state.last_segment.direction.y,
                           line_build_state.last_segment.end.z + line_build_state.last_segment.direction.z}};
    // The constraint is plain storage whose layout is told by the stage's kind, so kind and the
    // copied bytes must agree.
    std::memcpy(s0.constraint, &along, sizeof along);
    line_stage_set_mode(0, LINE_MODE_CONTINUE);
    int kind = 0;
    LINE_DATA seg{};
    ASSERT_EQ(seg_construct_from_input(&line_build_state.last_segment.end, &kind, &seg), 1);
    line_stage_set_mode(2, LINE_MODE_LENGTH_INPUT);
    // In the length stage the end comes from this measure and not from the point, which is why a
    // point at (99, 99, 99) has no effect.
    line_build_state.line_state.measure = length;
    const D_POINT ignored{99, 99, 99};
    ASSERT_EQ(seg_construct_from_input(&ignored, &kind, &seg), 1);
    EXPECT_EQ(kind, 2);
    expect_point(seg.start, 3, 4, 0);
    expect_point(seg.end, 3 + 0.6 * length, 4 + 0.8 * length, 0);
  }
  // A zero length is a segment without length.
  line_build_state.line_state.measure = 0;
  int kind = 0;
  LINE_DATA seg{};
  // There is no reset after the loop, so stage 0 still continues the last segment and only the
  // measure has changed.
  EXPECT_EQ(seg_construct_from_input(&line_build_state.last_segment.end, &kind, &seg), 0);
  EXPECT_EQ(line_build_state.line_state.error, LINE_ERROR_ZERO_LENGTH);
}

// Reversed means the curve was travelled from its end to its start, so the stored end is the
// curve's start and the direction is turned round. On an arc the direction is the tangent there,
// and a negative sweep flips it.
TEST(LineBuildTest, TheLastSegmentKeepsTheEndAndTheDirectionOfTravel) {
  struct Case {
    double sweep;
    int reversed;
    D_POINT end, direction;
  };
  // A quarter arc of radius 1 about the origin from (1, 0) to (0, 1), or back.
  const Case cases[] = {
      {GEO_HALF_PI, 0, {0, 1, 0}, {-1, 0, 0}},
      {GEO_HALF_PI, 1, {1, 0, 0}, {0, -1, 0}},
      {-GEO_HALF_PI, 0, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    ARC_DATA arc{};
    arc.radius = 1;
    // The normal is 2 long on purpose: the expected directions are still of length 1, so its
    // length must not leak into the tangent.
    arc.normal = {0, 0, 2};
    arc.start = {1, 0, 0};
    arc.end = {0, 1, 0};
    // Only the sign of the sweep matters here. The third case keeps (0, 1, 0) as its end although
    // -90 degrees from (1, 0, 0) would lead to (0, -1, 0), so the end is read from the arc's
    // points.
    arc.sweep = c.sweep;
    ASSERT_EQ(last_segment_store(4, &arc, c.reversed), 1);
    EXPECT_EQ(line_build_state.last_segment_kind, 4);
    expect_point(line_build_state.last_segment.end, c.end.x, c.end.y, c.end.z);
    expect_point(line_build_state.last_segment.direction, c.direction.x, c.direction.y, c.direction.z);
  }
  // Reversed, this line runs from z = 3 down to z = 1, and (0, 0, -2) is stored as the unit vector
  // (0, 0, -1).
  const LINE_DATA line{{1, 1, 1}, {1, 1, 3}};
  ASSERT_EQ(last_segment_store(LINE_KIND_LINE, &line, 1), 1);
  expect_point(line_build_state.last_segment.end, 1, 1, 1);
  expect_point(line_build_state.last_segment.direction, 0, 0, -1);
  // Kinds without an end direction leave the record alone.
  EXPECT_EQ(last_segment_store(3, &line, 0), 0);
  // Equal ends give no direction, so the store is refused and the end from the line above, (1, 1,
  // 1), must survive.
  const LINE_DATA dot{{5, 5, 5}, {5, 5, 5}};
  EXPECT_EQ(last_segment_store(LINE_KIND_LINE, &dot, 0), 0);
  expect_point(line_build_state.last_segment.end, 1, 1, 1);
}

// Lines and arcs are measured as bounded pieces: beside the piece the nearer end counts. A kind
// that cannot be measured answers -1, which no real distance can be.
TEST(LineBuildTest, DistancesToTheElementsAStageMayBePutOn) {
  const LINE_DATA line{{0, 0, 0}, {10, 0, 0}};
  // The normal is 2 long, so the height over the plane must be divided by it. The point (3, 0, 4)
  // is 2 inside the rim and 4 above, giving hypot(4, 2).
  const CIRCLE_DATA circle{5, {0, 0, 2}, {0, 0, 0}};
  // A quarter arc from (5, 0) counter-clockwise to (0, 5), and the same backwards.
  ARC_DATA arc{};
  static_cast<CIRCLE_DATA&>(arc) = circle;
  arc.start = {5, 0, 0}, arc.end = {0, 5, 0}, arc.start_angle = 0, arc.sweep = M_PI / 2;
  ARC_DATA back = arc;
  // The same points as arc, run clockwise from 90 degrees, so a sweep test that assumes a positive
  // sweep would fail here.
  back.start = arc.end, back.end = arc.start, back.start_angle = M_PI / 2, back.sweep = -M_PI / 2;
  struct Case {
    std::int32_t kind;
    const void* data;
    D_POINT p;
    double distance;
  };
  const Case cases[] = {
      {2, &line, {5, 3, 0}, 3},
      {2, &line, {13, 4, 0}, 5},  // beyond the end: to the end
      {3, &circle, {0, -8, 0}, 3},
      {3, &circle, {3, 0, 4}, std::hypot(4, 2)},
      {4, &arc, {4, 3, 0}, 0},      // in the sweep
      {4, &arc, {0, -5, 0}, std::hypot(5, 5)},  // past the start: to (5, 0)
      {4, &back, {3, 4, 0}, 0},
      {4, &back, {-5, 0, 0}, std::hypot(5, 5)},  // past the start (0, 5)
      {1, &line, {0, 0, 0}, -1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(line_element_distance(c.kind, c.data, &c.p), c.distance, 1e-9) << c.kind << " " << c.p.x << "," << c.p.y;
}

TEST(LineBuildTest, ASegmentMustTouchTheObjectsItsEndsWerePutOn) {
  line_state_reset();
  const LINE_DATA on{{0, 0, 0}, {10, 0, 0}};
  LINE_STAGE& s1 = line_build_state.line_state.stages[1];
  // The on-object bit is what asks for the check; kind and constraint only say which object it is.
  s1.mode = LINE_MODE_END | LINE_MODE_ON_OBJECT;
  s1.kind = 2;
  std::memcpy(s1.constraint, &on, sizeof on);
  const LINE_DATA touching{{3, 7, 0}, {3, 0, 0}}, missing{{3, 7, 0}, {3, 0.5, 0}};
  EXPECT_EQ(line_check_intersections(2, &touching, line_build_state.line_state.stages), 1);
  EXPECT_EQ(line_build_state.line_state.error, 0);
  EXPECT_EQ(line_check_intersections(2, &missing, line_build_state.line_state.stages), 0);
  EXPECT_EQ(line_build_state.line_state.error, LINE_ERROR_MISSES_OBJECT);
  // A stage that is not on an object is not checked.
  line_build_state.line_state.error = 0;
  // Kind and constraint stay filled in, so the same missing segment passes purely because the bit
  // is gone.
  s1.mode = LINE_MODE_END;
  EXPECT_EQ(line_check_intersections(2, &missing, line_build_state.line_state.stages), 1);
}

// The end nearer to the pick becomes the last segment's end, and the direction points out of the
// curve there. A pick at x = 1 therefore gives the line's start with direction -1, as if it had
// been drawn backwards.
TEST(LineBuildTest, ThePickedCurvesNearerEndBecomesTheLastSegment) {
  const LINE_DATA line{{0, 0, 0}, {10, 0, 0}};
  const D_POINT near_start{1, 0, 0}, near_end{9, 0, 0};
  ASSERT_EQ(curve_end_as_last_segment(&line, 2, &near_end), 1);
  expect_point(line_build_state.last_segment.end, 10, 0, 0);
  expect_point(line_build_state.last_segment.direction, 1, 0, 0);
  ASSERT_EQ(curve_end_as_last_segment(&line, 2, &near_start), 1);
  expect_point(line_build_state.last_segment.end, 0, 0, 0);
  expect_point(line_build_state.last_segment.direction, -1, 0, 0);
  EXPECT_EQ(line_build_state.last_segment_kind, 2);
  ARC_DATA arc{};
  arc.radius = 5, arc.normal = {0, 0, 1}, arc.centre = {0, 0, 0};
  arc.start = {5, 0, 0}, arc.end = {0, 5, 0}, arc.sweep = M_PI / 2;
  // The pick lies off the arc, 1 from its end and about 6.4 from its start, so the end is chosen.
  const D_POINT by_end{1, 5, 0};
  ASSERT_EQ(curve_end_as_last_segment(&arc, 4, &by_end), 1);
  expect_point(line_build_state.last_segment.end, 0, 5, 0);
  expect_point(line_build_state.last_segment.direction, -1, 0, 0);  // on along the arc's turn
  EXPECT_EQ(line_build_state.last_segment_kind, 4);
  // A circle has no end: the last segment stays.
  const CIRCLE_DATA circle{5, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(curve_end_as_last_segment(&circle, 3, &by_end), 0);
  EXPECT_EQ(line_build_state.last_segment_kind, 4);
}

}  // namespace
