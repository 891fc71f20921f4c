/*
 * Runs the linear, angular, diameter and radial dimension commands. Each opens a DimcSession,
 * which prepares the shared dim_work with a record, a font and a text template, and clears it
 * again at the end. The prompts fill dim_work's points, count and state; dim_update then turns the
 * position into a finished record, and DimcSession::create stores it as an object with its own
 * undo step. The linear and angular commands repeat and can chain each dimension to the last one,
 * while the other two make one. The modes chosen on the way stay in dim_command_settings for later
 * commands.
 */
#include "commands/drafting/dim_commands.h"
#include "commands/drafting/dim_edit.h"
#include "commands/drafting/dim_scale.h"
#include "commands/drafting/dimgroup.h"
#include "commands/drafting/dim_size.h"
#include "commands/drafting/note_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/predicates.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/click/click_latch.h"
#include "input/point_state.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "scene/undo/undo.h"
#include "ui/drafting/dim_place.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

// The options that show a check mark while a command runs.
constexpr std::int32_t kDimCheckedKeywords[] = {17687, 17688, 17677, 17678, 17026, 17025, 17674,
                                                17675, 17676, 17510, 17798, 17684, 17589, IDLIST_END};

// A chained entry: each dimension goes on from the last one.
bool dimc_chained(int mode) { return mode == DIM_STATE_BASELINE || mode == DIM_STATE_CONTINUED; }

constexpr std::int32_t kDimAdimCommand = 172, kDimLdimCommand = 171, kDimDdimCommand = 173, kDimRdimCommand = 174;

// Keywords.
constexpr std::int32_t kDimKwNew = 17687, kDimKwNew3d = 17688, kDimKwBaseline = 17677, kDimKwContinued = 17678;
constexpr std::int32_t kDimKwVertical = 17026, kDimKwHorizontal = 17025, kDimKwParallel = 17674, kDimKwMoved = 17675,
                       kDimKwFree = 17676;
constexpr std::int32_t kDimKwPoints = 17109, kDimKwOutside = 17684, kDimKwNormalForm = 17589, kDimKwDone = 17002;
constexpr std::int32_t kDimKwSelect = 17514, kDimKwSpace = 17680, kDimKwEdit = 17200;
constexpr std::int32_t kDimKwVertex = 17108, kDimKwNegative = 17510, kDimKwPositive = 17798;
constexpr std::int32_t kDimKwFixed = 17335;
// The fixed direction's point (field 0) and its question (field 1).
constexpr int kDimTextFixed = 5954;
// Prompts.
constexpr int kDimPromptFirst = 16265, kDimPromptSecond = 16266, kDimPromptPosition = 16267, kDimPromptContinued = 16268,
              kDimPromptBaseline = 16269, kDimPromptCircle = 16275, kDimPromptCentre = 16054, kDimPromptOnCircle = 16053;
constexpr int kDimPromptPick = 16270, kDimPromptSpacing = 16277;
constexpr int kDimPromptLeg1 = 16278, kDimPromptLeg2 = 16279, kDimPromptLegFirst = 16067,
              kDimPromptLegNext = 16068, kDimPromptVertex = 16063, kDimPromptOnLeg1 = 16064, kDimPromptOnLeg2 = 16065;
constexpr int kDimMsgLegPoints = 13195, kDimMsgOnVertex = 13192, kDimMsgNoPlane = 13341;
// Messages.
constexpr int kDimMsgNoDimension = 13338, kDimMsgWithinPrevious = 13339, kDimMsgNoRadius = 13340, kDimMsgOnCentre = 13179,
              kDimMsgNoCircle = 13111;

// The linear kinds by their keywords, in kind order 1..5.
constexpr std::int32_t kDimKindKeywords[5] = {kDimKwVertical, kDimKwHorizontal, kDimKwParallel, kDimKwMoved, kDimKwFree};

// A missing text becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string dimc_text_of(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}
// A keyword's text as a name: without its '&'.
std::string dimc_keyword_name(std::int32_t id) {
  std::string s = dimc_text_of(id);
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

// The answer is shared by the prompts, so it has to be copied out before the next one runs.
D_POINT dimc_answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// Both results count as the user ending the input, as opposed to a cancel or a failure.
bool dimc_is_end(int r) { return r == REQ_DONE || r == REQ_EMPTY; }

// The work state, the styles and the last point of one run, given back on
// every way out.
class DimcSession {
 public:
  // Saves the last point, then fills dim_work. If the settings, the font or the template are
  // missing, ok() stays false and the command returns 0 before it asks anything.
  explicit DimcSession(std::int16_t kind)
      : kind_(kind), last_point_(inp_point_state.last_point), size_(scene_state.ent_defaults.line_scale) {
    dim_work_clear();
    const DRAFT_SETTINGS* s = drafting_state.draft_settings;
    if (!s) return;
    // The diameter's style is at index 3; the other kinds use their own number as the index.
    style_ = s->dim_styles[kind == DIM_KIND_DIAMETER ? 3 : kind];
    if (!style_.font || !style_.text_template) return;
    std::int32_t n = 0;
    font_ = draft_font_bytes(style_.font, &n);
    // A copy owned by the session and freed in the destructor. The font bytes are not freed here.
    text_template_ = reinterpret_cast<char*>(draft_block_copy(style_.text_template, &n));
    ok_ = font_ && text_template_;
    dim_work.font = font_;
    dim_work.text_template = text_template_;
    // dim_work points into this session, so the session must outlive each prompt and update that
    // uses it.
    dim_work.dim = &record_;
    fresh();
  }
  ~DimcSession() {
    // dim_work is cleared before the template is freed, so it never points to released text.
    keyword_set_checked_ids(0, kDimCheckedKeywords);
    dim_work_clear();
    std::free(text_template_);
    inp_set_last_point(&last_point_);
  }
  // A copy would free the template twice, and dim_work would still point to the first session's
  // record.
  DimcSession(const DimcSession&) = delete;
  DimcSession& operator=(const DimcSession&) = delete;

  bool ok() const { return ok_; }
  DIM_REC& record() { return record_; }

  // A new record: zero-filled, the kind, the kind's style and the settings' defaults.
  void fresh() {
    // The record is cleared in place, so dim_work.dim stays valid from one dimension to the next.
    std::memset(&record_, 0, sizeof record_);
    record_.kind = kind_;
    record_.style = style_;
    // The defaults come after the clearing, which would wipe them.
    if (drafting_state.draft_settings) record_.d = drafting_state.draft_settings->dim;
    // A coefficient of 0 or below would make the length factor useless, so 1.0 replaces it: 25.4
    // is taken as it is, 0 becomes 1.
    const double coeff = scene_state.ent_defaults.value_coeff;
    record_.length_factor = coeff > 1e-6 ? coeff : 1.0;
  }

  // The record as a Dim object in the scene, one undo step; null when it
  // cannot be made.
  ENT_HEADER* create(std::int32_t command) {
    // The object is made with the size value as it was; the next one the
    // command places is drawn scaled again.
    size_.restore();
    // One step for each dimension, so a later cancel leaves the ones already made in place.
    undo_begin_step(command);
    ENT_HEADER* e = ent_create_in_scene(OT_DIM, &record_);
    // Applied again before the null test, so the scaling is back after a failure too.
    size_.apply();
    if (!e) {
      undo_cancel_step();
      return nullptr;
    }
    // One more user of the template the dimension keeps.
    if (const std::int32_t t = ent_data_as<DIM_REC>(e)->style.text_template) draft_text_use(t);
    undo_note_added(e);
    undo_commit_step();
    obj_store_output(e);
    // Read by result(): once a dimension exists, an ordinary end counts as success.
    made_ = true;
    return e;
  }
  bool made() const { return made_; }
  // The fixed direction is set once a command.
  bool fixed_offered() const { return !dim_work.fixed_set; }
  // The command's result from the request's last one.
  int result(int r) const {
    // An end gives 3 when the run made a dimension and REQ_DONE when it made none. Other results,
    // such as a cancel, give 0 even after dimensions were made.
    if (r == 3 || dimc_is_end(r)) return made_ ? 3 : (r == 3 ? 3 : REQ_DONE);
    return 0;
  }

 private:
  std::int16_t kind_;
  D_POINT last_point_;
  DIM_TEXT_STYLE style_{};
  DIM_REC record_{};
  // Borrowed, unlike the template below, which the session owns.
  const std::uint8_t* font_ = nullptr;
  char* text_template_ = nullptr;
  bool ok_ = false;
  bool made_ = false;
  DimSizeScale size_;
};

// The entered point gives no dimension: the message with the update's code.
void dimc_say_no_dimension(std::int16_t code) {
  // Only two codes have an explaining text; for the others the message goes out without one.
  const int detail = code == DIM_CODE_WITHIN_PREVIOUS ? kDimMsgWithinPrevious : code == DIM_CODE_NO_RADIUS ? kDimMsgNoRadius : 0;
  const std::string text = detail ? dimc_text_of(detail) : std::string();
  msg_show(kDimMsgNoDimension, detail ? text.c_str() : nullptr, 0);
}

// The previous dimension's points and plane as the chaining states read them.
void dimc_take_previous(const ENT_HEADER* previous, DIM_REC* into) {
  // Slots 0 and 1 take the ends, 2 and 3 the measured objects' points and 4 the centre, which
  // counts only for an angular dimension. The new record takes over the plane, so call this after
  // fresh(), which would overwrite it.
  const DIM_REC* p = ent_data_as<DIM_REC>(previous);
  dim_work.points[0] = p->ends[0];
  dim_work.points[1] = p->ends[1];
  dim_work.points[2] = p->objects[0];
  dim_work.points[3] = p->objects[1];
  dim_work.points[4] = p->centre;
  dim_work.count = p->kind == DIM_KIND_ANGULAR ? 5 : 4;
  dim_work.previous_arc_dir = p->arc_dir;
  into->frame = p->frame;
  const MAT4 frame = p->frame;
  // The inverse takes model points into the previous dimension's plane.
  mat4_invert(&frame, &dim_work.inverse);
}

// The entry mode keywords, the pick of the dimension to chain from and the
// spacing (not while continuing).
std::vector<std::int32_t> dimc_entry_keywords(bool have_last) {
  // Baseline, Continued and Edit need an existing dimension. Select is offered without one,
  // because it can supply it. The fixed direction disappears once it is set, and IDLIST_END must
  // stay last.
  std::vector<std::int32_t> k = {kDimKwNew, kDimKwNew3d};
  if (have_last) {
    k.push_back(kDimKwBaseline);
    k.push_back(kDimKwContinued);
    k.push_back(kDimKwEdit);
  }
  k.push_back(kDimKwSelect);
  if (dim_command_settings.entry_mode != DIM_STATE_CONTINUED) k.push_back(kDimKwSpace);
  if (!dim_work.fixed_set) k.push_back(kDimKwFixed);
  k.push_back(kDimKwDone);
  k.push_back(IDLIST_END);
  return k;
}

// The check marks: the given options on, the command's others off.
void dimc_check(std::initializer_list<std::int32_t> on) {
  // All marks go off first, so the option chosen before does not keep its mark beside the new one.
  keyword_set_checked_ids(0, kDimCheckedKeywords);
  for (const std::int32_t id : on) keyword_set_checked(id, 1);
}
std::int32_t dimc_mode_keyword(std::int16_t mode) {
  return mode == DIM_STATE_BASELINE ? kDimKwBaseline
         : mode == DIM_STATE_CONTINUED ? kDimKwContinued
         : mode == DIM_STATE_NEW_3D    ? kDimKwNew3d
                                       : kDimKwNew;
}
std::int32_t dimc_linear_keyword() {
  // The kinds count from 1 and the table from 0: kind 2 reads entry 1, Horizontal. A value outside
  // 1..5 falls back to Parallel.
  const int kind = dim_command_settings.linear_kind;
  return kind >= 1 && kind <= 5 ? kDimKindKeywords[kind - 1] : kDimKwParallel;
}
// Zero stands for the positive angle, any other value for the negative one.
std::int32_t dimc_angular_keyword() { return dim_command_settings.angular_kind ? kDimKwNegative : kDimKwPositive; }

// The fixed direction of the dimension plane's normal (a point taken as a
// direction) and whether the text turns over; once a command. 3 when set.
int dimc_fix_direction() {
  const std::string point_prompt = txt_res_field(kDimTextFixed, 0);
  int r = inp_get_point(0, 0, nullptr, nullptr, point_prompt.c_str(), nullptr);
  if (r != 3) return r;
  D_POINT direction = dimc_answered_point();
  // The point's coordinates are read as a vector from the origin: (0, 0, 5) gives (0, 0, 1). The
  // origin itself has no direction and is refused.
  if (!vec3_is_finite(&direction) || !vec3_normalize(&direction)) {
    dimc_say_no_dimension(DIM_CODE_NONE);
    return 2;
  }
  const std::string question = txt_res_field(kDimTextFixed, 1);
  int turned = 0;
  r = req_ask_yes_no(&turned, question.c_str(), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  // Stored only after both answers, so leaving the yes/no question keeps the direction unset and
  // the option on offer.
  dim_work.fixed_set = 1;
  dim_work.fixed_direction = direction;
  dim_work.fixed_angle = turned ? GEO_PI : 0;
  return 3;
}

// An entry-mode keyword stored into the settings; false for another keyword.
bool dimc_take_entry_mode(std::int32_t id) {
  const std::int16_t mode = id == kDimKwNew        ? DIM_STATE_NEW
                            : id == kDimKwNew3d    ? DIM_STATE_NEW_3D
                            : id == kDimKwBaseline ? DIM_STATE_BASELINE
                            : id == kDimKwContinued ? DIM_STATE_CONTINUED
                                                 : 0;
  // 0 marks a keyword that is no entry mode; the setting is left alone and the caller can try
  // other meanings.
  if (!mode) return false;
  dim_command_settings.entry_mode = mode;
  return true;
}

// The baseline spacing in text heights: a number, or a point whose distance
// from the last dimension's line gives it (no last dimension: the point is
// refused). 3 with *value; an empty answer keeps it.
int dimc_ask_spacing(const ENT_HEADER* last, double* value) {
  char shown[32];
  // The present value is shown as the default, which is why an empty answer can return 3 without
  // writing to *value.
  std::snprintf(shown, sizeof shown, "%g", *value);
  const std::string prompt = dimc_text_of(kDimPromptSpacing);
  for (;;) {
    // The request is global state: it is reset first, then given its prompt, default and accepted
    // kinds of answer.
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_default_text(shown);
    req_set_flags(REQ_F_REAL | REQ_F_NUMBER | REQ_F_POINT | REQ_F_LINE_EMPTY);
    const int r = req_run();
    // The default text is a local buffer, so the request must let go of it before this function
    // returns.
    req_set_default_text(nullptr);
    if (r == REQ_REAL || r == REQ_INTEGER) {
      *value = r == REQ_REAL ? req_answer_number() : req_answer_short();
      return 3;
    }
    if (r == REQ_EMPTY) return 3;
    if (r != REQ_POINT) return r;
    D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // A click in a view is turned into a model point from its screen position; a typed point is
    // taken as entered.
    if (inp_click.from_view) cursor_model_point(inp_answer.screen_x, inp_answer.screen_y, &at);
    if (last && vec3_is_finite(&at)) {
      // The last dimension's line in the model, measured in its plane.
      const DIM_REC* d = ent_data_as<DIM_REC>(last);
      const MAT4 frame = d->frame;
      const D_POINT e0 = d->ends[0], e1 = d->ends[1];
      // The ends are stored in the dimension's plane and are taken to the model here, while the
      // inverse lets the offset be measured back in that plane. This overwrites points 0 and 1 of
      // dim_work, so it may only run before the next dimension's points are entered.
      mat4_xform_point(&frame, &e0, &dim_work.points[0]);
      mat4_xform_point(&frame, &e1, &dim_work.points[1]);
      if (mat4_invert(&frame, &dim_work.inverse)) {
        *value = dim_offset_value(&at, nullptr, nullptr);
        return 3;
      }
    }
    // Reached without a last dimension, with a point that is not finite, or when the plane's frame
    // cannot be inverted.
    dimc_say_no_dimension(DIM_CODE_NONE);
    if (cmd_check_break()) return 0;
  }
}

// The pick of the dimension to chain from (only dimensions of the kind) and
// the baseline spacing; false for another keyword.
bool dimc_chain_keyword(std::int32_t id, std::int16_t kind, ENT_HEADER*& last) {
  // True means the keyword was dealt with, even if its prompt was cancelled; the caller then
  // starts its cycle again with the present last and settings.
  if (id == kDimKwSelect) {
    OMOD_TYPESET types{};
    bitset_add(&types, omod_table.none);
    bitset_add(&types, OT_DIM);
    ENT_HEADER* picked = nullptr;
    // Set before the pick, because dim_pick_filter compares the picked dimension with it.
    dim_command_settings.kind_filter = kind;
    if (inp_pick_object_filtered(&types, 0, dimc_text_of(kDimPromptPick).c_str(), nullptr, &picked) == 3) {
      // A pick that the filter refuses leaves the previous choice in place.
      if (ENT_HEADER* e = dim_pick_filter(picked)) last = e;
    }
    return true;
  }
  if (id == kDimKwFixed) {
    if (!dim_work.fixed_set) dimc_fix_direction();
    return true;
  }
  if (id == kDimKwSpace) {
    double v = dim_command_settings.spacing_factor;
    // The spacing is kept as a positive number, so sizes are compared without the sign: with 2
    // stored, -2 changes nothing and -3 stores 3. Only a real change marks the scene as changed.
    if (dimc_ask_spacing(last, &v) == 3 && std::isfinite(v) &&
        std::fabs(std::fabs(v) - dim_command_settings.spacing_factor) > geo_tolerance) {
      dim_command_settings.spacing_factor = std::fabs(v);
      app_state.scene_changed = 1;
    }
    return true;
  }
  return false;
}

// The position prompt of ldim: its text with the kind's name.
std::string dimc_position_prompt(std::int16_t mode) {
  const int kind = dim_command_settings.linear_kind;
  const std::string name = kind >= 1 && kind <= 5 ? dimc_keyword_name(kDimKindKeywords[kind - 1]) : std::string();
  std::string p = dimc_text_of(kDimPromptPosition);
  while (!p.empty() && (p.back() == ':' || p.back() == ' ')) p.pop_back();
  // The ending is stripped before the name is added, so "Position: " with the name Free would
  // become "Position (Free):", and "Position (3D,Free)" in the 3D mode.
  return p + (mode == DIM_STATE_NEW_3D ? " (3D," + name + ")" : " (" + name + "):");
}

// The dimension line's position after the two points; 3 with a dimension made.
int dimc_ldim_position(DimcSession& s, std::int16_t mode, ENT_HEADER** made) {
  const std::int32_t keys[] = {kDimKwVertical, kDimKwHorizontal, kDimKwParallel, kDimKwMoved, kDimKwFree, IDLIST_END};
  for (;;) {
    // Set on each pass, since a keyword may have changed the kind. The preview callback gets no
    // data of its own, so dim_work must be complete before the prompt starts.
    dim_work.state[0] = dim_command_settings.linear_kind;
    dim_work.state[1] = mode;
    dimc_check({dimc_mode_keyword(mode), dimc_linear_keyword()});
    const std::string prompt = dimc_position_prompt(mode);
    const int r = inp_get_point(0, 0, keys, nullptr, prompt.c_str(), &dim_preview_rband);
    if (r == REQ_KEYWORD) {
      // The place in the table gives the kind: Vertical at index 0 becomes 1, Free at index 4
      // becomes 5.
      for (int k = 0; k < 5; ++k)
        if (inp_answer.chosen_id == kDimKindKeywords[k]) dim_command_settings.linear_kind = static_cast<std::int16_t>(k + 1);
      continue;
    }
    if (r != 3) return r;
    const D_POINT at = dimc_answered_point();
    std::int16_t code = 0;
    // Builds the record from dim_work and the position. A refusal gives the code for the message
    // and the position is asked for again.
    if (!dim_update(&at, &code)) {
      dimc_say_no_dimension(code);
      if (cmd_check_break()) return 0;
      continue;
    }
    *made = s.create(kDimLdimCommand);
    return *made ? 3 : 0;
  }
}

// One chained dimension from the last one, asked until it is made or the
// user ends or changes the mode. 3 to go on with the command's cycle; else
// the command ends with *result.
int dimc_chain(DimcSession& s, std::int16_t mode, ENT_HEADER*& last, const std::vector<std::int32_t>& keys,
               std::int16_t first_value, std::int32_t command, int* result) {
  for (;;) {
    // The order matters: fresh() resets the record, then the previous dimension's plane is written
    // into it.
    s.fresh();
    dimc_take_previous(last, &s.record());
    dim_work.state[0] = first_value;
    dim_work.state[1] = mode;
    dimc_check({dimc_mode_keyword(mode)});
    const std::string prompt = dimc_text_of(mode == DIM_STATE_CONTINUED ? kDimPromptContinued : kDimPromptBaseline);
    const int r = inp_get_point(0, 0, keys.data(), nullptr, prompt.c_str(), &dim_preview_rband);
    // The edit takes over the last dimension, and its result becomes the command's.
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwEdit) {
      *result = dimedit_run(last);
      return 0;
    }
    // Both calls may change what the next pass starts from, the mode or the last dimension.
    // Returning 3 sends the caller back to the top of its cycle to look at them again.
    if (r == REQ_KEYWORD && (dimc_take_entry_mode(inp_answer.chosen_id) ||
                             dimc_chain_keyword(inp_answer.chosen_id, s.record().kind, last)))
      return 3;
    if (r != 3) {
      *result = s.result(r);
      return 0;
    }
    const D_POINT at = dimc_answered_point();
    std::int16_t code = 0;
    if (!dim_update(&at, &code)) {
      dimc_say_no_dimension(code);
      if (cmd_check_break()) {
        *result = 0;
        return 0;
      }
      continue;
    }
    // The new dimension becomes the last one, so the next in the chain goes on from it.
    last = s.create(command);
    if (!last) {
      *result = 0;
      return 0;
    }
    return 3;
  }
}

// Two points that differ, the second with a rubber band from the first; the
// message when they do not.
int dimc_two_points(int first_prompt, int second_prompt, int message, D_POINT out[2]) {
  int r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(first_prompt).c_str(), nullptr);
  if (r != 3) return r;
  out[0] = dimc_answered_point();
  // The second point's rubber band starts from the last point.
  inp_set_last_point(&out[0]);
  for (;;) {
    r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(second_prompt).c_str(), &rubber_cb_line);
    if (r != 3) return r;
    out[1] = dimc_answered_point();
    // Equal points would give no direction for a leg, so the second is asked for again.
    if (!vec3_equal_tol(&out[0], &out[1], geo_tolerance)) return 3;
    msg_show(message, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// A leg of an angle: a picked line, or its two points (17109). Other
// keywords come back as the request gave them.
int dimc_ask_leg(int prompt, const std::vector<std::int32_t>& keys, D_POINT leg[2]) {
  // Writes both ends of the leg only on success: a picked line's ends or two entered points. The
  // second set of points comes from dimc_two_points, which has its own result.
  for (;;) {
    int kind = 0;
    LINE_DATA line{};
    D_POINT nearest{};
    const int r = pick_element_nearest(dimc_text_of(prompt).c_str(), keys.data(), keys.data(), nullptr, {OT_LINE},
                                           &kind, &line, sizeof line, &nearest);
    // A line without length is refused like a pick of another kind, as it has no direction.
    if (r == 3 && kind == GEO_KIND_LINE && !vec3_equal_tol(&line.start, &line.end, geo_tolerance)) {
      leg[0] = line.start;
      leg[1] = line.end;
      return 3;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwPoints)
      return dimc_two_points(kDimPromptLegFirst, kDimPromptLegNext, kDimMsgLegPoints, leg);
    // A result of 3 here is a pick that cannot be used. A 0 with geo_error set is a geometry
    // failure and is asked again, while a 0 without it goes back to the caller.
    if (r == 3 || (r == 0 && geo_error)) {
      msg_show(kDimMsgNoCircle, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    return r;
  }
}

// A point on a leg that is not the vertex.
int dimc_point_on_leg(int prompt, const D_POINT& vertex, D_POINT* out) {
  // The caller makes the vertex the last point first, so the rubber band runs from it. A point on
  // the vertex would leave the leg without a direction.
  for (;;) {
    const int r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(prompt).c_str(), &rubber_cb_line);
    if (r != 3) return r;
    *out = dimc_answered_point();
    if (!vec3_equal_tol(out, &vertex, geo_tolerance)) return 3;
    msg_show(kDimMsgOnVertex, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

}  // namespace

ENT_HEADER* dim_last_of_kind(int kind) {
  // Walks back from the end of the scene's list, where new objects are added, so the first match
  // is the latest one.
  for (ENT_HEADER* e = scene_state.scene_objects.last; e; lst_prev_in_slot(0, e, &e))
    if (e->type == OT_DIM && ent_data_as<DIM_REC>(e)->kind == kind) return e;
  return nullptr;
}

ENT_HEADER* dim_pick_filter(ENT_HEADER* picked) {
  // The pick may be a part of the dimension, so the owners are followed up to the outermost object
  // before the type and the kind are tested.
  ENT_HEADER* e = picked;
  while (e && e->owner) e = e->owner;
  if (!e || e->type != OT_DIM || ent_data_as<DIM_REC>(e)->kind != dim_command_settings.kind_filter) return nullptr;
  return e;
}

int cmd_ldim() {
  DimcSession s(DIM_KIND_LINEAR);
  if (!s.ok()) return 0;
  ENT_HEADER* last = dim_last_of_kind(DIM_KIND_LINEAR);
  // A reference to the stored setting: the changes below remain after the command, and the angular
  // command starts from the same mode.
  std::int16_t& mode = dim_command_settings.entry_mode;
  // There is nothing to chain from, so the command falls back to a new dimension.
  if (dimc_chained(mode) && !last) mode = DIM_STATE_NEW;
  for (;;) {
    s.fresh();
    // No points are valid until both have been entered; the count is raised only then.
    dim_work.count = 0;
    const std::vector<std::int32_t> keys = dimc_entry_keywords(last != nullptr);
    if (dimc_chained(mode)) {
      if (!last) {
        mode = DIM_STATE_NEW;
        continue;
      }
      int result = 0;
      if (dimc_chain(s, mode, last, keys, dim_command_settings.linear_kind, kDimLdimCommand, &result) != 3)
        return result;
      continue;
    }
    // A new dimension: two points, then the position.
    dimc_check({dimc_mode_keyword(mode), dimc_linear_keyword()});
    int r = inp_get_point(0, 0, keys.data(), nullptr, dimc_text_of(kDimPromptFirst).c_str(), nullptr);
    // The command ends in an edit of the last dimension.
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwEdit && last) return dimedit_run(last);
    if (r == REQ_KEYWORD && (dimc_take_entry_mode(inp_answer.chosen_id) ||
                             dimc_chain_keyword(inp_answer.chosen_id, DIM_KIND_LINEAR, last))) {
      // A chaining mode can be chosen while no dimension of this kind exists, so the fallback is
      // needed here as well.
      if (dimc_chained(mode) && !last) mode = DIM_STATE_NEW;
      continue;
    }
    if (r != 3) return s.result(r);
    dim_work.points[0] = dimc_answered_point();
    // The anchor of the rubber band for the second point.
    inp_set_last_point(&dim_work.points[0]);
    for (;;) {
      r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(kDimPromptSecond).c_str(), &rubber_cb_line);
      if (r != 3) return s.result(r);
      dim_work.points[1] = dimc_answered_point();
      // The two points must lie further apart than the tolerance, or there would be nothing to
      // measure.
      if (!vec3_equal_tol(&dim_work.points[0], &dim_work.points[1], geo_tolerance)) break;
      dimc_say_no_dimension(DIM_CODE_NONE);
      if (cmd_check_break()) return 0;
    }
    // Now the preview and dim_update can count on both points.
    dim_work.count = 2;
    ENT_HEADER* e = nullptr;
    r = dimc_ldim_position(s, mode, &e);
    if (r != 3) return s.result(r);
    // Remembered so that a chaining mode chosen next starts from this dimension.
    last = e;
  }
}

int cmd_adim() {
  DimcSession s(DIM_KIND_ANGULAR);
  if (!s.ok()) return 0;
  ENT_HEADER* last = dim_last_of_kind(DIM_KIND_ANGULAR);
  std::int16_t& mode = dim_command_settings.entry_mode;
  if (dimc_chained(mode) && !last) mode = DIM_STATE_NEW;
  for (;;) {
    s.fresh();
    dim_work.count = 0;
    // Not const, because the leg prompt puts two more keywords in front, where they stay ahead of
    // the terminator.
    std::vector<std::int32_t> keys = dimc_entry_keywords(last != nullptr);
    if (dimc_chained(mode)) {
      if (!last) {
        mode = DIM_STATE_NEW;
        continue;
      }
      int result = 0;
      if (dimc_chain(s, mode, last, keys, dim_command_settings.angular_kind, kDimAdimCommand, &result) != 3)
        return result;
      continue;
    }
    // The two legs: lines or point pairs, or the vertex and a point on each.
    keys.insert(keys.begin(), {kDimKwPoints, kDimKwVertex});
    dimc_check({dimc_mode_keyword(mode), dimc_angular_keyword()});
    // The first leg takes points 0 and 1, the second 2 and 3, whichever way they are given.
    int r = dimc_ask_leg(kDimPromptLeg1, keys, &dim_work.points[0]);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwEdit && last) return dimedit_run(last);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwVertex) {
      r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(kDimPromptVertex).c_str(), nullptr);
      if (r != 3) return s.result(r);
      const D_POINT vertex = dimc_answered_point();
      inp_set_last_point(&vertex);
      // Both legs start at the vertex. With the vertex (0,0) and the points (5,0) and (0,5), the
      // legs are (0,0)-(5,0) and (0,0)-(0,5), the same layout as two picked lines.
      dim_work.points[0] = dim_work.points[2] = vertex;
      r = dimc_point_on_leg(kDimPromptOnLeg1, vertex, &dim_work.points[1]);
      if (r == 3) r = dimc_point_on_leg(kDimPromptOnLeg2, vertex, &dim_work.points[3]);
      if (r != 3) return s.result(r);
    } else if (r == REQ_KEYWORD && (dimc_take_entry_mode(inp_answer.chosen_id) ||
                                    dimc_chain_keyword(inp_answer.chosen_id, DIM_KIND_ANGULAR, last))) {
      if (dimc_chained(mode) && !last) mode = DIM_STATE_NEW;
      continue;
    } else if (r != 3) {
      return s.result(r);
    } else {
      const std::vector<std::int32_t> second_keys = {kDimKwPoints, IDLIST_END};
      for (;;) {
        r = dimc_ask_leg(kDimPromptLeg2, second_keys, &dim_work.points[2]);
        if (r != 3) return s.result(r);
        // Only the 3D mode tests that the legs share a plane.
        if (mode != DIM_STATE_NEW_3D) break;
        const LINE_DATA a{dim_work.points[0], dim_work.points[1]}, b{dim_work.points[2], dim_work.points[3]};
        D_POINT n;
        double off;
        // Only the result counts here; the normal and the offset are not used further. When there
        // is no common plane, the second leg is asked for again and the first is kept.
        if (seg_pair_plane(&a, &b, &n, &off) == 1) break;
        msg_show(kDimMsgNoPlane, nullptr, 0);
        if (cmd_check_break()) return 0;
      }
    }
    // Four points for either way of giving the legs, so the position step below need not know
    // which was used.
    dim_work.count = 4;
    // The position, which also picks the angle among the four the legs make.
    const std::int32_t position_keys[] = {kDimKwNegative, kDimKwPositive, IDLIST_END};
    const std::string prompt = dimc_text_of(kDimPromptPosition);
    for (;;) {
      dim_work.state[0] = dim_command_settings.angular_kind;
      dim_work.state[1] = mode;
      dimc_check({dimc_mode_keyword(mode), dimc_angular_keyword()});
      r = inp_get_point(0, 0, position_keys, nullptr, prompt.c_str(), &dim_preview_rband);
      if (r == REQ_KEYWORD) {
        // Only two keywords are accepted here, so one that is not Negative means Positive.
        dim_command_settings.angular_kind = inp_answer.chosen_id == kDimKwNegative ? 1 : 0;
        continue;
      }
      if (r != 3) return s.result(r);
      const D_POINT at = dimc_answered_point();
      std::int16_t code = 0;
      if (!dim_update(&at, &code)) {
        dimc_say_no_dimension(code);
        if (cmd_check_break()) return 0;
        continue;
      }
      // On success the outer loop starts the next angle, with this one ready to be chained from.
      last = s.create(kDimAdimCommand);
      if (!last) return 0;
      break;
    }
  }
}

int cmd_ddim_rdim(std::int32_t number) {
  const std::int16_t kind = number == kDimRdimCommand ? std::int16_t{DIM_KIND_RADIAL} : DIM_KIND_DIAMETER;
  DimcSession s(kind);
  if (!s.ok()) return 0;
  // The circle: picked, or its centre and a point on it.
  for (;;) {
    // Once the direction is fixed, the middle entry is itself the terminator, so the list ends
    // after Points.
    const std::int32_t circle_keys[] = {kDimKwPoints, dim_work.fixed_set ? IDLIST_END : kDimKwFixed, IDLIST_END};
    int ekind = 0;
    // An arc record is large enough for a circle too; the centre, the normal and the radius are
    // read from it for both kinds.
    ARC_DATA data{};
    D_POINT nearest{};
    int r = pick_element_nearest(dimc_text_of(kDimPromptCircle).c_str(), circle_keys, circle_keys, nullptr,
                                     {OT_CIRCLE, OT_ARC}, &ekind, &data, sizeof data, &nearest);
    if (r == 3) {
      if (ekind != GEO_KIND_CIRCLE && ekind != GEO_KIND_ARC) {
        msg_show(kDimMsgNoCircle, nullptr, 0);
        if (cmd_check_break()) return 0;
        continue;
      }
      dim_work.points[0] = data.centre;
      dim_work.points[1] = data.normal;
      // The radius travels in the x of a point: a radius of 5 becomes (5, 0, 0). The state set
      // below marks this layout, centre, normal and radius, apart from the two-point one.
      dim_work.points[2] = {data.radius, 0, 0};
      dim_work.count = 3;
      dim_work.state[1] = DIM_STATE_CIRCLE_PICKED;
      break;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwFixed) {
      // A result of 0 ends the command; after any other the circle is asked for again, with or
      // without a fixed direction.
      if (dimc_fix_direction() == 0) return 0;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDimKwPoints) {
      r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(kDimPromptCentre).c_str(), nullptr);
      if (r != 3) return s.result(r);
      dim_work.points[0] = dimc_answered_point();
      inp_set_last_point(&dim_work.points[0]);
      for (;;) {
        r = inp_get_point(0, 0, nullptr, nullptr, dimc_text_of(kDimPromptOnCircle).c_str(), &rubber_cb_line);
        if (r != 3) return s.result(r);
        dim_work.points[1] = dimc_answered_point();
        // A point on the centre would give a radius of zero.
        if (vec3_distance(&dim_work.points[0], &dim_work.points[1]) >= geo_tolerance) break;
        msg_show(kDimMsgOnCentre, nullptr, 0);
        if (cmd_check_break()) return 0;
      }
      // Here point 1 is a point on the circle and not a normal, which the different state tells
      // dim_update.
      dim_work.count = 2;
      dim_work.state[1] = DIM_STATE_CIRCLE_POINTS;
      break;
    }
    // geo_error tells a pick that failed in the geometry from a cancel, which also gives 0.
    if (r == 0 && geo_error) {
      msg_show(kDimMsgNoCircle, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    return s.result(r);
  }
  // The position; a diameter offers its two forms.
  std::int16_t form = DIM_RADIAL_NORMAL;
  // Offered for a diameter only; a radial dimension passes no keywords and keeps the normal form.
  const std::int32_t diameter_keys[] = {kDimKwOutside, kDimKwNormalForm, IDLIST_END};
  const std::string prompt = dimc_text_of(kDimPromptPosition);
  for (;;) {
    dim_work.state[0] = form;
    if (kind == DIM_KIND_DIAMETER) dimc_check({form == DIM_RADIAL_OUTSIDE ? kDimKwOutside : kDimKwNormalForm});
    const int r = inp_get_point(0, 0, kind == DIM_KIND_DIAMETER ? diameter_keys : nullptr, nullptr, prompt.c_str(),
                                &dim_preview_rband);
    if (r == REQ_KEYWORD) {
      if (inp_answer.chosen_id == kDimKwOutside) form = DIM_RADIAL_OUTSIDE;
      if (inp_answer.chosen_id == kDimKwNormalForm) form = DIM_RADIAL_NORMAL;
      continue;
    }
    if (r != 3) return s.result(r);
    const D_POINT at = dimc_answered_point();
    std::int16_t code = 0;
    if (!dim_update(&at, &code)) {
      dimc_say_no_dimension(code);
      if (cmd_check_break()) return 0;
      continue;
    }
    // These commands end after one dimension, so there is no last one to remember.
    return s.create(number == kDimRdimCommand ? kDimRdimCommand : kDimDdimCommand) ? 3 : 0;
  }
}

int cmd_ddim() { return cmd_ddim_rdim(kDimDdimCommand); }
int cmd_rdim() { return cmd_ddim_rdim(kDimRdimCommand); }

void dim_commands_set_handlers() {
  // The related commands of the other drafting modules are registered here too, so one call sets
  // up the whole group.
  dim_scale_set_handlers();
  dimgroup_set_handlers();
  note_commands_set_handlers();
  dimedit_set_handlers();
  cmd_set_handler(kDimLdimCommand, &cmd_ldim);
  cmd_set_handler(kDimAdimCommand, &cmd_adim);
  cmd_set_handler(kDimDdimCommand, &cmd_ddim);
  cmd_set_handler(kDimRdimCommand, &cmd_rdim);
}
