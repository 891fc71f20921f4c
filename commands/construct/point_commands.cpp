#include "commands/construct/point_commands.h"

#include "commands/construct/settings_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/cons_preview.h"
#include "input/cursor_filter.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kPointCommand = 8, kLineCommand = 9, kBpointCommand = 40;
constexpr std::int32_t kDone = 17002, kBack = 17007, kOrigin = 17232;
constexpr std::int32_t kTangent = 17503, kContinue = 17504, kClose = 17512, kNewChain = 17513, kSelect = 17514;
constexpr std::uint16_t kChainStart = 0x2000;

D_POINT request_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// How rband_line reads the cursor: 0 a point, 1 on an object, 2 a length.
int g_rband_mode = 0;


// A curve picked for line: the element it was picked on and the point of
// that element nearest to the pick (a click's cursor; a typed reference's
// last point), in model coordinates.
struct PickedCurve {
  std::int32_t kind = 0;
  alignas(8) std::uint8_t data[sizeof(LINE_STAGE::constraint)] = {};
  D_POINT nearest{};
};

// Picks one of the curve types with the prompt and the keywords (also the
// options); 3 with the curve, else the request's result. A curve whose
// element cannot be read is a construction error: line_state.error, 0.
int pick_curve(const char* prompt, const std::int32_t* keys, ReqPointFn draw, PickedCurve* out) {
  line_state.error = 0;
  const int r = inp_pick_element_nearest(prompt, keys, keys, draw, {OT_LINE, OT_CIRCLE, OT_ARC}, &out->kind,
                                         out->data, sizeof out->data, &out->nearest);
  if (r == 0) line_state.error = geo_error;
  return r;
}

// The open macro block of a line stage.
class StageBlock {
 public:
  void open() {
    if (!open_) mac_block_counter(1);
    open_ = true;
  }
  void close() {
    if (open_) mac_block_counter(0);
    open_ = false;
  }
  void forget() { open_ = false; }

 private:
  bool open_ = false;
};

}  // namespace

int cmd_point() {
  undo_begin_step(kPointCommand);
  bool step_open = true;
  std::vector<ENT_HEADER*> made;
  const std::int32_t first_keys[] = {kDone, IDLIST_END};
  const std::int32_t keys[] = {kDone, kBack, IDLIST_END};
  for (;;) {
    const int r = inp_get_point(0, 0, made.empty() ? first_keys : keys, nullptr, txt_load(15661), nullptr);
    if (r == 3) {
      // Points after all were taken back open a step of their own.
      if (!step_open) undo_begin_step(kPointCommand);
      step_open = true;
      const D_POINT p = request_point();
      ENT_HEADER* e = ent_create_in_scene(OT_POINT, &p);
      if (!e) {
        undo_cancel_step();
        return 0;
      }
      undo_note_added(e);
      obj_store_output(e);
      made.push_back(e);
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBack && !made.empty()) {
      undo_unadd_object(made.back());
      made.pop_back();
      if (made.empty()) {
        undo_cancel_step();
        step_open = false;
      } else {
        inp_set_last_point(ent_data_as<D_POINT>(made.back()));
      }
      continue;
    }
    if (r == REQ_DONE) {
      if (made.empty()) {
        if (step_open) undo_cancel_step();
        return REQ_DONE;
      }
      undo_commit_step();
      return 3;
    }
    if (step_open) undo_cancel_step();
    return r;
  }
}

int cmd_bpoint() {
  const std::int32_t keys[] = {kOrigin, IDLIST_END};
  const int r = inp_get_point(0, 0, keys, nullptr, txt_load(15726), nullptr);
  D_POINT base{};
  if (r == 3) {
    base = request_point();
  } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kOrigin) {
    const D_POINT zero{0, 0, 0};
    int mode = inp_point_state.coord_mode;
    if (mode == 0 && view_current) mode = view_coord_state[view_current_index].mode;
    if (mode == 1 && view_current)
      view_view_to_world(&zero, &base);
    else if (mode == 2)
      ucs_point_by_global(&zero, &base);
    inp_set_last_point(&base);
  } else {
    return r;
  }
  inp_point_state.saved_last_point = base;
  if (UNDO_RECORD* u = undo_current_record()) u->last_point = base;
  return 3;
}

double line_length_along(const D_POINT* point) {
  D_POINT a, b;
  if (!line_stage_line(line_state.stage, &a, &b)) return 0;
  D_POINT va, vb, vp;
  view_world_to_view(&a, &va);
  view_world_to_view(&b, &vb);
  view_world_to_view(point, &vp);
  const double ux = vb.x - va.x, uy = vb.y - va.y, len2 = ux * ux + uy * uy;
  const double t = len2 > geo_tolerance * geo_tolerance ? ((vp.x - va.x) * ux + (vp.y - va.y) * uy) / len2 : 1;
  double length = std::fabs(t) * vec3_distance(&a, &b);
  snap_round_value(0, &length);
  return t < 0 ? -length : length;
}

int seg_rec_draw_preview(const LINE_DATA* segment) { return draw_line_preview(&segment->start, &segment->end); }

int rband_line(int x, int y) {
  cons_first_draw = 0;
  D_POINT p;
  cursor_model_point(x, y, &p);
  const LINE_STATE saved = line_state;
  if (g_rband_mode == 2) {
    line_state.measure = line_length_along(&p);
    req_set_default_numbers(1, &line_state.measure);
  }
  int kind = 0;
  LINE_DATA seg{};
  int go_on = 1;
  if (seg_construct_from_input(&p, &kind, &seg) && kind == 2 && seg_rec_draw_preview(&seg)) {
    char text[TEXT_NUMBER_SIZE];
    num_text_default(vec3_distance(&seg.start, &seg.end), 1, text);
    D_POINT mid;
    vec3_lerp(&seg.start, &seg.end, 0.5, &mid);
    const std::uint8_t colours[3] = {240, 242, 242};
    go_on = view_draw_text_all(4, &mid, text, 0, colours, 0);
  }
  const double measure = line_state.measure;
  line_state = saved;
  if (g_rband_mode == 2) line_state.measure = measure;
  return go_on;
}

int cmd_draw_line() {
  line_state_reset();
  const LAST_SEGMENT found_last = last_segment;
  const std::int32_t found_kind = last_segment_kind;
  auto restore_last = [&] {
    last_segment = found_last;
    last_segment_kind = found_kind;
  };
  undo_begin_step(kLineCommand);
  std::vector<ENT_HEADER*> made;
  D_POINT chain_start{};
  bool chain_pending = true;
  StageBlock block;
  int v = 0;

  // The constructor's refusal shown; true when the command must stop.
  auto construction_error = [&] {
    msg_show(line_state.error, nullptr, 0);
    return cmd_check_break() != 0;
  };
  auto give_up = [&](int r) {
    if (r != 0) block.close();
    undo_cancel_step();
    restore_last();
    return r;
  };
  // Done or cancelled: what was made stays.
  auto finish = [&](int r) {
    if (r != REQ_DONE || made.empty()) return give_up(r);
    for (ENT_HEADER* e : made) e->flags2 = static_cast<std::uint16_t>(e->flags2 & ~kChainStart);
    block.close();
    undo_commit_step();
    return 3;
  };
  // Stage 0 anew at a point: a plain start; the end is asked as a point
  // again, whatever the stage was set to before.
  auto start_at = [&](const D_POINT& p) {
    line_state.stages[1].mode = LINE_MODE_END;
    line_state.stages[1].kind = LINE_KIND_POINT;
    line_state.stages[0].kind = LINE_KIND_POINT;
    line_stage_set_mode(0, LINE_MODE_POINT);
    int kind = 0;
    LINE_DATA unused;
    seg_construct_from_input(&p, &kind, &unused);
  };

  for (;;) {
    block.open();
    int stage = v;
    const std::int32_t* keys;
    std::int32_t next_keys[] = {kDone, kTangent, kClose, kNewChain, kBack, IDLIST_END};
    static const std::int32_t kStartKeys[] = {kContinue, kTangent, IDLIST_END};
    static const std::int32_t kLengthKeys[] = {kSelect, IDLIST_END};
    if (v == 0) {
      keys = kStartKeys;
    } else if (line_state.stages[0].mode == LINE_MODE_CONTINUE) {
      keys = kLengthKeys;
      stage = 2;
    } else {
      if (made.empty()) next_keys[0] = -kDone, next_keys[2] = -kClose;
      keys = next_keys;
    }
    const char* prompt = txt_load(16067 + stage);
    LINE_STAGE& s = line_state.stages[stage];
    if (stage != 2) s.kind = LINE_KIND_POINT;
    const D_POINT remembered = inp_point_state.last_point;
    const std::uint16_t mode = s.mode;
    int r;
    D_POINT input{};
    if (mode & LINE_MODE_LENGTH) {
      g_rband_mode = 2;
      line_stage_set_mode(stage, mode);
      double length = line_state.measure;
      D_POINT picked;
      r = req_get_point_ex(0, keys, nullptr, prompt, RPX_NO_BLOCK, nullptr, &rband_line, &picked, &length);
      if (r == REQ_POINT) {
        length = line_length_along(&picked);
        r = 3;
      }
      if (r == 3) line_state.measure = length;
    } else if (mode & LINE_MODE_ON_OBJECT) {
      // The point is the picked curve's nearest to the pick; the stage keeps
      // the curve for the check of the segment it ends.
      g_rband_mode = 1;
      line_stage_set_mode(stage, static_cast<std::uint16_t>(mode & ~LINE_MODE_ON_OBJECT));
      std::string text = prompt;
      text += txt_load(16059);
      PickedCurve curve;
      r = pick_curve(text.c_str(), keys, v ? &rband_line : nullptr, &curve);
      line_stage_set_mode(stage, mode);
      if (r == 0 && line_state.error) {
        if (construction_error()) return give_up(0);
        continue;
      }
      if (r == 3) {
        s.kind = curve.kind;
        std::memcpy(s.constraint, curve.data, sizeof s.constraint);
        inp_set_last_point(&curve.nearest);
        inp_answer.point[0] = curve.nearest.x, inp_answer.point[1] = curve.nearest.y;
        inp_answer.point[2] = curve.nearest.z;
      }
    } else {
      g_rband_mode = 0;
      line_stage_set_mode(stage, mode);
      r = inp_get_point(0, v == 0 ? 1 : 0, keys, nullptr, prompt, v ? &rband_line : nullptr);
    }
    if (r == 3) input = request_point();

    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kTangent) {
        s.mode = static_cast<std::uint16_t>(s.mode | LINE_MODE_ON_OBJECT);
        continue;
      }
      if (id == kContinue || id == kSelect) {
        if (id == kSelect || last_segment_kind == 0) {
          PickedCurve curve;
          r = pick_curve(txt_load(16060), nullptr, nullptr, &curve);
          if (r == 0 && line_state.error) {
            if (construction_error()) return give_up(0);
            continue;
          }
          if (r != 3) return finish(r);
          if (!curve_end_as_last_segment(curve.data, curve.kind, &curve.nearest)) {
            // A circle has no end to continue from.
            line_state.error = 13111;
            if (construction_error()) return give_up(0);
            continue;
          }
        }
        LINE_STAGE& s0 = line_state.stages[0];
        s0.kind = LINE_KIND_LINE;
        const D_POINT tip{last_segment.end.x + last_segment.direction.x, last_segment.end.y + last_segment.direction.y,
                          last_segment.end.z + last_segment.direction.z};
        const LINE_DATA along{last_segment.end, tip};
        std::memcpy(s0.constraint, &along, sizeof along);
        line_stage_set_mode(0, LINE_MODE_CONTINUE);
        inp_set_last_point(&last_segment.end);
        int kind = 0;
        LINE_DATA unused;
        seg_construct_from_input(&last_segment.end, &kind, &unused);
        block.close();
        v = 1;
        continue;
      }
      if (id == kNewChain) {
        block.close();
        chain_pending = true;
        start_at(inp_point_state.last_point);
        v = 0;
        continue;
      }
      if (id == kBack) {
        if (made.empty()) {
          block.close();
          undo_cancel_step();
          restore_last();
          undo_begin_step(kLineCommand);
          chain_pending = true;
          line_state_reset();
          v = 0;
          continue;
        }
        ENT_HEADER* e = made.back();
        const LINE_DATA seg = *ent_data_as<LINE_DATA>(e);
        if (e->flags2 & kChainStart) chain_pending = true;
        undo_unadd_object(e);
        made.pop_back();
        inp_set_last_point(&seg.start);
        inp_answer.point[0] = seg.start.x, inp_answer.point[1] = seg.start.y, inp_answer.point[2] = seg.start.z;
        if (made.empty()) {
          restore_last();
        } else {
          last_segment_store(LINE_KIND_LINE, ent_data_as<LINE_DATA>(made.back()), 0);
          if (chain_pending) {
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
              if (!((*it)->flags2 & kChainStart)) continue;
              chain_start = ent_data_as<LINE_DATA>(*it)->start;
              chain_pending = false;
              break;
            }
          }
        }
        start_at(seg.start);
        block.close();
        v = 1;
        continue;
      }
      if (id == kClose && !chain_pending) {
        input = chain_start;
        r = 3;
      } else {
        // Any other keyword stands for the last point.
        input = inp_point_state.last_point;
        r = 3;
      }
    } else if (r == REQ_EMPTY) {
      input = inp_point_state.last_point;
      r = 3;
    }

    if (r == 3) {
      int kind = 0;
      LINE_DATA seg{};
      if (!seg_construct_from_input(&input, &kind, &seg) ||
          (kind == 2 && !line_check_intersections(kind, &seg, line_state.stages))) {
        if (construction_error()) return give_up(0);
        inp_set_last_point(&remembered);
        continue;
      }
      if (kind == 1) {
        block.close();
        v = 1;
        continue;
      }
      ENT_HEADER* e = ent_create_in_scene(OT_LINE, &seg);
      if (!e) return give_up(0);
      inp_set_last_point(&seg.end);
      undo_note_added(e);
      last_segment_store(LINE_KIND_LINE, &seg, 0);
      obj_store_output(e);
      made.push_back(e);
      if (chain_pending) {
        e->flags2 = static_cast<std::uint16_t>(e->flags2 | kChainStart);
        chain_start = seg.start;
        chain_pending = false;
      }
      // The next segment starts where this one ended; on the object this
      // one's end was put on, when it was.
      const LINE_STAGE ended = line_state.stages[stage];
      start_at(seg.end);
      line_state.stages[1].mode = LINE_MODE_END;
      line_state.stages[1].kind = LINE_KIND_POINT;
      if (ended.mode & LINE_MODE_ON_OBJECT) {
        LINE_STAGE& s0 = line_state.stages[0];
        s0.kind = ended.kind;
        std::memcpy(s0.constraint, ended.constraint, sizeof s0.constraint);
        line_stage_set_mode(0, LINE_MODE_FREE_START);
      }
      block.close();
      v = 1;
      continue;
    }
    return finish(r);
  }
}

int get_point_prompt(const char* caption, int, double point[3]) {
  const int r = inp_get_point(0, 1, nullptr, nullptr, caption, nullptr);
  if (r == 3 || r == REQ_EMPTY) std::memcpy(point, inp_answer.point, sizeof inp_answer.point);
  return r;
}

void point_to_coordinate_mode(const double in[3], double out[3]) {
  const D_POINT p{in[0], in[1], in[2]};
  D_POINT q;
  ucs_convert_by_mode(&p, &q);
  out[0] = q.x, out[1] = q.y, out[2] = q.z;
}

int get_value_prompt(const char* caption, int angle, double* value) {
  return req_get_point_ex(angle, nullptr, nullptr, caption, 0, nullptr, nullptr, nullptr, value);
}

void construct_set_handlers() {
  cmd_set_handler(kPointCommand, &cmd_point);
  cmd_set_handler(kLineCommand, &cmd_draw_line);
  cmd_set_handler(kBpointCommand, &cmd_bpoint);
  settings_words_set_handlers();
}

void construct_layer_init() {
  if (!point_prompt_seams.echo_line) point_prompt_seams.echo_line = &inp_echo_line;
  if (!settings_word_seams.display_changed) settings_word_seams.display_changed = &obj_views_mark_all;
}
