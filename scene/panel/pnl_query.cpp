/*
 * Answers questions about a panel working record by finding an item's reference and then loading
 * its parameters or rebuilding its outline through the registry. The outline functions share one
 * path: place() builds and mirrors the outline and works out its frame, and the caller then turns
 * the points, moves the finished object or stores the frame as the contour's placement. Parameter
 * pointers handed out lie in the shared staging buffer and hold only until something else is
 * staged. The cursors of the treatment scans belong to the caller.
 */
#include "scene/panel/pnl_query.h"

#include <cmath>
#include <cstring>

#include "geom/kernel/plane2.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"

int pnl_phase_running = 0;

namespace pnl_query_detail {

// For the base item the frame fields keep these defaults. Once place() has succeeded, its caller
// must free the outline's points or pass them on.
struct Placed {
  CONTOUR outline{};
  std::int32_t cls = 0;
  std::int32_t flags = 0;
  D_POINT origin{}, direction{}, normal{0, 0, 1};
  double depth = 0;
  bool is_base = false;
};

// The item's outline, mirrored for an operation, with its frame.
bool place(PNL_WORK* w, std::int32_t item, Placed* p) {
  double corners[8] = {};
  const PNL_PAIR base{w->base_item, w->base_ref};
  // The base outline is built for its corners alone, which an operation's frame may be measured
  // from; with no output contour the registry frees the points itself.
  if (!pnl_ref_build_outline(&base, nullptr, corners)) return false;
  PNL_OP* op = nullptr;
  PNL_PAIR pair{};
  if (!pnl_op_find_by_item(w, item, &op, &pair, nullptr) || !pnl_ref_build_outline(&pair, &p->outline, nullptr))
    return false;
  // The lookup can succeed without an operation, and that is how the base item is recognised.
  p->is_base = op == nullptr;
  if (!op) return true;
  p->cls = op->cls;
  p->flags = op->place.flags;
  // pnl_place_frame takes a writable placement, so it gets a copy and the record's own placement
  // stays as it was.
  PNL_PLACE placement = op->place;
  if (!pnl_place_frame(&placement, corners, w->thickness, &p->origin, &p->direction, &p->normal, &p->depth)) {
    cnt_free_points(&p->outline);
    return false;
  }
  pnl_outline_mirror_by_place(&placement, &p->outline);
  return true;
}

// Rotation by the direction's angle, then the move to the origin (z 0).
MAT4 plane_matrix(const Placed& p) {
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, -3, std::atan2(p.direction.y, p.direction.x));
  const D_POINT shift{p.origin.x, p.origin.y, 0};
  mat4_translate(&m, &shift);
  return m;
}

// Turns and shifts the points themselves: with direction (0, 1), the point (2, 0) lands at the
// origin plus (0, 2).
void turn_2d(const Placed& p, CONTOUR* c) {
  const double a = std::atan2(p.direction.y, p.direction.x);
  const double cs = std::cos(a), sn = std::sin(a);
  G2_MAT3 m{{cs, -sn, p.origin.x, sn, cs, p.origin.y, 0, 0, 1}};
  cnt_transform2d(&m, c);
}

}  // namespace pnl_query_detail

std::int32_t pnl_work_base_item(const PNL_WORK* w) { return w->base_item; }

std::int32_t pnl_work_base_params(PNL_WORK* w, std::int32_t* kind, std::int32_t* length, const std::uint8_t** params) {
  return pnl_ref_load_params(w->base_ref, kind, length, params) ? w->base_item : -1;
}

std::int32_t pnl_op_count(const PNL_WORK* w) { return w->ops.count; }

std::int32_t pnl_op_item_at(const PNL_WORK* w, std::int32_t index) {
  const PNL_OP* op = pnl_op_at(w, index);
  return op ? op->item : -1;
}

int pnl_op_params(PNL_WORK* w, std::int32_t item, std::int32_t* kind, std::int32_t* length,
                  const std::uint8_t** params) {
  PNL_PAIR pair{};
  return pnl_op_find_by_item(w, item, nullptr, &pair, nullptr) &&
         pnl_ref_load_params(pair.reference, kind, length, params);
}

int pnl_op_place_get(PNL_WORK* w, std::int32_t item, PNL_PLACE* out) {
  PNL_OP* op = nullptr;
  if (!pnl_op_find_by_item(w, item, &op, nullptr, nullptr) || !op) return 0;
  *out = op->place;
  return 1;
}

// The outline is built once, lent to each routine called and freed at the end, so a routine must
// not keep its points. A null list or a record without assignments runs nothing and still answers
// 1.
int pnl_run_phase1(PNL_WORK* w, ENT_HEADER* object, const std::int32_t* kinds) {
  CONTOUR outline{};
  if (!pnl_outline_build_simple(w, &outline)) return 0;
  for (const std::int32_t* k = kinds; w->assigns.count && k && *k >= 0; ++k) {
    bool used = false;
    for (std::int32_t i = 0; i < w->assigns.count && !used; ++i) used = pnl_assign_at(w, i)->kind == *k;
    if (!used) continue;
    for (std::int32_t r = 0; r < named_tables.body_classes.count; ++r) {
      const auto* row = static_cast<const BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, r));
      // Flags 0x01 pass and hand the routine 1 as last argument, 0x09 pass and hand it 2, and 0x05
      // is skipped.
      if (row->kind != *k || row->cls != 1 || !(row->flags & 0x01) || (row->flags & 0x04)) continue;
      if (!row->routine || !*row->routine) continue;
      pnl_phase_running = 1;
      (*row->routine)(w, object, &outline, (row->flags & 0x08) ? 2 : 1);
      pnl_phase_running = 0;
    }
  }
  cnt_free_points(&outline);
  return 1;
}

ENT_HEADER* pnl_op_outline_object(PNL_WORK* w, std::int32_t item) {
  using namespace pnl_query_detail;
  Placed p;
  if (!place(w, item, &p)) return nullptr;
  MAT4 frame;
  const bool body = !p.is_base && p.cls == PNL_OP_BODY;
  if (body && !tool_frame(&p.normal, &p.direction, &p.origin, &frame)) {
    cnt_free_points(&p.outline);
    return nullptr;
  }
  // A flat operation has its points turned before the object is made. A body operation keeps its
  // points in their own plane, and the finished object is moved by the frame instead.
  if (!p.is_base && !body) turn_2d(p, &p.outline);
  ENT_HEADER* e = ent_alloc_typed(OT_POLYLINE, &p.outline);
  if (!e) {
    // The points are freed here only because no object was made; after a success they are left to
    // the object.
    cnt_free_points(&p.outline);
    return nullptr;
  }
  if (body) obj_transform_tree(e, &frame);
  return e;
}

int pnl_op_outline_placed(PNL_WORK* w, std::int32_t item, CONTOUR* out, D_POINT* normal, double* depth) {
  using namespace pnl_query_detail;
  Placed p;
  if (!place(w, item, &p)) return 0;
  if (!p.is_base) {
    // Only a flat operation with the cut or add flag gets the plane matrix; the other operations
    // get the full tool frame. The base keeps the placement its generator gave it.
    if (p.cls != PNL_OP_BODY && (p.flags & (PNL_CUT | PNL_ADD))) {
      p.outline.placement = plane_matrix(p);
    } else if (!tool_frame(&p.normal, &p.direction, &p.origin, &p.outline.placement)) {
      cnt_free_points(&p.outline);
      return 0;
    }
  }
  for (std::int32_t i = 0; i < p.outline.point_count; ++i)
    p.outline.points[i].tag = static_cast<std::uint32_t>(code_high(static_cast<std::int32_t>(p.outline.points[i].tag)));
  // For the base item these are the defaults, normal (0, 0, 1) and depth 0.
  if (normal) *normal = p.normal;
  if (depth) *depth = p.depth;
  *out = p.outline;
  return 1;
}

int pnl_assign_by_treatment(const PNL_WORK* w, std::int32_t treatment, std::int32_t* item, std::int32_t* side) {
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->treatment != treatment) continue;
    if (item) *item = a->item;
    if (side) *side = a->side;
    return 1;
  }
  return 0;
}

// With matches at indexes 1 and 3, a cursor starting at 0 goes to 2, then 4, then back to 0 with
// the answer 0, ready for a new scan.
std::int32_t pnl_assign_next_treatment(const PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t* cursor) {
  for (std::int32_t i = *cursor; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->item != item || (a->side != side && a->side != -1)) continue;
    *cursor = i + 1;
    return a->treatment;
  }
  *cursor = 0;
  return 0;
}

int pnl_used_treatments_mark(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!object || object->type != OT_PANEL) return 1;
  auto* used = reinterpret_cast<std::vector<std::int32_t>*>(walk->user[0]);
  const auto* d = ent_data_as<PANEL_DATA>(object);
  for (std::int32_t i = 0; d->edges && i < d->edge_count; ++i) {
    PNL_ASSIGN a{};
    pnl_assign_from_bytes(d->edges[i].bytes, d->edges[i].position, &a);
    if (a.treatment <= 0) continue;
    // The vector grows to fit the id: treatment 7 with a size of 3 makes it 8, the new entries
    // being 0.
    if (static_cast<std::size_t>(a.treatment) >= used->size()) used->resize(static_cast<std::size_t>(a.treatment) + 1);
    (*used)[static_cast<std::size_t>(a.treatment)] = 1;
  }
  return 1;
}

// Marks are added to those already in the vector, so calling this for several objects gathers the
// treatments of all of them.
int pnl_used_treatments_collect(ENT_HEADER* object, std::vector<std::int32_t>* used) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(used);
  walk.pre = &pnl_used_treatments_mark;
  return omod_walk_object(object, &walk) != 0;
}

std::int32_t pnl_treatment_next_used(char* name, std::int32_t* kind, std::int32_t* outline_length,
                                     std::int32_t* extra_length, const std::uint8_t** extra, std::int32_t* offset,
                                     const std::uint8_t** base, std::int32_t* cursor,
                                     std::vector<std::int32_t>* used) {
  std::vector<std::int32_t> scene_used;
  const std::vector<std::int32_t>* filter = used;
  // With fewer than two treatments the filter is dropped, so a single treatment counts as used
  // even if no panel has it.
  if (used && used->empty()) {
    if (named_tables.bodies.count >= 2) {
      for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
        pnl_used_treatments_collect(e, &scene_used);
      filter = &scene_used;
    } else {
      filter = nullptr;
    }
  }
  for (std::int32_t i = *cursor; i < named_tables.bodies.count; ++i) {
    const NAMED_BODY t = *static_cast<const NAMED_BODY*>(barr_at(&named_tables.bodies, i));
    // An id beyond the end of the vector counts as unused.
    if (filter && (static_cast<std::size_t>(t.id) >= filter->size() || !(*filter)[static_cast<std::size_t>(t.id)]))
      continue;
    edbuf_clear();
    if (t.shape > 0) {
      const std::int32_t item = (t.shape & PNL_NAMED_REF)
                                    ? [&] {
                                        const NAMED_SHAPE* s = pnl_shape_find_by_id(t.shape & ~PNL_NAMED_REF, nullptr);
                                        return s ? s->data : 0;
                                      }()
                                    : t.shape;
      if (!edbuf_append_item(item)) return 0;
    }
    // With a shape item of 40 bytes and 12 extra bytes, outline_length and offset are 40 and
    // extra_length is 12. The shape bytes include the 4-byte kind at their front.
    const std::int32_t shape_bytes = edbuf_length();
    if (t.data > 0 && !edbuf_append_item(t.data)) return 0;
    if (name) {
      std::memcpy(name, t.name, NAMED_NAME_SIZE);
      name[NAMED_NAME_SIZE - 1] = 0;
    }
    if (kind) *kind = t.kind;
    if (outline_length) *outline_length = shape_bytes;
    if (extra_length) *extra_length = edbuf_length() - shape_bytes;
    if (offset) *offset = shape_bytes;
    if (base) *base = edbuf_bytes();
    if (extra) *extra = edbuf_bytes() ? edbuf_bytes() + shape_bytes : nullptr;
    *cursor = i + 1;
    return t.id;
  }
  // Unlike pnl_assign_next_treatment, this leaves the cursor alone at the end, so the caller
  // resets it for another scan.
  return 0;
}
