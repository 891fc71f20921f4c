/*
 * Reads the vertices that follow a polyline header and builds a mesh, a path or a spline from
 * them. Each reader expects the first vertex's opening group in the shared record, takes vertices
 * until another code 0 name appears, and on success reads past SEQEND to the next entity. Meshes
 * feed quads into an accumulator that is finished at the end. Plain polylines gather segments in a
 * private list that passes to a path, or control points for a spline, and the shared entity maker
 * then checks and extrudes the result.
 */
#include "scene/import/dxf_polylines.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/msg/msg.h"
#include "geom/curves/spline.h"
#include "geom/import/trimesh_acc.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_entities.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/layers/layers.h"

namespace {

constexpr int kDpReadError = 12578;
constexpr int kDpInternal = 13004;
constexpr std::int32_t kDpRowLimit = 32767;
constexpr int kDpAllVisible = 170;  // edge code 2 on all four edges

bool dp_is_name(const DXF_GROUP* g, const char* name) { return g->code == 0 && std::strncmp(g->text, name, 6) == 0; }

}  // namespace

int dxf_skip_polyline() { return dxf_skip_to_seqend(); }

// A negative index hides the edge that starts at its corner. Indices 1, -2, 3, 0 give 2, 3, 2 and
// 2 for the four edges, together 174. In a triangle the third edge has no length, as its corner is
// repeated.
int dxf_polyface_edge_codes(const int index[4]) {
  // A triangle's closing edge starts at corner 73.
  const int last = index[3] != 0 ? index[3] : index[2];
  const auto code = [](int start) { return start < 0 ? 3 : 2; };
  return code(index[0]) | code(index[1]) << 2 | code(index[2]) << 4 | code(last) << 6;
}

int dxf_polyface_vertex(int index, const D_POINT* vertices, int count, D_POINT* out) {
  // Numbers count from 1 and the sign carries visibility alone, so -3 means vertices[2]. A face
  // can refer only to vertices read before it.
  const int k = index < 0 ? -index : index;
  if (k < 1 || k > count) {
    dxf_report_error(kDpReadError);
    return 0;
  }
  *out = vertices[k - 1];
  return 1;
}

int dxf_mesh_strip(const D_POINT* current, const D_POINT* previous, int count, TRIMESH_ACC* acc) {
  // Each quad goes along the previous row and back along the current one, so count points give
  // count - 1 quads, and fewer than two give none.
  for (int i = 0; i + 1 < count; ++i)
    if (!trimesh_add_quad(&previous[i], &previous[i + 1], &current[i + 1], &current[i], kDpAllVisible, acc)) return 0;
  return 1;
}

int dxf_mesh_finish(TRIMESH_ACC* acc, int colour, int layer, ENT_LIST* list) {
  // The colour and layer reach the mesh through the scene's drawing defaults, which are borrowed
  // here. They must be restored whatever the result is, so no return may come between the change
  // and the restore.
  const ENT_DEFAULTS saved = scene_state.ent_defaults;
  ENT_DEFAULTS& d = scene_state.ent_defaults;
  d.layer = static_cast<std::uint8_t>(layer);
  d.colour = static_cast<std::uint8_t>(colour);
  d.by_layer_colour = d.by_layer_layer = d.by_layer_line_type = d.by_layer_scale = d.by_layer_width = 1;
  const int r = trimesh_finish(acc, list);
  scene_state.ent_defaults = saved;
  return r;
}

int dxf_read_polyface_mesh(int colour, int layer, ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  std::vector<D_POINT> vertices;
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) {
    dxf_skip_polyline();
    return 0;
  }
  // Faces gathered before a failure are still finished into the list, although the answer is 0.
  auto fail = [&]() {
    dxf_mesh_finish(&acc, colour, layer, list);
    dxf_skip_polyline();
    return 0;
  };
  while (dp_is_name(g, "VERTEX")) {
    int index[4] = {0, 0, 0, 0};
    std::int16_t flags = 0;
    D_POINT p{};
    for (;;) {
      if (!dxf_next_group(g)) {
        // After a failed read no skip is tried, because skipping would read through the same
        // function.
        dxf_mesh_finish(&acc, colour, layer, list);
        return 0;
      }
      if (g->code == 0) break;
      if (g->code == 10) p = g->point;
      else if (g->code == 70) flags = g->flags_value;
      else if (g->code >= 71 && g->code <= 74) index[g->code - 71] = g->flags_value;
    }
    // Flag 64 marks a vertex that carries a position; one without it is a face whose groups 71 to
    // 74 refer to the positions collected so far.
    if (flags & 64) {
      vertices.push_back(p);
      continue;
    }
    if (index[0] == 0) continue;
    const int n = static_cast<int>(vertices.size());
    D_POINT c[4];
    if (!dxf_polyface_vertex(index[0], vertices.data(), n, &c[0])) return fail();
    if (index[1] == 0) continue;
    if (!dxf_polyface_vertex(index[1], vertices.data(), n, &c[1])) return fail();
    if (index[2] == 0) {
      // Two corners: a line.
      ENT_HEADER* l = obj_alloc(OT_LINE);
      if (!l) return fail();
      *ent_data_as<LINE_DATA>(l) = LINE_DATA{c[0], c[1]};
      l->colour = static_cast<std::uint8_t>(colour);
      l->layer = static_cast<std::uint8_t>(layer);
      lst_append(list, l);
      continue;
    }
    if (!dxf_polyface_vertex(index[2], vertices.data(), n, &c[2])) return fail();
    if (index[3] != 0) {
      if (!dxf_polyface_vertex(index[3], vertices.data(), n, &c[3])) return fail();
    } else {
      // The accumulator takes quads, so a triangle repeats its third corner.
      c[3] = c[2];
    }
    if (!trimesh_add_quad(&c[0], &c[1], &c[2], &c[3], dxf_polyface_edge_codes(index), &acc)) return fail();
  }
  if (!dp_is_name(g, "SEQEND")) {
    msg_show(kDpInternal, "pol_m64", 0);
    return fail();
  }
  // Past SEQEND to the next entity.
  do {
    if (!dxf_next_group(g)) {
      dxf_mesh_finish(&acc, colour, layer, list);
      return 0;
    }
  } while (g->code != 0);
  return dxf_mesh_finish(&acc, colour, layer, list);
}

int dxf_read_polygon_mesh(int row_length, int flags, int colour, int layer, ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  if (row_length < 1 || row_length > kDpRowLimit) {
    // A bad row length is reported and the polyline skipped, with answer 1 so that the import
    // continues.
    dxf_report_error(kDpReadError);
    dxf_skip_polyline();
    return 1;
  }
  const bool closed_n = (flags & 32) != 0, closed_m = (flags & 1) != 0, smooth = (flags & 4) != 0;
  const int n = row_length;
  // A mesh closed along its rows repeats the first point at the end of each row: 4 points give a
  // width of 5 and 4 quads a strip.
  const int w = closed_n ? n + 1 : n;
  std::vector<D_POINT> previous(static_cast<std::size_t>(w)), current(static_cast<std::size_t>(w)),
      first(closed_m ? static_cast<std::size_t>(w) : 0);
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) {
    dxf_skip_polyline();
    return 0;
  }
  auto fail = [&]() {
    dxf_mesh_finish(&acc, colour, layer, list);
    dxf_skip_polyline();
    return 0;
  };
  int filled = 0;
  bool first_row = true;
  while (dp_is_name(g, "VERTEX")) {
    D_POINT p{};
    std::int16_t vflags = 0;
    for (;;) {
      if (!dxf_next_group(g)) {
        dxf_mesh_finish(&acc, colour, layer, list);
        return 0;
      }
      if (g->code == 0) break;
      if (g->code == 10) p = g->point;
      else if (g->code == 70) vflags = g->flags_value;
    }
    // A smoothed mesh also carries its control points, marked 16. Counting them would shift every
    // row, so they are passed over.
    if (smooth && (vflags & 16)) continue;
    current[static_cast<std::size_t>(filled++)] = p;
    // A row is used once it is full, and an incomplete last row is dropped: with rows of 3, seven
    // vertices give two rows and one strip of 2 quads.
    if (filled < n) continue;
    if (closed_n) current[static_cast<std::size_t>(n)] = current[0];
    if (first_row) {
      // The first row is copied because the two row buffers are reused, and the closing strip
      // needs it after the last row.
      if (closed_m) first = current;
      first_row = false;
    } else if (!dxf_mesh_strip(current.data(), previous.data(), w, &acc)) {
      return fail();
    }
    // The full row becomes the previous one without copying; the old buffer is overwritten by the
    // next row.
    std::swap(previous, current);
    filled = 0;
  }
  if (!dp_is_name(g, "SEQEND")) return fail();
  // After the swap the last full row is in previous, so this strip joins it to the first.
  if (closed_m && !first_row && !dxf_mesh_strip(first.data(), previous.data(), w, &acc)) return fail();
  do {
    if (!dxf_next_group(g)) {
      dxf_mesh_finish(&acc, colour, layer, list);
      return 0;
    }
  } while (g->code != 0);
  return dxf_mesh_finish(&acc, colour, layer, list);
}

namespace {

struct PolylineRun {
  int colour;
  int layer;
  const MAT4* ocs;
  D_POINT direction;
  // Owned here until a path takes them; every early exit has to destroy them.
  ENT_LIST segments;
};

// The segment from p to q of bulge b (0: a line); 1, 0 on failure, 2 when
// the arc could not be made (the polyline then gives nothing).
int dp_add_segment(PolylineRun* run, D_POINT p, D_POINT q, double b) {
  // This also keeps h, the half chord, from being zero in the divisions below.
  if (vec3_equal_tol(&p, &q, geo_tolerance)) return 1;
  if (b == 0) {
    LINE_DATA l;
    mat4_xform_point(run->ocs, &p, &l.start);
    mat4_xform_point(run->ocs, &q, &l.end);
    if (vec3_equal_tol(&l.start, &l.end, geo_tolerance)) return 1;
    ENT_HEADER* e = obj_alloc(OT_LINE);
    if (!e) return 0;
    *ent_data_as<LINE_DATA>(e) = l;
    e->colour = static_cast<std::uint8_t>(run->colour);
    e->layer = static_cast<std::uint8_t>(run->layer);
    lst_append(&run->segments, e);
    return 1;
  }
  const D_POINT m{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
  const double h = std::sqrt((m.x - p.x) * (m.x - p.x) + (m.y - p.y) * (m.y - p.y) + (m.z - p.z) * (m.z - p.z));
  // The bulge is the tangent of a quarter of the sweep, and gk is the centre's signed distance
  // from the chord's middle. From (0,0) to (2,0) with bulge 0.5, h is 1 and gk 0.75, so the centre
  // is (1, 0.75) and the radius 1.25. A bulge of 1 gives gk 0, a half circle.
  const double gk = h * (1 / (b * b) - 1) * b / 2;
  D_POINT c{m.x + gk * (p.y - m.y) / h, m.y - gk * (p.x - m.x) / h, p.z};
  mat4_xform_point(run->ocs, &c, &c);
  mat4_xform_point(run->ocs, &p, &p);
  mat4_xform_point(run->ocs, &q, &q);
  // Arcs are built counter-clockwise only. A negative bulge runs clockwise, so its ends are
  // exchanged after the centre is found, and the flag set below tells the path to run the arc
  // backwards.
  if (b < 0) std::swap(p, q);
  // Into a frame with the centre at the origin and z along the extrusion.
  MAT4 frame, back;
  mat4_identity(&frame);
  const D_POINT minus{-c.x, -c.y, -c.z};
  mat4_translate(&frame, &minus);
  if (!mat4_align_z_to_dir(&frame, &run->direction, 1) || !mat4_invert(&frame, &back)) return 2;
  D_POINT lp, lq, lc;
  mat4_xform_point(&frame, &p, &lp);
  mat4_xform_point(&frame, &q, &lq);
  mat4_xform_point(&frame, &c, &lc);
  ARC_DATA a;
  if (!dxf_arc_from_ends_centre(&lp, &lq, &lc, &a)) return 2;
  dxf_arc_to_world(&a, &back, &run->direction);
  ENT_HEADER* e = obj_alloc(OT_ARC);
  if (!e) return 0;
  *ent_data_as<ARC_DATA>(e) = a;
  e->colour = static_cast<std::uint8_t>(run->colour);
  e->layer = static_cast<std::uint8_t>(run->layer);
  if (b < 0) e->flags2 |= ENT2_REVERSED_PATH;
  lst_append(&run->segments, e);
  return 1;
}

// The control points of a spline-fit polyline as a Spline of the degree
// (thinned to at most 36 points); 1 with nothing made when too few.
int dp_fit_spline(std::vector<D_POINT> pts, int degree, bool closed, DXF_ENTITY* e, ENT_LIST* list,
                    const D_POINT* direction, double thickness, int extrude, std::uint8_t width) {
  int n = static_cast<int>(pts.size());
  // Two points get their middle as a third, so a straight piece still makes a spline.
  if (n == 2) {
    pts.insert(pts.begin() + 1, D_POINT{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2,
                                        (pts[0].z + pts[1].z) / 2});
    n = 3;
  }
  // The degree falls when points are few: 4 points allow 2 and 3 points allow 1. Leaving with
  // fewer than 3 also protects the access to the first and last point below.
  if (n < degree + 2) {
    degree = n - 2;
    if (n < 3) return 1;
  }
  if (closed && !vec3_equal_tol(&pts.back(), &pts.front(), geo_tolerance)) {
    pts.push_back(pts.front());
    ++n;
  }
  // Keeps every s-th point and the last one. For 100 points s is 3 and 34 remain; for 36 points s
  // is 2, and the 18 even ones plus the last make 19.
  if (n > 35) {
    const int s = (n - 1) / 35 + 1;
    int t = n / s;
    if (s * t + 1 > n) --t;
    if (s * t + 1 < n) ++t;
    std::vector<D_POINT> kept;
    for (int i = 0; i < n && static_cast<int>(kept.size()) < t + 1; ++i)
      if (i % s == 0 || i == n - 1) kept.push_back(pts[static_cast<std::size_t>(i)]);
    pts = kept;
    n = static_cast<int>(pts.size());
  }
  SPLINE sp;
  if (!spline_init(degree, SPL_RATIONAL | (closed ? SPL_CLOSED : 0), &sp, n + 2)) return 0;
  for (int i = 0; i < n; ++i) hpoint_from_point(&sp.ctrl[i], &pts[static_cast<std::size_t>(i)], 1.0);
  sp.ctrl_count = static_cast<std::int16_t>(n);
  SPLINE_DATA data;
  const int made = spline_to_object_data(&sp, &data);
  // The working spline is freed before the result is tested, so a failed conversion releases it
  // too.
  spline_free(&sp);
  if (!made) return 0;
  const int ok = dxf_make_entity(OT_SPLINE, e->colour, e->layer, &data, list, extrude, direction, thickness,
                                 closed ? 1 : 0, 0);
  if (!ok) return 0;
  // The maker has just appended the curve, or the prism in its place, so the last entry is the one
  // to mark.
  list->last->line_width = width;
  return 1;
}

}  // namespace

int dxf_read_polyline_vertices(double thickness, int flags, int curve_type, int colour, ENT_LIST* list,
                               int has_thickness, const D_POINT* extrusion, const D_POINT* elevation_point,
                               std::uint8_t width) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  const bool fit = (flags & 4) != 0, closed = (flags & 1) != 0, three_d = (flags & 8) != 0;
  PolylineRun run{colour, 0, &g->ocs, *extrusion, {}};
  lst_init(&run.segments);
  DXF_ENTITY e;
  // The polyline's layer is not passed in. It comes from the vertices' own groups, and the colour
  // given by the header holds until a vertex changes it.
  dxf_entity_common_init(&e);
  e.colour = colour;
  std::vector<D_POINT> control;
  bool have_first = false, dropped = false;
  D_POINT first{}, prev{};
  double prev_bulge = 0;
  std::int16_t vflags = 0;
  auto fail = [&]() {
    obj_destroy_list(&run.segments);
    return 0;
  };
  while (dp_is_name(g, "VERTEX")) {
    D_POINT p{};
    double bulge = 0;
    for (;;) {
      if (!dxf_next_group(g)) return fail();
      if (g->code == 0) break;
      switch (g->code) {
        case 10: p = g->point; break;
        case 42: bulge = g->real2_value; break;
        case 70: vflags = g->flags_value; break;
        default: dxf_entity_common_group(g, &e); break;
      }
    }
    // A flat polyline takes its height from the header's point, whatever z its vertices carry.
    if (!three_d) p.z = elevation_point->z;
    run.colour = e.colour;
    run.layer = e.layer;
    // After an arc that could not be made, the remaining vertices are still read so that the
    // record reaches SEQEND.
    if (dropped) continue;
    if (fit) {
      // Vertices marked 8 were computed from the curve; the spline is made again from the control
      // points, so they are left out.
      if (vflags & 8) continue;
      D_POINT w;
      mat4_xform_point(&g->ocs, &p, &w);
      if (control.empty() || !vec3_equal_tol(&w, &control.back(), geo_tolerance)) control.push_back(w);
      continue;
    }
    if (!have_first) {
      first = p;
      have_first = true;
    } else {
      // A bulge belongs to the segment that starts at its vertex, so the one saved from the
      // previous vertex is used here.
      const int r = dp_add_segment(&run, prev, p, prev_bulge);
      if (r == 0) return fail();
      if (r == 2) dropped = true;
    }
    prev = p;
    prev_bulge = bulge;
  }
  if (!dp_is_name(g, "SEQEND")) return fail();
  do {
    if (!dxf_next_group(g)) return fail();
  } while (g->code != 0);
  if (dropped) {
    obj_destroy_list(&run.segments);
    return 1;
  }
  if (fit)
    return dp_fit_spline(control, curve_type == 5 ? 2 : 3, closed, &e, list, extrusion, thickness, has_thickness,
                           width);
  // The closing segment takes the last vertex's bulge. A closed square gets three segments in the
  // loop and its fourth here.
  if (closed && have_first) {
    const int r = dp_add_segment(&run, prev, first, prev_bulge);
    if (r == 0) return fail();
    if (r == 2) {
      obj_destroy_list(&run.segments);
      return 1;
    }
  }
  // A single vertex, or vertices that all coincide, give no object and count as handled.
  if (!run.segments.first) return 1;
  PATH_DATA path{};
  mat4_identity(&path.placement);
  path.members = run.segments;
  // The path now holds the members, so the private list is emptied to leave them with one owner.
  lst_init(&run.segments);
  if (!dxf_make_entity(OT_PATH, run.colour, run.layer, &path, list, has_thickness, extrusion, thickness,
                       closed ? 1 : 0, 0))
    return 0;
  list->last->line_width = width;
  return 1;
}
