/*
 * Gathers loose triangles and quadrilaterals into an indexed mesh, merging corners within
 * geo_tolerance, and turns the mesh into polygon pieces a chunk at a time. Corners are looked up
 * by binary search through an index of vertex numbers sorted by x, then y, then z. A chunk grown
 * past its limit is converted into acc->polygons and emptied before the next triangle goes in.
 * trimesh_begin must come first, and a finishing call or trimesh_abort ends the accumulator by
 * releasing its arrays.
 */
#include "geom/import/trimesh_acc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"

namespace {

// The index fills from the end of its array: logical entry 0 is the last element.
std::uint16_t& slot(std::uint16_t* index, int k) { return index[TRIMESH_INDEX_SLOTS - 1 - k]; }

void release_chunk(TRIMESH_ACC* acc) {
  barr_free(&acc->vertices);
  barr_free(&acc->faces);
  std::free(acc->index);
  acc->index = nullptr;
  acc->count = 0;
}

// Hands the current chunk to the piece conversion and empties it.
int convert_chunk(TRIMESH_ACC* acc) {
  if (!trimesh_to_polygons(&acc->polygons, &acc->next_id, &acc->vertices, solid_state.geo_smooth_angle, &acc->faces))
    return 0;
  acc->converted = 1;
  acc->count = 0;
  barr_truncate(&acc->vertices, 0);
  barr_truncate(&acc->faces, 0);
  return 1;
}

// Distance of p from the line through o along the unit direction of d; -1
// when d has no direction.
double off_line(const D_POINT& p, const D_POINT& o, const D_POINT& to) {
  D_POINT u, w;
  vec3_sub(&to, &o, &u);
  if (!vec3_normalize(&u)) return -1;
  vec3_sub(&p, &o, &w);
  const double t = vec3_dot(&w, &u);
  const D_POINT q{w.x - t * u.x, w.y - t * u.y, w.z - t * u.z};
  return std::sqrt(vec3_dot(&q, &q));
}

D_POINT cross_of(const D_POINT& o, const D_POINT& a, const D_POINT& b) {
  D_POINT u, v, n;
  vec3_sub(&a, &o, &u);
  vec3_sub(&b, &o, &v);
  vec3_cross(&u, &v, &n);
  return n;
}

double length2(const D_POINT& n) { return vec3_dot(&n, &n); }

}  // namespace

int trimesh_begin(TRIMESH_ACC* acc) {
  // Zeroing first makes index null, so release_chunk can run even when the set could not be
  // initialised.
  std::memset(acc, 0, sizeof *acc);
  barr_init(&acc->vertices, sizeof(D_POINT));
  barr_init(&acc->faces, sizeof(TRIMESH_FACE));
  acc->count = 0;
  acc->next_id = -32767;
  if (!cntr_set_init(&acc->polygons)) {
    release_chunk(acc);
    return 0;
  }
  acc->index = static_cast<std::uint16_t*>(std::malloc(TRIMESH_INDEX_SLOTS * sizeof(std::uint16_t)));
  if (!acc->index) {
    cntr_set_free(&acc->polygons);
    release_chunk(acc);
    poly_error(1013);
    return 0;
  }
  return 1;
}

int trimesh_find_vertex(D_POINT* point, std::uint16_t* index, int count, TRIMESH_ACC* acc) {
  const double tol = geo_tolerance;
  int lo = 0, hi = count - 1, mid = 0;
  bool moved_lo = false;
  double* in[3] = {&point->x, &point->y, &point->z};
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const int v = slot(index, mid);
    const D_POINT* s = static_cast<const D_POINT*>(barr_at(&acc->vertices, v));
    const double stored[3] = {s->x, s->y, s->z};
    int k = 0;
    for (; k < 3; ++k) {
      // A coordinate that matches within the tolerance is overwritten in the caller's point, even
      // when a later one differs and the point becomes a new vertex. Nearly equal x values thus
      // become exactly equal, which keeps the x, y, z order consistent.
      if (std::fabs(stored[k] - *in[k]) < tol) {
        *in[k] = stored[k];
        continue;
      }
      moved_lo = stored[k] < *in[k];
      if (moved_lo)
        lo = mid + 1;
      else
        hi = mid - 1;
      break;
    }
    if (k == 3) return v;
  }
  // The last comparison decides on which side of mid the point belongs. With x values 1, 3, 5 and
  // a new 4, the search ends at mid 2 (value 5) moving down, so 4 goes in at 2 and 5 shifts to 3.
  const int pos = count == 0 ? 0 : moved_lo ? mid + 1 : mid;
  // The new entry's logical number is count: past slot 0 there is no room.
  if (count >= TRIMESH_INDEX_SLOTS) return -1;
  if (!barr_append(&acc->vertices, point)) return -1;
  for (int k = count - 1; k >= pos; --k) slot(index, k + 1) = slot(index, k);
  slot(index, pos) = static_cast<std::uint16_t>(count);
  if (acc->count == count) ++acc->count;
  return count;
}

int tri_is_degenerate(const D_POINT c[3]) {
  const double tol = geo_tolerance;
  for (int i = 0; i < 3; ++i) {
    // The height of each corner over the opposite side: a 3-4-5 triangle gives 4, 3 and 2.4. A
    // side without direction gives -1, which also counts as degenerate.
    const double d = off_line(c[(i + 2) % 3], c[i], c[(i + 1) % 3]);
    if (d < tol) return 1;
  }
  return 0;
}

int trimesh_add_triangle(TRIMESH_ACC* acc, TRIMESH_INPUT* corners, int tag) {
  // Tested between triangles, so that the three corners of one face land in the same chunk. The
  // count can therefore exceed the limit by up to 3 before conversion.
  if (acc->count > TRIMESH_CHUNK_VERTS && !convert_chunk(acc)) return 0;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = trimesh_find_vertex(&corners->p[i], acc->index, acc->count, acc);
    if (v[i] < 0) return 0;
  }
  // A degenerate triangle is dropped without failing, though new vertices it brought in stay in
  // the chunk. The test sees the corners after snapping to stored coordinates.
  if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0] || tri_is_degenerate(corners->p)) return 1;
  const TRIMESH_FACE face{static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]),
                          static_cast<std::int16_t>(v[2]), static_cast<std::uint8_t>(corners->codes & 0x3f),
                          static_cast<std::uint8_t>(tag)};
  return barr_append(&acc->faces, &face) ? 1 : 0;
}

int trimesh_add_triangle_pts(const D_POINT* a, const D_POINT* b, const D_POINT* c, TRIMESH_ACC* acc, int code_ab,
                             int code_bc, int code_ca) {
  TRIMESH_INPUT in{{*a, *b, *c}, static_cast<std::uint8_t>((code_ab & 3) | (code_bc & 3) << 2 | (code_ca & 3) << 4)};
  return trimesh_add_triangle(acc, &in, 0);
}

int trimesh_add_quad(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, int codes,
                     TRIMESH_ACC* acc) {
  const int e0 = codes & 3, e1 = codes >> 2 & 3, e2 = codes >> 4 & 3, e3 = codes >> 6 & 3;
  const D_POINT n012 = cross_of(*p0, *p1, *p2), n023 = cross_of(*p0, *p2, *p3);
  const D_POINT n013 = cross_of(*p0, *p1, *p3), n123 = cross_of(*p1, *p2, *p3);
  const double t2 = geo_tolerance * geo_tolerance;
  bool u012 = length2(n012) >= t2, u023 = length2(n023) >= t2;
  bool u013 = length2(n013) >= t2, u123 = length2(n123) >= t2;
  // A diagonal over which the quadrilateral folds is no split.
  auto folds = [](D_POINT a, D_POINT b) {
    vec3_normalize(&a);
    vec3_normalize(&b);
    return vec3_dot(&a, &b) <= 0;
  };
  if (u012 && u023 && folds(n012, n023)) u012 = u023 = false;
  if (u013 && u123 && folds(n013, n123)) u013 = u123 = false;
  const bool d02 = u012 && u023, d13 = u013 && u123;
  bool along02 = d02;
  if (d02 && d13) {
    // The better diagonal is the one whose smaller triangle is larger. For (0, 0), (4, 0), (3, 3),
    // (0, 1) the doubled areas are 12 and 3 over p0-p2 but 4 and 11 over p1-p3; squared, 9 loses
    // to 16 and p1-p3 is taken.
    const double m02 = std::fmin(length2(n012), length2(n023)), m13 = std::fmin(length2(n013), length2(n123));
    along02 = m02 >= m13;
  }
  if (d02 || d13) {
    if (along02)
      return trimesh_add_triangle_pts(p0, p1, p2, acc, e0, e1, 3) && trimesh_add_triangle_pts(p0, p2, p3, acc, 3, e2, e3);
    return trimesh_add_triangle_pts(p0, p1, p3, acc, e0, 3, e3) && trimesh_add_triangle_pts(p1, p2, p3, acc, e1, e2, 3);
  }
  // With neither diagonal usable, one triangle may remain where two neighbouring corners coincide.
  // If p0 equals p1, the triangles 012 and 013 vanish, so p1, p2, p3 is added and the code e0 of
  // the vanished side is dropped.
  if (u023 && u123) return trimesh_add_triangle_pts(p1, p2, p3, acc, e1, e2, e3);
  if (u023 && u013) return trimesh_add_triangle_pts(p0, p1, p3, acc, e0, e2, e3);
  if (u012 && u013) return trimesh_add_triangle_pts(p0, p1, p2, acc, e0, e1, e3);
  if (u012 && u123) return trimesh_add_triangle_pts(p0, p1, p2, acc, e0, e1, e2);
  return 1;
}

int trimesh_finish_set(TRIMESH_ACC* acc, CNTR_SET* out) {
  cntr_set_clear(out);
  // Vertices without faces, left by degenerate triangles, are nothing to convert; pieces from
  // earlier chunks still count through converted.
  const bool pending = acc->count > 0 && acc->faces.count > 0;
  if (!pending && !acc->converted) {
    trimesh_abort(acc);
    return 1;
  }
  const int ok = pending ? convert_chunk(acc) : 1;
  release_chunk(acc);
  if (!ok) {
    cntr_set_free(&acc->polygons);
    return 0;
  }
  acc->polygons.classify = 1;
  *out = acc->polygons;
  // The set now belongs to out, so the accumulator's copy is cleared to keep a later trimesh_abort
  // from freeing it.
  cntr_set_clear(&acc->polygons);
  return 1;
}

int trimesh_finish(TRIMESH_ACC* acc, ENT_LIST* list) {
  CNTR_SET set;
  if (!trimesh_finish_set(acc, &set)) return 0;
  if (set.count == 0) {
    cntr_set_free(&set);
    return 1;
  }
  ENT_HEADER* object = nullptr;
  const int made = obj_pick_and_group(&set, &object);
  // Appended even when made is not positive, so that the caller's list holds the object and can
  // destroy it.
  if (object) lst_append(list, object);
  return made > 0 ? 1 : 0;
}

void trimesh_abort(TRIMESH_ACC* acc) {
  release_chunk(acc);
  cntr_set_free(&acc->polygons);
}

void exchange_import_error(int code, std::int32_t number) {
  static const int texts[] = {5296, 5297, 5300, 5299, 5298};
  std::string line;
  // Code 303 with number 17 shows text 5299 followed by 17, while a code outside 300 to 304 shows
  // text 5301 followed by the code itself.
  if (code >= 300 && code <= 304) {
    line = txt_load(texts[code - 300]);
    if (code == 302 || code == 303) line += std::to_string(number);
  } else {
    line = std::string(txt_load(5301)) + std::to_string(code);
  }
  if (line.size() > 255) line.resize(255);
  msg_show(13001, line.c_str(), 0);
}
