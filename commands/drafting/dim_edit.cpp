#include "commands/drafting/dim_edit.h"
#include "commands/drafting/dim_size.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/click/click_latch.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/undo/undo.h"
#include "ui/drafting/dim_place.h"
#include "ui/styles/dim_style_dialog.h"
#include "ui/styles/dim_text_dialog.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

DIMEDIT_SEAMS dimedit_seams;

namespace {

constexpr std::int32_t kEditCommand = 175;
constexpr std::int32_t kEditKwDone = 17002, kEditKwStyle = 17613, kEditKwText = 17651, kEditKwPlace = 17679,
                       kEditKwScale = 17350, kEditKwMirror = 17419, kEditKwTurn = 17420;
constexpr std::int32_t kTextKwAlong = 17682, kTextKwFree = 17676, kTextKwLeader = 17799, kTextKwLeader2 = 17681,
                       kTextKwLeft = 17587, kTextKwRight = 17588, kTextKwCentre = 17589, kTextKwAuto = 17117;
constexpr int kEditPromptPick = 16290, kEditPromptGrip = 16291, kEditPromptMeasured = 16292, kEditPromptLine = 16293,
              kEditPromptAlong = 16271, kEditPromptTextPoint = 16272, kEditPromptTextDirection = 16273,
              kEditPromptLeaderAlong = 16274, kEditPromptLeaderStart = 16275, kEditPromptLeaderEnd = 16276,
              kEditPromptScale = 15828;
constexpr int kEditMsgNoDimension = 13338, kEditMsgBadGrip = 13345, kEditMsgNoGrip = 13346, kEditMsgNotAvailable = 5367,
              kEditMsgZero = 12528;
constexpr double kEditScaleZero = 1e-6;
// The grips' markers: a box of the preview colour.
constexpr int kEditGripMarker = 2, kEditGripSize = 3;
constexpr std::uint8_t kEditGripColour = 240;
// A click, a typed whole number, a keyword or an empty line.
constexpr std::uint32_t kEditGripFlags = REQ_F_POINT | REQ_F_NUMBER | REQ_F_KEYWORD | REQ_F_LINE_EMPTY;

std::string edit_text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}
// Item n (from 1) of a text whose items are split by '~'.
std::string edit_text_item(int id, int n) {
  const std::string all = edit_text(id);
  std::size_t from = 0;
  for (int k = 1; k < n; ++k) {
    const std::size_t at = all.find('~', from);
    if (at == std::string::npos) return all;
    from = at + 1;
  }
  return all.substr(from, all.find('~', from) - from);
}

// The record's styles as dim_build takes them, held for one edit.
class EditStyles {
 public:
  explicit EditStyles(const DIM_REC& d) {
    if (!d.style.font || !d.style.text_template) return;
    std::int32_t n = 0;
    font_ = draft_font_bytes(d.style.font, &n);
    text_template_ = reinterpret_cast<char*>(draft_block_copy(d.style.text_template, &n));
  }
  ~EditStyles() { std::free(text_template_); }
  EditStyles(const EditStyles&) = delete;
  EditStyles& operator=(const EditStyles&) = delete;
  bool ok() const { return font_ && text_template_; }
  const std::uint8_t* font() const { return font_; }
  const char* text_template() const { return text_template_; }

 private:
  const std::uint8_t* font_ = nullptr;
  char* text_template_ = nullptr;
};

// The work state of the edit, given back on every way out.
class EditWork {
 public:
  EditWork() { dim_work_clear(); }
  ~EditWork() { dim_work_clear(); }
  EditWork(const EditWork&) = delete;
  EditWork& operator=(const EditWork&) = delete;
};

// The work points from the record: D1, D2, E1, E2 and the centre.
void edit_take_points(const DIM_REC& d) {
  dim_work.points[0] = d.ends[0];
  dim_work.points[1] = d.ends[1];
  dim_work.points[2] = d.objects[0];
  dim_work.points[3] = d.objects[1];
  dim_work.points[4] = d.centre;
  dim_work.count = d.kind == DIM_KIND_ANGULAR ? 5 : 4;
  const MAT4 frame = d.frame;
  mat4_invert(&frame, &dim_work.inverse);
}

// The grips shown while the grip prompt waits.
int edit_grip_markers(int, int) {
  if (!dim_work.dim) return 1;
  D_POINT grips[3];
  dimedit_grip_points(dim_work.dim, grips);
  const std::uint8_t colours[3] = {kEditGripColour, kEditGripColour, kEditGripColour};
  for (const D_POINT& g : grips)
    if (!view_mark_point_all(-1, &g, kEditGripMarker, kEditGripSize, colours)) return 0;
  return 1;
}

bool edit_rebuild(DIM_REC* d, const EditStyles& styles) { return dim_build(d, styles.font(), styles.text_template()) != 0; }

// The grip prompt's answer as a grip 0..2; -1 after its message.
int edit_grip_from_answer(int r, const DIM_REC& d) {
  if (r == REQ_POINT) {
    D_POINT grips[3];
    dimedit_grip_points(&d, grips);
    const int g = dim_grip_at_cursor(inp_answer.screen_x, inp_answer.screen_y, inp_pick_aperture(), 3, grips);
    if (g < 0) msg_show(kEditMsgNoGrip, nullptr, 0);
    return g;
  }
  const int n = static_cast<int>(std::lround(req_answer_number()));
  if (n >= 1 && n <= 3) return n - 1;
  msg_show(kEditMsgBadGrip, nullptr, 0);
  return -1;
}

// The grip moved to the entered point, asked until one gives a dimension.
// 3 moved; other results end the move.
int edit_move_grip(DIM_REC* d, int grip) {
  const DIM_REC before = *d;
  dim_work.state[0] = static_cast<std::int16_t>(grip);
  dim_work.state[1] = DIM_STATE_GRIP;
  const std::string prompt = edit_text(grip == 2 ? kEditPromptLine : kEditPromptMeasured);
  for (;;) {
    edit_take_points(*d);
    const int r = inp_get_point(0, 0, nullptr, nullptr, prompt.c_str(), &dim_preview_rband);
    if (r != 3) {
      *d = before;
      return r;
    }
    const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    std::int16_t code = 0;
    edit_take_points(before);
    *d = before;
    if (dim_update(&at, &code)) return 3;
    *d = before;
    msg_show(kEditMsgNoDimension, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// The scale: the shown value (the reciprocal of the stored coefficient) as
// the default; 3 with a new coefficient.
int edit_scale(DIM_REC* d) {
  double value = d->length_factor != 0 ? 1 / d->length_factor : 1;
  const std::string prompt = edit_text_item(kEditPromptScale, 1);
  for (;;) {
    const int r = req_ask_double(0, nullptr, nullptr, &value, prompt.c_str(), nullptr);
    if (r != 3) return r;
    if (std::isfinite(value) && std::fabs(value) >= kEditScaleZero) break;
    msg_show(kEditMsgZero, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
  d->length_factor = 1 / value;
  return 3;
}

// A keyword prompt: 6 with the chosen id, other results as the request gives them.
int edit_choose(const std::int32_t* keys, const char* prompt) { return req_ask(keys, keys, prompt, REQ_F_KEYWORD); }

bool edit_in_scene(const ENT_HEADER* object) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (e == object) return true;
  return false;
}

// The edited record as a new object in the old one's place, one undo step.
ENT_HEADER* edit_replace(ENT_HEADER* old, DIM_REC* d) {
  undo_begin_step(kEditCommand);
  ENT_HEADER* e = ent_create_in_scene(OT_DIM, d);
  if (!e) {
    undo_cancel_step();
    return nullptr;
  }
  // The old object is the new one's prototype: its display attributes and
  // its attribute set go over.
  e->layer = old->layer;
  e->colour = old->colour;
  e->line_type = old->line_type;
  e->line_scale = old->line_scale;
  e->line_width = old->line_width;
  attr_share(old, e);
  if (const std::int32_t t = ent_data_as<DIM_REC>(e)->style.text_template) draft_text_use(t);
  undo_note_added(e);
  lst_remove_in_slot(0, &scene_state.scene_objects, old);
  undo_note_removed(old);
  undo_commit_step();
  obj_store_output(e);
  return e;
}

// The rubber band of the text steps: each move starts from the record as
// the step found it, so what is drawn for a point is what is stored for it.
DIM_REC edit_band_base;
int edit_text_band(int x, int y) {
  if (dim_work.dim) *dim_work.dim = edit_band_base;
  return dim_preview_rband(x, y);
}

// The record's text moved in a text state by the entered point, asked until
// one gives a dimension. With `share`, a typed number is the share of the
// line (the state then becomes share_state). 3 moved; other results end it
// (a keyword's 6 with inp_answer.chosen_id).
int edit_text_step(DIM_REC* d, std::int16_t state, std::int16_t share_state, int prompt_id,
                   const std::int32_t* keys) {
  const std::string prompt = edit_text(prompt_id);
  for (;;) {
    dim_work.state[1] = state;
    edit_band_base = *d;
    int r;
    D_POINT at{};
    if (share_state) {
      req_reset();
      req_set_prompt(prompt.c_str());
      req_set_keyword_list(keys);
      req_set_option_list(keys);
      req_set_flags(REQ_F_POINT | REQ_F_NUMBER | REQ_F_REAL | (keys ? REQ_F_KEYWORD : 0u));
      req_set_draw_callback(&edit_text_band);
      r = req_run();
      // A click from the view, or a point typed through the coordinate entry.
      if (r == REQ_POINT) {
        at = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
        if (inp_click.from_view) cursor_model_point(inp_answer.screen_x, inp_answer.screen_y, &at);
      }
    } else {
      r = inp_get_point(0, 0, keys, nullptr, prompt.c_str(), &edit_text_band);
      if (r == 3) at = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    }
    *d = edit_band_base;
    if (r == REQ_REAL || r == REQ_INTEGER) {
      dim_work.text_share = r == REQ_REAL ? req_answer_number() : req_answer_short();
      dim_work.state[1] = share_state;
      // The share alone decides: any point of the plane serves as the cursor.
      const MAT4 frame = d->frame;
      const D_POINT e0 = d->ends[0];
      mat4_xform_point(&frame, &e0, &at);
      r = 3;
    } else if (r == REQ_POINT) {
      r = 3;
    }
    if (r != 3) return r;
    std::int16_t code = 0;
    if (std::isfinite(dim_work.text_share) && dim_update(&at, &code)) return 3;
    *d = edit_band_base;
    msg_show(kEditMsgNoDimension, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// The text placement's choice and its steps: 3 after a change, 2 when the
// user left it, 0 on a break or a record that does not build.
int edit_text_steps(DIM_REC* d, const EditStyles& styles) {
  const std::int32_t keys[] = {kTextKwAlong,  kTextKwFree,  kTextKwLeader, kTextKwLeader2, kTextKwLeft,
                               kTextKwRight, kTextKwCentre, kTextKwAuto,   IDLIST_END};
  const int r = edit_choose(keys, edit_text(kEditPromptGrip).c_str());
  if (r != REQ_KEYWORD) return r == 0 ? 0 : 2;
  const std::int32_t id = inp_answer.chosen_id;
  if (id == kTextKwAlong) {
    const int a = edit_text_step(d, DIM_STATE_TEXT_ALONG, DIM_STATE_TEXT_SHARE, kEditPromptAlong, nullptr);
    return a == 3 ? 3 : a == 0 ? 0 : 2;
  }
  if (id == kTextKwFree) {
    const int a = edit_text_step(d, DIM_STATE_TEXT_POINT, 0, kEditPromptTextPoint, nullptr);
    if (a != 3) return a == 0 ? 0 : 2;
    // The text stays where it was put, whatever the direction's answer.
    const std::int32_t done[] = {kEditKwDone, IDLIST_END};
    const DIM_REC placed = *d;
    const int b = edit_text_step(d, DIM_STATE_TEXT_DIRECTION, 0, kEditPromptTextDirection, done);
    if (b == 0) return 0;
    if (b != 3) *d = placed;
    return 3;
  }
  if (id == kTextKwLeader || id == kTextKwLeader2) {
    int a = edit_text_step(d, DIM_STATE_LEADER_ALONG, DIM_STATE_LEADER_SHARE, kEditPromptLeaderAlong, nullptr);
    if (a == 3) a = edit_text_step(d, DIM_STATE_LEADER_START, 0, kEditPromptLeaderStart, nullptr);
    if (a == 3) a = edit_text_step(d, DIM_STATE_LEADER_END, 0, kEditPromptLeaderEnd, nullptr);
    return a == 3 ? 3 : a == 0 ? 0 : 2;
  }
  d->d.placement = id == kTextKwLeft ? DIM_TEXT_BEFORE : id == kTextKwRight ? DIM_TEXT_AFTER : DIM_TEXT_CENTRED;
  d->leader = DIM_TEXT_ON_LINE;
  if (id == kTextKwAuto)
    d->d.flags = static_cast<std::uint16_t>(d->d.flags | DIM_FLAG_AUTO_TEXT);
  else
    d->d.flags = static_cast<std::uint16_t>(d->d.flags & ~DIM_FLAG_AUTO_TEXT);
  return edit_rebuild(d, styles) ? 3 : 0;
}

}  // namespace

// The three grips in model space: the measured points and the middle of the
// dimension line (of its arc for an angle).
void dimedit_grip_points(const DIM_REC* dp, D_POINT grips[3]) {
  const DIM_REC& d = *dp;
  const MAT4 frame = d.frame;
  const D_POINT e0 = d.ends[0], e1 = d.ends[1], o0 = d.objects[0], o1 = d.objects[1];
  D_POINT mid{(e0.x + e1.x) / 2, (e0.y + e1.y) / 2, (e0.z + e1.z) / 2};
  if (d.kind == DIM_KIND_ANGULAR) dim_point_at_share(&d, 0.5, &mid);
  mat4_xform_point(&frame, &o0, &grips[0]);
  mat4_xform_point(&frame, &o1, &grips[1]);
  mat4_xform_point(&frame, &mid, &grips[2]);
}

void dim_turn_over(DIM_REC* d, int about_x) {
  // About x then z is a mirror of x and z; about z alone of x and y. Both
  // are their own inverse, so the points go through the same signs.
  const double s[3] = {-1, about_x ? 1.0 : -1.0, about_x ? -1.0 : 1.0};
  MAT4 frame = d->frame;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) frame.m[4 * r + c] *= s[c];
  d->frame = frame;
  auto turn = [&](PK_POINT& p) {
    const D_POINT q = p;
    p = D_POINT{q.x * s[0], q.y * s[1], q.z * s[2]};
  };
  turn(d->ends[0]);
  turn(d->ends[1]);
  turn(d->objects[0]);
  turn(d->objects[1]);
  turn(d->centre);
  turn(d->text_pts[0]);
  turn(d->text_pts[1]);
}

int dim_graphic_style_edit(DIM_REC* d) {
  if (!dimedit_seams.graphic_style_dialog) {
    msg_show(kEditMsgNotAvailable, nullptr, 0);
    return 2;
  }
  if (dimedit_seams.graphic_style_dialog(d) != 3) return 2;
  const EditStyles styles(*d);
  return styles.ok() && edit_rebuild(d, styles) ? 3 : 0;
}

int dim_text_style_edit(DIM_REC* d) {
  if (!dimedit_seams.text_style_dialog) {
    msg_show(kEditMsgNotAvailable, nullptr, 0);
    return 2;
  }
  if (dimedit_seams.text_style_dialog(d) != 3) return 2;
  const EditStyles styles(*d);
  return styles.ok() && edit_rebuild(d, styles) ? 3 : 0;
}

int dim_text_options(DIM_REC* d) {
  const DIM_REC before = *d;
  const EditStyles styles(*d);
  if (!styles.ok()) return 0;
  DIM_REC* const held = dim_work.dim;
  dim_work.dim = d;
  edit_take_points(*d);
  const int r = edit_text_steps(d, styles);
  dim_work.dim = held;
  dim_work.state[1] = 0;
  if (r != 3) *d = before;
  return r;
}

int dimedit_run(ENT_HEADER* dimension) {
  EditWork work;
  if (!dimension) {
    OMOD_TYPESET types{};
    bitset_add(&types, omod_table.none);
    bitset_add(&types, OT_DIM);
    ENT_HEADER* picked = nullptr;
    if (inp_pick_object_filtered(&types, 0, edit_text(kEditPromptPick).c_str(), nullptr, &picked) != 3) return 0;
    while (picked && picked->owner) picked = picked->owner;
    if (!picked || picked->type != OT_DIM) return 0;
    dimension = picked;
  }
  // A reference may outlive its object's place in the scene (an earlier edit
  // replaced it): only a dimension in the scene is edited.
  if (dimension->type != OT_DIM || !edit_in_scene(dimension)) return 0;
  DIM_REC d = *ent_data_as<DIM_REC>(dimension);
  const EditStyles styles(d);
  if (!styles.ok()) return 0;
  // A dimension of width 0 takes its width from the defaults, as it draws.
  const double width = dimension->line_scale > 0 ? dimension->line_scale : scene_state.ent_defaults.line_scale;
  DimSizeScale size(width);
  dim_work.dim = &d;
  dim_work.font = styles.font();
  dim_work.text_template = styles.text_template();
  bool changed = false;
  const std::int32_t keys[] = {kEditKwDone,  kEditKwStyle,  kEditKwText, kEditKwPlace,
                               kEditKwScale, kEditKwMirror, kEditKwTurn, IDLIST_END};
  const std::string prompt = edit_text(kEditPromptGrip);
  for (;;) {
    edit_take_points(d);
    dim_work.state[1] = 0;
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_keyword_list(keys);
    req_set_option_list(keys);
    req_set_flags(kEditGripFlags);
    req_set_draw_callback(&edit_grip_markers);
    int r = req_run();
    if (r == REQ_POINT || r == REQ_INTEGER || r == REQ_REAL) {
      const int grip = edit_grip_from_answer(r, d);
      if (grip < 0) {
        if (cmd_check_break()) return 0;
        continue;
      }
      r = edit_move_grip(&d, grip);
      if (r == 3) changed = true;
      if (r == 0) return 0;
      continue;
    }
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kEditKwDone) return 0;
      int a = 3;
      if (id == kEditKwStyle) a = dim_graphic_style_edit(&d);
      if (id == kEditKwText) a = dim_text_style_edit(&d);
      if (id == kEditKwPlace) a = dim_text_options(&d);
      if (id == kEditKwScale) {
        a = edit_scale(&d);
        if (a == 3 && !edit_rebuild(&d, styles)) a = 0;
      }
      if (id == kEditKwMirror || id == kEditKwTurn) {
        dim_turn_over(&d, id == kEditKwMirror);
        if (!edit_rebuild(&d, styles)) a = 0;
      }
      if (a == 0) return 0;
      if (a == 3) changed = true;
      continue;
    }
    if (r == 0) return 0;
    // Ending the prompt keeps what was done; ending it with nothing done is
    // no failure for a running macro.
    if (!changed) return REQ_DONE;
    size.restore();
    return edit_replace(dimension, &d) ? 3 : 0;
  }
}

int cmd_dimedit() { return dimedit_run(nullptr); }

void dimedit_set_handlers() {
  cmd_set_handler(kEditCommand, &cmd_dimedit);
  dimedit_seams.graphic_style_dialog = &dim_graphic_style_dialog;
  dimedit_seams.text_style_dialog = [](DIM_REC* d) {
    return dim_text_style_dialog(d->kind, dim_measured_value(d), &d->style);
  };
}
