// The material setup of an object in the render list: each material slot its
// mesh uses gets its look, its transparency and the texture transform of its
// mapping record; then the edge pass is chosen.
#include <cmath>
#include <cstring>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"
#include "render/draw/draw.h"
#include "render/draw/render_material.h"
#include "render/draw/shade.h"
#include "render/ops/mesh_batch.h"

namespace {

// Turns the material slots of one object into the entries a mesh batch draws with. material_setup
// clears the slot table, answers 0 for objects that draw in their plain colour, and otherwise
// fills one entry per listed slot: slot_values gives the colours, tex_mapping_read and
// tex_transform the texture scale and offset. draw_edge_pass_colour then decides the edges. The
// table handed out points into storage shared by all calls, so it holds only until the next setup.
MESH_MATERIAL g_slots[256];
// Indexed by slot number, not by position in the slot list; null where the current object does not
// use the slot.
MESH_MATERIAL* g_slot_table[256];

float sign_of(float v) { return v < 0 ? -1.f : 1.f; }

// Scales of the box plane p (1..6), or false for another p.
bool plane_scales(int p, const double box[6], float* e, float* f) {
  // The caller passes the sign in e and f and gets it divided by the plane's two extents: a box 4
  // wide turns 1 into 0.25. An extent below the tolerance leaves its scale as it was, which avoids
  // dividing by almost nothing.
  const double x = box[3] - box[0], y = box[4] - box[1], z = box[5] - box[2];
  double a, b;
  switch (p) {
    case 1: case 2: a = x, b = z; break;
    case 3: case 4: a = y, b = z; break;
    case 5: case 6: a = x, b = y; break;
    default: return false;
  }
  if (std::fabs(a) >= geo_tolerance) *e = static_cast<float>(*e / a);
  if (std::fabs(b) >= geo_tolerance) *f = static_cast<float>(*f / b);
  return true;
}

// t holds two corners, u and v of each. With all four values zero the differences fall under the
// tolerance and the scales stay as passed in.
void bounds_scales(const float t[4], float* e, float* f) {
  const float du = std::fabs(t[2] - t[0]), dv = std::fabs(t[3] - t[1]);
  if (du >= geo_tolerance) *e /= du;
  if (dv >= geo_tolerance) *f /= dv;
}

void own_values(const SHADE_MATERIAL& s, MESH_MATERIAL* m) {
  m->own_values = 1;
  std::memcpy(m->ambient, s.ambient, sizeof m->ambient);
  std::memcpy(m->diffuse, s.diffuse, sizeof m->diffuse);
  std::memcpy(m->specular, s.specular, sizeof m->specular);
  std::memcpy(m->emission, s.emission, sizeof m->emission);
  m->shininess = s.shininess;
}

// A library material's colours, or a see-through colour's own material; an
// opaque colour keeps the palette's ready material.
void slot_values(ENT_HEADER* object, std::uint8_t slot, bool look, int colour, float transparency, MESH_MATERIAL* m) {
  SHADE_LIBRARY_MATERIAL library{};
  SHADE_MATERIAL s;
  // A library look wins even for an opaque slot. Without one the choice rests on m->transparent,
  // so the caller must set that before calling.
  if (look && draw_seams.slot_colours && draw_seams.slot_colours(object, slot, &library)) {
    shade_material_from_record(&library, &s, transparency);
  } else if (m->transparent) {
    shade_material_from_colour(colour, &s, transparency);
  } else {
    return;
  }
  own_values(s, m);
}

// The range is half open and mirrored for negative angles: with 89 and 181, both 90 and -90 match,
// 181 and -181 do not.
bool in_turn(float r, float lo, float hi) { return (r >= lo && r < hi) || (r > -hi && r <= -lo); }

}  // namespace

// The five floats start at byte 5 and so are not aligned, hence the copies; they end exactly at
// the record's 25 bytes. Bytes 0 to 2 are not read.
TEX_MAPPING tex_mapping_read(const std::uint8_t record[25]) {
  TEX_MAPPING m;
  m.m = record[3];
  m.k = record[4];
  std::memcpy(&m.su, record + 5, 4);
  std::memcpy(&m.sv, record + 9, 4);
  std::memcpy(&m.ou, record + 13, 4);
  std::memcpy(&m.ov, record + 17, 4);
  std::memcpy(&m.rotation, record + 21, 4);
  return m;
}

// The plane of the largest box face. A 4 by 1 by 3 box has xz 12, yz 3 and xy 4, giving 1; ties
// favour 1, then 5 over 3.
int tex_box_plane(const double box[6]) {
  const double x = box[3] - box[0], y = box[4] - box[1], z = box[5] - box[2];
  const double xz = x * z, yz = y * z, xy = x * y;
  if (xz >= yz && xz >= xy) return 1;
  return yz > xy ? 3 : 5;
}

void tex_transform(const TEX_MAPPING& map, const double box[6], const float bounds[4], int width, int height,
                   const float texture_offset[2], int code, float out[4]) {
  float e, f;
  // Here the scale comes from the image size: su 2 with a width of 256 gives 1/512. The scales and
  // sizes must not be zero, which material_setup ensures.
  if (map.m == 0 || map.m > 3) {
    e = 1.f / (map.su * static_cast<float>(width));
    f = 1.f / (static_cast<float>(height) * map.sv);
  } else {
    // The fitted modes use only the sign of su and sv, so a negative one mirrors the image; the
    // size comes from the box or the bounds.
    e = sign_of(map.su);
    f = sign_of(map.sv);
    // Mode 1 fits the texture bounds, mode 2 the plane named by code, mode 3 the largest face. A
    // code outside 1 to 6 leaves e and f untouched, so the bounds can still take over.
    if (map.m == 1 || !plane_scales(map.m == 2 ? code : tex_box_plane(box), box, &e, &f)) bounds_scales(bounds, &e, &f);
    const float r = map.rotation;
    if (in_turn(r, 89, 181)) {
      std::swap(e, f);
    } else if (in_turn(r, 269, 361)) {
      // e is overwritten before f needs it. From e 0.5 and f 0.25 a rotation of 270 gives e -0.25
      // and f 0.5.
      const float old_e = e;
      e = -f;
      f = old_e;
    }
  }
  out[0] = e;
  out[1] = f;
  // The bounds' first corner is the origin for k 1, and also for k 2 or 3 when the plane code is
  // unknown.
  float u = -bounds[0], v = -bounds[1];
  if (map.k == 2 || map.k == 3) {
    switch (map.k == 2 ? code : tex_box_plane(box)) {
      case 1: case 2: u = static_cast<float>(-box[0]), v = static_cast<float>(-box[2]); break;
      case 3: case 4: u = static_cast<float>(-box[1]), v = static_cast<float>(-box[2]); break;
      case 5: case 6: u = static_cast<float>(-box[0]), v = static_cast<float>(-box[1]); break;
      default: break;
    }
  } else if (map.k != 1) {
    u = texture_offset[0] + map.ou;
    v = texture_offset[1] + map.ov;
  }
  out[2] = u;
  out[3] = v;
}

// Settings 0, 2 and 3 overrule the object; any other value leaves the choice to the object's edge
// mode. -1 means no edge pass.
int draw_edge_pass_colour(int setting, int setting_colour, int current_colour, std::uint8_t own_colour,
                          std::uint8_t edge_mode, std::uint8_t edge_colour) {
  switch (setting) {
    case 0: return -1;
    case 2: return setting_colour;
    case 3: return current_colour;
    default: break;
  }
  switch (edge_mode) {
    case 0: return -1;
    case 1: return current_colour;
    case 2: return own_colour;
    default: return edge_colour;
  }
}

int material_setup(ENT_HEADER* object, const MATERIAL_SETUP_IN& in, MATERIAL_SETUP_OUT* out) {
  *out = MATERIAL_SETUP_OUT{};
  // Set ahead of the early returns, because such a view gets edges in the object's colour although
  // no slot is set up.
  out->edge_colour = in.view_v ? in.colour : -1;
  for (int i = 0; i < 256; ++i) g_slot_table[i] = nullptr;
  if (in.view_v || in.outlined || in.no_material) return 0;
  std::int32_t closed = 0;
  omod_object_closure(object, &closed);
  if (!closed || in.slot_count == 0) return 0;
  float transparency = 0;
  std::uint8_t kind = 0, edge_mode = 0, edge_colour = 0;
  const int has_record = draw_seams.material_of &&
                         draw_seams.material_of(object, (object->flags & 0x800u) != 0, &transparency, &kind, &edge_mode,
                                                &edge_colour);
  // Clamped to 0..1, since the alpha below is computed as 1 - t.
  const float t = std::fmin(1.f, std::fmax(0.f, transparency));
  int transparent = 0;
  for (int i = 0; i < in.slot_count; ++i) {
    const std::uint8_t slot = in.slots[i];
    MESH_MATERIAL& m = g_slots[slot];
    m = MESH_MATERIAL{};
    m.index = static_cast<std::uint8_t>(in.colour);
    float alpha = 1;
    int width = 0, height = 0, code = 0;
    float offset[2] = {0, 0};
    const int look = draw_seams.slot_look && draw_seams.slot_look(object, slot, &alpha, &width, &height, offset, &code);
    // A noticeable transparency of the object replaces the slot's own alpha: 0.3 gives 0.7 for
    // each slot. At 0.01 or less the slot's look decides.
    if (t > 0.01f) alpha = 1 - t;
    m.transparent = (1 - alpha) > 0.01f;
    transparent += m.transparent;
    g_slot_table[slot] = &m;
    slot_values(object, slot, look != 0, in.colour, std::fmax(0.f, 1 - alpha), &m);
    // The colours above stay in force; only the texture is left out. A transparent slot gets none
    // in the first pass and is textured when a later pass sets it up again.
    if (!look || (m.transparent && in.pass == 0) || !in.mapping_box || width <= 0 || height <= 0) continue;
    std::uint8_t record[25] = {};
    if (draw_seams.slot_mapping) draw_seams.slot_mapping(object, slot, record);
    TEX_MAPPING map = tex_mapping_read(record);
    // tex_transform divides by these scales, and a record that nobody filled in has zeros here.
    if (map.su == 0) map.su = 1;
    if (map.sv == 0) map.sv = 1;
    float tr[4];
    static const float kNoBounds[4] = {0, 0, 0, 0};
    tex_transform(map, in.mapping_box, in.bounds ? in.bounds[i] : kNoBounds, width, height, offset, code, tr);
    m.textured = 1;
    m.sx = tr[0], m.sy = tr[1], m.tx = tr[2], m.ty = tr[3];
    m.angle = map.rotation;
  }
  out->used = 1;
  out->slot_table = g_slot_table;
  out->transparent_slots = transparent;
  out->kind = has_record && transparent ? kind : 0;
  // When every slot is transparent in the first pass the edge colour stays -1, so the edges wait
  // for the transparency passes.
  if (!(transparent == in.slot_count && in.pass == 0)) {
    const int setting = draw_seams.edge_type ? draw_seams.edge_type() : 1;
    const int setting_colour = draw_seams.edge_colour ? draw_seams.edge_colour() : 7;
    // Without a material record the edge mode counts as 0, so only settings 2 and 3 can give
    // edges.
    out->edge_colour = has_record ? draw_edge_pass_colour(setting, setting_colour, in.colour, object->colour, edge_mode,
                                                          edge_colour)
                                  : draw_edge_pass_colour(setting, setting_colour, in.colour, object->colour, 0, 0);
  }
  return 1;
}

// Sets up slot 0 alone, with the defaults for the rest: first pass and no mapping box, hence no
// texture. The result remains in the shared table.
int render_material_setup_object(ENT_HEADER* object) {
  MATERIAL_SETUP_IN in;
  const std::uint8_t slot = 0;
  in.slots = &slot;
  in.slot_count = 1;
  in.colour = object->colour;
  MATERIAL_SETUP_OUT out;
  return material_setup(object, in, &out);
}
