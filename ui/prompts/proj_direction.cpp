/*
 * Turns answers of the point prompt into a direction vector. The loop ends on one point, or, after
 * the two-point keyword, asks for a first point and goes round again for the second. A result that
 * gives no point leaves *out untouched and goes back to the caller.
 */
#include "ui/prompts/proj_direction.h"

#include <cstdint>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "ui/prompts/point_prompt.h"

namespace {
constexpr std::int32_t kKwTwoPoints = 17109;
}  // namespace

int proj_ask_direction(const D_POINT* base, D_POINT* out) {
  static const std::int32_t keys[] = {kKwTwoPoints, IDLIST_END};
  static const std::int32_t none[] = {IDLIST_END};
  D_POINT first{};
  bool by_points = false;
  if (base) inp_set_last_point(base);
  // Paired with the call after the loop: leave the loop by break, since a return inside would skip
  // it.
  mac_block_counter(1);
  int result = 0;
  for (;;) {
    const bool with_base = base && !by_points;
    const int r = inp_point_prompt_loop(96, by_points ? none : keys, by_points ? none : keys,
                                        txt_load(with_base ? 15719 : 15721), with_base ? base : nullptr, nullptr);
    if (r == REQ_LABEL) {
      // With neither base nor first point, first is still zero and the point's own coordinates
      // result; first (1,2,0) and answer (4,6,0) give (3,4,0).
      const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      if (with_base)
        *out = p;
      else
        vec3_sub(&p, &first, out);
      result = REQ_LABEL;
      break;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwTwoPoints && !by_points) {
      const int f = inp_get_point(0, 0, nullptr, nullptr, txt_load(15722), nullptr);
      if (f != REQ_LABEL && f != REQ_EMPTY) {
        result = f;
        break;
      }
      first = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      inp_set_last_point(&first);
      by_points = true;
      continue;
    }
    // A cancel leaves no direction: the caller ends without a change.
    result = r;
    break;
  }
  mac_block_counter(0);
  return result;
}
