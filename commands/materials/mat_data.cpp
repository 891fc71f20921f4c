#include "commands/materials/mat_data.h"

#include <new>

#include "geom/model/o_entity.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "render/draw/draw.h"
#include "scene/undo/undo.h"

namespace {

void matdata_put(ENT_HEADER* object, const EXT_WORK* record, int own_undo) {
  if (own_undo) undo_save_object_data(UNDO_KIND_MATERIALS, object);
  ext_apply_work(object, record);
  obj_redraw(object, 1);
}

}  // namespace

MATDATA* matdata_collect(const ENT_LIST* list, int slot) {
  if (!list || !list->first) return nullptr;
  auto* data = new MATDATA;
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
    auto* record = new (std::nothrow) EXT_WORK{};
    if (!record) break;
    ext_unpack(e, record);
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
