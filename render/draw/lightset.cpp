/*
 * Holds the process's one set of lights in the form the renderer reads. Scene lights are converted
 * and stored in a record table, with the in_use list giving their order, and callers know them by
 * numbers from 1. Collecting filters the listed and the edited lights by flags and falls back on a
 * headlight that follows the viewer. The same set keeps the unit shape from which light symbols
 * are drawn through callbacks. lightset_create has to run before lights can be added; without a
 * set, adding and collecting answer 0.
 */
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

// Owned here: made by lightset_create, freed by lightset_destroy, and null outside that span.
static LIGHT_SET* light_set = nullptr;

LIGHT_SET* lightset_get() { return light_set; }

// Filled in from outside; a routine left null is skipped by the marking functions below.
LIGHT_MARK_SEAMS light_mark_seams;

namespace {

void make_headlight(LIGHT_BACKEND& l) {
  // Cleared first, so the fields not named below are zero. The light sits at z = 1 looking down
  // the z axis until lightset_set_viewer moves it.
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

constexpr int kTableChunk = 4096;

// The table is made on first use, so a freed one is added to again.
bool table_ready(LIGHT_SET& s) {
  return s.table.stride || rtab_init(&s.table, sizeof(LIGHT_BACKEND), RTAB_LINKED, kTableChunk);
}

// The entry of the number while it is listed in use. A slot on the list has
// a membership chain in its link word; a freed one has none.
LIGHT_BACKEND* entry_in_use(LIGHT_SET& s, std::int32_t number) {
  // Numbers start at 1 and table slots at 0, so number 3 is slot 2. Zero, the answer of a failed
  // add, finds nothing.
  if (!s.table.stride || number < 1 || number > s.table.count) return nullptr;
  auto* entry = static_cast<std::uint8_t*>(rtab_at(&s.table, number - 1));
  if (!entry) return nullptr;
  std::uint32_t link = 0;
  // The link word lies directly before the entry in memory and is copied out bytewise.
  std::memcpy(&link, entry - RTAB_LINK_SIZE, sizeof link);
  return link ? reinterpret_cast<LIGHT_BACKEND*>(entry) : nullptr;
}

}  // namespace

void light_table_init_symbol(LIGHT_SET* table) {
  // Point 0 is the apex, point 1 the end of the axis, and points 2 to 13 are the rim, a unit
  // circle at z = 1.
  D_POINT* p = table->symbol_points;
  p[0] = {0, 0, 0};
  p[1] = {0, 0, 1};
  // Each rim point the one before turned by 30 degrees.
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  p[2] = {1, 0, 1};
  // Point 3, for example, is (0.866, 0.5, 1).
  for (int i = 3; i < 14; ++i) p[i] = {p[i - 1].x * c - p[i - 1].y * s, p[i - 1].x * s + p[i - 1].y * c, 1};
  int n = 0;
  auto edge = [&](int from, int to) {
    table->symbol_from[n] = static_cast<std::uint8_t>(from);
    table->symbol_to[n++] = static_cast<std::uint8_t>(to);
  };
  // The axis must stay edge 0, because light_symbol draws just this one for a light that is not a
  // spot. With 4 spokes, at points 2, 5, 8 and 11, and 12 rim edges it makes the 17 segments of a
  // spot.
  edge(0, 1);
  for (int i = 2; i < 14; ++i) {
    if ((i - 2) % 3 == 0) edge(i, 0);
    edge(i, i == 13 ? 2 : i + 1);
  }
}

void light_table_free(LIGHT_SET* table) {
  // The list refers to entries inside the table, so it goes first.
  hlist_free(&table->in_use);
  rtab_free(&table->table);
}

LIGHT_BACKEND* light_table_add(LIGHT_SET* table, const LIGHT_BACKEND* entry, std::int32_t* number_out) {
  if (number_out) *number_out = 0;
  if (!table_ready(*table)) return nullptr;
  auto* stored = static_cast<LIGHT_BACKEND*>(rtab_insert_ptr(&table->table, entry));
  if (!stored) return nullptr;
  // Listing the entry is what makes it count as in use: entry_in_use looks for the membership this
  // gives it.
  hlist_append(&table->in_use, stored);
  if (number_out) *number_out = rtab_index_of(&table->table, stored);
  return stored;
}

void light_table_remove(LIGHT_SET* table, std::int32_t number) {
  LIGHT_BACKEND* entry = entry_in_use(*table, number);
  if (!entry) return;
  // Taken off its lists before the slot is released, so that no list leads to a freed slot. An
  // unknown or already removed number has returned above.
  hlist_remove_from_all(entry);
  rtab_release_index(&table->table, number - 1);
}

int light_table_count(LIGHT_SET* table) { return hlist_count(&table->in_use); }

int lightset_create() {
  // Calling again keeps the present set with its lights.
  if (light_set) return 1;
  light_set = new LIGHT_SET;
  light_table_init_symbol(light_set);
  make_headlight(light_set->headlight);
  return 1;
}

void lightset_destroy() {
  if (light_set) light_table_free(light_set);
  delete light_set;
  light_set = nullptr;
}

void lightset_clear() {
  // The set itself, its symbol and its headlight stay. Numbers handed out earlier no longer count,
  // and the next add makes the table anew.
  if (!light_set) return;
  light_table_free(light_set);
  light_set->headlight_used = 0;
}

int lightset_add(const LIGHT_DATA* light) {
  if (!light_set) return 0;
  LIGHT_BACKEND b;
  light_to_backend(light, &b);
  std::int32_t number = 0;
  // The number stays 0 when the table cannot take the light.
  light_table_add(light_set, &b, &number);
  return number;
}

// The pointer leads into the table itself, so it must not be kept past the light's removal or a
// clear.
const LIGHT_BACKEND* lightset_get(int number) { return light_set ? entry_in_use(*light_set, number) : nullptr; }

int lightset_collect(LIGHT_BACKEND* out, int capacity, std::uint32_t mask) {
  if (!light_set || capacity <= 0) return 0;
  LIGHT_SET& s = *light_set;
  int n = 0;
  for (void* item = hlist_first(&s.in_use); item && n < capacity; item = hlist_next(&s.in_use, item)) {
    const auto& l = *static_cast<const LIGHT_BACKEND*>(item);
    // One shared bit with the mask is enough. Listed lights come before edited ones: with room for
    // 8, 6 listed and 3 edited matches give 8, and the last edited one is dropped.
    if (l.flags & mask) out[n++] = l;
  }
  for (const LIGHT_BACKEND& l : s.editing)
    if ((l.flags & mask) && n < capacity) out[n++] = l;
  s.headlight_used = n == 0;
  // The headlight steps in only when no light matched, so out holds at least one light from here
  // on.
  if (n == 0) {
    out[n++] = s.headlight;
    s.ambient = s.fallback_ambient;
  } else {
    // A pointer is set, not a copy made. lightset_collect_gl reads through it after the collect,
    // so an override has to live that long.
    s.ambient = s.ambient_override ? s.ambient_override : s.global_ambient;
  }
  return n;
}

void lightset_set_viewer(const D_POINT* eye, const D_POINT* direction) {
  if (!light_set) return;
  // A null argument leaves that half of the headlight as it was.
  if (eye) vec3_to_float(eye, light_set->headlight.position);
  if (direction) vec3_to_float(direction, light_set->headlight.direction);
}

int lightset_collect_gl(GL_LIGHT* out, int capacity, int flag, const D_POINT* position, const D_POINT* direction,
                        float ambient[4]) {
  // Must come before the collect, which copies the headlight out as it stands.
  lightset_set_viewer(position, direction);
  LIGHT_BACKEND lights[8];
  // The local array sets the ceiling: a capacity of 16 still yields 8 lights at most.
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
      // Lights other than spots get the full angle of pi and no exponent, so the cone does not
      // narrow them.
      g.spot_angle = l.kind == LIGHT_SPOT ? l.cutoff : static_cast<float>(std::numbers::pi);
      g.spot_exponent = l.kind == LIGHT_SPOT ? l.exponent : 0;
    }
  }
  // Without a set the caller's ambient values are left untouched.
  if (light_set) std::memcpy(ambient, light_set->ambient, 4 * sizeof(float));
  return n;
}

int light_symbol(const LIGHT_DATA* light, LightSegmentFn segment, void* user) {
  const LIGHT_FIELDS f = light_get(light);
  // Nothing to draw is a success. Written as a negated comparison, the size test also turns away a
  // NaN.
  if (f.kind == LIGHT_POINT || !(f.symbol_size > 0) || !std::isfinite(f.symbol_size)) return 1;
  // Before lightset_create the shape is built in a local set, of which only the symbol arrays are
  // used.
  LIGHT_SET fallback;
  if (!light_set) light_table_init_symbol(&fallback);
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
    // With a cut-off of 30 degrees and size 10, rim point (1, 0, 1) becomes (0.5, 0, 0.866) and
    // then (5, 0, 8.66). It lies 10 from the apex, as the end of the axis does.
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
  // Point lights have no symbol and get the marker alone. The callback has no captures, so the
  // mask reaches it through the user pointer.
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
  // The two values trade places between a lit and an unlit light, which lets the marker tell them
  // apart.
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
    // Only circles that carry a value of the definition are converted; the rest of the list is
    // passed over.
    if (e->type != OT_CIRCLE) continue;
    const std::int32_t value = obj_attr_find0(definition, e);
    if (!value) continue;
    std::uint8_t type = 0;
    std::int32_t size = 0;
    // The copy belongs to this loop and is freed below, once the number has been read.
    void* bytes = attr_value_copy(value, &type, &size);
    long number = 0;
    if (bytes && type == ATTR_NUMBER && size >= 8) {
      double d;
      std::memcpy(&d, bytes, sizeof d);
      // The fraction is cut off, so 0.7 counts as 0. Values that are not finite, other types and a
      // failed copy also end as 0; the circle is converted all the same.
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
    // The fields are a copy, so the changes take effect only through light_put.
    LIGHT_FIELDS f = light_get(&l);
    f.flags = number != 0 ? 0x31 : LIGHT_FLAG_LAMP;
    f.symbol_size = c->radius;
    light_put(&l, f);
    light_set_range(&l, 20000);
    // The light is stored on the circle itself; this loop adds no object to the list it is
    // walking.
    ext_set_rec120(e, l.record);
    ++converted;
  }
  return converted;
}
