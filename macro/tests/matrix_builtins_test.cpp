// Matrix built-ins: 4x4 transforms in macro arrays of both shapes, built,
// combined and inverted, read from objects and applied to them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geom/kernel/mat4.h"
#include "macro/matrix_builtins.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"

namespace {

using macro_test::value_text;

// Runs the matrix built-ins on macro arrays and compares the results with the same transforms
// built by the mat4 kernel functions. Matrices enter through fill or element assignments and come
// back through matrix(), in row order for both the 4x4 table m and the lists of 16. The return
// values tell outcomes apart: 1 for success, 2 for a case that leaves the output as it was, and an
// evaluation error for an argument of the wrong kind or size.
class MatrixBuiltinsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so without this check the
    // set-up would go on over a half-built scene.
    if (HasFatalFailure()) return;
    mac_matrix_builtins_install();
    ASSERT_TRUE(mac_define_array("m", 4, 4));
    ASSERT_TRUE(mac_define_array("v", 16, 0));
    ASSERT_TRUE(mac_define_array("a", 16, 0));
    ASSERT_TRUE(mac_define_array("b", 16, 0));
    ASSERT_TRUE(mac_define_array("c", 16, 0));
    ASSERT_TRUE(mac_define_array("t", 3, 0));
    // The arrays m3 and t2 have sizes the built-ins must refuse.
    ASSERT_TRUE(mac_define_array("m3", 3, 3));
    ASSERT_TRUE(mac_define_array("t2", 2, 0));
  }
  // Hides the base class's run, which executes a macro file; here the strings are evaluated one by
  // one as expressions. A search from position 0 finds "<error" only at the start of the value.
  static void run(std::initializer_list<const char*> statements) {
    for (const char* s : statements) ASSERT_EQ(value_text(s).rfind("<error", 0), std::string::npos) << s;
  }
  static double number(const std::string& expression) {
    const std::string text = value_text(expression, "%.17g");
    // An error becomes NAN, which fails any nearness check, whereas std::stod would throw on the
    // error text.
    return text.rfind("<error", 0) == 0 ? NAN : std::stod(text);
  }
  // The 16 numbers of an array in row order: (i, j) of a table, 1..16 of a list.
  static std::vector<double> matrix(const char* name, bool table = false) {
    // For k = 6 the element is [2,3] in a table and [7] in a list.
    std::vector<double> out;
    for (int k = 0; k < 16; ++k)
      out.push_back(table ? number(std::string(name) + "[" + std::to_string(k / 4 + 1) + "," +
                                   std::to_string(k % 4 + 1) + "]")
                          : number(std::string(name) + "[" + std::to_string(k + 1) + "]"));
    return out;
  }
  static std::vector<double> of(const MAT4& m) { return std::vector<double>(m.m, m.m + 16); }
  static void expect_near(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    // The sizes must agree first, since the loop indexes both vectors by the length of one.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << what << " element " << k + 1;
  }
  // Uses a single index, so it serves the lists of 16 and not the table m.
  static void fill(const char* name, const MAT4& m) {
    for (int k = 0; k < 16; ++k) {
      // Every digit a double needs, so what is stored is the matrix itself.
      char value[32];
      std::snprintf(value, sizeof value, "%.17g", m.m[k]);
      const std::string s = std::string(name) + "[" + std::to_string(k + 1) + "]=" + value;
      run({s.c_str()});
    }
  }
  static MAT4 identity() {
    MAT4 m;
    mat4_identity(&m);
    return m;
  }
  // The variable holds a reference number, not a pointer, and the object is flagged as referenced.
  static void refer(const char* name, ENT_HEADER* e) {
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &reference));
    e->flags2 |= ENT2_REFERENCED;
  }
};

TEST_F(MatrixBuiltinsTest, BuildingInBothArrayShapes) {
  EXPECT_EQ(value_text("ohcunit(m)"), "1");
  expect_near(matrix("m", true), of(identity()), "identity 4x4");
  EXPECT_EQ(value_text("ohcunit(v)"), "1");
  expect_near(matrix("v"), of(identity()), "identity 16");

  // The translation lands in elements 4, 8 and 12; the table reads the same.
  run({"t[1]=10", "t[2]=20", "t[3]=30"});
  EXPECT_EQ(value_text("otdtran(v,t)"), "1");
  MAT4 moved = identity();
  // MAT4 counts from 0 and macro arrays from 1, so 3, 7 and 11 here are elements 4, 8 and 12
  // there.
  moved[3] = 10, moved[7] = 20, moved[11] = 30;
  expect_near(matrix("v"), of(moved), "translated");
  EXPECT_EQ(value_text("otdtran(m,t)"), "1");
  expect_near(matrix("m", true), of(moved), "translated 4x4");

  // Degrees about z, applied after the translation.
  EXPECT_EQ(value_text("otdrot(v,3,90)"), "1");
  MAT4 turned = moved;
  mat4_rotate_axis(&turned, 3, 90);
  expect_near(matrix("v"), of(turned), "turned");
  // The translation (10, 20, 30) is turned along with the rest: a quarter turn about z takes (10,
  // 20) to (-20, 10).
  EXPECT_NEAR(number("v[4]"), -20, 1e-12);
  EXPECT_NEAR(number("v[8]"), 10, 1e-12);
  // An axis must be exactly 1, 2 or 3; 1.5 is refused and not cut down to 1, and the matrix stays
  // as it was.
  for (const char* axis : {"4", "0", "-3", "1.5"}) {
    EXPECT_EQ(value_text(std::string("otdrot(v,") + axis + ",45)"), "2") << axis;
    expect_near(matrix("v"), of(turned), axis);
  }

  // About the line through (1, 0, 0) along z, in radians: the origin goes to (1, -1, 0).
  run({"ohcunit(a)", "t[1]=1", "t[2]=0", "t[3]=0", "b[1]=0", "b[2]=0", "b[3]=1"});
  EXPECT_EQ(value_text("otdrotxyz(a,t,b,1.5707963267948966)"), "1");
  // Seen from the line the origin is at (-1, 0); the quarter turn makes that (0, -1), and adding
  // (1, 0) back gives (1, -1).
  EXPECT_NEAR(number("a[4]"), 1, 1e-12);
  EXPECT_NEAR(number("a[8]"), -1, 1e-12);
  run({"b[3]=0"});
  const std::vector<double> before = matrix("a");
  // A direction of length zero defines no axis, so the call returns 2 and leaves the matrix alone.
  EXPECT_EQ(value_text("otdrotxyz(a,t,b,1)"), "2");
  expect_near(matrix("a"), before, "null direction");
}

TEST_F(MatrixBuiltinsTest, ProductAndInverse) {
  MAT4 shift = identity(), turn = identity();
  const D_POINT by{10, 0, 0};
  mat4_translate(&shift, &by);
  mat4_rotate_axis(&turn, 3, 90);
  fill("a", shift);
  fill("b", turn);
  // B x A: the translation first, then the turn, so the origin ends at (0, 10, 0).
  EXPECT_EQ(value_text("ohcmult(a,b,c)"), "1");
  // Premultiplying puts the turn on the left of the shift, the same order as the built-in's B x A.
  MAT4 product = shift;
  mat4_premultiply(&product, &turn);
  expect_near(matrix("c"), of(product), "product");
  EXPECT_NEAR(number("c[4]"), 0, 1e-12);
  EXPECT_NEAR(number("c[8]"), 10, 1e-12);
  // The product goes to a third array, so both operands must come through unchanged.
  expect_near(matrix("a"), of(shift), "first operand");
  expect_near(matrix("b"), of(turn), "second operand");

  // The input is a list and the output a table, so this also covers mixing the two shapes in one
  // call.
  EXPECT_EQ(value_text("ominv(c,m)"), "1");
  MAT4 back;
  ASSERT_TRUE(mat4_invert(&product, &back));
  expect_near(matrix("m", true), of(back), "inverse");
  // A singular matrix: the kernel's message, the output kept as it was, 2.
  shown();
  // Clearing the first diagonal element of an identity leaves a row of zeros, so no inverse
  // exists.
  run({"ohcunit(v)", "v[1]=0"});
  EXPECT_EQ(value_text("ominv(v,m)"), "2");
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(5039)});
  expect_near(matrix("m", true), of(back), "output after a singular matrix");
}

TEST_F(MatrixBuiltinsTest, ArgumentsThatAreNoMatrix) {
  run({"ohcunit(v)"});
  const struct {
    const char* expression;
    int error;
  } cases[] = {
      {"ohcunit(m3)", 29},          // three columns
      {"ohcmult(m3,v,c)", 29},
      {"ominv(v,m3)", 29},
      {"otdtran(v,t2)", 29},       // a vector of two
      {"ohcunit(5)", 8},
      {"otdrot(v,\"z\",5)", 8},
      {"getgeomatr(5,v)", 8},
  };
  // Error 29 stands for an array of the wrong size, error 8 for an argument of the wrong type.
  for (const auto& k : cases) {
    EXPECT_EQ(value_text(k.expression), "<error " + std::to_string(k.error) + ">") << k.expression;
  }
  // A short list, an element that is no number.
  ASSERT_TRUE(mac_define_array("short", 15, 0));
  EXPECT_EQ(value_text("ohcunit(short)"), "<error 29>");
  EXPECT_EQ(value_text("ominv(short,v)"), "<error 29>");
  // The array has the right size, so the text shows up only when the elements are read, and the
  // error is 8 instead of 29.
  run({"c[7]=\"x\""});
  EXPECT_EQ(value_text("ohcmult(v,c,a)"), "<error 8>");
}

TEST_F(MatrixBuiltinsTest, PlacementReadAndObjectsMoved) {
  ENT_HEADER* line = macro_test::scene_line(0);
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  MAT4 placed = identity();
  const D_POINT at{1, 2, 3};
  mat4_translate(&placed, &at);
  ent_data_as<GROUP_DATA>(group)->placement = placed;
  // Once linked into the scene, the group is released with it in TearDown, which checks that no
  // objects are left alive.
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  refer("l", line);
  refer("g", group);

  // The 7 makes the array differ from an identity, so a call that wrote a default matrix would be
  // noticed.
  run({"ohcunit(v)", "v[2]=7"});
  const std::vector<double> kept = matrix("v");
  EXPECT_EQ(value_text("getgeomatr(l,v)"), "2");
  expect_near(matrix("v"), kept, "no placement");
  EXPECT_EQ(value_text("getgeomatr(g,m)"), "1");
  expect_near(matrix("m", true), of(placed), "placement");

  run({"ohcunit(v)", "v[4]=5", "v[12]=-1"});
  // The line's own end points are rewritten: (0, 0, 0) to (1, 0, 0) becomes (5, 0, -1) to (6, 0,
  // -1).
  EXPECT_EQ(value_text("otrans(l,v)"), "1");
  const LINE_DATA& d = *ent_data_as<LINE_DATA>(line);
  EXPECT_EQ(d.start.x, 5);
  EXPECT_EQ(d.end.x, 6);
  EXPECT_EQ(d.end.z, -1);
}

// A moved object widens the scene's box to where it now stands.
TEST_F(MatrixBuiltinsTest, MovedObjectWidensTheSceneBox) {
  // The extents belong to the shared scene state, so they are saved here and put back at the end
  // of the test.
  const D_POINT saved[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  const D_POINT saved_display[2] = {scene_state.scene_display_extents[0], scene_state.scene_display_extents[1]};
  const int saved_defaults = scene_state.scene_extents_are_defaults;
  const GeoToleranceScope tolerance(geo_tolerance);
  ENT_HEADER* line = macro_test::scene_line(0);
  refer("l", line);
  scene_state.scene_extents_are_defaults = 0;
  // The box is set by hand to what the line covers before the move, so any growth comes from
  // otrans.
  scene_state.scene_extents[0] = {0, 0, 0};
  scene_state.scene_extents[1] = {1, 0, 0};

  run({"ohcunit(v)", "v[4]=5", "v[12]=-1"});
  EXPECT_EQ(value_text("otrans(l,v)"), "1");
  const D_POINT lo = scene_state.scene_extents[0], hi = scene_state.scene_extents[1];
  // The box grows to take in the new place and does not shrink from the old one: x 0..1 joined
  // with 5..6 gives 0..6, and z runs from -1 to 0.
  EXPECT_EQ(lo.x, 0) << "the old corner stays";
  EXPECT_EQ(lo.z, -1);
  EXPECT_EQ(hi.x, 6);
  EXPECT_EQ(hi.z, 0);
  // The display box reaches beyond the object itself, hence strictly greater than 6.
  EXPECT_GT(scene_state.scene_display_extents[1].x, 6);

  // The checks above are EXPECTs, which do not leave the test, so the values are restored even
  // after one fails.
  scene_state.scene_extents[0] = saved[0];
  scene_state.scene_extents[1] = saved[1];
  scene_state.scene_display_extents[0] = saved_display[0];
  scene_state.scene_display_extents[1] = saved_display[1];
  scene_state.scene_extents_are_defaults = saved_defaults;
}

}  // namespace
