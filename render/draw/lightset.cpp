#include "render/draw/lightset.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "core/alloc/alloc.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "render/ops/render_hooks.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

static LIGHT_SET* light_set = nullptr;

LIGHT_SET* lightset_get() { return light_set; }

LIGHT_MARK_SEAMS light_mark_seams;

namespace {

void make_symbol(LIGHT_SET& s) {
  s.symbol_points[0] = {0, 0, 0};
  s.symbol_points[1] = {0, 0, 1};
  for (int i = 0; i < 12; ++i) {
    const double a = i * std::numbers::pi / 6;
    s.symbol_points[2 + i] = {std::cos(a), std::sin(a), 1};
  }
  // The axis, four rays from the apex to the rim, the rim's twelve chords.
  int n = 0;
  s.symbol_from[n] = 0, s.symbol_to[n++] = 1;
  for (int i = 0; i < 4; ++i) s.symbol_from[n] = 0, s.symbol_to[n++] = static_cast<std::uint8_t>(2 + 3 * i);
  for (int i = 0; i < 12; ++i)
    s.symbol_from[n] = static_cast<std::uint8_t>(2 + i), s.symbol_to[n++] = static_cast<std::uint8_t>(2 + (i + 1) % 12);
}

void make_headlight(LIGHT_BACKEND& l) {
  l = LIGHT_BACKEND{};
  l.kind = LIGHT_DIRECTIONAL;
  for (int i = 0; i < 3; ++i) {
    l.diffuse[i] = 0.5f;
    l.specular[i] = l.ambient[i] = 0.2f;
  }
  l.diffuse[3] = l.specular[3] = l.ambient[3] = 1;
  l.position[2] = 1;
  l.direction[2] = -1;
  l.range50 = 10000000.f;
  l.constant = 1;
  l.cutoff = static_cast<float>(std::numbers::pi);
  l.flags = LIGHT_FLAG_ON;
}

}  // namespace

int lightset_create() {
  if (light_set) return 1;
  light_set = new LIGHT_SET;
  make_symbol(*light_set);
  make_headlight(light_set->headlight);
  return 1;
}

void lightset_destroy() {
  delete light_set;
  light_set = nullptr;
}

void lightset_clear() {
  if (!light_set) return;
  light_set->table.clear();
  light_set->headlight_used = 0;
}

int lightset_add(const LIGHT_DATA* light) {
  if (!light_set) return 0;
  LIGHT_BACKEND b;
  light_to_backend(light, &b);
  light_set->table.push_back(b);
  return static_cast<int>(light_set->table.size());
}

const LIGHT_BACKEND* lightset_get(int number) {
  if (!light_set || number < 1 || number > static_cast<int>(light_set->table.size())) return nullptr;
  return &light_set->table[static_cast<std::size_t>(number - 1)];
}

int lightset_collect(LIGHT_BACKEND* out, int capacity, std::uint32_t mask) {
  if (!light_set || capacity <= 0) return 0;
  LIGHT_SET& s = *light_set;
  int n = 0;
  for (const auto* list : {&s.table, &s.editing})
    for (const LIGHT_BACKEND& l : *list)
      if ((l.flags & mask) && n < capacity) out[n++] = l;
  s.headlight_used = n == 0;
  if (n == 0) {
    out[n++] = s.headlight;
    s.ambient = s.fallback_ambient;
  } else {
    s.ambient = s.ambient_override ? s.ambient_override : s.global_ambient;
  }
  return n;
}

void lightset_set_viewer(const D_POINT* eye, const D_POINT* direction) {
  if (!light_set) return;
  if (eye) vec3_to_float(eye, light_set->headlight.position);
  if (direction) vec3_to_float(direction, light_set->headlight.direction);
}

int lightset_collect_gl(GL_LIGHT* out, int capacity, int flag, const D_POINT* position, const D_POINT* direction,
                        float ambient[4]) {
  lightset_set_viewer(position, direction);
  LIGHT_BACKEND lights[8];
  const int n = lightset_collect(lights, std::min(capacity, 8), static_cast<std::uint32_t>(flag));
  for (int i = 0; i < n; ++i) {
    const LIGHT_BACKEND& l = lights[i];
    GL_LIGHT& g = out[i];
    g = GL_LIGHT{};
    g.type = l.kind;
    std::memcpy(g.diffuse, l.diffuse, sizeof g.diffuse);
    std::memcpy(g.specular, l.specular, sizeof g.specular);
    std::memcpy(g.ambient, l.ambient, sizeof g.ambient);
    std::memcpy(g.position, l.position, sizeof g.position);
    std::memcpy(g.direction, l.direction, sizeof g.direction);
    if (l.kind == LIGHT_DIRECTIONAL) {
      // Sunlight is never attenuated.
      g.constant = 1;
    } else {
      g.constant = l.constant, g.linear = l.linear, g.quadratic = l.quadratic;
      g.spot_angle = l.kind == LIGHT_SPOT ? l.cutoff : static_cast<float>(std::numbers::pi);
      g.spot_exponent = l.kind == LIGHT_SPOT ? l.exponent : 0;
    }
  }
  if (light_set) std::memcpy(ambient, light_set->ambient, 4 * sizeof(float));
  return n;
}

int light_symbol(const LIGHT_DATA* light, LightSegmentFn segment, void* user) {
  const LIGHT_FIELDS f = light_get(light);
  if (f.kind == LIGHT_POINT || !(f.symbol_size > 0) || !std::isfinite(f.symbol_size)) return 1;
  LIGHT_SET fallback;
  if (!light_set) make_symbol(fallback);
  const LIGHT_SET& s = light_set ? *light_set : fallback;
  MAT4 frame;
  light_frame_along(&f.position, &f.direction, &frame);
  const bool spot = f.kind == LIGHT_SPOT;
  // The rim opens with the cut-off; its depth is the cosine's, never divided by.
  const double across = spot ? std::sin(f.cutoff) : 1, along = spot ? std::cos(f.cutoff) : 1;
  D_POINT world[14];
  const int points = spot ? 14 : 2, segments = spot ? 17 : 1;
  for (int i = 0; i < points; ++i) {
    D_POINT p = s.symbol_points[i];
    if (i >= 2) p = {p.x * across, p.y * across, p.z * along};
    p = {p.x * f.symbol_size, p.y * f.symbol_size, p.z * f.symbol_size};
    mat4_xform_point(&frame, &p, &world[i]);
  }
  for (int i = 0; i < segments; ++i)
    if (!segment(&world[s.symbol_from[i]], &world[s.symbol_to[i]], user)) return 0;
  return 1;
}

void light_mark_in_views(const LIGHT_DATA* light, int view_mask) {
  const LIGHT_FIELDS f = light_get(light);
  if (f.kind != LIGHT_POINT && light_mark_seams.segment) {
    light_symbol(
        light,
        [](const D_POINT* a, const D_POINT* b, void* mask) {
          light_mark_seams.segment(*static_cast<int*>(mask), a, b, 240);
          return 1;
        },
        &view_mask);
  }
  if (light_mark_seams.marker) light_mark_seams.marker(view_mask, &f.position, 100, 242, 240);
}

void light_rubber(const LIGHT_DATA* light) {
  const LIGHT_FIELDS f = light_get(light);
  if (light_mark_seams.rubber_segment) {
    light_symbol(
        light,
        [](const D_POINT* a, const D_POINT* b, void*) {
          light_mark_seams.rubber_segment(a, b);
          return 1;
        },
        nullptr);
  }
  if (!light_mark_seams.rubber_marker) return;
  if (f.flags & LIGHT_FLAG_ON)
    light_mark_seams.rubber_marker(&f.position, 252, f.diffuse_colour);
  else
    light_mark_seams.rubber_marker(&f.position, f.diffuse_colour, 252);
}

int lights_from_lamp_markers(ENT_LIST* list, int slot, ENT_HEADER* first) {
  const std::int32_t definition = blk_find_by_name("$Lamps");
  if (definition <= 0 || !list) return 0;
  int converted = 0;
  for (ENT_HEADER* e = first; e; e = e->links[slot].next) {
    if (e->type != OT_CIRCLE) continue;
    const std::int32_t value = obj_attr_find0(definition, e);
    if (!value) continue;
    std::uint8_t type = 0;
    std::int32_t size = 0;
    void* bytes = attr_value_copy(value, &type, &size);
    long number = 0;
    if (bytes && type == ATTR_NUMBER && size >= 8) {
      double d;
      std::memcpy(&d, bytes, sizeof d);
      number = std::isfinite(d) ? static_cast<long>(d) : 0;
    } else if (bytes && type == ATTR_TEXT) {
      number = std::strtol(static_cast<const char*>(bytes), nullptr, 10);
    }
    VFree(bytes);
    const auto* c = ent_data_as<CIRCLE_DATA>(e);
    LIGHT_DATA l;
    const D_POINT centre = c->centre, normal = c->normal;
    light_init(&l, LIGHT_POINT, &centre, nullptr);
    light_set_direction(&l, &normal, 0);
    LIGHT_FIELDS f = light_get(&l);
    f.flags = number != 0 ? 0x31 : LIGHT_FLAG_LAMP;
    f.symbol_size = c->radius;
    light_put(&l, f);
    light_set_range(&l, 20000);
    ext_set_rec120(e, l.record);
    ++converted;
  }
  return converted;
}
