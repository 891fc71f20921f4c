// Long elements built in the test over the demo catalogue and built again:
// with the current template's element and material, by the catalogue's width,
// in the scene as one undo step; models and recomputes that cannot be done.
#include "furniture/elements/long_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/elements/elem_attr.h"
#include "core/objects/dbhelp.h"
#include "furniture/elements/panel_element.h"
#include "furniture/options/options_db.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo.h"

namespace long_rebuild_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kGlass = demo_oid("{A0000000-0000-0000-0000-000000000005}");
const OID kWorktop600 = demo_oid("{E0000000-0000-0000-0000-000000000001}");
const OID kWorktop800 = demo_oid("{E0000000-0000-0000-0000-000000000002}");
const OID kCornice = demo_oid("{E0000000-0000-0000-0000-000000000003}");
const OID kShelf600 = demo_oid("{E0000000-0000-0000-0000-000000000009}");  // added by the test, list 1

class LongRebuildTest : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    panel_element_install();
    // An element of another list as wide as the first worktop.
    ASSERT_EQ(db_execute(furn_options_db(),
                         "INSERT INTO LLList (GuidID, TypeID, Name, LLen, DLen, DefWidth, ACoverID, MTAble) VALUES "
                         "('{E0000000-0000-0000-0000-000000000009}', 1, 'Polka', 3000, 0, 600, 1, 1)",
                         {}),
              1);
    CurElemDesc.kind = ELEM_PANEL;
    CurElemDesc.sub_kind = 0;
    CurElemDesc.element = obj_id_of(kWorktop800);
    CurElemDesc.panel.material = obj_id_of(kSheet);
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    CurElemDesc.kind = 0;
    CurElemDesc.sub_kind = 0;
    CurElemDesc.element = ObjId{};
    CurElemDesc.panel.material = ObjId{};
    DemoCatalogueOver::TearDown();
  }
  // A worktop 1200 long of the catalogue element in glass, attributed as placed ones are.
  ENT_HEADER* worktop(const OID& element, int sub_kind = 0) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.sub_kind = sub_kind;
    d.element = obj_id_of(element);
    d.panel.material = obj_id_of(kGlass);
    d.panel.sizes[0] = 1200, d.panel.sizes[1] = 600;
    PanelDescInit(&d.panel_part);
    ENT_HEADER* g = ElemDescToObject(&d);
    if (g) SetElementAttributes(g, &d);
    ElemDescFree(&d);
    return g;
  }
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  // The element and material ids the object's description holds.
  static std::pair<ObjId, ObjId> ids(ENT_HEADER* object) {
    ElemDesc d;
    EXPECT_EQ(ElemDescFromObject(object, &d, 0), 1);
    const std::pair<ObjId, ObjId> out{d.element, d.panel.material};
    ElemDescFree(&d);
    return out;
  }
  std::vector<ENT_HEADER*> made_;
};

TEST_F(LongRebuildTest, TheTemplateOrTheCatalogueGivesTheIds) {
  ENT_HEADER* old = keep(worktop(kWorktop600));
  ASSERT_NE(old, nullptr);
  // Another sub-kind than the template's is left.
  ENT_HEADER* other = keep(worktop(kWorktop600, 2));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(LongRebuildOne(other, 0), nullptr);
  EXPECT_EQ(LongRebuildOne(other, 1), nullptr);

  // From the template: its element and material.
  ENT_HEADER* templ = keep(LongRebuildOne(old, 0));
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(ids(templ), std::make_pair(obj_id_of(kWorktop800), obj_id_of(kSheet)));

  // By the catalogue: the element of the template's list as wide as the old
  // one; these ids carry no number to stand for its material, which stays.
  ENT_HEADER* shelf = keep(worktop(kShelf600));
  ASSERT_NE(shelf, nullptr);
  ENT_HEADER* by_width = keep(LongRebuildOne(shelf, 1));
  ASSERT_NE(by_width, nullptr);
  EXPECT_EQ(ids(by_width), std::make_pair(obj_id_of(kWorktop600), obj_id_of(kGlass)));

  // No element of the old width: the ids read from the description stay.
  ENT_HEADER* cornice = keep(worktop(kCornice));
  ASSERT_NE(cornice, nullptr);
  ENT_HEADER* kept = keep(LongRebuildOne(cornice, 1));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ids(kept), std::make_pair(obj_id_of(kCornice), obj_id_of(kGlass)));
}

TEST_F(LongRebuildTest, ElementsInTheSceneAreRebuiltInOneStep) {
  undo_start_journal();
  ENT_HEADER* a = worktop(kWorktop600);
  ENT_HEADER* b = worktop(kWorktop600);
  ASSERT_TRUE(a && b);
  lst_append(&scene_state.scene_objects, a);
  lst_append(&scene_state.scene_objects, b);
  const int steps = undo_count();
  ENT_HEADER* list[2] = {a, b};
  ASSERT_EQ(LongRebuildInScene(list, 2, 0), 2);
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(scene_state.scene_objects.first, list[0]);
  EXPECT_EQ(ids(list[1]).first, obj_id_of(kWorktop800));
  // Taken back, the old elements are there again.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.first, a);
  EXPECT_EQ(ids(scene_state.scene_objects.last).first, obj_id_of(kWorktop600));
  obj_destroy_list(&scene_state.scene_objects);
  undo_free_history();
}

TEST_F(LongRebuildTest, AGroupsMembersOfTheTemplatesSubKindAreRebuilt) {
  undo_start_journal();
  ENT_LIST members;
  lst_init(&members);
  lst_append(&members, worktop(kWorktop600));
  lst_append(&members, worktop(kWorktop600, 2));  // another sub-kind stays as it is
  ENT_HEADER* group = obj_make_group(&members);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(elem_attr_set_number(group, "ObjType", 2), 1);
  lst_append(&scene_state.scene_objects, group);
  ENT_HEADER* list[1] = {group};
  ASSERT_EQ(LongRebuildInScene(list, 1, 0), 1);
  ASSERT_NE(list[0], group);
  EXPECT_EQ(scene_state.scene_objects.first, list[0]);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  const ENT_LIST& rebuilt = ent_data_as<COMPOSITE_DATA>(list[0])->members;
  ASSERT_EQ(rebuilt.count, 2);
  EXPECT_EQ(rebuilt.first->owner, list[0]);
  EXPECT_EQ(ids(rebuilt.first).first, obj_id_of(kWorktop800));
  EXPECT_EQ(ids(rebuilt.last).first, obj_id_of(kWorktop600));
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.first, group);
  obj_destroy_list(&scene_state.scene_objects);
  undo_free_history();
}

TEST_F(LongRebuildTest, ModelsAndRecomputesThatCannotBeDone) {
  const MAT4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  EXPECT_EQ(LoadLongModel(2, "plinth.o3d", 0, &identity), nullptr);
  EXPECT_EQ(LoadLongModel(1, "no such model.o3d", 0, &identity), nullptr);
  // A plain element is no parametric object: the holder keeps it.
  ENT_HEADER* old = keep(worktop(kWorktop600));
  ENT_HEADER* holder = old;
  EXPECT_EQ(ParamObjRecompute(&holder, nullptr), 0);
  EXPECT_EQ(holder, old);
}

}  // namespace long_rebuild_test
