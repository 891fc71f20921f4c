/*
 * Lets a macro step through the outline of one panel, contour by contour and element by element.
 * Opening a walk takes the section either from an element description or from the shared panel
 * buffer, builds the outline contour from it and keeps both in one module-level state. The queries
 * turn the macro's 1-based numbers into indexes, check them against that contour, and give -1 when
 * no walk is open. Closing frees what the walk holds; opening does this first, so walks never
 * nest.
 */
#include "furniture/builtins/panel_walk.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/containers/barr.h"
#include "furniture/builtins/builtin_args.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/model/o_types.h"
#include "macro/obj_refs.h"
#include "scene/panel/pnl_registry.h"

namespace walk {

struct Walk {
  CONTOUR contour{};
  MAT4 matrix{};
  ElemDesc element;
  bool on_element = false;
  bool open = false;
};
Walk g_walk;

// When the walk is not on an element, this is the live shared buffer and not a copy, so
// get_attached searches whatever the buffer holds at that moment.
PNL_WORK* walk_draft() { return g_walk.on_element ? &g_walk.element.panel_part.section : &panel_buffer.section; }

double begin(MAC_REF* args, int count) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  double mode = 0;
  if (count > 1 && !mac_get_number(args[1], &mode)) return -1;
  if (!object) return -1;
  // Arguments are checked before this point, so a bad call leaves the earlier walk open; from here
  // on that walk is gone, even if the new one fails.
  panel_walk_close();
  if (ElemDescFromObject(object, &g_walk.element, 0)) {
    // Must be set before walk_draft is called, since it picks the section, and before any close,
    // since it decides whether the element is freed.
    g_walk.on_element = true;
  } else if (panel_buffer_load(object) < 0) {
    return -2;
  }
  // Both modes walk the outline; the bands stay with their elements (GetPanElWrk).
  double corners[8];
  if (!pnl_base_outline(walk_draft(), &g_walk.contour, corners)) {
    panel_walk_close();
    return -1;
  }
  // Set only once the outline exists; locate refuses everything until then.
  g_walk.open = true;
  // Only groups and panels bring a placement; for other types world coordinates equal plane
  // coordinates.
  if (object->type == OT_GROUP || object->type == OT_PANEL) g_walk.matrix = ent_data_as<PLACED_DATA>(object)->placement;
  else mat4_identity(&g_walk.matrix);
  return g_walk.contour.contour_count;
}

// Piece p, element e (both 1-based) when the walk has them.
bool locate(double p, double e, std::int32_t* piece, std::int32_t* element) {
  // Numbers are truncated, then shifted: 2.9 becomes index 1, while 0.5 becomes -1 and is refused.
  if (!g_walk.open || g_walk.contour.contour_count < 1) return false;
  *piece = static_cast<std::int32_t>(p) - 1, *element = static_cast<std::int32_t>(e) - 1;
  return *piece >= 0 && *piece < g_walk.contour.contour_count && *element >= 0 &&
         *element < cnt_piece_count(&g_walk.contour, *piece);
}

// Returns the primitive's kind, or -1 for an unknown kind or a missing element. Points fill values
// in threes, so an arc's third point lands in 6 to 8; slots not used keep what the caller put
// there.
double element_values(std::int32_t piece, std::int32_t element, bool world, double values[9]) {
  BARR prims{};
  if (!cnt_contour_prims(&g_walk.contour, piece, &prims)) return -1;
  double type = -1;
  if (element < prims.count) {
    const CNT_PRIM& p = *static_cast<const CNT_PRIM*>(barr_at(&prims, element));
    D_POINT points[3]{};
    int n = 0;
    switch (p.kind) {
      case CNTP_POINT: points[0] = p.g.point, n = 1; break;
      case CNTP_LINE: points[0] = p.g.line.start, points[1] = p.g.line.end, n = 2; break;
      case CNTP_ARC: points[0] = p.g.arc[0], points[1] = p.g.arc[1], points[2] = p.g.arc[2], n = 3; break;
      case CNTP_CIRCLE:
        points[0] = p.g.circle.centre, n = 1;
        // A circle has one point, so the loop below writes only slots 0 to 2 and leaves the radius
        // and direction in 3 and 4 alone. Neither goes through the matrix.
        values[3] = p.g.circle.radius, values[4] = p.g.circle.dir;
        break;
      default: n = -1; break;
    }
    if (n >= 0) {
      type = p.kind;
      for (int i = 0; i < n; ++i) {
        D_POINT q{points[i].x, points[i].y, 0};
        if (world) {
          const D_POINT plane = q;
          mat4_xform_point(&g_walk.matrix, &plane, &q);
        }
        values[3 * i] = q.x, values[3 * i + 1] = q.y, values[3 * i + 2] = q.z;
      }
    }
  }
  // Every path after the list is built comes through here, which is why failures set type instead
  // of returning early.
  cnt_prim_list_free(&prims);
  return type;
}

double get_element(MAC_REF* args) {
  double p = 0, e = 0, flag = 0;
  MacArr a;
  if (!mac_get_number(args[0], &p) || !mac_get_number(args[1], &e) || !mac_get_number(args[2], &flag) ||
      !a.take(args[3]))
    return -1;
  std::int32_t piece = 0, element = 0;
  if (!locate(p, e, &piece, &element)) return -1;
  double values[9] = {};
  const double type = element_values(piece, element, flag >= 0.1, values);
  if (type < 0) return -1;
  // A shorter array is filled as far as it goes and is not an error.
  for (int i = 0; i < 9 && i < a.size(); ++i)
    if (!a.put(i + 1, values[i])) return -1;
  return type;
}

// The code (item + 1000 x segment) of the element's start point.
bool element_code(std::int32_t piece, std::int32_t element, std::int32_t* code) {
  BARR prims{};
  if (!cnt_contour_prims(&g_walk.contour, piece, &prims)) return false;
  const bool found = element < prims.count;
  // Copied out before the list that owns the primitive is freed.
  if (found) *code = static_cast<std::int32_t>(static_cast<const CNT_PRIM*>(barr_at(&prims, element))->link);
  cnt_prim_list_free(&prims);
  return found;
}

double get_attached(MAC_REF* args, int count) {
  double p = 0, e = 0, kind = 0;
  MacArr a;
  if (!mac_get_number(args[0], &p) || !mac_get_number(args[1], &e) || !mac_get_number(args[2], &kind)) return -1;
  if (count > 3 && !a.take(args[3])) return -1;
  std::int32_t piece = 0, element = 0, code = 0;
  // The code splits into item and segment below: 3002 gives item 2 on segment 3.
  if (!locate(p, e, &piece, &element) || !element_code(piece, element, &code)) return -1;
  const std::int32_t body =
      pnl_assign_find(walk_draft(), code % 1000, static_cast<std::int32_t>(kind), code / 1000, 0, 0);
  char name[256] = {};
  std::int32_t extra_length = 0;
  const std::uint8_t* extra = nullptr;
  int first = 0, second = 0;
  // No body found stops the test before the treatment is read. The name must hold two numbers, so
  // "12#5" gives 12 and 5, and 12 is the result.
  if (body <= 0 || !pnl_treatment_get(body, nullptr, &extra_length, &extra, name, nullptr) ||
      std::sscanf(name, "%d#%d", &first, &second) != 2)
    return -1;
  if (count > 3) {
    double v[2] = {};
    // The extra data is raw bytes, so two doubles are copied out rather than read through a cast
    // pointer; with fewer than 16 bytes both stay 0.
    if (extra && extra_length >= 16) std::memcpy(v, extra, 16);
    const double values[5] = {static_cast<double>(first), static_cast<double>(second), kind, v[0], v[1]};
    for (int i = 0; i < 5 && i < a.size(); ++i)
      if (!a.put(i + 1, values[i])) return -1;
  }
  return first;
}

}  // namespace walk

// Can be called with nothing open: the contour is reset to empty after freeing, and the element is
// freed only if one was loaded.
void panel_walk_close() {
  using namespace walk;
  cnt_free_points(&g_walk.contour);
  g_walk.contour = CONTOUR{};
  if (g_walk.on_element) ElemDescFree(&g_walk.element);
  g_walk.on_element = false;
  g_walk.open = false;
}

int panel_walk_builtin(int code, int count, void* arguments) {
  using namespace walk;
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 1240: return mac_number_result(begin(args, count));
    case 1241: panel_walk_close(); return mac_number_result(0);
    case 1242: {
      double p = 0;
      if (!mac_get_number(args[0], &p)) return mac_number_result(-1);
      std::int32_t piece = 0, element = 0;
      // Asking for element 1 checks the piece number, so a piece without elements gives -1 rather
      // than 0.
      if (!locate(p, 1, &piece, &element)) return mac_number_result(-1);
      return mac_number_result(cnt_piece_count(&g_walk.contour, piece));
    }
    case 1243: return mac_number_result(get_element(args));
    case 1244: return mac_number_result(get_attached(args, count));
    default: return 0;
  }
}
