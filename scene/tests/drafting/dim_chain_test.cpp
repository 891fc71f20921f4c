// Dimension chains through point lists: continuous and baseline, the points
// passed over, the rebuild from the descriptor and its stored block.
#include "scene/drafting/dim_chain.h"
#include "scene/drafting/note_leader.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/drafting/draft_seams.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace dim_chain_test {

class DimChainTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    drafting_install();
    ModelTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    draft_seams = DRAFT_SEAMS{};
    barr_init(&points_, sizeof(D_POINT));
  }
  void TearDown() override {
    barr_free(&points_);
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    draft_info_free();
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  void points(std::initializer_list<D_POINT> at) {
    barr_truncate(&points_, 0);
    for (const D_POINT& p : at) barr_append(&points_, &p);
  }
  ENT_HEADER* build(int kind, int axis, int include_last, DIM_CHAIN* descriptor = nullptr) {
    const D_POINT offset{0, -10, 0}, step{0, -7, 0};
    ENT_HEADER* e = dim_chain_build(&points_, kind, &offset, &step, nullptr, 0, axis, nullptr, include_last, 1.0,
                                    descriptor);
    if (e) made_.push_back(e);
    return e;
  }
  // The values of the chain's dimensions in order.
  static std::vector<double> values(ENT_HEADER* e) {
    std::vector<double> out;
    if (e && e->type == OT_DIM) out.push_back(dim_measured_value(ent_data_as<DIM_REC>(e)));
    if (e && e->type == OT_GROUP)
      for (ENT_HEADER* m = ent_data_as<GROUP_DATA>(e)->members.first; m; m = m->links[0].next)
        out.push_back(dim_measured_value(ent_data_as<DIM_REC>(m)));
    return out;
  }
  BARR points_{};
  std::vector<std::uint8_t> font_;
  std::vector<ENT_HEADER*> made_;
};

TEST_F(DimChainTest, AHorizontalChainMeasuresEachStepAlongX) {
  points({{0, 0, 0}, {10, 5, 0}, {25, 5, 0}});
  const std::vector<double> v = values(build(0, 0, 1));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 10, 1e-9);
  EXPECT_NEAR(v[1], 15, 1e-9);
  // Points not more than 1.0 apart along the axis give nothing.
  points({{0, 0, 0}, {0.5, 3, 0}});
  EXPECT_EQ(build(0, 0, 1), nullptr);
}

TEST_F(DimChainTest, ABaselineSetWithoutTheLastPointGivesOneDimension) {
  points({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}});
  ENT_HEADER* e = build(1, 3, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, OT_DIM);
  EXPECT_EQ(values(e), std::vector<double>{10});
  // With the last point: 10 and 30, the second line one step further out.
  const std::vector<double> both = values(build(1, 3, 1));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NEAR(both[1], 30, 1e-9);
}

TEST_F(DimChainTest, TheDescriptorRebuildsTheChainAndSurvivesItsBlock) {
  points({{0, 0, 0}, {10, 5, 0}, {10.5, 5, 0}, {25, 5, 0}});
  DIM_CHAIN chain;
  ENT_HEADER* first = build(0, 0, 1, &chain);
  ASSERT_NE(first, nullptr);
  // The point 0.5 beyond the last kept one is not kept.
  EXPECT_EQ(chain.points.GetCount(), 3);
  EXPECT_EQ(chain.chain_flags, DIM_CHAIN_HORIZONTAL);
  const std::vector<std::uint8_t> block = dim_chain_block(&chain);
  ASSERT_EQ(block.size(), 100u + 24 * 3);
  EXPECT_EQ(block[0] | block[1] << 8, 98 + 24 * 3);
  EXPECT_EQ(block[2] | block[3] << 8, 405);
  DIM_CHAIN back;
  ASSERT_EQ(dim_chain_from_block(block.data(), static_cast<std::int32_t>(block.size()), &back), 1);
  EXPECT_EQ(dim_chain_from_block(block.data(), static_cast<std::int32_t>(block.size()) - 1, &back), 0);
  ENT_HEADER* again = dim_chain_rebuild(&back, nullptr, 1.0);
  ASSERT_NE(again, nullptr);
  made_.push_back(again);
  EXPECT_EQ(values(again), values(first));
  // Both groups carry the descriptor as their data block, and a copy of the
  // group carries it too.
  for (ENT_HEADER* e : {first, again}) {
    ASSERT_TRUE(obj_has_chain_block(e));
    EXPECT_EQ(std::vector<std::uint8_t>(e->blob, e->blob + block.size()), block);
    DIM_CHAIN carried;
    ASSERT_EQ(dim_chain_of_object(e, &carried), 1);
    EXPECT_EQ(carried.points.GetCount(), 3);
  }
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(first, &copy, 0, nullptr));
  made_.push_back(copy);
  EXPECT_TRUE(obj_has_chain_block(copy));
  // A member of the chain carries nothing of its own.
  EXPECT_FALSE(obj_has_chain_block(ent_data_as<GROUP_DATA>(first)->members.first));
}

// A descriptor replaces the block the object had; one whose points would
// not fit the block's 16-bit length leaves the object as it was.
TEST_F(DimChainTest, AnAttachedBlockReplacesTheOldOneAndMustFitItsLength) {
  points({{0, 0, 0}, {10, 0, 0}, {25, 0, 0}});
  DIM_CHAIN chain;
  ENT_HEADER* e = build(0, 0, 1, &chain);
  ASSERT_NE(e, nullptr);
  DIM_CHAIN longer = chain;
  for (int k = 0; k < 2724; ++k) longer.points.Add(D_POINT{30.0 + k, 0, 0});
  ASSERT_EQ(longer.points.GetCount(), 2727);
  EXPECT_EQ(obj_attach_block(e, &longer), 0);
  DIM_CHAIN kept;
  ASSERT_EQ(dim_chain_of_object(e, &kept), 1);
  EXPECT_EQ(kept.points.GetCount(), 3);
  longer.points.RemoveAt(2726);
  ASSERT_EQ(obj_attach_block(e, &longer), 1);
  ASSERT_EQ(dim_chain_of_object(e, &kept), 1);
  EXPECT_EQ(kept.points.GetCount(), 2726);
  // A block of another type is no chain's.
  e->blob[2] = 0x94;
  EXPECT_FALSE(obj_has_chain_block(e));
  EXPECT_EQ(dim_chain_of_object(e, &kept), 0);
}

}  // namespace dim_chain_test

namespace note_leader_test {

class NoteLeaderTest : public ::testing::Test {};

TEST_F(NoteLeaderTest, TheLeaderMeetsTheBoxSideFacingTheTarget) {
  // A box 10 by 4 from its frame's origin, the frame moved to (100, 50).
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{100, 50, 0};
  mat4_translate(&m, &shift);
  const D_POINT lo{0, 0, 0}, hi{10, 4, 0};
  struct Case {
    D_POINT target, attach;
  };
  const Case cases[] = {
      {{90, 52, 0}, {100, 52, 0}},   // left, level with it
      {{97, 60, 0}, {105, 54, 0}},   // up-left, further above: the top
      {{90, 55, 0}, {100, 52, 0}},   // up-left, further left: the left side
      {{115, 40, 0}, {105, 50, 0}},  // down-right, further below: the bottom
      {{120, 52, 0}, {110, 52, 0}},  // right
      {{103, 51, 0}, {103, 51, 0}},  // inside: itself
  };
  for (const Case& c : cases) {
    D_POINT got;
    leader_attach_point(&hi, &lo, &m, &c.target, &got);
    EXPECT_NEAR(got.x, c.attach.x, 1e-12) << c.target.x << "," << c.target.y;
    EXPECT_NEAR(got.y, c.attach.y, 1e-12) << c.target.x << "," << c.target.y;
  }
}

}  // namespace note_leader_test
