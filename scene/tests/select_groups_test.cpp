// The marked-object array, the selection the user places, groups from lists,
// member replacement with its refusals and its undo, and the untouched scene.
#include "scene/select/select.h"

#include <gtest/gtest.h>

#include "core/text/resfield.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"

namespace {

using model_test::ModelTest;

// Joins the model fixture to the undo journal and the selection seams. These are shared globals,
// so TearDown takes back what SetUp and the tests put into them.
class SelectTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    // Registers the core undo kinds before the journal starts; TearDown clears the table, so the
    // next SetUp does not add them a second time.
    for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    model_seams.sel_undo_handoff = &sel_drop_object;
    sel_install_seams();
    undo_start_journal();
  }
  void TearDown() override {
    // The history goes before the kinds and the model, because its steps can still hold removed
    // objects, such as the old group of a replacement.
    undo_free_history();
    undo_kinds_clear();
    sel_marked_clear();
    // Drops a function a test has put in, such as the place_selection lambda, which would
    // otherwise answer in a later test.
    select_seams = SELECT_SEAMS{};
    ModelTest::TearDown();
  }
  // Slot 0 is the link chain for scene objects and members; the selection uses slot 1, so an
  // object can be in the scene and selected at once.
  static ENT_HEADER* in_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // The local list only carries the members, since obj_make_group empties it. With 0 as second
  // argument a single member still gets a group around it, where 1 gives back the object itself.
  static ENT_HEADER* group_of(std::initializer_list<ENT_HEADER*> members) {
    ENT_LIST list{};
    for (ENT_HEADER* m : members) lst_append_in_slot(0, &list, m);
    return obj_make_group(&list, 0);
  }
  // Serves a Path as well as a Group, since both keep their members in COMPOSITE_DATA.
  static ENT_LIST& members(ENT_HEADER* group) { return ent_data_as<COMPOSITE_DATA>(group)->members; }
};

TEST_F(SelectTest, GroupsTakeTheListOrGiveTheOneObject) {
  ENT_LIST list{};
  ENT_HEADER* one = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &list, one);
  EXPECT_EQ(obj_make_group(&list, 1), one);
  EXPECT_EQ(list.count, 0);
  // The call before took the one object off, so this list is empty.
  EXPECT_EQ(obj_make_group(&list, 1), nullptr);

  lst_append_in_slot(0, &list, one);
  lst_append_in_slot(0, &list, line({0, 2, 0}, {3, 2, 5}));
  ENT_HEADER* g = obj_make_group(&list, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type, OT_GROUP);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(members(g).count, 2);
  EXPECT_EQ(one->owner, g);
  const auto* d = ent_data_as<COMPOSITE_DATA>(g);
  // The two lines span x from 0 to 3, y from 0 to 2 and z from 0 to 5, so the corners are (0,0,0)
  // and (3,2,5).
  EXPECT_EQ(d->box[0].x, 0);
  EXPECT_EQ(d->box[1].y, 2);
  EXPECT_EQ(d->box[1].z, 5);
  obj_destroy(g, nullptr);

  // Members without extents: nothing is made and they are gone.
  const std::int32_t live = scene_state.obj_live_count;
  for (int i = 0; i < 2; ++i) {
    ENT_HEADER* empty = obj_alloc(OT_GROUP);
    ent_data_as<COMPOSITE_DATA>(empty)->placement = model_test::identity();
    lst_append_in_slot(0, &list, empty);
  }
  EXPECT_EQ(obj_make_group(&list, 0), nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
}

TEST_F(SelectTest, CurvesChainIntoClosedContoursOrStayAsTheyWere) {
  ENT_LIST curves{};
  // A square whose second side runs the wrong way, and a circle.
  lst_append_in_slot(0, &curves, line({0, 0, 0}, {1, 0, 0}));
  lst_append_in_slot(0, &curves, line({1, 1, 0}, {1, 0, 0}));
  // The last two sides are also listed out of order. From (1,0) the second side is turned to reach
  // (1,1), the fourth leads on to (0,1), and this one closes at (0,0).
  lst_append_in_slot(0, &curves, line({0, 1, 0}, {0, 0, 0}));
  lst_append_in_slot(0, &curves, line({1, 1, 0}, {0, 1, 0}));
  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{1, {0, 0, 1}, {5, 5, 0}};
  lst_append_in_slot(0, &curves, circle);
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(curves_chain_and_group(&curves, &out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(curves.count, 0);
  EXPECT_EQ(out->type, OT_GROUP);
  ASSERT_EQ(members(out).count, 2);
  ENT_HEADER* square = members(out).first;
  EXPECT_EQ(square->type, OT_PATH);
  ASSERT_EQ(members(square).count, 4);
  // Each start must equal the end before it, which holds only if the wrong-way side had its ends
  // swapped and the sides were put in running order.
  D_POINT at = {0, 0, 0};
  for (ENT_HEADER* e = members(square).first; e; e = e->links[0].next) {
    const auto* d = ent_data_as<LINE_DATA>(e);
    EXPECT_EQ(d->start.x, at.x);
    EXPECT_EQ(d->start.y, at.y);
    at = d->end;
  }
  // The circle is closed by itself, yet it sits in a composite of its own and not directly in the
  // Group.
  EXPECT_EQ(members(members(out).last).first, circle);
  obj_destroy(out, nullptr);

  // An open chain: nothing made, the curves back in the list, the one met
  // from its end running as it did.
  lst_append_in_slot(0, &curves, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* met_at_end = line({1, 1, 0}, {1, 0, 0});
  lst_append_in_slot(0, &curves, met_at_end);
  EXPECT_EQ(curves_chain_and_group(&curves, &out), 0);
  // out still pointed at the destroyed Group before the call, so the failed call has to write the
  // null itself.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(curves.count, 2);
  EXPECT_EQ(ent_data_as<LINE_DATA>(met_at_end)->start.y, 1);
  EXPECT_EQ(ent_data_as<LINE_DATA>(met_at_end)->end.y, 0);
  // After a failure the curves still belong to the list, so they are freed through it.
  obj_destroy_list(&curves);
}

// Splines and polylines chain by their ends; one met from its end runs
// backwards by its bit, which a chain that cannot close takes back.
TEST_F(SelectTest, SplinesAndPolylinesChainAndRunBackwardsByTheirBit) {
  // Three control points of degree 2 with clamped knots give a curve that starts at (0,0) and ends
  // at (10,0), so one line between these points can close it. The object's data outlives the local
  // SPLINE, which is freed here.
  const auto arch = [] {
    SPLINE s;
    spline_test::make_ctrl(&s, 2, {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1});
    ENT_HEADER* e = obj_alloc(OT_SPLINE);
    EXPECT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
    spline_free(&s);
    return e;
  };
  // An open run from (0,20) over (10,20) to (10,30): two segments, so two of the three points
  // carry the line flag.
  CNT_PT points[3] = {{0, 20, 0, CNT_PT_VERTEX | CNT_PT_LINE | CNT_PT_FIRST, 0, 0},
                      {10, 20, 0, CNT_PT_VERTEX | CNT_PT_LINE, 0, 0},
                      {10, 30, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0}};
  std::int32_t starts[1] = {0};
  CONTOUR contour{};
  contour.placement = model_test::identity();
  contour.point_count = 3;
  contour.contour_count = 1;
  contour.points = points;
  contour.starts = starts;
  ENT_HEADER* polyline = obj_alloc(OT_POLYLINE);
  // The contour points at arrays on the stack; a plain assignment would leave the object with
  // those same pointers.
  ASSERT_EQ(cnt_copy(&contour, ent_data_as<CONTOUR>(polyline)), 1);

  ENT_LIST curves{};
  // The line ends where the spline ends: the spline runs backwards.
  lst_append_in_slot(0, &curves, line({0, 0, 0}, {10, 0, 0}));
  ENT_HEADER* spline = arch();
  lst_append_in_slot(0, &curves, spline);
  // The polyline's end meets the closing line's end: the line turns round.
  lst_append_in_slot(0, &curves, polyline);
  lst_append_in_slot(0, &curves, line({0, 20, 0}, {10, 30, 0}));
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(curves_chain_and_group(&curves, &out), 1);
  ASSERT_EQ(out->type, OT_GROUP);
  ASSERT_EQ(members(out).count, 2);
  ENT_HEADER* first = members(out).first;
  EXPECT_EQ(members(first).last, spline);
  // A spline is turned by its flag, while a line has its end points swapped, as the closing line
  // below shows.
  EXPECT_TRUE(spline->flags2 & ENT2_REVERSED_PATH);
  EXPECT_TRUE(first->flags2 & ENT2_PATH_CLOSED);
  ENT_HEADER* second = members(out).last;
  EXPECT_EQ(members(second).first, polyline);
  EXPECT_FALSE(polyline->flags2 & ENT2_REVERSED_PATH);
  const auto* closing = ent_data_as<LINE_DATA>(members(second).last);
  // Stored from (0,20) to (10,30), the line now has to run from the polyline's end back to its
  // start, so it starts at x 10 and ends at y 20.
  EXPECT_EQ(closing->start.x, 10);
  EXPECT_EQ(closing->end.y, 20);
  obj_destroy(out, nullptr);

  // Open: the spline's bit is taken back with the curves.
  lst_append_in_slot(0, &curves, line({0, 0, 0}, {10, 0, 0}));
  ENT_HEADER* alone = arch();
  lst_append_in_slot(0, &curves, alone);
  // The line and the spline could close at (0,0) by themselves, but this third line ends at (0,-5)
  // with no partner, and one such curve makes the whole call fail.
  lst_append_in_slot(0, &curves, line({0, 0, 0}, {0, -5, 0}));
  EXPECT_EQ(curves_chain_and_group(&curves, &out), 0);
  EXPECT_EQ(curves.count, 3);
  EXPECT_FALSE(alone->flags2 & ENT2_REVERSED_PATH);
  obj_destroy_list(&curves);
}

// A Path gives its curves to the chaining (a Line it ran backwards by its
// mark turned round in place of the mark) and is destroyed; a chain that
// cannot close puts every Path together again as it was.
TEST_F(SelectTest, PathsGiveTheirCurvesToTheChainOrGetThemBack) {
  // Builds the Path by hand, without obj_make_group, so the placement and each member's owner have
  // to be set here. An empty list of parts is allowed and gives an empty Path.
  const auto path_of = [](std::initializer_list<ENT_HEADER*> parts) {
    ENT_HEADER* path = obj_alloc(OT_PATH);
    auto* d = ent_data_as<COMPOSITE_DATA>(path);
    d->placement = model_test::identity();
    for (ENT_HEADER* m : parts) {
      lst_append_in_slot(0, &d->members, m);
      m->owner = path;
    }
    return path;
  };
  const int live = scene_state.obj_live_count;
  ENT_LIST curves{};
  // An L from (0,1) down to (0,0), its second side stored from (1,0) and run
  // backwards by its mark, inside a Path inside a Path.
  ENT_HEADER* bottom = line({1, 0, 0}, {0, 0, 0});
  bottom->flags2 |= ENT2_REVERSED_PATH;
  ENT_HEADER* corner = path_of({path_of({line({0, 1, 0}, {0, 0, 0}), bottom})});
  lst_append_in_slot(0, &curves, line({1, 1, 0}, {1, 0, 0}));
  lst_append_in_slot(0, &curves, corner);
  // The loop is (1,1), (1,0), (0,0), (0,1): the chain enters the L at its far end, so the L has to
  // be run backwards as a whole.
  lst_append_in_slot(0, &curves, line({0, 1, 0}, {1, 1, 0}));
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(curves_chain_and_group(&curves, &out), 1);
  // With a single loop the result is the Path itself; a Group is made around it only when there
  // are several.
  ASSERT_EQ(out->type, OT_PATH);
  ASSERT_EQ(members(out).count, 4);
  EXPECT_TRUE(out->flags2 & ENT2_PATH_CLOSED);
  D_POINT at = ent_data_as<LINE_DATA>(members(out).first)->start;
  for (ENT_HEADER* e = members(out).first; e; e = e->links[0].next) {
    // A mark left on a Line would contradict its stored ends, which the walk compares directly.
    EXPECT_FALSE(e->flags2 & ENT2_REVERSED_PATH);
    const auto* d = ent_data_as<LINE_DATA>(e);
    EXPECT_EQ(d->start.x, at.x);
    EXPECT_EQ(d->start.y, at.y);
    at = d->end;
  }
  // The two Paths taken apart are gone; the four Lines and the new Path live.
  EXPECT_EQ(scene_state.obj_live_count, live + 5);
  obj_destroy(out, nullptr);

  // Open: the Paths come back with their curves as they held them.
  ENT_HEADER* back = line({1, 0, 0}, {0, 0, 0});
  back->flags2 |= ENT2_REVERSED_PATH;
  ENT_HEADER* inner = path_of({line({0, 1, 0}, {0, 0, 0}), back});
  ENT_HEADER* outer = path_of({inner});
  // This line ends at (1,0), where the L ends too, but (2,2) and (0,1) stay unjoined.
  ENT_HEADER* loose = line({2, 2, 0}, {1, 0, 0});
  lst_append_in_slot(0, &curves, outer);
  lst_append_in_slot(0, &curves, loose);
  EXPECT_EQ(curves_chain_and_group(&curves, &out), 0);
  EXPECT_EQ(curves.count, 2);
  EXPECT_EQ(inner->owner, outer);
  ASSERT_EQ(members(inner).count, 2);
  EXPECT_EQ(members(inner).last, back);
  EXPECT_TRUE(back->flags2 & ENT2_REVERSED_PATH);
  // Both Lines must have their stored ends again: back, turned in place of its mark, would start
  // at x 0, and loose, met from its end, at x 1.
  EXPECT_EQ(ent_data_as<LINE_DATA>(back)->start.x, 1);
  EXPECT_EQ(ent_data_as<LINE_DATA>(loose)->start.x, 2);
  // An empty Path does not chain.
  ENT_HEADER* empty = path_of({});
  // The list still holds outer and loose from the refused call, so three objects are expected
  // afterwards.
  lst_append_in_slot(0, &curves, empty);
  EXPECT_EQ(curves_chain_and_group(&curves, &out), 0);
  EXPECT_EQ(curves.count, 3);
  obj_destroy_list(&curves);
}

TEST_F(SelectTest, TheMarkedArrayHoldsEachObjectOnceUntilItIsDestroyed) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line({0, 0, 0}, {1, 0, 0});
  sel_add_object(a);
  sel_add_object(b);
  // Adding a again changes nothing, so one removal is enough; a second entry would leave the count
  // at 2 below.
  sel_add_object(a);
  EXPECT_EQ(sel_marked_count(), 2);
  sel_remove_object(a);
  EXPECT_EQ(sel_marked_count(), 1);
  EXPECT_EQ(sel_marked_at(0), b);
  // A marked object leaves the array when it is destroyed; otherwise the array would keep a
  // dangling pointer.
  obj_destroy(b, nullptr);
  EXPECT_EQ(sel_marked_count(), 0);
  obj_destroy(a, nullptr);
}

TEST_F(SelectTest, PlacingASelectionKeepsWhatCanBeSeen) {
  ENT_HEADER* before = in_scene(line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* shown = in_scene(line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* hidden = in_scene(line({0, 0, 0}, {1, 0, 0}));
  hidden->flags |= ENT_HIDDEN;
  ENT_HEADER* on_hidden = in_scene(line({0, 0, 0}, {1, 0, 0}));
  on_hidden->layer = 3;
  // State 1 for layer 3 counts as not visible, so on_hidden drops out although it has no hidden
  // flag of its own.
  model_seams.layer_get_state = [](int layer) { return layer == 3 ? 1 : 0; };
  static int answer;
  answer = 3;  // set here, not at the static's start, so that a repeated run starts alike
  select_seams.place_selection = [] {
    // The object passed in is the last one before the candidates and is not selected itself. The
    // three after it are all selected while the user places them; the hidden ones are dropped
    // afterwards.
    EXPECT_EQ(scene_state.scene_selection.count, 3);
    return answer;
  };
  // The return value is the placement's answer, not the number of objects left in the selection,
  // which is 1.
  EXPECT_EQ(sel_select_list(before), 3);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(scene_state.scene_selection.first, shown);
  // An answer of 0 gives the selection up, and the selected mark must go with it.
  answer = 0;
  EXPECT_EQ(sel_select_list(before), 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(shown->flags2 & ENT2_SELECTED, 0);
  // Without the placement: all objects, nothing moved.
  select_seams.place_selection = nullptr;
  // Null starts at the first scene object, so all four are candidates, and before and shown
  // remain.
  EXPECT_EQ(sel_select_list(nullptr), 3);
  EXPECT_EQ(scene_state.scene_selection.count, 2);
}

TEST_F(SelectTest, ReplacementsThatBreakARuleAreRefusedWithTheirField) {
  ENT_HEADER* part = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* inner = group_of({part});
  ENT_HEADER* top = in_scene(group_of({inner, line({5, 0, 0}, {6, 0, 0})}));
  ENT_HEADER* other = in_scene(group_of({line({0, 0, 0}, {1, 0, 0}), line({0, 1, 0}, {1, 1, 0})}));
  ENT_HEADER* loose = in_scene(line({0, 0, 0}, {2, 0, 0}));
  struct Case {
    std::vector<ENT_HEADER*> targets, replacements;
    int field;
  };
  // The first case offers a replacement that sits in a Group. The other two offer the same
  // replacements and differ in their targets: members of two different top-level objects, then a
  // target that lies inside another target.
  const std::vector<Case> cases = {
      {{part}, {members(other).first}, 3},
      {{part, members(other).first}, {loose, loose}, 6},
      {{inner, part}, {loose, loose}, 7},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the one text expected below comes from this request.
    lines().clear();
    std::vector<ENT_HEADER*> t = c.targets, r = c.replacements;
    const REPLACE_REQUEST q{t.data(), r.data(), static_cast<std::int32_t>(t.size()), 0, REPLACE_KEEP};
    EXPECT_EQ(obj_replace_members(&q), 0) << c.field;
    ASSERT_EQ(lines().size(), 1u) << c.field;
    EXPECT_NE(lines()[0].find(txt_res_field(12738, c.field)), std::string::npos) << lines()[0];
  }
  // A refusal must come before anything is changed, so top, other and loose are all still there.
  EXPECT_EQ(scene_state.scene_objects.count, 3);
  EXPECT_EQ(scene_state.scene_objects.first, top);
}

TEST_F(SelectTest, AMemberReplacedInsideAGroupIsUndoneAndRedone) {
  ENT_HEADER* part = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* top = in_scene(group_of({part, line({0, 3, 0}, {1, 3, 0})}));
  ENT_HEADER* replacement = line({0, 0, 0}, {0, 0, 9});
  undo_begin_step(1);
  ENT_HEADER* t[] = {part};
  ENT_HEADER* r[] = {replacement};
  const REPLACE_REQUEST q{t, r, 1, 0, REPLACE_KEEP};
  ASSERT_EQ(obj_replace_members(&q), 1);
  undo_commit_step();
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* made = scene_state.scene_objects.first;
  // The old group is not edited: a new one takes the replacement and its place in the scene, while
  // the old one keeps part so that undo can bring it back.
  EXPECT_NE(made, top);
  EXPECT_EQ(members(made).first, replacement);
  EXPECT_EQ(replacement->owner, made);
  // The old lines lay at z 0 and the replacement reaches 9, so the box was worked out for the new
  // members.
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(made)->box[1].z, 9);
  EXPECT_EQ(members(top).first, part);  // the old one, kept by the step

  // Going back and forward swaps the same two objects and makes no copies, so their pointers can
  // be compared.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, top);
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(scene_state.scene_objects.first, made);
}

TEST_F(SelectTest, AReplacementOfTheWholeObjectTakesItsPlace) {
  for (const int copy : {0, 1}) {
    ENT_HEADER* top = in_scene(group_of({line({0, 0, 0}, {1, 0, 0})}));
    ent_data_as<COMPOSITE_DATA>(top)->placement = model_test::shifted(10, 0, 0);
    ENT_HEADER* replacement = line({0, 0, 0}, {1, 0, 0});
    // In the second round the replacement is already a top-level object, so the scene holds two
    // objects before the call and must end with one.
    if (copy) in_scene(replacement);
    undo_begin_step(1);
    ENT_HEADER* t[] = {top};
    ENT_HEADER* r[] = {replacement};
    const REPLACE_REQUEST q{t, r, 1, copy, REPLACE_PLACE};
    ASSERT_EQ(obj_replace_members(&q), 1);
    undo_commit_step();
    // The replacement stays as the new top-level object, in the old one's place.
    EXPECT_EQ(scene_state.scene_objects.count, 1) << copy;
    EXPECT_EQ(scene_state.scene_objects.first, replacement) << copy;
    // The old group was shifted by 10 along x, and REPLACE_PLACE carries that shift over to the
    // line, whose start moves from 0 to 10.
    EXPECT_EQ(ent_data_as<LINE_DATA>(replacement)->start.x, 10) << copy;
    // The history is dropped and restarted before the scene's objects are destroyed, so no step of
    // this round outlives them.
    undo_free_history();
    undo_start_journal();
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(SelectTest, TheSceneIsUntouchedWithoutObjectsAndSteps) {
  EXPECT_EQ(scene_is_empty_after(), 1);
  in_scene(line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(scene_is_empty_after(), 0);
  // Destroyed directly and not through a step, the line leaves nothing to undo or redo.
  obj_destroy_list(&scene_state.scene_objects);
  undo_begin_step(1);
  in_scene(line({0, 0, 0}, {1, 0, 0}));
  // The step knows of the new object only through this note; without it, going back would not take
  // the line out of the scene.
  undo_note_added(scene_state.scene_objects.first);
  undo_commit_step();
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_is_empty_after(), 0);  // a step to redo
}

}  // namespace
