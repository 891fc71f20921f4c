/*
 * Picks one element, or two different ones, through the functions in pick_seams. A pick leaves its
 * result in inp_pick_state, so the pair pick copies the first record out before the next pick
 * overwrites it. The second element is looked for under the same point first, and asked for with a
 * prompt when that gives nothing new.
 */
#include "input/pick.h"

#include "core/msg/msg.h"

INP_PICK_STATE inp_pick_state{};

void inp_pick_state_reset() { inp_pick_state = INP_PICK_STATE{}; }
PICK_SEAMS pick_seams{};

namespace {

constexpr int kSameElement = 13147;

int pick_next(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts) {
  return pick_seams.pick_next_at_point ? pick_seams.pick_next_at_point(accepted, parts) : PICK_NOTHING;
}

// Both levels count: the same leaf under another top-level object is a different element.
bool same_element(const PICK_RECORD& a, const PICK_RECORD& b) { return a.top == b.top && a.leaf == b.leaf; }

int same_again() {
  msg_show(kSameElement, nullptr, 0);
  return PICK_SHOWN;
}

}  // namespace

int inp_pick_part(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts) {
  return pick_seams.pick_element ? pick_seams.pick_element(accepted, parts, PICK_PART_FLAGS) : PICK_NOTHING;
}

int inp_pick_part_pair(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts, const char* prompt, D_POINT* point,
                       PICK_RECORD* first_record) {
  const int first = inp_pick_part(accepted, parts);
  if (first != PICK_POINTED && first != PICK_GIVEN) return first;
  *first_record = inp_pick_state.inp_pick_current;
  if (first == PICK_POINTED) {
    *point = inp_pick_state.inp_pick_point;
    // A second element of another object under the same point completes
    // the pair at once.
    const int next = pick_next(accepted, parts);
    // Another element or a stop ends the pair here; nothing further, or the first element again,
    // leads on to the prompt.
    if (next != PICK_NOTHING && !(next == PICK_POINTED && same_element(inp_pick_state.inp_pick_current, *first_record)))
      return next;
  }
  if (pick_seams.second_prompt) pick_seams.second_prompt(prompt);
  const int second = inp_pick_part(accepted, parts);
  if (second == PICK_POINTED) {
    *point = inp_pick_state.inp_pick_point;
    if (!same_element(inp_pick_state.inp_pick_current, *first_record)) return PICK_POINTED;
    const int next = pick_next(accepted, parts);
    return next != PICK_NOTHING ? next : same_again();
  }
  // Gives the first pick's code, which tells whether *point was filled: pointed then given returns
  // 3, given twice returns 15.
  if (second == PICK_GIVEN) return same_element(inp_pick_state.inp_pick_current, *first_record) ? same_again() : first;
  return second;
}
