// The geometry built-ins: vectors, coordinate modes, object geometry, the
// fillet, grid shares, body tests and the arc approximation of paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/seams.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_pair.h"
#include "geom/surface/prim_make.h"
#include "input/point_state.h"
#include "macro/geom_builtins.h"
#include "macro/object_builtins.h"
#include "macro/tests/macro_sample_env.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"

namespace {

using macro_test::value_text;

// Sets an array's elements from the first one on.
void gt_put(const char* name, std::initializer_list<double> values) {
  int k = 1;
  for (double v : values) {
    char text[160];
    std::snprintf(text, sizeof text, "%s[%d]=%.17g", name, k++, v);
    ASSERT_NE(value_text(text).rfind("<error", 0), 0u) << text;
  }
}
// Elements first..last of an array, blank-separated.
std::string gt_elements(const char* name, int first, int last) {
  std::string out;
  for (int k = first; k <= last; ++k) {
    if (!out.empty()) out += ' ';
    out += value_text(std::string(name) + "[" + std::to_string(k) + "]");
  }
  return out;
}
// Runs an expression for its effect; the error code, -1 when it succeeded.
int gt_effect(const std::string& expression) {
  mac_interp.pc = expression.c_str();
  int form = 0;
  if (!mac_eval(&form)) return app_state.mac_error_code;
  mac_pop();
  return -1;
}

class GeomVectorTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    mac_geom_builtins_install();
    for (const char* name : {"a", "b", "o"}) ASSERT_TRUE(mac_define_array(name, 3, 0));
    ASSERT_TRUE(mac_define_array("two", 2, 0));
    view_coords_reset();
    inp_point_state_reset();
  }
  void TearDown() override {
    view_coords_reset();
    MacroTest::TearDown();
  }
};

TEST_F(GeomVectorTest, ArithmeticOfThreeElementArrays) {
  gt_put("a", {1, 2, 3});
  gt_put("b", {4, -5, 6});
  const struct {
    const char* expression;
    const char* value;
    const char* out;  // o afterwards, null: not looked at
  } cases[] = {
      {"addv(a,b,o)", "1", "5 -3 9"},
      {"subv(a,b,o)", "1", "-3 7 -3"},
      {"vectorv(a,b,o)", "1", "27 6 -13"},
      {"scalarv(a,b)", "12", nullptr},
      {"pntdist(a,a)", "0", nullptr},
      {"addv(a,two,o)", "<error 29>", nullptr},  // a point needs three elements
      {"scalarv(a,1)", "<error 8>", nullptr},
  };
  for (const auto& k : cases) {
    gt_put("o", {0, 0, 0});
    EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
    if (k.out) {
      EXPECT_EQ(gt_elements("o", 1, 3), k.out) << k.expression;
    }
  }
  // The output may be an input.
  EXPECT_EQ(value_text("addv(a,a,a)"), "1");
  EXPECT_EQ(gt_elements("a", 1, 3), "2 4 6");
}

TEST_F(GeomVectorTest, NormalisingInPlace) {
  gt_put("a", {3, 0, 4});
  EXPECT_EQ(value_text("normalv(a)"), "1");
  EXPECT_EQ(gt_elements("a", 1, 3), "0.6 0 0.8");
  gt_put("a", {0, 0, 0});
  EXPECT_EQ(value_text("normalv(a)"), "0");
  EXPECT_EQ(gt_elements("a", 1, 3), "0 0 0");
  gt_put("a", {1e-306, 0, 0});  // too short for a direction: set to zero
  EXPECT_EQ(value_text("normalv(a)"), "0");
  EXPECT_EQ(gt_elements("a", 1, 3), "0 0 0");
}

TEST_F(GeomVectorTest, PointsAndVectorsBetweenModes) {
  ASSERT_TRUE(mac_define_array("u", 9, 0));
  // An identity UCS: 3 to 3 and 2 to 3 keep the point.
  EXPECT_EQ(gt_effect("ptranscs(3,3,1,2,3,x,y,z)"), -1);
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("z"), "1 2 3");
  EXPECT_EQ(gt_effect("ptranscs(2,3,4,5,6,x,y,z)"), -1);
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("z"), "4 5 6");

  // A UCS moved by (10, 20, 30): points move, vectors do not.
  const D_POINT t{10, 20, 30};
  mat4_translate(&view_coords_state.ucs_pair[1], &t);
  const D_POINT back{-10, -20, -30};
  mat4_translate(&view_coords_state.ucs_pair[0], &back);
  EXPECT_EQ(gt_effect("vtranscs(2,3,1,2,3,x,y,z)"), -1);
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("z"), "1 2 3");
  EXPECT_EQ(gt_effect("ptranscs(2,3,1,2,3,x,y,z)"), -1);
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("z"), "11 22 33");
  EXPECT_EQ(gt_effect("ptranscs(3,2,11,22,33,x,y,z)"), -1);
  EXPECT_EQ(value_text("x") + " " + value_text("y") + " " + value_text("z"), "1 2 3");
  // Mode 0 is the view's mode: UCS in view 0 here.
  view_coords_state.coord_state[0].mode = 2;
  EXPECT_EQ(gt_effect("ptranscs(0,3,1,2,3,x,y,z)"), -1);
  EXPECT_EQ(value_text("x"), "11");
  EXPECT_EQ(value_text("getucsmatr(u)"), "1");
  EXPECT_EQ(gt_elements("u", 1, 9), "10 20 30 11 20 30 10 21 30");

  // A wrong mode is reported with its position and fails without a code.
  shown();
  EXPECT_EQ(gt_effect("vtranscs(1,4,1,2,3,x,y,z)"), 0);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" 2"), std::string::npos) << lines.back();
  // Outputs must be variables or elements.
  EXPECT_EQ(gt_effect("ptranscs(3,3,1,2,3,x,y,1)"), 8);
  EXPECT_EQ(gt_effect("ptranscs(3,3,1,2,3,x,y,o[2])"), -1);
  EXPECT_EQ(value_text("o[2]"), "3");
}

// Objects in the sample scene, and two Lines meeting at a right angle and a third beside them.
class GeomObjectTest : public macro_test::MacroSampleTest {
 protected:
  void SetUp() override {
    MacroSampleTest::SetUp();
    if (HasFatalFailure()) return;
    mac_geom_builtins_install();
    mac_object_builtins_install();  // sysvar shows the intersection switch
    view_coords_reset();
    for (const char* name : {"p", "q", "o"}) ASSERT_TRUE(mac_define_array(name, 3, 0));
    ASSERT_TRUE(mac_define_array("r", 9, 0));
    ASSERT_TRUE(mac_define_array("short", 5, 0));
    la = add_line({0, 0, 0}, {10, 0, 0});
    lb = add_line({10, 0, 0}, {10, 10, 0});
    lc = add_line({0, 5, 0}, {3, 5, 0});
    refer("la", la);
    refer("lb", lb);
    refer("lc", lc);
  }
  void TearDown() override {
    app_seams.body_point_classify = nullptr;
    app_seams.obj_distance = nullptr;
    app_seams.point_obj_distance = nullptr;
    app_seams.segment_pair_test = nullptr;
    app_seams.rect_grid_coverage = nullptr;
    app_seams.path_arc_approximate = nullptr;
    MacroSampleTest::TearDown();
  }
  static ENT_HEADER* add_line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  ENT_HEADER* la = nullptr;
  ENT_HEADER* lb = nullptr;
  ENT_HEADER* lc = nullptr;
};

TEST_F(GeomObjectTest, EveryRowOfTheFamilyHasItsHandler) {
  const std::int16_t codes[] = {133, 134, 402, 465, 468, 207, 208, 209, 210, 211, 212, 204, 406,
                                423, 466, 205, 206, 415, 152, 418, 419, 431, 408, 428, 467, 429};
  int found = 0;
  for (int k = 0; k < mac_interp.builtin_count; ++k)
    for (std::int16_t code : codes)
      if (mac_interp.builtins[k]->code == code) {
        ++found;
        EXPECT_EQ(mac_interp.builtins[k]->handler, &geom_builtin) << mac_interp.builtins[k]->name;
      }
  EXPECT_EQ(found, static_cast<int>(std::size(codes)));
}

TEST_F(GeomObjectTest, FilletOfTwoLines) {
  const double s = std::sqrt(2.0) - 1;
  EXPECT_EQ(value_text("fillet(la,lb,1,r)"), "1");
  EXPECT_EQ(gt_elements("r", 1, 6), "9 0 0 10 1 0");
  // The middle point lies on the bisector, sqrt(2) - 1 from the corner.
  const double mx = std::stod(value_text("r[7]", "%.17g")), my = std::stod(value_text("r[8]", "%.17g"));
  EXPECT_NEAR(mx, 10 - s / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(my, s / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(std::hypot(mx - 10, my), s, 1e-12);
  EXPECT_EQ(value_text("r[9]"), "0");

  // Failures: numbers from fillet, the first four as texts from skrug.
  ENT_HEADER* back = add_line({10, 0, 0}, {5, 0, 0});  // folds back onto la
  refer("lback", back);
  ENT_HEADER* on = add_line({10, 0, 0}, {20, 0, 0});  // runs straight on from la
  refer("lon", on);
  ENT_HEADER* dot = add_line({10, 0, 0}, {10, 0, 0});
  refer("ldot", dot);
  const struct {
    const char* expression;
    std::string value;
  } cases[] = {
      {"fillet(la,lc,1,r)", "-1"},
      {"skrug(la,lc,1,r)", txt_load(13745)},
      {"fillet(la,lback,1,r)", "-2"},
      {"skrug(la,lback,1,r)", txt_load(13746)},
      {"fillet(la,lb,20,r)", "-3"},
      {"skrug(la,lb,20,r)", txt_load(13747)},
      {"fillet(la,lon,1,r)", "-7"},
      {"fillet(ldot,la,1,r)", "-5"},
      {"fillet(la,ldot,1,r)", "-6"},
      {"skrug(la,ldot,1,r)", "-6"},
      {"fillet(la,c,1,r)", "<error 8>"},
      {"skrug(la,lb,1,r)", "1"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  EXPECT_FALSE(std::string(txt_load(13745)).empty());
}

TEST_F(GeomObjectTest, GeometryIsReplacedOnlyFromAWholeCheckedArray) {
  gt_put("r", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(value_text("setobjgeo(lc,r)"), "6");
  const auto* d = ent_data_as<LINE_DATA>(lc);
  EXPECT_EQ(d->start.x, 1);
  EXPECT_EQ(d->end.z, 6);
  gt_put("short", {7, 7, 7, 7, 7});
  EXPECT_EQ(value_text("setobjgeo(lc,short)"), "<error 29>");
  EXPECT_EQ(d->start.x, 1);  // unchanged, not half written
  gt_put("r", {9, 9, 9});
  ASSERT_EQ(gt_effect("r[4]=\"x\""), -1);
  EXPECT_EQ(value_text("setobjgeo(lc,r)"), "<error 8>");
  EXPECT_EQ(d->start.x, 1);
  EXPECT_EQ(value_text("setobjgeo(g,r)"), "0");
  // A circle takes seven numbers.
  gt_put("r", {2, 0, 0, 1, 5, 5, 0});
  EXPECT_EQ(value_text("setobjgeo(c,r)"), "7");
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(c)->centre.x, 5);
}

TEST_F(GeomObjectTest, InquiryOfObjects) {
  la->colour = 5;
  la->layer = LAYER_NONE;
  const int b_layer = layer_find("B");
  ASSERT_GE(b_layer, 0);
  lc->layer = static_cast<std::uint8_t>(b_layer);
  gt_put("p", {10, 0, 0});
  gt_put("q", {5, 1, 0});
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"getcolor(la)", "5"},      {"getlayer(lc)", "B"},        {"getlayer(la)", ""},
      {"compareobj(la,la)", "1"}, {"compareobj(la,lb)", "0"},   {"compareobj(la,1)", "<error 8>"},
      {"pntobj(la,p)", "1"},      {"pntobj(lb,q)", "0"},        {"pntobj(g,p)", "0"},
      {"intpoint(la,lb,r)", "1"}, {"intpoint(la,lc,r)", "0"},  {"intpoint(la,g,r)", "<error 8>"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  EXPECT_EQ(value_text("intpoint(la,lb,r)"), "1");
  EXPECT_EQ(gt_elements("r", 1, 3), "10 0 0");
  // Lines that would meet beyond their ends meet under the switch.
  EXPECT_EQ(value_text("intpoint(lb,lc,r)"), "0");
  macro_state.intpoint_extend = 1;
  EXPECT_EQ(value_text("intpoint(lb,lc,r)"), "1");
  EXPECT_EQ(value_text("sysvar(30)"), "1");
  macro_state.intpoint_extend = 0;
  EXPECT_EQ(gt_elements("r", 1, 3), "10 5 0");

  // The own frame of a line: origin at its start, x along it.
  EXPECT_EQ(value_text("getlcsmatr(lb,r)"), "1");
  EXPECT_EQ(gt_elements("r", 1, 6), "10 0 0 10 1 0");
  EXPECT_EQ(value_text("getlcsmatr(lb,p)"), "0");  // three elements do not hold it
  // The same frame in a UCS moved by (10, 0, 0).
  const D_POINT t{10, 0, 0}, back{-10, 0, 0};
  mat4_translate(&view_coords_state.ucs_pair[1], &t);
  mat4_translate(&view_coords_state.ucs_pair[0], &back);
  EXPECT_EQ(value_text("getlcsmatr1(lb,r)"), "1");
  EXPECT_EQ(gt_elements("r", 1, 9), "0 0 0 0 1 0 -1 0 0");
  EXPECT_EQ(value_text("getlcsmatr(1,r)"), "0");
}

// A stand-in for the point-in-body test against the body's box: on its
// faces 2, inside 0, outside 1.
int gt_box_classify(const double p[3], void* body, int* state) {
  const auto* d = ent_data_as<BREP_DATA>(static_cast<ENT_HEADER*>(body));
  bool on = false;
  for (int k = 0; k < 3; ++k) {
    const double lo = vec3_coord(&d->box[0], k), hi = vec3_coord(&d->box[1], k);
    if (p[k] < lo || p[k] > hi) {
      *state = 1;
      return 1;
    }
    on = on || p[k] == lo || p[k] == hi;
  }
  *state = on ? 2 : 0;
  return 1;
}

TEST_F(GeomObjectTest, PointsAgainstBodies) {
  const double dims[3] = {2, 2, 2};
  ENT_HEADER* box = prim_create_body(1, dims, nullptr);
  ASSERT_NE(box, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  refer("box", box);
  const auto* d = ent_data_as<BREP_DATA>(box);
  const D_POINT lo = d->box[0], hi = d->box[1];
  const D_POINT mid = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  gt_put("p", {mid.x, mid.y, hi.z});  // on the top face
  gt_put("q", {mid.x, mid.y, mid.z});
  gt_put("o", {hi.x + 1, mid.y, mid.z});
  char inside[160];
  std::snprintf(inside, sizeof inside, "getpntpos(%.17g,%.17g,%.17g,box,s)", mid.x, mid.y, mid.z);
  ASSERT_EQ(gt_effect("s=5"), -1);

  // Nobody decides while the test is not there.
  EXPECT_EQ(value_text("inouttest(box,p)"), "-2");
  EXPECT_EQ(value_text(inside), "0");
  EXPECT_EQ(value_text("s"), "5");

  app_seams.body_point_classify = &gt_box_classify;
  const struct {
    std::string expression;
    const char* value;
  } cases[] = {
      {"inouttest(box,p)", "0"},
      {"inouttest(box,q)", "1"},
      {"inouttest(box,o)", "-1"},
      {"inouttest(la,q)", "-2"},  // no body in it
      {"inouttest(box,1,2)", "<error 16>"},
      {inside, "1"},
      {"getpntpos(0,0,0,la,s)", "0"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  EXPECT_EQ(value_text("s"), "1");
  EXPECT_EQ(value_text("getpntpos(0,0,0,box,t)"), "<error 12>");  // the out must hold a number

  // Bodies inside a Group and an Insert, both placed 100 along x: a Group's
  // members are kept where they are in the world, a block's members in the
  // block's frame, into which the point is taken; a body answering outside
  // does not end the walk.
  const auto boxed = [](D_POINT lo, D_POINT hi) {
    ENT_HEADER* b = obj_alloc(OT_BREP);
    auto* bd = ent_data_as<BREP_DATA>(b);
    bd->stream = -1;  // the stand-in reads only the box
    bd->box[0] = lo, bd->box[1] = hi;
    return b;
  };
  MAT4 moved;
  mat4_identity(&moved);
  const D_POINT offset{100, 0, 0};
  mat4_translate(&moved, &offset);
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  ent_data_as<COMPOSITE_DATA>(group)->placement = moved;
  BLOCK_DEF def{};
  ASSERT_TRUE(barr_append(&scene_state.block_table, &def));
  const std::int32_t index = scene_state.block_table.count - 1;
  ENT_HEADER* insert = obj_alloc(OT_INSERT);
  ent_data_as<INSERT_DATA>(insert)->placement = moved;
  ent_data_as<INSERT_DATA>(insert)->block = index;
  ++block_at(index)->uses;
  for (ENT_HEADER* b : {boxed({100, 0, 0}, {101, 1, 1}), boxed({105, 0, 0}, {107, 2, 2})}) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(group)->members, b);
    b->owner = group;
  }
  for (ENT_HEADER* b : {boxed({0, 0, 0}, {1, 1, 1}), boxed({5, 0, 0}, {7, 2, 2})})
    lst_append_in_slot(0, &block_at(index)->members, b);
  for (ENT_HEADER* e : {group, insert}) lst_append_in_slot(0, &scene_state.scene_objects, e);
  refer("grp", group);
  refer("ins", insert);
  const struct {
    const char* expression;
    const char* value;
  } placed[] = {
      {"inouttest(grp,105.5,1,1)", "1"},    // outside the first body, inside the second
      {"inouttest(ins,105.5,1,1)", "1"},
      {"inouttest(grp,0.5,0.5,0.5)", "-1"},  // outside both once moved
      {"inouttest(ins,0.5,0.5,0.5)", "-1"},
      {"inouttest(grp,100,0.5,0.5)", "0"},   // on the first body's face
      {"inouttest(ins,100,0.5,0.5)", "0"},
  };
  for (const auto& k : placed) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
}

// The scene's own point-in-body test on a real box: on its top face, at its
// middle and beside it.
TEST_F(GeomObjectTest, PointsAgainstABodyThroughTheScenesTest) {
  const double dims[3] = {2, 2, 2};
  ENT_HEADER* box = prim_create_body(1, dims, nullptr);
  ASSERT_NE(box, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  refer("box", box);
  const auto* d = ent_data_as<BREP_DATA>(box);
  const D_POINT lo = d->box[0], hi = d->box[1];
  const D_POINT mid = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  gt_put("p", {mid.x, mid.y, hi.z});
  gt_put("q", {mid.x, mid.y, mid.z});
  gt_put("o", {hi.x + 1, mid.y, mid.z});
  EXPECT_EQ(value_text("inouttest(box,q)"), "-2");  // nobody decides yet
  scene_pair_install();
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {{"inouttest(box,p)", "0"}, {"inouttest(box,q)", "1"}, {"inouttest(box,o)", "-1"}};
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  app_seams.body_pair_relation = nullptr;
}

TEST_F(GeomObjectTest, DistancesAndTheSegmentTestFailWhileTheyAreNotThere) {
  gt_put("p", {0, 0, 0});
  gt_put("q", {1, 0, 0});
  for (const char* e : {"distobjtoobj(la,lb,p,q)", "distpnttoobj(p,la,q)", "linetest(p,q,p,q)"})
    EXPECT_EQ(value_text(e), "<error 0>") << e;
  app_seams.obj_distance = [](void*, void*, double a[3], double b[3], double* d) {
    a[0] = 1, a[1] = 2, a[2] = 3, b[0] = 4, b[1] = 5, b[2] = 6;
    *d = 7;
    return 1;
  };
  app_seams.segment_pair_test = [](const double*, const double*, const double*, const double*, std::int16_t* code) {
    *code = 4;
    return 1;
  };
  EXPECT_EQ(value_text("distobjtoobj(la,lb,p,q)"), "7");
  EXPECT_EQ(gt_elements("p", 1, 3) + " " + gt_elements("q", 1, 3), "1 2 3 4 5 6");
  EXPECT_EQ(value_text("linetest(p,q,p,q)"), "4");
}

TEST_F(GeomObjectTest, RectangleSharesOfGridCells) {
  ASSERT_TRUE(mac_define_array("m", 2, 3));
  for (const char* n : {"ga", "gb", "ra", "rb"}) ASSERT_TRUE(mac_define_array(n, 2, 0));
  gt_put("ga", {0, 0});
  gt_put("gb", {2, 3});
  gt_put("ra", {0, 0});
  gt_put("rb", {1, 1});
  gt_put("short", {8, 8, 8, 8, 8});
  EXPECT_EQ(value_text("rectingrid(2,3,ga,gb,ra,rb,short)"), "<error 29>");
  EXPECT_EQ(gt_elements("short", 1, 5), "8 8 8 8 8");  // nothing written
  EXPECT_EQ(value_text("rectingrid(0,3,ga,gb,ra,rb,m)"), "-1");
  app_seams.rect_grid_coverage = nullptr;  // as while its owner is not there
  EXPECT_EQ(value_text("rectingrid(2,3,ga,gb,ra,rb,m)"), "-1");  // no coverage routine
  app_seams.rect_grid_coverage = [](const double*, const double*, const double*, const double*, double* cells, int nx,
                                    int ny) {
    for (int k = 0; k < nx * ny; ++k) cells[k] = k;
    return 15.0;
  };
  gt_put("rb", {3, 1});
  EXPECT_EQ(value_text("rectingrid(2,3,ga,gb,ra,rb,m)"), "-1");  // a corner outside the grid
  gt_put("rb", {1, 1});
  EXPECT_EQ(value_text("rectingrid(2,3,ga,gb,ra,rb,m)"), "15");
  EXPECT_EQ(value_text("m[2,1]"), "3");
  EXPECT_EQ(value_text("m[1,3]"), "2");
}

// A closed Path of two half circles of radius 2 about (5, 5, 0), not in the scene.
ENT_HEADER* gt_two_arc_path(bool closed) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  auto* pd = ent_data_as<PATH_DATA>(path);
  mat4_identity(&pd->placement);
  for (int k = 0; k < 2; ++k) {
    ENT_HEADER* arc = obj_alloc(OT_ARC);
    const double a0 = k * GEO_PI;
    *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{2, {0, 0, 1}, {5, 5, 0}},
                                           {5 + 2 * std::cos(a0), 5 + 2 * std::sin(a0), 0},
                                           {5 - 2 * std::cos(a0), 5 - 2 * std::sin(a0), 0},
                                           a0,
                                           GEO_PI};
    lst_append_in_slot(0, &pd->members, arc);
    arc->owner = path;
  }
  if (closed) path->flags2 |= ENT2_PATH_CLOSED;
  return path;
}

// The stand-in approximation: a copy of the path's two arcs.
int gt_copy_approximation(void* path, void** made, std::int32_t* count, double, double) {
  auto* source = static_cast<ENT_HEADER*>(path);
  ENT_HEADER* copy = gt_two_arc_path((source->flags2 & ENT2_PATH_CLOSED) != 0);
  *made = copy;
  *count = 2;
  return 1;
}

TEST_F(GeomObjectTest, ArcApproximationOfPaths) {
  ENT_HEADER* closed = gt_two_arc_path(true);
  ENT_HEADER* open = gt_two_arc_path(false);
  lst_append_in_slot(0, &scene_state.scene_objects, closed);
  lst_append_in_slot(0, &scene_state.scene_objects, open);
  refer("cp", closed);
  refer("op", open);
  const std::int32_t before = scene_state.scene_objects.count;
  macro_state.arcs_path_tolerances = {1.0, 0.1308996938995747};
  EXPECT_EQ(value_text("TestArcsPath(la)"), "-2");
  EXPECT_EQ(value_text("TestArcsPath(op)"), "-3");
  EXPECT_EQ(value_text("TestArcsPath(cp)"), "-1");  // no approximation there
  app_seams.path_arc_approximate = &gt_copy_approximation;
  EXPECT_EQ(value_text("TestArcsPath(cp,0.5)"), "2");
  EXPECT_EQ(macro_state.arcs_path_tolerances.length, 0.5);
  EXPECT_EQ(value_text("TestArcsPath(cp,0.25,0.2,1)"), "<error 16>");
  EXPECT_EQ(macro_state.arcs_path_tolerances.length, 0.25);  // kept all the same
  EXPECT_EQ(macro_state.arcs_path_tolerances.angle, 0.2);
  // Only finite positive tolerances replace the remembered ones.
  const struct {
    const char* expression;
    double length, angle;
  } tolerances[] = {
      {"TestArcsPath(cp,0)", 0.25, 0.2},
      {"TestArcsPath(cp,-1,-0.5)", 0.25, 0.2},
      {"TestArcsPath(cp,0.75,0)", 0.75, 0.2},
      {"TestArcsPath(cp,-2,0.3)", 0.75, 0.3},
  };
  for (const auto& k : tolerances) {
    EXPECT_EQ(value_text(k.expression), "2") << k.expression;
    EXPECT_EQ(macro_state.arcs_path_tolerances.length, k.length) << k.expression;
    EXPECT_EQ(macro_state.arcs_path_tolerances.angle, k.angle) << k.expression;
  }
  EXPECT_EQ(scene_state.scene_objects.count, before);  // the approximation is discarded
  macro_state.arcs_path_tolerances = {1.0, 0.1308996938995747};

  // Tidying: two arcs on one circle become the circle.
  ENT_HEADER* made = nullptr;
  std::int32_t n = 0;
  ASSERT_EQ(arcs_path_approximate(closed, &made, &n), 1);
  ENT_HEADER* tidy = arcs_path_tidy(made);
  ASSERT_EQ(tidy->type, OT_CIRCLE);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(tidy)->radius, 2);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(tidy)->centre.x, 5);
  obj_destroy(tidy, nullptr);

  // A path of one part gives the part, free of the bits the path kept on it.
  ENT_HEADER* single = gt_two_arc_path(false);
  ENT_LIST* parts = &ent_data_as<PATH_DATA>(single)->members;
  obj_destroy(parts->last, parts);
  parts->first->flags = 0xE0 | ENT_HIDDEN;
  parts->first->flags2 = ENT2_REVERSED_PATH;
  ENT_HEADER* part = arcs_path_tidy(single);
  ASSERT_EQ(part->type, OT_ARC);
  EXPECT_EQ(part->owner, nullptr);
  EXPECT_EQ(part->flags, ENT_HIDDEN);
  EXPECT_EQ(part->flags2, 0);
  obj_destroy(part, nullptr);
}

TEST_F(GeomObjectTest, RecentObjectsArePlacedInTheirOwnFrames) {
  // A group placed at (1, 2, 3), the scene's last object.
  ENT_HEADER* last = obj_alloc(OT_GROUP);
  auto* gd = ent_data_as<GROUP_DATA>(last);
  mat4_identity(&gd->placement);
  const D_POINT at{1, 2, 3};
  mat4_translate(&gd->placement, &at);
  lst_append_in_slot(0, &scene_state.scene_objects, last);
  const double position[3] = {10, 0, 0}, y_axis[3] = {0, 1, 0}, x_axis[3] = {1, 0, 0};
  ASSERT_NE(app_seams.place_recent_objects, nullptr);
  EXPECT_EQ(app_seams.place_recent_objects(1, position, y_axis, 0), 1);
  EXPECT_NEAR(gd->placement[3], 11, 1e-12);
  EXPECT_NEAR(gd->placement[7], 2, 1e-12);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(app_seams.place_recent_objects(1, zero, y_axis, 0), 0);  // nothing to do
  // The y axis turned into +x, about the object's own origin.
  EXPECT_EQ(app_seams.place_recent_objects(1, zero, x_axis, 0), 1);
  D_POINT y{0, 1, 0}, turned;
  mat4_xform_vector(&gd->placement, &y, &turned);
  EXPECT_NEAR(turned.x, 1, 1e-12);
  EXPECT_NEAR(turned.y, 0, 1e-12);
  EXPECT_NEAR(gd->placement[3], 11, 1e-12);  // turned about its own origin
  // A quarter turn about y: the object's z axis follows its x.
  mat4_identity(&gd->placement);
  EXPECT_EQ(app_seams.place_recent_objects(1, zero, y_axis, 90), 1);
  D_POINT x{1, 0, 0};
  mat4_xform_vector(&gd->placement, &x, &turned);
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(std::fabs(turned.z), 1, 1e-12);
}

}  // namespace
