/*
 * Lets the user define the clip box, switch it on or off and show or hide its edges, with a
 * preview drawn through a standard slot of the draw queue. The command loops over its options: the
 * on/off choice is held locally until the prompt ends with REQ_DONE, while a new box and the
 * edges' switch go into clip_box_state at once. The extents override lets the scene's fits use the
 * box.
 */
#include "commands/views/visbox_command.h"

#include "commands/modelling/prim_commands.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/drawq.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/clip_box.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace {

constexpr std::int32_t kDone = 17002, kOn = 17031, kOff = 17032, kSwitch = 17033, kDefine = 17348, kShow = 17439,
                       kHide = 17440;
constexpr int kPrompt = 15807, kMsgNoBox = 12675;
constexpr std::uint32_t kFlags = 1024;

// The preview shows the box whatever the edges' switch says.
int visbox_preview_draw(int selector) {
  const CLIP_BOX_STATE& s = clip_box_state;
  if (!s.defined) return 1;
  const int colour = s.clip_on ? s.colour_active : s.colour_inactive;
  for (const auto& e : clip_box_edges)
    if (!view_draw_segment(&s.corners[e[0]], &s.corners[e[1]], selector, 1, 1, 5, colour, 242)) return 0;
  return 1;
}

int visbox_slot() { return drawq_state_value().standard[1]; }

// The slot is cleared before the routine is put in, so repeated calls leave one preview, not
// several.
void visbox_preview(bool on) {
  const int slot = visbox_slot();
  if (!drawq_slot_get(slot)) return;
  drawq_clear(slot);
  if (on) drawq_put_draw(slot, &visbox_preview_draw, nullptr);
}

}  // namespace

// Turns the preview on even when clipping is off; cmd_visbox sets it back by its own choice on the
// next turn. The box is stored only when the prompt returns 3.
int clip_box_define() {
  visbox_preview(true);
  MAT4 frame;
  D_POINT size{}, first{};
  const int r = prim_box_prompt(&frame, &size, &first);
  if (r != 3) return r;
  clip_box_set(&frame, &size);
  return 3;
}

void clip_box_extents_override() {
  CLIP_BOX_STATE& s = clip_box_state;
  if (!s.clip_on) return;
  // views_extents_recompute has just overwritten the view extents, so the saved mark is dropped
  // before switching on again.
  s.extents_saved = 0;
  clip_box_switch(1);
}

int cmd_visbox() {
  int on = clip_box_state.clip_on;
  for (;;) {
    visbox_preview(on != 0);
    const int shown = clip_box_state.edges_shown;
    // The choice already in force is passed negated: with the box on, the list holds -kOn and
    // kOff.
    const std::int32_t options[] = {kDone,  on ? -kOn : kOn,       on ? kOff : -kOff,    kSwitch,
                                    kDefine, shown ? -kShow : kShow, shown ? kHide : -kHide, IDLIST_END};
    static const std::int32_t kWords[] = {kDone, kOn, kOff, kSwitch, kDefine, kShow, kHide, IDLIST_END};
    int r = req_ask(kWords, options, txt_load(kPrompt), kFlags);
    if (r == REQ_KEYWORD) {
      switch (inp_answer.chosen_id) {
        case kOn: on = 1; continue;
        case kOff: on = 0; continue;
        case kSwitch: on = !on; continue;
        case kShow: clip_box_state.edges_shown = 1; continue;
        case kHide: clip_box_state.edges_shown = 0; continue;
        case kDefine:
          r = clip_box_define();
          if (r == 3) continue;
          break;
        default: break;
      }
    }
    if (r != REQ_DONE) {
      visbox_preview(false);
      // Leaving this way drops the pending on/off choice, since clip_box_switch has not been
      // called.
      return r;
    }
    if (on && !clip_box_state.defined) msg_show(kMsgNoBox, nullptr, 0);
    clip_box_switch(on);
    view_redraw_all(nullptr);
    visbox_preview(false);
    return 3;
  }
}

void visbox_set_handler() { cmd_set_handler(CMD_VISBOX, &cmd_visbox); }
