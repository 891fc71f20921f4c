/*
 * Carries out the select and unselect steps on single objects, keeping the selected bit, the
 * selection list and the display in step. A request's callback replaces the default drawing when
 * one is set. The first appended object after a finished command empties the old selection.
 */
#include "input/select/sel_list.h"

#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"

int sel_add(ENT_HEADER* object, int append) {
  if (!object) return 0;
  // The previous command's selection goes first: an object it left with the
  // selected bit is picked afresh.
  if (append && sel_state.sel_empty_on_append) {
    // Cleared first, so that the old selection is dropped once and later objects add to the new
    // one.
    sel_state.sel_empty_on_append = 0;
    // What the previous command left selected may still be drawn highlighted.
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) obj_unhighlight_redraw(e);
    sel_empty();
  }
  if (object->flags2 & ENT2_SELECTED) return 0;
  if (append) {
    sel_list_put(object);
  } else {
    object->flags2 |= ENT2_SELECTED;
  }
  if (sel_req.on_select)
    sel_req.on_select(object);
  else
    obj_highlight(object);
  return 1;
}

int sel_remove(ENT_HEADER* object, ENT_LIST* other, int force) {
  if (!object) return 0;
  if (!(object->flags2 & ENT2_SELECTED) && !force) return 0;
  // Must leave the selection before joining other, as both lists use link slot 1.
  sel_list_take(object);
  if (other) lst_append_in_slot(1, other, object);
  if (sel_req.on_unselect) return sel_req.on_unselect(object) ? 1 : -1;
  obj_unhighlight_redraw(object);
  return 1;
}

void obj_unhighlight_redraw(ENT_HEADER* object) {
  object->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  obj_redraw_plain(object);
}

void sel_unhighlight_all() {
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) obj_unhighlight_redraw(e);
}

int sel_history_push(std::int32_t history[SEL_HISTORY_MAX], int count, std::int32_t n) {
  if (count < 0) count = 0;
  // With 1 2 3 4 5 held, pushing 6 leaves 2 3 4 5 6 and a count of 5.
  if (count >= SEL_HISTORY_MAX) {
    for (int i = 1; i < SEL_HISTORY_MAX; ++i) history[i - 1] = history[i];
    count = SEL_HISTORY_MAX - 1;
  }
  history[count] = n;
  return count + 1;
}
