/*
 * Gives the scene's panel treatments out one at a time as work records. SceneWorkNext keeps no
 * place between calls: a caller passes 0, then the id it last received, and each call scans the
 * whole body table for the next id up, so table order does not matter. Its result 0 is a failure,
 * while 1 with id 0 is the end of the list.
 */
#include "furniture/model/scene_works.h"

#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "furniture/model/seams.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"

namespace {

// The staging buffer's bytes, copied before the next load replaces them.
std::vector<std::uint8_t> staged(const std::uint8_t* bytes, std::int32_t length) {
  return length > 0 && bytes ? std::vector<std::uint8_t>(bytes, bytes + length) : std::vector<std::uint8_t>();
}

// A treatment's own shape lies in the tables' item store (generator kind,
// then the parameters); a named shape is found through the registry.
void polygon_of(std::int32_t shape, MODEL_WORK_DATA* out) {
  // A shape that is absent or cannot be loaded leaves the polygon kind 0 and its bytes empty; the
  // work itself is still given.
  if (shape <= 0) return;
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  if (shape & PNL_NAMED_REF) {
    if (!pnl_ref_load_params(shape, &kind, &length, &params)) return;
  } else {
    edbuf_clear();
    if (!edbuf_load_item(shape) || edbuf_length() < 4) return;
    std::memcpy(&kind, edbuf_bytes(), 4);
    length = edbuf_length() - 4;
    params = edbuf_bytes() + 4;
  }
  out->poly_kind = kind;
  out->poly = staged(params, length);
}

}  // namespace

int SceneWorkNext(std::int32_t after, MODEL_WORK_DATA* out) {
  *out = MODEL_WORK_DATA{};
  const BARR& bodies = named_tables.bodies;
  // A lone body is given even when its use count is 0.
  const bool used_only = bodies.count >= 2;
  const NAMED_BODY* next = nullptr;
  for (std::int32_t i = 0; i < bodies.count; ++i) {
    const auto* b = static_cast<const NAMED_BODY*>(barr_at(&bodies, i));
    if (b->id > after && (!used_only || b->use_count > 0) && (!next || b->id < next->id)) next = b;
  }
  if (!next) return 1;
  const std::int32_t id = next->id, kind = next->kind, shape = next->shape;
  out->name.assign(next->name, strnlen(next->name, sizeof next->name));
  std::int32_t length = 0;
  const std::uint8_t* extra = nullptr;
  if (!pnl_treatment_get(id, nullptr, &length, &extra, nullptr, nullptr)) return 0;
  out->data = staged(extra, length);
  polygon_of(shape, out);
  // The id is set last, so a treatment that fails to load goes back with id 0.
  out->id = id;
  out->type = kind;
  return 1;
}
