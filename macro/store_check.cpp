#include "macro/store_check.h"

#include <cstdint>

#include "core/app/seams.h"
#include "core/containers/htab.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "macro/builtins.h"

static SKL_COUNTS skl_counts{};

const SKL_COUNTS& skl_counts_get() { return skl_counts; }

namespace {

// A walk that has failed a check stops with this result; the check's
// number is kept beside it.
constexpr int kSklStop = 2;

// The sub-handles of one handle: each list of the handle's own table, each
// entry of the list's kind, every walk no longer than the table.
int skl_sub_handles(HTAB_OBJECT* object) {
  const HTAB_TABLE* t = &object->sub;
  for (int kind = 1; kind <= 3; ++kind) {
    std::int32_t steps = 0;
    for (std::int32_t s = t->lists[kind].first; s;) {
      if (++steps > t->entries.count) return 3;
      if (htab_entry_kind(t, s) != kind) return 2;
      ++skl_counts.handles;
      if (!htab_entry_next(t, s, &s)) return 3;
    }
  }
  return 0;
}

int skl_handles() {
  const HTAB_TABLE* t = htab_global_table();
  std::int32_t steps = 0;
  for (std::int32_t h = t->lists[1].first; h;) {
    if (++steps > t->entries.count) return 4;
    if (htab_entry_kind(t, h) != 1) return 1;
    ++skl_counts.handles;
    if (const int failed = skl_sub_handles(htab_get_object(h))) return failed;
    if (!htab_entry_next(t, h, &h)) return 4;
  }
  return 0;
}

// An object's record: a handle of the global table whose version items each
// name a version handle and the other version's sub-handle in its table.
int skl_record(std::uint32_t handle) {
  const HTAB_TABLE* t = htab_global_table();
  const auto h = static_cast<std::int32_t>(handle);
  if (h < 1 || htab_entry_kind(t, h) != 1) return 5;
  HTAB_OBJECT* record = htab_get_object(h);
  if (!record) return 5;
  const std::int32_t items = record->versions.count;
  for (std::int32_t i = 0; i < items; ++i) {
    const auto* item = static_cast<const HTAB_VERSION*>(barr_at(&record->versions, i));
    if (!item) return 6;
    ++skl_counts.items;
    if (!item->current) return 7;
    if (!item->other) return 8;
    if (htab_entry_kind(&record->sub, item->current) != 1) return 9;
    const int other = htab_entry_kind(&record->sub, item->other);
    if (other != 2 && other != 3) return 10;
    if (i + 1 < items && !barr_at(&record->versions, i + 1)) return 11;
  }
  return 0;
}

int skl_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!object->handle) return 1;
  if (const int failed = skl_record(object->handle)) {
    *reinterpret_cast<int*>(walk->user[0]) = failed;
    return kSklStop;
  }
  return 1;
}

}  // namespace

int skl_check() {
  skl_counts = SKL_COUNTS{};
  if (const int failed = skl_handles()) return failed;
  std::int32_t steps = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (++steps > scene_state.scene_objects.count) break;  // the scene list is not the store's to judge
    int failed = 0;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.pre = &skl_visit;
    walk.user[0] = reinterpret_cast<std::intptr_t>(&failed);
    omod_walk_object(e, &walk);
    if (failed) return failed;
  }
  return 0;
}

int skl_valid_builtin(int, int, void*) { return mac_number_result(skl_check()); }

int mat_id_builtin(int, int, void* arguments) {
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(mac_args(arguments)[0], name)) return 0;
  return mac_number_result(app_seams.mat_lib_find_look_by_name ? app_seams.mat_lib_find_look_by_name(name) : 0);
}

void mac_store_check_install() {
  static const std::int16_t kValid[] = {158, -1};
  static const std::int16_t kMaterial[] = {156, -1};
  mac_builtin_set_handler(&skl_valid_builtin, kValid);
  mac_builtin_set_handler(&mat_id_builtin, kMaterial);
}
