#include "commands/materials/mat_data.h"

#include <algorithm>
#include <memory>
#include <new>

#include "geom/model/o_entity.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "scene/appear/appear.h"

namespace {

// The dialogs' record as a record of the appearance operations: a part after
// 0 that the record does not hold is left alone; one whose 0x8000 is clear,
// or that is not its own, follows the object; only an own part takes its
// look and placement. Part 0's own flag never changes.
void matdata_as_appearance(const EXT_WORK& in, EXT_WORK* out) {
  *out = in;
  out->state = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.state) & (REND_MASK_ALL | APPEAR_SAME_LOOK));
  const int n = std::clamp(in.part_count, 0, EXT_PARTS);
  for (int i = 0; i < n; ++i) {
    const auto mask = static_cast<std::uint32_t>(in.third[i]);
    std::uint32_t same = mask & ~static_cast<std::uint32_t>(APPEAR_SAME_OWN);
    if (i > 0 && !in.list1[i]) {
      same = 0;
    } else if (i > 0) {
      const bool own = (mask & EXT_PART_STORED) && in.own[i];
      out->own[i] = own ? 1 : 0;
      same = (own ? same : 0) | APPEAR_SAME_OWN;
    }
    out->third[i] = static_cast<std::int32_t>(same);
  }
}

// Every part of the object takes the record; with undo its appearances are
// saved first (kind 16, or 20 when the change rebuilds its mesh).
void matdata_put(ENT_HEADER* object, const EXT_WORK* record, int own_undo) {
  auto appearance = std::make_unique<EXT_WORK>();
  matdata_as_appearance(*record, appearance.get());
  obj_list_apply_appearance(nullptr, 0, object, appearance.get(), own_undo);
}

}  // namespace

MATDATA* matdata_collect(const ENT_LIST* list, int slot) {
  if (!list || !list->first) return nullptr;
  auto* data = new MATDATA;
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
    auto* record = new (std::nothrow) EXT_WORK{};
    if (!record) break;
    // The parts' appearances merged; an object without any shows its own.
    if (!obj_merge_appearance(e, record)) ext_unpack(e, record);
    data->objects.push_back(e);
    data->records.push_back(record);
  }
  if (data->records.empty()) {
    delete data;
    return nullptr;
  }
  return data;
}

int matdata_apply(const MATDATA* data, int own_undo) {
  if (!data) return 0;
  int n = 0;
  for (std::size_t i = 0; i < data->objects.size() && i < data->records.size(); ++i, ++n)
    matdata_put(data->objects[i], data->records[i], own_undo);
  return n;
}

void matdata_free(MATDATA* data) {
  if (!data) return;
  for (EXT_WORK* r : data->records) delete r;
  delete data;
}

int matdata_read_first(const MATDATA* data, EXT_WORK* out) {
  if (!data || data->records.empty() || !out) return 0;
  *out = *data->records.front();
  return 1;
}

void obj_list_transform(void* list, int, void*, EXT_WORK* work, int own_undo) {
  if (!work) return;
  const ENT_LIST* objects = list ? static_cast<const ENT_LIST*>(list) : &scene_state.scene_selection;
  for (ENT_HEADER* e = objects->first; e; e = e->links[1].next) matdata_put(e, work, own_undo);
}
