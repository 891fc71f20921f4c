/*
 * Keeps a light as a flat byte record and derives everything else from it. light_get unpacks the
 * record into LIGHT_FIELDS and light_put packs it again; most setters read, change and write back
 * through this pair. Brightness is the sum of diffuse and ambient, and the ratio setting decides
 * how that sum is split, so their setters rewrite the same two fields. The frame and the backend
 * form are computed from the unpacked fields.
 */
#include "geom/model/o_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/app/seams.h"

namespace {

// Copies instead of casting, because the record places doubles at offsets such as 4 and 52 that
// are not multiples of 8. The offset is not checked, so it must lie inside the record.
template <typename T>
T field_at(const std::uint8_t* r, int at) {
  T v;
  std::memcpy(&v, r + at, sizeof v);
  return v;
}
template <typename T>
void field_put(std::uint8_t* r, int at, T v) {
  std::memcpy(r + at, &v, sizeof v);
}

double length_of(const D_POINT& v) { return std::sqrt(vec3_dot(&v, &v)); }

// Redistributes the new total of diffuse + ambient as ambient = f × diffuse.
void spread_total(LIGHT_FIELDS& f, double total, double share) {
  // diffuse + share × diffuse = total, hence the division by share + 1. A total of 0.9 with share
  // 0.5 gives diffuse 0.6 and ambient 0.3 when the cap is not lower.
  const double d = std::min(LIGHT_MAX_TOTAL, total) / (share + 1);
  f.diffuse = static_cast<float>(d);
  f.ambient = static_cast<float>(share * d);
}

}  // namespace

// The offsets are the record's layout, packed without gaps: a point takes 24 bytes, so the
// position at 4 is followed by the direction at 28 and the cutoff at 52. light_put must use the
// same offsets and types.
LIGHT_FIELDS light_get(const LIGHT_DATA* light) {
  const std::uint8_t* r = light->record;
  LIGHT_FIELDS f;
  f.kind = field_at<std::int16_t>(r, 0);
  f.flags = field_at<std::uint16_t>(r, 2);
  f.position = field_at<D_POINT>(r, 4);
  f.direction = field_at<D_POINT>(r, 28);
  f.cutoff = field_at<double>(r, 52);
  f.exponent = field_at<double>(r, 60);
  f.range = field_at<double>(r, 68);
  f.symbol_size = field_at<double>(r, 76);
  f.constant = field_at<float>(r, 84);
  f.linear = field_at<float>(r, 88);
  f.quadratic = field_at<float>(r, 92);
  f.extra = field_at<float>(r, 96);
  f.diffuse = field_at<float>(r, 100);
  f.specular = field_at<float>(r, 104);
  f.ambient = field_at<float>(r, 108);
  f.ratio_complement = field_at<float>(r, 112);
  f.diffuse_colour = r[116];
  f.specular_colour = r[117];
  f.ambient_colour = r[118];
  f.reserved = r[119];
  return f;
}

void light_put(LIGHT_DATA* light, const LIGHT_FIELDS& f) {
  std::uint8_t* r = light->record;
  field_put(r, 0, f.kind);
  field_put(r, 2, f.flags);
  field_put(r, 4, f.position);
  field_put(r, 28, f.direction);
  field_put(r, 52, f.cutoff);
  field_put(r, 60, f.exponent);
  field_put(r, 68, f.range);
  field_put(r, 76, f.symbol_size);
  field_put(r, 84, f.constant);
  field_put(r, 88, f.linear);
  field_put(r, 92, f.quadratic);
  field_put(r, 96, f.extra);
  field_put(r, 100, f.diffuse);
  field_put(r, 104, f.specular);
  field_put(r, 108, f.ambient);
  field_put(r, 112, f.ratio_complement);
  r[116] = f.diffuse_colour;
  r[117] = f.specular_colour;
  r[118] = f.ambient_colour;
  r[119] = f.reserved;
}

void light_init(LIGHT_DATA* light, int kind, const D_POINT* position, const D_POINT* direction) {
  // Fields not set below stay zero, among them the range and the linear term, which
  // light_set_range also pairs as no falloff with distance.
  LIGHT_FIELDS f{};
  f.kind = static_cast<std::int16_t>(kind);
  f.flags = LIGHT_FLAG_CREATED | LIGHT_FLAG_ON;
  f.position = position ? *position : D_POINT{0, 0, 0};
  f.direction = direction ? *direction : D_POINT{1, 0, 0};
  f.cutoff = std::numbers::pi / 4;
  f.symbol_size = 50;
  f.constant = 1;
  f.diffuse = 0.8f;
  f.specular = 0.5f;
  f.ambient = 0.5f;
  f.diffuse_colour = f.specular_colour = f.ambient_colour = 15;
  light_put(light, f);
}

void light_set_position(LIGHT_DATA* light, const D_POINT* point) { field_put(light->record, 4, *point); }

int light_set_direction(LIGHT_DATA* light, const D_POINT* vector, int also_range) {
  const double length = length_of(*vector);
  // Written as a negated comparison so that a NaN length is refused too; the record is then
  // unchanged.
  if (!(length >= geo_tolerance)) return 0;
  field_put(light->record, 28, D_POINT{vector->x / length, vector->y / length, vector->z / length});
  // The range is the length before normalizing: the vector (3, 0, 4) gives the direction (0.6, 0,
  // 0.8) and a range of 5.
  if (also_range) light_set_range(light, length);
  return 1;
}

void light_set_range(LIGHT_DATA* light, double distance) {
  LIGHT_FIELDS f = light_get(light);
  // The sign is dropped, and a distance below the tolerance becomes 0, which keeps the division
  // below from blowing up. A range of 5 gives a linear term of 0.2, so constant + linear ×
  // distance reaches 2 at the range.
  f.range = std::fabs(distance) < geo_tolerance ? 0 : std::fabs(distance);
  f.constant = 1;
  f.linear = f.range == 0 ? 0 : static_cast<float>(1 / f.range);
  f.quadratic = 0;
  light_put(light, f);
}

double light_get_brightness(const LIGHT_DATA* light) {
  const LIGHT_FIELDS f = light_get(light);
  return std::min(static_cast<double>(f.diffuse) + f.ambient, LIGHT_MAX_TOTAL) * 100 / LIGHT_MAX_TOTAL;
}

double light_get_ratio(const LIGHT_DATA* light) {
  const LIGHT_FIELDS f = light_get(light);
  // A fixed ratio is read from its stored complement, not from the two intensities: 0.25 gives 75
  // percent.
  if (f.flags & LIGHT_FLAG_RATIO_FIXED) return (1 - static_cast<double>(f.ratio_complement)) * 100;
  // With almost no diffuse the quotient would explode, so the ambient intensity itself serves as
  // the ratio.
  if (f.diffuse < 0.001f) return static_cast<double>(f.ambient) * 100;
  return static_cast<double>(f.ambient) / f.diffuse * 100;
}

void light_set_brightness(LIGHT_DATA* light, double percent) {
  LIGHT_FIELDS f = light_get(light);
  // A negative percentage counts as 0; the upper limit is applied where the total is split.
  const double total = std::max(0.0, LIGHT_MAX_TOTAL * percent / 100);
  // A fixed ratio r keeps ambient = (1 - r) × diffuse; without one ambient /
  // diffuse stays, and a light without diffuse stays without it.
  if (f.flags & LIGHT_FLAG_RATIO_FIXED) {
    spread_total(f, total, 1 - light_get_ratio(light) / 100);
  } else if (f.diffuse <= 0 && f.ambient > 0) {
    f.diffuse = 0;
    f.ambient = static_cast<float>(std::min(LIGHT_MAX_TOTAL, total));
  } else {
    // When both intensities are 0 there is no ratio left to keep, so the whole new total goes to
    // diffuse.
    spread_total(f, total, f.diffuse > 0 ? static_cast<double>(f.ambient) / f.diffuse : 0);
  }
  light_put(light, f);
}

void light_set_ratio(LIGHT_DATA* light, double percent) {
  LIGHT_FIELDS f = light_get(light);
  const double t = std::clamp(percent / 100, 0.0, 1.0);
  f.flags |= LIGHT_FLAG_RATIO_FIXED;
  f.ratio_complement = static_cast<float>(1 - t);
  // The total stays while its split changes: s + (1 - t) × s = total, so s = total / (2 - t). With
  // t = 0.5 a total of 0.9 becomes diffuse 0.6 and ambient 0.3. The clamp on t keeps the divisor
  // between 1 and 2.
  const double s = std::min(LIGHT_MAX_TOTAL, static_cast<double>(f.diffuse) + f.ambient) / (2 - t);
  f.diffuse = static_cast<float>(s);
  f.ambient = static_cast<float>((1 - t) * s);
  light_put(light, f);
}

double light_get_specular(const LIGHT_DATA* light) { return static_cast<double>(light_get(light).specular) * 100; }

void light_set_specular(LIGHT_DATA* light, double percent) {
  LIGHT_FIELDS f = light_get(light);
  f.specular = static_cast<float>(std::clamp(percent / 100, 0.0, 1.0));
  light_put(light, f);
}

void light_copy_fields(LIGHT_DATA* target, std::uint32_t mask, const LIGHT_DATA* source) {
  const LIGHT_FIELDS s = light_get(source);
  LIGHT_FIELDS t = light_get(target);
  if (mask & LIGHT_COPY_KIND) t.kind = s.kind;
  if (mask & LIGHT_COPY_FLAGS) t.flags = s.flags;
  // Replaces the on bit alone and keeps the target's other flags.
  if (mask & LIGHT_COPY_ON) t.flags = static_cast<std::uint16_t>((t.flags & ~LIGHT_FLAG_ON) | (s.flags & LIGHT_FLAG_ON));
  if (mask & LIGHT_COPY_POSITION) t.position = s.position;
  if (mask & LIGHT_COPY_DIRECTION) t.direction = s.direction;
  if (mask & LIGHT_COPY_CUTOFF) t.cutoff = s.cutoff;
  if (mask & LIGHT_COPY_EXPONENT) t.exponent = s.exponent;
  if (mask & LIGHT_COPY_SYMBOL) t.symbol_size = s.symbol_size;
  if (mask & LIGHT_COPY_CONSTANT) t.constant = s.constant;
  if (mask & LIGHT_COPY_LINEAR) t.linear = s.linear;
  if (mask & LIGHT_COPY_QUADRATIC) t.quadratic = s.quadratic;
  if (mask & LIGHT_COPY_EXTRA) t.extra = s.extra;
  if (mask & LIGHT_COPY_DIFFUSE) t.diffuse = s.diffuse;
  if (mask & LIGHT_COPY_SPECULAR) t.specular = s.specular;
  if (mask & LIGHT_COPY_AMBIENT) t.ambient = s.ambient;
  if (mask & LIGHT_COPY_DIFFUSE_COLOUR) t.diffuse_colour = s.diffuse_colour;
  if (mask & LIGHT_COPY_SPECULAR_COLOUR) t.specular_colour = s.specular_colour;
  if (mask & LIGHT_COPY_AMBIENT_COLOUR) t.ambient_colour = s.ambient_colour;
  // Written before the setters below run, since they read the target's record afresh; a later
  // write of t would undo their work.
  light_put(target, t);
  // These three go through their rules, which read the fields copied above.
  if (mask & LIGHT_COPY_RANGE) light_set_range(target, s.range);
  // Ratio comes before brightness: it marks the ratio as fixed and keeps the total, and the
  // brightness setter then changes the total while keeping that ratio.
  if (mask & LIGHT_COPY_RATIO) light_set_ratio(target, light_get_ratio(source));
  if (mask & LIGHT_COPY_BRIGHTNESS) light_set_brightness(target, light_get_brightness(source));
}

void light_transform(LIGHT_DATA* light, const MAT4* m) {
  LIGHT_FIELDS f = light_get(light);
  mat4_xform_point(m, &f.position, &f.position);
  // A point light's direction is left as stored.
  if (f.kind != LIGHT_POINT) {
    D_POINT d;
    mat4_xform_vector(m, &f.direction, &d);
    const double length = length_of(d);
    f.direction = length < geo_tolerance || !std::isfinite(length) ? D_POINT{1, 0, 0}
                                                                   : D_POINT{d.x / length, d.y / length, d.z / length};
  }
  light_put(light, f);
}

void light_frame_along(const D_POINT* p, const D_POINT* along, MAT4* frame) {
  // A zero direction has no frame: it takes the default one.
  static constexpr D_POINT kDefault{1, 0, 0};
  const double length = length_of(*along);
  // The direction becomes the third column at its own length, so the caller must pass a unit
  // vector to get unit axes.
  const D_POINT* z = length >= geo_tolerance && std::isfinite(length) ? along : &kDefault;
  // x: the unit axis least along z, made square to it; y completes the frame.
  const D_POINT axis = std::fabs(z->x) <= std::fabs(z->y) && std::fabs(z->x) <= std::fabs(z->z) ? D_POINT{1, 0, 0}
                       : std::fabs(z->y) <= std::fabs(z->z)                                        ? D_POINT{0, 1, 0}
                                                                                                   : D_POINT{0, 0, 1};
  D_POINT y, x;
  // Crossing with the axis least along z keeps the product well away from zero, so the division by
  // its length holds. For z = (0, 0, 1) the axis is (1, 0, 0), y becomes (0, 1, 0) and x becomes
  // (1, 0, 0).
  vec3_cross(z, &axis, &y);
  const double ly = length_of(y);
  y = {y.x / ly, y.y / ly, y.z / ly};
  vec3_cross(&y, z, &x);
  mat4_identity(frame);
  const D_POINT* columns[3] = {&x, &y, z};
  // The axes fill the first three columns and the origin the fourth, elements 3, 7 and 11.
  for (int c = 0; c < 3; ++c) {
    (*frame)[c] = columns[c]->x;
    (*frame)[4 + c] = columns[c]->y;
    (*frame)[8 + c] = columns[c]->z;
  }
  (*frame)[3] = p->x;
  (*frame)[7] = p->y;
  (*frame)[11] = p->z;
}

void light_frame(const LIGHT_DATA* light, MAT4* frame) {
  const LIGHT_FIELDS f = light_get(light);
  // A point light shines without a direction, so its frame is the world axes moved to its
  // position.
  if (f.kind == LIGHT_POINT) {
    mat4_identity(frame);
    mat4_translate(frame, &f.position);
    return;
  }
  light_frame_along(&f.position, &f.direction, frame);
}

void light_to_backend(const LIGHT_DATA* light, LIGHT_BACKEND* out) {
  const LIGHT_FIELDS f = light_get(light);
  *out = LIGHT_BACKEND{};
  out->kind = f.kind;
  // Turns a palette index into colour components scaled by the intensity, the lowest byte first;
  // without a palette hook the colour is white. Full white at intensity 0.5 gives 0.5 three times,
  // while the fourth component stays 1.
  const auto colour = [](std::uint8_t index, float intensity, float rgba[4]) {
    const std::uint32_t rgb = app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(index) : 0xFFFFFFu;
    for (int i = 0; i < 3; ++i) rgba[i] = static_cast<float>((rgb >> (8 * i)) & 0xFF) / 255.f * intensity;
    rgba[3] = 1;
  };
  colour(f.diffuse_colour, f.diffuse, out->diffuse);
  colour(f.specular_colour, f.specular, out->specular);
  colour(f.ambient_colour, f.ambient, out->ambient);
  vec3_to_float(&f.position, out->position);
  vec3_to_float(&f.direction, out->direction);
  out->range50 = static_cast<float>(f.range * 50);
  out->exponent = static_cast<float>(f.exponent);
  out->constant = f.constant;
  out->linear = f.linear;
  out->quadratic = f.quadratic;
  out->extra = f.extra;
  out->cutoff = static_cast<float>(f.cutoff);
  out->flags = f.flags;
}

// Answers 1 for every light, since light_frame_along falls back to a default direction when the
// stored one is unusable.
int omod_frame_light(ENT_HEADER* object, MAT4* frame) {
  light_frame(ent_data_as<LIGHT_DATA>(object), frame);
  return 1;
}
