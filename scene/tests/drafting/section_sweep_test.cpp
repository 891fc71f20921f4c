// A section picked in the scene swept along a path.
#include <gtest/gtest.h>

#include <vector>

#include "geom/model/path_joints.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/surface/surf_fixture.h"
#include "scene/drafting/section_sweep.h"

namespace {

class SectionSweepTest : public surf_test::SurfTest {
 protected:
  void TearDown() override {
    barr_free(&path_);
    surf_test::SurfTest::TearDown();
  }
  // A closed PolyLine square of side 2 about the origin of its plane, standing
  // square to +x at the world origin (plane x, y to world y, z); listed in
  // the selection.
  ENT_HEADER* section() {
    MAT4 m{};
    m[2] = m[4] = m[9] = m[15] = 1;
    CNT_BUILDER b;
    cntb_init(&b, 0, &m, 0);
    contour_test::add_polygon(&b, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    EXPECT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    lst_append_in_slot(1, &selection_, e);
    return e;
  }
  // A Path of Lines through the points in the plane x = 0, listed in the selection.
  ENT_HEADER* chain_section(const std::vector<D_POINT>& points) {
    ENT_HEADER* p = composite(OT_PATH);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) add(p, line(points[i], points[i + 1]));
    EXPECT_TRUE(cntr_collect_from_tree(p));
    lst_append_in_slot(0, &scene_state.scene_objects, p);
    lst_append_in_slot(1, &selection_, p);
    return p;
  }
  const BARR* path(const std::vector<D_POINT>& points) {
    barr_free(&path_);
    barr_init(&path_, sizeof(CHAIN_PT));
    for (const D_POINT& p : points) {
      const CHAIN_PT q{p, CHAIN_VERTEX, 0};
      barr_append(&path_, &q);
    }
    return &path_;
  }

  ENT_LIST selection_{};
  BARR path_{};
};

TEST_F(SectionSweepTest, APolyLineSectionIsPlacedAndSwept) {
  section();
  const struct {
    std::vector<D_POINT> path;
    std::uint16_t kind;
    double volume;
  } cases[] = {
      {{{0, 0, 0}, {5, 0, 0}}, 0, 4 * 5},  // capped at both ends
      {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 0x10, 4 * 60},  // a ring
  };
  for (const auto& c : cases) {
    ENT_HEADER* body = nullptr;
    ASSERT_EQ(sweep_selection_along_path(&selection_, path(c.path), 0, c.kind, nullptr, 0, 0, 1, &body, nullptr), 1);
    const surf_test::Measure m = surf_test::measure_object(body);
    EXPECT_EQ(m.free_edges, 0);
    EXPECT_NEAR(m.volume, c.volume, 1e-6);
    obj_destroy(body, nullptr);
  }
}

TEST_F(SectionSweepTest, ChainsOfCurvesAreSweptAndGuided) {
  const std::vector<D_POINT> ring = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  // A closed square of Lines, capped along a straight path.
  chain_section({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}, {0, -1, -1}});
  ENT_HEADER* body = nullptr;
  ASSERT_EQ(sweep_selection_along_path(&selection_, path({{0, 0, 0}, {5, 0, 0}}), 0, 0, nullptr, 0, 0, 1, &body,
                                       nullptr),
            1);
  surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(m.volume, 4 * 5, 1e-6);
  obj_destroy(body, nullptr);

  // An open section facing the ring's inside, closed by its guide faces: a slab.
  lst_init(&selection_);
  chain_section({{0, 1, 1}, {0, -1, 1}, {0, -1, -1}, {0, 1, -1}});
  const int guide = 1;
  ASSERT_EQ(sweep_selection_along_path(&selection_, path(ring), 0, 0x10, &guide, 5, 2, 0, &body, nullptr), 1);
  m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(m.volume, 22 * 12 * 2, 1e-6);
  obj_destroy(body, nullptr);
}

TEST_F(SectionSweepTest, ASectionThatIsNoContourGivesNothing) {
  ENT_HEADER* point = obj_alloc(OT_POINT);
  lst_append_in_slot(0, &scene_state.scene_objects, point);
  lst_append_in_slot(1, &selection_, point);
  ENT_HEADER* body = nullptr;
  EXPECT_EQ(sweep_selection_along_path(&selection_, path({{0, 0, 0}, {5, 0, 0}}), 0, 0, nullptr, 0, 0, 0, &body,
                                       nullptr),
            0);
  EXPECT_EQ(body, nullptr);
  ENT_LIST empty{};
  EXPECT_EQ(sweep_selection_along_path(&empty, &path_, 0, 0, nullptr, 0, 0, 0, &body, nullptr), 0);
}

}  // namespace
