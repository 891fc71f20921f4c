/*
 * Fills the scene with two lines meeting at a right angle, a circle, a closed 10 by 10 contour and
 * an Insert of a one-line block. An object gets its header fields and its geometry first and is
 * then appended to scene_objects by cs_add, which turns a null from a failed allocation into
 * false. The fill returns 0 at the first failure and leaves in the scene what was added before it.
 */
#include <cstdint>

#include "geom/curves/contour_builder.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/blockdefs.h"
#include "scene/tools/sample_scene.h"

namespace {

ENT_HEADER* cs_made(int type, std::uint8_t colour) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  e->layer = 0;
  e->colour = colour;
  e->line_type = 0;
  e->line_scale = 1.0f;
  return e;
}

ENT_HEADER* cs_line(D_POINT a, D_POINT b) {
  ENT_HEADER* e = cs_made(OT_LINE, 1);
  if (e) *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
  return e;
}

bool cs_add(ENT_HEADER* e) {
  if (!e) return false;
  lst_append_in_slot(0, &scene_objects, e);
  return true;
}

ENT_HEADER* cs_square() {
  MAT4 flat;
  mat4_identity(&flat);
  CNT_BUILDER b;
  cntb_init(&b, 0, &flat, 0);
  const D_POINT corner[4] = {{0, 20, 0}, {10, 20, 0}, {10, 30, 0}, {0, 30, 0}};
  // The loop adds the sides 0-1, 1-2 and 2-3; the side from (0, 30) back to (0, 20) is left to
  // cntb_close.
  for (int i = 0; i < 3; ++i) {
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line = {corner[i], corner[i + 1]};
    if (!cntb_add_primitive(&b, &p, 1e-7, 0)) return nullptr;
  }
  if (!cntb_close(&b, 1, 1e-7, 0)) return nullptr;
  ENT_HEADER* e = cs_made(OT_POLYLINE, 3);
  if (e && !cntb_take(&b, ent_data_as<CONTOUR>(e), 1)) {
    obj_destroy(e, nullptr);
    return nullptr;
  }
  if (e) e->flags2 |= CURVE_SIMPLE;  // as the builders mark a contour free of self-crossings
  return e;
}

}  // namespace

int curve_scene_fill() {
  if (!cs_add(cs_line({0, 0, 0}, {10, 0, 0})) || !cs_add(cs_line({10, 0, 0}, {10, 10, 0}))) return 0;
  ENT_HEADER* c = cs_made(OT_CIRCLE, 6);
  if (c) *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{5, {0, 0, 1}, {30, 0, 0}};
  if (!cs_add(c) || !cs_add(cs_square())) return 0;
  ENT_LIST members{};
  lst_append_in_slot(0, &members, cs_line({0, 0, 0}, {1, 0, 0}));
  MAT4 base, at;
  mat4_identity(&base);
  mat4_identity(&at);
  const D_POINT to{40, 0, 0};
  mat4_translate(&at, &to);
  std::int32_t block = -1;
  if (!blockdef_create(&members, "stool", &base, 0, &block)) return 0;
  return cs_add(blockdef_make_insert(block, &at)) ? 1 : 0;
}
