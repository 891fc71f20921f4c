// The closed-state cells of BReps and PolyLines come with the core rows of
// every table built (a fixture's too), and the provider gives the same;
// other types have none.
#include "geom/model/closed_state.h"

#include <gtest/gtest.h>

#include "geom/tests/model/model_fixture.h"

namespace {

class ClosedStateTest : public model_test::ModelTest {};

TEST_F(ClosedStateTest, EveryTableAnswersTheClosureOfBodiesAndPolyLines) {
  ENT_HEADER* body = obj_alloc(OT_BREP);
  ent_data_as<BREP_DATA>(body)->stream = -1;  // no pool shape to release
  ENT_HEADER* poly = obj_alloc(OT_POLYLINE);
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  const auto check = [&](const char* table) {
    SCOPED_TRACE(table);
    const struct {
      std::int16_t state;
      int answer;
      std::int32_t flag;
    } bodies[] = {{0, 0, 1}, {1, 1, 1}, {2, 2, 0}};
    std::int32_t flag = 7;
    for (const auto& k : bodies) {
      ent_data_as<BREP_DATA>(body)->open = k.state;
      flag = 7;
      EXPECT_EQ(omod_object_closure(body, &flag), k.answer) << k.state;
      EXPECT_EQ(flag, k.flag) << k.state;
    }
    auto* contour = ent_data_as<CONTOUR>(poly);
    contour->flags |= CNT_CLOSED;
    EXPECT_EQ(omod_object_closure(poly, &flag), 1);
    EXPECT_EQ(flag, 1);
    contour->flags &= ~CNT_CLOSED;
    EXPECT_EQ(omod_object_closure(poly, &flag), 2);
    EXPECT_EQ(flag, 0);
    flag = 7;
    EXPECT_EQ(omod_object_closure(l, &flag), -1);
    EXPECT_EQ(flag, 0);
  };
  // The fixture's table, built without any provider.
  check("core rows");
  omod_free_tables();
  ASSERT_TRUE(omod_closed_state_install());
  const int built = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  check("with the provider");
  for (ENT_HEADER* e : {body, poly, l}) obj_destroy(e, nullptr);
}

}  // namespace
