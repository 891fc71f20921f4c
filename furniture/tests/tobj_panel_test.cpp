// The material record of a parametric panel from its parameters, where a cut
// contour stands in the panel's plane, and the cut step without the panel
// descriptions behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_panel.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/curves/contour.h"
#include "geom/model/o_walk.h"

namespace {

// Reads a panel's material record from named parameters, places a cut contour against a panel's
// matrix, and tries the cut step and the tree walks on small groups. Params owns the names and
// numbers and exposes them as the parallel pointer arrays the reader takes. The stored() stub
// answers property lookups once TObjPanelTest has put it into the seams, and TearDown takes it out
// again. The cut step and walk tests use the plain scene fixture instead.
struct Params {
  std::vector<std::string> texts;
  std::vector<char*> names;
  std::vector<double> numbers;
  std::vector<void*> values;
  explicit Params(std::vector<std::pair<std::string, double>> rows) {
    texts.reserve(rows.size());
    numbers.reserve(rows.size());
    for (auto& [n, v] : rows) {
      texts.push_back(n);
      numbers.push_back(v);
    }
    // Pointers are taken in a second loop, when both vectors have stopped growing, so no
    // reallocation can leave them dangling. A copied Params would still point into the numbers of
    // the first one.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      names.push_back(texts[i].data());
      values.push_back(&numbers[i]);
    }
  }
  int count() const { return static_cast<int>(names.size()); }
};

// Order matters to the tests: one changes rows[3], which is DVP, and drops the last row,
// BandColor4.
std::vector<std::pair<std::string, double>> panel_rows() {
  return {{"gCode", 7},     {"PanMater1", 40}, {"PanDir", 1},     {"DVP", 0},         {"RefineA", 1111},
          {"RefineF", 55},  {"BandColor1", 1}, {"BandColor2", 2}, {"BandColor3", 3}, {"BandColor4", 4}};
}

// Stored properties: material 40 has 3 = 18 and 11 = 0.5; edge 55 of group 23
// has 3 = 2; material 41's property 11 is a text.
int stored(std::int32_t group, std::int32_t material, std::int32_t property, int* kind, double* number,
           std::string* text) {
  *kind = 5;
  // The comma stores the number and then returns 1, meaning found.
  if (group == 7 && material == 40 && property == 3) return *number = 18, 1;
  if (group == 7 && material == 40 && property == 11) return *number = 0.5, 1;
  if (group == 23 && material == 55 && property == 3) return *number = 2, 1;
  if (material == 41 && property == 11) {
    *kind = 6;
    *text = "нет";
    return 1;
  }
  return 0;
}

class TObjPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    tobj_panel_seams.read_stored_value = &stored;
  }
  void TearDown() override { tobj_panel_seams = TOBJ_PANEL_SEAMS{}; }
  static int read(Params& p, TObjPanelMaterial* out, int* failed) {
    return TObjGetPanelMaterialParams(out, "test", p.count(), p.names.data(), p.values.data(), failed);
  }
};

TEST_F(TObjPanelTest, TheMaterialRecordFromThePanelsParameters) {
  Params p(panel_rows());
  TObjPanelMaterial m{};
  int failed = -1;
  ASSERT_EQ(read(p, &m, &failed), 1);
  EXPECT_EQ(m.group, 7);
  EXPECT_EQ(m.material, 40);
  EXPECT_EQ(m.main_value, 18.0f);
  EXPECT_EQ(m.grain_angle, 90.0f);  // PanDir 1
  EXPECT_EQ(m.property11, 0.5f);
  EXPECT_EQ(m.property23, 0.0f);   // absent
  // 1111 copies the panel's own 18 and 0.5. RefineF's 55 is instead looked up as a material of
  // group 23, which has property 3 = 2 and no property 11, hence 2 and 0.
  EXPECT_EQ(m.edge_a_main, 18.0f);  // RefineA 1111: the panel's own
  EXPECT_EQ(m.edge_a_11, 0.5f);
  EXPECT_EQ(m.edge_f_main, 2.0f);  // RefineF names edge material 55
  EXPECT_EQ(m.edge_f_11, 0.0f);
  EXPECT_EQ(m.band[3], 4.0f);

  struct Case {
    const char* name;
    double value;
    int result, failed;
    float grain;
  };
  // Material 41 has no property 3 either, but the failure names 11: an absent property is
  // tolerated, while one stored as text where a number is needed ends the read.
  for (const Case& c : {Case{"PanDir", 2, 1, 0, 0.0f}, Case{"DVP", 1, 1, 0, 90.0f},
                        Case{"PanMater1", 41, 0, 11, 0.0f}}) {
    auto rows = panel_rows();
    for (auto& r : rows)
      if (r.first == c.name) r.second = c.value;
    Params q(rows);
    // Reset to -1 so that an expected 0 shows the reader wrote it.
    failed = -1;
    EXPECT_EQ(read(q, &m, &failed), c.result) << c.name;
    EXPECT_EQ(failed, c.failed) << c.name;
    // After a failed read the record is not examined, so the grain given for material 41 is only a
    // filler.
    if (c.result) {
      EXPECT_EQ(m.grain_angle, c.grain) << c.name;
    }
  }
  // DVP takes property 33, which material 40 lacks: the default 6.
  auto rows = panel_rows();
  rows[3].second = 1;
  Params dvp(rows);
  ASSERT_EQ(read(dvp, &m, &failed), 1);
  EXPECT_EQ(m.main_value, 6.0f);
  // A missing fourth band colour fails the read, naming no property.
  rows = panel_rows();
  rows.pop_back();
  Params short_rows(rows);
  EXPECT_EQ(read(short_rows, &m, &failed), 0);
  EXPECT_EQ(failed, 0);
}

TEST_F(TObjPanelTest, ACutContourMustLieInThePanelsPlane) {
  MAT4 panel, contour;
  mat4_identity(&panel);
  const D_POINT up{0, 0, 16};
  mat4_translate(&panel, &up);
  mat4_identity(&contour);
  // A turn about z keeps the contour flat, and its height of 16 matches the panel's. The turn is
  // given in degrees, but the resulting angle is in radians.
  mat4_rotate_axis(&contour, 3, 90);
  const D_POINT at{100, 50, 16};
  mat4_translate(&contour, &at);
  double x = 0, y = 0, angle = 0;
  ASSERT_TRUE(tobj_cut_place(contour, panel, &x, &y, &angle));
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 50, 1e-9);
  EXPECT_NEAR(angle, M_PI / 2, 1e-12);
  // Tilted about y: its x axis climbs out of the plane.
  MAT4 tilted;
  mat4_identity(&tilted);
  mat4_rotate_axis(&tilted, 2, 30);
  // The origin is again at height 16, within the panel's plane, so it is the tilt alone that gets
  // this contour refused.
  mat4_translate(&tilted, &at);
  EXPECT_FALSE(tobj_cut_place(tilted, panel, &x, &y, &angle));
}

using TObjCutStepTest = furn_test::FurnTest;

TEST_F(TObjCutStepTest, WithoutThePanelDescriptionsTheStepSaysSoAndFails) {
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, composite(OT_PANEL));
  ENT_HEADER* outline = add(group, obj_alloc(OT_POLYLINE));
  (void)outline;
  ENT_HEADER* slot = group;
  // 3 means the macro is not this step's business and comes without a message, unlike the 0 of a
  // failed step.
  EXPECT_EQ(TObjAddCutToPanel("Board.mac", &slot), 3);  // not the cut step
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(TObjAddCutToPanel("addcuttopanel", &slot), 0);
  EXPECT_EQ(lines(), std::vector<std::string>{"AddCutToPanel"});
  // Both the panel and the outline must still be members, so a failed step takes nothing out of
  // the group.
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(group)->members.count, 2);  // the group as it was
  obj_destroy(group, nullptr);
}

}  // namespace

namespace {

TEST_F(TObjCutStepTest, WalksFindTheFirstPanelAndPart) {
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* panel = add(group, composite(OT_PANEL));
  ENT_HEADER* outline = add(group, obj_alloc(OT_POLYLINE));
  // The line added first must be passed over by both callbacks, and the panel also by the part
  // callback, which stops at the polyline.
  for (auto [visit, wanted] : {std::pair{&TObjFindPanelCallback, panel}, std::pair{&TObjFindPartCallback, outline}}) {
    ENT_HEADER* found = nullptr;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 0;
    // The walk carries the address of found as an integer and the callback writes its result
    // through it, so found has to outlive the walk.
    walk.user[0] = reinterpret_cast<std::intptr_t>(&found);
    walk.pre = visit;
    omod_walk_object(group, &walk);
    EXPECT_EQ(found, wanted);
  }
  obj_destroy(group, nullptr);

  struct Named {
    std::int32_t code;
    char name[12];
  };
  // a and b differ in code and in letter case yet count as equal; a and c share a code but not a
  // name. The code plays no part.
  const Named a{1, "Дверь"}, b{2, "дверь"}, c{1, "Дверца"};
  EXPECT_EQ(TObjNameEqualCallback(&a, &b), 1);
  EXPECT_EQ(TObjNameEqualCallback(&a, &c), 0);
  double cell = 0;
  std::int32_t marks[3] = {};
  // Writes the value and also flags slot 1 of the marks array, the slot given by the last
  // argument.
  TObjSetCellMarked(&cell, 2.5, marks, 1);
  EXPECT_EQ(cell, 2.5);
  EXPECT_EQ(marks[1], 1);
}

}  // namespace
