// "Polyline" and "Otdelka" served natively: the form's values handed to its
// generator and the contour's flags, the element of a finishing group built
// again with or without a finishing look, and the refusals.
#include "furniture/panels/form_finish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/param_panel.h"
#include "furniture/tests/param_panel_fixture.h"
#include "furniture/tests/plate_element_fixture.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/surface/outline_steps.h"
#include "platform/text/numfmt.h"
#include "scene/panel/pnl_work.h"

namespace {

// What the stand-in generators were given, and the flags their contour gets.
std::vector<double> g_given;
// Stays -1 until a generator is called, so a test can prove that none was.
std::int32_t g_size = -1;
std::uint16_t g_flags = 0;

// Stands in for a real generator: it records the parameters it was given and returns a fixed 10 by
// 5 rectangle, so the tests check what is passed on and not the shape.
CONTOUR* spy(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  g_size = size;
  // The size is in bytes and the parameters are doubles: 24 bytes give three values.
  g_given.assign(static_cast<const double*>(params), static_cast<const double*>(params) + size / 8);
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}});
  CONTOUR* c = o.take(out);
  // Replaces whatever flags the polygon steps set, so each test decides exactly what the caller
  // sees.
  if (c) c->flags = g_flags;
  if (items) *items = 1;
  return c;
}


class FormFinishTest : public furn_test::ParamSetTest {
 protected:
  void SetUp() override {
    ParamSetTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before building on a half-made state.
    if (HasFatalFailure()) return;
    // Two form numbers share one generator, so a test can tell them apart only by the values
    // handed over.
    const SHAPE_KIND_ROW rows[] = {{600, &spy, nullptr, nullptr}, {601, &spy, nullptr, nullptr}};
    pnl_generators_register(rows, 2);
    g_given.clear();
    g_size = -1;
    g_flags = 0;
    // Elements of kind ELEM_PROFILE are made through this hook. TearDown clears it again, as it is
    // global.
    elem_builders.profile = &furn_test::plate_element;
  }
  void TearDown() override {
    elem_builders.profile = nullptr;
    ParamSetTest::TearDown();
  }
  // The message for a missing value names the panel by its caption, 15 for the polyline and 7 for
  // finishing, and then the parameter.
  static std::string missing(int caption, const char* parameter) {
    const std::string head = txt_res_field(29469, caption);
    return plat::c_format(txt_res_field(29469, 1), head.c_str(), parameter);
  }
  static std::string not_a_group() { return plat::c_format(txt_res_field(29469, 3), "Otdelka"); }

  // A finishing group in the scene (ObjType 2) holding `members` elements.
  ENT_HEADER* finishing_group(int members = 1) {
    // Makes what the finishing macro expects: a group marked ObjType 2, with built elements
    // numbered from 41, set as the object being rebuilt. Calling it again makes the newer group
    // the current one, while the older stays in the scene.
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
    for (int i = 0; i < members; ++i) {
      ElemDesc d;
      d.kind = ELEM_PROFILE;
      ENT_HEADER* e = ElemDescToObject(&d);
      ElemDescFree(&d);
      // An ASSERT cannot be used in a function that returns a value, hence the check followed by
      // continue.
      EXPECT_NE(e, nullptr);
      if (!e) continue;
      elem_attr_set_number(e, "UnicID", 41 + i);
      lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(g)->members, e);
      // The list and the owner pointer are two sides of one link and are set together.
      e->owner = g;
    }
    elem_attr_set_number(g, "ObjType", 2);
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    tobj_state->rebuilt = g;
    return g;
  }
  // The materials of every face of the object's bodies.
  static std::vector<std::int32_t> looks(ENT_HEADER* object) {
    std::vector<ENT_HEADER*> bodies;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    // The vector's address travels in user[0], where the collecting callback picks it up, so it
    // must be set before the walk starts.
    walk.user[0] = reinterpret_cast<std::intptr_t>(&bodies);
    walk.pre = &pnl_walk_collect_bodies;
    omod_walk_object(object, &walk);
    std::vector<std::int32_t> out;
    // One work area serves all bodies: each unpacking replaces the previous body, so the materials
    // are copied out before the next.
    EXT_WORK* w = ext_work_alloc();
    for (ENT_HEADER* b : bodies) {
      ext_unpack(b, w);
      for (int i = 0; i < w->part_count; ++i) out.push_back(w->material[i]);
    }
    ext_work_release(w);
    return out;
  }
};

TEST_F(FormFinishTest, AFormsValuesGoToItsGenerator) {
  set("Form", 601), set("Width", 500), set("Height", 300), set("RFillet", 20);
  publish();
  ASSERT_EQ(ContourFromFormMacro(), 3);
  EXPECT_EQ(g_size, 24);
  // The values go in the order the form defines: width, height, fillet for 601, and width, caving,
  // fillet for 600 below.
  EXPECT_EQ(g_given, (std::vector<double>{500, 300, 20}));
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(scene_state.scene_objects.last->type, OT_POLYLINE);
  // Without this the Height of the first form would still be set for the second.
  rows_.clear();
  set("Form", 600), set("Width", 400), set("Caving", 50), set("RFillet", 10);
  publish();
  ASSERT_EQ(ContourFromFormMacro(), 3);
  EXPECT_EQ(g_given, (std::vector<double>{400, 50, 10}));
  EXPECT_TRUE(shown().empty());
}

TEST_F(FormFinishTest, TheContoursFlagsMarkThePolyLine) {
  set("Form", 601), set("Width", 500), set("Height", 300), set("RFillet", 20);
  publish();
  struct Case {
    std::uint16_t contour;
    std::uint32_t object;
  } const cases[] = {{0, 0x8}, {CNT_CLOSED, 0x18}, {CNT_REGION, 0x18}, {CNT_CHECKED, 0x1008},
                     {CNT_CHECKED | CNT_CLOSED, 0x1018}};
  // Closed and region contours both add 0x10, checked adds 0x1000, and 0x8 is there each time. The
  // mask leaves other bits of the object out of the comparison.
  for (const Case& c : cases) {
    g_flags = c.contour;
    // Every run appends a new object, so the last one belongs to this case.
    ASSERT_EQ(ContourFromFormMacro(), 3);
    EXPECT_EQ(scene_state.scene_objects.last->flags & 0x1018u, c.object) << c.contour;
  }
}

TEST_F(FormFinishTest, UnknownFormsAndMissingValuesAreSaid) {
  set("Form", 7);
  publish();
  EXPECT_EQ(ContourFromFormMacro(), 0);
  // The whole list is compared, so a second message would fail the test as well.
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_res_field(29469, 14), 7)});
  set("Form", 601), set("Width", 500), set("Height", 300);
  publish();
  EXPECT_EQ(ContourFromFormMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{missing(15, "RFillet")});
  // Form 1 names its file, whose contour is not read: said, not passed over.
  set("Form", 1);
  publish();
  EXPECT_EQ(ContourFromFormMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{missing(15, "FromFile")});
  set("FromFile", "shape.j7");
  publish();
  EXPECT_EQ(ContourFromFormMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_res_field(29469, 14), 1)});
  // Covers all the refusals above: each was decided before any generator ran.
  EXPECT_EQ(g_size, -1);  // the generator was not asked
  EXPECT_EQ(scene_count(), 0);
}

TEST_F(FormFinishTest, FinishingWithoutAMaterialBuildsTheElementAgain) {
  ENT_HEADER* group = finishing_group();
  ENT_HEADER* old = ent_data_as<COMPOSITE_DATA>(group)->members.first;
  set("OtdGr", 15600);  // no OtdA: it is not read
  publish();
  // Goes through the lookup by macro name, where the next test calls the function directly.
  ASSERT_EQ(RunMacroNativeHook("otdelka"), 3);
  // The group and the new element, which is added beside the group and not into it.
  ASSERT_EQ(scene_count(), 2);
  ENT_HEADER* made = scene_state.scene_objects.last;
  EXPECT_NE(made, old);
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(group)->members.first, old);  // the engine replaces the old one
  double id = 0;
  EXPECT_EQ(elem_attr_get_number(made, "UnicID", &id), 1);
  // The rebuilt element takes over the number of the old one, 41, so it can still be matched to
  // it.
  EXPECT_EQ(id, 41);
  for (std::int32_t look : looks(made)) EXPECT_NE(look, 1044);
  // Without this check the loop above would pass on an object that has no faces at all.
  EXPECT_FALSE(looks(made).empty());
  EXPECT_TRUE(shown().empty());
}

TEST_F(FormFinishTest, TheFinishingArticlesLookOnEveryFace) {
  finishing_group();
  // Gives article 9 the value 44, which shows up as look 1044 on the faces.
  store(23, 9, {{3, 44}});
  set("OtdGr", 5), set("OtdA", 9);
  publish();
  ASSERT_EQ(ApplyFinishingMacro(), 3);
  ENT_HEADER* made = scene_state.scene_objects.last;
  const std::vector<std::int32_t> all = looks(made);
  ASSERT_FALSE(all.empty());
  for (std::int32_t look : all) EXPECT_EQ(look, 1044);
}

TEST_F(FormFinishTest, FinishingRefusals) {
  // No object being rebuilt, a group of two, a member that is no element.
  EXPECT_EQ(ApplyFinishingMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{not_a_group()});
  finishing_group(2);
  EXPECT_EQ(ApplyFinishingMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{not_a_group()});
  ENT_HEADER* g = finishing_group();
  ENT_HEADER* member = ent_data_as<COMPOSITE_DATA>(g)->members.first;
  // Takes away the data that makes the member an element. The pointer is cleared as well, so the
  // freed block is not used again.
  VFree(member->blob);
  member->blob = nullptr;
  EXPECT_EQ(ApplyFinishingMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{not_a_group()});
  // A finishing group without its article: said, the new element not kept.
  finishing_group();
  // Counted after all the groups are in the scene, so the final comparison shows only what the
  // refused runs left behind.
  const int before = scene_count();
  set("OtdGr", 5);
  publish();
  EXPECT_EQ(ApplyFinishingMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{missing(7, "OtdA")});
  // Now neither value is set, and OtdGr is the one reported, so it is asked for before OtdA.
  drop("OtdGr");
  publish();
  EXPECT_EQ(ApplyFinishingMacro(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{missing(7, "OtdGr")});
  EXPECT_EQ(scene_count(), before);
}

}  // namespace
