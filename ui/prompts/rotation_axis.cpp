/*
 * Builds the rotation frame from one or two answered points. A single point, or an empty answer
 * standing for the last point, only moves the current frame. The keyword leads to two further
 * questions, and only the second is repeated until a frame can be laid along the pair.
 */
#include "ui/prompts/rotation_axis.h"

#include <cstdint>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "ui/prompts/point_prompt.h"

namespace {

constexpr std::int32_t kRaByPoints = 17109;
constexpr int kRaPromptPoint = 15780, kRaPromptFirst = 15781, kRaPromptSecond = 15782;
constexpr int kRaMsgGeneral = 13001, kRaTextSame = 5041;

D_POINT ra_answer(int r) {
  if (r == REQ_EMPTY) return inp_point_state.last_point;
  return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
}

}  // namespace

int ask_rotation_axis(MAT4* frame) {
  static const std::int32_t keys[] = {kRaByPoints, IDLIST_END};
  int r = inp_get_point(0, 1, keys, keys, txt_load(kRaPromptPoint), nullptr);
  if (r == REQ_LABEL || r == REQ_EMPTY) {
    const D_POINT at = ra_answer(r);
    // The whole matrix is fetched first, since elements 3, 7 and 11, its origin, are then
    // overwritten with the point.
    ucs_get_matrix_first(frame);
    (*frame)[3] = at.x;
    (*frame)[7] = at.y;
    (*frame)[11] = at.z;
    return REQ_LABEL;
  }
  if (r != REQ_KEYWORD || inp_answer.chosen_id != kRaByPoints) return r;
  r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kRaPromptFirst), nullptr);
  if (r != REQ_LABEL && r != REQ_EMPTY) return r;
  const D_POINT first = ra_answer(r);
  inp_set_last_point(&first);
  for (;;) {
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(kRaPromptSecond), nullptr);
    // Unlike the first point, an empty answer is passed back to the caller here.
    if (r != REQ_LABEL) return r;
    const D_POINT second = ra_answer(r);
    if (!vec3_equal_tol(&first, &second, geo_tolerance) && ucs_frame_along(&first, &second, frame)) return REQ_LABEL;
    msg_show(kRaMsgGeneral, txt_load(kRaTextSame), 0);
    // Lets a break end the loop when the points keep being refused.
    if (cmd_check_break()) return REQ_BREAK;
  }
}
