// DIMENSION entities read into dimension objects: the text template from the
// entity's text and the style overrides, each type's points and kind, the
// object frame of the extrusion and elevation, and the dimensions that are
// passed over (no block of this import, kind 6, no placement).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "exchange/import/dxf_import.h"
#include "exchange/tests/import/import_fixture.h"
#include "geom/model/o_types.h"
#include "scene/drafting/draft_seams.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "ui/drafting/dim_place.h"

namespace {

using import_test::ImportTest;

TEST(DxfDimensionTemplate, MeasuredExplicitAndOverriddenTexts) {
  const std::string m(1, DRAFT_TEXT_LIST_MARK), z(1, '\0');
  const DXF_DIM_TOLERANCES none;
  DXF_DIM_TOLERANCES tol;
  tol.shown = true;
  tol.plus = 0.1;
  tol.minus = 0.25;
  const struct {
    const char* text;
    const char* override_text;
    int kind;
    DXF_DIM_TOLERANCES tolerances;
    std::string want;
  } cases[] = {
      {"", "", 0, none, m + "<>" + z + z + z + z + m},
      {"<>", "", 4, none, m + "R<>" + z + z + z + z + m},
      {"L=<> mm", "", 3, none, m + "L=%%c<>" + z + z + z + " mm" + z + m},
      // The font change goes, up to its ';'.
      {"\\fArial|b0;A <>\\Fx;B", "", 0, none, m + "A <>" + z + z + z + "B" + z + m},
      // An explicit text stands alone, whatever the overrides hold.
      {"fixed", "x<>y", 0, tol, "fixed"},
      // The overrides' text around the value nests inside the entity's.
      {"(<>)", "~<>!", 0, none, m + "(~<>" + z + z + z + "!)" + z + m},
      // Without "<>" it follows the value and each tolerance.
      {"", " h7", 0, tol, m + "<> h7" + z + "+0,1 h7" + z + "-0,25 h7" + z + z + m},
      {"", "", 0, tol, m + "<>" + z + "+0,1" + z + "-0,25" + z + z + m},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dxf_dimension_template(c.text, c.override_text, c.kind, c.tolerances), c.want) << c.text;
  EXPECT_EQ(dxf_dimension_template(std::string(300, 'a'), "", 0, none).size(), 255u);
}

std::string dim_dxt(std::initializer_list<std::pair<int, std::string>> groups) {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

// A stored block for every dimension of the file: "*D1" .. "*D9".
std::string dim_blocks() {
  std::string s = dim_dxt({{0, "SECTION"}, {2, "BLOCKS"}});
  for (int k = 1; k <= 9; ++k)
    s += dim_dxt({{0, "BLOCK"}, {2, "*D" + std::to_string(k)}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
                  {0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {0, "ENDBLK"}});
  return s + dim_dxt({{0, "ENDSEC"}});
}

std::string pt(int code, D_POINT p) {
  return dim_dxt({{code, std::to_string(p.x)}, {code + 10, std::to_string(p.y)}, {code + 20, std::to_string(p.z)}});
}

class DxfDimensionTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    draft_test::draft_setup(font_);
    seams_ = draft_seams;
    draft_seams = DRAFT_SEAMS{};
    dim_place_install();
  }
  void TearDown() override {
    draft_seams = seams_;
    obj_destroy_list(&list_);
    draft_info_free();
    ImportTest::TearDown();
  }
  std::int32_t import(const std::string& entities) {
    return read(dim_blocks() + dim_dxt({{0, "SECTION"}, {2, "ENTITIES"}}) + entities +
                    dim_dxt({{0, "ENDSEC"}, {0, "EOF"}}),
                [](BFS* s, ENT_LIST* l) { return dxf_import(s, l); });
  }
  static const DIM_REC& rec(const ENT_HEADER* e) { return *ent_data_as<const DIM_REC>(e); }
  static D_POINT world(const DIM_REC& d, const PK_POINT& p) {
    const MAT4 frame = d.frame;
    const D_POINT own = p;
    D_POINT out;
    mat4_xform_point(&frame, &own, &out);
    return out;
  }
  static std::vector<std::string> template_lines(const DIM_REC& d) {
    return draft_text_lines(d.style.text_template);
  }

  std::vector<std::uint8_t> font_ = draft_test::test_font();
  DRAFT_SEAMS seams_{};
};

TEST_F(DxfDimensionTest, EachTypeGivesADimensionOfItsKind) {
  const std::string head = "DIMENSION";
  auto dim = [&](int block, int type) {
    return dim_dxt({{0, head}, {2, "*D" + std::to_string(block)}, {70, std::to_string(type | 32)}});
  };
  const std::string file =
      // Rotated: extension points 14 and 13, the line through 10.
      dim(1, 0) + pt(10, {0, 10, 0}) + pt(13, {40, 0, 0}) + pt(14, {0, 0, 0}) +
      // Aligned along a slant.
      dim(2, 1) + pt(10, {-6, 8, 0}) + pt(13, {30, 40, 0}) + pt(14, {0, 0, 0}) +
      // Radius: centre 10, point 15.
      dim(3, 4) + pt(10, {100, 0, 0}) + pt(15, {112, 16, 0}) + pt(11, {110, 10, 0}) +
      // Diameter: 10 and 15 across.
      dim(4, 3) + pt(10, {215, 0, 0}) + pt(15, {185, 0, 0}) + pt(11, {200, 5, 0}) +
      // Three-point angle: vertex 15, legs 13 and 14, the arc through 10.
      dim(5, 5) + pt(10, {307, 7, 0}) + pt(13, {330, 0, 0}) + pt(14, {300, 30, 0}) + pt(15, {300, 0, 0}) +
      // Two-line angle: lines 10-15 and 13-14 meet at (400, 0); the arc through 16.
      dim(6, 2) + pt(10, {400, 50, 0}) + pt(15, {400, 10, 0}) + pt(13, {410, 0, 0}) + pt(14, {450, 0, 0}) +
      pt(16, {420, 20, 0});
  EXPECT_EQ(import(file), 6);
  const auto v = objects();
  ASSERT_EQ(v.size(), 6u);
  for (const ENT_HEADER* e : v) ASSERT_EQ(e->type, OT_DIM);
  const struct {
    int kind;
    double value;
  } want[] = {{DIM_KIND_LINEAR, 40}, {DIM_KIND_LINEAR, 50}, {DIM_KIND_RADIAL, 20},
              {DIM_KIND_LINEAR, 30}, {DIM_KIND_ANGULAR, GEO_HALF_PI}, {DIM_KIND_ANGULAR, GEO_HALF_PI}};
  for (std::size_t k = 0; k < v.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rec(v[k]).kind, want[k].kind);
    EXPECT_NEAR(dim_measured_value(&rec(v[k])), want[k].value, 1e-9);
  }
  // The linear one's line passes through point 10, its ends over 14 and 13.
  const DIM_REC& linear = rec(v[0]);
  EXPECT_TRUE(geo_test::near(world(linear, linear.ends[0]), {0, 10, 0}));
  EXPECT_TRUE(geo_test::near(world(linear, linear.ends[1]), {40, 10, 0}));
  // The radius is centred on 10; the angle's vertex is 15, its arc 7 from it.
  EXPECT_TRUE(geo_test::near(world(rec(v[2]), rec(v[2]).centre), {100, 0, 0}));
  const DIM_REC& angle = rec(v[4]);
  EXPECT_TRUE(geo_test::near(world(angle, angle.centre), {300, 0, 0}));
  const D_POINT vertex = world(angle, angle.centre), end = world(angle, angle.ends[0]);
  EXPECT_NEAR(vec3_distance(&vertex, &end), std::hypot(7, 7), 1e-9);
  EXPECT_TRUE(geo_test::near(world(rec(v[5]), rec(v[5]).centre), {400, 0, 0}));
  // The style group of each kind: the radius and diameter templates carry their signs.
  EXPECT_EQ(template_lines(rec(v[2]))[0], "R<>");
  EXPECT_EQ(template_lines(rec(v[3]))[0], "%%c<>");
}

TEST_F(DxfDimensionTest, TextAndStyleOverridesReachTheDimension) {
  const double arrow_before = drafting_state.draft_settings->dim.arrow_size;
  const std::string file =
      dim_dxt({{0, "DIMENSION"}, {2, "*D1"}, {70, "0"}, {1, "L=<>"}}) + pt(10, {0, 10, 0}) +
      pt(13, {40, 0, 0}) + pt(14, {0, 0, 0}) +
      dim_dxt({{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "140"}, {1040, "7.5"}, {1070, "3"},
               {1000, "<> h7"}, {1070, "71"}, {1070, "1"}, {1070, "47"}, {1040, "0.1"}, {1070, "48"},
               {1040, "0.2"}, {1070, "45"}, {1040, "0.5"}, {1070, "41"}, {1040, "4.5"}, {1002, "}"},
               // Closed: a variable number after the brace is no override.
               {1070, "140"}, {1040, "99"}}) +
      // An explicit text, no overrides.
      dim_dxt({{0, "DIMENSION"}, {2, "*D2"}, {70, "0"}, {1, "\\fArial;fixed"}}) + pt(10, {0, 10, 0}) +
      pt(13, {40, 0, 0}) + pt(14, {0, 0, 0});
  ASSERT_EQ(import(file), 2);
  const auto v = objects();
  const DIM_REC& d = rec(v[0]);
  EXPECT_DOUBLE_EQ(d.style.text.height, 7.5);
  EXPECT_DOUBLE_EQ(d.style.step, 0.5);
  EXPECT_DOUBLE_EQ(d.d.arrow_size, 4.5);
  EXPECT_DOUBLE_EQ(drafting_state.draft_settings->dim.arrow_size, 4.5);  // written into the current style
  EXPECT_NE(arrow_before, 4.5);
  EXPECT_EQ(template_lines(d), (std::vector<std::string>{"L=<>", "+0,1", "-0,2", " h7"}));
  const DIM_REC& fixed = rec(v[1]);
  EXPECT_EQ(template_lines(fixed), (std::vector<std::string>{"fixed"}));
  EXPECT_DOUBLE_EQ(fixed.style.text.height, drafting_state.draft_settings->dim_styles[0].text.height);
}

TEST_F(DxfDimensionTest, ExtrusionAndElevationGiveTheFrame) {
  // Upside down (extrusion -z): the object x axis is world -x; 10, 13 and 14
  // are world points at z 5.
  const std::string file = dim_dxt({{0, "DIMENSION"}, {2, "*D1"}, {70, "0"}}) + pt(10, {0, 10, 5}) +
                           pt(13, {40, 0, 5}) + pt(14, {0, 0, 5}) + pt(210, {0, 0, -1});
  ASSERT_EQ(import(file), 1);
  const DIM_REC& d = rec(objects()[0]);
  EXPECT_NEAR(dim_measured_value(&d), 40, 1e-9);
  // The ends may be swapped so that the text reads upright.
  const D_POINT o0 = world(d, d.objects[0]), o1 = world(d, d.objects[1]);
  const bool swapped = o0.x > o1.x;
  EXPECT_TRUE(geo_test::near(swapped ? o1 : o0, {0, 0, 5}));
  EXPECT_TRUE(geo_test::near(swapped ? o0 : o1, {40, 0, 5}));
  EXPECT_TRUE(geo_test::near(world(d, swapped ? d.ends[0] : d.ends[1]), {40, 10, 5}));
  const MAT4 frame = d.frame;
  EXPECT_NEAR(frame.m[10], -1, 1e-12);  // the plane's normal
}

TEST_F(DxfDimensionTest, DimensionsPassedOverLeaveTheNextEntityRead) {
  const std::string line = dim_dxt({{0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "9"}, {31, "0"}});
  const std::string file =
      // No block of this import.
      dim_dxt({{0, "DIMENSION"}, {2, "*X"}, {70, "0"}}) + pt(13, {40, 0, 0}) + line +
      // Ordinate: warned about.
      dim_dxt({{0, "DIMENSION"}, {2, "*D1"}, {70, "6"}}) + line +
      // Both extension points on one spot: no placement.
      dim_dxt({{0, "DIMENSION"}, {2, "*D2"}, {70, "0"}}) + pt(13, {4, 4, 0}) + pt(14, {4, 4, 0}) + line +
      // Parallel lines make no angle.
      dim_dxt({{0, "DIMENSION"}, {2, "*D3"}, {70, "2"}}) + pt(10, {0, 0, 0}) + pt(15, {10, 0, 0}) +
      pt(13, {0, 5, 0}) + pt(14, {10, 5, 0}) + line;
  EXPECT_EQ(import(file), 4);
  for (const ENT_HEADER* e : objects()) EXPECT_EQ(e->type, OT_LINE);
  EXPECT_TRUE(shown(13338));
  bool warned = false;
  const std::string warning = txt_res_field(5004, 1);
  for (const std::string& l : lines()) warned = warned || l.find(warning) != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(DxfDimensionTest, NoDraftingSettingsMakeNothing) {
  draft_info_free();
  const std::string file =
      dim_dxt({{0, "DIMENSION"}, {2, "*D1"}, {70, "0"}}) + pt(10, {0, 10, 0}) + pt(13, {40, 0, 0}) + pt(14, {0, 0, 0});
  EXPECT_EQ(import(file), 0);
  draft_test::draft_setup(font_);
}

}  // namespace
