#include "frame/bars/bars_state.h"

namespace {

BARS_STATE start_state() {
  BARS_STATE s{};
  s.optlist_hot = -1;
  s.status_last_duration = -1;
  s.subpan_row_height_px = 18;
  s.subpan_large_rows = 1;
  return s;
}

}  // namespace

BARS_STATE bars_state = start_state();

void bars_state_reset() { bars_state = start_state(); }
