/*
 * Holds the single shared set of long-element settings and returns it to start values, freeing
 * each template before an empty description is copied over it.
 */
#include "furniture/state/long_state.h"

FURN_LONG_STATE furn_long_state;

void furn_long_state_reset() {
  for (ElemDesc& t : furn_long_state.templates) {
    ElemDescFree(&t);
    ElemDescCopy(&t, ElemDesc{});
  }
  FURN_LONG_STATE& s = furn_long_state;
  s.current_kind = 0, s.upper = 0, s.offset = 0, s.typed_length = 17327, s.join_corners = 1, s.kind_filter = -1;
  s.grip_colour = 15, s.cut_place_colour = 1;
  s.plinth_limits = 0;
}
