// The panel and profile parameter built-ins and the outline walk as a macro
// calls them: the current panel built, read back group by group and refused
// before it exists, the current profile's groups in degrees, and the walk
// over a panel group made from the current panel.
#include "furniture/builtins/panel_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "furniture/builtins/builtin_records.h"
#include "furniture/builtins/panel_walk.h"
#include "furniture/builtins/profile_params.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_record.h"
#include "geom/surface/outline_steps.h"
#include "macro/obj_refs.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

using Handler = int (*)(int, int, void*);

class PanelParamsTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    ASSERT_TRUE(mac_define_array("a", 12, 0));
    ASSERT_TRUE(mac_define_array("q", 4, 0));
    furn_builtin_records_reset();
  }
  void TearDown() override {
    furn_builtin_records_reset();
    named_tables_seams_remove();
    pnl_registry_free();
    FurnMacroTest::TearDown();
  }
  static void fill(const std::vector<std::string>& values) { furn_test::array_fill("a", values); }
  static std::string elements(int n) { return furn_test::array_text("a", n); }
  // The built-in with a number and an array (or its own numbers); the result as text.
  static std::string call(Handler h, int code, std::vector<double> numbers, const char* array = "a") {
    std::vector<MAC_REF> args;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const MAC_REF v = mac_lookup_var(("p" + std::to_string(k + 1)).c_str(), 0, 0);
      if (!v || !mac_store_value(v, MAC_NUMBER, &numbers[k])) return "<store>";
      args.push_back(v);
    }
    if (array) args.push_back(mac_lookup_array(array, 1));
    const MAC_REF r = h(code, static_cast<int>(args.size()), args.data());
    return furn_test::result_text(r);
  }
  static std::string pan(int code, double n) { return call(&pan6_builtin, code, {n}); }
  static std::string prof(int code, double n) { return call(&prof6_builtin, code, {n}); }
  // An object into element 1 of a.
  static void object_into_a(ENT_HEADER* e) {
    MAC_ARRAY arr{};
    ASSERT_TRUE(mac_get_array_arg(mac_lookup_array("a", 1), &arr));
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(arr, 1, 0), MAC_OBJECT, &reference));
  }
  static bool shown_with(const std::string& part) {
    for (const std::string& s : shown())
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PanelParamsTest, CurrentPanelIsBuiltAndReadBack) {
  // Nothing loaded: reported with the call's label, the error cleared.
  EXPECT_EQ(pan(1248, 5), "-1");
  EXPECT_TRUE(shown_with("GetPan6Par(5,...)"));
  EXPECT_EQ(pan(1247, 19), "-1");
  EXPECT_TRUE(shown_with("SetPan6Par(19,...)"));

  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  EXPECT_EQ(pan(1248, 11), "1");
  EXPECT_EQ(elements(3), "2 1000 1000");
  EXPECT_EQ(pan(1248, 2), "16");

  // Holes: counted, appended from texts, read back.
  fill({"0"});
  EXPECT_EQ(pan(1248, 17), "0");
  fill({"\"A\"", "\"C\"", "10", "20", "30", "40", "50", "6", "0"});
  EXPECT_EQ(pan(1247, 17), "1");
  fill({"1", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 17), "1");
  EXPECT_EQ(elements(10), "1 1 3 10 20 30 40 50 6 5");
  fill({"\"A\"", "\"X\""});
  EXPECT_EQ(pan(1247, 17), "-1");  // no such side
  EXPECT_TRUE(shown_with("\"Free\""));

  // Links: two appended, then read three values each.
  for (const auto& link : {std::vector<std::string>{"4", "11", "12"}, std::vector<std::string>{"5", "21", "22"}}) {
    fill(link);
    EXPECT_EQ(pan(1247, 24), "1");
  }
  fill({"2", "0", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 24), "2");
  EXPECT_EQ(elements(7), "4 11 12 5 21 22 0");
  fill({"0"});
  EXPECT_EQ(pan(1248, 24), "2");

  // A corner cut on a rectangle (a chamfer: the outline is made again with
  // it), facings, direction, an unknown number.
  fill({"2", "1", "1.5", "2.5", "0", "0"});
  EXPECT_EQ(pan(1247, 4), "1");
  fill({"2"});
  EXPECT_EQ(pan(1248, 4), "1");
  EXPECT_EQ(elements(4), "2 1 1.5 2.5");
  // The outline is made with the cut: one larger than the panel is refused.
  fill({"3", "1", "5000", "5000", "0", "0"});
  EXPECT_EQ(pan(1247, 4), "-1");
  fill({"3", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1247, 4), "1");
  fill({"5"});
  EXPECT_EQ(pan(1248, 4), "-1");
  fill({"0"});
  EXPECT_EQ(pan(1248, 10), "1");
  fill({"90"});
  EXPECT_EQ(pan(1247, 19), "90");
  EXPECT_EQ(pan(1247, 20), "-1");
  EXPECT_EQ(pan(1248, 12), "-1");

  // A four-point outline keeps its points; its size is their box.
  fill({"3", "0", "0", "500", "0", "600", "300", "0", "300"});
  EXPECT_EQ(pan(1247, 11), "1");
  EXPECT_EQ(pan(1248, 11), "1");
  EXPECT_EQ(elements(9), "3 0 0 500 0 600 300 0 300");
  EXPECT_DOUBLE_EQ(panel_buffer.width(), 600);
  fill({"6"});
  EXPECT_EQ(pan(1247, 11), "-1");

  // A closed contour object: the outline in its plane, its box at the origin, the placement moved.
  CONTOUR square{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{100, 50, 0}, {400, 50, 0}, {400, 250, 0}, {100, 250, 0}});
  ASSERT_NE(o.take(&square), nullptr);
  ENT_HEADER* polyline = obj_alloc(OT_POLYLINE);
  *ent_data_as<CONTOUR>(polyline) = square;
  lst_append_in_slot(0, &scene_state.scene_objects, polyline);
  fill({"1"});
  MAC_ARRAY arr{};
  ASSERT_TRUE(mac_get_array_arg(mac_lookup_array("a", 1), &arr));
  const std::int32_t reference = mac_ref_number(polyline);
  ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(arr, 2, 0), MAC_OBJECT, &reference));
  EXPECT_EQ(pan(1247, 11), "1");
  EXPECT_EQ(pan(1248, 11), "1");
  EXPECT_EQ(elements(1), "1");
  EXPECT_DOUBLE_EQ(panel_buffer.width(), 300);
  EXPECT_DOUBLE_EQ(panel_buffer.height(), 200);
  D_POINT origin{}, moved{};
  mat4_xform_point(&panel_buffer.placement, &origin, &moved);
  EXPECT_DOUBLE_EQ(moved.x, 100);
  EXPECT_DOUBLE_EQ(moved.y, 50);
  fill({"1", "7"});
  EXPECT_EQ(pan(1247, 11), "-1");  // a number is no contour

  // Freed: every number but 1 and 999 refused again.
  EXPECT_EQ(pan(1248, 999), "1");
  EXPECT_EQ(panel_buffer_loaded(), 0);
  EXPECT_EQ(pan(1248, 2), "-1");
}

// Bend texts (kind 100) on the current panel's outline.
int bend_texts() {
  int n = 0;
  for (std::int32_t i = 0; i < panel_buffer.section.assigns.count; ++i)
    n += pnl_assign_at(&panel_buffer.section, i)->kind == 100 ? 1 : 0;
  return n;
}

TEST_F(PanelParamsTest, TypeChangesKeepOneBendText) {
  static BodyClassFn slot = &BendBody100;
  const BODY_CLASS_ROW bend{100, 4, &slot, 0x40, PANEL_BENT_BYTES};
  pnl_kinds_register(&bend, 1);
  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  // Arc-bent along the width: L = 700 is the height, the developed arc the width.
  fill({"4", "800", "50", "700", "0"});
  EXPECT_EQ(pan(1247, 11), "1");
  EXPECT_EQ(bend_texts(), 1);
  EXPECT_DOUBLE_EQ(panel_buffer.height(), 700);
  EXPECT_GT(panel_buffer.width(), 800);
  // Angle-bent along the height; angles below 0 turned once round, above 360 kept at 360.
  const struct {
    const char* angle;
    double kept;
  } angles[] = {{"-90", 270}, {"400", 360}, {"45", 45}};
  for (const auto& c : angles) {
    fill({"5", "800", "50", c.angle, "30", "600", "1", "1"});
    EXPECT_EQ(pan(1247, 11), "1") << c.angle;
    EXPECT_EQ(bend_texts(), 1) << c.angle;
    PanelBent b{};
    ASSERT_EQ(PanelBendRecord(&panel_buffer.section, &b), 1);
    EXPECT_EQ(b.shape, PANEL_BENT_RUNS);
    EXPECT_EQ(b.run1, c.kept) << c.angle;
    EXPECT_EQ(b.axis, 1);
  }
  EXPECT_DOUBLE_EQ(panel_buffer.width(), 600);
  fill({"0", "0", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 11), "1");
  EXPECT_EQ(elements(4), "2 800 50 45");
  EXPECT_EQ(macro_test::value_text("a[5]"), "30");
  EXPECT_EQ(macro_test::value_text("a[7]"), "1");
  // A value that is no number refuses the type before anything changes.
  fill({"5", "800", "50", "45", "\"x\""});
  EXPECT_EQ(pan(1247, 11), "-1");
  EXPECT_EQ(bend_texts(), 1);
  // A flat type drops the bend text.
  fill({"2", "300", "200"});
  EXPECT_EQ(pan(1247, 11), "1");
  EXPECT_EQ(bend_texts(), 0);
}

TEST_F(PanelParamsTest, JointRecordAndBodiesOnItemSegments) {
  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  fill({"2.5", "4", "4660", "7"});  // 0x1234: only its low byte is kept
  EXPECT_EQ(pan(1247, 14), "1");
  EXPECT_EQ(panel_buffer.band.a, 2.5);
  EXPECT_EQ(panel_buffer.band.b, 4);
  EXPECT_EQ(panel_buffer.band.band_id, 0x34);
  EXPECT_EQ(panel_buffer.band.band_colour, 7);
  EXPECT_EQ(panel_buffer.band.extra, 0);

  const std::int32_t body = GetSectionBody(5, 3, 22, 16);
  ASSERT_GT(body, 0);
  fill({std::to_string(panel_buffer.outline_item), "2", std::to_string(body)});
  EXPECT_EQ(pan(1247, 16), "1");
  fill({"2", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 3), "1");
  EXPECT_EQ(elements(3), "2 5 3");
  fill({std::to_string(panel_buffer.outline_item), "2", "0"});
  EXPECT_EQ(pan(1247, 16), "-1");  // no body

  // A contour as a named section body: oriented, its box at the origin.
  CONTOUR square{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{100, 50, 0}, {100, 250, 0}, {400, 250, 0}, {400, 50, 0}});
  ASSERT_NE(o.take(&square), nullptr);
  ENT_HEADER* polyline = obj_alloc(OT_POLYLINE);
  *ent_data_as<CONTOUR>(polyline) = square;
  lst_append_in_slot(0, &scene_state.scene_objects, polyline);
  fill({"\"Edge\""});
  MAC_ARRAY arr{};
  ASSERT_TRUE(mac_get_array_arg(mac_lookup_array("a", 1), &arr));
  const std::int32_t reference = mac_ref_number(polyline);
  ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(arr, 2, 0), MAC_OBJECT, &reference));
  const std::string id = pan(1247, 13);
  ASSERT_GT(std::stod(id), 0);
  CONTOUR back{};
  ASSERT_EQ(pnl_treatment_get(static_cast<std::int32_t>(std::stod(id)), &back, nullptr, nullptr, nullptr, nullptr), 1);
  D_POINT lo{}, hi{};
  g2_bbox(back.points, back.point_count, &lo, &hi, 0);
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_NEAR(lo.y, 0, 1e-9);
  EXPECT_NEAR(hi.x, 300, 1e-9);
  EXPECT_GT(cnt_area(&back), 0);
  cnt_free_points(&back);
  fill({"\"Edge2\"", "7"});
  EXPECT_EQ(pan(1247, 13), "-1");  // a number is no contour
  EXPECT_TRUE(shown_with("SetPan6Par(13,...)"));
}

TEST_F(PanelParamsTest, GroovesAndFixingsByTheirKeys) {
  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  const std::string outline = std::to_string(panel_buffer.outline_item);
  fill({"\"C\"", "2", "5", "6", "7"});
  EXPECT_EQ(pan(1247, 18), "1");
  fill({"1", "40", "50", "3", "8", "9", "10"});
  EXPECT_EQ(pan(1247, 25), "1");
  fill({"2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 25), "2");
  EXPECT_EQ(elements(11), "2 1 40 50 3 8 9 10 0 0 0");
  fill({"1"});
  EXPECT_EQ(pan(1248, 18), "2");
  EXPECT_EQ(elements(5), "1 2 " + outline + " 3 0");
  // Deleting by keys; a second time finds none (a message, still 1).
  for (int round = 0; round < 2; ++round) {
    fill({"0", "40", "50"});
    EXPECT_EQ(pan(1247, 25), "1");
  }
  EXPECT_TRUE(shown_with("Паз с такими ключами не найден"));
  fill({"0"});
  EXPECT_EQ(pan(1248, 25), "1");
  fill({"4", "1", "2"});
  EXPECT_EQ(pan(1247, 25), "-1");

  fill({"7", "8", "3", "0", "1.5", "2.5"});
  EXPECT_EQ(pan(1247, 21), "1");
  fill({"7", "8", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 21), "0");
  EXPECT_EQ(elements(6), "7 8 3 3 1.5 2.5");
  fill({"7", "8", "0"});
  EXPECT_EQ(pan(1247, 21), "1");  // cleared: dropped when stored
  EXPECT_EQ(panel_buffer.fixings[0].kind, 0);
}

TEST_F(PanelParamsTest, OperationsArePutTogetherAndAdded) {
  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  fill({"5", "1"});
  EXPECT_EQ(pan(1247, 7), "-1");
  EXPECT_TRUE(shown_with("SetPan6Par(7,...)"));
  fill({"0", "77"});
  EXPECT_EQ(pan(1247, 7), "-1");  // no such kind
  fill({"1", "1", "0"});
  EXPECT_EQ(pan(1247, 7), "-1");  // a number is no contour

  // A contour cut placed at a point, added with repeat counts 0 (one, no message), 13 (one, said) and 3.
  CONTOUR square{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}});
  ASSERT_NE(o.take(&square), nullptr);
  ENT_HEADER* polyline = obj_alloc(OT_POLYLINE);
  *ent_data_as<CONTOUR>(polyline) = square;
  lst_append_in_slot(0, &scene_state.scene_objects, polyline);
  const struct {
    const char* repeat;
    const char* kept;
    bool said;
  } adds[] = {{"0", "1", false}, {"13", "1", true}, {"3", "3", false}};
  for (const auto& c : adds) {
    MAC_ARRAY arr{};
    ASSERT_TRUE(mac_get_array_arg(mac_lookup_array("a", 1), &arr));
    const std::int32_t reference = mac_ref_number(polyline);
    ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(arr, 3, 0), MAC_OBJECT, &reference));
    fill({"1", "1"});
    EXPECT_EQ(pan(1247, 7), "1");
    fill({"9", "100", "200", "45", "5"});
    EXPECT_EQ(pan(1247, 8), "1");
    shown();
    fill({c.repeat});
    const std::string item = pan(1247, 9);
    ASSERT_GT(std::stod(item), 0) << c.repeat;
    EXPECT_EQ(shown_with("от 1 до 12"), c.said) << c.repeat;
    fill({item, "0"});
    EXPECT_EQ(pan(1248, 9), "0");
    EXPECT_EQ(elements(2), item + " " + c.kept);
  }
  fill({"0", "0", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 8), "0");  // the listing: contour cuts are not listed
  fill({std::to_string(panel_buffer.section.ops.count > 0 ? pnl_op_at(&panel_buffer.section, 0)->item : 0)});
  EXPECT_EQ(pan(1248, 8), "0");
  EXPECT_EQ(elements(6), macro_test::value_text("a[1]") + " 9 100 200 45 5");
  fill({"4", "1", "1", "0", "0"});
  EXPECT_EQ(pan(1247, 8), "-1");  // no such item kind
}

// A parametric cut-out is made of the shape its cut kind names, as a cut
// place of that code is; the cut mode only gives its flags.
TEST_F(PanelParamsTest, ParametricCutsAreMadeOfTheirKind) {
  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  const struct {
    const char* mode;
    const char* kind;
    std::vector<std::string> values;
    const char* flags;
    const char* shape;  // the section kind that makes the outline
  } cases[] = {{"0", "4", {"120", "60"}, "0", "503"},
               {"8", "4", {"120", "60"}, "8", "503"},
               {"8", "1", {"100", "50", "5"}, "8", "500"}};
  for (const auto& c : cases) {
    std::vector<std::string> cut = {c.mode, c.kind, "0"};
    cut.insert(cut.end(), c.values.begin(), c.values.end());
    fill(cut);
    ASSERT_EQ(pan(1247, 7), "1") << c.mode << " " << c.kind;
    fill({"9", "100", "200", "0", "5"});
    ASSERT_EQ(pan(1247, 8), "1");
    fill({"1"});
    const std::string item = pan(1247, 9);
    ASSERT_GT(std::stod(item), 0) << c.mode << " " << c.kind;
    fill({item, "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(pan(1248, 7), "0");
    EXPECT_EQ(elements(3), item + " " + c.flags + " " + c.shape) << c.mode << " " << c.kind;
    std::string values;
    for (const std::string& v : c.values) values += " " + v;
    const std::string listed = elements(5 + static_cast<int>(c.values.size()));
    EXPECT_EQ(listed.substr(listed.size() - values.size()), values) << listed;
  }
}

TEST_F(PanelParamsTest, ProfileGroupsInDegrees) {
  fill({"3", "4"});
  EXPECT_EQ(prof(1247, 2), "2");
  EXPECT_EQ(elements(2), "3 4");
  fill({"1", "25", "1", "30"});
  EXPECT_EQ(prof(1247, 3), "3");
  EXPECT_NEAR(prof6_current().finish.angle, -M_PI / 6, 1e-12);
  fill({"1", "0", "0", "0"});
  EXPECT_EQ(prof(1248, 3), "3");
  EXPECT_EQ(elements(4), "1 25 1 30");
  fill({"2", "1", "1", "0"});
  EXPECT_EQ(prof(1247, 3), "-1");  // no third end here

  fill({"45", "1", "2", "1", "0"});
  EXPECT_EQ(prof(1247, 4), "5");
  EXPECT_EQ(elements(5), "45 1 2 1 0");

  // Sections by type; values below 0.1 refused with the type and element named.
  const struct {
    std::vector<std::string> in;
    const char* result;
    const char* back;
    const char* named;
  } sections[] = {
      {{"0", "0.05"}, "-1", nullptr, "SetProf6Par(5,Par) Par[1]=0 Par[2]"},
      {{"1", "10", "0.01"}, "-1", nullptr, "SetProf6Par(5,Par) Par[1]=1 Par[3]"},
      {{"2", "10", "20", "30", "0.05", "1"}, "-1", nullptr, "SetProf6Par(5,Par) Par[1]=2 Par[5]"},
      {{"0", "700"}, "2", "0 700", nullptr},
      {{"3", "500", "90", "45"}, "4", "3 500 90 45", nullptr},
      {{"2", "10", "20", "30", "40", "50"}, "6", "2 10 20 30 40 50", nullptr},
  };
  for (const auto& c : sections) {
    fill(c.in);
    EXPECT_EQ(prof(1247, 5), c.result) << c.in[0];
    if (c.back) {
      EXPECT_EQ(elements(static_cast<int>(c.in.size())), c.back);
    }
    if (c.named) {
      EXPECT_TRUE(shown_with(c.named)) << c.named;
    }
  }
  EXPECT_EQ(prof(1248, 7), "7");
  EXPECT_EQ(elements(1), "2");  // written nothing

  // Loading from a number clears the record and fails.
  fill({"12"});
  EXPECT_EQ(prof(1247, 1), "-1");
  EXPECT_EQ(prof6_current().material, 0);
  EXPECT_EQ(prof6_current().path_kind, 0);
}

TEST_F(PanelParamsTest, WalkOverAPanelGroup) {
  ENT_HEADER* line = macro_test::scene_line(0);
  object_into_a(line);
  MAC_ARRAY arr{};
  ASSERT_TRUE(mac_get_array_arg(mac_lookup_array("a", 1), &arr));
  const MAC_REF first = mac_array_elem_ptr(arr, 1, 0);
  MAC_REF begin_args[1] = {first};
  auto number = [](MAC_REF r) {
    double x = -12345;
    if (r) mac_get_number(r, &x);
    return x;
  };
  EXPECT_EQ(number(panel_walk_builtin(1240, 1, begin_args)), -2);  // a line is no panel

  ASSERT_GT(std::stod(pan(1247, 1)), 0);
  // A band on the outline's first segment: material 5, colour 7, 20 wide.
  fill({"1", "5", "7", "20"});
  EXPECT_EQ(pan(1247, 3), "1");
  fill({"1", "0", "0", "0", "0"});
  EXPECT_EQ(pan(1248, 3), "1");
  EXPECT_EQ(elements(3), "1 5 7");
  ENT_HEADER* group = PanelDescMakeObject(&panel_buffer, nullptr);
  ASSERT_NE(group, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  object_into_a(group);
  EXPECT_EQ(number(panel_walk_builtin(1240, 1, begin_args)), 1);
  EXPECT_EQ(call(&panel_walk_builtin, 1242, {1}, nullptr), "4");
  EXPECT_EQ(call(&panel_walk_builtin, 1242, {2}, nullptr), "-1");

  fill({"9", "9", "9", "9", "9", "9", "9", "9", "9"});
  EXPECT_EQ(call(&panel_walk_builtin, 1243, {1, 1, 0}), "1");
  EXPECT_EQ(macro_test::value_text("a[3]"), "0");
  EXPECT_EQ(macro_test::value_text("a[6]"), "0");
  const double length = std::hypot(std::stod(macro_test::value_text("a[4]")) - std::stod(macro_test::value_text("a[1]")),
                                    std::stod(macro_test::value_text("a[5]")) - std::stod(macro_test::value_text("a[2]")));
  EXPECT_NEAR(length, 1000, 1e-6);
  EXPECT_EQ(macro_test::value_text("a[7]"), "0");  // unused values are 0
  EXPECT_EQ(call(&panel_walk_builtin, 1243, {1, 2, 1}, "q"), "1");  // four of the six values
  EXPECT_EQ(call(&panel_walk_builtin, 1243, {1, 5, 0}), "-1");
  // The band is found on one element of the walk, with its ids in the array.
  std::vector<std::string> found;
  for (double e = 1; e <= 4; ++e) found.push_back(call(&panel_walk_builtin, 1244, {1, e, 2}, "q"));
  EXPECT_EQ(std::count(found.begin(), found.end(), "5"), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), "-1"), 3);
  EXPECT_EQ(furn_test::array_text("q", 3), "5 7 2");  // as many values as the array holds
  EXPECT_EQ(call(&panel_walk_builtin, 1244, {1, 1, 1}, nullptr), "-1");  // no body of that kind

  EXPECT_EQ(call(&panel_walk_builtin, 1241, {}, nullptr), "0");
  EXPECT_EQ(call(&panel_walk_builtin, 1243, {1, 1, 0}), "-1");
}

}  // namespace
