/*
 * Exercises the contour builder through its whole cycle: cntb_init starts it, pieces or whole
 * contours are added, cntb_close ends each contour, and cntb_take hands over the finished CONTOUR
 * or drops the work. Either way the take stops the builder, which can then be started again.
 * Results are checked point by point through their flags, tags and values, and refusals through
 * the builder's error code or the messages caught by the fixture. Most tests share the fixture's
 * builder; a few use the process-wide builder and its current contour, whose contents outlast a
 * single call.
 */
#include "geom/curves/contour_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using contour_test::add_polygon;
using contour_test::arc;
using contour_test::line;
using contour_test::rect;
using contour_test::signed_area2;
using contour_test::Taken;
using geo_test::near;

class ContourBuilderTest : public geo_test::GeoMessagesTest {
 protected:
  // A test may end with the builder still running, for instance after a failed ASSERT. Taking with
  // 0 as the last argument abandons the work and releases the points.
  void TearDown() override {
    if (b_.started) cntb_take(&b_, nullptr, 0);
    GeoMessagesTest::TearDown();
  }
  // Looks for the text inside each line, not for an equal line, so a message with something added
  // around the text still counts.
  bool shown(int id) {
    const std::string text = txt_load(id);
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  CNT_BUILDER b_{};
};

TEST_F(ContourBuilderTest, FourLinesOfASquareMakeOneClosedContour) {
  cntb_init(&b_, 0, nullptr, 0);
  add_polygon(&b_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
  Taken t;
  ASSERT_EQ(cntb_take(&b_, &t.c, 1), &t.c);
  // Four pieces give five points: neighbours share their common corner, and the last point repeats
  // the first. The first carries 0x100 and the last 0x200.
  ASSERT_EQ(t.c.point_count, 5);
  EXPECT_EQ(t.c.contour_count, 1);
  EXPECT_EQ(t.c.flags, 0x20);
  EXPECT_EQ(+t.c.points[0].flags, 0x111);
  EXPECT_EQ(+t.c.points[4].flags, 0x211);
  EXPECT_EQ(+t.c.points[4].x, +t.c.points[0].x);
  EXPECT_EQ(+t.c.points[4].y, +t.c.points[0].y);
  EXPECT_EQ(t.c.starts[0], 0);
  // The last argument decides whether the closing point is counted: 4 corners without it, 5 points
  // with it.
  EXPECT_EQ(cnt_contour_point_count(&t.c, 0, 0), 4);
  EXPECT_EQ(cnt_contour_point_count(&t.c, 0, 1), 5);
  EXPECT_EQ(b_.started, 0);

  // With the checks on, a clean single contour is marked checked.
  cntb_init(&b_, 0, nullptr, 1);
  add_polygon(&b_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
  Taken u;
  ASSERT_NE(cntb_take(&b_, &u.c, 1), nullptr);
  // The same square as before, with 0x40 added to the earlier 0x20 by the checks.
  EXPECT_EQ(u.c.flags, 0x60);
}

TEST_F(ContourBuilderTest, PiecesThatCannotBeAdded) {
  cntb_init(&b_, 0, nullptr, 1);
  // The piece is 5e-8 long, shorter than the tolerance of 1e-7, so it is refused and leaves no
  // point behind. The close that follows therefore has nothing to work on.
  const CNT_PRIM dot = line({1, 1, 0}, {1, 1 + 5e-8, 0});
  EXPECT_EQ(cntb_add_primitive(&b_, &dot, 1e-7, 0), 0);
  EXPECT_EQ(b_.error, CNTB_ERR_NULL_PIECE);
  EXPECT_EQ(b_.points.count, 0);
  EXPECT_EQ(cntb_close(&b_, 0, 1e-7, 0), 0);
  EXPECT_EQ(b_.error, CNTB_ERR_NOTHING_TO_CLOSE);

  // A flat arc is a line.
  const CNT_PRIM flat = arc({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  // The middle point (1, 0) lies on the chord from (0, 0) to (2, 0). Only the two ends are stored;
  // a real arc would keep its middle point as well.
  ASSERT_EQ(cntb_add_primitive(&b_, &flat, 1e-7, 0), 1);
  ASSERT_EQ(b_.points.count, 2);
  EXPECT_EQ(+static_cast<CNT_PT*>(barr_at(&b_.points, 0))->flags, 0x111);
  EXPECT_EQ(+static_cast<CNT_PT*>(barr_at(&b_.points, 1))->flags, 0x01);

  // Outside region mode nothing follows a close, and nothing is left to close.
  ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
  const CNT_PRIM more = line({2, 0, 0}, {3, 1, 0});
  EXPECT_EQ(cntb_add_primitive(&b_, &more, 1e-7, 0), 0);
  EXPECT_EQ(b_.error, CNTB_ERR_ALREADY_CLOSED);
  EXPECT_EQ(cntb_close(&b_, 0, 1e-7, 0), 0);
  EXPECT_EQ(b_.error, CNTB_ERR_NOTHING_TO_CLOSE);

  // A zeroed builder that never went through cntb_init refuses pieces with a code of its own, and
  // a take from it yields null.
  CNT_BUILDER idle{};
  EXPECT_EQ(cntb_add_primitive(&idle, &more, 1e-7, 0), 0);
  EXPECT_EQ(idle.error, CNTB_ERR_NOT_STARTED);
  EXPECT_EQ(cntb_take(&idle, nullptr, 1), nullptr);

  CONTOUR region{};
  region.flags = CNT_REGION;
  // The error before this call was CNTB_ERR_NOTHING_TO_CLOSE, so the code checked next was set by
  // this refusal and is not a leftover.
  EXPECT_EQ(cntb_add_contour(&b_, &region, nullptr), 0);
  EXPECT_EQ(b_.error, CNTB_ERR_ALREADY_CLOSED);
}

TEST_F(ContourBuilderTest, ErrorsAreShownAsFieldsOfTheirText) {
  const struct {
    int code;
    int field;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  // The error code is set by hand, with no build running: code n must show field n of the shared
  // text, as one line.
  for (const auto& c : cases) {
    lines().clear();
    b_.error = c.code;
    cntb_report_error(&b_);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], txt_res_field(CNTB_TXT_ERRORS, c.field));
  }
  lines().clear();
  // A code outside the five known ones still gives a message. It must contain the number itself,
  // with no % placeholder left unfilled.
  b_.error = 9;
  cntb_report_error(&b_);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find('9'), std::string::npos);
  EXPECT_EQ(lines()[0].find('%'), std::string::npos);
  lines().clear();
  b_.error = 0;
  cntb_report_error(&b_);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ContourBuilderTest, RegionsRunCounterClockwiseWithHolesTheOtherWay) {
  // Each combination of directions is fed in, so both loops are seen arriving the right way round
  // and the wrong way round.
  struct Case {
    bool outer_ccw, hole_ccw;
  } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    cntb_init(&b_, 1, nullptr, 1);
    const auto outer = rect(0, 0, 10, 10, c.outer_ccw), hole = rect(4, 4, 6, 6, c.hole_ccw);
    for (const auto* poly : {&outer, &hole}) {
      for (std::size_t i = 0; i < poly->size(); ++i) {
        // The index wraps, so the last piece runs from the last corner back to the first.
        const CNT_PRIM l = line((*poly)[i], (*poly)[(i + 1) % poly->size()]);
        ASSERT_EQ(cntb_add_primitive(&b_, &l, 1e-7, 0), 1);
      }
      ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
    }
    Taken t;
    ASSERT_NE(cntb_take(&b_, &t.c, 1), nullptr);
    ASSERT_EQ(t.c.contour_count, 2);
    EXPECT_EQ(t.c.flags & (CNT_REGION | CNT_CLOSED), CNT_REGION | CNT_CLOSED);
    // A positive signed area means counter-clockwise. Whatever came in, the outer loop must be
    // positive and the hole negative.
    EXPECT_GT(signed_area2(&t.c, 0), 0) << c.outer_ccw << c.hole_ccw;
    EXPECT_LT(signed_area2(&t.c, 1), 0) << c.outer_ccw << c.hole_ccw;
    // Reversal keeps the marks of the ends.
    EXPECT_EQ(t.c.points[0].flags & 0x301, 0x101);
    // Each square takes five points, so the outer loop is 0 to 4 and the hole 5 to 9. Turning a
    // loop round would carry the start mark 0x100 to its end if the marks moved with the points;
    // they have to stay with the positions.
    EXPECT_EQ(t.c.points[4].flags & 0x301, 0x201);
    EXPECT_EQ(t.c.points[5].flags & 0x301, 0x101);
    EXPECT_EQ(t.c.points[9].flags & 0x301, 0x201);
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(ContourBuilderTest, RegionChecksShowTheirMessages) {
  // Each second contour breaks one rule against the 10 by 10 outer square. The last one runs along
  // y = 2 and back over itself, so it encloses nothing and is reported as a self crossing.
  struct Case {
    const char* what;
    std::vector<D_POINT> second;
    int text;
  } cases[] = {
      {"hole outside", rect(20, 20, 22, 22), CNT_TXT_HOLE_OUTSIDE},
      {"crossing the outer contour", rect(8, 8, 12, 12), CNT_TXT_CONTOURS_CROSS},
      {"crossing itself", {{2, 2, 0}, {4, 4, 0}, {4, 2, 0}, {2, 4, 0}}, CNT_TXT_SELF_CROSSING},
      {"no area", {{2, 2, 0}, {4, 2, 0}, {6, 2, 0}}, CNT_TXT_SELF_CROSSING},
  };
  for (const Case& c : cases) {
    lines().clear();
    cntb_init(&b_, 1, nullptr, 1);
    add_polygon(&b_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
    for (std::size_t i = 0; i < c.second.size(); ++i) {
      const CNT_PRIM l = line(c.second[i], c.second[(i + 1) % c.second.size()]);
      cntb_add_primitive(&b_, &l, 1e-7, 0);
    }
    EXPECT_EQ(cntb_close(&b_, 0, 1e-7, 0), 0) << c.what;
    // A failed check is told by the return value and the message alone. The error code stays 0, so
    // cntb_report_error would add nothing.
    EXPECT_EQ(b_.error, 0) << c.what;
    EXPECT_TRUE(shown(c.text)) << c.what;
    EXPECT_EQ(cntb_take(&b_, nullptr, 0), nullptr);
  }
  // Holes inside each other.
  lines().clear();
  cntb_init(&b_, 1, nullptr, 1);
  // Both holes lie within the outer square, but the one from 4 to 6 is also inside the one from 2
  // to 8.
  for (const auto& poly : {rect(0, 0, 10, 10), rect(2, 2, 8, 8, false), rect(4, 4, 6, 6, false)}) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const CNT_PRIM l = line(poly[i], poly[(i + 1) % poly.size()]);
      cntb_add_primitive(&b_, &l, 1e-7, 0);
    }
    cntb_close(&b_, 0, 1e-7, 0);
  }
  EXPECT_TRUE(shown(CNT_TXT_HOLES_NESTED));
}

TEST_F(ContourBuilderTest, TakingTheResult) {
  // Abandoned: nothing results and the builder is released.
  cntb_init(&b_, 0, nullptr, 1);
  add_polygon(&b_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  CONTOUR untouched{};
  // With 0 as the last argument the target is not written, even though three pieces were added.
  EXPECT_EQ(cntb_take(&b_, &untouched, 0), nullptr);
  EXPECT_EQ(untouched.points, nullptr);
  EXPECT_EQ(b_.started, 0);
  EXPECT_EQ(b_.points.count, 0);

  // A contour left open is ended by the take: closed when it returns to its start.
  cntb_init(&b_, 0, nullptr, 1);
  add_polygon(&b_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  Taken closed;
  ASSERT_NE(cntb_take(&b_, &closed.c, 1), nullptr);
  EXPECT_EQ(closed.c.flags & CNT_CLOSED, CNT_CLOSED);
  // The fourth point is the return to (0, 0) and carries the end mark although cntb_close was not
  // called.
  EXPECT_EQ(closed.c.points[3].flags & 0x201, 0x201);

  cntb_init(&b_, 0, nullptr, 1);
  // The pieces end at (1, 1), away from their start, so the take leaves the contour open. The
  // different tags show which piece a point took its data from.
  const CNT_PRIM a = line({0, 0, 0}, {1, 0, 0}, 7), b = line({1, 0, 0}, {1, 1, 0}, 8);
  cntb_add_primitive(&b_, &a, 1e-7, 0x4000);
  cntb_add_primitive(&b_, &b, 1e-7, 0x4000);
  Taken open;
  ASSERT_NE(cntb_take(&b_, &open.c, 1), nullptr);
  EXPECT_EQ(open.c.flags & CNT_CLOSED, 0);
  ASSERT_EQ(open.c.point_count, 3);
  EXPECT_EQ(+open.c.points[0].flags, 0x4111);
  EXPECT_EQ(+open.c.points[0].tag, 7u);
  EXPECT_EQ(+open.c.points[1].tag, 8u);  // the second piece's start took the place of the first's end
  // The flags passed with a piece (0x4000) and its tag go to its start point. The final point
  // starts no piece, so it has neither.
  EXPECT_EQ(+open.c.points[2].flags, 0x201);
  EXPECT_EQ(+open.c.points[2].tag, 0u);

  // Into the process-wide record, which keeps growing its arrays.
  cntb_reset(0);
  add_polygon(cntb_global_builder(), {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}});
  // A null target means the process-wide record, and the returned pointer is that record. It is
  // not the test's to free, hence no Taken here.
  ASSERT_EQ(cntb_get_contour(nullptr, 1), cntb_current_contour());
  EXPECT_EQ(cntb_current_contour()->point_count, 5);
  EXPECT_EQ(cntb_current_contour()->contour_count, 1);
}

TEST_F(ContourBuilderTest, SplineRunsAndWholeContours) {
  CNT_PRIM run = contour_test::spline_run(0.5, 2);
  run.link = 42;

  cntb_init(&b_, 0, nullptr, 0);
  ASSERT_EQ(cntb_add_primitive(&b_, &run, 1e-7, 0), 1);
  // Two pieces of three points each share the joint, so 2 * 2 + 1 = 5 points. The middle points, 1
  // and 3, carry the two numbers given to spline_run, 0.5 and 2; the link 42 goes to the first
  // point only.
  ASSERT_EQ(b_.points.count, 5);
  const struct {
    std::uint16_t flags;
    double value;
  } expect[] = {{0x541, 2}, {0x02, 0.5}, {0x841, 2}, {0x02, 2}, {0x01, 0}};
  for (int i = 0; i < 5; ++i) {
    const auto* p = static_cast<CNT_PT*>(barr_at(&b_.points, i));
    EXPECT_EQ(+p->flags, expect[i].flags) << i;
    EXPECT_EQ(+p->value, expect[i].value) << i;
    EXPECT_EQ(+p->tag, i == 0 ? 42u : 0u) << i;
  }
  // Read back as the same run.
  CNT_PRIM back{};
  int last = 0, closed = 0;
  std::int32_t start = -1;
  // The call returns the index of the run's last point, 4 of 0 to 4, which is also the end of the
  // contour, so last is set. start begins at -1 to show that the call really wrote it.
  EXPECT_EQ(cntb_read_piece(0, &b_.points, &back, &last, &closed, &start), 4);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(start, 0);
  ASSERT_EQ(back.kind, CNTP_SPLINE);
  ASSERT_EQ(back.g.spline.pieces.count, 2);
  EXPECT_EQ(static_cast<BEZIER_PIECE*>(barr_at(&back.g.spline.pieces, 1))->points[1].w, 2);
  // The run read back has its own list of pieces, so both are freed.
  cntprim_free(&back);
  cntprim_free(&run);
  cntb_take(&b_, nullptr, 0);

  // A whole contour, moved: appended as it is, its end marks dropped.
  cntb_init(&b_, 0, nullptr, 0);
  add_polygon(&b_, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(cntb_close(&b_, 0, 1e-7, 0), 1);
  Taken tri;
  ASSERT_NE(cntb_take(&b_, &tri.c, 1), nullptr);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift = {10, 0, 0};
  mat4_translate(&m, &shift);
  cntb_init(&b_, 0, nullptr, 0);
  ASSERT_EQ(cntb_add_contour(&b_, &tri.c, &m), 1);
  // The triangle's four points arrive unchanged in number, shifted by 10 in x: (1, 0) becomes (11,
  // 0). The start mark stays, while the end mark goes because the contour is still being built.
  ASSERT_EQ(b_.points.count, 4);
  EXPECT_EQ(static_cast<CNT_PT*>(barr_at(&b_.points, 0))->flags & 0x100, 0x100);
  EXPECT_EQ(static_cast<CNT_PT*>(barr_at(&b_.points, 3))->flags & 0x200, 0);
  EXPECT_EQ(+static_cast<CNT_PT*>(barr_at(&b_.points, 1))->x, 11);
}

TEST_F(ContourBuilderTest, BuildingFromAListOfPieces) {
  BARR prims{};
  barr_init(&prims, sizeof(CNT_PRIM));
  // A square with a bulging right side. Its four pieces give six points: four corners, the arc's
  // middle point and the closing point.
  const CNT_PRIM pieces[] = {line({0, 0, 0}, {2, 0, 0}), arc({2, 0, 0}, {3, 1, 0}, {2, 2, 0}),
                             line({2, 2, 0}, {0, 2, 0}), line({0, 2, 0}, {0, 0, 0})};
  for (const CNT_PRIM& p : pieces) barr_append(&prims, &p);
  Taken forward, backward;
  ASSERT_EQ(cntb_build_from_prims(&prims, &forward.c, 0, 1e-7, 0, 1, 0), 1);
  // The last argument builds the list backwards. Forward the points run (0, 0), (2, 0), (3, 1),
  // (2, 2), (0, 2), (0, 0); backward the arc starts one place later, at index 2, and its middle
  // point is at index 3.
  ASSERT_EQ(cntb_build_from_prims(&prims, &backward.c, 0, 1e-7, 0, 1, 1), 1);
  ASSERT_EQ(forward.c.point_count, 6);
  ASSERT_EQ(backward.c.point_count, 6);
  EXPECT_EQ(forward.c.points[1].flags & 0x21, 0x21);  // the arc starts at (2, 0)
  EXPECT_EQ(backward.c.points[2].flags & 0x21, 0x21);  // and, reversed, at (2, 2)
  EXPECT_EQ(+backward.c.points[2].y, 2);
  EXPECT_EQ(+backward.c.points[3].x, 3);  // its middle point stays
  // The list itself is left as it was.
  EXPECT_EQ(static_cast<CNT_PRIM*>(barr_at(&prims, 1))->g.arc[0].y, 0);
  // A piece that fails ends a strict build and is passed over otherwise.
  const CNT_PRIM dot = line({0, 0, 0}, {0, 0, 0});
  barr_append(&prims, &dot);
  // The next to last argument makes the build strict: the piece without length fails it, and the
  // process-wide builder is stopped, not left half filled. With 0 the piece is skipped and the
  // same six points result.
  EXPECT_EQ(cntb_build_from_prims(&prims, nullptr, 0, 1e-7, 0, 1, 0), 0);
  EXPECT_EQ(cntb_global_builder()->started, 0);
  EXPECT_EQ(cntb_build_from_prims(&prims, nullptr, 0, 1e-7, 0, 0, 0), 1);
  EXPECT_EQ(cntb_current_contour()->point_count, 6);
  barr_free(&prims);
}

}  // namespace
