#include "ui/prompts/circle_radius_prompt.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"

namespace {

constexpr std::int32_t kCrpKwDiameter = 17110, kCrpKwRadius = 17507, kCrpKwNormal = 17335;
constexpr int kCrpPromptRadius = 16056, kCrpPromptDiameter = 16066, kCrpPromptNormal = 15790;
constexpr int kCrpMsgNullNormal = 12662;

// What the radius stage borrows, given back however it ends: the
// construction context (its slots and matrices), the rubber band's anchor,
// the last point and the macro block it opened.
class RadiusStageScope {
 public:
  RadiusStageScope() : ctx_(cons_state.cons_ctx), anchor_(*view_slot(0)), last_(inp_point_state.last_point) {
    mac_block_counter(1);
  }
  ~RadiusStageScope() {
    mac_block_counter(0);
    cons_state.cons_ctx = ctx_;
    view_slot_set(0, &anchor_);
    inp_set_last_point(&last_);
  }
  RadiusStageScope(const RadiusStageScope&) = delete;
  RadiusStageScope& operator=(const RadiusStageScope&) = delete;

 private:
  CONS_CTX ctx_;
  D_POINT anchor_;
  D_POINT last_;
};

}  // namespace

int check_value_positive() {
  if (cons_state.cons_value >= geo_tolerance) return 1;
  msg_show(12528, nullptr, 0);
  return 0;
}

int circle_radius_prompt(double* radius_out, int (*check)(), const D_POINT* centre, const char* prompt_suffix,
                         D_POINT* normal_io) {
  inp_work_plane_normal(normal_io);
  RadiusStageScope scope;
  // The mode record: [0] a normal was given, [1] 1 while a diameter is asked.
  std::uint16_t mode[2] = {0, 0};
  D_POINT direction = *normal_io;
  cons_state.cons_ctx.mode = mode;
  cons_state.cons_ctx.direction = &direction;
  bool normal_given = false;
  // The work plane may change while the prompt runs (a view switch).
  auto result = [&](int r) {
    if (normal_given)
      *normal_io = direction;
    else
      inp_work_plane_normal(normal_io);
    return r;
  };

  for (;;) {
    const bool diameter = mode[1] != 0;
    const std::int32_t keys[] = {diameter ? kCrpKwRadius : kCrpKwDiameter, normal_given ? -kCrpKwNormal : kCrpKwNormal,
                                 IDLIST_END};
    std::string prompt = txt_load(diameter ? kCrpPromptDiameter : kCrpPromptRadius);
    if (prompt_suffix && *prompt_suffix) {
      prompt += ' ';
      prompt += prompt_suffix;
    }
    double value = 0;
    const int r =
        req_get_point_ex(0, keys, keys, prompt.c_str(), RPX_NO_BLOCK, check, &rband_circle, nullptr, &value);
    if (r == 3) {
      const double radius = diameter ? value / 2 : value;
      // The check saw the diameter: its half may still fall below the tolerance.
      if (diameter && check && !(radius >= geo_tolerance)) {
        msg_show(12528, nullptr, 0);
        if (cmd_check_break()) return result(0);
        continue;
      }
      *radius_out = radius;
      return result(3);
    }
    if (r != REQ_KEYWORD) return result(r);
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kCrpKwDiameter || id == kCrpKwRadius) {
      mode[1] = diameter ? 0 : 1;
      continue;
    }
    if (id != kCrpKwNormal) return result(r);

    // The normal from a point given relative to the centre.
    view_slot_set(0, centre);
    for (;;) {
      const int p = inp_point_prompt_loop(0, nullptr, nullptr, txt_load(kCrpPromptNormal), centre,
                                          &rubber_cb_line_relative);
      if (p != 3) {
        if (normal_given && p != REQ_BREAK) break;
        return result(p);
      }
      D_POINT v{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      if (!vec3_normalize_tol(&v)) {
        msg_show(kCrpMsgNullNormal, nullptr, 0);
        if (cmd_check_break()) return result(REQ_BREAK);
        continue;
      }
      direction = v;
      mode[0] = 1;
      normal_given = true;
      break;
    }
  }
}
