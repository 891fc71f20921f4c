// Element templates over objects: the pick filters finding the element or
// cabinet that stands for a picked part, and the pending element built,
// placed and given its attributes over the demo catalogue.
#include <gtest/gtest.h>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/panel_element.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/templates.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"

namespace templates_scene_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");

class TemplatesSceneTest : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    panel_element_install();
  }
  void TearDown() override {
    elem_run_builder().Reset();
    furn_long_state_reset();
    DemoCatalogueOver::TearDown();
  }
  // A group with one member group, its ObjType (and LongsType) set.
  ENT_HEADER* object(int obj_type, int longs_type = -1) {
    ENT_HEADER* g = composite(OT_GROUP);
    add(g, composite(OT_GROUP));
    elem_attr_set_number(g, "ObjType", obj_type);
    if (longs_type >= 0) elem_attr_set_number(g, "LongsType", longs_type);
    return g;
  }
  static ENT_HEADER* member(ENT_HEADER* g) { return ent_data_as<COMPOSITE_DATA>(g)->members.first; }
};

TEST_F(TemplatesSceneTest, PickFiltersFindWhatStandsForThePick) {
  ENT_HEADER* cabinet = keep(object(0));
  ENT_HEADER* cornice = keep(object(1, 1));
  ENT_HEADER* plinth = keep(object(1, 5));
  // A furniture item holding a worktop element, and one holding none.
  ENT_HEADER* item = keep(object(2));
  ENT_HEADER* worktop = add(item, object(1, 0));
  ENT_HEADER* empty_item = keep(object(2));

  EXPECT_EQ(PickCabinet(member(cabinet)), cabinet);
  EXPECT_EQ(PickCabinet(member(cornice)), nullptr);
  EXPECT_EQ(PickLongElement(member(cabinet)), nullptr);  // the part itself, of no kind

  const struct {
    ENT_HEADER* picked;
    int filter;
    ENT_HEADER* element;
    ENT_HEADER* panel_element;
  } cases[] = {
      {member(cornice), -1, cornice, cornice}, {member(cornice), 1, cornice, cornice},
      {member(cornice), 5, nullptr, cornice},  {member(plinth), -1, plinth, nullptr},
      {member(worktop), 0, worktop, worktop},  {member(empty_item), -1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    furn_long_state.kind_filter = c.filter;
    EXPECT_EQ(PickLongElement(c.picked), c.element) << c.filter;
    EXPECT_EQ(PickPanelLongElement(c.picked), c.panel_element) << c.filter;
  }
}

TEST_F(TemplatesSceneTest, PendingElementIsBuiltPlacedAndAttributed) {
  ElemRunBuilder& run = elem_run_builder();
  run.Reset();
  ElemDesc& d = run.current.desc;
  d.kind = ELEM_PANEL, d.sub_kind = 0;
  d.element = obj_id_of(kWorktop);
  ElemPanelBlockClear(&d.panel);
  d.panel.material = obj_id_of(kSheet);
  d.panel.sizes[0] = 1200, d.panel.sizes[1] = 600;
  mat4_identity(&run.current.place);
  const D_POINT up{0, 0, 850};
  mat4_translate(&run.current.place, &up);
  ASSERT_EQ(PendingElementAdd(), 1);
  ASSERT_EQ(run.objects.size(), 1u);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(run.objects[0], &lo, &hi), 1);
  EXPECT_NEAR(lo.z, 850, 1e-6);
  EXPECT_NEAR(hi.x - lo.x, 1200, 1e-6);
  double v = -1;
  EXPECT_EQ(elem_attr_get_number(run.objects[0], "LongsType", &v), 1);
  EXPECT_EQ(v, 0);

  // Nothing built: nothing appended.
  d.kind = ELEM_NONE;
  EXPECT_EQ(PendingElementAdd(), 0);
  EXPECT_EQ(run.objects.size(), 1u);
  run.Reset();  // the pending objects nobody took go with it
  EXPECT_TRUE(run.objects.empty());
}

}  // namespace templates_scene_test
