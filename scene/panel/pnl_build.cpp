/*
 * Builds a panel object from a work record: the base outline is changed in the plane by the
 * outline operations, extruded through the thickness and then cut by the body operations.
 * pnl_body_build drives the steps and runs the table routines between them, first on the outline,
 * then on the body, the attached bodies and the finished panel. Places are measured from the
 * corners of the base outline, which stay the same however much the operations change it. The work
 * record is used up by the build: its references stay alive with a finished panel and are released
 * otherwise.
 */
#include "scene/panel/pnl_build.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "geom/curves/contour_path.h"
#include "geom/curves/egraph.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/section_shape.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_codes.h"

// Seconds add up over all calls. The outline time covers just the contour booleans and is also
// part of the build time when a build runs them.
PNL_BUILD_STATS pnl_build_stats{};

namespace pnl_build_detail {

constexpr int kReadyText = 13001;
constexpr int kFileError = 5196;
constexpr int kPanelTexts = 12738;
constexpr std::uint8_t kOutlineFace = 1, kTopFace = 5, kBottomFace = 6;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lengths of about 2.2e-305 or less count as zero, which keeps the division sound. The result is
// then the zero vector, so callers test ok before they use it.
D_POINT unit(const D_POINT& v, bool* ok) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  *ok = n > 2.2250738585072014e-305;
  return *ok ? D_POINT{v.x / n, v.y / n, v.z / n} : D_POINT{0, 0, 0};
}

// Turns the outline by the angle of the direction, then moves it to the origin.
void place_2d(CONTOUR* c, const D_POINT& origin, const D_POINT& direction) {
  // The length of the direction does not matter. With direction (0, 1) and origin (10, 0) the
  // point (2, 0) lands on (10, 2).
  const double a = std::atan2(direction.y, direction.x);
  const double cs = std::cos(a), sn = std::sin(a);
  G2_MAT3 m{{cs, -sn, origin.x, sn, cs, origin.y, 0, 0, 1}};
  cnt_transform2d(&m, c);
}

// The points of the contours go first, while the array that leads to them still exists.
void free_list(BARR* list) {
  cnt_list_free_points(list);
  barr_free(list);
}

// The face code of an operation's elements.
std::uint8_t face_code(const PNL_PLACE& p, std::uint8_t fallback) {
  // The code sits in bits 4 to 11 of the flags: 0x50 gives 5. A 0 there means none was set and
  // takes the fallback.
  const int code = (p.flags >> 4) & 0xff;
  return static_cast<std::uint8_t>(code ? code : fallback);
}

// Releases an operation whose own outline cannot be built and removes it.
void drop_op(PNL_WORK* w, std::int32_t index) {
  // The reference is read before the entry goes. Afterwards the index names the next operation, so
  // loops must not advance after a drop.
  pnl_ref_release(pnl_op_at(w, index)->reference);
  barr_delete_at(&w->ops, index);
}

void discard(PNL_WORK* w) {
  // A view-only record gives up just its own memory; the references, treatments and bodies it
  // names are left alone.
  if (!w->view_only) {
    pnl_ref_release(w->base_ref);
    w->base_ref = 0;
    for (std::int32_t i = 0; i < w->ops.count; ++i) pnl_ref_release(pnl_op_at(w, i)->reference);
    for (std::int32_t i = 0; i < w->assigns.count; ++i) pnl_treatment_drop(pnl_assign_at(w, i)->treatment);
    if (w->body) obj_destroy(w->body, nullptr);
    obj_destroy_list(&w->attached);
  }
  pnl_work_free(w);
}

}  // namespace pnl_build_detail

// Builds a right-handed frame with z along the normal and x as close to the direction as a right
// angle to z allows. Example: normal (0, 0, 1) and direction (3, 0, 4) give x = (1, 0, 0) and y =
// (0, 1, 0).
int tool_frame(const D_POINT* normal, const D_POINT* direction, const D_POINT* origin, MAT4* out) {
  using namespace pnl_build_detail;
  bool ok = false;
  const D_POINT z = unit(*normal, &ok);
  if (!ok) return 0;
  const double along = direction->x * z.x + direction->y * z.y + direction->z * z.z;
  const D_POINT x = unit({direction->x - along * z.x, direction->y - along * z.y, direction->z - along * z.z}, &ok);
  // Fails when the direction runs along the normal, as nothing is left of it for x.
  if (!ok) return 0;
  const D_POINT y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
  mat4_identity(out);
  // The axes become the columns of the matrix, and the origin fills elements 3, 7 and 11.
  const double cols[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out->m[4 * r + c] = cols[c][r];
  out->m[3] = origin->x;
  out->m[7] = origin->y;
  out->m[11] = origin->z;
  return 1;
}

int tool_cut(ENT_HEADER** body, CONTOUR* outline, const MAT4* frame, double depth, double size, ENT_LIST* list,
             int flags) {
  if (!list) return profile_cut(body, outline, frame, depth, size, nullptr, flags);
  ENT_LIST pieces{};
  // The pieces are gathered in a list of their own, because the caller's list may already hold
  // others and the answer depends on the count from this cut.
  lst_init(&pieces);
  const int done = profile_cut(body, outline, frame, depth, size, &pieces, flags);
  // A cut that leaves two pieces answers 0, yet both are still moved to the caller's list below.
  const int one = done && pieces.count == 1;
  // A piece leaves one list before it joins the other, as both use link slot 0. Taking the first
  // each time keeps the order.
  while (ENT_HEADER* e = pieces.first) {
    lst_remove_in_slot(0, &pieces, e);
    lst_append_in_slot(0, list, e);
  }
  return one;
}

int pnl_base_outline(PNL_WORK* w, CONTOUR* out, double corners[8]) {
  const PNL_PAIR pair{w->base_item, w->base_ref};
  return pnl_ref_build_outline(&pair, out, corners);
}

// The longer side of the bounding box: 300 by 120 gives 300. An outline without points gives 0.
double pnl_outline_size(const CONTOUR* outline) {
  if (!outline || !outline->points || outline->point_count <= 0) return 0;
  D_POINT lo, hi;
  g2_bbox(outline->points, outline->point_count, &lo, &hi, 0);
  return std::max(hi.x - lo.x, hi.y - lo.y);
}

// Turns a place into origin, direction, normal and depth. It also writes the normal's z back into
// the place for modes other than -1, and the mirror functions read that, so it has to run before
// them.
int pnl_place_frame(PNL_PLACE* place, const double corners[8], double thickness, D_POINT* origin,
                    D_POINT* direction, D_POINT* normal, double* depth) {
  using namespace pnl_build_detail;
  const double t = geo_tolerance;
  const double* a = place->a;
  // The place states its frame outright, so corners and thickness are not used.
  if (place->mode == -1) {
    *origin = {a[0], a[1], a[2]};
    *direction = place->direction;
    *normal = place->normal;
    *depth = std::fabs(a[3]);
    return 1;
  }
  D_POINT o2{}, e{};
  if (place->mode == 1 || place->mode == 3 || place->mode == 5 || place->mode == 7) {
    // Modes 1, 3, 5 and 7 stand for the sides starting at corners 0 to 3; mode 7 runs from corner
    // 3 back to corner 0.
    const int m = (place->mode - 1) / 2, n = (m + 1) % 4;
    bool ok = false;
    e = unit({corners[2 * n] - corners[2 * m], corners[2 * n + 1] - corners[2 * m + 1], 0}, &ok);
    if (!ok) return 0;
    // a[0] is measured along the side and a[1] to its left. With corners (0, 0) and (100, 0), the
    // values 30 and 20 give (30, 20).
    o2 = {corners[2 * m] + a[0] * e.x - a[1] * e.y, corners[2 * m + 1] + a[0] * e.y + a[1] * e.x, 0};
    e = {-e.x, -e.y, 0};
  } else if (place->mode == 9) {
    o2 = {a[0], a[1], 0};
    e = {1, 0, 0};
  } else {
    return 0;
  }
  const double cs = std::cos(a[4]), sn = std::sin(a[4]);
  *direction = {e.x * cs - e.y * sn, e.x * sn + e.y * cs, 0};
  // The sign of a[3] picks the face. With thickness 18, a value of 5 starts at z = 18 and points
  // down, -5 starts at z = 0 and points up; the depth is 5 in both cases.
  const bool from_top = a[3] > t;
  *origin = {o2.x, o2.y, from_top ? thickness : 0};
  *normal = {0, 0, from_top ? -1.0 : 1.0};
  place->normal.z = normal->z;
  *depth = std::fabs(a[3]);
  return 1;
}

void pnl_place_mirror_flags(const PNL_PLACE* place, int* mirror_y, int* mirror_x) {
  int y = (place->flags & PNL_MIRROR_Y) ? 1 : 0;
  // With the normal pointing down, tool_frame's y axis turns over as well, and this flip makes up
  // for it. A place that also asks for the y mirror ends up with none.
  if (place->normal.z < -geo_tolerance) y = !y;
  if (mirror_y) *mirror_y = y;
  if (mirror_x) *mirror_x = (place->flags & PNL_MIRROR_X) ? 1 : 0;
}

// Axis 0 negates x, any other value y. The points keep their order, so one mirror reverses the
// sense in which the contour runs.
void pnl_outline_mirror(CONTOUR* outline, int axis) {
  if (!outline || !outline->points) return;
  for (std::int32_t i = 0; i < outline->point_count; ++i) {
    CNT_PT& p = outline->points[i];
    if (axis == 0)
      p.x = -p.x;
    else
      p.y = -p.y;
  }
}

void pnl_outline_mirror_by_place(const PNL_PLACE* place, CONTOUR* outline) {
  int y = 0, x = 0;
  pnl_place_mirror_flags(place, &y, &x);
  if (y) pnl_outline_mirror(outline, 1);
  if (x) pnl_outline_mirror(outline, 0);
}

// The same mirrors as a matrix, for whatever is placed by a transform instead of by its points.
void pnl_place_mirror_matrix(const PNL_PLACE* place, MAT4* out) {
  int y = 0, x = 0;
  pnl_place_mirror_flags(place, &y, &x);
  mat4_identity(out);
  if (x) out->m[0] = -1;
  if (y) out->m[5] = -1;
}

ENT_HEADER* pnl_section_body(const CONTOUR* outline, double length, const std::uint8_t codes[2]) {
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_axis(&turn, -2, 3.141592653589793 / 2);
  D_POINT along{0, 0, length};
  ENT_HEADER* body = nullptr;
  if (!cntr_extrude_prism(outline, &turn, &along, 1, 1, &body, codes)) return nullptr;
  return body;
}

int pnl_op_apply_outline(CONTOUR* outline, const PNL_OP* op, const double corners[8], int add, int* built) {
  using namespace pnl_build_detail;
  // built goes to 0 only when the operation's own outline cannot be made. A bad place or a failed
  // boolean leaves it 1, and the caller keeps such an operation.
  if (built) *built = 1;
  CONTOUR tool{};
  const PNL_PAIR pair{op->item, op->reference};
  if (!pnl_ref_build_outline(&pair, &tool, nullptr)) {
    if (built) *built = 0;
    return 0;
  }
  pnl_outline_default_codes(&tool, face_code(op->place, kOutlineFace));
  // A copy, because pnl_place_frame writes to the place and the operation is constant here.
  PNL_PLACE place = op->place;
  D_POINT origin{}, direction{}, normal{};
  double depth = 0;
  if (!pnl_place_frame(&place, corners, 0, &origin, &direction, &normal, &depth)) {
    cnt_free_points(&tool);
    return 0;
  }
  // Mirrored before it is placed, so the flip is about the tool's own axes and does not throw it
  // across the panel.
  pnl_outline_mirror_by_place(&place, &tool);
  place_2d(&tool, origin, direction);
  BARR results{};
  barr_init(&results, sizeof(CONTOUR));
  const auto start = Clock::now();
  const int code = egraph_contour_boolean(outline, &tool, &results, add ? 2 : 1, 0, 0);
  pnl_build_stats.outline_seconds += seconds_since(start);
  cnt_free_points(&tool);
  // Only a single resulting contour can replace the outline. Its points now belong to the outline,
  // so just the array is freed; free_list would take the points too.
  if (code == EGRAPH_DONE && results.count == 1) {
    cnt_free_points(outline);
    barr_get(&results, 0, outline);
    barr_free(&results);
    return 1;
  }
  // EGRAPH_NOTHING passes without a message. Other endings, a result in several contours among
  // them, are shown, and the outline stays as it was.
  if (code != EGRAPH_NOTHING) msg_show(kReadyText, txt_res_field(kPanelTexts, 3), 0);
  free_list(&results);
  return 0;
}

int pnl_op_apply_body(ENT_HEADER** body, PNL_OP* op, const double corners[8], double thickness, double size,
                      int* built, ENT_LIST* list) {
  using namespace pnl_build_detail;
  if (built) *built = 1;
  CONTOUR tool{};
  const PNL_PAIR pair{op->item, op->reference};
  if (!pnl_ref_build_outline(&pair, &tool, nullptr)) {
    if (built) *built = 0;
    return 0;
  }
  const std::uint8_t fallback = op->place.a[2] > geo_tolerance ? kTopFace : kBottomFace;
  const std::uint8_t code = face_code(op->place, fallback);
  pnl_outline_default_codes(&tool, code);
  D_POINT origin{}, direction{}, normal{};
  double depth = 0;
  MAT4 frame;
  // The mirror step below needs the normal that pnl_place_frame writes into the operation's own
  // place.
  int ok = pnl_place_frame(&op->place, corners, thickness, &origin, &direction, &normal, &depth) &&
           tool_frame(&normal, &direction, &origin, &frame);
  if (ok) {
    pnl_outline_mirror_by_place(&op->place, &tool);
    // The face code goes back to bit 4, where the flags of a place hold it: 5 is passed as 80.
    ok = tool_cut(body, &tool, &frame, depth, size, list, code << 4);
  }
  // Reached on success and failure alike, so the tool's points do not outlive the call.
  cnt_free_points(&tool);
  return ok;
}

int pnl_outline_build(PNL_WORK* w, CONTOUR* out, double corners[8], double* size, std::int32_t* failures) {
  double own_corners[8] = {};
  // The operations need the corners even when the caller does not ask for them.
  double* c = corners ? corners : own_corners;
  CONTOUR outline{};
  if (!pnl_base_outline(w, &outline, c)) return 0;
  // Measured before the operations, so the size handed out is that of the base outline.
  const double extent = pnl_outline_size(&outline);
  for (std::int32_t i = 0; i < w->ops.count;) {
    const PNL_OP op = *pnl_op_at(w, i);
    if (op.cls != PNL_OP_OUTLINE) {
      ++i;
      continue;
    }
    int built = 1;
    // A failed operation is counted and the build goes on with the outline it had. It is removed
    // only when its own outline could not be built.
    if (!pnl_op_apply_outline(&outline, &op, c, (op.place.flags & PNL_ADD) != 0, &built)) {
      if (failures) ++*failures;
      if (!built) {
        pnl_build_detail::drop_op(w, i);
        continue;
      }
    }
    ++i;
  }
  if (outline.flags & CNT_LINES_ONLY) {
    CONTOUR refit{};
    // The tolerance follows the size: an extent of 2000 allows 0.002. On failure the unfitted
    // outline is kept.
    if (path_refit_flagged_runs(&outline, &refit, 1e-6 * extent)) {
      cnt_free_points(&outline);
      outline = refit;
    }
  }
  if (size) *size = extent;
  *out = outline;
  return 1;
}

int pnl_outline_build_simple(PNL_WORK* w, CONTOUR* out) { return pnl_outline_build(w, out, nullptr, nullptr, nullptr); }

// Runs the routines of one phase in table order, each with its stored data loaded in the edit
// buffer, and stores what the routine leaves there.
void pnl_kind_run_phase(std::int32_t phase, PNL_WORK* w, void* first, void* second) {
  for (std::int32_t k = 0; k < named_tables.body_classes.count; ++k) {
    const BODY_CLASS_ROW row = *static_cast<const BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, k));
    if (row.cls != phase || (row.flags & 0x06) || !row.routine || !*row.routine) continue;
    std::int32_t data = -1;
    for (std::int32_t i = 0; i < w->assigns.count; ++i)
      if (pnl_assign_at(w, i)->kind == row.kind) {
        data = pnl_assign_at(w, i)->data;
        break;
      }
    // Emptied for each row, so a routine without data does not find what the one before it left.
    edbuf_clear();
    if (data > 0 && !edbuf_load_item(data)) continue;
    const int mode = (row.flags & 0x08) ? 2 : 1;
    // A routine that answers 0 keeps its stored data as it was.
    if (!(*row.routine)(w, first, second, mode)) continue;
    if (data > 0) vstore_delete(&named_tables.items, data);
    const std::int32_t item = edbuf_length() > 0 ? edbuf_store() : 0;
    // All assignments of the kind share one stored item, so they all get the new number, or -1
    // when the buffer came back empty.
    for (std::int32_t i = 0; i < w->assigns.count; ++i)
      if (pnl_assign_at(w, i)->kind == row.kind) pnl_assign_at(w, i)->data = item > 0 ? item : -1;
  }
}

int pnl_walk_collect_bodies(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object && object->type == OT_BREP)
    reinterpret_cast<std::vector<ENT_HEADER*>*>(walk->user[0])->push_back(object);
  return 1;
}

// Takes over the built body: it is either destroyed in favour of copies of the record's own bodies
// or attached itself. The caller must not use it afterwards.
void pnl_work_attach_body(PNL_WORK* w, ENT_HEADER* body, const double corners[8], double size) {
  if (w->body) {
    D_POINT lo{}, hi{}, new_lo{}, new_hi{};
    if (obj_extents(w->body, &lo, &hi) && obj_extents(body, &new_lo, &new_hi)) {
      // Brings the low x and y corner of the record's body to that of the new one; the height is
      // left alone.
      const D_POINT shift{new_lo.x - lo.x, new_lo.y - lo.y, 0};
      if (std::fabs(shift.x) > geo_tolerance || std::fabs(shift.y) > geo_tolerance) {
        MAT4 m;
        mat4_identity(&m);
        mat4_translate(&m, &shift);
        obj_transform_tree(w->body, &m);
      }
    }
    std::vector<ENT_HEADER*> found;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.user[0] = reinterpret_cast<std::intptr_t>(&found);
    walk.pre = &pnl_walk_collect_bodies;
    omod_walk_object(w->body, &walk);
    if (!found.empty()) {
      obj_destroy(body, nullptr);
      for (ENT_HEADER* b : found) {
        ENT_HEADER* copy = nullptr;
        if (!obj_copy_tree(b, &copy, 0, nullptr) || !copy) continue;
        // The record's own body stands for the built one: the cut-outs of
        // the outline (through it) and the body operations cut it as they
        // cut the built one; what the outline gains cannot be added to it.
        if (corners)
          for (std::int32_t i = 0; i < w->ops.count; ++i) {
            PNL_OP* op = pnl_op_at(w, i);
            const bool outline_cut = op->cls == PNL_OP_OUTLINE && (op->place.flags & PNL_CUT) &&
                                     !(op->place.flags & PNL_ADD);
            int built = 1;
            // The answer is not looked at, so a cut that fails leaves the copy without it and the
            // next operation still runs.
            if (op->cls == PNL_OP_BODY || outline_cut)
              pnl_op_apply_body(&copy, op, corners, w->thickness, size, &built, nullptr);
          }
        pnl_tag_part(copy);
        lst_prepend(&w->attached, copy);
      }
      return;
    }
  }
  // Reached without a body in the record, or when its tree holds none of type OT_BREP.
  pnl_tag_part(body);
  lst_prepend(&w->attached, body);
}

ENT_HEADER* pnl_body_build(PNL_WORK* w, int build) {
  using namespace pnl_build_detail;
  const auto start = Clock::now();
  if (build && w->view_only) {
    msg_show(kFileError, txt_res_field(kPanelTexts, 4), 0);
    pnl_work_free(w);
    pnl_build_stats.build_seconds += seconds_since(start);
    return nullptr;
  }
  ENT_HEADER* panel = nullptr;
  // The height of the record's own body replaces the thickness for the extrusion, while the
  // operations go on using the record's thickness.
  double d = w->thickness;
  if (build && w->body) {
    D_POINT lo{}, hi{};
    if (obj_extents(w->body, &lo, &hi)) d = hi.z - lo.z;
  }
  // A call with build 0 or a thickness near zero skips to the end, where the record is discarded.
  if (build && std::fabs(d) >= geo_tolerance) {
    barr_sort(&w->assigns, &pnl_assign_order);
    CONTOUR outline{};
    double corners[8] = {};
    double size = 0;
    std::int32_t failures = 0;
    if (pnl_outline_build(w, &outline, corners, &size, &failures)) {
      pnl_kind_run_phase(1, w, &outline, corners);
      pnl_outline_default_codes(&outline, kOutlineFace);
      D_POINT along{0, 0, d};
      const std::uint8_t caps[2] = {kTopFace, kBottomFace};
      ENT_HEADER* body = nullptr;
      if (cntr_extrude_prism(&outline, nullptr, &along, 1, 1, &body, caps) && body) {
        for (std::int32_t i = 0; i < w->ops.count;) {
          PNL_OP* op = pnl_op_at(w, i);
          if (op->cls != PNL_OP_BODY) {
            ++i;
            continue;
          }
          int built = 1;
          // The body goes in by address, as a cut may replace it. A failed cut leaves the
          // operation in the list unless its outline could not be built.
          if (!pnl_op_apply_body(&body, op, corners, w->thickness, size, &built, nullptr) && !built) {
            drop_op(w, i);
            continue;
          }
          ++i;
        }
        // Has to run before the body is attached, since attaching may destroy it.
        pnl_kind_run_phase(2, w, body, corners);
        pnl_work_attach_body(w, body, corners, size);
        pnl_kind_run_phase(3, w, &w->attached, corners);
        PNL_PACKED packed{};
        // Packed after phase 3, so the panel gets the attached bodies and stored data as the
        // routines left them.
        pnl_work_pack(w, &packed);
        panel = pnl_object_create(&packed);
        if (panel) pnl_kind_run_phase(4, w, panel, corners);
      }
      cnt_free_points(&outline);
    }
  }
  // A finished panel keeps the references, so only the work memory goes. Without a panel, discard
  // releases them too.
  if (panel) {
    pnl_work_free(w);
  } else {
    discard(w);
  }
  pnl_build_stats.build_seconds += seconds_since(start);
  return panel;
}
