/*
 * Gives the selected objects material data through one of three keywords. The first object's data
 * is read into a material record, which goes to the texture calculation dialog, to the sets dialog
 * or, converted to a mapping record, to the parameter editor. For the last two, the result is
 * applied to the whole selection between undo_begin_step and undo_commit_step, which are reached
 * only when there is something to apply.
 */
#include "materials/dialogs/mat_assign.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "commands/materials/mat_commands.h"
#include "commands/materials/mat_data.h"
#include "core/msg/msg.h"
#include "geom/model/o_ext.h"
#include "geom/model/scene_state.h"
#include "materials/organiser/organiser_entry.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

constexpr std::int32_t kAssignByParameters = 17733, kAssignTexCalc = 17734, kAssignSets = 17922;
constexpr std::int32_t kAssignUndoStep = 34;
constexpr int kAssignNotBuilt = 5367;

}  // namespace

void mat_assign_record_to_params(const EXT_WORK& r, MAPSET_WORK* w) {
  w->change_mask = 0;
  w->header = r.defaults;
  w->mapper_code = r.style;
  // At least one variant is offered, so a record with no parts can still be edited through slot 0.
  const int n = std::clamp(r.part_count, 1, MAPSET_MAX_VARIANTS);
  w->variant_count = n;
  for (int i = 0; i < n; ++i) {
    MAPSET_WORK_VARIANT& v = w->variants[i];
    v = MAPSET_WORK_VARIANT{};
    // Variant 0 always counts as set; a later one does so only if its part is both listed and has
    // its own material.
    v.set = i == 0 || (i < r.part_count && r.list1[i] && r.own[i]) ? 1 : 0;
    v.material = i < r.part_count ? r.material[i] : r.material[0];
    v.mapping = i < r.part_count ? r.mapping[i] : r.mapping[0];
  }
}

void mat_assign_params_to_record(const MAPSET_WORK& w, EXT_WORK* r) {
  // The editor's change bits are the record's state and value-mask bits.
  r->state = w.change_mask;
  r->defaults = w.header;
  r->style = w.mapper_code;
  r->part_count = std::clamp(static_cast<int>(w.variant_count), 0, EXT_PARTS);
  for (int i = 0; i < r->part_count; ++i) {
    const MAPSET_WORK_VARIANT& v = w.variants[i];
    // A zero mask means nothing was typed for the variant. Such a part, unless it is part 0, stays
    // unlisted and not its own; a typed one also gets the stored bit.
    const bool typed = v.mask != 0;
    r->list1[i] = i == 0 || typed ? 1 : 0;
    r->own[i] = i == 0 || typed ? 1 : 0;
    r->third[i] = v.mask | (i > 0 && typed ? EXT_PART_STORED : 0);
    r->material[i] = v.material;
    r->mapping[i] = v.mapping;
  }
}

int mat_assign_keyword(std::int32_t keyword) {
  if (keyword != kAssignByParameters && keyword != kAssignTexCalc && keyword != kAssignSets) {
    msg_show(kAssignNotBuilt, nullptr, 1);
    return 0;
  }
  ENT_LIST* selection = &scene_state.scene_selection;
  MATDATA* data = matdata_collect(selection, 1);
  // With no material data to read the keyword counts as done and answers 3, before any dialog
  // opens.
  if (!data) return 3;
  auto record = std::make_unique<EXT_WORK>();
  matdata_read_first(data, record.get());
  matdata_free(data);
  if (keyword == kAssignTexCalc)
    return RunTexCalcDialog(record.get(), selection, selection->count, nullptr, 1) ? 3 : 0;
  if (keyword == kAssignSets) {
    // The entry answers 1 whenever its dialog ran: an unchanged record was cancelled.
    const auto before = std::make_unique<EXT_WORK>(*record);
    if (!RunMaterialSets(record.get(), selection, selection->count, nullptr) ||
        std::memcmp(before.get(), record.get(), sizeof(EXT_WORK)) == 0)
      return 0;
    undo_begin_step(kAssignUndoStep);
    obj_list_transform(selection, selection->count, nullptr, record.get(), 1);
    undo_commit_step();
    return 3;
  }
  auto params = std::make_unique<MAPSET_WORK>();
  mat_assign_record_to_params(*record, params.get());
  const int r = mat_edit_params(params.get());
  // Any other answer goes back to the caller before an undo step is opened.
  if (r != 3) return r;
  // A new record is built instead of reusing the one read, so its state and part masks are those
  // from the editor and not the first object's.
  auto typed = std::make_unique<EXT_WORK>();
  mat_assign_params_to_record(*params, typed.get());
  undo_begin_step(kAssignUndoStep);
  obj_list_transform(selection, selection->count, nullptr, typed.get(), 1);
  undo_commit_step();
  return 3;
}

void mat_assign_install() { mat_seams.assign = &mat_assign_keyword; }
