// The selection transformed by a matrix: moved with undo notes, or copied,
// and a copy hook that refuses stops the work.
#include "commands/xform_apply.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app/hooks.h"
#include "geom/curves/contour_prim.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/undo/undo.h"

namespace {

class XformApplyTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    app_hooks[HOOK_OBJECT_INSERTED] = nullptr;
    lst_init(&scene_state.scene_selection);
    MacroSceneTest::TearDown();
  }
  static MAT4 shift(double dx) {
    MAT4 m;
    mat4_identity(&m);
    const D_POINT v = {dx, 0, 0};
    mat4_translate(&m, &v);
    return m;
  }
  static double start_x(ENT_HEADER* e) { return ent_data_as<LINE_DATA>(e)->start.x; }
};

TEST_F(XformApplyTest, MovingNotesExactlyTheObjectsTransformed) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  macro_test::scene_line(9);  // not selected
  macro_test::select_object(a);
  macro_test::select_object(b);
  undo_begin_step(1);
  const MAT4 m = shift(100);
  ASSERT_EQ(sel_transform_all(&m, 0, 0), 1);
  EXPECT_EQ(start_x(a), 100);
  EXPECT_EQ(start_x(b), 105);
  const UNDO_RECORD* r = undo_current_record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->transformed.count, 2);
  EXPECT_EQ(scene_state.scene_objects.count, 3);
  EXPECT_GE(scene_state.scene_extents[1].x, 105);  // the moved objects widen the extents
}

TEST_F(XformApplyTest, CopiesGoThroughTheHookAndARefusalStops) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  macro_test::select_object(a);
  macro_test::select_object(b);
  const MAT4 m = shift(10);
  ASSERT_EQ(sel_transform_all(&m, 1, 0), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 4);
  EXPECT_EQ(start_x(a), 0);  // the sources stay
  EXPECT_EQ(start_x(scene_state.scene_objects.last), 15);

  // A hook that refuses the copy: it is destroyed and the work stops there.
  static int calls = 0;
  calls = 0;
  app_hooks[HOOK_OBJECT_INSERTED] = reinterpret_cast<HookFn>(+[](ENT_HEADER*, std::intptr_t) -> ENT_HEADER* {
    ++calls;
    return nullptr;
  });
  EXPECT_EQ(sel_transform_all(&m, 1, 7), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scene_state.scene_objects.count, 4);
}

// A copy that cannot be moved (the copy hook empties the type's walk cell,
// which the move needs) is destroyed: nothing joins the scene or the undo step.
OmodCell* g_line_walk = nullptr;
TEST_F(XformApplyTest, ACopyThatCannotBeMovedIsNotLeftBehind) {
  ENT_HEADER* a = macro_test::scene_line(0);
  macro_test::select_object(a);
  g_line_walk = &omod_table.cells[static_cast<std::size_t>(omod_ops.omod_op_walk) * omod_table.type_count + OT_LINE];
  const OmodCell saved = *g_line_walk;
  app_hooks[HOOK_OBJECT_INSERTED] = reinterpret_cast<HookFn>(+[](ENT_HEADER* copy, std::intptr_t) {
    *g_line_walk = 0;
    return copy;
  });
  undo_begin_step(1);
  const MAT4 m = shift(10);
  const int r = sel_transform_all(&m, 1, 0);
  *g_line_walk = saved;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.last, a);
  EXPECT_EQ(start_x(a), 0);
  const UNDO_RECORD* rec = undo_current_record();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->added.count, 0);
}

TEST_F(XformApplyTest, APanelDomainItemLetsGoOfItsObject) {
  PDOMAIN_LINK link{2 | 4};
  PDOMAIN_ITEM item{};
  item.object = macro_test::line(3);
  item.link = &link;
  barr_init(&item.elements, sizeof(PDOMAIN_ELEM));
  PDOMAIN_ELEM el{};
  el.kind = 10;
  barr_init(&el.prims, sizeof(CNT_PRIM));
  CNT_PRIM p{};
  barr_append(&el.prims, &p);
  barr_append(&item.elements, &el);
  PDOMAIN domain{};
  EXPECT_EQ(pdomain_remove_item_object(&domain, &item), 1);
  EXPECT_EQ(item.object, nullptr);
  EXPECT_EQ(link.flags, 4u);
  EXPECT_EQ(item.elements.count, 0);
}

// The item's object is a member of the domain's owner: it leaves the owner's
// member list before it is freed, and the owner's box is that of the rest.
TEST_F(XformApplyTest, AnItemObjectInsideTheOwnerLeavesItsMemberList) {
  ENT_HEADER* owner = obj_alloc(OT_GROUP);
  ENT_HEADER* kept = nullptr;
  lst_append_in_slot(0, &scene_state.scene_objects, owner);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(owner)->placement);
  ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(owner)->members;
  PDOMAIN_ITEM item{};
  for (double x : {0.0, 50.0}) {
    ENT_HEADER* e = macro_test::line(x);
    lst_append_in_slot(0, members, e);
    e->owner = owner;
    (x == 0 ? kept : item.object) = e;
  }
  barr_init(&item.elements, sizeof(PDOMAIN_ELEM));
  PDOMAIN domain{};
  domain.owner = owner;
  ASSERT_EQ(pdomain_remove_item_object(&domain, &item), 1);
  EXPECT_EQ(members->count, 1);
  EXPECT_EQ(members->first, kept);
  EXPECT_EQ(members->last, kept);
  EXPECT_EQ(domain.extents[0].x, 0);
  EXPECT_EQ(domain.extents[1].x, 1);
}

}  // namespace
