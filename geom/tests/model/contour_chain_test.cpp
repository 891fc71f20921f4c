// Chaining curve objects into a contour: directions mixed, doubling back
// refused, the earlier of two continuations, one piece given back as itself.
#include "geom/model/contour_chain.h"

#include <gtest/gtest.h>

#include "geom/model/curve_ends.h"
#include "geom/model/o_list.h"
#include "geom/model/path_joints.h"
#include "geom/tests/model/model_fixture.h"

namespace contour_chain_test {

using model_test::ModelTest;

class ContourChain : public ModelTest {
 protected:
  void TearDown() override {
    obj_destroy_list(&list);
    if (made) obj_destroy(made, nullptr);
    ModelTest::TearDown();
  }
  ENT_HEADER* put(D_POINT a, D_POINT b) {
    ENT_HEADER* e = line(a, b);
    lst_append_in_slot(0, &list, e);
    return e;
  }
  static D_POINT end(ENT_HEADER* e, int which) {
    D_POINT p{};
    geo_curve_end_point(e, &p, which ? 0x20 : 0);
    return p;
  }

  ENT_LIST list{};
  ENT_HEADER* made = nullptr;
};

TEST_F(ContourChain, TriangleOfMixedDirectionsClosesAndIsSimple) {
  put({0, 0, 0}, {4, 0, 0});
  put({0, 3, 0}, {4, 0, 0});  // runs against the chain
  put({0, 0, 0}, {0, 3, 0});
  ASSERT_EQ(contour_chain_from_list(&list, 0, &made), 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->type, OT_PATH);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(lst_count(&ent_data_as<PATH_DATA>(made)->members), 3);
  EXPECT_TRUE(made->flags2 & ENT2_PATH_CLOSED);
  EXPECT_TRUE(made->flags2 & CURVE_SIMPLE);
  // Each member starts where the one before ends.
  ENT_HEADER* prev = nullptr;
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(made)->members.first; m; m = m->links[0].next) {
    EXPECT_EQ(m->owner, made);
    EXPECT_EQ(m->flags & CHAIN_VISITED, 0u);
    if (prev) {
      EXPECT_TRUE(geo_test::near(end(prev, 1), end(m, 0)));
    }
    prev = m;
  }
}

TEST_F(ContourChain, ContinuationsAndDoublingBack) {
  ENT_HEADER* a = put({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* early = put({1, 0, 0}, {1, 1, 0});
  ENT_HEADER* late = put({1, 0, 0}, {2, 0, 0});
  // Ends at (1, 1), where the early continuation already ended: not taken.
  ENT_HEADER* back = put({1, 1, 0}, {1, 0, 0});
  ASSERT_EQ(contour_chain_from_list(&list, 0, &made), 1);
  ASSERT_EQ(made->type, OT_PATH);
  const ENT_LIST& m = ent_data_as<PATH_DATA>(made)->members;
  ASSERT_EQ(lst_count(&m), 2);
  // Turned round to look for more at the other end: early, then a.
  EXPECT_EQ(m.first, early);
  EXPECT_EQ(m.last, a);
  EXPECT_EQ(late->owner, nullptr);
  EXPECT_EQ(back->owner, nullptr);
  EXPECT_EQ(list.count, 2);
}

TEST_F(ContourChain, OneUsablePieceComesBackAsItself) {
  ENT_HEADER* only = put({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* apart = put({5, 5, 0}, {6, 6, 0});
  ENT_HEADER* got = nullptr;
  ASSERT_EQ(contour_chain_from_list(&list, 0, &got), 1);
  EXPECT_EQ(got, only);
  EXPECT_EQ(only->flags & CHAIN_VISITED, 0u);
  EXPECT_EQ(list.first, apart);
  made = got;
  // A list of nothing that chains: none.
  ENT_LIST circles{};
  lst_append_in_slot(0, &circles, obj_alloc(OT_CIRCLE));
  ENT_HEADER* none = nullptr;
  EXPECT_EQ(contour_chain_from_list(&circles, 0, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(circles.count, 1);
  obj_destroy_list(&circles);
}

}  // namespace contour_chain_test
