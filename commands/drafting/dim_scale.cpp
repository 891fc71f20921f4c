/*
 * Rewrites the stored length factor of the dimensions inside the picked objects. cmd_scalecoeff
 * sets dim_scale_filter and dim_scale_hover for the pick, takes the common scale of the selection,
 * and asks for a value through dim_scale_prompt. The sign of that value tells the final loop what
 * it holds: a positive one is a new shown scale, a negative one is minus a factor. The search, the
 * comparison and the change go through scale_walk, which descends into groups and paths and can be
 * stopped early.
 */
#include "commands/drafting/dim_scale.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/draw/draw.h"
#include "scene/blocks/selection.h"
#include "scene/drafting/draft_types.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/select/sel_prompt.h"

DIM_SCALE_STATE dim_scale_state;

namespace {

constexpr std::int32_t kScaleCommand = 1077;
constexpr std::int32_t kScaleKwAbsolute = 17370, kScaleKwFactor = 17371;
// The hover text's fields: the object (0), the scale (6), none (7).
constexpr int kScaleHoverText = 5395, kScaleHoverObject = 0, kScaleHoverScale = 6, kScaleHoverNone = 7;
constexpr int kScaleDescribeMax = 299;
constexpr int kScalePromptSelect = 16002, kScalePromptValue = 15828, kScaleMsgChanged = 12683,
              kScaleMsgZero = 12528;
// Whether a value counts as zero, and two coefficients as equal.
constexpr double kScaleZero = 1e-6;
// The undo kind of the last eight bytes of the type data (a Dim's length factor).
constexpr std::int32_t kScaleUndoKind = 8;

// The record is packed: its coefficient is read and written by value.
double scale_coefficient(ENT_HEADER* dim) { return ent_data_as<DIM_REC>(dim)->length_factor; }
void scale_coefficient_set(ENT_HEADER* dim, double c) { ent_data_as<DIM_REC>(dim)->length_factor = c; }

// Every Dim inside the object (itself, or the members of a Group or Path);
// false when the routine stopped the walk.
template <typename Fn>
bool scale_walk(ENT_HEADER* e, Fn&& fn) {
  // A null object counts as an empty one: the walk goes on, since false is kept for a routine that
  // asked to stop.
  if (!e) return true;
  if (e->type == OT_DIM) return fn(e);
  if (e->type == OT_GROUP || e->type == OT_PATH)
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next)
      if (!scale_walk(m, fn)) return false;
  return true;
}

ENT_HEADER* scale_top(ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  return e;
}

// A typed value below 1e-6 in magnitude would store an infinite scale.
int scale_check_value(double v) {
  // The finite test is needed besides the first one, because a NaN compares false with everything
  // and would pass it.
  if (std::fabs(v) < kScaleZero || !std::isfinite(v)) {
    msg_show(kScaleMsgZero, nullptr, 0);
    return 0;
  }
  return 1;
}

}  // namespace

ENT_HEADER* dim_scale_filter(ENT_HEADER* object) {
  ENT_HEADER* top = scale_top(object);
  bool found = false;
  // The routine returns false at the first dimension, so a large group is not walked to its end
  // just to learn that it holds one.
  scale_walk(top, [&](ENT_HEADER*) {
    found = true;
    return false;
  });
  return found ? top : nullptr;
}

std::string dim_scale_hover_text(ENT_HEADER* candidate) {
  ENT_HEADER* top = candidate ? dim_scale_filter(candidate) : nullptr;
  if (!top) return {};
  char description[kScaleDescribeMax + 1] = {};
  if (const auto describe = omod_handler<int (*)(ENT_HEADER*, char*, int)>(
          omod_method(candidate->type, omod_ops.omod_op_describe)))
    describe(candidate, description, sizeof description);
  // The text stays terminated whatever the describing handler wrote into the buffer.
  description[kScaleDescribeMax] = 0;
  std::string text = txt_res_field(kScaleHoverText, kScaleHoverObject);
  text += description;
  text += "\r\n";
  text += txt_res_field(kScaleHoverText, kScaleHoverScale);
  // Both special results, -1 for differing scales and 0 for none, fail this test and end at the
  // word for none.
  const double common = dim_common_scale(top);
  if (common > kScaleZero) {
    char number[TEXT_NUMBER_SIZE];
    text += text_skip_blanks(text_format_number_trim(common, TEXT_NUMBER_WIDTH, 3, 1, 0, number));
  } else {
    text += txt_res_field(kScaleHoverText, kScaleHoverNone);
  }
  return text;
}

int dim_scale_hover(int x, int y, void* candidates, int) {
  ENT_HEADER* candidate = candidates ? static_cast<ENT_HEADER**>(candidates)[0] : nullptr;
  const std::string text = dim_scale_hover_text(candidate);
  if (text.empty()) return 0;
  const int h = inp_pick_aperture() / 2 + 3;
  view_draw_overlay_text(x + h, y + h, 0, text.c_str());
  return 1;
}

double dim_common_scale(ENT_HEADER* object) {
  bool have = false, differ = false;
  double candidate = 0;
  auto take = [&](ENT_HEADER* d) {
    // The stored coefficients are compared, not the shown scales: 0.01 and 0.0100005 differ by
    // 5e-7 and still count as common. The first dimension met is the reference for the others.
    const double c = scale_coefficient(d);
    if (!have) {
      have = true;
      candidate = c;
      return true;
    }
    if (std::fabs(c - candidate) >= kScaleZero) {
      differ = true;
      return false;
    }
    return true;
  };
  if (object) {
    scale_walk(object, take);
  } else {
    // Returning false from take ends the walk of one object only, so the loop over the selection
    // has to test differ itself.
    for (ENT_HEADER* e = scene_state.scene_selection.first; e && !differ; e = e->links[1].next) scale_walk(e, take);
  }
  if (differ) return -1;
  if (!have) return 0;
  // A coefficient of 0.01 gives 100. One below 1e-6 is returned as it is, which avoids a division
  // by zero.
  return candidate >= kScaleZero ? 1 / candidate : candidate;
}

int dim_scale_prompt(double* value, double common) {
  for (;;) {
    // Read anew in each round, because a keyword answer switches the mode and the prompt, default
    // and result all depend on it.
    const bool absolute = dim_scale_state.absolute != 0;
    const std::int32_t keys[] = {kScaleKwAbsolute, kScaleKwFactor, IDLIST_END};
    const bool with_default = absolute && common > 0;
    const std::string prompt = txt_res_field(kScalePromptValue, with_default ? 1 : 0);
    double v = with_default ? common : 0;
    const int r = req_ask_double(with_default ? 0 : 1, keys, keys, &v, prompt.c_str(), &scale_check_value);
    if (r == REQ_KEYWORD) {
      dim_scale_state.absolute = inp_answer.chosen_id == kScaleKwAbsolute;
      continue;
    }
    if (r == REQ_EMPTY) continue;
    if (r != 3) return r;
    // With a common scale of 100, the factor 2 gives 200. Without a common scale it gives -2, and
    // the caller then applies the factor to each dimension's own coefficient.
    if (absolute)
      *value = v;
    else
      *value = common > 0 ? common * v : -v;
    return 3;
  }
}

int cmd_scalecoeff() {
  sel_unhighlight_all();
  sel_empty();
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_DIM);
  sel_req.root_finder = &dim_scale_filter;
  sel_set_pick_filter(&dim_scale_hover);
  int r = sel_select_objects(0, nullptr, nullptr, txt_load(kScalePromptSelect), 0);
  if (r != 3) {
    sel_unhighlight_all();
    return r;
  }
  const double common = dim_common_scale(nullptr);
  sel_unhighlight_all();
  double value = 0;
  r = dim_scale_prompt(&value, common);
  // Leaving here is still before the undo step is opened, so there is nothing to cancel.
  if (r != 3) return r;

  undo_begin_step(kScaleCommand);
  std::vector<ENT_HEADER*> erased;
  long changed = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    scale_walk(e, [&](ENT_HEADER* d) {
      ENT_HEADER* top = scale_top(d);
      bool seen = false;
      // A group may hold several dimensions; its top-level object is erased once, before its first
      // change, and redrawn once after the last.
      for (ENT_HEADER* t : erased) seen = seen || t == top;
      if (!seen) {
        obj_erase(top);
        erased.push_back(top);
      }
      // The old data must be saved before the coefficient is written, or undo would bring back the
      // new value.
      undo_save_object_data(kScaleUndoKind, d);
      const double c = scale_coefficient(d);
      // The value 200 stores 1/200 = 0.005. The value -2 on a coefficient of 0.01 stores 0.01/2 =
      // 0.005, so a dimension shown as 100 becomes 200.
      scale_coefficient_set(d, value >= kScaleZero ? 1 / value : c / -value);
      obj_set_modified(d);
      ++changed;
      return true;
    });
  }
  for (ENT_HEADER* t : erased) obj_redraw(t, 0);
  if (changed)
    undo_commit_step();
  else
    undo_cancel_step();
  msg_show(kScaleMsgChanged, std::to_string(changed).c_str(), 1);
  return 3;
}

void dim_scale_set_handlers() { cmd_set_handler(kScaleCommand, &cmd_scalecoeff); }
