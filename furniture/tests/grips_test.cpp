// Grip edits of long elements made in the test over the demo catalogue: the
// length and side-offset bounds, where the grips stand, the tooltip, and the
// element replaced in its place as one undo step.
#include "furniture/elements/grips.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/panel_element.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"

namespace grips_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kWorktop600 = demo_oid("{E0000000-0000-0000-0000-000000000001}");

// An identity with x in element 3: matrices are stored by rows, with the translation in elements
// 3, 7 and 11.
MAT4 shifted(double x) { return MAT4{{1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
// The place of the local point (x, 0, 0), so only the first column and the translation take part.
// With shifted(1000) and x = 1200 it gives 2200.
D_POINT at(const MAT4& m, double x) { return {m[0] * x + m[3], m[4] * x + m[7], m[8] * x + m[11]}; }

// sizes[0] is the length and sizes[1] the width. The description is returned by value and may own
// further data, so whoever gets it ends with ElemDescFree.
ElemDesc worktop_desc(double length, double width = 600) {
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.sub_kind = 0;
  d.element = obj_id_of(kWorktop600);
  d.panel.material = obj_id_of(kSheet);
  d.panel.sizes[0] = length, d.panel.sizes[1] = width;
  PanelDescInit(&d.panel_part);
  return d;
}

// Pulling the start out by 100 makes the length 1200 + 100 = 1300 and moves the origin from 1000
// to 900, so the far end stays at 900 + 1300 = 2200.
TEST(ElemGripLength, AStartEditKeepsTheFarEndAndMovesTheStartSideCuts) {
  ElemDesc d = worktop_desc(1200);
  PanelSlot start_cut, far_cut;
  // Position 1 lies on the start side and 5 on the far side. Each cut takes on the change of its
  // own end only: 50 + 100 = 150 in the first edit, while the far cut keeps its 70.
  start_cut.position = 1, start_cut.along = 50;
  far_cut.position = 5, far_cut.along = 70;
  d.panel_part.slots = {start_cut, far_cut};
  MAT4 m = shifted(1000);
  const D_POINT far_end = at(m, 1200);
  EXPECT_DOUBLE_EQ(ElemGripLengthApply(&d, &m, 1, 100, 3000), 100);
  EXPECT_DOUBLE_EQ(d.panel.sizes[0], 1300);
  EXPECT_DOUBLE_EQ(at(m, 1300).x, far_end.x);
  EXPECT_DOUBLE_EQ(at(m, 0).x, 900);
  EXPECT_DOUBLE_EQ(d.panel_part.slots[0].along, 150);
  EXPECT_DOUBLE_EQ(d.panel_part.slots[1].along, 70);
  // At the far end the start stays and the far side's cuts follow.
  EXPECT_DOUBLE_EQ(ElemGripLengthApply(&d, &m, 0, -300, 3000), -300);
  EXPECT_DOUBLE_EQ(at(m, 0).x, 900);
  EXPECT_DOUBLE_EQ(d.panel_part.slots[0].along, 150);
  // 70 - 300: the change is added as it is, with no stop at zero.
  EXPECT_DOUBLE_EQ(d.panel_part.slots[1].along, -230);
  ElemDescFree(&d);
}

TEST(ElemGripLength, LengthsStopAtTheSheetAndAtTheLeast) {
  // The function returns the change really made, not the one asked for. 1200 + 2500 = 3700 stops
  // at 3000, a change of 1800; 1200 - 1195 = 5 stops at 10, a change of -1190. A leg next to a
  // bend stops at the radius, whose sign does not matter: 300 - 250 = 50 becomes 100 for a radius
  // of -100 as well as 100.
  struct Case {
    int kind, run_form, at_start;
    double before, t, radius, max, after, change;
  } cases[] = {
      {ELEM_PANEL, 0, 1, 1200, 2500, 0, 3000, 3000, 1800},    // over the sheet length
      {ELEM_PANEL, 0, 1, 1200, -1195, 0, 3000, 10, -1190},    // below 10
      {ELEM_PROFILE, 0, 0, 800, -900, 0, 3000, 10, -790},
      {ELEM_BENT_PROFILE, 0, 1, 300, -250, -100, 3000, 100, -200},  // a leg keeps the radius
      {ELEM_BENT_PROFILE, 0, 0, 300, -250, 100, 3000, 100, -200},
      {ELEM_BALUSTRADE, 1, 0, 500, -480, 150, 3000, 150, -350},
      {ELEM_BALUSTRADE, 0, 1, 500, -495, 150, 3000, 10, -490},  // straight: a plain length
  };
  for (const Case& c : cases) {
    ElemDesc d;
    d.kind = c.kind;
    d.rail.run_form = c.run_form;
    // Set for both kinds from one column; the kind decides which of the two is read, and a
    // straight balustrade is not held back by it.
    d.profile.arc[2] = c.radius, d.rail.dims[RAIL_RADIUS] = c.radius;
    // The field that holds the edited length. A bent profile has one leg per end, and so has a
    // balustrade with a run form; a straight balustrade has one length, whichever end is pulled.
    double* value = c.kind == ELEM_PANEL      ? &d.panel.sizes[0]
                    : c.kind == ELEM_PROFILE  ? &d.profile.length
                    : c.kind == ELEM_BENT_PROFILE ? &d.profile.arc[c.at_start ? 0 : 1]
                    : &d.rail.dims[c.at_start || !c.run_form ? RAIL_LENGTH : RAIL_SECOND_LEG];
    *value = c.before;
    MAT4 m = shifted(0);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " t " << c.t);
    EXPECT_DOUBLE_EQ(ElemGripLengthApply(&d, &m, c.at_start, c.t, c.max), c.change);
    EXPECT_DOUBLE_EQ(*value, c.after);
    // Only an edit at the start moves the origin, against the change: shortening by 1190 puts it
    // at +1190.
    EXPECT_DOUBLE_EQ(m[3], c.at_start ? -c.change : 0);
  }
}

// The offset of the chosen side becomes its old value minus c, within bounds. Row one: 0 + 700 is
// cut to 600 - 10 = 590. Row two: the other side already takes 100, so 600 - 100 - 10 = 490 is the
// most. Row three: 100 - 200 would open the full depth, but at most 450 is allowed, so 600 - 100 -
// 450 = 50 must remain.
TEST(ElemGripTrim, SideOffsetsKeepAtLeastTenOfDepth) {
  struct Case {
    int side;
    double third, fourth, c, max, third_after, fourth_after;
  } cases[] = {
      {1, 0, 0, -700, 600, 0, 590},        // beyond the width: exactly 10 left
      {0, 0, 100, -1000, 600, 490, 100},   // the other side's offset counts
      {1, 100, 100, 200, 450, 100, 50},    // not deeper than the catalogue allows
      {0, 30, 0, 100, 600, 0, 0},          // never below 0
      {1, 0, 0, -50, 600, 0, 50},
  };
  for (const Case& c : cases) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    // sizes[1] is the full width, sizes[2] the offset of side 0 and sizes[3] that of side 1.
    d.panel.sizes[1] = 600, d.panel.sizes[2] = c.third, d.panel.sizes[3] = c.fourth;
    ElemGripTrimApply(&d, c.side, c.c, c.max);
    SCOPED_TRACE(testing::Message() << "side " << c.side << " c " << c.c);
    EXPECT_DOUBLE_EQ(d.panel.sizes[2], c.third_after);
    EXPECT_DOUBLE_EQ(d.panel.sizes[3], c.fourth_after);
  }
}

TEST(ElemGripPlaces, PanelsHaveTenGripsOthersThree) {
  const D_POINT box[8] = {{0, 0, 0},   {1000, 0, 0},   {1000, 600, 0},   {0, 600, 0},
                          {0, 0, 40}, {1000, 0, 40}, {1000, 600, 40}, {0, 600, 40}};
  ElemDesc d;
  d.kind = ELEM_PANEL;
  ELEM_GRIP g[ELEM_GRIP_MAX];
  ASSERT_EQ(ElemGripPlaces(box, d, g), 10);
  // In order: the middles of the two ends, the centre, the middles of the two long sides, a point
  // at 30% of length and width, and four grips outside the corners. Those stand off by 1% of each
  // dimension: 10 of 1000 and 6 of 600.
  const D_POINT expected[10] = {{0, 300, 0},   {1000, 300, 0}, {500, 300, 0}, {500, 0, 0},   {500, 600, 0},
                                {300, 180, 0}, {-10, -6, 0},   {1010, -6, 0}, {1010, 606, 0}, {-10, 606, 0}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(g[i].at.x, expected[i].x, 1e-9);
    EXPECT_NEAR(g[i].at.y, expected[i].y, 1e-9);
    EXPECT_NEAR(g[i].at.z, expected[i].z, 1e-9);
  }
  EXPECT_EQ(g[6].label_field, 26);
  // Upright panels: the ends halfway up; bent profiles: just inside the end side.
  d.sub_kind = 2;
  ElemGripPlaces(box, d, g);
  EXPECT_NEAR(g[0].at.z, 20, 1e-9);
  d.sub_kind = 3, d.kind = ELEM_BENT_PROFILE;
  ASSERT_EQ(ElemGripPlaces(box, d, g), 3);
  // The same 1% now points inwards: 600 - 6 = 594 and 1000 - 10 = 990.
  EXPECT_NEAR(g[0].at.y, 594, 1e-9);
  EXPECT_NEAR(g[1].at.x, 990, 1e-9);
}

// Builds real objects from catalogue elements and puts them in the scene with the undo journal
// running, so a replacement can be checked together with its step back. Edits go through the
// global CurElemDesc: a test fills it from an object, changes it and calls ElemReplaceObject.
class GripSceneTest : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    panel_element_install();
    undo_start_journal();
  }
  void TearDown() override {
    // The scene's objects go before the undo history, and both before the catalogue and object
    // model underneath. CurElemDesc is a global, so it is freed and then reset for the next test.
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ElemDescFree(&CurElemDesc);
    ElemDescReset(&CurElemDesc);
    DemoCatalogueOver::TearDown();
  }
  // SetElementAttributes writes the description onto the object; length_of reads it back from
  // there. The object belongs to no list until the test appends it, and it is null when nothing
  // could be built.
  static ENT_HEADER* worktop(double length) {
    ElemDesc d = worktop_desc(length);
    ENT_HEADER* g = ElemDescToObject(&d);
    if (g) SetElementAttributes(g, &d);
    ElemDescFree(&d);
    return g;
  }
  // Reads the description from the object's attributes, not from its geometry. The length is
  // copied out before the description is freed.
  static double length_of(ENT_HEADER* object) {
    ElemDesc d;
    EXPECT_EQ(ElemDescFromObject(object, &d, 0), 1);
    const double l = d.panel.sizes[0];
    ElemDescFree(&d);
    return l;
  }
};

TEST_F(GripSceneTest, TheElementIsReplacedInOneStepAndTakenBack) {
  ENT_HEADER* old = worktop(1200);
  ASSERT_NE(old, nullptr);
  lst_append(&scene_state.scene_objects, old);
  // The position is set on the object after it was built and is not part of the edit, so the new
  // object has it only if the replacement carries it over.
  ASSERT_EQ(furn_attr_set_number(old, FA_Position, 7), 1);
  ASSERT_EQ(ElemDescFromObject(old, &CurElemDesc, 0), 1);
  CurElemDesc.panel.sizes[0] = 1500;
  const int steps = undo_count();
  ASSERT_EQ(ElemReplaceObject(old), 3);
  // Taking the old object out and putting the new one in count as one step, so a single step back
  // undoes both.
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* made = scene_state.scene_objects.first;
  EXPECT_NE(made, old);
  EXPECT_DOUBLE_EQ(length_of(made), 1500);
  EXPECT_EQ(GetPositionAttr(made), 7);
  ASSERT_EQ(undo_steps_back(1), 1);
  // The same pointer returns: the history keeps the old object itself, with its length of 1200,
  // and not a copy.
  EXPECT_EQ(scene_state.scene_objects.first, old);
  EXPECT_DOUBLE_EQ(length_of(old), 1200);
}

TEST_F(GripSceneTest, AGroupMemberIsReplacedInACopyOfItsGroup) {
  ENT_LIST members;
  lst_init(&members);
  ENT_HEADER* first = worktop(1200);
  ENT_HEADER* second = worktop(900);
  ASSERT_TRUE(first && second);
  lst_append(&members, first);
  lst_append(&members, second);
  ENT_HEADER* group = obj_make_group(&members);
  ASSERT_NE(group, nullptr);
  lst_append(&scene_state.scene_objects, group);
  // The member is edited through the pointer it had before grouping, as the group holds the
  // objects themselves.
  ASSERT_EQ(ElemDescFromObject(first, &CurElemDesc, 0), 1);
  CurElemDesc.panel.sizes[0] = 1000;
  ASSERT_EQ(ElemReplaceObject(first), 3);
  ENT_HEADER* root = scene_state.scene_objects.first;
  // The scene's list gets a new top object, so the whole group is exchanged even though one member
  // was edited.
  ASSERT_NE(root, group);
  const ENT_LIST& copied = ent_data_as<COMPOSITE_DATA>(root)->members;
  ASSERT_EQ(copied.count, 2);
  // The untouched member comes first and the new one last: the replacement is appended, not put in
  // the place of the old one.
  EXPECT_DOUBLE_EQ(length_of(copied.first), 900);
  EXPECT_DOUBLE_EQ(length_of(copied.last), 1000);
  EXPECT_EQ(copied.last->owner, root);
  // The old group is whole again for the step back.
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(group)->members.count, 2);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.first, group);
}

TEST_F(GripSceneTest, NothingBuiltLeavesTheScene) {
  ENT_HEADER* old = worktop(1200);
  ASSERT_NE(old, nullptr);
  lst_append(&scene_state.scene_objects, old);
  const int steps = undo_count();
  // With no kind there is nothing to build. The call returns 0 before the scene or the journal
  // changes, so no empty undo step is left; a null object gives the same.
  CurElemDesc.kind = ELEM_NONE;
  EXPECT_EQ(ElemReplaceObject(old), 0);
  EXPECT_EQ(ElemReplaceObject(nullptr), 0);
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(scene_state.scene_objects.first, old);
}

TEST_F(GripSceneTest, TheTooltipNamesPositionKindAndLength) {
  ENT_HEADER* e = worktop(1200);
  ASSERT_NE(e, nullptr);
  lst_append(&scene_state.scene_objects, e);
  ASSERT_EQ(furn_attr_set_number(e, FA_Position, 12), 1);
  const std::string text = ElemHoverText(e);
  const std::string kind = txt_res_field(29310, 0);
  const std::string length = std::string(txt_res_field(29379, 19)) + "1200";
  EXPECT_NE(text.find("12\r\n" + kind), std::string::npos) << text;
  // Guards the subtraction below: the sizes are unsigned, and a text that is too short would make
  // the start position wrap round.
  ASSERT_GE(text.size(), length.size());
  // The length has to be the very end of the text, so the tail is compared instead of searching
  // for it.
  EXPECT_EQ(text.substr(text.size() - length.size()), length) << text;
  // Not a long element: nothing to say; modes other than 1 draw nothing.
  ENT_HEADER* plain = composite(OT_GROUP);
  lst_append(&scene_state.scene_objects, plain);
  EXPECT_EQ(ElemHoverText(plain), "");
  EXPECT_EQ(ElemHoverInfo(0, 0, &e, 1, 0), 1);
}

}  // namespace grips_test
