// End shapes and models: items of a panel section chosen by class, end
// contours added only for sides with an extra shape, and end models that
// need a group element and an article with a model file.
#include "furniture/elements/end_shapes.h"
#include "furniture/elements/item_params.h"

#include <gtest/gtest.h>

#include <string>

#include "furniture/elements/seams.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/curves/contour.h"
#include "geom/surface/section_shape.h"

namespace {

using furn_test::ElemTest;

int g_contours = 0, g_models = 0, g_looks = 0;

class EndShapesTest : public ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    g_contours = g_models = g_looks = 0;
    furn_elem_seams = FURN_ELEM_SEAMS{};
    // Article 5 names both files and look 0; article 6 has no texts.
    furn_elem_seams.items.item_param = [](std::int32_t article, const char* name, int* kind, double* number,
                                          std::string* text) {
      if (name[0] == 'N') {  // every article: look 0
        *kind = ITEM_PARAM_NUMBER;
        *number = 0;
        return 1;
      }
      if (article != 5) return 0;
      *kind = ITEM_PARAM_TEXT;
      *text = std::string(name) + ".file";
      return 1;
    };
    furn_elem_seams.files.load_contour = [](const char*, CONTOUR* out) {
      ++g_contours;
      const double wh[2] = {20, 10};
      return shape_rectangle(sizeof wh, wh, out, nullptr) ? 1 : 0;
    };
    furn_elem_seams.files.load_model = [](const char*) -> ENT_HEADER* {
      ++g_models;
      return nullptr;
    };
    furn_elem_seams.files.apply_look = [](ENT_HEADER*, std::int32_t) { return ++g_looks; };
  }
  void TearDown() override {
    furn_elem_seams = FURN_ELEM_SEAMS{};
    ElemTest::TearDown();
  }
  static void attach_article(ElemDesc* d, int side, std::int32_t article) {
    ElemAttach& a = d->panel.sides[side].attach;
    a.flags |= ATTACH_SHAPE;
    std::memcpy(a.extra.data() + a.extra.size() - 4, &article, 4);
  }
  // A kind-1 description of a 700 by 450 plate whose section has no items.
  static ElemDesc plate() {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.panel.sizes[0] = 700, d.panel.sizes[1] = 450;
    PanelDescInit(&d.panel_part);
    d.panel_part.shape = PANEL_RECT;
    return d;
  }
};

TEST_F(EndShapesTest, ItemsChosenByClass) {
  ElemDesc d = plate();
  PNL_WORK& s = d.panel_part.section;
  const double wh[2] = {30, 20};
  PNL_PLACE through{}, deep{}, idle{};
  through.mode = deep.mode = idle.mode = 9;
  through.flags = deep.flags = PNL_CUT;
  deep.a[3] = 5;  // a depth: a pocket, not a cut through
  for (const PNL_PLACE* p : {&through, &deep, &deep, &idle})
    ASSERT_GT(pnl_op_add(&s, p, PNL_FROM_PARAMS, 1000, sizeof wh, wh, 0, nullptr), 0);
  const std::int32_t pocket = pnl_place_class(&deep);
  ASSERT_NE(pocket, pnl_place_class(&through));
  EXPECT_EQ(SectionCountItems(&s, 1, pocket), 2);
  EXPECT_EQ(SectionCountItems(&s, 0, pocket), 2);
  EXPECT_EQ(SectionRemoveItems(&s, 1, pocket), 1);
  EXPECT_EQ(SectionCountItems(&s, 1, pocket), 0);
  EXPECT_EQ(SectionCountItems(&s, 0, pocket), 2);
  EXPECT_EQ(SectionRemoveItems(&s, 0, pocket), 1);
  EXPECT_EQ(s.ops.count, 0);
  ElemDescFree(&d);
}

TEST_F(EndShapesTest, EndContoursOnlyForSidesWithAnExtraShape) {
  ElemDesc d = plate();
  EXPECT_EQ(ElemAddEndShapes(&d), 1);
  EXPECT_EQ(g_contours, 0);
  EXPECT_EQ(d.panel_part.section.ops.count, 0);

  attach_article(&d, 1, 5);
  d.panel.sides[2].attach.flags = ATTACH_SHAPE;  // only sides 0 and 1 carry ends
  ASSERT_EQ(ElemAddEndShapes(&d), 1);
  EXPECT_EQ(g_contours, 1);
  ASSERT_EQ(d.panel_part.section.ops.count, 1);
  EXPECT_EQ(pnl_op_at(&d.panel_part.section, 0)->place.mode, 9);

  // An article without its contour text: 0.
  attach_article(&d, 0, 6);
  EXPECT_EQ(ElemAddEndShapes(&d), 0);
  ElemDescFree(&d);
}

TEST_F(EndShapesTest, EndModelsNeedAGroupAndAModel) {
  // Not an element at all.
  EXPECT_EQ(ElemAttachEndModels(keep(composite(OT_GROUP))), 0);
  ElemDesc d = plate();
  ENT_HEADER* g = panel_group();
  ASSERT_EQ(ElemDescToBlob(g, &d), 1);
  // No extra shape: nothing asked, done.
  EXPECT_EQ(ElemAttachEndModels(g), 1);
  EXPECT_EQ(g_models, 0);
  // A model file that does not load stops at that end.
  attach_article(&d, 0, 5);
  ASSERT_EQ(ElemDescToBlob(g, &d), 1);
  EXPECT_EQ(ElemAttachEndModels(g), 0);
  EXPECT_EQ(g_models, 1);
  // Look 0 keeps the model's own looks; no library, no look either.
  EXPECT_EQ(g_looks, 0);
  EXPECT_EQ(ObjApplyLook(g, 3), 0);
  ElemDescFree(&d);
}

}  // namespace
