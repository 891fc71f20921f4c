// The scene light set, the light symbol and the lamp markers of old scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geom/model/o_ext.h"
#include "geom/tests/model/model_fixture.h"
#include "render/draw/draw_setup.h"
#include "render/draw/lightset.h"
#include "render/tests/draw/draw_seams_kept.h"
#include "render/views/view_gl.h"
#include "scene/file/scene_file_seams.h"
#include "scene/objops/objops_seams.h"
#include "geom/model/o_seams.h"
#include "render/ops/render_hooks.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"
#include "scene/outline/obj_outline.h"
#include "geom/solid/cntr.h"
#include "geom/model/o_walk.h"

namespace {

using geo_test::near;

// Builds a light for the tests: light_init fills the record, then the fields are read out, given
// the flags and put back, so everything but the flags keeps what light_init set. The default 0x11
// counts as on when lights are collected with LIGHT_FLAG_ON, while 0x01 counts as off.
LIGHT_DATA light(int kind, D_POINT at = {0, 0, 0}, std::uint16_t flags = 0x11) {
  LIGHT_DATA l;
  light_init(&l, kind, &at, nullptr);
  LIGHT_FIELDS f = light_get(&l);
  f.flags = flags;
  light_put(&l, f);
  return l;
}

// The light set is one global object, made anew for every test, so numbers start from 1 each time.
// A test that takes the set down itself has to create it again before it ends, because TearDown
// destroys one.
class LightSetTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(lightset_create());
  }
  void TearDown() override {
    lightset_destroy();
    GeoTest::TearDown();
  }
};

// With no light switched on, the collection makes up a single directional light from the eye and
// viewing direction it is given, and answers 1 rather than 0. The ambient then comes from the
// fallback, 0.5, and not from the global value, 0.2.
TEST_F(LightSetTest, WithoutLightsTheHeadlightFollowsTheViewerUnderTheFallbackAmbient) {
  GL_LIGHT out[8];
  float ambient[4] = {};
  const D_POINT eye{1, 2, 3}, dir{0, 1, 0};
  ASSERT_EQ(lightset_collect_gl(out, 8, LIGHT_FLAG_ON, &eye, &dir, ambient), 1);
  EXPECT_EQ(out[0].type, LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(out[0].diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(out[0].specular[1], 0.2f);
  EXPECT_FLOAT_EQ(out[0].position[2], 3);
  EXPECT_FLOAT_EQ(out[0].direction[1], 1);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ambient[i], 0.5f);
  EXPECT_FLOAT_EQ(ambient[3], 1);
  EXPECT_EQ(lightset_get()->headlight_used, 1);
  // A light that is off leaves the headlight; one that is on replaces it
  // and brings the global ambient back.
  const LIGHT_DATA off = light(LIGHT_POINT, {}, 0x01), on = light(LIGHT_POINT);
  // A light that is off still takes a place in the table and uses up number 1, so the one added
  // after it gets 2. Only the collection looks at the flag.
  EXPECT_EQ(lightset_add(&off), 1);
  ASSERT_EQ(lightset_collect_gl(out, 8, LIGHT_FLAG_ON, &eye, &dir, ambient), 1);
  EXPECT_EQ(out[0].type, LIGHT_DIRECTIONAL);
  EXPECT_EQ(lightset_add(&on), 2);
  ASSERT_EQ(lightset_collect_gl(out, 8, LIGHT_FLAG_ON, &eye, &dir, ambient), 1);
  EXPECT_EQ(out[0].type, LIGHT_POINT);
  EXPECT_FLOAT_EQ(ambient[0], 0.2f);
  lightset_clear();
  EXPECT_EQ(lightset_get(1), nullptr);
}

// The scene file's ambient light is the set's global one: written from it,
// and a loaded one takes its place (the fallback stays as it is).
TEST_F(LightSetTest, TheTableReusesFreedNumbersAndKeepsTheOrderOfThoseInUse) {
  // This is the set itself and not a copy: the light_table calls below and the lightset calls work
  // on the same slots, so each sees what the other changed.
  LIGHT_SET* t = lightset_get();
  LIGHT_DATA l[4];
  for (int i = 0; i < 4; ++i) l[i] = light(LIGHT_POINT, {static_cast<double>(i), 0, 0});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lightset_add(&l[i]), i + 1);
  // A number never given, one past the end and 0 change nothing.
  for (std::int32_t number : {0, -1, 4, 1000}) light_table_remove(t, number);
  EXPECT_EQ(light_table_count(t), 3);
  light_table_remove(t, 2);
  EXPECT_EQ(lightset_get(2), nullptr);
  light_table_remove(t, 2);  // twice: the freed slot stays freed once
  EXPECT_EQ(light_table_count(t), 2);
  LIGHT_BACKEND b;
  // light_table_add takes the back end's form of a light, so the record is converted first;
  // lightset_add takes the LIGHT_DATA directly. The number comes back through the last argument
  // and the stored entry as the result.
  light_to_backend(&l[3], &b);
  std::int32_t number = 0;
  const LIGHT_BACKEND* stored = light_table_add(t, &b, &number);
  EXPECT_EQ(number, 2);
  ASSERT_EQ(stored, lightset_get(2));
  EXPECT_FLOAT_EQ(stored->position[0], 3);
  // The next one is appended, and the list in use runs in the order of adding.
  EXPECT_EQ(lightset_add(&l[0]), 4);
  LIGHT_BACKEND out[8];
  ASSERT_EQ(lightset_collect(out, 8, LIGHT_FLAG_ON), 4);
  // The x values tell the lights apart. Number 1 has x = 0, number 3 has 2, the reused number 2
  // has 3 and number 4 has 0. Going by slot number would give 0, 3, 2, 0; going by the order of
  // adding gives 0, 2, 3, 0. That the last add got 4 also shows that removing number 2 twice did
  // not offer it twice.
  const float xs[] = {0, 2, 3, 0};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i].position[0], xs[i]) << i;
  // Cleared, the table starts again from 1.
  lightset_clear();
  EXPECT_EQ(light_table_count(t), 0);
  EXPECT_EQ(lightset_get(1), nullptr);
  EXPECT_EQ(lightset_add(&l[1]), 1);
}

TEST_F(LightSetTest, TheSymbolHasItsApexAxisRimAndSeventeenEdges) {
  const LIGHT_SET* t = lightset_get();
  EXPECT_TRUE(near(t->symbol_points[0], {0, 0, 0}));
  EXPECT_TRUE(near(t->symbol_points[1], {0, 0, 1}));
  // Twelve rim points stand 30 degrees apart on a unit circle at height 1. Point 2 is at angle 0,
  // (1, 0, 1), and point 5 at 90 degrees, (0, 1, 1).
  for (int i = 2; i < 14; ++i) {
    const double a = (i - 2) * std::numbers::pi / 6;
    EXPECT_TRUE(near(t->symbol_points[i], {std::cos(a), std::sin(a), 1})) << i;
  }
  // One axis edge from 0 to 1, twelve rim edges closing from 13 back to 2, and four sides joining
  // the apex to the rim points a quarter turn apart (2, 5, 8 and 11): 1 + 12 + 4 = 17. The
  // comparison also fixes the order and direction of the edges.
  const std::vector<std::pair<int, int>> edges = {{0, 1},  {2, 0},  {2, 3},   {3, 4},   {4, 5},  {5, 0},
                                                  {5, 6},  {6, 7},  {7, 8},   {8, 0},   {8, 9},  {9, 10},
                                                  {10, 11}, {11, 0}, {11, 12}, {12, 13}, {13, 2}};
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < 17; ++i) got.emplace_back(t->symbol_from[i], t->symbol_to[i]);
  EXPECT_EQ(got, edges);
}

// The setter has to write the set's global ambient and the getter has to read it back, so that
// file and drawing share one value. The numbers are exact in binary, which lets them be compared
// without a tolerance.
TEST_F(LightSetTest, TheSceneFilesAmbientLightIsTheGlobalOne) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  ASSERT_NE(scene_file_seams.ambient, nullptr);
  ASSERT_NE(scene_file_seams.ambient_set, nullptr);
  const float loaded[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  scene_file_seams.ambient_set(loaded);
  float out[4] = {};
  scene_file_seams.ambient(out);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i], loaded[i]) << i;
    EXPECT_EQ(lightset_get()->global_ambient[i], loaded[i]) << i;
  }
  EXPECT_EQ(lightset_get()->fallback_ambient[0], 0.5f);
}

// The table takes more lights than the output has room for: the ninth gets its number and stays
// readable. The collection stops at the eight places it was given, filled in the order of adding,
// so the last one out is the light at x = 7.
TEST_F(LightSetTest, ANinthLightIsNotEnabled) {
  for (int i = 0; i < 9; ++i) {
    const LIGHT_DATA l = light(LIGHT_POINT, {static_cast<double>(i), 0, 0});
    EXPECT_EQ(lightset_add(&l), i + 1);
  }
  GL_LIGHT out[8];
  float ambient[4];
  ASSERT_EQ(lightset_collect_gl(out, 8, LIGHT_FLAG_ON, nullptr, nullptr, ambient), 8);
  EXPECT_FLOAT_EQ(out[7].position[0], 7);
  ASSERT_NE(lightset_get(9), nullptr);
  EXPECT_FLOAT_EQ(lightset_get(9)->position[0], 8);
}

TEST_F(LightSetTest, EachKindReachesTheBackEndInItsOwnForm) {
  LIGHT_DATA sun = light(LIGHT_DIRECTIONAL), bulb = light(LIGHT_POINT), spot = light(LIGHT_SPOT);
  // All three get a range of 100, the sun too. Only the kind decides whether it counts: the bulb
  // gets a linear attenuation of 1 / 100 = 0.01, while the sun stays at 0.
  for (LIGHT_DATA* l : {&sun, &bulb, &spot}) light_set_range(l, 100);
  LIGHT_FIELDS f = light_get(&spot);
  f.exponent = 4;
  f.cutoff = 0.5;
  const D_POINT down{0, 0, -1};
  f.direction = down;
  light_put(&spot, f);
  for (const LIGHT_DATA* l : {&sun, &bulb, &spot}) lightset_add(l);
  GL_LIGHT out[8];
  float ambient[4];
  ASSERT_EQ(lightset_collect_gl(out, 8, LIGHT_FLAG_ON, nullptr, nullptr, ambient), 3);
  // The sun: no attenuation at all.
  EXPECT_EQ(out[0].type, LIGHT_DIRECTIONAL);
  EXPECT_EQ(out[0].constant, 1);
  EXPECT_EQ(out[0].linear, 0);
  // The bulb shines all round, attenuated by its range.
  EXPECT_EQ(out[1].type, LIGHT_POINT);
  // Angles are in radians. A point light gets a cut-off of pi, which takes in every direction,
  // while the spot passes on its own 0.5.
  EXPECT_FLOAT_EQ(out[1].spot_angle, static_cast<float>(std::numbers::pi));
  EXPECT_FLOAT_EQ(out[1].linear, 0.01f);
  EXPECT_EQ(out[1].spot_exponent, 0);
  // The spot keeps its direction, cut-off and exponent.
  EXPECT_EQ(out[2].type, LIGHT_SPOT);
  EXPECT_FLOAT_EQ(out[2].spot_angle, 0.5f);
  EXPECT_FLOAT_EQ(out[2].spot_exponent, 4);
  EXPECT_FLOAT_EQ(out[2].direction[2], -1);
}

// Collects what light_symbol draws. The callback is static, so it reaches its collector through
// the user pointer; it copies both end points and returns 1 to let the symbol go on, where 0 would
// stop it.
struct Segments {
  std::vector<std::pair<D_POINT, D_POINT>> list;
  static int add(const D_POINT* a, const D_POINT* b, void* user) {
    static_cast<Segments*>(user)->list.push_back({*a, *b});
    return 1;
  }
};

// The cut-off is measured from the axis to the cone's side, and the symbol size is the length of
// that side, not the cone's height. For size 10 and a cut-off of 30 degrees the rim has radius 10
// * sin = 5 and lies 10 * cos = 8.66 along the axis. At 2.0 radians the depth is about -4.16, so
// the rim lies behind the apex.
TEST_F(LightSetTest, ASpotSymbolsRimFollowsItsCutOff) {
  struct Case {
    double cutoff;
    double radius, depth;  // of the rim, symbol size 10
  } cases[] = {{std::numbers::pi / 4, 10 * std::sin(std::numbers::pi / 4), 10 * std::cos(std::numbers::pi / 4)},
               {std::numbers::pi / 6, 5, 10 * std::cos(std::numbers::pi / 6)},
               // At and beyond a right angle the cone turns flat and then back; nothing divides.
               {std::numbers::pi / 2, 10, 0},
               {2.0, 10 * std::sin(2.0), 10 * std::cos(2.0)}};
  for (const Case& c : cases) {
    LIGHT_DATA l = light(LIGHT_SPOT, {1, 1, 1});
    LIGHT_FIELDS f = light_get(&l);
    f.cutoff = c.cutoff;
    f.symbol_size = 10;
    f.direction = {0, 0, 1};
    light_put(&l, f);
    Segments s;
    ASSERT_EQ(light_symbol(&l, &Segments::add, &s), 1);
    ASSERT_EQ(s.list.size(), 17u) << c.cutoff;
    EXPECT_TRUE(near(s.list[0].first, {1, 1, 1}));
    // The axis has the full symbol size whatever the cut-off: from (1, 1, 1) along +z by 10 to z =
    // 11.
    EXPECT_TRUE(near(s.list[0].second, {1, 1, 11}));
    // In the symbol's edge table, edges 5 to 16 all start at a rim point, though some of them end
    // at the apex. So only the first end of each is measured, relative to the light's position at
    // (1, 1, 1).
    for (std::size_t i = 5; i < 17; ++i) {
      const D_POINT& p = s.list[i].first;
      EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), std::fabs(c.radius), 1e-9) << c.cutoff;
      EXPECT_NEAR(p.z - 1, c.depth, 1e-9) << c.cutoff;
    }
  }
}

// A symbol with nothing to draw is no failure: the answer stays 1 with no segments. That holds for
// a point light and for a spot whose size is zero, negative, infinite or not a number. A
// directional light has just one segment.
TEST_F(LightSetTest, SymbolsOfOtherKindsAndSizes) {
  struct Case {
    int kind;
    double size;
    std::size_t segments;
  } cases[] = {{LIGHT_DIRECTIONAL, 20, 1}, {LIGHT_POINT, 20, 0}, {LIGHT_SPOT, 0, 0},
               {LIGHT_SPOT, -5, 0},        {LIGHT_SPOT, NAN, 0}, {LIGHT_SPOT, INFINITY, 0}};
  for (const Case& c : cases) {
    LIGHT_DATA l = light(c.kind);
    LIGHT_FIELDS f = light_get(&l);
    f.symbol_size = c.size;
    light_put(&l, f);
    Segments s;
    EXPECT_EQ(light_symbol(&l, &Segments::add, &s), 1);
    EXPECT_EQ(s.list.size(), c.segments) << c.kind << ' ' << c.size;
  }
  // A failing callback stops the symbol with 0.
  LIGHT_DATA l = light(LIGHT_SPOT);
  // Since a symbol without segments answers 1, the 0 here also shows that the callback was
  // reached. This needs the symbol size set by light_init to be one that draws.
  EXPECT_EQ(light_symbol(&l, [](const D_POINT*, const D_POINT*, void*) { return 0; }, nullptr), 0);
}

// The drawing layer's start lends the symbol to the outlines, its stop takes it back.
int g_symbol_edges = -1;
TEST_F(LightSetTest, OutlinesDrawTheSymbolOnceTheDrawingHasStarted) {
  LIGHT_DATA l = light(LIGHT_SPOT, {1, 1, 1});
  LIGHT_FIELDS f = light_get(&l);
  f.symbol_size = 10;
  light_put(&l, f);
  ASSERT_TRUE(draw_start());
  OMOD_WALK w;
  omod_walk_init(&w);
  // The consumer captures nothing, so the count leaves through g_symbol_edges, whose starting
  // value of -1 would show that the consumer never ran. It reads the edges from the current
  // contour before resetting it; the other way round the count would be lost.
  const OutlineConsumer count = [](OMOD_WALK*, std::int16_t*) {
    g_symbol_edges = cntr_current()->ne;
    cntr_reset_current();
    return 1;
  };
  EXPECT_EQ(outline_light_symbol(&l, &w, count), 1);
  EXPECT_EQ(g_symbol_edges, 17);
  draw_stop();
  omod_clear_cell_providers();
  EXPECT_EQ(outline_seams.light_symbol, nullptr);
  // The drawing layer has been stopped by now, so the set is created again to give the fixture's
  // TearDown one to destroy.
  ASSERT_TRUE(lightset_create());
}

TEST_F(LightSetTest, MarkingDrawsTheSymbolAndTheMarkerAndRubberBandsSwapColoursWhenOff) {
  struct Seen {
    int segments = 0;
    std::vector<int> marker;
  };
  // The lambdas below have no captures and can reach this record only because it is static. Being
  // static it also outlives the test body, so it is cleared before use.
  static Seen seen;
  seen = {};
  light_mark_seams.segment = [](int mask, const D_POINT*, const D_POINT*, int colour) {
    EXPECT_EQ(mask, 5);
    EXPECT_EQ(colour, 240);
    ++seen.segments;
  };
  light_mark_seams.marker = [](int, const D_POINT*, int size, int c1, int c2) { seen.marker = {size, c1, c2}; };
  light_mark_seams.rubber_segment = [](const D_POINT*, const D_POINT*) { ++seen.segments; };
  light_mark_seams.rubber_marker = [](const D_POINT*, int c1, int c2) { seen.marker = {c1, c2}; };
  // The spot is on by the default flags and the bulb is off with 0x01. This pair drives the colour
  // swap below: 252, 15 for the light that is on and 15, 252 for the one that is off.
  LIGHT_DATA spot = light(LIGHT_SPOT), bulb = light(LIGHT_POINT, {}, 0x01);
  light_mark_in_views(&spot, 5);
  EXPECT_EQ(seen.segments, 17);
  EXPECT_EQ(seen.marker, (std::vector<int>{100, 242, 240}));
  seen = {};
  light_mark_in_views(&bulb, 5);
  EXPECT_EQ(seen.segments, 0);
  light_rubber(&spot);
  // The count was cleared before the bulb was marked, and the bulb added no segments, so all 17
  // come from the spot's rubber band.
  EXPECT_EQ(seen.segments, 17);
  EXPECT_EQ(seen.marker, (std::vector<int>{252, 15}));
  light_rubber(&bulb);
  EXPECT_EQ(seen.marker, (std::vector<int>{15, 252}));
  // The seams are global. Left in place, these lambdas would run in later tests and check their
  // masks and colours against this test's values.
  light_mark_seams = {};
}

// The attribute stores have to exist before blk_create can define an attribute, and they are freed
// before the model goes, in the reverse order of SetUp.
class LampMarkers : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    blk_create_stores();
    attr_seams_install();
  }
  void TearDown() override {
    blk_free_stores();
    ModelTest::TearDown();
  }
};

// Each circle carrying the attribute turns into a point light, and the circle's own geometry
// supplies the light's position, direction and symbol size.
TEST_F(LampMarkers, ACircleWithLampsBecomesAPointLightOnOrOffByItsValue) {
  const std::int32_t lamps = blk_create("$Lamps", "", ATTR_NUMBER, 10, 3, ATTR_FLAG_LIST, nullptr);
  ASSERT_GT(lamps, 0);
  // A number attribute's value goes in as the number's bytes.
  const auto bytes = [](const double& x) { return reinterpret_cast<const char*>(&x); };
  static const double kZero = 0, kOne = 1, kMinusThree = -3;
  // Zero gives 0x20 and a value other than zero, even a negative one, gives 0x31, which is 0x20
  // together with the 0x11 of a light that is on. A circle without the attribute must get no light
  // record at all.
  struct Case {
    const double* value;  // null: no attribute
    std::uint16_t flags;
  } cases[] = {{&kZero, 0x20}, {&kOne, 0x31}, {&kMinusThree, 0x31}, {nullptr, 0}};
  std::vector<ENT_HEADER*> circles;
  for (const Case& c : cases) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{25, {0, 0, 2}, {1, 2, 3}};
    if (c.value) {
      ASSERT_TRUE(obj_set_attr(lamps, e, bytes(*c.value)));
    }
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    circles.push_back(e);
  }
  ENT_HEADER* line_with_lamp = line({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(obj_set_attr(lamps, line_with_lamp, bytes(kOne)));
  lst_append_in_slot(0, &scene_state.scene_objects, line_with_lamp);
  // Five objects are in the list, but the answer is 3: the circle without the attribute and the
  // line that has it are both passed over.
  EXPECT_EQ(lights_from_lamp_markers(&scene_state.scene_objects, 0, scene_state.scene_objects.first), 3);
  for (std::size_t i = 0; i < circles.size(); ++i) {
    const std::uint8_t* record = ext_get_rec120(circles[i]);
    if (!cases[i].value) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr) << *cases[i].value;
    LIGHT_DATA l;
    // The stored record is plain bytes, so it is copied into a LIGHT_DATA before light_get can
    // take the fields out.
    std::memcpy(l.record, record, 120);
    const LIGHT_FIELDS f = light_get(&l);
    EXPECT_EQ(f.kind, LIGHT_POINT);
    EXPECT_EQ(f.flags, cases[i].flags) << *cases[i].value;
    EXPECT_TRUE(near(f.position, {1, 2, 3}));
    // The circle's normal was given as (0, 0, 2), so the direction has been brought to unit
    // length. Position (1, 2, 3) is the circle's centre and symbol size 25 its radius.
    EXPECT_TRUE(near(f.direction, {0, 0, 1}));
    EXPECT_EQ(f.range, 20000);
    EXPECT_FLOAT_EQ(f.linear, 1.f / 20000);
    EXPECT_EQ(f.symbol_size, 25);
  }
  EXPECT_EQ(ext_get_rec120(line_with_lamp), nullptr);
}

}  // namespace
