/*
 * Holds what the sweeping commands share: a guard for the dialogue, the highlights and the last
 * point, a common ending, tests of a curve's shape, and a walk that finds a path's first segment.
 * A command creates a SweepGuard, notes what is picked and passes its built body to sweep_finish,
 * which commits or cancels through that guard. On an early exit the guard's destructor still
 * removes the highlights and restores the last point.
 */
#include "commands/modelling/sweep_common.h"

#include "commands/modelling/curve_body_commands.h"
#include "core/msg/msg.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "macro/obj_refs.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

void sweep_remembered_reset() {
  MODELLING_STATE& s = modelling_state;
  // The defaults are no height, a full turn, and caps and closing switched on.
  s.sweep_height = 0;
  s.sweep_angle = GEO_TWO_PI;
  s.sweep_revolve_caps = s.sweep_screw_caps = s.sweep_pipe_caps = s.sweep_pipe_closing = 1;
}

SweepGuard::SweepGuard(std::int32_t command) : last_(inp_point_state.last_point) {
  dialogue_.begin(command);
}

// The dialogue, a member, cancels a step still open after this.
SweepGuard::~SweepGuard() {
  unhighlight();
  // Done after a commit too, so points entered during the command do not remain the last point.
  inp_set_last_point(&last_);
}

void SweepGuard::note_picked(ENT_HEADER* object) {
  if (object) picked_.push_back(object);
}

void SweepGuard::note_list(const ENT_LIST* list) {
  if (!list) return;
  // The pointers are copied, so the objects can still be unhighlighted once the list itself has
  // been emptied.
  for (ENT_HEADER* e = list->first; e; e = e->links[1].next) picked_.push_back(e);
}

void SweepGuard::unhighlight() {
  for (ENT_HEADER* e : picked_)
    if (e->flags2 & (ENT2_SELECTED | ENT2_MARKER)) obj_unhighlight_redraw(e);
  // Emptied so that the destructor's later call does not touch objects deleted in the meantime.
  picked_.clear();
}

int SweepGuard::cancel(int result) {
  return dialogue_.cancel(result);
}

void SweepGuard::commit() {
  dialogue_.commit();
}

void sweep_list_clear(ENT_LIST* list) {
  if (!list) return;
  // Takes the first object until none is left. Its slot 1 links are blanked only after the
  // removal, which needs them to be intact.
  while (ENT_HEADER* e = list->first) {
    lst_remove_in_slot(1, list, e);
    e->links[1] = ENT_LINKS{};
  }
}

int sweep_finish(SweepGuard* guard, ENT_HEADER* result, int built, ENT_LIST* sources, ENT_HEADER* extra) {
  // Must come before the deletions below, as it reads the flags of the picked objects.
  guard->unhighlight();
  // The sources are copied first, because clearing the list blanks the links it is walked by.
  std::vector<ENT_HEADER*> used;
  if (sources)
    for (ENT_HEADER* e = sources->first; e; e = e->links[1].next) used.push_back(e);
  // Unlinked before anything is deleted: the selection shares the slot.
  sweep_list_clear(sources);
  if (extra) used.push_back(extra);
  // Without a result the sources stay in the scene, though their list is already empty.
  if (!result) return guard->cancel(0);
  obj_set_modified(result);
  if (modelling_state.modcmd_delete_sources) {
    const int batch = view_redraw_begin();
    for (ENT_HEADER* e : used) {
      // Objects marked ENT2_KEEP survive the deletion and are only redrawn.
      if (e->flags2 & ENT2_KEEP)
        obj_redraw_plain(e);
      else
        obj_delete_from_scene(e);
    }
    if (batch) view_redraw_end();
  }
  obj_add_to_scene(result);
  undo_note_added(result);
  obj_store_output(result);
  guard->commit();
  // built decides only the return value; the result has been added and committed either way.
  return built ? 3 : 0;
}

int sweep_shape_flags(ENT_HEADER* object, std::uint16_t* flags) { return geo_curve_endpoints(object, flags); }

namespace {

int sweep_flag(ENT_HEADER* object, std::uint16_t bit) {
  std::uint16_t flags = 0;
  // An object whose flags cannot be read gives 0, the same answer as one that lacks the bit.
  return sweep_shape_flags(object, &flags) && (flags & bit) ? 1 : 0;
}

}  // namespace

int sweep_is_closed(ENT_HEADER* object) { return sweep_flag(object, CURVE_CLOSED); }
int sweep_is_planar(ENT_HEADER* object) { return sweep_flag(object, CURVE_FLAT); }
int sweep_is_one_chain(ENT_HEADER* object) { return sweep_flag(object, CURVE_SIMPLE); }

int pipe1_geo_scan(ENT_HEADER* object, OMOD_WALK* walk) {
  // The caller puts the address of two points in user[0] and, optionally, that of an int in
  // user[1], which is set to 1 on success.
  auto* out = reinterpret_cast<D_POINT*>(walk->user[0]);
  D_POINT a, b;
  if (walk->type == OT_LINE) {
    const auto* d = ent_data_as<LINE_DATA>(object);
    a = d->start, b = d->end;
  } else if (walk->type == OT_SPLINE && ent_data_as<SPLINE_DATA>(object)->point_count >= 2) {
    const auto* d = ent_data_as<SPLINE_DATA>(object);
    a = d->points[0], b = d->points[1];
  } else {
    msg_show(13004, "pipe1_geo_scan", 0);
    return 0;
  }
  // The transform is applied in place, so the segment comes out where the walk places the element.
  if (walk->transform) {
    mat4_xform_point(walk->transform, &a, &a);
    mat4_xform_point(walk->transform, &b, &b);
  }
  out[0] = a, out[1] = b;
  if (auto* found = reinterpret_cast<int*>(walk->user[1])) *found = 1;
  return 2;
}

int pipe_first_segment(ENT_HEADER* object, D_POINT out[2]) {
  if (!object) return 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &pipe1_geo_scan;
  int found = 0;
  w.user[0] = reinterpret_cast<std::intptr_t>(out);
  w.user[1] = reinterpret_cast<std::intptr_t>(&found);
  omod_walk_object(object, &w);
  // out is filled only when this is 1; a null object or an unsupported first element gives 0.
  return found;
}
