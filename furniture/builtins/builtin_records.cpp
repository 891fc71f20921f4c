/*
 * Puts what macro calls leave behind back to its start, by calling each part's own close, release
 * or reset function.
 */
#include "furniture/builtins/builtin_records.h"

#include "furniture/builtins/elem_slots.h"
#include "furniture/builtins/panel_params.h"
#include "furniture/builtins/panel_walk.h"
#include "furniture/builtins/profile_params.h"
#include "furniture/panels/section_bodies.h"

void furn_builtin_records_reset() {
  panel_walk_close();
  panel_buffer_release();
  pan6_reset();
  prof6_reset();
  elem_slot_reset();
}
