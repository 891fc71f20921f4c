/*
 * Brings a file into the scene, either as loose objects or as one instance of a block definition
 * made from it, and also finds definitions by name and counts the inserts that use them.
 * block_insert_from_file picks the way, sets a few global switches for the length of the load and
 * restores them. It then takes all objects behind the former last one as new, and either moves
 * them to the caller's list or selects them. Failed loads cancel the undo step.
 */
#include "scene/blocks/block_insert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/blockdefs.h"
#include "scene/blocks/selection.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"

INSERT_OPTIONS insert_options{};

namespace {

constexpr int kWrongMode = 12716;
constexpr std::int32_t kNotFound = 7;

void count_users(const ENT_HEADER* e, std::int32_t* counts) {
  if (e->type == OT_INSERT) {
    const std::int32_t b = ent_data_as<INSERT_DATA>(e)->block;
    // Entries set to -1 beforehand stay at -1, which keeps definitions that are not to be counted
    // out of the tally.
    if (b >= 0 && b < scene_state.block_table.count && counts[b] >= 0) ++counts[b];
    return;
  }
  if (!omod_is_composite(e->type)) return;
  // Members are chained through link 0 whatever slot the outer list uses. Nested composites are
  // followed, but the contents of an insert's own definition are not.
  for (const ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next)
    count_users(m, counts);
}

// The definition made from this file, in use: its index, or -1.
std::int32_t file_definition(const char* canonical) {
  for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) {
    const BLOCK_DEF* def = block_at(i);
    // Names are compared byte for byte, so both sides must come from block_canonical_path.
    if (def->state == BLOCK_IN_USE && (def->flags & BLOCK_FROM_FILE) &&
        std::strncmp(def->name, canonical, sizeof def->name) == 0)
      return i;
  }
  return -1;
}

int fail_step() {
  undo_cancel_step();
  return 0;
}

// A block instance of the file's definition (made from the file when none
// is in use) appended to the scene.
int insert_instance(const char* path, int adopt) {
  char canonical[BLOCK_NAME_MAX + 1];
  block_canonical_path(path, canonical, sizeof canonical);
  std::int32_t index = file_definition(canonical);
  MAT4 identity;
  mat4_identity(&identity);
  if (index < 0) {
    ENT_LIST objects{};
    D_POINT box[2];
    SCENE_INFO* info = adopt ? scene_file_state.scene_info_current : nullptr;
    if (!scene_load_file(path, &box[0], &box[1], info, nullptr, &objects, nullptr, 0)) {
      // A failed load may leave some objects in the list, and they still belong to this function.
      obj_destroy_list(&objects);
      return fail_step();
    }
    // Goes in as the request for a new entry and comes back as the index of the definition made.
    index = BLOCKDEF_APPEND;
    if (!blockdef_create(&objects, canonical, &identity, BLOCK_FROM_FILE, &index)) {
      obj_destroy_list(&objects);
      return fail_step();
    }
  }
  ENT_HEADER* insert = blockdef_make_insert(index, &identity);
  if (!insert) return fail_step();
  lst_append_in_slot(0, &scene_state.scene_objects, insert);
  obj_set_modified(insert);
  undo_note_added(insert);
  return 3;
}

}  // namespace

ENT_HEADER* blockdef_find_by_key(const char* name, const MAT4* matrix) {
  std::int32_t index = 0;
  if (!blockdef_find(name, &index)) {
    err_check_raise(kNotFound, 0);
    return nullptr;
  }
  return blockdef_make_insert(index, matrix);
}

int blockdef_find_users(const ENT_LIST* list, int slot, std::int32_t* counts) {
  if (!list || !counts || slot < 0 || slot > 2) return 0;
  // The caller's array needs one entry for each definition in the block table, unused ones
  // included.
  for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) {
    const BLOCK_DEF* def = block_at(i);
    counts[i] = def->state != BLOCK_IN_USE || (def->flags & BLOCK_UNCOUNTED) ? -1 : 0;
  }
  for (const ENT_HEADER* e = list->first; e; e = e->links[slot].next) count_users(e, counts);
  return 1;
}

void block_canonical_path(const char* path, char* out, int size) {
  namespace fs = std::filesystem;
  const std::string native = plat::path_to_native(plat::cp1251_to_utf8(path));
  std::string resolved;
  // realpath resolves links but needs an existing file; otherwise the path is only made absolute
  // and normalised. Its result is allocated with malloc and has to be freed.
  if (char* real = realpath(native.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  } else {
    std::error_code ec;
    resolved = fs::absolute(native, ec).lexically_normal().string();
    if (ec) resolved = native;
  }
  std::snprintf(out, static_cast<std::size_t>(size), "%s", plat::utf8_to_cp1251(resolved).c_str());
}

int block_insert_from_file(const char* path, int adopt, void*, int plain, ENT_LIST* target, int, void*) {
  const int guard = app_record ? app_record->insert_guard : 0;
  if (target) {
    // A target list is accepted only with the other modes off, so it is always filled by the loose
    // load below and never by a block instance.
    if (adopt || plain || guard) {
      msg_show(kWrongMode, nullptr, 0);
      return 0;
    }
  } else {
    undo_note_blocks_added();
  }
  // Remembered before the load, since new objects are recognised only by standing behind it.
  ENT_HEADER* last = scene_state.scene_objects.last;
  const std::int32_t merge_was = app_record ? app_record->merge_load : 0;
  if (app_record) app_record->merge_load = adopt;
  int r = 3;
  if (plain || !guard) {
    // Objects for a target list are not the scene's: no notes, no report.
    const int report_was = scene_file_state.scene_load_report;
    if (target) scene_file_state.scene_load_report = 0;
    r = maclib_load_info(path, adopt, nullptr, target ? 0 : 1, nullptr);
    scene_file_state.scene_load_report = report_was;
    // The loader can answer 3 although the failure flag is set, and that counts as a failure here.
    if (r == 3 && scene_file_state.scene_load_failed) r = 0;
    // insert_instance cancels the undo step itself, so only this branch does it.
    if (r != 3) undo_cancel_step();
  } else {
    r = insert_instance(path, adopt);
  }
  if (app_record) app_record->merge_load = merge_was;
  if (r != 3) return r;
  if (adopt) {
    if (scene_file_state.scene_info_current) scene_info_set_path(scene_file_state.scene_info_current, path);
    if (app_record) std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "%s", path);
  }
  // With no former last object the scene was empty, and everything in it is new.
  ENT_HEADER* first = last ? last->links[0].next : scene_state.scene_objects.first;
  if (target) {
    while (ENT_HEADER* e = first) {
      // The next object is read first, because moving this one to another list rewrites the same
      // link.
      first = e->links[0].next;
      lst_remove_in_slot(0, &scene_state.scene_objects, e);
      lst_append_in_slot(0, target, e);
    }
    return 3;
  }
  sel_empty();
  const int layer = layer_current();
  for (ENT_HEADER* e = first; e; e = e->links[0].next) {
    // The layer is set before the visibility test, so an object moved to a hidden current layer is
    // not selected. The range test keeps the number valid for the byte it is stored in.
    if (insert_options.to_current_layer && layer >= 0 && layer < LAYER_NONE) e->layer = static_cast<std::uint8_t>(layer);
    if (obj_hidden_or_on_hidden_layers(e)) continue;
    // The selection is chained through link 1, so the object keeps its place in the scene list on
    // link 0. The flag is set along with it.
    lst_append_in_slot(1, &scene_state.scene_selection, e);
    e->flags2 |= ENT2_SELECTED;
  }
  return 3;
}
