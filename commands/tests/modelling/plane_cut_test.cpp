// Bodies cut and sectioned by a plane: the part behind the plane, the
// section outlines, the root finder, and the "cut" command typed at the prompt.
#include "commands/modelling/plane_cut.h"

#include <gtest/gtest.h>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_list.h"
#include "geom/surface/prim_make.h"

namespace {

using macro_test::said;

class PlaneCutTest : public modelling_test::ModellingTest {
 protected:
  static ENT_HEADER* cube(const char* name) {
    const double dims[3] = {10, 10, 10};
    ENT_HEADER* e = prim_create_body(1, dims, nullptr);
    EXPECT_NE(e, nullptr);
    return named(e, name);
  }
  static int count_of(const ENT_LIST& list, int type) {
    int n = 0;
    for (ENT_HEADER* e = list.first; e; e = e->links[0].next) n += e->type == type;
    return n;
  }
};

TEST_F(PlaneCutTest, ThePartBehindThePlaneAndItsSection) {
  ENT_HEADER* b = cube("b");
  ENT_LIST in;
  lst_init(&in);
  lst_append_in_slot(1, &in, b);
  const double plane[4] = {0, 0, 1, -4};  // z = 4, facing up
  ENT_LIST out;
  lst_init(&out);
  ASSERT_EQ(obj_plane_cut(&in, 1, plane, &out, nullptr, [](ENT_HEADER* e) { return e->type == OT_BREP ? 1 : 0; }), 1);
  ASSERT_EQ(count_of(out, OT_BREP), 1);
  EXPECT_EQ(count_of(out, OT_GROUP), 1);  // the section's paths
  EXPECT_NEAR(volume(out.first), 400, 1e-6);
  EXPECT_NEAR(volume(b), 1000, 1e-6);  // the operand stays
  obj_destroy_list(&out);

  // The first filter refuses: no piece; no second filter: no section.
  ASSERT_EQ(obj_plane_cut(&in, 1, plane, &out, [](ENT_HEADER*) { return 0; }, nullptr), 1);
  EXPECT_EQ(out.first, nullptr);
  lst_remove_in_slot(1, &in, b);
  b->links[1] = ENT_LINKS{};
}

TEST_F(PlaneCutTest, BodiesNeitherClosedNorOpenAreNotTaken) {
  ENT_HEADER* b = cube("b");
  EXPECT_EQ(sel_root_cuttable(b), b);
  ent_data_as<BREP_DATA>(b)->open = 2;
  EXPECT_EQ(sel_root_cuttable(b), nullptr);
}

TEST_F(PlaneCutTest, TheCommandCutsOrSections) {
  cube("b");
  // Cutting: the plane z = 4 facing up, turned over at the question: the
  // part above stays, in one Group, one undo step.
  type({"cut cut b", "", "3points 0,0,4 10,0,4 0,10,4 0,0,1 continue"});
  auto groups = scene_of(OT_GROUP);
  ASSERT_EQ(groups.size(), 1u);
  ENT_HEADER* piece = ent_data_as<GROUP_DATA>(groups[0])->members.first;
  ASSERT_NE(piece, nullptr);
  EXPECT_NEAR(volume(piece), 600, 1e-6);
  const D_POINT lo = ent_data_as<GROUP_DATA>(groups[0])->box[0];
  EXPECT_NEAR(lo.z, 4, 1e-9);
  EXPECT_EQ(scene_of(OT_BREP).size(), 1u);  // the cube stays

  // Sectioning (Enter): one Group of paths; a plane that misses says 13508.
  type({"cut", "b", "", "3points 0,0,5 10,0,5 0,10,5"});
  EXPECT_EQ(scene_of(OT_GROUP).size(), 2u);
  macro_test::g_lines.clear();
  type({"cut", "b", "", "3points 0,0,50 10,0,50 0,10,50"});
  EXPECT_EQ(scene_of(OT_GROUP).size(), 2u);
  bool nothing = false;
  for (const auto& l : macro_test::g_lines) nothing = nothing || l.text == said(13508);
  EXPECT_TRUE(nothing);
}

}  // namespace
