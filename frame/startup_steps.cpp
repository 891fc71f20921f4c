/*
 * Runs the start-up steps as a chain of records in the panel store. logo_show sets the shared
 * state to the list's first step and calls logo_tick until it returns 0; a tick runs the step at
 * the cursor, sends its text to the status buffer and the journal, then follows the record's link.
 */
#include "frame/startup_steps.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "frame/app_buffers.h"
#include "frame/bars/logo_window.h"
#include "frame/interface.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

namespace {
LOGO_STATE logo_state{};
}  // namespace

const LOGO_STATE& logo_state_value() { return logo_state; }

int logo_tick() {
  if (logo_state.cursor == 0) return 0;
  // A tick that comes in while a step is running leaves it alone and reports that steps remain.
  if (logo_state.busy) return 1;
  logo_state.busy = 1;
  const STARTUP_STEP* step = panel_rec<STARTUP_STEP>(logo_state.cursor);
  if (!step || (step->step && !step->step())) {
    logo_state.busy = 0;
    logo_state.result = 0;
    sys_fatal_error(FATAL_STARTUP_STEP, nullptr);
  }
  // The step may have added records: the step's record stays where it was.
  step = panel_rec<STARTUP_STEP>(logo_state.cursor);
  char* status = app_status_text();
  txt_lang_string(step->text_id, status, LOGO_TEXT_MAX + 1);
  jou_append(status, 1, 0);
  logo_state.cursor = step->next;
  ++logo_state.progress;
  logo_state.busy = 0;
  logo_window_step(logo_state.progress, logo_state.progress_range);
  return logo_state.cursor != 0;
}

int logo_show() {
  const BLIST_HEAD* steps = panel_list(PANEL_LIST_STEPS);
  if (!steps) return 0;
  // Five steps give a range of 6, and progress ends at 5.
  logo_state = LOGO_STATE{steps->first, 0, 1, 0, steps->count + 1};
  plat::CursorHandle previous = plat::ui().set_cursor(plat::ui().wait_cursor());
  logo_window_open();
  while (logo_tick()) {
  }
  logo_window_close();
  plat::ui().set_cursor(previous);
  return logo_state.result;
}
