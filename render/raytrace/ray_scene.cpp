/*
 * Turns model objects and the light set into what the ray tracer reads. Each object is meshed
 * through a callback that gathers its facets, which are then cut into meshes small enough for
 * 16-bit corner numbers and added with the object's material. The callback finds its list through
 * a file-wide pointer, so only one object can be meshed at a time. Lights are collected
 * separately, for a given eye and direction.
 */
#include "render/raytrace/ray_render.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/app/break_check.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_walk.h"
#include "geom/model/stl_mesh.h"
#include "render/draw/lightset.h"
#include "render/palette/palette.h"

namespace {

struct RsFacet {
  D_POINT n, a, b, c;
};
// The facets of the object being meshed; the mesher's seam has no context.
std::vector<RsFacet>* g_rs_facets = nullptr;

// Copies the points, so the mesher may reuse its own. Returns 0 when no object is being meshed.
int rs_take_facet(const D_POINT* normal, const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  if (!g_rs_facets) return 0;
  g_rs_facets->push_back({*normal, *a, *b, *c});
  return 1;
}

// Corner numbers are 16-bit: a mesh holds at most this many facets.
constexpr std::size_t kRsFacetsPerMesh = 21000;

// 50,000 facets become meshes of 21,000, 21,000 and 8,000. The largest corner number is 21,000 × 3
// - 1 = 62,999, which fits 16 bits.
void rs_add_meshes(RAY_RENDERER* r, const std::vector<RsFacet>& facets, const RT_MATERIAL& m) {
  for (std::size_t from = 0; from < facets.size(); from += kRsFacetsPerMesh) {
    RT_MESH mesh;
    mesh.object = r->objects + 1;
    const std::size_t to = std::min(facets.size(), from + kRsFacetsPerMesh);
    for (std::size_t k = from; k < to; ++k) {
      const RsFacet& f = facets[k];
      // Corners are not shared between facets: the third facet of a mesh has corners 6, 7, 8 and
      // normal 2.
      const auto base = std::uint16_t(mesh.positions.size() / 3);
      const auto normal = std::uint16_t(mesh.normals.size() / 3);
      for (const D_POINT* p : {&f.a, &f.b, &f.c}) {
        mesh.positions.insert(mesh.positions.end(), {float(p->x), float(p->y), float(p->z)});
        mesh.uv.insert(mesh.uv.end(), {0.0f, 0.0f});
      }
      mesh.normals.insert(mesh.normals.end(), {float(f.n.x), float(f.n.y), float(f.n.z)});
      // All three corners take the facet's one normal, so the normal is constant across the facet.
      for (int i = 0; i < 3; ++i) {
        mesh.pos_index.push_back(std::uint16_t(base + i));
        mesh.nrm_index.push_back(normal);
      }
      mesh.tris.push_back({{base, std::uint16_t(base + 1), std::uint16_t(base + 2)}, normal});
    }
    ray_scene_add_mesh(r, std::move(mesh), m);
  }
}

}  // namespace

RT_MATERIAL ray_object_material(ENT_HEADER* object, std::uint8_t colour) {
  RT_MATERIAL m;
  if (!ray_render_seams.object_look || !ray_render_seams.object_look(object, &m)) {
    // The look may have written some fields before answering 0; start again from the defaults.
    m = RT_MATERIAL{};
    const std::uint32_t rgb = pal_rgb_of_index(colour);
    const float c[3] = {pal_red(rgb) / 255.0f, pal_green(rgb) / 255.0f, pal_blue(rgb) / 255.0f};
    for (int i = 0; i < 3; ++i) m.diffuse[i] = c[i], m.ambient[i] = c[i];
  }
  const REND_INFO* record = object ? ext_get_rec15(object) : nullptr;
  if (record && record->transparency > 0.01f) m.transparency = std::min(record->transparency, 1.0f);
  m.transparency = std::clamp(m.transparency, 0.0f, 1.0f);
  // No refraction index is kept: a transparent object is seen through unbent.
  m.refraction = 0;
  return m;
}

// A slot outside 0..2 is taken as 0. Meshes of objects done before a failure or break stay in the
// renderer; the facets of the failing object are dropped.
int ray_scene_collect_objects(RAY_RENDERER* r, ENT_HEADER* first, int slot) {
  slot = slot < 0 || slot > 2 ? 0 : slot;
  int ok = 1;
  for (ENT_HEADER* e = first; e && ok; e = e->links[slot].next) {
    if (user_break_check()) {
      ok = 0;
      break;
    }
    std::vector<RsFacet> facets;
    // Set only around the mesher's call, as the list lives for one turn of the loop.
    g_rs_facets = &facets;
    STL_MESH_OPTIONS options;
    options.facet = &rs_take_facet;
    ok = stl_mesh_object(e, &options);
    g_rs_facets = nullptr;
    if (ok && !facets.empty()) rs_add_meshes(r, facets, ray_object_material(e, omod_walk_top_colour(e)));
  }
  return ok;
}

int ray_scene_lights(RAY_RENDERER* r, const D_POINT* eye, const D_POINT* direction) {
  r->lights.clear();
  if (!lightset_get() && !lightset_create()) return 0;
  // The viewer is set before collecting, so the lights are read for this eye and direction.
  lightset_set_viewer(eye, direction);
  LIGHT_BACKEND found[64];
  const int n = lightset_collect(found, 64, 0xFFFFFFFFu);
  for (int k = 0; k < n; ++k) {
    const LIGHT_BACKEND& b = found[k];
    RT_LIGHT l;
    // Kinds other than spot and directional are traced as point lights.
    l.type = b.kind == RT_LIGHT_SPOT || b.kind == RT_LIGHT_DIRECTIONAL ? b.kind : RT_LIGHT_POINT;
    for (int i = 0; i < 3; ++i) l.diffuse[i] = b.diffuse[i], l.specular[i] = b.specular[i], l.ambient[i] = b.ambient[i];
    l.position = {b.position[0], b.position[1], b.position[2]};
    D_POINT d{b.direction[0], b.direction[1], b.direction[2]};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction cannot be normalised and becomes straight down the z axis.
    l.direction = len > 0 ? D_POINT{d.x / len, d.y / len, d.z / len} : D_POINT{0, 0, -1};
    l.range = b.range50;
    l.spot_exponent = b.exponent;
    l.k0 = b.constant, l.k1 = b.linear, l.k2 = b.quadratic;
    // A spot light keeps the cosine of its cone angle.
    l.cos_cutoff = l.type == RT_LIGHT_SPOT ? float(std::cos(b.cutoff)) : -1.0f;
    l.shadows = b.flags & 0xF;
    r->lights.push_back(l);
  }
  return int(r->lights.size());
}
