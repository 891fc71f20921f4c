// Item parameters through the parameter cache's seam (a small table here),
// attribute probes over object trees, the plan-line services and the section
// extents of items whose S3 names a scene file of the section folder.
#include "furniture/elements/item_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "commands/modelling/prim_solids.h"
#include "core/tests/test_env.h"
#include "furniture/elements/seams.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/pick.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace item_params_test {

struct Param {
  int kind;
  double number;
  std::string text;
};
std::map<std::pair<std::int32_t, std::string>, Param>& params() {
  static std::map<std::pair<std::int32_t, std::string>, Param> table;
  return table;
}
int table_param(std::int32_t item, const char* name, int* kind, double* number, std::string* text) {
  const auto it = params().find({item, name});
  if (it == params().end()) return 0;
  *kind = it->second.kind;
  *number = it->second.number;
  *text = it->second.text;
  return 1;
}

class ItemParamsTest : public furn_test::FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    params() = {
        {{1, "N1"}, {ITEM_PARAM_NUMBER, 18, ""}},  {{1, "N3"}, {ITEM_PARAM_NUMBER, 0.5, ""}},
        {{2, "N3"}, {ITEM_PARAM_NUMBER, 9, ""}},   {{2, "N1"}, {ITEM_PARAM_NUMBER, 16, ""}},
        {{9, "N1"}, {ITEM_PARAM_NUMBER, 22, ""}},  {{3, "N1"}, {ITEM_PARAM_TEXT, 0, "16"}},
        {{3, "S3"}, {ITEM_PARAM_TEXT, 0, "Пласть.j7"}},
    };
    furn_elem_seams.items.item_param = &table_param;
  }
  void TearDown() override {
    furn_elem_seams = FURN_ELEM_SEAMS{};
    params().clear();
    FurnTest::TearDown();
  }
};

TEST_F(ItemParamsTest, NumbersTextsAndTheThicknessOfAnotherItem) {
  double v = -1;
  EXPECT_EQ(ItemThickness(1, &v), 1);
  EXPECT_EQ(v, 18);
  // N3 0.5 keeps the item's own N1; N3 9 reads item 9's.
  EXPECT_EQ(ItemThicknessVia(1, &v), 1);
  EXPECT_EQ(v, 18);
  EXPECT_EQ(ItemThicknessVia(2, &v), 1);
  EXPECT_EQ(v, 22);
  // A text read as a number, a missing parameter, no cache at all: 0 and 0.
  v = -1;
  EXPECT_EQ(ObjGetNumParam(3, "N1", &v), 0);
  EXPECT_EQ(v, 0);
  v = -1;
  EXPECT_EQ(ObjGetNumParam(4, "N1", &v), 0);
  EXPECT_EQ(v, 0);
  char text[64] = "old";
  EXPECT_EQ(ObjGetTextParam(1, "N1", text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(ObjGetTextParam(3, "S3", text, sizeof text), 1);
  EXPECT_STREQ(text, "Пласть.j7");
  // A text longer than the caller's room is refused, not cut.
  char small[6] = "old";
  EXPECT_EQ(ObjGetTextParam(3, "S3", small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  std::string section = "kept";
  EXPECT_EQ(ItemHasSection(1, &section), 1000);
  EXPECT_EQ(section, "kept");
  EXPECT_EQ(ItemHasSection(3, &section), 1);
  EXPECT_EQ(section, "Пласть.j7");
  // The named file does not load: no section object.
  EXPECT_EQ(ItemSectionKind(3, &section), 100);
  EXPECT_EQ(ItemSectionKind(1, &section), 100);
  double length = 0, width = 0;
  EXPECT_EQ(ItemDefaultSheet(3, &length, &width), 0);
  EXPECT_EQ(length, 3000);
  EXPECT_EQ(width, 1800);
  furn_elem_seams.items.item_param = nullptr;
  EXPECT_EQ(ItemThickness(1, &v), 0);
}

TEST_F(ItemParamsTest, AttributeProbesWalkTheWholeTree) {
  // A group holding a plain line and a group whose second line has ObjType 0x10005.
  ENT_HEADER* top = composite(OT_GROUP);
  add(top, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* inner = add(top, composite(OT_GROUP));
  add(inner, line({0, 0, 0}, {0, 1, 0}));
  ENT_HEADER* marked = add(inner, line({0, 0, 0}, {0, 0, 1}));
  set_number(marked, FA_ObjType, 0x10005);
  const std::int32_t def = furn_attrs[FA_ObjType];
  const std::uint16_t hit[] = {3, 5}, miss[] = {3, 4};
  EXPECT_TRUE(ObjHasAttrValue(def, top, hit, 2));
  EXPECT_FALSE(ObjHasAttrValue(def, top, miss, 2));
  EXPECT_FALSE(ObjHasAttrValue(def, top, hit, 0));
  std::uint16_t first = 77;
  EXPECT_TRUE(ObjFirstAttrValue(def, top, &first));
  EXPECT_EQ(first, 5);
  // A text definition and a tree without the attribute leave the output.
  first = 77;
  EXPECT_FALSE(ObjFirstAttrValue(furn_attrs[FA_FurnType], top, &first));
  obj_destroy(marked, &ent_data_as<COMPOSITE_DATA>(inner)->members);
  EXPECT_FALSE(ObjFirstAttrValue(def, top, &first));
  EXPECT_EQ(first, 77);
  obj_destroy(top, nullptr);
}

TEST_F(ItemParamsTest, PlanLinesAndTheNearerEnd) {
  const D_POINT a1{0, 0, 7}, a2{10, 10, 3}, b1{0, 10, 1}, b2{10, 0, 1};
  D_POINT at{-1, -1, -1};
  EXPECT_EQ(LinesIntersect2D(&a1, &a2, &b1, &b2, &at), 1);
  EXPECT_NEAR(at.x, 5, 1e-12);
  EXPECT_NEAR(at.y, 5, 1e-12);
  EXPECT_EQ(at.z, 7);
  const D_POINT c1{0, 1, 0}, c2{10, 11, 0};
  at = {-1, -1, -1};
  EXPECT_EQ(LinesIntersect2D(&a1, &a2, &c1, &c2, &at), 0);
  EXPECT_EQ(at.x, -1);
  EXPECT_EQ(LinesIntersect2D(&a1, &a1, &c1, &c2, &at), 0);
  const D_POINT segment[2] = {{0, 0, 0}, {100, 0, 0}};
  const D_POINT kept = inp_pick_state.inp_pick_point;
  inp_pick_state.inp_pick_point = {70, 5, 0};
  NearerSegmentEnd(segment, &at);
  EXPECT_EQ(at.x, 100);
  inp_pick_state.inp_pick_point = {30, 5, 0};
  NearerSegmentEnd(segment, &at);
  EXPECT_EQ(at.x, 0);
  inp_pick_state.inp_pick_point = kept;
}

// Section files: a 30 by 10 outline of four lines (a contour section) and a
// box (a body section) in the current scene's folder.
class ItemSectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ASSERT_EQ(sample_model_setup(), 1);
    kept_ = scene_file_state.scene_info_current;
    info_ = std::make_unique<SCENE_INFO>();
    const std::string scene = plat::utf8_to_cp1251(folder_.str() + "kitchen.j7");
    std::strncpy(info_->path, scene.c_str(), sizeof info_->path - 1);
    scene_file_state.scene_info_current = info_.get();
    std::int32_t count = 0;
    // One closed path of four lines.
    ENT_HEADER* path = furn_test::rectangle_path(30, 10);
    ASSERT_NE(path, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, path);
    ASSERT_EQ(scene_save((folder_.str() + "edge.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    obj_destroy_list(&scene_state.scene_objects);
    const D_POINT sizes{40, 25, 12}, corner{0, -5, 2};
    ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
    ASSERT_NE(box, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, box);
    ASSERT_EQ(scene_save((folder_.str() + "block.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    obj_destroy_list(&scene_state.scene_objects);
    params() = {{{1, "S3"}, {ITEM_PARAM_TEXT, 0, "EDGE.j7"}},
                {{2, "S3"}, {ITEM_PARAM_TEXT, 0, "block.j7"}},
                {{3, "S3"}, {ITEM_PARAM_TEXT, 0, "none.j7"}}};
    furn_elem_seams.items.item_param = &table_param;
  }
  void TearDown() override {
    ProfileListClear();
    obj_destroy_list(&ElemPendingList);
    furn_elem_seams = FURN_ELEM_SEAMS{};
    params().clear();
    scene_file_state.scene_info_current = kept_;
    sample_model_free();
  }

  ordel_test::TempFolder folder_{"item_params"};
  SCENE_INFO* kept_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
};

TEST_F(ItemSectionTest, SectionKindsExtentsAndTheProfileList) {
  std::string name;
  EXPECT_EQ(ItemSectionKind(1, &name), 1);
  EXPECT_EQ(ItemSectionKind(2, &name), 2);
  EXPECT_EQ(ItemSectionKind(3, &name), 100);
  EXPECT_EQ(ItemSectionKind(4, &name), 100);
  struct Case {
    std::int32_t item;
    double width, height, low_y, low_z;
  } const cases[] = {{1, 10, 100, 0, 0}, {2, 25, 12, -5, 2}};
  for (const Case& c : cases) {
    double w = -1, h = -1, y = -1, z = -1;
    ASSERT_EQ(ProfileSectionExtents(c.item, &w, &h, &y, &z), 1) << c.item;
    EXPECT_NEAR(w, c.width, 1e-9) << c.item;
    EXPECT_NEAR(h, c.height, 1e-9) << c.item;
    EXPECT_NEAR(y, c.low_y, 1e-9) << c.item;
    EXPECT_NEAR(z, c.low_z, 1e-9) << c.item;
  }
  double w = -1, h, y, z;
  EXPECT_EQ(ProfileSectionExtents(3, &w, &h, &y, &z), 0);
  EXPECT_EQ(w, -1);
  // Sections of a run: the contour turned and extruded by its length, moved
  // by the matrix; an item without a section adds nothing.
  MAT4 m;
  mat4_identity(&m);
  const D_POINT up{0, 0, 100};
  mat4_translate(&m, &up);
  EXPECT_EQ(AddProfileSection(1, 500, &m), 1);
  EXPECT_EQ(AddProfileSection(2, 500, nullptr), 1);
  EXPECT_EQ(AddProfileSection(3, 500, nullptr), 0);
  ASSERT_EQ(ProfileList.count, 2);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(ProfileList.first, &lo, &hi), 1);
  EXPECT_NEAR(hi.z - lo.z, 500, 1e-9);
  EXPECT_NEAR(lo.z, 100, 1e-9);
  EXPECT_NEAR(hi.y - lo.y, 30, 1e-9);  // turned a quarter: the 30 side across
  EXPECT_EQ(ProfileListToPending(), 1);
  EXPECT_EQ(ProfileList.count, 0);
  ASSERT_EQ(ElemPendingList.count, 1);
  EXPECT_EQ(ElemPendingList.first->type, OT_GROUP);
  EXPECT_EQ(ProfileListToPending(), 0);
}

}  // namespace item_params_test
