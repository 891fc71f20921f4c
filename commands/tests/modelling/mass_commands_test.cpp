// amass and mix over bodies and objects carrying mass attributes: the values
// stored into the macro's variables, the density question, the dialog with
// its report file and its centre point.
#include "commands/modelling/mass_commands.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "commands/tests/modelling/sys_attr_env.h"
#include "geom/model/o_attr.h"
#include "geom/tests/model/curve_bodies.h"
#include "macro/array_builtins.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"
#include "testing/temp_folder.h"

namespace {

using modelling_test::SysAttrTest;

class MassCommandsTest : public SysAttrTest {
 protected:
  static void set_number(ENT_HEADER* e, int which, double v) {
    ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[which], e, reinterpret_cast<const char*>(&v)));
  }
  static std::string value(const char* expression) { return macro_test::value_text(expression, "%.6g"); }
};

TEST_F(MassCommandsTest, AmassTakesStoredMassesAndComputesTheRest) {
  // A group that says it weighs 10 at (1, 0, 0), a body of 30 at (5, 0, 0).
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<GROUP_DATA>(g)->placement);
  named(g, "g1");
  set_number(g, SYS_ATTR_MASS, 10);
  set_number(g, SYS_ATTR_X_CENTRE, 1);
  set_number(g, SYS_ATTR_Y_CENTRE, 0);
  set_number(g, SYS_ATTR_Z_CENTRE, 0);
  ENT_HEADER* b = box("b1", {0, -5, -5}, {10, 5, 5});
  set_number(b, SYS_ATTR_DENSITY, 3e7);  // 1e-6 m3
  const int objects = scene_count();
  type({"defarrays r[4];", "#r amass g1 b1 done no"});
  EXPECT_EQ(value("r[1]"), "40");
  EXPECT_EQ(value("r[2]"), "4");
  EXPECT_EQ(value("r[3]"), "0");
  EXPECT_EQ(value("r[4]"), "0");
  EXPECT_EQ(scene_count(), objects);
  EXPECT_EQ(undo_count(), 0);
  // Kept, the centre point is one undo step.
  type({"amass g1 b1 done yes"});
  ASSERT_EQ(scene_of(OT_POINT).size(), 1u);
  EXPECT_NEAR(ent_data_as<D_POINT>(scene_of(OT_POINT)[0])->x, 4, 1e-9);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(MassCommandsTest, AmassOverNoMassLeavesTheWeightedSumAsItIs) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<GROUP_DATA>(g)->placement);
  named(g, "g1");
  set_number(g, SYS_ATTR_MASS, 0);
  set_number(g, SYS_ATTR_X_CENTRE, 7);
  set_number(g, SYS_ATTR_Y_CENTRE, 0);
  set_number(g, SYS_ATTR_Z_CENTRE, 0);
  type({"defarrays r[4];", "#r amass g1 done no"});
  EXPECT_EQ(value("r[1]"), "0");
  EXPECT_EQ(value("r[2]"), "0");
}

TEST_F(MassCommandsTest, MixDensityQuestionAndBodiesWithoutDensity) {
  box("b1", {0, 0, 0}, {100, 100, 100});
  shown();
  // 0 is refused (12528) and asked again; 2000 becomes the default too.
  type({"defarrays m[19];", "#m mix density 0", "2000 nodc b1 done"});
  EXPECT_TRUE(has(shown(), 12528));
  EXPECT_EQ(value("m[2]"), "0.001");
  EXPECT_EQ(value("m[3]"), "2");
  EXPECT_EQ(value("m[4]"), "19.6133");
  EXPECT_NEAR(mass_default_density(), 2000, 1e-12);
  // A body whose own density is 0 is left out: nothing left, 12685.
  ENT_HEADER* b2 = box("b2", {0, 0, 0}, {1, 1, 1});
  set_number(b2, SYS_ATTR_DENSITY, 0);
  type({"mix nodc b2 done"});
  EXPECT_TRUE(has(shown(), 12685));
}

TEST_F(MassCommandsTest, MixDialogWritesTheReportAndMarksTheCentre) {
  box("b1", {0, 0, 0}, {100, 200, 300});
  ordel_test::TempFolder dir{"mix"};
  const std::string path = (dir.path() / "r.lst").string();
  plat::headless_ui().load_answer_script("dialog\ncheck 1078 1\npress 1076\npress 1039\nfile " + path + "\n");
  // The report's path comes from the file dialog.
  type({"mix b1 done"});
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  // Fifteen lines, each ending CR LF; the title first, then an empty line.
  int lines = 0;
  for (std::size_t at = 0; (at = report.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 15);
  EXPECT_EQ(report.rfind(std::string(txt_load(5103)) + "\r\n\r\n", 0), 0u);
  EXPECT_NE(report.find("\tV="), std::string::npos);
  const std::size_t v = report.find("\tV=");
  ASSERT_NE(v, std::string::npos);
  EXPECT_NEAR(std::strtod(report.c_str() + v + 3, nullptr), 0.006, 1e-15);
  EXPECT_EQ(report.find(','), std::string::npos);  // C-locale numbers
  // The centre point, in its own undo step.
  const auto points = scene_of(OT_POINT);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(ent_data_as<D_POINT>(points[0])->z, 150, 1e-9);
  EXPECT_EQ(undo_count(), 1);
}

// A body whose piece exceeds the work record (a 130-sided prism: 260
// vertices, the record holds 250) cannot be walked: the walk says so, mix and
// amass fail and store nothing, and SurfSquare fails instead of answering 0.
TEST_F(MassCommandsTest, ABodyThatCannotBeWalkedFailsTheCommandsAndTheBuiltIn) {
  std::vector<D_POINT> base;
  for (int i = 0; i < 130; ++i) base.push_back({10 * std::cos(2 * M_PI * i / 130), 10 * std::sin(2 * M_PI * i / 130), 0});
  named(curve_bodies::body(curve_bodies::prism(base, 0, 5)), "big");
  box("b1", {0, 0, 0}, {100, 100, 100});
  shown();
  type({"defarrays m[19];", "m[2]=-1", "#m mix nodc b1 big done"});
  EXPECT_TRUE(has(shown(), 5236));
  EXPECT_EQ(value("m[2]"), "-1");
  type({"defarrays r[4];", "r[1]=-1", "#r amass b1 big done no"});
  EXPECT_TRUE(has(shown(), 5236));
  EXPECT_EQ(value("r[1]"), "-1");
  EXPECT_TRUE(scene_of(OT_POINT).empty());
  EXPECT_EQ(scene_state.scene_selection.first, nullptr);
  mac_array_builtins_install();
  EXPECT_EQ(value("SurfSquare(b1)"), "60000");
  EXPECT_EQ(value("SurfSquare(big)"), "<error 0>");
  EXPECT_TRUE(has(shown(), 5236));
}

TEST_F(MassCommandsTest, NoReportValueIsCutHoweverWide) {
  double values[MP_COUNT];
  for (int i = 0; i < MP_COUNT; ++i) values[i] = -1.2345678901234e+300 * (i + 1);
  const std::string report = mix_report_text(-10, values);
  // Every moment line holds its three labelled values whole.
  std::istringstream in(report);
  std::string line;
  int triples = 0;
  while (std::getline(in, line)) {
    if (line.find("xy=") == std::string::npos) continue;
    ++triples;
    int numbers = 0;
    for (std::size_t at = 0; (at = line.find("e30", at)) != std::string::npos; ++at) ++numbers;
    EXPECT_EQ(numbers, 3) << line;
    EXPECT_GT(line.size(), 80u);
  }
  EXPECT_EQ(triples, 3);
}

}  // namespace
