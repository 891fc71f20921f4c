/*
 * Turns the faces of solid bodies into triangles and hands them one by one to a facet sink.
 * stl_mesh_object starts an object walk whose callbacks share an StlBodyLevels through the walk's
 * user slot: one opens a progress level on entering a body, one meshes each piece, one closes the
 * level. For a piece, the work record is moved and checked, then each face is laid into its own
 * plane, split or meshed there in two dimensions, and its triangles are carried back into space by
 * the inverse of the face's frame.
 */
#include "geom/model/stl_mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/face_mesh.h"

// All null until the writer's owner fills it; until then only calls that bring their own sink are
// accepted.
STL_MESH_SEAMS stl_mesh_seams{};

int stl_face_frame(const CNTR* r, int f, MAT4* m) {
  if (!r->planes || !r->faces[f].ring) return 0;
  std::vector<int> uses;
  if (!cntr_loop_uses(r, r->rings[r->faces[f].ring].edge, &uses) || uses.empty()) return 0;
  D_POINT n{r->planes[f].a, r->planes[f].b, r->planes[f].c}, ux, vy;
  // A normal of no length cannot be normalised, and the face gets no frame.
  if (!vec3_normalize(&n) || !mesh_plane_axes(&n, &ux, &vy)) return 0;
  const D_POINT& o = r->verts[cntr_use_start(r, uses[0])];
  const D_POINT rows[3] = {ux, vy, n};
  mat4_identity(m);
  // The axes are the rows and the last column moves the origin: with normal +z and a start at
  // height 5, that row ends in -5, so the face lies at z = 0.
  for (int i = 0; i < 3; ++i) {
    m->m[4 * i] = rows[i].x;
    m->m[4 * i + 1] = rows[i].y;
    m->m[4 * i + 2] = rows[i].z;
    m->m[4 * i + 3] = -(rows[i].x * o.x + rows[i].y * o.y + rows[i].z * o.z);
  }
  return 1;
}

namespace {

// Whether two sides of the outline that share no end cross.
bool stl_outline_crosses(const std::vector<D_POINT>& p) {
  const std::size_t n = p.size();
  // Twice the signed area of a, b, c: its sign tells on which side of the line a b the point c
  // lies.
  auto orient = [](const D_POINT& a, const D_POINT& b, const D_POINT& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      // The first and the last side share corner 0 and are neighbours too.
      if (i == 0 && j == n - 1) continue;
      const D_POINT &a = p[i], &b = p[(i + 1) % n], &c = p[j], &d = p[(j + 1) % n];
      const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      // Each side's ends must lie strictly on opposite sides of the other, so touching or
      // collinear sides do not count as crossing.
      if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
    }
  return false;
}

// The face's step: a fifth (or a seventh) of its box diagonal for faces of
// more than four edges, never above the caller's.
double stl_face_step(const CNTR* r, const std::vector<std::vector<int>>& rings, double step) {
  D_POINT lo{1e17, 1e17, 1e17}, hi{-1e17, -1e17, -1e17};
  double shortest = 1e300, longest = 0;
  std::size_t edges = 0;
  for (const auto& uses : rings)
    for (int u : uses) {
      const D_POINT &a = r->verts[cntr_use_start(r, u)], &b = r->verts[cntr_use_end(r, u)];
      const double len = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
      shortest = std::min(shortest, len);
      longest = std::max(longest, len);
      // Start points are enough for the box, since in a closed ring each edge's end is the start
      // of another.
      lo = D_POINT{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = D_POINT{std::max(hi.x, a.x), std::max(hi.y, a.y), std::max(hi.z, a.z)};
      ++edges;
    }
  double d = std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) + (hi.z - lo.z) * (hi.z - lo.z));
  if (edges > 4) {
    // The tolerance test comes first so that the ratio is not formed with a shortest edge near
    // zero. With a diagonal of 10 and edges from 0.5 to 8 the ratio is 16, so given three or more
    // rings in the record the step is 10 / 7, otherwise 10 / 5 = 2.
    const bool even = shortest < geo_angle_tolerance || static_cast<long>(longest / shortest) < 10 || r->nr < 3;
    d /= even ? 5 : 7;
  }
  // A caller's step of 1 wins over 2; a step of 0, or one above 2, leaves 2.
  return step > 0 && step < d ? step : d;
}

STL_FACET_FN stl_sink(const STL_MESH_OPTIONS* o) { return o->facet ? o->facet : stl_mesh_seams.facet; }

int stl_write(const CNTR* r, int f, const MAT4& m, const std::vector<D_POINT>& pts, const std::vector<MESH_TRI>& tris,
              STL_FACET_FN sink) {
  MAT4 back;
  if (!mat4_invert(&m, &back)) return 0;
  const D_POINT normal{r->planes[f].a, r->planes[f].b, r->planes[f].c};
  for (const MESH_TRI& t : tris) {
    D_POINT c[3];
    const int ids[3] = {t.a, t.b, t.c};
    for (int k = 0; k < 3; ++k) {
      const D_POINT q{pts[static_cast<std::size_t>(ids[k])].x, pts[static_cast<std::size_t>(ids[k])].y, 0};
      mat4_xform_point(&back, &q, &c[k]);
    }
    // Facets handed over before a failure stay with the sink.
    if (!sink(&normal, &c[0], &c[1], &c[2])) return 0;
  }
  return 1;
}

int stl_faces(CNTR* r, const STL_MESH_OPTIONS* o) {
  GeoProgressRun progress(5045, r->nf);
  for (int f = 1; f <= r->nf; ++f) {
    if (geo_user_break()) {
      msg_show(13003, nullptr, 0);
      return 1;
    }
    progress.advance();
    if (!r->faces[f].ring) continue;
    std::vector<std::vector<int>> rings;
    int guard = 0;
    // The count stops a chain of rings that runs back into itself; an index outside the record
    // ends the chain as well.
    for (int k = r->faces[f].ring; k > 0 && k <= r->nr && ++guard <= r->nr; k = r->rings[k].next) {
      std::vector<int> uses;
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return 0;
      rings.push_back(std::move(uses));
    }
    MAT4 m;
    // An outline of fewer than three edges or a missing frame fails the whole record, while a
    // self-crossing outline below only drops its face.
    if (rings.empty() || rings[0].size() < 3 || !stl_face_frame(r, f, &m)) return 0;
    std::vector<std::vector<D_POINT>> plane;
    std::size_t edges = 0;
    for (const auto& uses : rings) {
      std::vector<D_POINT> ring;
      for (int u : uses) {
        D_POINT q;
        mat4_xform_point(&m, &r->verts[cntr_use_start(r, u)], &q);
        // The height is set to exactly zero, so rounding in the transform does not reach the plane
        // mesher.
        ring.push_back(D_POINT{q.x, q.y, 0});
      }
      edges += uses.size();
      plane.push_back(std::move(ring));
    }
    if (plane[0].size() >= 4 && stl_outline_crosses(plane[0])) continue;
    const double step = stl_face_step(r, rings, o->step);
    std::vector<D_POINT> pts;
    std::vector<MESH_TRI> tris;
    // Edges are counted over all rings, so a triangle with a triangular hole has six and goes to
    // the mesher.
    if ((edges == 3 || edges == 4) && !o->force) {
      pts = plane[0];
      tris.push_back({0, 1, 2});
      if (edges == 4) tris.push_back({0, 2, 3});
    } else {
      double lo_x = 1e17, lo_y = 1e17, hi_x = -1e17, hi_y = -1e17;
      for (const auto& ring : plane)
        for (const D_POINT& q : ring) {
          lo_x = std::min(lo_x, q.x);
          lo_y = std::min(lo_y, q.y);
          hi_x = std::max(hi_x, q.x);
          hi_y = std::max(hi_y, q.y);
        }
      // The tolerance follows the face's size while it is meshed: a box of 3 by 4 has a diagonal
      // of 5 and gets 5e-10. The scope ends with this block, before the facets are written.
      GeoToleranceScope face_tolerance(std::hypot(hi_x - lo_x, hi_y - lo_y) * 1e-10);
      if (!mesh_face_plane(plane, step, 1, &pts, &tris)) return 0;
    }
    if (!stl_write(r, f, m, pts, tris, stl_sink(o))) return 0;
  }
  return 1;
}

// The progress levels of the bodies being written, innermost last.
struct StlBodyLevels {
  const STL_MESH_OPTIONS* options;
  std::vector<std::unique_ptr<GeoProgressRun>> open;
};

// Entering a body opens its level over its pieces; leaving closes it.
int stl_body_enter(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object->type != OT_BREP) return 1;
  auto* levels = reinterpret_cast<StlBodyLevels*>(walk->user[0]);
  // Without a stream entry the level is opened over zero pieces, so that the leave callback still
  // has one to close.
  const BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(object)->stream);
  levels->open.push_back(std::make_unique<GeoProgressRun>(5045, entry ? entry->pieces : 0));
  return 1;
}

int stl_body_leave(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* levels = reinterpret_cast<StlBodyLevels*>(walk->user[0]);
  if (object->type == OT_BREP && !levels->open.empty()) levels->open.pop_back();
  return 1;
}

}  // namespace

int stl_mesh_record(CNTR* r, const STL_MESH_OPTIONS* options) {
  if (!r || !options || !r->planes || !r->faces || !r->rings || !stl_sink(options)) return 0;
  // Opened with the current value so that the tolerance is put back on every way out, an exception
  // included.
  GeoToleranceScope keep(geo_tolerance);
  try {
    return stl_faces(r, options);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int stl_mesh_body(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  if (walk->type != OT_BREP || !r || !r->faces) return 3;
  auto* levels = reinterpret_cast<StlBodyLevels*>(walk->user[0]);
  // The vertices are moved in place and before the check, so the check and the mesher both see the
  // piece in the walk's coordinates.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  if (!cntr_check(r)) return 0;
  // The writer's hook belongs to the writer's own sink only.
  const bool hook = !levels->options->facet && stl_mesh_seams.after_write_hook;
  if (hook) stl_mesh_seams.after_write_hook(1);
  const int written = stl_mesh_record(r, levels->options);
  // Removed before the result is looked at, so a failed piece does not leave the hook installed.
  if (hook) stl_mesh_seams.after_write_hook(0);
  if (!written) return 0;
  if (!levels->open.empty()) levels->open.back()->advance();
  return 1;
}

int stl_mesh_object(ENT_HEADER* object, const STL_MESH_OPTIONS* options) {
  // The walk holds only the address of this local. The options must not be null, as stl_mesh_body
  // reads them before stl_mesh_record tests them.
  StlBodyLevels levels{options, {}};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&levels);
  walk.pre = stl_body_enter;
  walk.element = stl_mesh_body;
  walk.post = stl_body_leave;
  // Levels left open by a failed body close here.
  return omod_walk_object(object, &walk) != 0;
}
