// The light record: defaults, the editing arithmetic, the copy mask, the
// transform and frame, and what the back end receives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/app/seams.h"
#include "geom/model/o_light.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

// These tests work on the bare record and need no model tables, unlike the object tests at the
// end.
class LightTest : public geo_test::GeoTest {};

LIGHT_DATA made(int kind) {
  LIGHT_DATA l;
  // Fills the record with a pattern first, so that a field light_init forgets shows up as garbage
  // and does not pass for a zero default.
  std::memset(&l, 0xEE, sizeof l);
  light_init(&l, kind, nullptr, nullptr);
  return l;
}

TEST_F(LightTest, EveryKindStartsFromTheSameDefaults) {
  for (int kind : {LIGHT_POINT, LIGHT_SPOT, LIGHT_DIRECTIONAL}) {
    const LIGHT_DATA l = made(kind);
    const LIGHT_FIELDS f = light_get(&l);
    EXPECT_EQ(f.kind, kind);
    // The flags hold the on bit, 0x10, so a new light is on.
    EXPECT_EQ(f.flags, 0x11);
    EXPECT_TRUE(near(f.position, {0, 0, 0}));
    EXPECT_TRUE(near(f.direction, {1, 0, 0}));
    EXPECT_DOUBLE_EQ(f.cutoff, std::numbers::pi / 4);
    EXPECT_EQ(f.exponent, 0);
    EXPECT_EQ(f.range, 0);
    EXPECT_EQ(f.symbol_size, 50);
    EXPECT_EQ(f.constant, 1.f);
    EXPECT_EQ(f.linear, 0.f);
    EXPECT_EQ(f.quadratic, 0.f);
    EXPECT_EQ(f.extra, 0.f);
    EXPECT_EQ(f.diffuse, 0.8f);
    EXPECT_EQ(f.specular, 0.5f);
    EXPECT_EQ(f.ambient, 0.5f);
    EXPECT_EQ(f.ratio_complement, 0.f);
    EXPECT_EQ(f.diffuse_colour, 15);
    EXPECT_EQ(f.specular_colour, 15);
    EXPECT_EQ(f.ambient_colour, 15);
    EXPECT_EQ(f.reserved, 0);
  }
  LIGHT_DATA placed;
  const D_POINT p{1, 2, 3}, d{0, 0, -1};
  // Given pointers replace the default position and direction; the null ones in made() keep them.
  light_init(&placed, LIGHT_SPOT, &p, &d);
  EXPECT_TRUE(near(light_get(&placed).position, p));
  EXPECT_TRUE(near(light_get(&placed).direction, d));
}

// The record is a stored format, so the offsets are part of its contract. The double at offset 68
// is not on a multiple of 8, which is why values are copied out and not read through a cast
// pointer.
TEST_F(LightTest, TheFieldsSitAtTheirStoredOffsets) {
  LIGHT_DATA l = made(LIGHT_SPOT);
  double range;
  float diffuse;
  std::memcpy(&diffuse, l.record + 100, 4);
  EXPECT_EQ(diffuse, 0.8f);
  light_set_range(&l, 200);
  std::memcpy(&range, l.record + 68, 8);
  EXPECT_EQ(range, 200);
  EXPECT_EQ(l.record[2], 0x11);
  EXPECT_EQ(l.record[116], 15);
}

TEST_F(LightTest, RangeSetsTheAttenuation) {
  struct Case {
    // The linear term is 1 / range: 200 gives 0.005. The sign of the distance is dropped, and a
    // distance as small as 1e-12 counts as zero and gives a linear term of 0, which avoids a huge
    // quotient.
    double distance, range;
    float linear;
  } cases[] = {{0, 0, 0}, {200, 200, 0.005f}, {-200, 200, 0.005f}, {1e-12, 0, 0}, {1e6, 1e6, 1e-6f}};
  for (const Case& c : cases) {
    LIGHT_DATA l = made(LIGHT_POINT);
    light_set_range(&l, c.distance);
    const LIGHT_FIELDS f = light_get(&l);
    EXPECT_EQ(f.range, c.range) << c.distance;
    EXPECT_FLOAT_EQ(f.linear, c.linear) << c.distance;
    EXPECT_EQ(f.constant, 1.f);
    EXPECT_EQ(f.quadratic, 0.f);
  }
}

TEST_F(LightTest, DirectionIsNormalisedAndAZeroOneRefused) {
  LIGHT_DATA l = made(LIGHT_SPOT);
  const D_POINT zero{0, 0, 0}, v{0, 3, 4};
  // A refused call changes nothing, not even the range, although the last argument asks for it to
  // be set.
  EXPECT_EQ(light_set_direction(&l, &zero, 1), 0);
  EXPECT_TRUE(near(light_get(&l).direction, {1, 0, 0}));
  EXPECT_EQ(light_get(&l).range, 0);
  ASSERT_EQ(light_set_direction(&l, &v, 0), 1);
  EXPECT_TRUE(near(light_get(&l).direction, {0, 0.6, 0.8}));
  EXPECT_EQ(light_get(&l).range, 0);
  // With the last argument set, the length of the vector before normalising becomes the range: (0,
  // 3, 4) has length 5, so the linear term is 1 / 5 = 0.2.
  ASSERT_EQ(light_set_direction(&l, &v, 1), 1);
  EXPECT_EQ(light_get(&l).range, 5);
  EXPECT_FLOAT_EQ(light_get(&l).linear, 0.2f);
}

// Brightness and ratio in per cent: (diffuse, ambient, fixed flag and
// complement) before; the call; diffuse and ambient after.
TEST_F(LightTest, BrightnessAndRatioArithmetic) {
  // Full brightness is a total of 2 for diffuse plus ambient, and r = ambient / diffuse splits it:
  // diffuse = total / (1 + r), the rest ambient. At 60 % with r = 0.5 the total is 1.2, which
  // gives 0.8 and 0.4. Setting a ratio keeps the total instead and takes r = 1 - percent / 100, so
  // 100 % turns 0.8 + 0.5 into 1.3 and 0.
  struct Case {
    const char* what;
    float d, a;
    bool fixed;
    float complement;
    char call;  // 'b' brightness, 'r' ratio
    double percent;
    double d_after, a_after;
  } cases[] = {
      {"ratio 0 then full brightness", 0.8f, 0.5f, true, 1, 'b', 100, 1, 1},
      {"fixed 50 %: a = d / 2", 0.8f, 0.5f, true, 0.5f, 'b', 60, 0.8, 0.4},
      {"zero brightness", 0.8f, 0.5f, true, 0.5f, 'b', 0, 0, 0},
      {"negative brightness is zero", 0.8f, 0.5f, true, 0.5f, 'b', -30, 0, 0},
      {"brightness above 100 % stays at the total 2", 0.8f, 0.5f, true, 0.5f, 'b', 250, 2 / 1.5, 1 / 1.5},
      {"an unfixed ratio a / d is kept", 0.8f, 0.4f, false, 0, 'b', 30, 0.4, 0.2},
      {"a pure ambient light stays pure ambient", 0, 0.5f, false, 0, 'b', 100, 0, 2},
      {"a small diffuse keeps its large ratio", 0.0005f, 0.5f, false, 0, 'b', 50, 1 / 1001.0, 1000 / 1001.0},
      {"ratio 100 %: all diffuse", 0.8f, 0.5f, false, 0, 'r', 100, 1.3, 0},
      {"ratio 0 %: equal halves", 0.8f, 0.5f, false, 0, 'r', 0, 0.65, 0.65},
      {"ratio above 100 % is 100 %", 0.8f, 0.5f, false, 0, 'r', 180, 1.3, 0},
      {"ratio of a total above 2 keeps 2", 1.5f, 1.5f, false, 0, 'r', 50, 2 / 1.5, 1 / 1.5},
  };
  for (const Case& c : cases) {
    LIGHT_DATA l = made(LIGHT_POINT);
    LIGHT_FIELDS f = light_get(&l);
    f.diffuse = c.d, f.ambient = c.a, f.ratio_complement = c.complement;
    // With the flag set, the stored complement is used as r; without it, r comes from the two
    // intensities.
    if (c.fixed) f.flags |= LIGHT_FLAG_RATIO_FIXED;
    light_put(&l, f);
    if (c.call == 'b')
      light_set_brightness(&l, c.percent);
    else
      light_set_ratio(&l, c.percent);
    const LIGHT_FIELDS g = light_get(&l);
    EXPECT_NEAR(g.diffuse, c.d_after, 1e-6) << c.what;
    EXPECT_NEAR(g.ambient, c.a_after, 1e-6) << c.what;
    // Setting a ratio also fixes it, so later brightness changes use the stored value. Reading it
    // back gives the percentage after clamping to 0..100.
    if (c.call == 'r') {
      EXPECT_TRUE(g.flags & LIGHT_FLAG_RATIO_FIXED) << c.what;
      EXPECT_NEAR(light_get_ratio(&l), std::clamp(c.percent, 0.0, 100.0), 1e-4) << c.what;
    }
  }
}

TEST_F(LightTest, ReadingsInPerCent) {
  // Brightness is the total as a share of 2: 0.8 + 0.5 = 1.3 reads as 65 %. Totals above 2 read as
  // 100 %.
  struct Case {
    float d, a;
    bool fixed;
    float complement;
    double brightness, ratio;
  } cases[] = {
      {0.8f, 0.5f, false, 0, 65, 62.5},       // a / d
      {0.0005f, 0.5f, false, 0, 25.025, 50},  // a × 100 below 0.001 diffuse
      {1.5f, 1.5f, false, 0, 100, 100},       // the total is capped at 2
      {0.8f, 0.4f, true, 0.25f, 60, 75},      // (1 - complement) × 100
  };
  for (const Case& c : cases) {
    LIGHT_DATA l = made(LIGHT_POINT);
    LIGHT_FIELDS f = light_get(&l);
    f.diffuse = c.d, f.ambient = c.a, f.ratio_complement = c.complement;
    if (c.fixed) f.flags |= LIGHT_FLAG_RATIO_FIXED;
    light_put(&l, f);
    EXPECT_NEAR(light_get_brightness(&l), c.brightness, 1e-4) << c.d << ' ' << c.a;
    EXPECT_NEAR(light_get_ratio(&l), c.ratio, 1e-4) << c.d << ' ' << c.a;
  }
}

TEST_F(LightTest, SpecularIsClampedToAWholeIntensity) {
  // Values outside 0..100 are clamped when stored, so reading back gives the clamped percentage
  // and not the one passed in.
  for (auto [percent, stored] : {std::pair{0.0, 0.f}, {40.0, 0.4f}, {100.0, 1.f}, {150.0, 1.f}, {-5.0, 0.f}}) {
    LIGHT_DATA l = made(LIGHT_POINT);
    light_set_specular(&l, percent);
    EXPECT_FLOAT_EQ(light_get(&l).specular, stored) << percent;
    EXPECT_NEAR(light_get_specular(&l), stored * 100.0, 1e-4);
  }
}

TEST_F(LightTest, CopyTakesOnlyTheMaskedFields) {
  LIGHT_DATA source = made(LIGHT_SPOT);
  LIGHT_FIELDS s = light_get(&source);
  s.flags = 0x01;  // off
  s.position = {5, 6, 7};
  // Set in the source but left out of the mask, so the target must keep its default cutoff.
  s.cutoff = 0.3;
  s.diffuse_colour = 4;
  s.range = 100;
  light_put(&source, s);
  LIGHT_DATA target = made(LIGHT_POINT);
  // The range goes through its setter and not as a bare number, so the target's linear term
  // follows it even though the source record was filled directly.
  light_copy_fields(&target, LIGHT_COPY_POSITION | LIGHT_COPY_ON | LIGHT_COPY_DIFFUSE_COLOUR | LIGHT_COPY_RANGE, &source);
  const LIGHT_FIELDS t = light_get(&target);
  EXPECT_EQ(t.kind, LIGHT_POINT);
  EXPECT_EQ(t.flags, 0x01);  // the on bit alone went
  EXPECT_TRUE(near(t.position, {5, 6, 7}));
  EXPECT_DOUBLE_EQ(t.cutoff, std::numbers::pi / 4);
  EXPECT_EQ(t.diffuse_colour, 4);
  EXPECT_EQ(t.range, 100);
  EXPECT_FLOAT_EQ(t.linear, 0.01f);  // through the range rule
}

TEST_F(LightTest, TransformMovesThePositionAndTurnsTheDirection) {
  MAT4 m;
  mat4_identity(&m);
  // A positive axis number takes degrees. The turn comes before the shift: (1, 0, 0) goes to (0,
  // 1, 0) and then to (10, 1, 0).
  mat4_rotate_axis(&m, 3, 90.0);
  const D_POINT shift{10, 0, 0};
  mat4_translate(&m, &shift);
  const D_POINT p{1, 0, 0};
  for (int kind : {LIGHT_POINT, LIGHT_SPOT}) {
    LIGHT_DATA l = made(kind);
    light_set_position(&l, &p);
    light_transform(&l, &m);
    EXPECT_TRUE(near(light_get(&l).position, {10, 1, 0}, 1e-12));
    // A direction is turned but not shifted. A point light's direction is left alone by the
    // transform, while its position moves like the others.
    EXPECT_TRUE(near(light_get(&l).direction, kind == LIGHT_POINT ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0}, 1e-12));
  }
  // A matrix that flattens the direction leaves (1, 0, 0).
  MAT4 flat;
  mat4_identity(&flat);
  // Scaling z by 0 takes (0, 0, -1) to a zero vector, which cannot be normalised, so the default
  // direction takes its place.
  mat4_scale_axis(&flat, 3, 0);
  LIGHT_DATA l = made(LIGHT_DIRECTIONAL);
  const D_POINT down{0, 0, -1};
  light_set_direction(&l, &down, 0);
  light_transform(&l, &flat);
  EXPECT_TRUE(near(light_get(&l).direction, {1, 0, 0}));
}

TEST_F(LightTest, TheFrameSitsAtThePositionAlongTheDirection) {
  LIGHT_DATA l = made(LIGHT_SPOT);
  const D_POINT p{1, 2, 3}, d{0, -1, 0};
  light_set_position(&l, &p);
  light_set_direction(&l, &d, 0);
  MAT4 frame;
  light_frame(&l, &frame);
  D_POINT z{0, 0, 1}, origin{0, 0, 0}, out;
  // The frame's z axis is the light's direction and its origin the position. The mirror check
  // makes sure that the other two axes complete a right-handed frame.
  mat4_xform_vector(&frame, &z, &out);
  EXPECT_TRUE(near(out, d, 1e-12));
  mat4_xform_point(&frame, &origin, &out);
  EXPECT_TRUE(near(out, p));
  EXPECT_FALSE(mat4_is_mirror(&frame));
  // A point light's frame is moved but not turned: x stays x, where aligning z with the default
  // direction would have changed it.
  l = made(LIGHT_POINT);
  light_set_position(&l, &p);
  light_frame(&l, &frame);
  const D_POINT x{1, 0, 0};
  mat4_xform_vector(&frame, &x, &out);
  EXPECT_TRUE(near(out, x));
}

// A zero direction (a copied or loaded record) frames along the default one.
TEST_F(LightTest, AZeroDirectionFramesAlongTheDefault) {
  LIGHT_DATA l = made(LIGHT_SPOT);
  LIGHT_FIELDS f = light_get(&l);
  f.direction = {0, 0, 0};
  // Writing the fields directly bypasses the refusal in light_set_direction, which is how a record
  // can come to hold a zero direction.
  light_put(&l, f);
  MAT4 frame;
  light_frame(&l, &frame);
  // Dividing by the zero length would put NaN into the matrix, and this looks at every entry for
  // it.
  for (double v : frame.m) EXPECT_TRUE(std::isfinite(v));
  const D_POINT z{0, 0, 1};
  D_POINT out;
  mat4_xform_vector(&frame, &z, &out);
  EXPECT_TRUE(near(out, {1, 0, 0}, 1e-12));
  EXPECT_FALSE(mat4_is_mirror(&frame));
}

TEST_F(LightTest, TheBackEndGetsScaledPaletteColours) {
  const auto saved = app_seams.pal_index_to_rgb;
  // Index 4 sets the low byte alone and every other index gives white. The checks below thus show
  // that the low byte becomes the first component.
  app_seams.pal_index_to_rgb = [](int index) -> std::uint32_t { return index == 4 ? 0x0000FFu : 0xFFFFFFu; };
  LIGHT_DATA l = made(LIGHT_SPOT);
  LIGHT_FIELDS f = light_get(&l);
  f.diffuse_colour = 4;
  f.range = 10;
  f.extra = 2.5f;
  light_put(&l, f);
  LIGHT_BACKEND b;
  light_to_backend(&l, &b);
  // The seam is shared by the whole program, so the saved function goes back as soon as the
  // conversion is done.
  app_seams.pal_index_to_rgb = saved;
  EXPECT_EQ(b.kind, LIGHT_SPOT);
  // Each colour component is the palette value scaled to 0..1 and multiplied by the intensity: 255
  // / 255 * 0.8 = 0.8 for diffuse, and white times 0.5 for specular. The fourth component stays 1.
  EXPECT_FLOAT_EQ(b.diffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(b.diffuse[1], 0);
  EXPECT_FLOAT_EQ(b.diffuse[3], 1);
  EXPECT_FLOAT_EQ(b.specular[2], 0.5f);
  // The back end receives the range times 50: 10 * 50 = 500.
  EXPECT_FLOAT_EQ(b.range50, 500);
  EXPECT_FLOAT_EQ(b.extra, 2.5f);
  EXPECT_FLOAT_EQ(b.cutoff, static_cast<float>(std::numbers::pi / 4));
  EXPECT_EQ(b.flags, 0x11u);
}

// The method table's rows of a Light object: its frame and its transform.
class LightObjectTest : public ModelTest {};

TEST_F(LightObjectTest, TheLightTypeHasItsFrameAndTransformRows) {
  ENT_HEADER* e = obj_alloc(OT_LIGHT);
  const D_POINT p{4, 0, 0}, d{0, 0, 2};
  light_init(ent_data_as<LIGHT_DATA>(e), LIGHT_SPOT, &p, nullptr);
  // The direction (0, 0, 2) is stored with unit length, which is why the frame's z axis below has
  // 1 and not 2.
  light_set_direction(ent_data_as<LIGHT_DATA>(e), &d, 0);
  MAT4 frame;
  int mirror = -1;
  ASSERT_EQ(omod_object_frame(e, &frame, &mirror), 1);
  // Element 3 holds the x of the origin and element 10 the z of the z axis, so the translation
  // sits at the end of each row.
  EXPECT_EQ(frame[3], 4);
  EXPECT_EQ(frame[10], 1);
  const MAT4 m = model_test::shifted(0, 5, 0);
  // The call gets the type and the bare data instead of the object, and the light's transform row
  // then moves (4, 0, 0) by 5 along y.
  omod_call_transform(OT_LIGHT, ent_data(e), &m);
  EXPECT_TRUE(near(light_get(ent_data_as<LIGHT_DATA>(e)).position, {4, 5, 0}));
  obj_destroy(e, nullptr);
}

}  // namespace
