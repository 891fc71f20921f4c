// Appearances collected from boxes, merged, applied back by look and with
// masks, rebuilt from the texture attributes, and taken back by undo.
#include "scene/tests/attr/sys_attr_rows.h"
#include "scene/appear/appear.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/msg/txt.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/curve_bodies.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"
#include "scene/undo/undo.h"

namespace {

// Gives each test the shared scene list, attribute stores and a running undo journal, so that
// appearances can be applied, taken back and applied again on real boxes.
class AppearTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // A fatal failure in the base returns only from the base's own function, so it has to be
    // checked here before building on it.
    if (HasFatalFailure()) return;
    rend_info_defaults();
    mat_record_init();
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    // The undo kinds are registered before the journal starts.
    for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    undo_start_journal();
    undo_set_limit(10);
    blk_create_stores();
    attr_seams_install();
    sys_attr_defs_register(&scene_test::add_sys_attr_row);
  }
  void TearDown() override {
    // Taken down in reverse: the history goes before its kinds, and the objects are destroyed
    // while the attribute seams and stores still stand.
    undo_free_history();
    undo_kinds_clear();
    obj_destroy_list(&scene_state.scene_objects);
    attr_seams_remove();
    blk_free_stores();
    // The definitions array outlives the test, so it is zeroed to keep entries for the freed
    // stores from the next one.
    std::fill(std::begin(sys_attrs_state.sys_attr_defs), std::end(sys_attrs_state.sys_attr_defs), 0);
    ModelTest::TearDown();
  }

  // A box in the scene with face 0's material and U scale.
  static ENT_HEADER* box(std::int32_t material, float scale_u, int look = 0) {
    ENT_HEADER* e = curve_bodies::body(curve_bodies::box({0, 0, 0}, {1, 1, 1}));
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    TEX_MAP m = tex_map_default();
    m.scale_u = scale_u;
    ext_list_put(0, EXT_LIST4, e, &m);
    if (material) ext_list2_put(e, material, 0);
    if (look) ext_set_style(e, look);
    return e;
  }
  // A face without an entry reads as 0, the same as material 0.
  static std::int32_t material0(const ENT_HEADER* e) {
    const std::int32_t* m = ext_list_value(e, 0);
    return m ? *m : 0;
  }
  // Without a mapping the answer is 1, the default scale.
  static float scale0(const ENT_HEADER* e) {
    const auto* t = static_cast<const TEX_MAP*>(ext_list_data(e, EXT_LIST4, 0));
    return t ? t->scale_u : 1.0f;
  }
  static void set_number(ENT_HEADER* e, int which, double v) {
    // The attribute call takes a char pointer, so the number is handed over as the address of its
    // double.
    ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[which], e, reinterpret_cast<const char*>(&v)));
  }
  // Every same bit cleared but the given ones: what a dialog hands back.
  static void only(EXT_WORK* r, std::uint32_t rend, std::int32_t face0) {
    r->state = static_cast<std::int32_t>(rend);
    for (int i = 0; i < r->part_count; ++i) r->third[i] = 0;
    // Comes after the loop, which clears face 0 as well.
    r->third[0] = face0;
  }
};

// The boxes share material 5 but have U scales 2 and 3. They still give one record, in which just
// the U scale loses its same bit; applying the material alone must then leave both scales as they
// were.
TEST_F(AppearTest, OneMaterialTwoScalesCollectToOneRecordAndTheMaterialAloneIsApplied) {
  ENT_HEADER* a = box(5, 2.0f);
  ENT_HEADER* b = box(5, 3.0f);
  int count = 0;
  EXT_WORK** records = obj_list_collect_appearances(&scene_state.scene_objects, 0, nullptr, 0, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(records[0]->third[0] & TEX_MASK_SCALE_U, 0);
  EXPECT_NE(records[0]->third[0] & APPEAR_SAME_MATERIAL, 0);
  EXPECT_NE(records[0]->third[0] & TEX_MASK_SCALE_V, 0);
  // -1 has every bit set: the boxes agree in all the render settings.
  EXPECT_EQ(records[0]->state, -1);

  only(records[0], 0, APPEAR_SAME_MATERIAL);
  records[0]->material[0] = 9;
  undo_begin_step(1);
  obj_list_apply_appearance(&scene_state.scene_objects, 0, nullptr, records[0], 1);
  undo_commit_step();
  // The records are freed before the checks, so the values read below come from the objects.
  appearance_array_free(records, count);
  EXPECT_EQ(material0(a), 9);
  EXPECT_EQ(material0(b), 9);
  EXPECT_EQ(scale0(a), 2.0f);
  EXPECT_EQ(scale0(b), 3.0f);

  // One step back covers both boxes, since they were changed within the same step.
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(material0(a), 5);
  EXPECT_EQ(material0(b), 5);
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(material0(a), 9);
  EXPECT_EQ(scale0(b), 3.0f);
}

TEST_F(AppearTest, ThreeLooksGiveThreeRecordsEachAppliedToItsOwnLook) {
  ENT_HEADER* boxes[3] = {box(0, 1.0f, 1), box(0, 1.0f, 2), box(0, 1.0f, 3)};
  box(0, 1.0f, 2);  // joins look 2's record
  int count = 0;
  EXT_WORK** records = obj_list_collect_appearances(&scene_state.scene_objects, 0, nullptr, 0, &count);
  ASSERT_EQ(count, 3);
  for (int i = 0; i < count; ++i) {
    only(records[i], REND_MASK_COLOUR, 0);
    // The colour follows the record's look and not its index, so the test does not depend on the
    // order of the records: look 2 gets 20.
    records[i]->defaults.colour = static_cast<std::uint8_t>(10 * records[i]->style);
  }
  obj_list_apply_appearances(&scene_state.scene_objects, 0, nullptr, records, count, 0);
  appearance_array_free(records, count);
  for (int look = 1; look <= 3; ++look) EXPECT_EQ(rend_info_of_object(boxes[look - 1])->colour, 10 * look);
  // A list without any appearance collects nothing.
  ENT_LIST empty{};
  // The count still holds 3 from the first call, so the 0 below shows that the call writes it even
  // when it returns null.
  EXPECT_EQ(obj_list_collect_appearances(&empty, 0, nullptr, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(AppearTest, MergingSixFacesWithFourKeepsSixAndMarksTheExtraFacesDifferent) {
  auto six = std::make_unique<EXT_WORK>();
  auto four = std::make_unique<EXT_WORK>();
  for (EXT_WORK* w : {six.get(), four.get()}) {
    w->state = -1;
    w->defaults = rend_info_default();
    // All six mappings are filled in both records, including the one that is about to count four
    // faces.
    for (int i = 0; i < 6; ++i) w->mapping[i] = tex_map_default(), w->third[i] = -1, w->own[i] = 1;
  }
  six->part_count = 6;
  four->part_count = 4;
  six->mapping[5].angle = 45.0f;
  // Both merge orders have to give the same answer, whether the target has more faces or fewer.
  for (const bool six_first : {true, false}) {
    EXT_WORK a = six_first ? *six : *four;
    appearance_merge(&a, six_first ? four.get() : six.get());
    EXPECT_EQ(a.part_count, 6);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.third[i], -1) << i;
    // Faces 4 and 5 count in one record only, which clears their own bit. Face 5 also differs in
    // angle, 45 against the default, while face 4 has the default angle on both sides and keeps
    // that bit.
    for (int i = 4; i < 6; ++i) EXPECT_EQ(a.third[i] & APPEAR_SAME_OWN, 0) << i;
    EXPECT_EQ(a.third[5] & TEX_MASK_ANGLE, 0);
    EXPECT_NE(a.third[4] & TEX_MASK_ANGLE, 0);
  }
  // Masked apply copies only what the same bits select, over the faces both have.
  EXT_WORK target = *four;
  six->state = REND_MASK_COLOUR;
  six->defaults.colour = 77;
  // Changed without its bit in the state, so the target's transparency must stay 0. The U scale of
  // 4 below is the same check for a face.
  six->defaults.transparency = 0.5f;
  six->third[0] = TEX_MASK_ANGLE;
  six->mapping[0].angle = 30.0f;
  six->mapping[0].scale_u = 4.0f;
  appearance_apply_masked(&target, six.get());
  EXPECT_EQ(target.defaults.colour, 77);
  EXPECT_EQ(target.defaults.transparency, 0.0f);
  EXPECT_EQ(target.mapping[0].angle, 30.0f);
  EXPECT_EQ(target.mapping[0].scale_u, 1.0f);
  // The source has six faces, yet a masked apply does not add any to the target.
  EXPECT_EQ(target.part_count, 4);
}

// The box starts with material 5 and U scale 2 written directly. No U scale attribute is set, so
// the rebuild puts that scale back to 1 instead of keeping 2.
TEST_F(AppearTest, RefreshRebuildsFromTheTextureAttributes) {
  ENT_HEADER* e = box(5, 2.0f);
  set_number(e, SYS_ATTR_MATERIAL, 0);
  set_number(e, SYS_ATTR_TSCALE_V, 4);
  set_number(e, SYS_ATTR_TMIX, 0);
  set_number(e, SYS_ATTR_UV_TYPE, 7);
  // The attributes are set before the step begins, so stepping back concerns the rebuilt
  // appearance alone.
  undo_begin_step(1);
  obj_list_refresh_appearances(nullptr, 0, e, 1);
  undo_commit_step();
  EXPECT_EQ(material0(e), 0);
  const auto* t = static_cast<const TEX_MAP*>(ext_list_data(e, EXT_LIST4, 0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->scale_u, 1.0f);
  EXPECT_EQ(t->scale_v, 4.0f);
  // Neither value is a plain copy of its attribute: a mix of 0 comes out as 1, and a UV type of 7
  // as selector 1.
  EXPECT_EQ(t->mix, 1);
  EXPECT_EQ(rend_info_of_object(e)->selector10, 1);
  EXPECT_FALSE(e->flags & ENT_NO_EXT_BLOCK);
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(material0(e), 5);
  EXPECT_EQ(scale0(e), 2.0f);
}

TEST_F(AppearTest, AddRendInfoSplitsIntoColourSelectorAndTransparencyEachCapped) {
  struct Case {
    double value;
    int colour, selector12;
    float transparency;
  };
  // 1231045 splits into 123, 1 and 045, the last read as hundredths: 0.45. 2504567 gives 250, 4
  // and 567, capped at 239, 3 and 1. A negative number gives zeros, and 7.9 loses its fraction and
  // becomes 0.07.
  const Case cases[] = {{1231045, 123, 1, 0.45f}, {2504567, 239, 3, 1.0f}, {-5, 0, 0, 0.0f}, {7.9, 0, 0, 0.07f}};
  ENT_HEADER* e = box(0, 1.0f);
  for (const Case& c : cases) {
    set_number(e, SYS_ATTR_ADD_REND_INFO, c.value);
    TEX_MAP m;
    REND_INFO r;
    tex_map_from_attrs(e, &m, &r);
    EXPECT_EQ(r.colour, c.colour) << c.value;
    EXPECT_EQ(r.selector12, c.selector12) << c.value;
    EXPECT_FLOAT_EQ(r.transparency, c.transparency) << c.value;
    EXPECT_EQ(r.selector10, 0);
    // This attribute feeds the render settings alone; the mapping stays at its default.
    EXPECT_TRUE(tex_map_is_default(&m));
  }
  // A scale below the smallest one is not taken.
  set_number(e, SYS_ATTR_TSCALE_U, 5e-8);
  TEX_MAP m;
  REND_INFO r;
  tex_map_from_attrs(e, &m, &r);
  EXPECT_EQ(m.scale_u, 1.0f);
}

TEST_F(AppearTest, UndoRestoresEveryPartOfAGroupAndRedoSwapsBack) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<GROUP_DATA>(g)->placement);
  ENT_HEADER* parts[2] = {box(3, 1.0f), box(4, 1.0f)};
  for (ENT_HEADER* p : parts) {
    // The helper has put the box into the scene list through slot 0, and the group's members use
    // the same slot, so it has to leave the one list before joining the other.
    lst_remove_in_slot(0, &scene_state.scene_objects, p);
    lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(g)->members, p);
  }
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  // The group has no appearance of its own; merging gathers it from the parts.
  EXPECT_FALSE(obj_has_appearance(g));
  auto merged = std::make_unique<EXT_WORK>();
  ASSERT_TRUE(obj_merge_appearance(g, merged.get()));
  EXPECT_EQ(merged->third[0] & APPEAR_SAME_MATERIAL, 0);  // 3 and 4
  only(merged.get(), REND_MASK_LEVELS | APPEAR_SAME_LOOK, APPEAR_SAME_MATERIAL);
  merged->material[0] = 8;
  merged->defaults.level_count = 1;
  merged->defaults.levels[0] = 2;
  merged->style = 6;
  undo_begin_step(1);
  obj_list_apply_appearance(nullptr, 0, g, merged.get(), 1);
  undo_commit_step();
  for (ENT_HEADER* p : parts) {
    EXPECT_EQ(material0(p), 8);
    EXPECT_EQ(ext_get_style(p), 6);
    EXPECT_EQ(rend_info_of_object(p)->level_count, 1);
  }
  // Each part gets back its own material, 3 and 4, although both were given the same 8.
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(material0(parts[0]), 3);
  EXPECT_EQ(material0(parts[1]), 4);
  EXPECT_EQ(ext_get_style(parts[1]), 0);
  EXPECT_TRUE(rend_info_is_default(rend_info_of_object(parts[0])));
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(material0(parts[1]), 8);
  EXPECT_EQ(ext_get_style(parts[0]), 6);
}

// The one parameter record ends up in two places: transparency in the render settings, V scale in
// the face's mapping. The box starts with look 4 and must end with look 0.
TEST_F(AppearTest, SetMaterialGivesOneFaceAndUnpacksTheParameters) {
  ENT_HEADER* e = box(5, 2.0f, 4);
  APPEAR_REC p;
  appear_default(&p);
  p.transparency = 0.25f;
  p.scale_v = 3.0f;
  ASSERT_TRUE(obj_set_material(e, 11, &p, 0));
  EXPECT_EQ(material0(e), 11);
  EXPECT_EQ(ext_get_style(e), 0);
  EXPECT_EQ(rend_info_of_object(e)->transparency, 0.25f);
  const auto* t = static_cast<const TEX_MAP*>(ext_list_data(e, EXT_LIST4, 0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->scale_v, 3.0f);
  // A point is refused. It never joins the scene list, so the fixture would not destroy it and the
  // test does.
  ENT_HEADER* point = obj_alloc(OT_POINT);
  EXPECT_FALSE(obj_set_material(point, 11, &p, 0));
  obj_destroy(point, nullptr);
}

}  // namespace
