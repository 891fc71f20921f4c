/*
 * Builds a faceted body across a row of section curves: each section is sampled into one row of a
 * grid, the grid is turned into triangles, and the first and last rows can be closed with end
 * faces. Sampling walks a section's curves in three modes that share surf_state.sect_sampler: 0
 * counts the elements, 1 stores the points each element needs, 2 emits the points. The needs are
 * merged to their maximum over the sections before mode 2, so that the rows match. Closed sections
 * are first brought to their chosen start point. The shared state must be reset before each pass,
 * so two skins cannot run at once.
 */
#include "geom/surface/skin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/surface/surf_collect.h"
#include "geom/surface/surf_faces.h"

namespace {

// Picks the joint bit for the end as it is travelled: on a reversed element the travel starts at
// the stored end, so the two bits change places. A set bit gives 3, a clear one 2; skin_fill_grid
// turns these into 0x9000 and 0xC000.
std::uint16_t sk_end_flags(const ENT_HEADER* e, bool reversed, bool at_start) {
  const std::uint16_t bit = (at_start != reversed) ? ENT2_JOINT_START : ENT2_JOINT_END;
  return (e->flags2 & bit) ? 3 : 2;
}

int sk_emit(const D_POINT& p, std::uint16_t flags) {
  GRID_PT g{};
  g.p = p;
  g.flags = flags;
  return barr_append(&surf_state.sect_sampler.points, &g);
}

// p is a copy, so transforming it in place leaves the entity's own data alone.
D_POINT sk_moved(const OMOD_WALK* w, D_POINT p) {
  if (w->transform) mat4_xform_point(w->transform, &p, &p);
  return p;
}

// Counts are kept in 16 bits, so a larger need is capped at 32767.
int sk_count(int n) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  if (s.elem < 0 || s.elem >= s.n_elems || !s.counts) return 0;
  s.counts[s.elem] = static_cast<std::int16_t>(std::min(n, 32767));
  return 1;
}

int sk_on_line(ENT_HEADER* e, OMOD_WALK* w) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  if (s.mode == 0) return ++s.n_elems, 1;
  if (!s.counts || s.elem < 0 || s.elem >= s.n_elems) return 0;
  const bool rev = (w->flag_word & ENT2_REVERSED_PATH) != 0;
  if (s.mode == 1) {
    // A line needs only its two ends; it gets more points when the matching element of another
    // section needs them.
    if (!sk_count(2)) return 0;
  } else {
    const auto* l = ent_data_as<LINE_DATA>(e);
    D_POINT a = sk_moved(w, l->start), b = sk_moved(w, l->end);
    if (rev) std::swap(a, b);
    const int d = s.counts[s.elem];
    // Only the first element of a section emits its start; for later ones that point is already
    // there as the end of the element before. Lines with counts 5 and 3 thus give 5 + 2 = 7
    // points.
    if (s.first) {
      s.first = 0;
      if (!sk_emit(a, sk_end_flags(e, rev, true))) return 0;
    }
    // The inner points are evenly spaced: d = 5 gives t = 0.25, 0.5 and 0.75, and b follows as the
    // fifth point.
    for (int k = 1; k <= d - 2; ++k) {
      const double t = static_cast<double>(k) / (d - 1);
      if (!sk_emit({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)}, 1)) return 0;
    }
    if (!sk_emit(b, sk_end_flags(e, rev, false))) return 0;
  }
  ++s.elem;
  return 1;
}

int sk_on_arc(ENT_HEADER* e, OMOD_WALK* w, bool circle) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  if (s.mode == 0) return ++s.n_elems, 1;
  if (!s.counts || s.elem < 0 || s.elem >= s.n_elems) return 0;
  const bool rev = (w->flag_word & ENT2_REVERSED_PATH) != 0;
  ARC_EVAL eval;
  int steps = arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(e), circle ? 0 : 1, curves_state.curve_sample_step);
  if (steps <= 0) return 0;
  if (s.mode == 1) {
    // Rounds the steps up to a multiple of 4 so that the quarter points fall on samples: 10 steps
    // become 12, counted as 13 points with the closing one.
    if (circle && steps % 4) steps += 4 - steps % 4;
    if (!sk_count(steps + 1)) return 0;
  } else if (circle) {
    const int d = s.counts[s.elem] - 1;
    // Each quarter point gets the extra flag 4: with d = 12, q is 3 and k = 0, 3, 6, 9 and 12 are
    // marked. The lower limit of 1 keeps the modulo below from dividing by zero when d is under 4.
    const int q = d / 4 > 1 ? d / 4 : 1;
    for (int k = 0; k <= d; ++k) {
      const int i = rev ? d - k : k;
      D_POINT p;
      arc_point_at(&eval, static_cast<double>(i) / d, &p);
      if (!sk_emit(sk_moved(w, p), static_cast<std::uint16_t>(1 | (k % q == 0 ? 4 : 0)))) return 0;
    }
  } else {
    const int n = s.counts[s.elem] - 1;
    for (int k = 0; k <= n; ++k) {
      // The end of the element before already stands for this point.
      if (k == 0 && !s.first) continue;
      const int i = rev ? n - k : k;
      D_POINT p;
      arc_point_at(&eval, static_cast<double>(i) / n, &p);
      std::uint16_t flags = 1;
      if (k == 0) flags = sk_end_flags(e, rev, true);
      if (k == n) flags = sk_end_flags(e, rev, false);
      if (!sk_emit(sk_moved(w, p), flags)) return 0;
    }
    s.first = 0;
  }
  ++s.elem;
  return 1;
}

int sk_on_spline(ENT_HEADER* e, OMOD_WALK* w) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  if (s.mode == 0) return ++s.n_elems, 1;
  if (!s.counts || s.elem < 0 || s.elem >= s.n_elems) return 0;
  const bool rev = (w->flag_word & ENT2_REVERSED_PATH) != 0;
  const auto* data = ent_data_as<SPLINE_DATA>(e);
  SPLINE sp;
  if (!spline_from_object_data(data, &sp)) return 0;
  int ok = 1;
  if (s.mode == 1) {
    D_POINT p;
    int n = 0;
    if (spline_sample_begin(&sp, curves_state.curve_sample_step, rev ? 1 : 0, &p)) {
      if (s.first) {
        s.first = 0;
        ++n;
      }
      while (spline_sample_next(&sp, &p)) ++n;
    }
    ok = n > 0 && sk_count(n);
  } else {
    const int c = s.counts[s.elem];
    // Points are spaced evenly in the parameter: c = 5 gives steps of 0.25. Without the start
    // point the loop runs over indices 1 to c - 1, so the end is reached in both cases.
    const double step = c > 1 ? 1.0 / (c - 1) : 1.0;
    // A closed spline gets flag 3 at both ends whatever its joint bits say.
    const bool own_smooth = (data->kind & SPL_DATA_CLOSED) != 0;
    const std::uint16_t start_flags = own_smooth ? 3 : sk_end_flags(e, rev, true);
    const std::uint16_t end_flags = own_smooth ? 3 : sk_end_flags(e, rev, false);
    const bool with_start = s.first != 0;
    s.first = 0;
    const int count = with_start ? c : c - 1;
    for (int k = 0; ok && k < count; ++k) {
      const int index = with_start ? k : k + 1;
      // The clamp keeps rounding in index * step from leaving the range 0 to 1.
      double t = std::min(1.0, std::max(0.0, index * step));
      if (rev) t = 1 - t;
      double v[3];
      ok = curve_point_at(&sp, t, v, 0);
      std::uint16_t flags = 1;
      if (with_start && k == 0) flags = start_flags;
      if (k == count - 1) flags = end_flags;
      ok = ok && sk_emit(sk_moved(w, {v[0], v[1], v[2]}), flags);
    }
  }
  // Reached on failure too, so the loaded spline is released on both outcomes; elem moves on only
  // after success.
  spline_free(&sp);
  if (ok) ++s.elem;
  return ok;
}

int sk_dispatch(ENT_HEADER* e, OMOD_WALK* w) {
  switch (w->type) {
    case OT_LINE:
      return sk_on_line(e, w);
    case OT_ARC:
      return sk_on_arc(e, w, false);
    case OT_CIRCLE:
      return sk_on_arc(e, w, true);
    case OT_SPLINE:
      return sk_on_spline(e, w);
    default:
      return 0;
  }
}

// Whether the section's start is the chosen point or can be made so: the
// check c_skin1 makes before anything is changed.
bool sk_closed(ENT_HEADER* s) {
  // Bit 0x10 is the closed mark, the same test c_skin1 makes. A curve whose ends cannot be found
  // counts as not closed.
  std::uint16_t flags = 0;
  return geo_curve_endpoints(s, &flags) && (flags & 0x10);
}

// The first match wins, so on a closed spline whose last point repeats the first the answer is 0
// and not the last index.
int sk_spline_point_index(const SPLINE_DATA* d, const D_POINT& p) {
  for (int i = 0; i < d->point_count; ++i)
    if (vec3_equal_tol(&d->points[i], &p, geo_tolerance)) return i;
  return -1;
}

bool sk_start_is(ENT_HEADER* s, const D_POINT& p) {
  D_POINT start;
  return geo_curve_point_at(s, &start, 0) && vec3_equal_tol(&start, &p, geo_tolerance);
}

// Rotates a closed spline's defining points to start at index l (the last
// point repeats the new first).
void sk_rotate_spline(SPLINE_DATA* d, int l) {
  // With n = 5, points A B C D A and l = 2 become C D A B C. The repeated last point is dropped
  // and added anew, so the count stays n; l must lie in 0 to n - 2.
  const int n = d->point_count;
  std::vector<D_POINT> pts;
  for (int k = l; k <= n - 2; ++k) pts.push_back(d->points[k]);
  for (int k = 0; k < l; ++k) pts.push_back(d->points[k]);
  pts.push_back(d->points[l]);
  std::copy(pts.begin(), pts.end(), d->points);
  // Weights of the control-point form go with their points; tangents keep
  // their points by index.
  const auto moved = [&](int k) { return k >= l ? k - l : k + (n - 1 - l); };
  // In the example above moved sends index 3 to 1, 0 to 2 and 1 to 3, the new places of D, A and
  // B.
  if (d->extra) {
    if (d->kind & SPL_DATA_CTRL) {
      if (d->extra_count == n) {
        std::vector<SPLINE_EXTRA> ex;
        for (int k = l; k <= n - 2; ++k) ex.push_back(d->extra[k]);
        for (int k = 0; k < l; ++k) ex.push_back(d->extra[k]);
        ex.push_back(d->extra[l]);
        std::copy(ex.begin(), ex.end(), d->extra);
      }
    } else {
      for (int k = 0; k < d->extra_count; ++k)
        if (d->extra[k].index >= 0 && d->extra[k].index < n - 1)
          d->extra[k].index = static_cast<std::int16_t>(moved(d->extra[k].index));
    }
  }
  // Knots are computed again when the curve is next loaded.
  if (d->knots) {
    VFree(d->knots);
    d->knots = nullptr;
    d->knot_count = 0;
  }
}

// State of the walk that cuts a closed path at its start point: copies of the members before the
// start go to a, those from it on to b. The lists own the copies until c_skin1 moves them into the
// new path.
struct sk_Split {
  D_POINT start;
  ENT_LIST a;
  ENT_LIST b;
  bool found;
  bool failed;
};

int sk_split_walk(ENT_HEADER* e, OMOD_WALK* w) {
  auto* s = reinterpret_cast<sk_Split*>(w->user[0]);
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) {
    s->failed = true;
    return 0;
  }
  // The copy takes the direction in which the walk passes the member, because the new path carries
  // no reversal of its own.
  copy->flags2 = static_cast<std::uint16_t>((copy->flags2 & ~ENT2_REVERSED_PATH) | (w->flag_word & ENT2_REVERSED_PATH));
  // Tested on the copy, which already has the travel direction. Once found stays set, all later
  // members go to b.
  if (!s->found && sk_start_is(copy, s->start)) s->found = true;
  lst_append(s->found ? &s->b : &s->a, copy);
  return 1;
}

// Is the object a temporary made by c_skin1 rather than the section itself.
void sk_release(ENT_HEADER* t, ENT_HEADER* section) {
  // c_skin1 may answer the section itself, which belongs to the caller and must survive.
  if (t && t != section) obj_destroy(t, nullptr);
}

// A closed spline passes when the chosen point is already its start or is one of its stored
// points. Other kinds pass here and are left to c_skin1.
bool sk_start_available(ENT_HEADER* section, const BARR* starts, int i) {
  if (section->type != OT_SPLINE || !sk_closed(section)) return true;
  if (i < 0 || i >= starts->count) return false;
  const D_POINT p = *static_cast<const D_POINT*>(barr_at(starts, i));
  return sk_start_is(section, p) || sk_spline_point_index(ent_data_as<SPLINE_DATA>(section), p) >= 0;
}

}  // namespace

int skin_path_split_walk(ENT_HEADER* e, OMOD_WALK* w) { return sk_split_walk(e, w); }

// Modes 1 and 2 need n_elems, a counts array of that length and elem = 0 from the caller; mode 2
// also needs an initialised points array.
int sect_sample(ENT_HEADER* section, int mode) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  s.mode = static_cast<std::int16_t>(mode);
  s.first = 1;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &sk_dispatch;
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  if (omod_walk_object(section, &w) != 1) return 0;
  // Makes the last point of a closed row exactly equal to the first, so that rounding leaves no
  // gap at the seam. Only the position is copied; the flags stay.
  if (mode == 2 && sk_closed(section) && s.points.count > 1) {
    auto* first = static_cast<const GRID_PT*>(barr_at(&s.points, 0));
    auto* last = static_cast<GRID_PT*>(barr_at(&s.points, s.points.count - 1));
    last->p = first->p;
  }
  return 1;
}

// -1 tells a failed walk from a section with no elements.
int sect_count_elements(ENT_HEADER* section) {
  surf_state.sect_sampler.n_elems = 0;
  surf_state.sect_sampler.elem = 0;
  return sect_sample(section, 0) ? surf_state.sect_sampler.n_elems : -1;
}

// Answers null on failure, the section itself when its start needs no new object, or a new object
// the caller must destroy (see sk_release). Open sections come back at once and need no start
// point.
ENT_HEADER* c_skin1(ENT_HEADER* section, const BARR* starts, int i) {
  std::uint16_t flags = 0;
  if (!geo_curve_endpoints(section, &flags)) return nullptr;
  if (!(flags & 0x10)) return section;
  if (!starts || i < 0 || i >= starts->count) return nullptr;
  const D_POINT ps = *static_cast<const D_POINT*>(barr_at(starts, i));
  if (section->type == OT_CIRCLE) {
    const auto* c = ent_data_as<CIRCLE_DATA>(section);
    ARC_DATA a{};
    static_cast<CIRCLE_DATA&>(a) = *c;
    a.start = a.end = ps;
    a.sweep = GEO_TWO_PI;
    MAT4 to_local, to_world;
    mat4_from_frame_record(c, &to_local, &to_world);
    D_POINT local;
    mat4_xform_point(&to_local, &ps, &local);
    // The start angle is measured in the circle's own frame: a local point (0, 5) gives pi / 2.
    a.start_angle = std::atan2(local.y, local.x);
    return ent_create_like(section, OT_ARC, &a);
  }
  if (sk_start_is(section, ps)) return section;
  if (section->type == OT_SPLINE) {
    auto* d = ent_data_as<SPLINE_DATA>(section);
    const int l = sk_spline_point_index(d, ps);
    if (l < 0) {
      msg_show(13004, "c_skin1", 0);
      return nullptr;
    }
    // This changes the section itself. A later call then finds the start already in place and
    // returns above.
    sk_rotate_spline(d, l);
    return section;
  }
  if (section->type != OT_PATH) return section;
  sk_Split split{};
  split.start = ps;
  lst_init(&split.a);
  lst_init(&split.b);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &sk_split_walk;
  w.user[0] = reinterpret_cast<std::intptr_t>(&split);
  if (omod_walk_object(section, &w) != 1 || split.failed) {
    obj_destroy_list(&split.a);
    obj_destroy_list(&split.b);
    return nullptr;
  }
  PATH_DATA data = *ent_data_as<PATH_DATA>(section);
  // The copied data still refers to the section's members; the list is emptied so that the new
  // path does not share them.
  lst_init(&data.members);
  ENT_HEADER* path = ent_create_like(section, OT_PATH, &data);
  if (!path) {
    obj_destroy_list(&split.a);
    obj_destroy_list(&split.b);
    return nullptr;
  }
  path->flags2 = static_cast<std::uint16_t>(section->flags2 & ~ENT2_REVERSED_PATH);
  auto* members = &ent_data_as<PATH_DATA>(path)->members;
  // Members 1 2 3 4 with the start at 3 are split into a = 1 2 and b = 3 4 and joined as 3 4 1 2.
  // If no member starts at the point, b is empty and the old order stays.
  for (ENT_LIST* from : {&split.b, &split.a})
    while (ENT_HEADER* e = from->first) {
      lst_remove(from, e);
      lst_append_in_slot(0, members, e);
      e->owner = path;
    }
  return path;
}

int skin_fill_grid(ENT_HEADER* const* sections, int count, const BARR* starts, SURF_GRID* grid) {
  SECT_SAMPLER& s = surf_state.sect_sampler;
  if (count < 2) return 0;
  // A closed spline without its chosen start point stops the skin before any
  // section is touched.
  for (int i = 0; i < count; ++i)
    if (!sk_start_available(sections[i], starts, i)) {
      msg_show(13004, "c_skin1", 0);
      return 0;
    }
  const int n = sect_count_elements(sections[0]);
  if (n < 1) return 0;
  s.n_elems = static_cast<std::int16_t>(n);
  std::vector<std::int16_t> counts(static_cast<std::size_t>(n)), maxima(static_cast<std::size_t>(n));
  // The sampler points into a local vector, so counts must be set back to null before this
  // function returns.
  s.counts = counts.data();
  int ok = 1;
  for (int i = 0; ok && i < count; ++i) {
    s.elem = 0;
    ENT_HEADER* t = c_skin1(sections[i], starts, i);
    if (!t) {
      ok = 0;
      break;
    }
    std::fill(counts.begin(), counts.end(), std::int16_t{0});
    // Each section must have as many elements as the first, since elements are matched by
    // position.
    ok = sect_sample(t, 1) && s.elem == n;
    // Counts {2, 9} and {5, 4} merge to {5, 9}, which then holds for all rows.
    for (int k = 0; k < n; ++k)
      maxima[static_cast<std::size_t>(k)] =
          i == 0 ? counts[static_cast<std::size_t>(k)] : std::max(maxima[static_cast<std::size_t>(k)], counts[static_cast<std::size_t>(k)]);
    sk_release(t, sections[i]);
  }
  counts = maxima;
  s.counts = counts.data();
  int cols = -1;
  for (int j = 0; ok && j < count; ++j) {
    s.elem = 0;
    ENT_HEADER* t = c_skin1(sections[j], starts, j);
    if (!t) {
      ok = 0;
      break;
    }
    s.points = BARR{};
    ok = barr_init(&s.points, sizeof(GRID_PT)) && sect_sample(t, 2);
    // Rows that do not agree point for point cannot be faceted.
    if (ok && cols >= 0 && s.points.count != cols) ok = 0;
    cols = s.points.count;
    for (std::int32_t k = 0; ok && k < s.points.count; ++k) {
      const auto* g = static_cast<const GRID_PT*>(barr_at(&s.points, k));
      const std::uint16_t low = g->flags & 7;
      // Flag 2 becomes 0xC000, 3 and 5 become 0x9000, and a plain inner point with 1 becomes
      // 0x8000.
      const std::uint16_t flags = !(low & 1) ? 0xC000 : (low & 6) ? 0x9000 : 0x8000;
      ok = surf_grid_append(grid, g->p, flags, 0);
    }
    barr_free(&s.points);
    s.points = BARR{};
    sk_release(t, sections[j]);
  }
  s.counts = nullptr;
  if (!ok || cols < 2) return 0;
  grid->rows = static_cast<std::int16_t>(count);
  grid->cols = static_cast<std::int16_t>(cols);
  return 1;
}

int skin_make_body(ENT_HEADER* const* sections, int count, const BARR* starts, int no_ends, int ends,
                   ENT_HEADER** out) {
  *out = nullptr;
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  SURF_GRID grid{};
  CNTR* record = nullptr;
  // Shared failure exit once the set exists; *out is still null at this point.
  const auto fail = [&]() {
    surf_grid_free(&grid);
    cntr_free(&record);
    cntr_set_make_bodies(&set, 2, 0, nullptr, nullptr);
    return 0;
  };
  if (!surf_grid_init(&grid, 2) || !skin_fill_grid(sections, count, starts, &grid) ||
      !grid_to_cntr_set_triangles(&set, &surf_state.poly_counter, &grid, 0.0))
    return fail();
  if (!no_ends && ends) {
    record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    if (!record) return fail();
    // One record serves both end faces, the last row first and then row 0.
    for (int row : {grid.rows - 1, 0}) {
      std::vector<D_POINT> ring;
      // Column 0 is left out because in a closed row it equals the last column: 13 columns give a
      // ring of 12 points.
      for (int c = 1; c < grid.cols; ++c) ring.push_back(surf_grid_at(&grid, row, c)->p);
      if (!surf_face_from_rings(record, {ring}) || !surf_face_add(record, &set)) return fail();
    }
    cntr_free(&record);
  }
  surf_grid_free(&grid);
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}
