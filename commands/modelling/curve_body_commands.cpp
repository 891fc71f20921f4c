/*
 * Builds bodies from picked curves: a surface spanned between three or four curves that close a
 * loop, and a pipe along a path. The surface command gathers its sides in a CoonsChain, which
 * keeps the direction of each curve and the chain's open ends, then asks four numbers, samples the
 * sides into point lists and passes these to coons_make_body. Both commands build the body before
 * they open an undo step, so a failed build leaves the scene unchanged. Within the step the
 * sources may be deleted, depending on modelling_state.modcmd_delete_sources, and the body is
 * added.
 */
#include "commands/modelling/curve_body_commands.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/coons_pipe.h"
#include "geom/surface/surf_collect.h"
#include "geom/surface/surf_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kCoons = 1060, kRpipe = 1055;
constexpr int kCbNotTouching = 12640, kCbNotClosing = 12641, kCbAboveOne = 12642, kCbPositive = 12528;

// Curve ends count as joined when they agree within geo_tolerance; exact equality is not asked
// for.
bool cb_same_point(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance); }

// The source goes when the switch says so and it need not stay.
void cb_delete_source(ENT_HEADER* e) {
  // Callers run this inside their undo step. An object flagged ENT2_KEEP stays whatever the switch
  // says.
  if (modelling_state.modcmd_delete_sources && !(e->flags2 & ENT2_KEEP)) obj_delete_from_scene(e);
}

// Must run inside an open undo step, since undo_note_added records the body there.
void cb_add_to_scene(ENT_HEADER* body) {
  obj_set_modified(body);
  obj_add_to_scene(body);
  undo_note_added(body);
  obj_store_output(body);
}

// A whole number (empty allowed): 3 with it, 11 empty, else the result.
int cb_ask_short(int prompt, std::int16_t current, std::int16_t* out) {
  // On an empty answer *out is left alone, so a caller that passes its current value keeps it.
  req_reset();
  req_set_flags(REQ_F_NUMBER | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
  req_set_prompt(txt_load(prompt));
  char text[16];
  std::snprintf(text, sizeof text, "%d", current);
  req_set_default_text(text);
  const int r = req_run();
  if (r == REQ_INTEGER) {
    *out = req_answer_short();
    return 3;
  }
  if (r == REQ_REAL) {
    const double v = req_answer_number();
    // A real answer counts when it is a whole number that fits: 12.0 gives 12, while 12.5 or
    // 40000.0 gives 0, which ends the command.
    if (v != std::floor(v) || std::fabs(v) > 32767) return 0;
    *out = static_cast<std::int16_t>(v);
    return 3;
  }
  return r;
}

// ---- the numbers dialog ----

struct NumbersDialog {
  // In the order of the dialog's fields: the U and V numbers, then the column and row steps.
  std::int16_t values[4];
};
constexpr int kNumberLabels[4] = {15700, 15558, 15559, 15560};
constexpr int kFirstField = 101;

// 1 when the field holds a whole number above the limit (1 for U and V, 0
// for the steps), else its message as a box and 0.
int coons_check_field(plat::WindowHandle dialog, int index, std::int16_t* out) {
  const std::string text = plat::ui().window_text(plat::ui().dialog_item(dialog, kFirstField + index));
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  const long limit = index < 2 ? 1 : 0;
  // Refuses a field without digits, with anything after the number ("12a"), at or below the limit,
  // or above what an int16 holds. A 1 is thus refused for U and V but accepted for the steps. *out
  // is written just on success.
  if (end == text.c_str() || *end || v <= limit || v > 32767) {
    msg_show_boxed(index < 2 ? kCbAboveOne : kCbPositive, nullptr, 0);
    return 0;
  }
  *out = static_cast<std::int16_t>(v);
  return 1;
}

}  // namespace

// This and the next function run the same check; the index decides the limit, not the function
// called.
int coons_check_gt1(plat::WindowHandle dialog, int index, std::int16_t* out) { return coons_check_field(dialog, index, out); }
int coons_check_gt0(plat::WindowHandle dialog, int index, std::int16_t* out) { return coons_check_field(dialog, index, out); }

// The first field that fails, its message shown and the focus on it; -1 all good.
int coons_check_all(plat::WindowHandle dialog, std::int16_t* values) {
  // Values before the failing field have already been written to the array by then, so the caller
  // should pass a scratch array.
  for (int i = 0; i < 4; ++i) {
    const int ok = i < 2 ? coons_check_gt1(dialog, i, &values[i]) : coons_check_gt0(dialog, i, &values[i]);
    if (!ok) {
      plat::ui().window_focus(plat::ui().dialog_item(dialog, kFirstField + i));
      return i;
    }
  }
  return -1;
}

namespace {

void numbers_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
  auto* d = static_cast<NumbersDialog*>(context);
  plat::UiBackend& ui = plat::ui();
  switch (m.event) {
    case plat::UiDialogEvent::Enter:
    case plat::UiDialogEvent::Command: {
      // Control 2 is the cancel button and ends the dialog with 2; Esc and closing the window do
      // the same.
      if (m.event == plat::UiDialogEvent::Command && m.id == 2) {
        ui.dialog_end(dialog, 2);
        break;
      }
      // Commands from other controls, such as the edit fields, do not end the dialog. Past this
      // point it is either Enter or button 1.
      if (m.event == plat::UiDialogEvent::Command && m.id != 1) break;
      // Checked into a local array first, so the dialog's state changes when all four fields are
      // good. A failed check leaves the dialog open for correction.
      std::int16_t values[4];
      if (coons_check_all(dialog, values) >= 0) break;
      for (int i = 0; i < 4; ++i) d->values[i] = values[i];
      ui.dialog_end(dialog, 1);
      break;
    }
    case plat::UiDialogEvent::Esc:
    case plat::UiDialogEvent::Close: ui.dialog_end(dialog, 2); break;
    default: break;
  }
}

}  // namespace

// Answers 3 when the dialog was accepted and 0 otherwise; in the latter case the caller's four
// numbers are untouched.
int coons_ask_numbers(std::int16_t* u, std::int16_t* v, std::int16_t* col_step, std::int16_t* row_step) {
  std::int16_t* out[4] = {u, v, col_step, row_step};
  NumbersDialog state{{*u, *v, *col_step, *row_step}};
  plat::UiDialog d;
  d.caption = txt_load(15561);
  d.width = 320;
  int y = 10;
  for (int i = 0; i < 4; ++i) {
    // Fields have the ids 101 to 104 and their labels 201 to 204. The rows start at y = 10, 38, 66
    // and 94, which puts the buttons at 122 and makes the dialog 158 high.
    d.controls.push_back({plat::UiControlClass::Static, kFirstField + 100 + i, {10, y, 190, y + 22}, txt_load(kNumberLabels[i]), 0});
    d.controls.push_back({plat::UiControlClass::Edit, kFirstField + i, {200, y, 310, y + 22},
                          std::to_string(state.values[i]), plat::UI_TAB_STOP});
    y += 28;
  }
  d.controls.push_back({plat::UiControlClass::Button, 1, {100, y, 200, y + 26}, txt_load(17217),
                        plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP});
  d.controls.push_back({plat::UiControlClass::Button, 2, {210, y, 310, y + 26}, txt_load(17001), plat::UI_TAB_STOP});
  d.height = y + 36;
  if (plat::ui().run_dialog(plat::ui().main_window(), d, &numbers_proc, &state) != 1) return 0;
  for (int i = 0; i < 4; ++i) *out[i] = state.values[i];
  return 3;
}

// Climbs to the outermost owner, so picking a part yields the whole object. A selected object is
// refused, which keeps a curve already taken as a side from being picked again.
ENT_HEADER* coons_pick_filter(ENT_HEADER* object) {
  ENT_HEADER* top = object;
  while (top && top->owner) top = top->owner;
  return top && !(top->flags2 & ENT2_SELECTED) ? top : nullptr;
}

namespace {

// The sides in chain order. reversed[i] tells that curve i is followed from parameter 1 to 0;
// start and end are the chain's free ends after the last side that joined.
struct CoonsChain {
  ENT_HEADER* curve[4] = {};
  bool reversed[4] = {};
  D_POINT start{}, end{};
  bool block_open = false;

  // Null slots are skipped: sides not picked yet, a triangle's missing side, or curves that
  // coons_replace_sides has let go.
  void unhighlight() {
    for (ENT_HEADER*& c : curve)
      if (c) obj_unhighlight_redraw(c);
  }
  // A break leaves the block to the macro's unwinding.
  int finish(int r) {
    unhighlight();
    if (block_open && r != 0) mac_block_counter(0);
    block_open = false;
    return r;
  }
};

// The count points of the curve from parameter 0 to 1 (1 to 0 reversed),
// the last one exactly at the end.
bool cb_sample(ENT_HEADER* curve, bool reversed, int count, BARR* out) {
  // For a count of 5 the parameters are 0, 0.25, 0.5, 0.75 and 1, or the same backwards. The last
  // one is set outright instead of computed, so rounding cannot move the corner that two sides
  // share.
  for (int i = 0; i < count; ++i) {
    double t = i == count - 1 ? 1.0 : static_cast<double>(i) / (count - 1);
    if (reversed) t = i == count - 1 ? 0.0 : 1.0 - t;
    D_POINT p;
    if (!geo_curve_point_at(curve, &p, t) || !barr_append(out, &p)) return false;
  }
  return true;
}

}  // namespace

namespace {

// How the side i (its ends ps and pe) joins the chain so far: 0 with the
// chain's ends moved on and *rev set when it runs backwards, else the
// message saying why it does not.
int coons_join(CoonsChain& chain, int i, const D_POINT& ps, const D_POINT& pe, bool* rev) {
  // A refused side leaves the chain as it was, so another curve can be tried in the same place.
  int message = 0;
  if (i == 0) {
    chain.start = ps, chain.end = pe;
  } else if (i == 1) {
    // Side 0 had no fixed direction, so the second side may touch either of its ends. With side 0
    // from A to B and side 1 from A to C, side 0 is turned round and the chain becomes B, A, C:
    // start takes the old end B before end is overwritten with C.
    if (cb_same_point(chain.end, ps)) {
      chain.end = pe;
    } else if (cb_same_point(chain.end, pe)) {
      chain.end = ps, *rev = true;
    } else if (cb_same_point(chain.start, ps)) {
      chain.reversed[0] = true;
      chain.start = chain.end, chain.end = pe;
    } else if (cb_same_point(chain.start, pe)) {
      chain.reversed[0] = true, *rev = true;
      chain.start = chain.end, chain.end = ps;
    } else {
      message = kCbNotTouching;
    }
  } else if (i == 2) {
    // From the third side on the direction is settled, and just the chain's end can be joined.
    if (cb_same_point(chain.end, ps))
      chain.end = pe;
    else if (cb_same_point(chain.end, pe))
      chain.end = ps, *rev = true;
    else
      message = kCbNotTouching;
  } else {
    // The fourth side must reach both free ends. Missing the chain's end and failing to return to
    // its start give different messages.
    if (cb_same_point(chain.end, ps))
      message = cb_same_point(chain.start, pe) ? 0 : kCbNotClosing;
    else if (cb_same_point(chain.end, pe))
      message = cb_same_point(chain.start, ps) ? (*rev = true, 0) : kCbNotClosing;
    else
      message = kCbNotTouching;
  }
  return message;
}

// The sides picked in turn, each joining the last, until three or four
// close the chain; a triangle's third side becomes its fourth. The result
// that ends the command, or nothing.
std::optional<int> coons_pick_sides(CoonsChain& chain) {
  int sides = 0;
  // The index moves on when a side has joined; a refused curve is asked for again under the same
  // number.
  for (int i = 0; i < 4 && sides == 0;) {
    char prompt[256];
    std::snprintf(prompt, sizeof prompt, "%s [%d]", txt_load(15699), i + 1);
    ENT_HEADER* curve = nullptr;
    const int r = inp_pick_object_ex(1, prompt, nullptr, &curve);
    if (r != REQ_LABEL || !curve) return r == REQ_LABEL ? 0 : r;
    // This flag is what coons_pick_filter looks at to refuse the same curve for a later side.
    curve->flags2 |= ENT2_SELECTED;
    obj_highlight(curve);
    D_POINT ps, pe;
    if (!geo_curve_point_at(curve, &ps, 0) || !geo_curve_point_at(curve, &pe, 1)) {
      obj_unhighlight_redraw(curve);
      return 0;
    }
    bool rev = false;
    if (const int message = coons_join(chain, i, ps, pe, &rev)) {
      obj_unhighlight_redraw(curve);
      msg_show(message, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    chain.curve[i] = curve;
    chain.reversed[i] = rev;
    // A third side that returns to the start makes a triangle and ends the picking early.
    if (i == 2 && cb_same_point(chain.end, chain.start)) sides = 3;
    if (i == 3) sides = 4;
    ++i;
  }
  // The closing side moves to slot 3, opposite slot 1, and slot 2 becomes null. coons_build fills
  // that slot with the point where sides 1 and 3 meet.
  if (sides == 3) {
    chain.curve[3] = chain.curve[2];
    chain.reversed[3] = chain.reversed[2];
    chain.curve[2] = nullptr;
    chain.reversed[2] = false;
  }
  return std::nullopt;
}

// The numbers: one by one, or (an empty first answer) in the dialog; kept
// for the next time. The result that ends the command, or nothing.
std::optional<int> coons_ask_all_numbers(std::int16_t n[4]) {
  int r = cb_ask_short(15700, n[0], &n[0]);
  // An empty answer to the first question opens the dialog for all four numbers; an empty answer
  // to a later one keeps that number's current value.
  if (r == REQ_EMPTY) {
    if (coons_ask_numbers(&n[0], &n[1], &n[2], &n[3]) != 3) return 0;
  } else if (r != 3) {
    return r;
  } else {
    const int prompts[3] = {15558, 15559, 15560};
    for (int k = 1; k < 4; ++k) {
      r = cb_ask_short(prompts[k - 1], n[k], &n[k]);
      if (r == REQ_EMPTY) continue;
      if (r != 3) return r;
    }
  }
  // cb_ask_short does not check these limits, so typed numbers are tested here. They are stored
  // for the next run after passing, so refused ones are not remembered.
  if (n[0] < 2 || n[1] < 2 || n[2] < 1 || n[3] < 1) {
    msg_show(n[0] < 2 || n[1] < 2 ? kCbAboveOne : kCbPositive, nullptr, 0);
    return 0;
  }
  for (int k = 0; k < 4; ++k) modelling_state.coons_numbers[k] = n[k];
  return std::nullopt;
}

// The sides sampled (a triangle's missing side all at its apex) and the
// body made; null when it cannot be.
ENT_HEADER* coons_build(CoonsChain& chain, const std::int16_t n[4]) {
  // Opposite sides run the same way.
  chain.reversed[2] = !chain.reversed[2];
  // Around the loop the sides run A to B, B to C, C to D and D to A. With the last two flipped
  // they run D to C and A to D, matching the sides opposite them. The flip changes the chain
  // itself, so this function may run once per chain.
  chain.reversed[3] = !chain.reversed[3];
  BARR side[4];
  // All four lists are initialised before sampling begins, so the freeing loop below also holds
  // when sampling stops early.
  for (BARR& b : side) barr_init(&b, sizeof(D_POINT));
  bool sampled = true;
  for (int k = 0; k < 4 && sampled; ++k) {
    // Opposite sides need equally many points: sides 0 and 2 get the first number, sides 1 and 3
    // the second.
    const int count = k % 2 == 0 ? n[0] : n[1];
    if (chain.curve[k]) {
      sampled = cb_sample(chain.curve[k], chain.reversed[k], count, &side[k]);
    } else {
      D_POINT apex;
      // The apex is where side 1 ends in chain direction: parameter 1, or 0 when that curve is
      // followed backwards. It is repeated so that the collapsed side has as many points as the
      // one opposite.
      sampled = geo_curve_point_at(chain.curve[1], &apex, chain.reversed[1] ? 0 : 1) != 0;
      for (int j = 0; j < count && sampled; ++j) sampled = barr_append(&side[k], &apex) != 0;
    }
  }
  ENT_HEADER* body = nullptr;
  // The argument order is 0, 3, 2, 1: the two sides that leave the first corner come first, then
  // the ones opposite them.
  const int built = sampled && coons_make_body(&side[0], &side[3], &side[2], &side[1], n[0], n[1], n[2], n[3], &body);
  for (BARR& b : side) barr_free(&b);
  if (!built || !body) {
    // A body may have been handed out even though the build reported failure; it is destroyed
    // here.
    if (body) obj_destroy(body, nullptr);
    return nullptr;
  }
  return body;
}

// The body takes the sides' place in one undo step.
void coons_replace_sides(CoonsChain& chain, ENT_HEADER* body) {
  // The highlight is taken off while the curves are still in the scene.
  chain.unhighlight();
  undo_begin_step(kCoons);
  const int batch = view_redraw_begin();
  for (ENT_HEADER* c : chain.curve)
    if (c) cb_delete_source(c);
  cb_add_to_scene(body);
  if (batch) view_redraw_end();
  undo_commit_step();
  // Some curves may have been deleted, so the chain forgets them; finish would otherwise touch
  // them again when it removes highlights.
  for (ENT_HEADER*& c : chain.curve) c = nullptr;
}

}  // namespace

int cmd_coons() {
  CoonsChain chain;
  mac_block_counter(1);
  chain.block_open = true;
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_ARC, OT_LINE, OT_SPLINE, OT_PATH});
  sel_req.root_finder = &coons_pick_filter;
  if (auto end = coons_pick_sides(chain)) return chain.finish(*end);
  // The questions work on a copy, so breaking off halfway leaves the remembered numbers as they
  // were.
  std::int16_t n[4] = {modelling_state.coons_numbers[0], modelling_state.coons_numbers[1], modelling_state.coons_numbers[2], modelling_state.coons_numbers[3]};
  if (auto end = coons_ask_all_numbers(n)) return chain.finish(*end);
  ENT_HEADER* body = coons_build(chain, n);
  if (!body) return chain.finish(0);
  coons_replace_sides(chain, body);
  return chain.finish(3);
}

int cmd_rpipe() {
  // The command moves the last point for its own prompts. Its returns go through finish, which
  // puts the old one back.
  const D_POINT last = inp_point_state.last_point;
  auto finish = [&](int r) {
    inp_set_last_point(&last);
    return r;
  };
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE});
  ENT_HEADER* path = nullptr;
  int r = inp_pick_object_ex(0, txt_load(15693), nullptr, &path);
  if (r != REQ_LABEL || !path) return finish(r == REQ_LABEL ? 0 : r);
  BARR points;
  // The collected points serve just to check that the path has at least two and to find where it
  // starts; the pipe itself is built from the path object.
  const int collected = obj_collect_curves(&points, path, 0);
  const std::int32_t count = points.count;
  D_POINT first{};
  if (collected && count > 0) first = curve_pt_at(&points, 0).p;
  barr_free(&points);
  if (!collected || count < 2) return finish(0);
  // The start of the path becomes the last point before the two sizes are asked.
  inp_set_last_point(&first);
  double outer = 0, inner = 0;
  for (;;) {
    r = req_get_point_ex(0, nullptr, nullptr, txt_load(5210), 0, nullptr, nullptr, nullptr, &outer);
    if (r != 3) return finish(r);
    // The sign of the first size is ignored: -8 is accepted and becomes 8 below. Values within the
    // tolerance of zero are asked for again.
    if (std::fabs(outer) >= geo_tolerance && std::isfinite(outer)) break;
    msg_show(kCbPositive, nullptr, 0);
    if (cmd_check_break()) return finish(0);
  }
  outer = std::fabs(outer);
  for (;;) {
    inner = 0;
    r = req_get_point_ex(0, nullptr, nullptr, txt_load(5211), 0, nullptr, nullptr, nullptr, &inner);
    // Finishing or an empty answer means an inner size of 0.
    if (r == REQ_DONE || r == REQ_EMPTY) {
      inner = 0;
      break;
    }
    if (r != 3) return finish(r);
    // The inner size must be from 0 up to less than the outer one by more than the tolerance: with
    // an outer size of 10, 9 is accepted and 10 is refused. A negative value is refused here,
    // unlike for the outer size.
    if (inner < outer - geo_tolerance && inner >= 0 && std::isfinite(inner)) break;
    msg_show(kCbPositive, nullptr, 0);
    if (cmd_check_break()) return finish(0);
  }
  ENT_HEADER* body = nullptr;
  if (!pipe_make_body(outer, inner, surf_state.segment_count_setting, path, &body) || !body) {
    if (body) obj_destroy(body, nullptr);
    return finish(0);
  }
  // The body exists by now, so the step holds just the removal of the path, if the switch asks for
  // it, and the addition of the body.
  undo_begin_step(kRpipe);
  const int batch = view_redraw_begin();
  cb_delete_source(path);
  cb_add_to_scene(body);
  if (batch) view_redraw_end();
  undo_commit_step();
  return finish(3);
}

void curve_body_commands_set_handlers() {
  cmd_set_handler(kCoons, &cmd_coons);
  cmd_set_handler(kRpipe, &cmd_rpipe);
}
