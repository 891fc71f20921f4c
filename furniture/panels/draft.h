// The body draft of a panel description is the panels' working record
// (scene/panel/pnl_work.h). These names are the ones the furniture code uses
// for its operations; each is theirs, nothing of it is kept twice.
#pragma once

#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_work.h"

using DRAFT = PNL_WORK;

inline void draft_init(DRAFT* d) { pnl_work_init(d); }
// Releases without making an object; safe to repeat.
inline void draft_release(DRAFT* d) { pnl_work_release(d); }
// Fills the draft from a Panel object's data: own uses when copy is 1,
// references to the object's own when 0 (the draft must not outlive it).
inline int draft_from_panel(DRAFT* d, ENT_HEADER* panel, int copy) {
  return pnl_work_unpack(d, ent_data_as<PNL_PACKED>(panel), copy);
}
inline void draft_set_thickness(DRAFT* d, double value) { pnl_work_set_thickness(d, value); }
// The outline item's kind and parameters (in the panels' staging buffer).
inline int draft_outline_params(const DRAFT* d, std::int32_t* kind, std::int32_t* length,
                                const std::uint8_t** params) {
  return d->base_ref > 0 && pnl_ref_load_params(d->base_ref, kind, length, params);
}
// The parameters of the operation of an item, as above.
inline int draft_item_params(DRAFT* d, std::int32_t item, std::int32_t* kind, std::int32_t* length,
                             const std::uint8_t** params) {
  PNL_OP* op = nullptr;
  PNL_PAIR pair{};
  std::int32_t index = -1;
  if (!pnl_op_find_by_item(d, item, &op, &pair, &index)) return 0;
  return pair.reference > 0 && pnl_ref_load_params(pair.reference, kind, length, params);
}
// The base outline (a new allocation into out) and its corners.
inline int draft_outline(DRAFT* d, CONTOUR* out, double corners[8]) { return pnl_base_outline(d, out, corners); }

// Building a new body from a draft: the base item (its generator must accept
// the block), operations placed by a record, treatments on a face of an
// item, and the build itself. Items and numbers are positive; 0 when refused.
inline void draft_info_init(DRAFT* d) { pnl_work_init(d); }
inline std::int32_t draft_add_base(DRAFT* d, std::int32_t code, std::int32_t size, const void* block) {
  return pnl_base_set_from_params(d, code, size, block);
}
inline std::int32_t draft_add_cut(DRAFT* d, std::int32_t code, std::int32_t size, const void* block,
                                  const PNL_PLACE* place) {
  return pnl_op_add_from_params(d, code, size, block, place);
}
// A treatment of the class on one face (side number) of the item; its extra
// record (the placement) is kept with it.
inline std::int32_t draft_add_face_feature(DRAFT* d, std::int32_t item, std::int32_t face, std::int32_t cls,
                                           std::int32_t code, std::int32_t size, const void* block,
                                           std::int32_t place_size, const void* place) {
  return pnl_assign_add_new_params(d, item, face, cls, code, size, block, place_size, place);
}
// make 1: the new Panel object (not in the scene) or null; 0: only released.
// The draft is consumed either way.
inline ENT_HEADER* draft_build(DRAFT* d, int make) { return pnl_body_build(d, make); }
