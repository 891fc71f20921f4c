/*
 * Converts a panel between packed little-endian records and a work form whose operations and
 * assignments sit in growable arrays, and edits the work form. Unpacking either borrows what the
 * packed panel holds or takes a use of each shape and treatment and copies the body. From then on
 * an operation holds one use of its shape and an assignment one use of its treatment, so edits
 * take the new use and give the old one back. Item numbers tie assignments to the base or to an
 * operation. Packing hands the uses, body and attached list to the packed form, after which the
 * work is freed, not released.
 */
#include "scene/panel/pnl_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "scene/panel/pnl_codes.h"

namespace pnl_work_detail {

// Going through unsigned keeps the shifts well defined for negative values and makes the bytes the
// same on any host: 258 gives 02 01 00 00, and -2 gives FE FF FF FF.
void pw_put_i32(std::uint8_t* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(u >> (8 * k));
}
std::int32_t pw_get_i32(const std::uint8_t* at) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(at[k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}
// The bit pattern is copied, not the value converted, so negative zero and NaN payloads come back
// from pw_get_f64 unchanged.
void pw_put_f64(std::uint8_t* at, double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, 8);
  for (int k = 0; k < 8; ++k) at[k] = static_cast<std::uint8_t>(u >> (8 * k));
}
double pw_get_f64(const std::uint8_t* at) {
  std::uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(at[k]) << (8 * k);
  double x;
  std::memcpy(&x, &u, 8);
  return x;
}

// One use of the base, of each operation and of each assignment's treatment
// given back; false when one failed. Each is cleared once given back.
bool release_uses(PNL_WORK* w) {
  bool ok = pnl_ref_release(w->base_ref) != 0;
  w->base_ref = 0;
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    PNL_OP* op = pnl_op_at(w, i);
    // The release stands before "&& ok" so that it still runs after an earlier failure; swapped
    // round, one failure would leave the remaining uses held.
    ok = pnl_ref_release(op->reference) && ok;
    op->reference = 0;
  }
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    PNL_ASSIGN* a = pnl_assign_at(w, i);
    ok = pnl_treatment_drop(a->treatment) && ok;
    a->treatment = 0;
  }
  return ok;
}

// Removes the assignments of the item (any side, any kind).
bool remove_item_assigns(PNL_WORK* w, std::int32_t item) { return pnl_assign_remove_matching(w, item, -1, -1) != 0; }

// Answers the n-th match, counted from 0 in array order. With exact set the side must be equal;
// otherwise an assignment stored with side -1 matches any side as well. Matches at indices 2 and 5
// with n = 1 give the one at 5.
PNL_ASSIGN* find_assign(const PNL_WORK* w, std::int32_t item, std::int32_t kind, std::int32_t side, int exact,
                        std::int32_t n) {
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->item != item || a->kind != kind) continue;
    if (a->side != side && (exact || a->side != -1)) continue;
    if (n-- == 0) return a;
  }
  return nullptr;
}

// Assignments whose fields match (-1 any); the last field is the kind or the
// treatment id.
int remove_where(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t value, bool by_treatment) {
  int ok = 1;
  // Runs from the end because deleting closes the gap: the records still to be visited keep their
  // indices. A record goes even when its treatment cannot be dropped; the failure shows in the
  // result.
  for (std::int32_t i = w->assigns.count - 1; i >= 0; --i) {
    const PNL_ASSIGN a = *pnl_assign_at(w, i);
    // Since -1 means any side here, the records stored with side -1 cannot be picked out on their
    // own; asking for -1 takes the numbered sides too.
    if ((item != -1 && a.item != item) || (side != -1 && a.side != side)) continue;
    if (value != -1 && (by_treatment ? a.treatment : a.kind) != value) continue;
    if (!pnl_treatment_drop(a.treatment)) ok = 0;
    barr_delete_at(&w->assigns, i);
  }
  return ok;
}

}  // namespace pnl_work_detail

using namespace pnl_work_detail;

// Byte layout: class 0, item 4, reference 8, mode 12, five doubles from 16, normal from 56,
// direction from 80, flags 104, extra 108, ending at 112. pnl_op_from_bytes reads the same
// offsets, and pnl_packed_release reaches the reference at byte 8 directly, so the three must
// change together.
void pnl_op_to_bytes(const PNL_OP* op, std::uint8_t out[PNL_OP_BYTES]) {
  pw_put_i32(out, op->cls);
  pw_put_i32(out + 4, op->item);
  pw_put_i32(out + 8, op->reference);
  const PNL_PLACE& p = op->place;
  pw_put_i32(out + 12, p.mode);
  for (int k = 0; k < 5; ++k) pw_put_f64(out + 16 + 8 * k, p.a[k]);
  const double v[6] = {p.normal.x, p.normal.y, p.normal.z, p.direction.x, p.direction.y, p.direction.z};
  for (int k = 0; k < 6; ++k) pw_put_f64(out + 56 + 8 * k, v[k]);
  pw_put_i32(out + 104, p.flags);
  pw_put_i32(out + 108, p.extra);
}

void pnl_op_from_bytes(const std::uint8_t in[PNL_OP_BYTES], PNL_OP* op) {
  op->cls = pw_get_i32(in);
  op->item = pw_get_i32(in + 4);
  op->reference = pw_get_i32(in + 8);
  PNL_PLACE& p = op->place;
  p.mode = pw_get_i32(in + 12);
  for (int k = 0; k < 5; ++k) p.a[k] = pw_get_f64(in + 16 + 8 * k);
  p.normal = {pw_get_f64(in + 56), pw_get_f64(in + 64), pw_get_f64(in + 72)};
  p.direction = {pw_get_f64(in + 80), pw_get_f64(in + 88), pw_get_f64(in + 96)};
  p.flags = pw_get_i32(in + 104);
  p.extra = pw_get_i32(in + 108);
}

// Five integers, 20 bytes. The assignment's number is not among them: it travels in the edge
// record's position field, which is why pnl_assign_from_bytes takes it as an argument.
// pnl_packed_release relies on the treatment being at byte 12.
void pnl_assign_to_bytes(const PNL_ASSIGN* a, std::uint8_t out[PNL_ASSIGN_BYTES]) {
  pw_put_i32(out, a->item);
  pw_put_i32(out + 4, a->side);
  pw_put_i32(out + 8, a->kind);
  pw_put_i32(out + 12, a->treatment);
  pw_put_i32(out + 16, a->data);
}

void pnl_assign_from_bytes(const std::uint8_t in[PNL_ASSIGN_BYTES], std::int32_t number, PNL_ASSIGN* a) {
  a->item = pw_get_i32(in);
  a->side = pw_get_i32(in + 4);
  a->kind = pw_get_i32(in + 8);
  a->treatment = pw_get_i32(in + 12);
  a->data = pw_get_i32(in + 16);
  a->number = number;
}

// The panel header holds the thickness in bytes 0 to 7, the base item in 8 to 11 and the base
// reference in 12 to 15, as pnl_work_pack writes them.
double pnl_packed_thickness(const PNL_PACKED* p) { return pw_get_f64(p->panel); }
std::int32_t pnl_packed_base_item(const PNL_PACKED* p) { return pw_get_i32(p->panel + 8); }
std::int32_t pnl_packed_base_ref(const PNL_PACKED* p) { return pw_get_i32(p->panel + 12); }

// With neither cut nor add set the operation is idle, whatever its place. Otherwise it stays an
// outline operation while normal.x, normal.y and a[3] are all below the tolerance: normal (0, 0,
// 1) with a[3] = 0 is outline, and the same normal with a[3] = 5 is body.
std::int32_t pnl_place_class(const PNL_PLACE* place) {
  if (!(place->flags & (PNL_CUT | PNL_ADD))) return PNL_OP_IDLE;
  const double t = geo_tolerance;
  return std::fabs(place->normal.x) >= t || std::fabs(place->normal.y) >= t || std::fabs(place->a[3]) >= t
             ? PNL_OP_BODY
             : PNL_OP_OUTLINE;
}

// The pointer goes into the array's own storage, so it must not be kept across an append or a
// deletion.
PNL_OP* pnl_op_at(const PNL_WORK* w, std::int32_t index) { return static_cast<PNL_OP*>(barr_at(&w->ops, index)); }
PNL_ASSIGN* pnl_assign_at(const PNL_WORK* w, std::int32_t index) {
  return static_cast<PNL_ASSIGN*>(barr_at(&w->assigns, index));
}

void pnl_work_init(PNL_WORK* w) {
  *w = PNL_WORK{};
  barr_init(&w->ops, sizeof(PNL_OP));
  barr_init(&w->assigns, sizeof(PNL_ASSIGN));
  lst_init(&w->attached);
  // Numbering starts at 1 because 0 is the failure answer of the functions that hand out numbers,
  // and a base item of 0 means no base.
  w->next_item = 1;
  w->next_assign = 1;
}

// Frees the arrays alone. Uses, body and attached objects are neither given back nor destroyed, so
// they must have been released or moved elsewhere before this call.
void pnl_work_free(PNL_WORK* w) {
  barr_free(&w->ops);
  barr_free(&w->assigns);
  *w = PNL_WORK{};
}

// With copy 0 the work is a view: it carries the packed panel's references, body and attached list
// without taking any use. With copy set it owns its own uses and body, and its attached list stays
// empty. Answers 0 with everything taken given back when a copy fails.
int pnl_work_unpack(PNL_WORK* w, const PNL_PACKED* packed, int copy) {
  pnl_work_init(w);
  w->thickness = pnl_packed_thickness(packed);
  w->base_item = pnl_packed_base_item(packed);
  w->base_ref = pnl_packed_base_ref(packed);
  w->view_only = copy ? 0 : 1;
  std::int32_t largest = w->base_item;
  for (std::int32_t i = 0; i < packed->face_count; ++i) {
    PNL_OP op{};
    pnl_op_from_bytes(packed->faces[i].bytes, &op);
    barr_append(&w->ops, &op);
    if (op.item > largest) largest = op.item;
  }
  std::int32_t numbers = 0;
  for (std::int32_t i = 0; i < packed->edge_count; ++i) {
    PNL_ASSIGN a{};
    pnl_assign_from_bytes(packed->edges[i].bytes, packed->edges[i].position, &a);
    barr_append(&w->assigns, &a);
    if (a.number > numbers) numbers = a.number;
  }
  // New numbers must not meet existing ones, so both counters go one past the largest in use: base
  // 2 with operations 5 and 3 gives next item 6. With no assignments the next number is 1.
  w->next_item = largest + 1;
  w->next_assign = numbers + 1;
  if (!copy) {
    w->attached = packed->members;
    w->body = packed->body;
    return 1;
  }
  // A copy takes a use of everything it refers to, one by one, so that a
  // failure gives back exactly what was taken.
  const std::int32_t base = w->base_ref;
  w->base_ref = pnl_ref_addref(base);
  // pnl_ref_addref answers 0 on failure but also hands a 0 reference back unchanged, so a 0 counts
  // as a failure just when the reference was positive. The operations below are tested the same
  // way.
  bool ok = base <= 0 || w->base_ref != 0;
  std::int32_t ops_taken = 0, assigns_taken = 0;
  while (ok && ops_taken < w->ops.count) {
    PNL_OP* op = pnl_op_at(w, ops_taken);
    const std::int32_t r = op->reference;
    op->reference = pnl_ref_addref(r);
    if (r > 0 && !op->reference) ok = false;
    else ++ops_taken;
  }
  while (ok && assigns_taken < w->assigns.count) {
    if (!pnl_treatment_addref(pnl_assign_at(w, assigns_taken)->treatment)) ok = false;
    else ++assigns_taken;
  }
  if (ok && packed->body && !(obj_copy_tree(packed->body, &w->body, 0, nullptr) && w->body)) ok = false;
  if (ok) return 1;
  // Only what was taken goes back.
  for (std::int32_t i = ops_taken; i < w->ops.count; ++i) pnl_op_at(w, i)->reference = 0;
  barr_truncate(&w->assigns, assigns_taken);
  release_uses(w);
  if (w->body) obj_destroy(w->body, nullptr);
  pnl_work_free(w);
  return 0;
}

void pnl_work_release(PNL_WORK* w) {
  // A view took no uses and its body belongs to the packed panel, so giving them back here would
  // take them from that panel.
  if (!w->view_only) {
    release_uses(w);
    if (w->body) obj_destroy(w->body, nullptr);
  }
  pnl_work_free(w);
  // Leaves an empty work that can be filled again, with its arrays set up and its counters at 1.
  pnl_work_init(w);
}

// Moves the attached list and the body out of the work, while the references are written to the
// records and also remain in the work's arrays. The uses now belong to the packed form: follow
// with pnl_work_free, because pnl_work_release would give them back a second time.
void pnl_work_pack(PNL_WORK* w, PNL_PACKED* out) {
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  mat4_identity(&out->placement);
  out->members = w->attached;
  lst_init(&w->attached);
  // The box is built from the attached objects alone; one without extents is passed over, and the
  // body is not measured.
  for (ENT_HEADER* e = out->members.first; e; e = e->links[0].next) {
    D_POINT lo, hi;
    if (obj_extents(e, &lo, &hi)) {
      box_extend(&lo, out->box);
      box_extend(&hi, out->box);
    }
  }
  out->body = w->body;
  w->body = nullptr;
  pw_put_f64(out->panel, w->thickness);
  pw_put_i32(out->panel + 8, w->base_item);
  pw_put_i32(out->panel + 12, w->base_ref);
  panel_alloc_records(out, w->ops.count, w->assigns.count);
  for (std::int32_t i = 0; i < w->ops.count; ++i) pnl_op_to_bytes(pnl_op_at(w, i), out->faces[i].bytes);
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    pnl_assign_to_bytes(pnl_assign_at(w, i), out->edges[i].bytes);
    out->edges[i].position = pnl_assign_at(w, i)->number;
  }
  out->face_count = w->ops.count;
  out->edge_count = w->assigns.count;
}

int pnl_packed_copy(const PNL_PACKED* source, PNL_PACKED* out) {
  PNL_WORK w{};
  PNL_PACKED plain = *source;
  lst_init(&plain.members);  // the attached list is not copied
  if (!pnl_work_unpack(&w, &plain, 1)) return 0;
  pnl_work_pack(&w, out);
  pnl_work_free(&w);
  // Packing set an identity placement and a box without the source's attached objects, so the
  // source's own values are put back.
  out->placement = source->placement;
  out->box[0] = source->box[0];
  out->box[1] = source->box[1];
  return 1;
}

int pnl_work_copy(const PNL_WORK* source, PNL_WORK* out) {
  // The shallow copy shares the source's arrays, which packing only reads. Its list and body are
  // cleared first so that packing does not move the source's objects into the view.
  PNL_WORK shallow = *source;
  lst_init(&shallow.attached);
  shallow.body = nullptr;
  PNL_PACKED view{};
  pnl_work_pack(&shallow, &view);  // the records only: no uses are taken
  view.body = source->body;
  // The copy's counters come from the largest numbers present, not from the source's counters: a
  // source with items 1 and 2 left and next item 4 gives a copy whose next item is 3.
  const int ok = pnl_work_unpack(out, &view, 1);
  // Just the record arrays belong to the view; its body and references are still the source's and
  // must not be released.
  mem_free_null(&view.faces);
  mem_free_null(&view.edges);
  // A failed unpack leaves the work without initialized arrays, so it is set up again as an empty
  // one.
  if (!ok) pnl_work_init(out);
  return ok;
}

// Gives one use back, never taking the count below 0. An unnamed treatment is deleted when its
// count reaches 0, while a named one stays defined. The count is lowered first because
// pnl_treatment_delete refuses a treatment in use.
int pnl_treatment_drop(std::int32_t id) {
  std::int32_t index = -1;
  NAMED_BODY* t = pnl_treatment_find_by_id(id, &index);
  if (!t) return 0;
  if (t->use_count > 0) --t->use_count;
  if (t->use_count == 0 && t->name[0] == 0) return pnl_treatment_delete(t, index);
  return 1;
}

// Without packed it works on the panel object's own data. References are zeroed in the bytes once
// handed to the release, so a second pass does not give them back again. The attached members are
// left alone.
int pnl_packed_release(ENT_HEADER* panel, PNL_PACKED* packed) {
  if (!packed) packed = panel ? ent_data_as<PANEL_DATA>(panel) : nullptr;
  if (!packed) return 0;
  int ok = pnl_ref_release(pnl_packed_base_ref(packed));
  pw_put_i32(packed->panel + 12, 0);
  for (std::int32_t i = 0; i < packed->face_count; ++i) {
    std::uint8_t* r = packed->faces[i].bytes + 8;
    ok = pnl_ref_release(pw_get_i32(r)) && ok;
    pw_put_i32(r, 0);
  }
  if (ok)
    for (std::int32_t i = 0; i < packed->edge_count; ++i) ok = pnl_treatment_drop(pw_get_i32(packed->edges[i].bytes + 12)) && ok;
  mem_free_null(&packed->faces);
  mem_free_null(&packed->edges);
  packed->face_count = packed->edge_count = 0;
  if (ENT_HEADER* body = packed->body) {
    // The pointer is cleared first, so the packed data never points to a body being destroyed.
    packed->body = nullptr;
    obj_destroy(body, nullptr);
  }
  return ok;
}

ENT_HEADER* pnl_object_create(const PNL_PACKED* packed) {
  ENT_HEADER* e = ent_alloc_typed(OT_PANEL, packed);
  if (!e) return nullptr;
  auto* d = ent_data_as<PANEL_DATA>(e);
  // The owner links need the new object's address, so they can be set only after the allocation.
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) m->owner = e;
  if (d->body) d->body->owner = e;
  return e;
}

void pnl_work_set_thickness(PNL_WORK* w, double value) { w->thickness = value; }

// Keeps a copy of the tree, and a null body just removes the present one. The old body is
// destroyed before the copy is made, so the argument must not be the work's own body.
int pnl_work_set_body(PNL_WORK* w, ENT_HEADER* body) {
  if (w->body) {
    obj_destroy(w->body, nullptr);
    w->body = nullptr;
  }
  if (!body) return 1;
  return obj_copy_tree(body, &w->body, 0, nullptr) && w->body;
}

// The base is answered with a null operation and index -1, which is how callers tell it from an
// operation. Item 0 never matches the base, since a base item of 0 means there is none.
int pnl_op_find_by_item(PNL_WORK* w, std::int32_t item, PNL_OP** op, PNL_PAIR* pair, std::int32_t* index) {
  if (item == w->base_item && item != 0) {
    if (pair) *pair = {w->base_item, w->base_ref};
    if (op) *op = nullptr;
    if (index) *index = -1;
    return 1;
  }
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    PNL_OP* o = pnl_op_at(w, i);
    if (o->item != item) continue;
    if (op) *op = o;
    if (pair) *pair = {o->item, o->reference};
    if (index) *index = i;
    return 1;
  }
  return 0;
}

// Makes a reference that already holds one use: parameters become a new private item, an id or a
// name adds a use to the named shape. The caller must store it or release it.
int pnl_op_ref_make(int source, PNL_PAIR* out, std::int32_t item, PNL_WORK* w, std::int32_t kind, std::int32_t length,
                    const void* params, std::int32_t shape_id, const char* shape_name) {
  std::int32_t reference = 0;
  switch (source) {
    case PNL_FROM_PARAMS:
      if (!pnl_shape_params_store(&reference, params, kind, length)) return 0;
      ++pnl_counters.items_created;
      break;
    case PNL_FROM_SHAPE_ID:
    case PNL_FROM_SHAPE_NAME: {
      const NAMED_SHAPE* s = source == PNL_FROM_SHAPE_ID ? pnl_shape_find_by_id(shape_id, nullptr)
                                                         : pnl_shape_find_by_name(shape_name, nullptr);
      if (!s || !(reference = pnl_ref_addref(PNL_NAMED_REF | s->id))) return 0;
      break;
    }
    default:
      return 0;
  }
  out->reference = reference;
  // A positive item keeps its number, as a replacement needs; otherwise the next free one is
  // taken. This comes after the failure returns, so a refused source uses up no number.
  out->item = item > 0 ? item : w->next_item++;
  return 1;
}

std::int32_t pnl_op_add(PNL_WORK* w, const PNL_PLACE* place, int source, std::int32_t kind, std::int32_t length,
                        const void* params, std::int32_t shape_id, const char* shape_name) {
  PNL_PAIR pair{};
  if (!pnl_op_ref_make(source, &pair, 0, w, kind, length, params, shape_id, shape_name)) return 0;
  PNL_OP op{};
  op.item = pair.item;
  op.reference = pair.reference;
  if (place) op.place = *place;
  op.cls = pnl_place_class(&op.place);
  // The pair holds a use that nothing else refers to yet, so a failed append must give it back.
  if (!barr_append(&w->ops, &op)) {
    pnl_ref_release(pair.reference);
    return 0;
  }
  return op.item;
}

std::int32_t pnl_op_add_from_params(PNL_WORK* w, std::int32_t kind, std::int32_t length, const void* params,
                                    const PNL_PLACE* place) {
  if (!pnl_shape_params_check(kind, length, params)) return 0;
  return pnl_op_add(w, place, PNL_FROM_PARAMS, kind, length, params, 0, nullptr);
}

// Works in two ways. With both op and holder it gives the reference back but keeps the record and
// its assignments, so that pnl_op_replace can fill the same place again. Otherwise the operation
// is deleted, or the base cleared, and the assignments on the item go too.
int pnl_op_remove(PNL_WORK* w, std::int32_t item, PNL_OP** op, std::int32_t** holder) {
  PNL_OP* found = nullptr;
  std::int32_t index = -1;
  if (!pnl_op_find_by_item(w, item, &found, nullptr, &index)) return 0;
  std::int32_t* reference = found ? &found->reference : &w->base_ref;
  if (!pnl_ref_release(*reference)) return 0;
  *reference = 0;
  if (op && holder) {
    *op = found;
    *holder = reference;
    return 1;
  }
  if (found)
    barr_delete_at(&w->ops, index);
  else
    w->base_item = 0;
  return remove_item_assigns(w, item) ? 1 : 0;
}

int pnl_op_remove_item(PNL_WORK* w, std::int32_t item) { return pnl_op_remove(w, item, nullptr, nullptr); }

// Keeps the item number, and with it the assignments made on the item. The old reference is given
// back before the new one is made, so after a failure there the item remains with reference 0. A
// null op means that the base is being replaced; it has no place to set.
std::int32_t pnl_op_replace(PNL_WORK* w, std::int32_t item, const PNL_PLACE* place, int source, std::int32_t kind,
                            std::int32_t length, const void* params, std::int32_t shape_id, const char* shape_name) {
  PNL_OP* op = nullptr;
  std::int32_t* holder = nullptr;
  if (!pnl_op_remove(w, item, &op, &holder)) return 0;
  PNL_PAIR pair{};
  if (!pnl_op_ref_make(source, &pair, item, w, kind, length, params, shape_id, shape_name)) return 0;
  *holder = pair.reference;
  if (op) {
    op->place = place ? *place : PNL_PLACE{};
    op->cls = pnl_place_class(&op->place);
  }
  return item;
}

std::int32_t pnl_op_replace_from_params(PNL_WORK* w, std::int32_t item, std::int32_t kind, std::int32_t length,
                                        const void* params, const PNL_PLACE* place) {
  // Checked before anything is removed, so that refused parameters leave the old shape in place.
  if (!pnl_shape_params_check(kind, length, params)) return 0;
  return pnl_op_replace(w, item, place, PNL_FROM_PARAMS, kind, length, params, 0, nullptr);
}

// The array is emptied after the last release. A failure on the way returns with the records still
// present, those already released holding reference 0 so that they are not given back twice. The
// item counter is not set back, so later operations get new numbers.
int pnl_ops_clear(PNL_WORK* w) {
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    PNL_OP* op = pnl_op_at(w, i);
    if (!pnl_ref_release(op->reference)) return 0;
    op->reference = 0;
    if (!remove_item_assigns(w, op->item)) return 0;
  }
  barr_truncate(&w->ops, 0);
  return 1;
}

// Unlike pnl_op_replace on the base item, this drops the old base's assignments and gives the new
// base a fresh number.
std::int32_t pnl_base_set(PNL_WORK* w, int source, std::int32_t kind, std::int32_t length, const void* params,
                          std::int32_t shape_id, const char* shape_name) {
  if (w->base_item > 0 && !pnl_op_remove_item(w, w->base_item)) return 0;
  PNL_PAIR pair{};
  if (!pnl_op_ref_make(source, &pair, 0, w, kind, length, params, shape_id, shape_name)) return 0;
  w->base_item = pair.item;
  w->base_ref = pair.reference;
  return w->base_item;
}

// Refuses a number that is not positive, is already the base's or is held by an operation, and
// refuses when there is no base.
int pnl_base_renumber(PNL_WORK* w, std::int32_t item) {
  if (item <= 0 || w->base_item <= 0 || item == w->base_item) return 0;
  std::int32_t largest = item;
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    const std::int32_t held = pnl_op_at(w, i)->item;
    if (held == item) return 0;
    largest = std::max(largest, held);
  }
  for (std::int32_t i = 0; i < w->assigns.count; ++i)
    if (PNL_ASSIGN* a = pnl_assign_at(w, i); a->item == w->base_item) a->item = item;
  w->base_item = item;
  // Counted anew from the numbers now in use, so it can also go down: base 9 renumbered to 2
  // beside operation 3 gives next item 4.
  w->next_item = largest + 1;
  return 1;
}

std::int32_t pnl_base_set_from_params(PNL_WORK* w, std::int32_t kind, std::int32_t length, const void* params) {
  if (!pnl_shape_params_check(kind, length, params)) return 0;
  return pnl_base_set(w, PNL_FROM_PARAMS, kind, length, params, 0, nullptr);
}

// ---- assignments ----

namespace pnl_work_detail {

// The first row of the kind decides, and an unknown kind has no flags.
std::int32_t first_flags(std::int32_t kind) {
  for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i) {
    const auto* r = static_cast<const BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, i));
    if (r->kind == kind) return r->flags;
  }
  return 0;
}

}  // namespace pnl_work_detail

// Kinds with flag 0x40 go on item 0, side 0 and nowhere else. The others need an item that exists
// and a side that is positive or -1; side 0 and anything below -1 are refused.
int pnl_assign_allowed(std::int32_t kind, std::int32_t side, PNL_WORK* w, std::int32_t item) {
  if (first_flags(kind) & 0x40) return item == 0 && side == 0;
  if (side != -1 && side <= 0) return 0;
  return pnl_op_find_by_item(w, item, nullptr, nullptr, nullptr);
}

// Rule 0 allows any number of assignments, and an unknown kind is refused. Rules 1 and 2 refuse a
// second one on the same item and side; rule 1 also makes -1 clash with each side. With side 3
// taken, adding -1 fails under rule 1 and passes under rule 2. The assignment in ignore does not
// clash with its own replacement.
int pnl_assign_unique(std::int32_t side, std::int32_t kind, const PNL_WORK* w, std::int32_t item,
                      const PNL_ASSIGN* ignore) {
  const int rule = pnl_kind_rule(kind);
  if (rule < 0) return 0;
  if (rule == 0) return 1;
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a == ignore || (ignore && a->number == ignore->number) || a->kind != kind || a->item != item) continue;
    if (a->side == side) return 0;
    if (rule == 1 && (a->side == -1 || side == -1)) return 0;
  }
  return 1;
}

// A null treatment is refused, so callers may pass the result of a failed lookup. The number is
// used up only once the record is in the array.
std::int32_t pnl_assign_add(std::int32_t side, PNL_WORK* w, const NAMED_BODY* treatment, std::int32_t item) {
  if (!treatment || !pnl_assign_allowed(treatment->kind, side, w, item) ||
      !pnl_assign_unique(side, treatment->kind, w, item, nullptr))
    return 0;
  const PNL_ASSIGN a{item, side, treatment->kind, treatment->id, -1, w->next_assign};
  if (!pnl_treatment_addref(treatment->id)) return 0;
  if (!barr_append(&w->assigns, &a)) {
    pnl_treatment_drop(treatment->id);
    return 0;
  }
  return w->next_assign++;
}

std::int32_t pnl_assign_add_by_treatment(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t treatment) {
  return pnl_assign_add(side, w, pnl_treatment_find_by_id(treatment, nullptr), item);
}

namespace pnl_work_detail {

// A new unnamed treatment assigned; it goes again when the assignment fails.
std::int32_t assign_new(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t id) {
  if (!id) return 0;
  const std::int32_t number = pnl_assign_add_by_treatment(w, item, side, id);
  if (!number) {
    std::int32_t index = -1;
    // The lookup may find nothing: when the append failed, pnl_treatment_drop may already have
    // deleted the unnamed treatment.
    if (NAMED_BODY* t = pnl_treatment_find_by_id(id, &index)) pnl_treatment_delete(t, index);
  }
  return number;
}

}  // namespace pnl_work_detail

std::int32_t pnl_assign_add_new_params(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind,
                                       std::int32_t generator_kind, std::int32_t length, const void* params,
                                       std::int32_t extra_length, const void* extra) {
  return assign_new(w, item, side,
                    pnl_treatment_define_params(nullptr, kind, generator_kind, length, params, extra_length, extra));
}

std::int32_t pnl_assign_add_new_shape(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind,
                                      std::int32_t shape_id, std::int32_t extra_length, const void* extra) {
  return assign_new(w, item, side, pnl_treatment_define_shape(nullptr, kind, shape_id, extra_length, extra));
}

std::int32_t pnl_assign_find(const PNL_WORK* w, std::int32_t item, std::int32_t kind, std::int32_t side, int exact,
                             std::int32_t n) {
  const PNL_ASSIGN* a = find_assign(w, item, kind, side, exact, n);
  return a ? a->treatment : 0;
}

// The code carries the item in its low part and the side in its high part. The search is not
// exact, so an assignment with side -1 also answers for the side.
std::int32_t pnl_assign_find_by_code(const PNL_WORK* w, std::int32_t code, std::int32_t kind, std::int32_t n) {
  return pnl_assign_find(w, code_low3(code), kind, code_high(code), 0, n);
}

// Start with *position at 0 and call until the answer is 0. Each hit moves the position past
// itself, and the end sets it back to 0, ready for another round. Removing assignments between
// calls shifts the records under the position.
std::int32_t pnl_assign_next_of_kind(const PNL_WORK* w, std::int32_t kind, std::int32_t* position,
                                     std::int32_t* item, std::int32_t* side, std::int32_t* number) {
  for (std::int32_t i = *position; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->kind != kind) continue;
    *position = i + 1;
    if (item) *item = a->item;
    if (side) *side = a->side;
    if (number) *number = a->number;
    return a->treatment;
  }
  *position = 0;
  if (item) *item = 0;
  if (side) *side = 0;
  if (number) *number = 0;
  return 0;
}

PNL_ASSIGN* pnl_assign_find_by_number(const PNL_WORK* w, std::int32_t number, std::int32_t* index) {
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    if (pnl_assign_at(w, i)->number != number) continue;
    if (index) *index = i;
    return pnl_assign_at(w, i);
  }
  return nullptr;
}

// An unknown number still fills the outputs, with kind 5, an empty name and 0 for the rest, but
// extra is not written then; read it only after a nonzero answer.
int pnl_assign_get(const PNL_WORK* w, std::int32_t number, std::int32_t* treatment, std::int32_t* kind,
                   std::int32_t* item, std::int32_t* side, std::int32_t* extra_length, const std::uint8_t** extra,
                   char* name, std::int32_t* reference) {
  const PNL_ASSIGN* a = pnl_assign_find_by_number(w, number, nullptr);
  if (treatment) *treatment = a ? a->treatment : 0;
  if (kind) *kind = a ? a->kind : 5;
  if (item) *item = a ? a->item : 0;
  if (side) *side = a ? a->side : 0;
  if (extra_length) *extra_length = 0;
  if (reference) *reference = 0;
  if (name) name[0] = 0;
  if (!a) return 0;
  return pnl_treatment_get(a->treatment, nullptr, extra_length, extra, name, reference);
}

int pnl_assign_change(PNL_WORK* w, std::int32_t number, std::int32_t treatment, std::int32_t item, std::int32_t side) {
  PNL_ASSIGN* a = pnl_assign_find_by_number(w, number, nullptr);
  if (!a) return 0;
  const NAMED_BODY* now = pnl_treatment_find_by_id(a->treatment, nullptr);
  const NAMED_BODY* next = pnl_treatment_find_by_id(treatment, nullptr);
  if (!now || !next || !pnl_assign_allowed(a->kind, side, w, item)) return 0;
  const std::int32_t kind = next->kind;
  if (!pnl_assign_unique(side, kind, w, item, a)) return 0;
  const std::int32_t old = a->treatment;
  // The new use is taken before the old one is dropped. When both are the same unnamed treatment
  // its count goes 1, 2, 1; the other order would reach 0 and delete it.
  if (!pnl_treatment_addref(treatment)) return 0;
  a->item = item;
  a->side = side;
  a->kind = kind;
  a->treatment = treatment;
  a->data = -1;
  return pnl_treatment_drop(old);
}

int pnl_assign_remove_by_number(PNL_WORK* w, std::int32_t number) {
  std::int32_t index = -1;
  const PNL_ASSIGN* a = pnl_assign_find_by_number(w, number, &index);
  // An assignment that is already gone counts as removed.
  if (!a) return 1;
  // Read before the deletion, since the pointer refers to the array slot that is about to go.
  const std::int32_t treatment = a->treatment;
  barr_delete_at(&w->assigns, index);
  return pnl_treatment_drop(treatment);
}

int pnl_assign_remove_matching(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind) {
  return remove_where(w, item, side, kind, false);
}

int pnl_assign_remove_by_treatment(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t treatment) {
  return remove_where(w, item, side, treatment, true);
}

// Sort order: kind upward, then item upward, then side downward, so sides 3, 1 and -1 stand in
// that order. In an array sorted this way, an inexact search meets the assignment for the side
// itself before the one with -1. Kinds of rule 0 compare equal among themselves.
int pnl_assign_order(const void* pa, const void* pb) {
  const auto* a = static_cast<const PNL_ASSIGN*>(pa);
  const auto* b = static_cast<const PNL_ASSIGN*>(pb);
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (pnl_kind_rule(a->kind) == 0) return 0;
  if (a->item != b->item) return a->item < b->item ? -1 : 1;
  if (a->side != b->side) return a->side > b->side ? -1 : 1;
  return 0;
}

// The outline is built for the item, so its tags hold full codes; the loop reduces each to its
// side number.
int pnl_op_outline_sides(PNL_WORK* w, CONTOUR* outline, std::int32_t item) {
  PNL_PAIR pair{};
  if (!pnl_op_find_by_item(w, item, nullptr, &pair, nullptr) || !pnl_ref_build_outline(&pair, outline, nullptr))
    return 0;
  for (std::int32_t i = 0; i < outline->point_count; ++i)
    outline->points[i].tag = static_cast<std::uint32_t>(code_high(static_cast<std::int32_t>(outline->points[i].tag)));
  return 1;
}

// ---- object tags ----

namespace pnl_work_detail {

// An object has one blob, so a new tag replaces whatever was there. The layout is a 16-bit length,
// a 16-bit tag and the values, with the length not counting itself: three values give length 14 in
// 16 bytes, none gives length 2 in 4 bytes.
void set_tag(ENT_HEADER* object, std::int16_t tag, const std::int32_t* values, int n) {
  mem_free_null(&object->blob);
  // The length field counts the bytes behind it, as every blob's does.
  const auto length = static_cast<std::int32_t>(2 + 4 * n);
  auto* b = static_cast<std::uint8_t*>(VMalloc(length + 2));
  b[0] = static_cast<std::uint8_t>(length);
  b[1] = static_cast<std::uint8_t>(length >> 8);
  b[2] = static_cast<std::uint8_t>(tag);
  b[3] = static_cast<std::uint8_t>(tag >> 8);
  for (int k = 0; k < n; ++k) pw_put_i32(b + 4 + 4 * k, values[k]);
  object->blob = b;
}

}  // namespace pnl_work_detail

void pnl_tag_part(ENT_HEADER* object) {
  if (object) set_tag(object, PNL_TAG_PART, nullptr, 0);
}

void pnl_tag_values_set(ENT_HEADER* object, const std::int32_t values[3]) {
  if (object) set_tag(object, PNL_TAG_VALUES, values, 3);
}

// Answers 0 for no object, no blob or a blob too short to hold a tag. The cast to 16 bits restores
// the sign of a negative tag.
std::int32_t pnl_tag_of(const ENT_HEADER* object) {
  if (!object || !object->blob) return 0;
  const std::uint8_t* b = object->blob;
  const int length = b[0] | b[1] << 8;
  if (length < 2) return 0;
  return static_cast<std::int16_t>(b[2] | b[3] << 8);
}

int pnl_tag_values_get(const ENT_HEADER* object, std::int32_t values[3]) {
  if (pnl_tag_of(object) != PNL_TAG_VALUES) return 0;
  const std::uint8_t* b = object->blob;
  // Two bytes of tag and three values of four bytes make 14; a shorter blob leaves values
  // untouched.
  if ((b[0] | b[1] << 8) < 14) return 0;
  for (int k = 0; k < 3; ++k) values[k] = pw_get_i32(b + 4 + 4 * k);
  return 1;
}

void pnl_tag_spread(const ENT_HEADER* source, ENT_LIST* objects) {
  const std::int32_t tag = pnl_tag_of(source);
  std::int32_t values[3] = {};
  // Tag and values are read before the loop, so the source may itself be in the list although
  // tagging frees its old blob. A source with neither tag changes nothing.
  if (tag == PNL_TAG_VALUES) pnl_tag_values_get(source, values);
  bool first = true;
  for (ENT_HEADER* e = objects ? objects->first : nullptr; e; e = e->links[0].next) {
    if (tag == PNL_TAG_PART) {
      pnl_tag_part(e);
    } else if (tag == PNL_TAG_VALUES) {
      // The first object gets all three values and the later ones just the first value: 7, 2, 5
      // becomes 7, 0, 0 from the second object on.
      const std::int32_t later[3] = {values[0], 0, 0};
      pnl_tag_values_set(e, first ? values : later);
    }
    first = false;
  }
}
