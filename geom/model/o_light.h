// The light record (LIGHT_DATA, 120 stored bytes): its fields, defaults and
// editing rules, its frame and transform, and the light as the drawing back
// end takes it. Pure operations on the record; the scene's light set and the
// symbol's drawing live with the drawing layer.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_types.h"

enum : std::int16_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };
// Bits of the flags word.
enum : std::uint16_t {
  LIGHT_FLAG_CREATED = 0x01,
  LIGHT_FLAG_ON = 0x10,
  LIGHT_FLAG_LAMP = 0x20,
  LIGHT_FLAG_RATIO_FIXED = 0x40,
};
// The most diffuse + ambient intensity a light gives.
constexpr double LIGHT_MAX_TOTAL = 2.0;

// The record's fields, decoded (little-endian on every host we build for).
struct LIGHT_FIELDS {
  std::int16_t kind;
  std::uint16_t flags;
  D_POINT position;
  D_POINT direction;
  double cutoff;    // radians
  double exponent;
  double range;     // 0 unlimited
  double symbol_size;
  float constant, linear, quadratic;
  float extra;      // handed to the back end unchanged
  float diffuse, specular, ambient;
  float ratio_complement;
  std::uint8_t diffuse_colour, specular_colour, ambient_colour, reserved;
};

LIGHT_FIELDS light_get(const LIGHT_DATA* light);
void light_put(LIGHT_DATA* light, const LIGHT_FIELDS& fields);

// Every field to its default; position and direction when given.
void light_init(LIGHT_DATA* light, int kind, const D_POINT* position, const D_POINT* direction);
void light_set_position(LIGHT_DATA* light, const D_POINT* point);
// 0 (record unchanged) for a vector shorter than the length tolerance; with
// also_range the vector's length becomes the range.
int light_set_direction(LIGHT_DATA* light, const D_POINT* vector, int also_range);
void light_set_range(LIGHT_DATA* light, double distance);
// Percentages.
double light_get_brightness(const LIGHT_DATA* light);
double light_get_ratio(const LIGHT_DATA* light);
void light_set_brightness(LIGHT_DATA* light, double percent);
void light_set_ratio(LIGHT_DATA* light, double percent);
double light_get_specular(const LIGHT_DATA* light);
void light_set_specular(LIGHT_DATA* light, double percent);

// Field mask of light_copy_fields.
enum : std::uint32_t {
  LIGHT_COPY_KIND = 0x1,
  LIGHT_COPY_FLAGS = 0x2,
  LIGHT_COPY_POSITION = 0x4,
  LIGHT_COPY_DIRECTION = 0x8,
  LIGHT_COPY_CUTOFF = 0x10,
  LIGHT_COPY_EXPONENT = 0x20,
  LIGHT_COPY_RANGE = 0x40,
  LIGHT_COPY_SYMBOL = 0x80,
  LIGHT_COPY_CONSTANT = 0x100,
  LIGHT_COPY_LINEAR = 0x200,
  LIGHT_COPY_QUADRATIC = 0x400,
  LIGHT_COPY_EXTRA = 0x800,
  LIGHT_COPY_DIFFUSE = 0x1000,
  LIGHT_COPY_SPECULAR = 0x2000,
  LIGHT_COPY_AMBIENT = 0x4000,
  LIGHT_COPY_DIFFUSE_COLOUR = 0x8000,
  LIGHT_COPY_SPECULAR_COLOUR = 0x10000,
  LIGHT_COPY_AMBIENT_COLOUR = 0x20000,
  LIGHT_COPY_ON = 0x40000,
  LIGHT_COPY_RATIO = 0x80000,
  LIGHT_COPY_BRIGHTNESS = 0x100000,
};
void light_copy_fields(LIGHT_DATA* target, std::uint32_t mask, const LIGHT_DATA* source);

// The position as a point; unless a point light, the direction as a vector,
// renormalised, (1, 0, 0) when it vanishes.
void light_transform(LIGHT_DATA* light, const MAT4* m);
// The light's own frame: at the position for a point light, else with z
// along the direction.
void light_frame(const LIGHT_DATA* light, MAT4* frame);
// A frame with its origin at p and its z axis along the unit vector z.
void light_frame_along(const D_POINT* p, const D_POINT* z, MAT4* frame);

// The light as the drawing back end takes it.
struct LIGHT_BACKEND {
  std::int32_t kind;
  float diffuse[4], specular[4], ambient[4];
  float position[3], direction[3];
  float range50, exponent, constant, linear, quadratic, extra, cutoff;
  std::uint32_t flags;
};
// Colours through the palette seam of the core (white without it).
void light_to_backend(const LIGHT_DATA* light, LIGHT_BACKEND* out);

// The Light type's frame row.
int omod_frame_light(ENT_HEADER* object, MAT4* frame);
