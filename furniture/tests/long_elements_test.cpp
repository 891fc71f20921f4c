// Long elements over the demo catalogue (database back end): their catalogue
// sizes by material kind, bent profiles swept along the bent path, and
// balustrades of a baluster model saved in a data folder of the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/msg/msg.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/bent_profile.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/seams.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace long_elements_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kGlass = demo_oid("{A0000000-0000-0000-0000-000000000005}");
const OID kPlank = demo_oid("{A0000000-0000-0000-0000-000000000007}");  // section 100: W 40, H 20
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");

// The real object model with a scene writer, for the baluster model file.
class SampleModel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sample_model_setup(), 1); }
  void TearDown() override { sample_model_free(); }
};

std::string data_folder;

class LongElementsTest : public furn_test::DemoCatalogueOver<SampleModel> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    bent_profile_install();
    balustrade_install();
    data_folder = folder_.str();
    furn_elem_seams.folders.data_folder = [] { return data_folder; };
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    furn_elem_seams = FURN_ELEM_SEAMS{};
    DemoCatalogueOver::TearDown();
  }
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  // A 30 by 30 by 700 box saved under the name, its corner off the origin.
  void save_baluster(const char* name) {
    const D_POINT sizes{30, 30, 700}, corner{100, 100, 50};
    ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
    ASSERT_NE(box, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, box);
    std::int32_t count = 0;
    ASSERT_EQ(scene_save((folder_.str() + name).c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    obj_destroy_list(&scene_state.scene_objects);
  }
  static ElemDesc long_desc(int kind, const OID& material) {
    ElemDesc d;
    d.kind = kind;
    d.element = obj_id_of(kWorktop);
    if (kind == ELEM_PANEL) d.panel.material = obj_id_of(material);
    else if (kind == ELEM_BALUSTRADE) d.rail.material = obj_id_of(material);
    else d.profile.profile = obj_id_of(material);
    return d;
  }
  static ElemDesc rail_desc() {
    ElemDesc d;
    d.kind = ELEM_BALUSTRADE;
    d.rail.material = obj_id_of(kPlank);
    const double dims[10] = {50, 900, 40, 60, 60, 40, 140, 1500, 0, 0};
    std::memcpy(d.rail.dims, dims, sizeof dims);
    return d;
  }
  static std::vector<ENT_HEADER*> members(ENT_HEADER* g) {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(g)->members.first; m;) {
      v.push_back(m);
      lst_next(m, &m);
    }
    return v;
  }

  std::vector<ENT_HEADER*> made_;
};

TEST_F(LongElementsTest, CatalogueSizesByMaterialKind) {
  double a = -1, b = -1;
  ElemDesc sheet = long_desc(ELEM_PANEL, kSheet);
  ASSERT_EQ(LongDescResolveCatalogue(&sheet, &a, &b), 1);
  EXPECT_EQ(a, 600);  // the long element's width
  EXPECT_EQ(b, 16);
  ElemDesc plank = long_desc(ELEM_BENT_PROFILE, kPlank);
  ASSERT_EQ(LongDescResolveCatalogue(&plank, &a, &b), 1);
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 20);
  double length = -1;
  EXPECT_EQ(LongDescMaxLength(&sheet, &length), 1);
  EXPECT_EQ(length, 2070);  // the sheet's greatest length (D3)
  // A profile has no sheet record: found, the length kept.
  length = -1;
  EXPECT_EQ(LongDescMaxLength(&plank, &length), 1);
  EXPECT_EQ(length, -1);
  // A baluster material gives its first two values.
  ASSERT_TRUE(furn_options_db()->Execute("INSERT INTO MTTypePars VALUES ('{C0000000-0000-0000-0000-000000000040}', "
                                         "'Balyasina', 4, 0, '', 45, 55, 900, 1, 2, 3, 4)"));
  ASSERT_TRUE(furn_options_db()->Execute("INSERT INTO MTMaterial VALUES ('{A0000000-0000-0000-0000-000000000040}', "
                                         "'{D0000000-0000-0000-0000-000000000001}', "
                                         "'{B0000000-0000-0000-0000-000000000003}', 'Balyasina', 'BL45', 1, 2, 4, "
                                         "'{C0000000-0000-0000-0000-000000000040}', 0, 50)"));
  ElemDesc baluster = long_desc(ELEM_BALUSTRADE, kPlank);
  baluster.rail.material = obj_id_of(demo_oid("{A0000000-0000-0000-0000-000000000040}"));
  ASSERT_EQ(LongDescResolveCatalogue(&baluster, &a, &b), 1);
  EXPECT_EQ(a, 45);
  EXPECT_EQ(b, 55);
  DB_BALUSTER_DETAILS values{};
  const OID row = demo_oid("{C0000000-0000-0000-0000-000000000040}");
  ASSERT_EQ(DbBridgeGetBalusterMaterial(&values, &row), 1);
  EXPECT_EQ(values.values[2], 900);
  EXPECT_EQ(values.values[6], 4);
  EXPECT_EQ(values.values[9], 0);
  // A profile's row is no baluster material.
  const OID profile_row = demo_oid("{C0000000-0000-0000-0000-000000000006}");
  EXPECT_EQ(DbBridgeGetBalusterMaterial(&values, &profile_row), 0);
  // An unknown long element: nothing, outputs kept.
  ElemDesc stray = long_desc(ELEM_PANEL, kSheet);
  stray.element = obj_id_of(demo_oid("{E0000000-0000-0000-0000-000000000077}"));
  a = b = length = -1;
  EXPECT_EQ(LongDescResolveCatalogue(&stray, &a, &b), 0);
  EXPECT_EQ(LongDescMaxLength(&stray, &length), 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(length, -1);
  // Material kind 3 has no sizes.
  ASSERT_TRUE(furn_options_db()->Execute("UPDATE MTMaterial SET Type = 3 WHERE Art = 'GL4'"));
  ElemDesc glass = long_desc(ELEM_PANEL, kGlass);
  EXPECT_EQ(LongDescResolveCatalogue(&glass, &a, &b), 0);
  EXPECT_EQ(a, -1);
}

// As the module installs its slots: a straight profile is cut to its
// catalogue section, and an angled end cut takes the section width times the
// tangent of its angle off the cut length; another cut type takes nothing.
TEST_F(LongElementsTest, StraightProfilesAreCutToTheirCatalogueSection) {
  const FURN_MODEL_SEAMS kept = furn_model_seams;
  furn_model_seams_install();
  const D_POINT sizes{700, 40, 20}, corner{0, 0, 0};
  ENT_HEADER* rail = keep(solid_make_box(&sizes, &corner, nullptr));
  ASSERT_NE(rail, nullptr);
  struct Case {
    ElemEnd start, finish;
    double cut_length, width, length;
  } const cases[] = {
      {{1, 0.5, {}}, {2, 0.3, {}}, 700 - 40 * std::tan(0.5), 20, 40},
      {{1, 0.5, {}}, {1, -0.3, {}}, 700 - 40 * (std::tan(0.5) + std::tan(0.3)), 20, 40},
      {{0, 0.5, {}}, {1, 0, {}}, 700, 20, 40},
  };
  for (const Case& c : cases) {
    ElemDesc d = long_desc(ELEM_PROFILE, kPlank);
    d.sub_kind = 3;
    d.profile.length = 700;
    d.profile.start = c.start;
    d.profile.finish = c.finish;
    ASSERT_EQ(ElemDescToBlob(rail, &d), 1);
    LongCutData data;
    ASSERT_EQ(LongElementCutData(rail, &data), 1);
    EXPECT_EQ(data.x, 700);
    EXPECT_NEAR(data.cut_length, c.cut_length, 1e-9) << c.start.angle << " " << c.finish.angle;
    EXPECT_EQ(data.y, c.width);
    EXPECT_EQ(data.z, c.length);
  }
  // A profile the catalogue does not know: its own length, no section.
  ElemDesc stray = long_desc(ELEM_PROFILE, kPlank);
  stray.element = obj_id_of(demo_oid("{E0000000-0000-0000-0000-000000000077}"));
  stray.profile.length = 700;
  stray.profile.start = ElemEnd{1, 0.5, {}};
  ASSERT_EQ(ElemDescToBlob(rail, &stray), 1);
  LongCutData data;
  ASSERT_EQ(LongElementCutData(rail, &data), 1);
  EXPECT_EQ(data.cut_length, 700);
  EXPECT_EQ(data.y, 0);
  furn_model_seams = kept;
}

TEST_F(LongElementsTest, BentProfilesFollowTheBentPath) {
  ElemDesc d = long_desc(ELEM_BENT_PROFILE, kPlank);
  d.profile.arc[0] = 800, d.profile.arc[1] = 400, d.profile.arc[2] = 100;
  ENT_HEADER* g = keep(ElemDescToObject(&d));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(IsObjElemDescBlob(g));
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(g, &lo, &hi), 1);
  EXPECT_NEAR(hi.y, 0 + 40, 1.0);
  EXPECT_NEAR(lo.y, -400, 1.0);
  EXPECT_NEAR(hi.z - lo.z, 20, 1e-6);
  ENT_HEADER* run = keep(BentProfileBuildRun(&d, 600, 300, -50));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(d.profile.arc[2], -50);
  // A sheet material is no profile.
  ElemDesc sheet = long_desc(ELEM_BENT_PROFILE, kSheet);
  sheet.profile.arc[0] = 800, sheet.profile.arc[1] = 400;
  EXPECT_EQ(BentProfileBuild(&sheet.profile), nullptr);
  EXPECT_EQ(BentProfileBuildRun(&sheet, 800, 400, 100), nullptr);
}

TEST_F(LongElementsTest, StraightBalustrade) {
  save_baluster("BALUSTER.J7");  // the default model, under another letter case
  ElemDesc d = rail_desc();
  ENT_HEADER* g = keep(BalustradeBuildStraight(&d, 1500));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(IsObjElemDescBlob(g));
  const std::vector<ENT_HEADER*> parts = members(g);
  ASSERT_EQ(parts.size(), 2u + 11u);
  D_POINT lo{}, hi{};
  // The top rail under the total height, the bottom one on the floor.
  ASSERT_EQ(obj_extents(parts[0], &lo, &hi), 1);
  EXPECT_NEAR(hi.z, 900, 1e-6);
  EXPECT_NEAR(lo.z, 860, 1e-6);
  EXPECT_NEAR(lo.y, -50, 1e-6);
  EXPECT_NEAR(hi.x, 1500, 1e-6);
  ASSERT_EQ(obj_extents(parts[1], &lo, &hi), 1);
  EXPECT_NEAR(lo.z, 0, 1e-6);
  EXPECT_NEAR(hi.z, 60, 1e-6);
  for (std::size_t k = 2; k < parts.size(); ++k) {
    ASSERT_EQ(obj_extents(parts[k], &lo, &hi), 1);
    EXPECT_NEAR((lo.x + hi.x) / 2, 60 + 140.0 * static_cast<double>(k - 2), 1e-6) << k;
    EXPECT_NEAR((lo.y + hi.y) / 2, -25, 1e-6);
    EXPECT_NEAR(lo.z, 60, 1e-6);
  }
}

TEST_F(LongElementsTest, BalustradeFailuresLeaveNothing) {
  std::vector<std::string> lines;
  static std::vector<std::string>* seen = nullptr;
  seen = &lines;
  const std::int32_t muted = msg_state.msg_mute;
  msg_state.msg_mute = 0;
  msg_seams.msg_window_add_line = [](const char* text, int) { seen->emplace_back(text); };
  const std::int32_t live = scene_state.obj_live_count;
  ElemDesc d = rail_desc();
  d.rail.dims[RAIL_STEP] = 0;
  EXPECT_EQ(BalustradeBuildStraight(&d, 1500), nullptr);
  EXPECT_EQ(lines.size(), 1u);
  // No model file (said with its path), then a rail material that is no profile.
  d = rail_desc();
  EXPECT_EQ(BalustradeBuildStraight(&d, 1500), nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(plat::utf8_to_cp1251(data_folder) + "Baluster.j7"), std::string::npos) << lines[1];
  save_baluster("Baluster.j7");
  d.rail.material = obj_id_of(demo_oid("{A0000000-0000-0000-0000-000000000077}"));
  EXPECT_EQ(BalustradeBuildStraight(&d, 1500), nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
  msg_seams.msg_window_add_line = nullptr;
  msg_state.msg_mute = muted;
}

TEST_F(LongElementsTest, BentBalustrade) {
  save_baluster("Baluster.j7");
  ElemDesc d = rail_desc();
  ENT_HEADER* g = keep(BalustradeBuildBent(&d, 1000, 800, 200));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(d.rail.run_form, 1);
  EXPECT_GE(members(g).size(), 3u);
  // A radius that fits neither leg: one arc, its first baluster off the centre line.
  ENT_HEADER* arc = keep(BalustradeBuildBent(&d, 1000, 300, 2000));
  ASSERT_NE(arc, nullptr);
  const std::vector<ENT_HEADER*> parts = members(arc);
  ASSERT_GE(parts.size(), 3u);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(parts[2], &lo, &hi), 1);
  const double f = 25.0 * 500 / 2000;
  const double y0 = -std::sqrt(25.0 * 25 - f * f);
  EXPECT_NEAR(std::hypot((lo.x + hi.x) / 2 - f, (lo.y + hi.y) / 2 - y0), 60, 0.1);
  EXPECT_NEAR(lo.z, 60, 1e-6);
}

}  // namespace long_elements_test
