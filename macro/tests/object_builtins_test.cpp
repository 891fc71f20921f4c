// Object inquiry, message and system-variable built-ins over the sample scene:
// the group g (lines l1..l3 on layer A), the insert i at (5, 0, 0) and the
// circle c (radius 1.5 about (10, 0, 0)) on the hidden layer B.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "frame/build_info.h"
#include "geom/kernel/mat4.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "macro/object_builtins.h"
#include "macro/tests/macro_sample_env.h"
#include "platform/text/numfmt.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "core/text/resfield.h"
#include "geom/model/o_record.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::value_text;

// Evaluates object, message and system-variable built-ins as macro text and compares results,
// filled arrays and shown messages with what the sample scene should give. The fixture installs
// the handlers once the scene stands and defines three arrays for results; the three-element one
// is there to be too short. Values owned by other parts of the program come from hooks or global
// records that the tests fill in. Because these are global, TearDown resets some of them and the
// tests put back the rest themselves.
class ObjectBuiltinsTest : public macro_test::MacroSampleTest {
 protected:
  void SetUp() override {
    MacroSampleTest::SetUp();
    if (HasFatalFailure()) return;
    mac_object_builtins_install();
    ASSERT_TRUE(mac_define_array("a", 20, 0));
    ASSERT_TRUE(mac_define_array("s3", 3, 0));
    // With 300 elements there is room for more lines than textbystr accepts, so its refusal of 257
    // comes from its own limit and not from the array.
    ASSERT_TRUE(mac_define_array("t", 300, 0));
  }
  void TearDown() override {
    sysvar_neighbours = SYSVAR_NEIGHBOURS{};
    macro_seams.mac_clock_now = nullptr;
    view_coords_reset();
    MacroSampleTest::TearDown();
    draft_info_free();
  }
  // Reads the elements through the interpreter, both ends included, and joins them with commas, so
  // that a whole array compares as one string.
  static std::string elements(const char* array, int from, int to) {
    std::string out;
    for (int k = from; k <= to; ++k)
      out += (k > from ? "," : "") + value_text(std::string(array) + "[" + std::to_string(k) + "]");
    return out;
  }
};

TEST_F(ObjectBuiltinsTest, EveryRowOfTheFamilyHasItsHandler) {
  const std::int16_t codes[] = {250, 251, 115, 116, 117, 203, 131, 153, 132, 154, 155,
                                201, 202, 213, 214, 215, 449, 492, 121, 493, 122};
  int found = 0;
  for (int k = 0; k < mac_interp.builtin_count; ++k)
    for (std::int16_t code : codes)
      if (mac_interp.builtins[k]->code == code) {
        ++found;
        EXPECT_EQ(mac_interp.builtins[k]->handler, &object_builtin) << mac_interp.builtins[k]->name;
      }
  // The sum may exceed the number of codes, because several rows may share one.
  EXPECT_GE(found, static_cast<int>(std::size(codes)));
}

// A box is stored as its minimum and then its maximum corner, so it needs six elements, and s3
// with three is error 29. objgab1 returns one size by number; objgab writes three sizes into
// variables and refuses constants.
TEST_F(ObjectBuiltinsTest, ExtentsGiveSizesAndBoxes) {
  // The insert's two lines from (5, 0, 0): 0.5 along x and y.
  let({"x=0", "y=0", "z=0"});
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"objgab2(i,a)", "5"},  // the minimum x is the result
      {"objgab1(i,1)", "0.5"},        {"objgab1(i,3)", "0"},
      {"objgab1(i,4)", "<error 0>"},  // the report shows its text and fails
      {"objgab(i,1,2,3)", "<error 8>"},  // the sizes need variables
      {"objgab(i,s3,x)", "<error 16>"},  {"objgab2(i,s3)", "<error 29>"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  EXPECT_EQ(value_text("objgab2(i,a)"), "5");
  EXPECT_EQ(elements("a", 1, 6), "5,0,0,5.5,0.5,0");
  mac_interp.pc = "objgab(g,x,y,a[7])";
  int form = 0;
  ASSERT_TRUE(mac_eval(&form));
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("a[7]"), "1 2 0");
  // In a UCS whose origin lies at (5, 1, 0).
  const D_POINT shift{-5, -1, 0};
  // The first matrix of the pair carries world points into the UCS by subtracting the origin: the
  // corner (5.5, 0.5, 0) becomes (0.5, -0.5, 0). TearDown resets it.
  mat4_identity(&view_coords_state.ucs_pair[0]);
  mat4_translate(&view_coords_state.ucs_pair[0], &shift);
  EXPECT_EQ(value_text("objgab3(i,a)"), "0");
  EXPECT_EQ(elements("a", 1, 6), "0,-1,0,0.5,-0.5,0");
}

// The order of the rows matters: getobjtype(g,k1,k2) overwrites the 5 in both variables, and the
// rows for k1 and k2 read them afterwards.
TEST_F(ObjectBuiltinsTest, TypeGeometryTextAndCurvePoints) {
  let({"k1=5", "k2=5"});
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"getobjtype(c)", "3"},          {"getobjtypenm(c)", "Circle"},  {"getobjtype(g,k1,k2)", "7"},
      {"k1", "-1"},                    {"k2", "-1"},                   {"getobjtype(c,k1,k2,k1)", "<error 16>"},
      {"getobjgeo(c,a)", "7"},         {"getobjgeo(l1,a)", "6"},       {"getobjgeo(g,a)", "0"},
      {"getobjgeo(c,s3)", "<error 29>"}, {"gettextstr(c)", ""},
      {"getpathpoint(l1,0.5,a)", "0"},  // no measured curve yet
      {"getpathpoint(g,0.5,a)", "0"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  // Run again because later rows wrote to a as well. The seven values are the radius 1.5, the
  // direction (0, 0, 1) and the centre (10, 0, 0).
  EXPECT_EQ(value_text("getobjgeo(c,a)"), "7");
  EXPECT_EQ(elements("a", 1, 7), "1.5,0,0,1,10,0,0");

  // Static, so that the lambda can write to it without a capture. It notes the parameter as the
  // hook receives it: the 2 in the call arrives as 1.
  static double g_t = -1;
  sysvar_neighbours.curve_point_at = [](void*, double t, double p[3], double* length) {
    g_t = t;
    p[0] = t, p[1] = 2, p[2] = 3;
    *length = 1;
    return 1;
  };
  EXPECT_EQ(value_text("getpathpoint(l1,2,a)"), "1");
  EXPECT_EQ(g_t, 1.0);  // clamped
  EXPECT_EQ(elements("a", 1, 3), "1,2,3");
  EXPECT_EQ(value_text("getpathpoint(l1,0.5,s3)"), "1");
  EXPECT_EQ(value_text("getpathpoint(c,0.5,a)"), "1");

  // A Text's text is the first line of its stored text; other types give "".
  draft_test::draft_setup(draft_test::test_font());
  ASSERT_FALSE(HasFatalFailure());
  // A text of several lines is stored between two marks, with a zero character after each line.
  // The zeros are appended as characters, because a string literal holding just a zero would add
  // nothing.
  const std::string m(1, DRAFT_TEXT_LIST_MARK);
  const struct {
    const char* name;
    std::string stored;
    const char* first;
  } texts[] = {
      {"tx", "plain", "plain"},
      {"tm", m + "first" + '\0' + "second" + '\0' + m, "first"},
      {"te", m + m, ""},
  };
  const D_POINT at{0, 0, 0};
  for (const auto& k : texts) {
    ENT_HEADER* text = obj_new_text(&at, 0, 5, 0, k.stored.c_str(), 0);
    ASSERT_NE(text, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, text);
    refer(k.name, text);
    EXPECT_EQ(value_text(std::string("gettextstr(") + k.name + ")"), k.first) << k.name;
  }
  EXPECT_EQ(value_text("gettextstr(l1)"), "");
  EXPECT_EQ(value_text("getobjtypenm(tx)"), "Text");
}

TEST_F(ObjectBuiltinsTest, ObjectsByNumberAreReferencedAndCheckedForRange) {
  ASSERT_EQ(scene_state.scene_objects.count, 3);
  // The mark is cleared first to prove that the lookup sets it. Without it obj_retag_refs skips
  // the object, and a macro variable would go on referring to it after its removal.
  c->flags2 &= static_cast<std::uint16_t>(~ENT2_REFERENCED);
  EXPECT_EQ(object_of("getobjnum(3)"), c);
  EXPECT_NE(c->flags2 & ENT2_REFERENCED, 0);
  EXPECT_EQ(object_of("getobjnum(1)"), g);
  for (const char* e : {"getobjnum(0)", "getobjnum(4)", "getobjnum(-1)", "getselnum(1)"})
    EXPECT_EQ(value_text(e), "<error 29>") << e;
  macro_test::select_object(i);
  EXPECT_EQ(object_of("getselnum(1)"), i);
  EXPECT_EQ(value_text("getselnum(2)"), "<error 29>");
  scene_state.scene_selection = ENT_LIST{};
  i->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
}

TEST_F(ObjectBuiltinsTest, VisibilityLooksAtTheObjectAndItsParts) {
  EXPECT_EQ(value_text("getobjvisual(c)"), "0");  // on the hidden layer
  EXPECT_EQ(value_text("getobjvisual(g)"), "1");
  // One member on a hidden layer is enough to make the whole group read 0, while l1 by itself
  // stays visible until its own flag hides it.
  l_[1]->layer = c->layer;  // one member on the hidden layer
  EXPECT_EQ(value_text("getobjvisual(g)"), "0");
  EXPECT_EQ(value_text("getobjvisual(l1)"), "1");
  l_[0]->flags |= ENT_HIDDEN;
  EXPECT_EQ(value_text("getobjvisual(l1)"), "0");
  // An Insert is looked at through its block's members.
  EXPECT_EQ(value_text("getobjvisual(i)"), "1");
  const BLOCK_DEF* block = block_at(ent_data_as<INSERT_DATA>(i)->block);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->members.first, nullptr);
  // The member belongs to the block definition, not to the insert, yet its layer alone turns the
  // insert's answer to 0.
  block->members.first->layer = c->layer;
  EXPECT_EQ(value_text("getobjvisual(i)"), "0");
}

// GetCsg makes a copy that is held for the current run and handed to the macro as an object-typed
// number. SetCsg copies it again into the object, so one value can serve several objects.
TEST_F(ObjectBuiltinsTest, ConstructionRecordsAreCopiedForEachObject) {
  EXPECT_EQ(value_text("GetCsg(l1)"), "<error 0>");
  static const std::uint8_t kRecord[] = {3, 0, 'a', 'b', 'c'};
  l_[1]->blob = blob16_copy(kRecord);
  let({"x=GetCsg(l2)"});
  EXPECT_EQ(object_of("SetCsg(l1,x)"), l_[0]);
  EXPECT_EQ(object_of("SetCsg(l3,x)"), l_[2]);
  // Each object owns its own block (freed with it at the end of the test).
  ASSERT_NE(l_[0]->blob, nullptr);
  EXPECT_NE(l_[0]->blob, l_[2]->blob);
  EXPECT_NE(l_[0]->blob, l_[1]->blob);
  EXPECT_EQ(std::memcmp(l_[0]->blob, kRecord, sizeof kRecord), 0);
  EXPECT_EQ(std::memcmp(l_[2]->blob, kRecord, sizeof kRecord), 0);
  EXPECT_EQ(value_text("SetCsg(l1,l2)"), "<error 8>");  // an object reference is no record
  // The copies go when the run ends; a value kept from that run is refused.
  for (int k = 0; k < 50; ++k) let({"y=GetCsg(l2)"});
  // One copy from x and fifty from y: overwriting y does not release the earlier copies.
  EXPECT_EQ(mac_csg_copies_held(), 51);
  std::int32_t kept = 0;
  mac_interp.pc = "y";
  int form = 0;
  ASSERT_TRUE(mac_eval(&form));
  ASSERT_TRUE(mac_get_typed_value(mac_pop(), MAC_OBJECT, nullptr, &kept));
  // Ends the run and with it the copies. The number was read into kept beforehand, so storing it
  // back gives y a stale value, which SetCsg has to refuse because its copy is gone.
  mac_level_end();
  EXPECT_EQ(mac_csg_copies_held(), 0);
  ASSERT_TRUE(mac_store_value(mac_lookup_var("y", 0, 0), MAC_OBJECT, &kept));
  EXPECT_EQ(value_text("SetCsg(l1,y)"), "<error 8>");
  let({"x=GetCsg(l2)"});
  EXPECT_EQ(object_of("SetCsg(l3,x)"), l_[2]);
  EXPECT_EQ(mac_csg_copies_held(), 1);
}

TEST_F(ObjectBuiltinsTest, AttributeLinesGoToArraysAndBack) {
  EXPECT_EQ(value_text("textintostr(l1,\"Note\",5,a)"), "2");
  EXPECT_EQ(elements("a", 1, 2), "first line,second line");
  EXPECT_EQ(value_text("textintostr(l1,\"Note\",1,a)"), "1");
  EXPECT_EQ(value_text("textintostr(l2,\"Note\",5,a)"), "0");  // no value: nothing said
  EXPECT_TRUE(shown().empty());

  let({"t[1]=\"one\"", "t[2]=\"two\"", "t[3]=\"three\""});
  EXPECT_EQ(value_text("textbystr(l2,\"Note\",3,t)"), "3");
  EXPECT_EQ(value_text("textintostr(l2,\"Note\",5,a)"), "3");
  EXPECT_EQ(elements("a", 1, 3), "one,two,three");
  EXPECT_EQ(value_text("textbystr(l2,\"Note\",1,t)"), "1");  // one line: a plain text
  // A single line was stored as plain text, not as a list, so reading it back as lines gives 0.
  EXPECT_EQ(value_text("textintostr(l2,\"Note\",5,a)"), "0");
  EXPECT_EQ(value_text("textbystr(1,\"Note\",2,t)"), "2");  // the global set
  EXPECT_TRUE(shown().empty());

  const std::string lines_type = txt_res_field(5851, 3);
  const std::string not_lines = plat::c_format(txt_res_field(5933, 3), "Name", lines_type.c_str());
  const struct {
    const char* expression;
    const char* value;
    std::string message;
  } refusals[] = {
      {"textintostr(l1,\"Nope\",5,a)", "0", macro_test::said(13237, "Nope")},
      {"textintostr(l1,\"Name\",5,a)", "0", not_lines},
      {"textbystr(l2,\"Note\",257,t)", "0", txt_res_field(5933, 5)},
      {"textbystr(l2,\"Note\",0,t)", "0", txt_res_field(5933, 5)},
      {"textbystr(l2,\"Nope\",1,t)", "0", macro_test::said(13237, "Nope")},
      {"textbystr(l2,\"Name\",1,t)", "0", not_lines},
      {"textbystr(\"x\",\"Note\",1,t)", "<error 8>", ""},
  };
  for (const auto& k : refusals) {
    EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
    // Taken before the check for an expected message, so that lines from one row do not count
    // against the next.
    const auto lines = shown();
    if (k.message.empty()) continue;
    ASSERT_EQ(lines.size(), 1u) << k.expression;
    EXPECT_EQ(lines[0], k.message) << k.expression;
  }
  // 256 lines of 255 characters do not fit one value: refused whole.
  const std::string long_line(255, 'x');
  // 256 lines pass the check on their number, but 256 * 255 is 65,280 characters before any
  // separators, so it is the size of the whole value that stops them.
  for (int k = 1; k <= 256; ++k) let({("t[" + std::to_string(k) + "]=\"" + long_line + "\"").c_str()});
  EXPECT_EQ(value_text("textbystr(l2,\"Note\",256,t)"), "<error 21>");
}

TEST_F(ObjectBuiltinsTest, PutmsgShowsWithTheSessionCheckOff) {
  static std::int32_t g_floor_seen = -1;
  cmd_state.session_floor = 3;
  // The hook notes the floor during the call, when the lowered value can be seen; afterwards 3 is
  // back.
  msg_seams.msg_window_add_line = [](const char* text, int mode) {
    macro_test::g_lines.push_back({text, mode});
    g_floor_seen = cmd_state.session_floor;
  };
  EXPECT_EQ(value_text("putmsg(\"hello\")"), "?");  // void
  ASSERT_EQ(macro_test::g_lines.size(), 1u);
  EXPECT_EQ(macro_test::g_lines[0].text, "hello");
  EXPECT_EQ(g_floor_seen, 0);
  EXPECT_EQ(cmd_state.session_floor, 3);
  cmd_state.session_floor = 0;
  EXPECT_EQ(value_text("putmsg(\"x\",1,2)"), "<error 16>");
}

TEST_F(ObjectBuiltinsTest, SetEpsDKeepsTheToleranceForTinyValues) {
  const double before = geo_tolerance;
  // 1e-309 is above 0 but below the smallest normal double, about 2.2e-308. It is refused with -1
  // like 0 and negative values.
  for (const char* e : {"SetEpsD(0)", "SetEpsD(-1)", "SetEpsD(1e-309)"}) {
    EXPECT_EQ(value_text(e), "-1") << e;
    EXPECT_EQ(geo_tolerance, before) << e;
  }
  EXPECT_EQ(value_text("SetEpsD(0.001)", "%.17g"), value_text("sysvar(32)", "%.17g"));
  EXPECT_EQ(geo_tolerance, 0.001);
  // The result is the tolerance in force before the call.
  EXPECT_EQ(value_text("SetEpsD(1e-6)"), "0.001");
  geo_tolerance = before;
}

// An unknown, fractional or negative number reads as 0 without an error, whereas a text argument
// is error 8. sysvar(60) is the number of scene objects, 3 here.
TEST_F(ObjectBuiltinsTest, SystemVariablesReadTheirOwners) {
  macro_test::select_object(i);
  const std::int32_t echo = macro_state.mac_echo, report = macro_state.mac_position_report;
  macro_state.mac_echo = 1;
  macro_state.mac_position_report = 1;
  inp_point_state.ortho_default = 1;
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"sysvar(99)", "0"},  {"sysvar(1.5)", "0"}, {"sysvar(-3)", "0"}, {"sysvar(60)", "3"},
      {"sysvar(61)", "1"},  {"sysvar(22)", "1"},  {"sysvar(29)", "0"}, {"sysvar(70)", "3"},
      {"sysvar(78)", "3"},  {"sysvar(83)", ""},   {"sysvar(42)", "0"}, {"sysvar(62)", "0"},
      {"sysvar(\"x\")", "<error 8>"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  // The hook is asked for certain numbers only: 62 turns from 0 to 62 * 10 = 620, while 99 stays 0
  // although the hook would answer it too.
  sysvar_neighbours.number = [](int n, double* x) {
    *x = n * 10;
    return 1;
  };
  EXPECT_EQ(value_text("sysvar(62)"), "620");
  EXPECT_EQ(value_text("sysvar(99)"), "0");  // only the owners' own numbers
  macro_state.mac_echo = echo;
  macro_state.mac_position_report = report;
  inp_point_state.ortho_default = 0;
  scene_state.scene_selection = ENT_LIST{};
  i->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
}

TEST_F(ObjectBuiltinsTest, SetsysvarSetsExistingFoldersOnly) {
  // The application record is allocated only if there is none and freed only in that case, so one
  // made elsewhere survives.
  const bool own = app_record == nullptr;
  if (own) app_records_alloc();
  const ordel_test::TempFolder dir("sysvar");
  const std::string folder = dir.path().string() + "/";
  const std::string before = app_record->macro_folder;
  const std::string in_folder = "setsysvar(7,\"" + folder + "m.mac\")";
  EXPECT_EQ(value_text(in_folder), "1");
  EXPECT_EQ(value_text("sysvar(7)"), folder + "m.mac");
  // The folder up to the last slash has to exist, the file does not: m.mac was not created either,
  // but here none/ is missing and the message names it.
  EXPECT_EQ(value_text("setsysvar(7,\"" + folder + "none/m.mac\")"), "0");
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], macro_test::said(12737, folder + "none/"));
  for (const char* e : {"setsysvar(8,\"/\")", "setsysvar(10,\"/\")", "setsysvar(2,\"/\")"})
    EXPECT_EQ(value_text(e), "0") << e;
  std::strcpy(app_record->macro_folder, before.c_str());
  if (own) app_records_free();
}

// The result is the number of elements filled. A short array is treated in two ways: array 81 with
// its eight values fails with error 29, while 43 and 80 fill what fits, 3 of 13 and 20 of 21.
TEST_F(ObjectBuiltinsTest, SystemArraysFillWhatTheyHave) {
  inp_point_state.last_point = D_POINT{1, 2, 3};
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"sysarr(31,a)", "3"}, {"sysarr(99,a)", "0"},          {"sysarr(81,s3)", "<error 29>"},
      {"sysarr(43,s3)", "3"}, {"sysarr(82,a)", "7"},          {"sysarr(53,a)", "4"},
      {"sysarr(80,a)", "20"}, {"sysarr(85,a)", "4"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  EXPECT_EQ(value_text("sysarr(31,a)"), "3");
  EXPECT_EQ(elements("a", 1, 3), "1,2,3");
  inp_point_state.last_point = D_POINT{};
}

TEST_F(ObjectBuiltinsTest, SystemArraysCarryTheirOwnersValues) {
  // The object defaults; elements 9 to 13 of array 43 and array 57 from their owner.
  const ENT_DEFAULTS defaults = scene_state.ent_defaults;
  scene_state.ent_defaults.line_type = 2;
  scene_state.ent_defaults.line_width = 3;
  scene_state.ent_defaults.line_scale = 1.5;
  scene_state.ent_defaults.by_layer_layer = 1;
  scene_state.ent_defaults.by_layer_colour = 0;
  scene_state.ent_defaults.by_layer_line_type = 1;
  scene_state.ent_defaults.by_layer_width = 0;
  scene_state.ent_defaults.by_layer_scale = 1;
  // The values show where they came from: the first one for array 43 is 43 * 100 + 0 + 1 = 4301.
  // It lands at element 9, behind the eight object defaults.
  sysvar_neighbours.values = [](int array, double* out, int capacity) {
    for (int k = 0; k < capacity; ++k) out[k] = array * 100 + k + 1;
    return 1;
  };
  // A perspective view looking from (0, 0, 10) at (1, 2, 3): lens 30 degrees,
  // twist 90, distance 7, the back limit 2 in front of the target.
  VIEW_REC view{};
  view.proj.kind = 1;
  view.proj.eye = {0, 0, 10};
  view.proj.target = {1, 2, 3};
  // Angles are held in radians and read in degrees, so pi / 6 gives 30, without doubling. The last
  // value of array 56 is 7 - 2 = 5, the distance less the back limit.
  view.proj.half_angle = GEO_PI / 6;
  view.proj.twist = GEO_HALF_PI;
  view.proj.distance = 7;
  view.proj.clip_flags = VIEW_CLIP_BACK;
  view.proj.far_z = 2;
  VIEW_REC* const saved_view = views_state.view_current;
  // This points at a local variable, so the saved pointer has to return before the test ends.
  views_state.view_current = &view;
  // The version of a build made 133 days after the version date.
  char version[260], date_line[260], build_line[260];
  // Called to fix the version by a given date, so that array 82 does not change with the day of
  // the build; the 133 days read as 1 and 33. The three buffers are not looked at.
  app_format_build_date("Jun 7 2006", version, date_line, build_line);
  std::string product;
  for (int kind : {0, 1, 4}) {
    char out[260];
    app_product_info(kind, out);
    product += std::string(",") + out;
  }
  // The text and dimension styles of the drafting data.
  draft_test::draft_setup(draft_test::test_font());
  ASSERT_FALSE(HasFatalFailure());
  // Tens give the style and units the field, so a misplaced value shows: style 2 yields 21, 22,
  // 23, 24 and its format 2. Four styles of five values and the factor 99 make 21 elements.
  for (int g = 0; g < 4; ++g) {
    DIM_TEXT_STYLE& style = drafting_state.draft_settings->dim_styles[g];
    style.text.height = 10 * g + 1, style.text.width_factor = 10 * g + 2, style.text.oblique = 10 * g + 3;
    style.step = 10 * g + 4, style.format = static_cast<std::uint8_t>(g);
  }
  drafting_state.draft_settings->dim_factor = 99;
  drafting_state.draft_info->text_style.height = 2.5, drafting_state.draft_info->text_style.oblique = 15,
  drafting_state.draft_info->text_style.flags = 2;
  drawing_state_access.style_get = [] { return std::int16_t{7}; };

  const struct {
    const char* expression;
    int count;
    std::string values;
  } cases[] = {
      {"sysarr(43,t)", 13, "2,3,1.5,1,0,1,0,1,4301,4302,4303,4304,4305"},
      {"sysarr(53,t)", 4, "0,0,1,1"},
      {"sysarr(54,t)", 3, "0,0,10"},
      {"sysarr(55,t)", 3, "1,2,3"},
      {"sysarr(56,t)", 4, "30,90,7,5"},
      {"sysarr(57,t)", 4, "5701,5702,5703,5704"},
      {"sysarr(80,t)", 21, "1,2,3,4,0,11,12,13,14,1,21,22,23,24,2,31,32,33,34,3,99"},
      {"sysarr(82,t)", 7, "6,0,1,33" + product},
      {"sysarr(85,t)", 4, "7,2.5,15,2"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(value_text(k.expression), std::to_string(k.count)) << k.expression;
    EXPECT_EQ(elements("t", 1, k.count), k.values) << k.expression;
  }
  drawing_state_access.style_get = nullptr;
  views_state.view_current = saved_view;
  scene_state.ent_defaults = defaults;
}

TEST_F(ObjectBuiltinsTest, DateAndTimeCountSundayAsSeven) {
  // Sunday, 13 December 2026, 12:34:56 local time.
  macro_seams.mac_clock_now = [] {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026; -1 leaves
    // summer time to mktime.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 13, t.tm_hour = 12, t.tm_min = 34, t.tm_sec = 56, t.tm_isdst = -1;
    return std::mktime(&t);
  };
  EXPECT_EQ(value_text("sysarr(81,a)"), "8");
  // Sunday is 0 in tm but 7 here, and the day of the year counts from 1: 334 days to the end of
  // November plus 13 is 347.
  EXPECT_EQ(elements("a", 1, 8), "13,12,2026,7,12,34,56,347");
  double out[8];
  // Without a time the function gives a fixed date, 22 January 2009 with weekday 4. to_string
  // writes six decimals, hence the long expected text.
  sysarr_date_values(nullptr, out);
  EXPECT_EQ(std::to_string(out[0]) + std::to_string(out[1]) + std::to_string(out[2]) + std::to_string(out[3]),
            "22.0000001.0000002009.0000004.000000");
  std::tm monday{};
  monday.tm_wday = 1;
  sysarr_date_values(&monday, out);
  EXPECT_EQ(out[3], 1);
}

using ObjectBuiltinsEmptySceneTest = macro_test::MacroSceneTest;

TEST_F(ObjectBuiltinsEmptySceneTest, NoObjectByNumberInAnEmptyScene) {
  mac_object_builtins_install();
  EXPECT_EQ(value_text("getobjnum(1)"), "<error 29>");
  EXPECT_EQ(value_text("sysvar(60)"), "0");
}

}  // namespace
