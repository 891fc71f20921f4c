// The pair test of two object trees' bodies, and the slot the macro
// built-in asks.
#include <gtest/gtest.h>

#include "core/app/seams.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/file/scene_pair.h"

namespace {

using model_test::shifted;

class ScenePairTest : public model_test::ModelTest {
 protected:
  // A unit box at (x, 0, 0) in the scene, numbered as the modelling commands do.
  static ENT_HEADER* box_at(double x) {
    facet_body::Faces f;
    for (int i = 0; i < 8; ++i) f.points.push_back({i & 1 ? 1.0 : 0.0, i & 2 ? 1.0 : 0.0, i & 4 ? 1.0 : 0.0});
    f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    ENT_HEADER* e = facet_body::body(f, shifted(x, 0, 0), 90, -32767);
    EXPECT_NE(e, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
};

TEST_F(ScenePairTest, TheStrongestRelationOfTheTreesBodies) {
  ENT_HEADER* a = box_at(0);
  ENT_HEADER* crossing = box_at(0.5);
  ENT_HEADER* apart = box_at(5);
  ENT_HEADER* touching = box_at(1);
  int relation = -1;
  ASSERT_EQ(obj_tree_find_pair(a, crossing, &relation), 1);
  EXPECT_EQ(relation, 3);
  ASSERT_EQ(obj_tree_find_pair(a, apart, &relation), 1);
  EXPECT_EQ(relation, 0);
  ASSERT_EQ(obj_tree_find_pair(a, touching, &relation), 1);
  EXPECT_GE(relation, 1);
  EXPECT_LE(relation, 2);
  // Bodies inside a group count; the search stops at a penetration.
  ENT_HEADER* group = composite(OT_GROUP);
  lst_remove_in_slot(0, &scene_state.scene_objects, apart);
  lst_remove_in_slot(0, &scene_state.scene_objects, crossing);
  add(group, apart);
  add(group, crossing);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  ASSERT_EQ(obj_tree_find_pair(a, group, &relation), 1);
  EXPECT_EQ(relation, 3);
  relation = 7;
  EXPECT_EQ(obj_tree_find_pair(a, nullptr, &relation), 0);
  EXPECT_EQ(relation, 0);
}

TEST_F(ScenePairTest, TheSlotResolvesMacroReferences) {
  static ENT_HEADER* objects[2];
  objects[0] = box_at(0);
  objects[1] = box_at(0.5);
  scene_pair_install();
  app_seams.mac_ref_object = [](std::int32_t r) -> void* { return r == 1 || r == 2 ? objects[r - 1] : nullptr; };
  EXPECT_EQ(app_seams.body_pair_relation(1, 2), 3);
  EXPECT_EQ(app_seams.body_pair_relation(1, 9), -1);  // no such object
  app_seams.mac_ref_object = nullptr;
  EXPECT_EQ(app_seams.body_pair_relation(1, 2), -1);
  app_seams.body_pair_relation = nullptr;
}

}  // namespace
