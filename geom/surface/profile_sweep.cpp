/*
 * Sweeps a profile along a path of straight legs and turns the result into bodies.
 * sweep_profile_along_path splits the profile into chains; sweep_chain carries a chain from corner
 * to corner, writing one grid row per path point, and the grid becomes pieces in a shared set. The
 * chain is moved in place, so rows must be made in path order. Open paths may get flat end caps;
 * in guide mode two cap records collect the chain's end points row by row, and cap_close makes
 * faces of them. surf_state carries the set, the guide and the guide caps between these functions.
 */
#include "geom/surface/profile_sweep.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_path.h"
#include "geom/model/o_group.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_grid.h"
#include "geom/surface/surf_faces.h"

namespace {

// Path and chain records share their layout: a point, a 16-bit flag word, a byte.
CHAIN_PT ps_record(const BARR* a, std::int32_t i) {
  CHAIN_PT q;
  // Records are copied out and back as bytes, so a change to the returned copy reaches the chain
  // only through ps_store.
  std::memcpy(&q, barr_at(a, i), sizeof q);
  return q;
}

void ps_store(BARR* a, std::int32_t i, const CHAIN_PT& q) { std::memcpy(barr_at(a, i), &q, sizeof q); }

int ps_append(SURF_GRID* rows, const CHAIN_PT& q, std::uint16_t base) {
  return surf_grid_append(rows, q.p, static_cast<std::uint16_t>(base | sweep_profile_flags(q.mark)), q.attribute);
}

// The chain's two ends onto the guide caps (nothing outside guide mode).
int ps_guide_ends(const D_POINT& first, const D_POINT& last, int start_flag, int end_flag) {
  if (!surf_state.sweep_guide) return 1;
  if (!surf_state.sweep_guide_caps[0] || !surf_state.sweep_guide_caps[1]) return 0;
  return cap_add_point(surf_state.sweep_guide_caps[0], &first, start_flag) &&
         cap_add_point(surf_state.sweep_guide_caps[1], &last, end_flag);
}

int ps_chain_ends(const BARR* chain, int start_flag, int end_flag) {
  if (!surf_state.sweep_guide) return 1;
  return ps_guide_ends(ps_record(chain, 0).p, ps_record(chain, chain->count - 1).p, start_flag, end_flag);
}

// Any failure: every record of the sweep released and the set ended.
int ps_discard(CNTR_SET* set, BARR* chains, CNTR** caps) {
  // The answer is 0 throughout, so callers can return it directly; they pass null for what is
  // already released or not yet made.
  point_lists_free(chains);
  for (int k = 0; caps && k < 2; ++k)
    if (caps[k]) cntr_free(&caps[k]);
  surf_state.sweep_set = nullptr;
  surf_state.sweep_guide = nullptr;
  surf_state.sweep_guide_caps[0] = surf_state.sweep_guide_caps[1] = nullptr;
  if (set) cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  return 0;
}

// The points of row r.
std::vector<D_POINT> ps_row(const SURF_GRID* rows, int r) {
  std::vector<D_POINT> ring;
  for (int k = 0; k < rows->cols; ++k) ring.push_back(surf_grid_at(rows, r, k)->p);
  return ring;
}

}  // namespace

// A clear bit 0 decides whatever the other bits say: marks 0 and 6 both give GRID_RIGHT_FLAG1, 1
// gives 0, and 3 or 5 gives GRID_RIGHT_FLAG2. sweep_profile_flags reads profile marks the same way
// for the down flags.
std::uint16_t sweep_path_flags(std::uint16_t path_mark) {
  if (!(path_mark & 1)) return GRID_RIGHT_FLAG1;
  return (path_mark & 6) ? GRID_RIGHT_FLAG2 : 0;
}

std::uint16_t sweep_profile_flags(std::uint16_t profile_mark) {
  if (!(profile_mark & 1)) return GRID_DOWN_FLAG1;
  return (profile_mark & 6) ? GRID_DOWN_FLAG2 : 0;
}

// The plane at a corner halves the turn: n is the normalised sum of the two unit directions, u the
// incoming direction, and c = n·u the cosine of half the turn. From (0,0,0) over (10,0,0) to
// (10,10,0), n is (0.707, 0.707, 0), d is 7.07 and c is 0.707. The outputs are written only on
// success.
int sweep_mitre_plane(const D_POINT* previous, const D_POINT* corner, D_POINT* n, D_POINT* u, const D_POINT* next,
                      double* d, double* c) {
  D_POINT u1, u2;
  vec3_sub(corner, previous, &u1);
  vec3_sub(next, corner, &u2);
  if (std::sqrt(vec3_dot(&u1, &u1)) < geo_tolerance || std::sqrt(vec3_dot(&u2, &u2)) < geo_tolerance ||
      !vec3_normalize(&u1) || !vec3_normalize(&u2)) {
    modcmd_error_message(1004);
    return 0;
  }
  D_POINT s;
  vec3_add(&u1, &u2, &s);
  // A corner that (nearly) folds back has no bisector to carry points onto:
  // c would be 0 or so small that the row flies off.
  const double k = vec3_normalize(&s) ? vec3_dot(&s, &u1) : 0;
  // The negated comparison refuses a NaN as well.
  if (!(k >= geo_angle_tolerance)) {
    modcmd_error_message(1004);
    return 0;
  }
  *n = s;
  *u = u1;
  *d = vec3_dot(&s, corner);
  *c = k;
  return 1;
}

// Slides the chain's points along u until n·p = d. At the corner (10,0,0) with n at 45 degrees,
// the point (0,2,0) has n·p = 1.414, so t = (7.07 - 1.414) / 0.707 = 8 and it lands on (8,2,0).
// The moved points replace the chain, since the next leg starts from this row; a failure midway
// leaves the chain partly moved.
int sweep_project_row(SURF_GRID* rows, std::uint16_t base, const D_POINT* n, double d, double c, int start_flag,
                      int end_flag, const D_POINT* u, BARR* chain) {
  if (!(c > 0) || chain->count < 1) return 0;
  for (std::int32_t i = 0; i < chain->count; ++i) {
    CHAIN_PT q = ps_record(chain, i);
    const double t = (d - vec3_dot(n, &q.p)) / c;
    q.p = D_POINT{q.p.x + t * u->x, q.p.y + t * u->y, q.p.z + t * u->z};
    ps_store(chain, i, q);
    if (!ps_append(rows, q, base)) return 0;
  }
  return ps_chain_ends(chain, start_flag, end_flag);
}

// With end_mode 0 the chain is written where it stands and p0 and p1 are not read, so they may be
// null. Otherwise the points go to the plane through p1 square to the last leg; n is then both the
// normal and the direction of travel, so no division is needed.
int sweep_end_row(SURF_GRID* rows, BARR* chain, int end_mode, const D_POINT* p0, const D_POINT* p1) {
  if (chain->count < 1) return 0;
  D_POINT n{0, 0, 0};
  if (end_mode) {
    vec3_sub(p1, p0, &n);
    if (std::sqrt(vec3_dot(&n, &n)) < geo_tolerance || !vec3_normalize(&n)) {
      modcmd_error_message(1004);
      return 0;
    }
  }
  for (std::int32_t i = 0; i < chain->count; ++i) {
    CHAIN_PT q = ps_record(chain, i);
    if (end_mode) {
      D_POINT w;
      vec3_sub(p1, &q.p, &w);
      const double t = vec3_dot(&n, &w);
      q.p = D_POINT{q.p.x + t * n.x, q.p.y + t * n.y, q.p.z + t * n.z};
      ps_store(chain, i, q);
    }
    if (!ps_append(rows, q, GRID_RIGHT_FLAG1)) return 0;
  }
  return ps_chain_ends(chain, 0, 0);
}

// Finishes a closed path: p1 is the path's first point again and p2 the one after it. The mitred
// row there is followed by a copy of row 0, so that the last and first rows match exactly instead
// of differing by rounding.
int sweep_close_chain(SURF_GRID* rows, BARR* chain, const D_POINT* p0, const D_POINT* p1, const D_POINT* p2,
                      std::uint16_t base, int start_flag, int end_flag) {
  D_POINT n, u;
  double d = 0, c = 0;
  if (!sweep_mitre_plane(p0, p1, &n, &u, p2, &d, &c) ||
      !sweep_project_row(rows, base, &n, d, c, start_flag, end_flag, &u, chain))
    return 0;
  const int cols = rows->cols;
  if (cols < 1 || rows->points.count < 2 * cols) return 0;
  for (int k = 0; k < cols; ++k) {
    // Copied out first, so that the append does not read from the array it is extending.
    const GRID_PT g = *surf_grid_at(rows, 0, k);
    if (!surf_grid_append(rows, g.p, g.flags, g.tag)) return 0;
  }
  // The first corner again on the guide caps: cap_close drops it for the
  // edge back to the first point.
  return ps_guide_ends(surf_grid_at(rows, 0, 0)->p, surf_grid_at(rows, 0, cols - 1)->p, start_flag, end_flag);
}

// The matrix places the path points only. The chain must already stand at the start of the path,
// since it is slid along the legs and never turned. Freeing rows is left to the caller, on failure
// too.
int sweep_chain(SURF_GRID* rows, BARR* chain, const BARR* path, const MAT4* m, int closed, const void* guide,
                int start_flag, int end_flag) {
  surf_state.sweep_guide = guide;
  if (!chain || !path || chain->count < 2 || path->count < 2) return 0;
  // The chain's end marks are overwritten so that the side's border columns follow the same two
  // flags as the guide cap edges.
  if (guide) {
    CHAIN_PT q = ps_record(chain, 0);
    q.mark = static_cast<std::uint16_t>(start_flag);
    ps_store(chain, 0, q);
    q = ps_record(chain, chain->count - 1);
    q.mark = static_cast<std::uint16_t>(end_flag);
    ps_store(chain, chain->count - 1, q);
  }
  std::vector<D_POINT> pts;
  std::vector<std::uint16_t> marks;
  for (std::int32_t i = 0; i < path->count; ++i) {
    const CHAIN_PT q = ps_record(path, i);
    D_POINT p = q.p;
    if (m) mat4_xform_point(m, &q.p, &p);
    pts.push_back(p);
    marks.push_back(q.mark);
  }
  // A closed path is expected to end on its first point; one that does not
  // is closed here, so that the last corner is the one at the start.
  if (closed && !vec3_equal_tol(&pts.front(), &pts.back(), geo_tolerance)) {
    pts.push_back(pts.front());
    marks.push_back(marks.front());
  }
  const std::size_t count = pts.size();
  if (!surf_grid_fits(static_cast<std::int64_t>(count), chain->count)) {
    modcmd_error_message(1005);
    return 0;
  }
  if (!surf_grid_init(rows, chain->count)) return 0;
  D_POINT p0 = pts[0], p1 = pts[1];
  if (!closed && !sweep_end_row(rows, chain, 0, nullptr, nullptr)) return 0;
  // p1 is the corner being turned, pts[k - 1], and pts[k] the point after it. A closed path has no
  // start row, so its row 0 lies at the second path point: a square given as 5 points gets 3 rows
  // here and 2 from sweep_close_chain, which makes the 5 checked at the end.
  for (std::size_t k = 2; k < count; ++k) {
    D_POINT n, u;
    double d = 0, c = 0;
    if (!sweep_mitre_plane(&p0, &p1, &n, &u, &pts[k], &d, &c) ||
        !sweep_project_row(rows, sweep_path_flags(marks[k - 1]), &n, d, c, start_flag, end_flag, &u, chain))
      return 0;
    p0 = p1;
    p1 = pts[k];
  }
  const int ok = closed ? sweep_close_chain(rows, chain, &p0, &p1, &pts[1], sweep_path_flags(marks[count - 1]),
                                            start_flag, end_flag)
                        : sweep_end_row(rows, chain, 1, &p0, &p1);
  if (!ok) return 0;
  rows->rows = static_cast<std::int16_t>(rows->points.count / rows->cols);
  return rows->rows == static_cast<int>(count) ? 1 : 0;
}

// Vertices count from 1, and from the second point on an edge joins the new vertex to the one
// before. If that edge fails the vertex is taken back, which keeps ne at nv - 1 as cap_close
// demands.
int cap_add_point(CNTR* cap, const D_POINT* point, int edge_flag) {
  if (cap->nv >= cap->vtop && !cntr_grow(cap, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
  cap->verts[++cap->nv] = *point;
  if (cap->nv < 2) return 1;
  const int e = cntr_add_edge(cap, cap->nv - 1, cap->nv);
  if (!e) {
    --cap->nv;
    return 0;
  }
  cap->edges[e].flags = (edge_flag & 1) ? 6 : CNTR_EDGE_SHARP;
  return 1;
}

// A square outline arrives as 5 points and 4 edges. The fifth vertex is dropped and edge 4 ends at
// vertex 1 instead; the edge uses are then chained 1, 2, 3, 4 and back to 1.
int cap_close(CNTR* cap, std::uint8_t cap_value) {
  // The last point repeats the first; with it at least three must remain.
  if (cap->nv < 4 || cap->ne != cap->nv - 1 || !surf_state.sweep_set) return 0;
  --cap->nv;
  cap->edges[cap->ne].vend = 1;
  const int ring = cntr_add_ring(cap, 1);
  const int face = ring ? cntr_add_face(cap, ring) : 0;
  if (!face) return 0;
  for (int e = 1; e <= cap->ne; ++e) {
    cntr_use_face_slot(cap, e) = static_cast<std::int16_t>(face);
    cntr_use_next_slot(cap, e) = static_cast<std::int16_t>(e == cap->ne ? 1 : e + 1);
  }
  cap->faces[face].flags = 1;
  cap->faces[face].material = cap_value;
  return surf_face_add(cap, surf_state.sweep_set);
}

int sweep_profile_along_path(const CONTOUR* profile, const MAT4* profile_matrix, const BARR* path, int closed,
                             int band_mode, int start_flag, int end_flag, const void* guide, int caps,
                             ENT_HEADER** out, const std::uint8_t* cap_values) {
  if (!out) return 0;
  *out = nullptr;
  if (!profile || !path) return 0;
  const bool closed_profile = (profile->flags & (CNT_CLOSED | CNT_REGION)) != 0;
  // Guide faces are outlined by the tracks of the profile's two ends, so the profile must be open
  // to have ends, and the path closed for the tracks to close.
  if (guide) {
    if (caps || closed_profile) {
      modcmd_error_message(1002);
      return 0;
    }
    if (!closed) {
      modcmd_error_message(1003);
      return 0;
    }
  } else if (caps && !closed_profile) {
    return 0;
  }
  // On a closed path the first and the last row are one ring: the bands
  // close on themselves and end faces there would lie inside the body.
  if (closed) caps = 0;
  const std::uint8_t values[2] = {cap_values ? cap_values[0] : std::uint8_t{0},
                                  cap_values ? cap_values[1] : std::uint8_t{0}};
  BARR chains{};
  if (!path_collect_all_loops(profile, &chains)) return 0;
  // The guide faces trace the two ends of one open chain; the ends of
  // several would be threaded into one ring.
  if (guide && chains.count != 1) {
    modcmd_error_message(1002);
    return ps_discard(nullptr, &chains, nullptr);
  }
  if (profile_matrix) point_lists_transform(&chains, profile_matrix);
  // Ids start afresh for a sweep: the two cap records take -32767 and -32766, and the bands
  // follow.
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return ps_discard(nullptr, &chains, nullptr);
  surf_state.sweep_set = &set;
  CNTR* cap[2] = {nullptr, nullptr};
  for (CNTR*& r : cap) {
    r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    if (!r) return ps_discard(&set, &chains, cap);
    cntr_reset(r);
    r->id = surf_state.poly_counter++;
  }
  if (guide) {
    surf_state.sweep_guide_caps[0] = cap[0];
    surf_state.sweep_guide_caps[1] = cap[1];
  }
  std::vector<std::vector<D_POINT>> start_rings, end_rings;
  for (std::int32_t i = 0; i < chains.count; ++i) {
    SURF_GRID rows{};
    BARR* chain = static_cast<BARR*>(barr_at(&chains, i));
    int ok = sweep_chain(&rows, chain, path, nullptr, closed, guide, start_flag, end_flag);
    // The rows are freed below whether or not the chain succeeded, so the end rings have to be
    // copied out before that.
    if (ok && caps) {
      start_rings.push_back(ps_row(&rows, 0));
      end_rings.push_back(ps_row(&rows, rows.rows - 1));
    }
    ok = ok && (band_mode ? grid_to_cntr_set_triangles(&set, &surf_state.poly_counter, &rows, 0.0)
                          : grid_to_cntr_set_quads(&set, &surf_state.poly_counter, &rows, 0.0));
    surf_grid_free(&rows);
    if (!ok) return ps_discard(&set, &chains, cap);
  }
  point_lists_free(&chains);
  if (guide && !(cap_close(cap[0], values[0]) && cap_close(cap[1], values[1])))
    return ps_discard(&set, nullptr, cap);
  // The rings of all chains go in together, so a profile of several loops is capped as one at each
  // end, not loop by loop.
  if (caps && !(surf_cap_from_rings(cap[0], &set, start_rings, values[0]) &&
                surf_cap_from_rings(cap[1], &set, end_rings, values[1])))
    return ps_discard(&set, nullptr, cap);
  // The cap records are working storage and go even when no cap was asked for. The state pointers
  // are cleared as well, because sweep_set refers to a local that ends with this function.
  cntr_free(&cap[0]);
  cntr_free(&cap[1]);
  surf_state.sweep_set = nullptr;
  surf_state.sweep_guide = nullptr;
  surf_state.sweep_guide_caps[0] = surf_state.sweep_guide_caps[1] = nullptr;
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}
