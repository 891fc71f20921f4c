/*
 * Answers the renderer's questions about an object's materials: its render record and, slot by
 * slot, the look, colours and texture mapping. The install function puts these answers into the
 * seams of the draw list and the ray tracer. Each answer first consults the preview map a dialog
 * fills and otherwise reads the object's own lists; look numbers are then resolved by the material
 * manager, so without one there are no looks. Where an answer is 0, no out parameter has been
 * written.
 */
#include "materials/manager/draw_looks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "geom/model/o_ext.h"
#include "materials/manager/manager.h"
#include "render/draw/draw.h"
#include "render/draw/shade.h"
#include "render/raytrace/ray_render.h"

namespace {

// Edge modes of the render list: none, the object's current colour, a colour index.
constexpr std::uint8_t kDrawEdgeNone = 0, kDrawEdgeCurrent = 1, kDrawEdgeIndex = 3;

// The choice goes by whether an entry exists, not by its value: a part whose own entry is 0 yields
// 0 and does not fall back to part 0.
std::int32_t draw_slot_look_number(const ENT_HEADER* object, int slot) {
  const std::int32_t* own = slot > 0 && slot < EXT_FREE_KEY ? ext_list_value(object, slot) : nullptr;
  const std::int32_t* first = ext_list_value(object, 0);
  return own ? *own : first ? *first : 0;
}

// Copied bytewise because the packed record puts floats at odd offsets such as 5 and 9.
void draw_put_f32(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

// The objects a running material dialog previews, each with what its record
// would leave on it.
std::unordered_map<const ENT_HEADER*, std::unique_ptr<EXT_WORK>> g_draw_preview;

// The map keeps ownership, so the pointer holds only until the next set or clear. A record without
// parts counts as no preview, which lets callers read part 0 unchecked.
const EXT_WORK* draw_preview_of(const ENT_HEADER* object) {
  if (g_draw_preview.empty() || !object) return nullptr;
  const auto it = g_draw_preview.find(object);
  return it == g_draw_preview.end() || it->second->part_count <= 0 ? nullptr : it->second.get();
}

// With part_count 3, slot 2 stays 2 while slot 3 falls back to part 0.
int draw_preview_part(const EXT_WORK& w, int slot) { return slot > 0 && slot < w.part_count && slot < EXT_PARTS ? slot : 0; }

// The look a slot shows: the running dialog's when it previews the object.
std::int32_t draw_look_of(const ENT_HEADER* object, int slot) {
  if (!object) return 0;
  const EXT_WORK* preview = draw_preview_of(object);
  return preview ? preview->material[draw_preview_part(*preview, slot)] : draw_slot_look_number(object, slot);
}

}  // namespace

// Replaces the whole previous preview. Keys are bare addresses, so the preview has to be cleared
// before a listed object is freed. An object whose merge fails is left out and shows its own data;
// one listed twice keeps the last successful merge.
void matlib_preview_set(ENT_HEADER* const* objects, const EXT_WORK* const* records, int count) {
  g_draw_preview.clear();
  for (int i = 0; objects && records && i < count; ++i) {
    if (!objects[i] || !records[i]) continue;
    auto merged = std::make_unique<EXT_WORK>();
    if (ext_merge_work(objects[i], records[i], merged.get())) g_draw_preview[objects[i]] = std::move(merged);
  }
}

void matlib_preview_clear() { g_draw_preview.clear(); }

int matlib_preview_count() { return static_cast<int>(g_draw_preview.size()); }

int matlib_material_of(ENT_HEADER* object, int, float* transparency, std::uint8_t* kind, std::uint8_t* edge_mode,
                       std::uint8_t* edge_colour) {
  // The organiser's override is not there yet: an object shows its own record.
  const EXT_WORK* preview = draw_preview_of(object);
  // A previewed record equal to the default counts as no record, so the answer is 0 as for an
  // object that has none.
  const REND_INFO* r = preview ? (rend_info_equal(&preview->defaults, &rend_info_default()) ? nullptr : &preview->defaults)
                       : object ? ext_get_rec15(object)
                                : nullptr;
  // Colour 0 means no colour of its own: with the switch on, colour 5 gives edge mode 3, colour 0
  // gives mode 1.
  if (!r) return 0;
  *transparency = r->transparency;
  *kind = r->selector12;
  *edge_mode = !r->switch17 ? kDrawEdgeNone : r->colour ? kDrawEdgeIndex : kDrawEdgeCurrent;
  *edge_colour = r->colour;
  return 1;
}

int matlib_slot_look(ENT_HEADER* object, int slot, float* alpha, int* width, int* height, float offset[2],
                     int* code) {
  MatLibManager* m = matlib_manager();
  const std::int32_t look = m ? draw_look_of(object, slot) : 0;
  if (look <= 0) return 0;
  // Zeroed first, so the valid flags read 0 unless the manager sets them.
  LookInfo info{};
  m->GetLookInfo(look, &info, 0);
  // A look with a picture but no material still counts and is taken as opaque.
  if (!info.material_valid && !info.picture_valid) return 0;
  *alpha = info.material_valid ? info.colours.diffuse[3] : 1.0f;
  const bool textured = info.picture_valid != 0;
  *width = textured ? static_cast<int>(std::lround(info.texture_width > 0 ? info.texture_width : 1)) : 0;
  *height = textured ? static_cast<int>(std::lround(info.texture_height > 0 ? info.texture_height : 1)) : 0;
  offset[0] = info.shift_h;
  offset[1] = info.shift_v;
  *code = slot;
  return 1;
}

int matlib_slot_colours(ENT_HEADER* object, int slot, SHADE_LIBRARY_MATERIAL* out) {
  MatLibManager* m = matlib_manager();
  const std::int32_t look = m ? draw_look_of(object, slot) : 0;
  if (look <= 0) return 0;
  LookInfo info{};
  m->GetLookInfo(look, &info, 0);
  if (!info.material_valid) return 0;
  const MaterialColors& c = info.colours;
  for (int i = 0; i < 3; ++i) {
    out->diffuse[i] = c.diffuse[i];
    out->ambient[i] = c.ambient[i];
    out->specular[i] = c.specular[i];
    out->emission[i] = c.emission[i];
  }
  out->shininess = c.shininess;
  // Turns alpha round and clamps it: alpha 0.75 gives 0.25, alpha 1.2 gives 0.
  out->transparency = std::fmin(1.0f, std::fmax(0.0f, 1.0f - c.diffuse[3]));
  return 1;
}

// Needs no manager and always answers 1: the slot's own mapping, else part 0's, else the default.
int matlib_slot_mapping(ENT_HEADER* object, int slot, std::uint8_t record[25]) {
  const EXT_WORK* preview = draw_preview_of(object);
  const TEX_MAP* own = preview ? &preview->mapping[draw_preview_part(*preview, slot)]
                       : object && slot > 0 && slot < EXT_FREE_KEY
                           ? static_cast<const TEX_MAP*>(ext_list_data(object, EXT_LIST4, slot))
                           : nullptr;
  // Under a preview own is already set, so part 0 of the object is not looked up.
  const TEX_MAP* first = object && !preview ? static_cast<const TEX_MAP*>(ext_list_data(object, EXT_LIST4, 0)) : nullptr;
  const TEX_MAP& t = own ? *own : first ? *first : tex_map_default();
  // The record is packed: five bytes, then five floats.
  record[0] = t.smooth;
  record[1] = t.multiply;
  record[2] = t.mix;
  record[3] = t.selector14;
  record[4] = t.selector15;
  draw_put_f32(record + 5, t.scale_u);
  draw_put_f32(record + 9, t.scale_v);
  draw_put_f32(record + 13, t.shift_u);
  draw_put_f32(record + 17, t.shift_v);
  // The last float fills bytes 21 to 24, the end of the 25.
  draw_put_f32(record + 21, t.angle);
  return 1;
}

// The ray tracer gets one look for the whole object, that of slot 0. Only the fields assigned
// below change; the rest of the material stays as the caller had it.
int matlib_ray_look(ENT_HEADER* object, RT_MATERIAL* material) {
  MatLibManager* m = matlib_manager();
  const std::int32_t look = m ? draw_look_of(object, 0) : 0;
  if (look <= 0) return 0;
  LookInfo info{};
  m->GetLookInfo(look, &info, 1);
  if (!info.material_valid) return 0;
  const MaterialColors& c = info.colours;
  for (int i = 0; i < 3; ++i) {
    material->diffuse[i] = c.diffuse[i];
    material->ambient[i] = c.ambient[i];
    material->specular[i] = c.specular[i];
    material->emission[i] = c.emission[i];
  }
  material->shininess = c.shininess;
  material->transparency = std::fmin(1.0f, std::fmax(0.0f, 1.0f - c.diffuse[3]));
  return 1;
}

// Overwrites whatever the seams held; the lower layers reach the manager through these pointers
// without depending on it.
void matlib_draw_looks_install() {
  ray_render_seams.object_look = matlib_ray_look;
  draw_seams.material_of = matlib_material_of;
  draw_seams.slot_look = matlib_slot_look;
  draw_seams.slot_mapping = matlib_slot_mapping;
  draw_seams.slot_colours = matlib_slot_colours;
}
