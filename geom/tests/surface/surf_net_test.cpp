/*
 * Exercises editing of a control net held in a surface builder: moving and weighting points,
 * making poles, refining, inserting, deleting, closing, opening and changing degree. Each test
 * fills the shared builder with a wavy open net or a torus, edits it, and checks the control
 * points, or samples the surface before and after where the shape must stay. The last test runs a
 * chain of edits through to a faceted body that keeps its definition. Control points lie row by
 * row, with point (i, j) at index j * nu + i.
 */
#include "geom/surface/surf_net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/surface/surf_revolve.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

using geo_test::near;

class SurfNetTest : public surf_test::SurfTest {
 protected:
  // The builder belongs to the fixture and is released here, so tests leave it filled. The
  // construction frame is global and goes back to identity for the next test.
  void TearDown() override {
    surf_builder_free(&b_);
    mat4_identity(&surf_state.construction_frame);
    SurfTest::TearDown();
  }
  // A wavy open net of n1 x n2 points, uniform parameters and knots.
  void net(int n1, int n2, int d1, int d2) {
    ASSERT_TRUE(surf_builder_init(SURF_NET, d1, d2, 0, &b_));
    for (int j = 0; j < n2; ++j)
      for (int i = 0; i < n1; ++i) {
        const D_POINT p = {i * 2.0, j * 3.0, std::sin(i * 0.9) * std::cos(j * 0.7)};
        HPOINT h;
        // The weights cycle through 1, 1.1 and 1.2, which makes the net truly rational; an edit
        // that dropped or mixed up weights would change the samples.
        hpoint_from_point(&h, &p, 1 + 0.1 * ((i + j) % 3));
        ASSERT_TRUE(barr_append(&b_.ctrl, &h));
      }
    // The points were appended directly, so the counts are set by hand, before the parameters and
    // knots are laid out from them.
    b_.nu = static_cast<std::int16_t>(n1);
    b_.nv = static_cast<std::int16_t>(n2);
    ASSERT_TRUE(surf_builder_uniform_params(&b_, 1));
    ASSERT_TRUE(surf_builder_refresh(&b_));
  }
  void torus() {
    SPLINE p;
    double ratio = 0;
    ASSERT_TRUE(surf_torus_profile(5, 5, 1, &p, &ratio));
    ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST | SURF_CLOSED_SECOND, &b_));
  }
  D_POINT ctrl(int i, int j, double* w = nullptr) const {
    D_POINT p;
    hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b_.ctrl, j * b_.nu + i)), &p, w);
    return p;
  }
  // Takes 81 points at eighths of both parameters in a fixed order, so two lists can be compared
  // entry by entry.
  std::vector<D_POINT> samples() const {
    std::vector<D_POINT> out;
    for (int a = 0; a <= 8; ++a)
      for (int c = 0; c <= 8; ++c) {
        D_POINT s;
        EXPECT_TRUE(surf_builder_point(&b_, a / 8.0, c / 8.0, &s));
        out.push_back(s);
      }
    return out;
  }
  ::testing::AssertionResult same_surface(const std::vector<D_POINT>& before) const {
    // Points are compared at equal parameters, so an edit passes only if it keeps the
    // parametrisation as well as the shape.
    const std::vector<D_POINT> now = samples();
    for (std::size_t k = 0; k < now.size(); ++k)
      if (!near(now[k], before[k], 1e-9)) return ::testing::AssertionFailure() << "sample " << k << ": " << near(now[k], before[k], 1e-9).message();
    return ::testing::AssertionSuccess();
  }
  // A text may reach the user as a logged line or as a message box, so both are searched.
  bool shown(int text_id) {
    const std::string want = txt_load(text_id);
    for (const std::string& l : lines())
      if (l.find(want) != std::string::npos) return true;
    for (const auto& b : boxes_.shown())
      if (b.text.find(want) != std::string::npos) return true;
    return false;
  }
  SURF_BUILDER b_{};
};

TEST_F(SurfNetTest, PoleAtColumnZeroSwapsTheDirections) {
  net(5, 3, 2, 2);
  const D_POINT p = ctrl(0, 1);
  ASSERT_EQ(surf_net_make_pole(&b_, 0, 1), 1);
  // The pole is kept as row 0. Collapsing column 0 of a 5 x 3 net therefore swaps the directions:
  // the net becomes 3 x 5 and the three points of the old column form the first row, all exact
  // copies of p.
  EXPECT_EQ(b_.nu, 3);
  EXPECT_EQ(b_.nv, 5);
  EXPECT_EQ(b_.flags2, SURF_POLE_ROW0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(ctrl(i, 0), p, 0));
  // A point of the collapsed row moves the whole row.
  const D_POINT q = {-1, 4, 2};
  ASSERT_EQ(surf_net_move_point(&b_, 1, 0, &q), 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(ctrl(i, 0), q, 1e-12));
  EXPECT_FALSE(near(ctrl(1, 1), q, 1e-3));
  // A row of a surface closed in the second direction: refused.
  b_.flags |= SURF_CLOSED_SECOND;
  EXPECT_EQ(surf_net_make_pole(&b_, -1, 4), 0);
}

TEST_F(SurfNetTest, ClosedDirectionsTieTheirBorderPoints) {
  torus();
  const D_POINT p = {9, 9, 9};
  // In a direction that is closed, the first and last control points are the same place stored
  // twice, so an edit of one must reach the other.
  ASSERT_EQ(surf_net_move_point(&b_, 0, 2, &p), 1);
  EXPECT_TRUE(near(ctrl(b_.nu - 1, 2), p, 1e-12));
  // A corner of a net closed both ways: all four corners are the one point.
  const D_POINT q = {7, 0, 0.5};
  ASSERT_EQ(surf_net_move_point(&b_, 0, 0, &q), 1);
  for (auto [i, j] : {std::pair{0, 0}, std::pair{b_.nu - 1, 0}, std::pair{0, b_.nv - 1}, std::pair{b_.nu - 1, b_.nv - 1}})
    EXPECT_TRUE(near(ctrl(i, j), q, 1e-12)) << i << "," << j;
  // The weight is set on the last column and must show on column 0 too, so the tie works from
  // either side.
  ASSERT_EQ(surf_net_set_weight(0.25, &b_, b_.nu - 1, 3), 1);
  double w0 = 0, w1 = 0;
  ctrl(0, 3, &w0);
  ctrl(b_.nu - 1, 3, &w1);
  EXPECT_DOUBLE_EQ(w0, 0.25);
  EXPECT_DOUBLE_EQ(w1, 0.25);
  // A whole column moved, its partner with it.
  const D_POINT up = {0, 0, 1};
  const D_POINT before = ctrl(b_.nu - 1, 4);
  // The negative index marks the direction the line runs in, and the other index names the line:
  // here the whole of column 0. The shift is the direction times the distance, so z grows by 2,
  // also on the last column.
  ASSERT_EQ(surf_net_move_line(&b_, 0, -(b_.nv / 2), 2, &up), 1);
  EXPECT_TRUE(near(ctrl(b_.nu - 1, 4), {before.x, before.y, before.z + 2}, 1e-12));
}

TEST_F(SurfNetTest, RefinementAndInsertionKeepTheShape) {
  net(6, 5, 3, 2);
  const std::vector<D_POINT> before = samples();
  // Refining at an end column answers 1 but adds nothing, which the unchanged count of 6 shows.
  EXPECT_EQ(surf_net_refine(&b_, 0, 0), 1);
  EXPECT_EQ(surf_net_refine(&b_, 5, 0), 1);
  EXPECT_EQ(b_.nu, 6);
  ASSERT_EQ(surf_net_refine_point(&b_, 2, 2), 1);
  EXPECT_GT(b_.nu, 6);
  EXPECT_GT(b_.nv, 5);
  // The knot count must follow each insertion: points plus degree plus one.
  EXPECT_EQ(b_.u_knot_count, b_.nu + b_.du + 1);
  EXPECT_TRUE(same_surface(before));
  const int nu = b_.nu;
  const D_POINT mid = {(ctrl(1, 1).x + ctrl(2, 1).x) / 2, ctrl(1, 1).y, 0};
  ASSERT_EQ(surf_net_insert_at(&b_, 1, 2, 2, 1, &mid), 1);
  EXPECT_EQ(b_.nu, nu + 1);
  EXPECT_TRUE(same_surface(before));
  const int nv = b_.nv;
  ASSERT_EQ(surf_net_insert_at(&b_, 0, 1, 1, 0, &mid), 1);
  EXPECT_EQ(b_.nv, nv + 1);
  EXPECT_TRUE(same_surface(before));
  // Degree: the same answers 1, lower 0, higher keeps the shape.
  EXPECT_EQ(surf_net_set_degree(&b_, 0, 2), 1);
  EXPECT_EQ(surf_net_set_degree(&b_, 0, 1), 0);
  ASSERT_EQ(surf_net_set_degree(&b_, 0, 4), 1);
  EXPECT_EQ(b_.dv, 4);
  EXPECT_TRUE(same_surface(before));
  // Without a net nothing happens.
  b_.flags &= static_cast<std::uint16_t>(~SURF_NET);
  EXPECT_EQ(surf_net_refine(&b_, 2, 0), 0);
  // Without a net this call still answers 1, while refining answers 0, so a 1 from it does not
  // prove that something moved.
  EXPECT_EQ(surf_net_move_line(&b_, 1, -1, 1, &mid), 1);
}

TEST_F(SurfNetTest, DeletingRowsAndColumns) {
  net(4, 5, 3, 2);
  EXPECT_EQ(surf_net_delete_line(&b_, 1, -2), 0);  // 4 columns of a cubic: no more than 3 + 1
  EXPECT_EQ(b_.nu, 4);
  const D_POINT kept = ctrl(1, 3);
  // Row 2 goes and row 3 slides into its place, so the point read at (1, 3) before is found at (1,
  // 2) afterwards. Four rows of degree 2 leave 4 + 2 + 1 = 7 knots.
  ASSERT_EQ(surf_net_delete_line(&b_, -2, 2), 1);
  EXPECT_EQ(b_.nv, 4);
  EXPECT_EQ(b_.v_knot_count, 4 + 2 + 1);
  EXPECT_TRUE(near(ctrl(1, 2), kept, 1e-12));
}

TEST_F(SurfNetTest, ClosingAndOpening) {
  net(5, 4, 2, 2);
  ASSERT_EQ(surf_net_close(&b_, 0), 1);
  EXPECT_TRUE(b_.flags & SURF_CLOSED_FIRST);
  for (int j = 0; j < b_.nv; ++j) EXPECT_TRUE(near(ctrl(0, j), ctrl(b_.nu - 1, j), 1e-9));
  const int nu = b_.nu;
  // Closing a direction that is already closed is refused with a message, and the net keeps its
  // size.
  EXPECT_EQ(surf_net_close(&b_, 0), 0);
  EXPECT_TRUE(shown(SPL_TXT_DEGREE));
  EXPECT_EQ(b_.nu, nu);
  // Opening keeps the weights: the rational flag stays.
  double w = 0;
  ctrl(2, 1, &w);
  ASSERT_EQ(surf_net_open(&b_, 1, 1), 1);
  EXPECT_FALSE(b_.flags & SURF_CLOSED_FIRST);
  // Opening drops one column and leaves the weights of the others alone; a second opening finds
  // nothing closed and answers 0.
  EXPECT_EQ(b_.nu, nu - 1);
  double w_after = 0;
  ctrl(2, 1, &w_after);
  EXPECT_DOUBLE_EQ(w_after, w);
  EXPECT_EQ(surf_net_open(&b_, 1, 1), 0);
}

TEST_F(SurfNetTest, TorusEditedAndFacetedAgain) {
  torus();
  const D_POINT p = {6.5, 0, 1.5};
  ASSERT_EQ(surf_net_move_point(&b_, 0, 1, &p), 1);
  const D_POINT dir = {0, 0, 1};
  ASSERT_EQ(surf_net_move_line(&b_, -(b_.nu / 2), 3, 0.5, &dir), 1);
  ASSERT_EQ(surf_net_set_line_weight(&b_, 2, -(b_.nv / 2), 0.8), 1);
  ASSERT_EQ(surf_net_open(&b_, 0, 1), 1);
  // The net is opened and closed again before the degree goes up, so the faceting below works on a
  // net that has been through each kind of change.
  ASSERT_EQ(surf_net_close(&b_, -1), 1);
  ASSERT_EQ(surf_net_set_degree(&b_, 1, 3), 1);
  SURF_DEF def{};
  ASSERT_TRUE(surf_builder_to_definition(&b_, &def));
  SURF_GRID grid{};
  ASSERT_TRUE(surf_grid_init(&grid, 2));
  ASSERT_TRUE(surf_builder_sample(&b_, &grid));
  // The body carries its own definition. Reading it back gives a separate copy, freed on its own,
  // and its degree and column count must be those of the edited net.
  ENT_HEADER* body = surf_body_from_grid(&def, &grid);
  ASSERT_NE(body, nullptr);
  SURF_DEF kept{};
  EXPECT_TRUE(surf_body_definition(body, &kept));
  EXPECT_EQ(kept.du, 3);
  EXPECT_EQ(kept.nu, b_.nu);
  surf_definition_free(&kept);
  obj_destroy(body, nullptr);
  surf_grid_free(&grid);
  surf_definition_free(&def);
}

}  // namespace
