/*
 * Creates lights and edits existing ones through prompts, showing the outcome in the views before
 * it is stored. Prompts write to one working record, and light_edit_options spreads the field just
 * changed over the listed copies by a copy mask. Drag callbacks apply the pointer to temporary
 * copies and, with live preview on, hand the lights to the light set for rendering. cmd_light has
 * an empty list and adds a new object at the end. cmd_lightedit collects copies, hides the
 * rendered originals, runs the same loop and must finish through light_edit_end, which brings the
 * originals back and writes the changes when accepted.
 */
#include "commands/modelling/light_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/displist/dl_cut.h"
#include "render/draw/draw.h"
#include "render/draw/lightset.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/value_prompts.h"
#include "ui/select/sel_prompt.h"

LIGHT_CMD_STATE light_cmd_state;

namespace {

// The one state that prompts, drag callbacks and commands share. The callbacks receive no light
// from their caller, so S.working, S.stage and S.list must be set before a prompt starts.
LIGHT_CMD_STATE& S = light_cmd_state;

constexpr std::int32_t kCmdLight = 249, kCmdLightEdit = 250, kCmdDnmLight = 251;
constexpr std::int32_t kKwDone = 17002, kKwKind = 17652, kKwPosition = 17722, kKwDirection = 17509;
constexpr std::int32_t kKwCone = 17723, kKwRange = 17725, kKwExponent = 17724, kKwAxis = 17102;
constexpr std::int32_t kKwOn = 17031, kKwOff = 17032, kKwColour = 17112;
// These four ids must stay consecutive and in this order: light_ask_percent finds its prompt as
// kPromptPercent + (id - kKwBrightness), so ambient, 17732, uses text 16363.
constexpr std::int32_t kKwBrightness = 17729, kKwContrast = 17730, kKwReflection = 17731, kKwAmbient = 17732;
constexpr std::int32_t kKwPoint = 17718, kKwSpot = 17719, kKwDirectional = 17720;
constexpr std::int32_t kKwWhole = 17404, kKwLightsOnly = 17405;
constexpr int kPromptPosition = 16350, kPromptDirection = 16351, kPromptKind = 16352, kPromptCone = 16353;
constexpr int kPromptRange = 16354, kPromptOptions = 16355, kPromptAxis = 16356, kPromptExponent = 16357;
constexpr int kPromptSelect = 16358, kPromptPercent = 16360;
constexpr int kMsgNoDirection = 13412, kMsgBadAngle = 13413, kMsgNegativeRange = 13414, kMsgNotRendered = 13417;
// 12528 ("greater than zero") would refuse the 0 the exponent accepts.
constexpr int kMsgNegative = 13202;
constexpr int kUndoLight = 17, kUndoAmbient = 18;
constexpr std::uint32_t kOptionFlags = 1024;
constexpr std::uint32_t kValueFlags = 2112;
constexpr double kRightAngle = std::numbers::pi / 2;
// Factor from radians to degrees: a right angle, pi/2, becomes 90.
constexpr double kDegrees = 180 / std::numbers::pi;

// Field masks of the steps, copied into every light of the list.
constexpr std::uint32_t kMaskColour = LIGHT_COPY_DIFFUSE_COLOUR | LIGHT_COPY_SPECULAR_COLOUR | LIGHT_COPY_AMBIENT_COLOUR;

D_POINT answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// Returns a copy; a changed field reaches the record when the copy is passed to light_put.
LIGHT_FIELDS fields() { return light_get(&S.working); }

int kind_of(const LIGHT_DATA& l) { return light_get(&l).kind; }
bool is_on(const LIGHT_DATA& l) { return (light_get(&l).flags & LIGHT_FLAG_ON) != 0; }

// A step's value applied to a record.
void apply_stage(LIGHT_DATA* l, int stage, const D_POINT& p) {
  // Stages that use a setter return at once. Falling through to light_put would write this earlier
  // snapshot back over what the setter has just changed.
  LIGHT_FIELDS f = light_get(l);
  double v = 0;
  switch (stage) {
    case 0: light_set_position(l, &p); return;
    // Here p is a position, so the light's own position is subtracted: a light at (1,1,5) and p
    // (1,1,0) give (0,0,-5). light_ask_direction, in contrast, receives a finished displacement.
    case 1: {
      const D_POINT d{p.x - f.position.x, p.y - f.position.y, p.z - f.position.z};
      light_set_direction(l, &d, 0);
      return;
    }
    case 2:
      // A point that yields no angle leaves the old cutoff, and light_put then writes the fields
      // back unchanged.
      if (light_angle_from_point(l, &p, &v)) f.cutoff = v;
      break;
    case 3:
      if (light_distance_from_point(l, &p, &v)) light_set_range(l, v);
      return;
    case 4:
      if (light_distance_from_point(l, &p, &v)) f.symbol_size = std::max(0.0, v);
      break;
    case 5:
      if (light_exponent_from_point(l, &p, &v)) f.exponent = v;
      break;
    default: return;
  }
  light_put(l, f);
}

// The table is indexed by the stage numbers of apply_stage, so both must be changed together. A
// stage outside 0 to 5 gives an empty mask, which names no field to copy.
std::uint32_t stage_mask(int stage) {
  static constexpr std::uint32_t kMasks[] = {LIGHT_COPY_POSITION, LIGHT_COPY_DIRECTION, LIGHT_COPY_CUTOFF,
                                             LIGHT_COPY_RANGE,    LIGHT_COPY_SYMBOL,    LIGHT_COPY_EXPONENT};
  return stage >= 0 && stage < 6 ? kMasks[stage] : 0;
}

// The edited lights that take part in rendering, as the back end takes them.
void fill_preview(const LIGHT_DATA* single) {
  S.preview.clear();
  LIGHT_BACKEND b;
  if (single) {
    light_to_backend(single, &b);
    S.preview.push_back(b);
  }
  // A key of 0 marks a light that is not rendered; its edits are kept in the list but do not reach
  // the views.
  for (const LIGHT_EDIT_ENTRY& e : S.list)
    if (e.key) {
      light_to_backend(&e.edited, &b);
      S.preview.push_back(b);
    }
}

// The views rendered again with the edited lights in place of the originals.
void render_with_preview() {
  LIGHT_SET* set = lightset_get();
  if (!set) return;
  set->editing = S.preview;
  // The override points into the state itself, not at a copy, so clear_preview has to null it
  // before the scene's own ambient level counts again.
  set->ambient_override = S.ambient_changed ? S.ambient_edited : nullptr;
  // Tells clear_preview that the views show edited lights and need another redraw.
  S.preview_started = 1;
  view_redraw_begin();
  view_mark_all_for_redraw();
  view_redraw_end();
}

void light_preview_refresh(const LIGHT_DATA* single) {
  if (single) light_rubber(single);
  // A light that is switched off still gets its rubber symbol but adds nothing to the rendering.
  fill_preview(single && is_on(*single) ? single : nullptr);
  render_with_preview();
}

// The rubber band of every light prompt: the dragged point applied by stage.
int light_drag_preview(int x, int y) {
  double p[3] = {0, 0, 0};
  // Without a point under the cursor nothing is drawn, and the drag goes on.
  if (!req_call_preview_2(x, y, p)) return 1;
  const D_POINT at{p[0], p[1], p[2]};
  // The drag works on a copy; S.working changes when the prompt is answered, so a cancelled prompt
  // needs no restoring.
  LIGHT_DATA l = S.working;
  apply_stage(&l, S.stage, at);
  // An empty list means a new light is being made, so the dragged copy itself is drawn.
  if (S.list.empty()) {
    if (S.stage != 5) light_rubber(&l);
  } else {
    for (LIGHT_EDIT_ENTRY& e : S.list) {
      LIGHT_DATA moved = e.edited;
      // Each listed light takes just the field of the current stage: in stage 3 the lights get the
      // dragged range and keep their own position and direction.
      light_copy_fields(&moved, stage_mask(S.stage), &l);
      if (S.stage != 5) light_rubber(&moved);
    }
  }
  if (S.live_preview) {
    fill_preview(S.list.empty() && is_on(l) ? &l : nullptr);
    render_with_preview();
  }
  return 1;
}

int light_percent_preview(int, int, double value, void* user) {
  if (!S.live_preview) return 1;
  LIGHT_DATA l = S.working;
  // The keyword id travels in the pointer value itself, packed by light_ask_percent; there is no
  // memory behind it to read.
  const auto id = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(user));
  if (id == kKwBrightness) light_set_brightness(&l, value);
  if (id == kKwContrast) light_set_ratio(&l, value);
  if (id == kKwReflection) light_set_specular(&l, value);
  fill_preview(S.list.empty() && is_on(l) ? &l : nullptr);
  render_with_preview();
  return 1;
}

// Back to the scene's own lights.
void clear_preview() {
  S.preview.clear();
  if (LIGHT_SET* set = lightset_get()) {
    set->editing.clear();
    set->ambient_override = nullptr;
  }
  // The redraw depends on the flag, so a call with no preview shown, or a second call in a row,
  // does not render the views again.
  if (S.preview_started) {
    S.preview_started = 0;
    view_redraw_begin();
    view_mark_all_for_redraw();
    view_redraw_end();
  }
}

int light_ask_kind() {
  const std::int32_t kinds[] = {kKwPoint, kKwDirectional, kKwSpot, IDLIST_END};
  const int r = req_ask(kinds, kinds, txt_load(kPromptKind), kOptionFlags);
  if (r != REQ_KEYWORD) return r;
  LIGHT_FIELDS f = fields();
  // Just three kinds are offered, so what is neither point nor spot is directional.
  f.kind = inp_answer.chosen_id == kKwPoint ? LIGHT_POINT : inp_answer.chosen_id == kKwSpot ? LIGHT_SPOT : LIGHT_DIRECTIONAL;
  light_put(&S.working, f);
  return 3;
}

int light_ask_position() {
  // Set before the prompt starts, because light_drag_preview reads the stage to know which field
  // the dragged point changes.
  S.stage = 0;
  const int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kPromptPosition), &light_drag_preview);
  if (r == REQ_LABEL) {
    const D_POINT p = answered_point();
    light_set_position(&S.working, &p);
    inp_set_last_point(&p);
  } else if (r == REQ_EMPTY) {
    light_set_position(&S.working, &inp_point_state.last_point);
  }
  return r == REQ_EMPTY ? REQ_LABEL : r;
}

int light_ask_direction() {
  S.stage = 1;
  for (;;) {
    const D_POINT base = fields().position;
    // Makes the light's position the last point, so that input given relative to it starts at the
    // light.
    inp_set_last_point(&base);
    mac_block_counter(1);
    const int r = inp_point_prompt_loop(0, nullptr, nullptr, txt_load(kPromptDirection), &base, &light_drag_preview);
    if (r != 0) mac_block_counter(0);
    if (r != REQ_LABEL) return r;
    // The prompt answers the displacement from the base.
    const D_POINT d = answered_point();
    // A refused displacement shows the message and asks again, until a direction is accepted or
    // the user breaks off.
    if (light_set_direction(&S.working, &d, 0)) return 3;
    msg_show(kMsgNoDirection, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// A value given as a number or measured from a point; check: 0 refuses it
// (its message shown).
int light_ask_value(int prompt, int stage, std::uint32_t flags, double* value, int (*check)(double), int refusal,
                    double shown_scale) {
  S.stage = stage;
  for (;;) {
    const D_POINT at = fields().position;
    inp_set_last_point(&at);
    // The default is shown in prompt units, while the record keeps its own: a cutoff of 0.5236
    // radians with the scale kDegrees appears as 30.
    double v = *value * shown_scale;
    D_POINT picked{};
    mac_block_counter(1);
    const int r = req_get_point_ex(0, nullptr, nullptr, txt_load(prompt), flags, nullptr, &light_drag_preview,
                                   &picked, &v);
    if (r != 0) mac_block_counter(0);
    if (r == REQ_DONE) return REQ_DONE;
    bool have = false;
    // A picked point is measured against the working light, and the stage selects what is
    // measured. The result is already in the record's unit, so the scale is not applied.
    if (r == REQ_POINT) {
      have = stage == 2   ? light_angle_from_point(&S.working, &picked, &v)
             : stage == 5 ? light_exponent_from_point(&S.working, &picked, &v)
                          : light_distance_from_point(&S.working, &picked, &v);
    } else if (r == REQ_LABEL) {
      // A typed number is brought back to the record's unit: 45 degrees becomes 0.7854. Values
      // that are not finite are rejected.
      v /= shown_scale;
      have = std::isfinite(v);
    } else {
      return r;
    }
    if (have && (!check || check(v))) {
      *value = v;
      return 3;
    }
    // The message belongs to a value that failed its check; a point from which nothing could be
    // measured just leads to the next prompt.
    if (have && refusal) msg_show(refusal, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

int light_ask_cone_angle() {
  LIGHT_FIELDS f = fields();
  double v = f.cutoff;
  // The check sees radians, after the scale has been taken out, and accepts 0 to a right angle
  // with both ends included.
  const int r = light_ask_value(kPromptCone, 2, kValueFlags, &v, [](double a) { return a >= 0 && a <= kRightAngle ? 1 : 0; },
                                kMsgBadAngle, kDegrees);
  if (r != 3) return r;
  // Read again after the prompt, so that light_put changes the cutoff in the current record
  // instead of writing back the earlier snapshot.
  f = fields();
  f.cutoff = v;
  light_put(&S.working, f);
  return 3;
}

int light_ask_exponent() {
  LIGHT_FIELDS f = fields();
  double v = f.exponent;
  // An exponent of 0 is valid, and is also what light_exponent_from_point gives at the ends of its
  // angle range.
  const int r = light_ask_value(kPromptExponent, 5, kValueFlags, &v, [](double e) { return e >= 0 ? 1 : 0; },
                                kMsgNegative, 1);
  if (r != 3) return r;
  f = fields();
  f.exponent = v;
  light_put(&S.working, f);
  return 3;
}

int light_ask_range() {
  double v = fields().range;
  const int r = light_ask_value(kPromptRange, 3, kValueFlags, &v, [](double d) { return d >= 0 ? 1 : 0; },
                                kMsgNegativeRange, 1);
  if (r != 3) return r;
  // The range goes through its setter, as stage 3 of apply_stage does, so the accepted value and
  // the dragged one are stored the same way.
  light_set_range(&S.working, v);
  return 3;
}

int light_ask_axis_length() {
  LIGHT_FIELDS f = fields();
  double v = f.symbol_size;
  const int r = light_ask_value(kPromptAxis, 4, kValueFlags, &v, nullptr, 0, 1);
  if (r != 3) return r;
  f = fields();
  // A length within the tolerance of zero is stored as exactly 0.
  f.symbol_size = std::fabs(v) < geo_tolerance ? 0 : v;
  light_put(&S.working, f);
  return 3;
}

int light_ask_percent(std::int32_t id, std::uint32_t* mask) {
  double v = 0;
  switch (id) {
    case kKwBrightness: v = light_get_brightness(&S.working), *mask = LIGHT_COPY_BRIGHTNESS; break;
    case kKwContrast: v = light_get_ratio(&S.working), *mask = LIGHT_COPY_RATIO; break;
    case kKwReflection: v = light_get_specular(&S.working), *mask = LIGHT_COPY_SPECULAR; break;
    default: {
      const LIGHT_SET* set = lightset_get();
      // Shows the level already edited in this command, else the light set's, else 0.2, which
      // reads as 20 percent. The first component stands for the whole colour.
      const float level = S.ambient_changed ? S.ambient_edited[0] : set ? set->global_ambient[0] : 0.2f;
      // The ambient level belongs to the light set and not to a light, so the mask stays 0 and the
      // list copy that follows changes no light.
      v = level * 100.0, *mask = 0;
      break;
    }
  }
  // Rounding to three decimals hides float noise: 0.2f times 100 is slightly above 20 and is shown
  // as 20. The clamp keeps the default inside the range the prompt accepts.
  v = std::clamp(std::round(v * 1000) / 1000, 0.0, 100.0);
  const int r = ask_number_in_range(ASK_RANGE_SHOW_VALUE | ASK_RANGE_DEFAULT_NUMBER, nullptr, nullptr,
                                    txt_load(kPromptPercent + (id - kKwBrightness)), 0, 100, 1, &light_percent_preview,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), &v);
  if (r != 3) return r;
  switch (id) {
    case kKwBrightness: light_set_brightness(&S.working, v); break;
    case kKwContrast: light_set_ratio(&S.working, v); break;
    case kKwReflection: light_set_specular(&S.working, v); break;
    default:
      // On the first change the array is filled from the light set, so components beyond the three
      // written below keep their values.
      if (!S.ambient_changed) {
        if (const LIGHT_SET* set = lightset_get()) std::memcpy(S.ambient_edited, set->global_ambient, sizeof S.ambient_edited);
      }
      // The same level goes to the first three components, which makes the ambient light grey: 25
      // percent gives 0.25 in each.
      for (int i = 0; i < 3; ++i) S.ambient_edited[i] = static_cast<float>(v / 100);
      S.ambient_changed = 1;
      break;
  }
  return 3;
}

int light_ask_colour() {
  LIGHT_FIELDS f = fields();
  int colour = f.diffuse_colour;
  const int r = ask_colour_index(&colour, 0);
  if (r != 3) return r;
  // An index outside 0 to 239 leaves the record alone, yet the step still counts as done.
  if (colour >= 0 && colour < 240) {
    f = fields();
    f.diffuse_colour = f.ambient_colour = static_cast<std::uint8_t>(colour);
    light_put(&S.working, f);
  }
  return 3;
}

// The offer of the list's lights (or of the working record alone).
LIGHT_OFFER offer_now() {
  LIGHT_OFFER o;
  // On and off by the record: a light outside the render list is switched
  // like any other.
  auto note = [&](const LIGHT_DATA& l) {
    const int k = kind_of(l);
    o.point |= k == LIGHT_POINT, o.spot |= k == LIGHT_SPOT, o.directional |= k == LIGHT_DIRECTIONAL;
    if (is_on(l))
      o.some_on = true;
    else
      o.some_off = true;
  };
  // With one listed light the working record is its up-to-date copy, so the offer is read from
  // there, just as for a new light.
  if (S.list.size() > 1) {
    o.many = true;
    for (const LIGHT_EDIT_ENTRY& e : S.list) note(e.edited);
  } else {
    note(S.working);
  }
  return o;
}

// The first light of the list meeting the kinds, as the working record.
void take_first(bool point, bool spot, bool directional) {
  // Prompts take their base point and default from S.working, so it must be a light whose kind has
  // the field being asked. Replacing the whole record is harmless to the others, because the
  // step's mask copies a single field. With no match the working record stays.
  for (const LIGHT_EDIT_ENTRY& e : S.list) {
    const int k = kind_of(e.edited);
    if ((point && k == LIGHT_POINT) || (spot && k == LIGHT_SPOT) || (directional && k == LIGHT_DIRECTIONAL)) {
      S.working = e.edited;
      return;
    }
  }
}

// One step of the loop; its mask through mask.
int run_step(std::int32_t id, bool many, std::uint32_t* mask) {
  *mask = 0;
  switch (id) {
    case kKwKind: *mask = LIGHT_COPY_KIND; return light_ask_kind();
    case kKwPosition: *mask = LIGHT_COPY_POSITION; return light_ask_position();
    case kKwDirection:
      // The working light could be a point light here, so a spot or directional one is taken as
      // the model for the prompt.
      if (many) take_first(false, true, true);
      *mask = LIGHT_COPY_DIRECTION;
      return light_ask_direction();
    case kKwCone:
      if (many) take_first(false, true, false);
      *mask = LIGHT_COPY_CUTOFF;
      return light_ask_cone_angle();
    case kKwRange:
      if (many) take_first(true, true, false);
      *mask = LIGHT_COPY_RANGE;
      return light_ask_range();
    case kKwExponent:
      if (many) take_first(false, true, false);
      *mask = LIGHT_COPY_EXPONENT;
      return light_ask_exponent();
    case kKwAxis:
      if (many) take_first(false, true, true);
      *mask = LIGHT_COPY_SYMBOL;
      return light_ask_axis_length();
    case kKwOn:
    case kKwOff: {
      LIGHT_FIELDS f = fields();
      // Changes the one bit and leaves the other flags of the record as they are.
      f.flags = static_cast<std::uint16_t>(id == kKwOn ? f.flags | LIGHT_FLAG_ON : f.flags & ~LIGHT_FLAG_ON);
      light_put(&S.working, f);
      *mask = LIGHT_COPY_ON;
      return 3;
    }
    case kKwBrightness:
    case kKwContrast:
    case kKwReflection:
    // This step sets the mask itself, since it depends on which percentage is asked.
    case kKwAmbient: return light_ask_percent(id, mask);
    case kKwColour: *mask = kMaskColour; return light_ask_colour();
    default: return 0;
  }
}

void show_markers() {
  for (const LIGHT_EDIT_ENTRY& e : S.list) light_rubber(&e.edited);
}

// The option loop: one light (the working record) or every light of the list.
int light_edit_options() {
  for (;;) {
    // Built anew on each turn, because a step can change the kind or the on state and with them
    // the options on offer.
    const LIGHT_OFFER offer = offer_now();
    if (offer.many) {
      show_markers();
      fill_preview(nullptr);
      render_with_preview();
    } else {
      light_preview_refresh(&S.working);
    }
    const std::vector<std::int32_t> list = light_option_list(offer);
    const int r = req_ask(list.data(), list.data(), txt_load(kPromptOptions), kOptionFlags);
    if (r == REQ_DONE || (r == REQ_KEYWORD && inp_answer.chosen_id == kKwDone)) return 3;
    // Ends the loop as a cancel; the caller then discards the edits.
    if (r != REQ_KEYWORD) return 0;
    std::uint32_t mask = 0;
    const int s = run_step(inp_answer.chosen_id, offer.many, &mask);
    if (s == 3) {
      // Keeps the single entry equal to the working record, since light_edit_end writes from the
      // list and not from S.working.
      if (S.list.size() == 1) S.list[0].edited = S.working;
      if (offer.many)
        for (LIGHT_EDIT_ENTRY& e : S.list) light_copy_fields(&e.edited, mask, &S.working);
      continue;
    }
    // A step answered with REQ_DONE accepts the edits made so far, while other endings give up the
    // whole loop.
    return s == REQ_DONE ? 3 : 0;
  }
}

void reset_command_state() {
  // S.working, S.remembered and S.live_preview are left alone: the last accepted light and the
  // preview switch carry over to the next command.
  S.list.clear();
  S.preview.clear();
  S.table_flags.clear();
  S.ambient_changed = 0;
  S.stage = 0;
}

void store_ambient() {
  if (!S.ambient_changed) return;
  // Saved before the level is overwritten, so undo has the old one; callers must have a step open.
  // The object is null because the level belongs to no object.
  undo_save_object_data(kUndoAmbient, nullptr);
  if (LIGHT_SET* set = lightset_get()) std::memcpy(set->global_ambient, S.ambient_edited, sizeof S.ambient_edited);
}

// Whether the object's tree holds a light (Inserts not entered).
bool holds_light(ENT_HEADER* object) {
  // Static because a lambda used as a plain function pointer cannot capture a local; it is cleared
  // at the start of each call.
  static bool found;
  found = false;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = [](ENT_HEADER* node, OMOD_WALK*) {
    if (node->type == OT_LIGHT || ext_get_rec120(node)) found = true;
    return found || node->type == OT_INSERT ? 3 : 1;
  };
  omod_walk_object(object, &walk);
  return found;
}

ENT_HEADER* light_pick_holder(ENT_HEADER* object) {
  ENT_HEADER* top = obj_root(object);
  // Used for picking whole objects: the top object is returned when a light lies anywhere in the
  // part of its tree that is walked.
  return top && holds_light(top) ? top : nullptr;
}

ENT_HEADER* light_pick_own(ENT_HEADER* object) {
  // Used for picking lights alone: the object under the cursor must itself be a Light or carry a
  // light record.
  return object && (object->type == OT_LIGHT || ext_get_rec120(object)) ? object : nullptr;
}

void light_collect(ENT_HEADER* object) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = [](ENT_HEADER* node, OMOD_WALK*) {
    // A Light object holds the record as its own data, while another object carries it as
    // extension record 120. The carried mark decides later which of the two places is written.
    const std::uint8_t* carried = node->type == OT_LIGHT ? nullptr : ext_get_rec120(node);
    if (node->type == OT_LIGHT || carried) {
      LIGHT_EDIT_ENTRY e;
      e.object = node;
      e.carried = carried ? 1 : 0;
      std::memcpy(e.edited.record, carried ? carried : static_cast<const std::uint8_t*>(ent_data(node)),
                  sizeof e.edited.record);
      // The untouched copy serves both to put a carried record back and to detect whether the
      // light was changed at all.
      e.before = e.edited;
      e.key = light_is_rendered(node);
      e.flags_before = node->flags;
      S.list.push_back(e);
    }
    return node->type == OT_INSERT ? 3 : 1;
  };
  omod_walk_object(object, &walk);
}

// The rendered lights' table entries switched off while the edited copies
// stand in for them; a key the table no longer holds drops out of rendering.
void hide_rendered() {
  LIGHT_SET* set = lightset_get();
  int rendered = 0, found = 0;
  // Runs parallel to S.list; entries without a table entry keep 0.
  S.table_flags.assign(S.list.size(), 0);
  for (std::size_t i = 0; i < S.list.size(); ++i) {
    LIGHT_EDIT_ENTRY& e = S.list[i];
    if (!e.key) continue;
    ++found;
    auto* entry = set ? const_cast<LIGHT_BACKEND*>(lightset_get(e.key)) : nullptr;
    if (!entry) {
      // Clearing the key takes the light out of fill_preview and out of the hiding loop below.
      e.key = 0;
      continue;
    }
    ++rendered;
    // The flags are saved before the on bit is cleared in the table entry itself.
    S.table_flags[i] = entry->flags;
    entry->flags &= ~static_cast<std::uint32_t>(LIGHT_FLAG_ON);
  }
  // The originals leave the views (and with their records the light table):
  // a carried light is taken off its object, a Light object is erased and
  // flagged hidden.
  for (LIGHT_EDIT_ENTRY& e : S.list) {
    if (!e.key) continue;
    e.hidden = 1;
    if (e.carried) {
      // The carried record can be dropped here because light_collect has already copied it into
      // the entry.
      ext_set_rec120(e.object, nullptr);
      obj_redraw_changed(obj_root(e.object) ? obj_root(e.object) : e.object);
    } else {
      obj_erase(e.object);
      e.object->flags |= ENT_HIDDEN;
    }
  }
  // Warns when at least one picked light will not show: of three lights, two with keys and one of
  // those keys stale, one is rendered, and 1 < 3 brings up the message.
  if (rendered < found || rendered < static_cast<int>(S.list.size())) msg_show(kMsgNotRendered, nullptr, 1);
}

void light_edit_end(int write) {
  // The edited copies leave the light set first, so that they do not stand beside the originals
  // coming back.
  clear_preview();
  LIGHT_SET* set = lightset_get();
  view_redraw_begin();
  // An edited ambient level affects all views, and a cancel has to redraw them as well to show the
  // old one.
  if (S.ambient_changed) {
    view_mark_all_for_redraw();
    if (write) store_ambient();
  }
  // Table entries first, before a redraw records a light under a freed number.
  for (std::size_t i = 0; i < S.list.size() && set; ++i)
    if (const LIGHT_EDIT_ENTRY& e = S.list[i]; e.key && !e.hidden)
      if (auto* entry = const_cast<LIGHT_BACKEND*>(lightset_get(e.key))) entry->flags = S.table_flags[i];
  for (LIGHT_EDIT_ENTRY& e : S.list) {
    // The original state comes back before undo_save_object_data runs, so the journal holds the
    // light as it was and not its hidden form.
    if (e.hidden) {
      if (e.carried)
        ext_set_rec120(e.object, e.before.record);
      else
        e.object->flags = (e.object->flags & ~ENT_HIDDEN) | (e.flags_before & ENT_HIDDEN);
    }
    // Comparing the record bytes keeps unchanged lights out of the undo step; with write 0 nothing
    // counts as changed.
    const bool changed = write && std::memcmp(e.edited.record, e.before.record, sizeof e.before.record) != 0;
    if (changed) {
      undo_save_object_data(kUndoLight, e.object);
      if (e.carried)
        ext_set_rec120(e.object, e.edited.record);
      else
        std::memcpy(ent_data(e.object), e.edited.record, sizeof e.edited.record);
      obj_set_modified(e.object);
    }
    // Hidden lights are redrawn even when unchanged or cancelled, because hide_rendered took them
    // out of the views. The redraw goes to the root, or to the object itself if it has none.
    if (changed || e.hidden) obj_redraw_changed(obj_root(e.object) ? obj_root(e.object) : e.object);
  }
  view_redraw_end();
  reset_command_state();
}

}  // namespace

std::vector<std::int32_t> light_option_list(const LIGHT_OFFER& o) {
  std::vector<std::int32_t> list;
  // A disabled option keeps its place in the list as a negated id. For several point lights
  // position gives -17722 and direction -17509, while range stays 17725.
  auto offer = [&](std::int32_t id, bool enabled) { list.push_back(enabled ? id : -id); };
  offer(kKwDone, true);
  offer(kKwKind, true);
  offer(kKwPosition, !o.many);
  offer(kKwDirection, o.spot || o.directional);
  offer(kKwCone, o.spot);
  offer(kKwRange, o.point || o.spot);
  offer(kKwExponent, o.spot);
  offer(kKwAxis, o.spot || o.directional);
  // One light gets a single switch to its opposite state. Several lights get both switches when
  // some are on and some off.
  if (!o.many) {
    offer(o.some_on ? kKwOff : kKwOn, true);
  } else {
    if (o.some_off) offer(kKwOn, true);
    if (o.some_on) offer(kKwOff, true);
  }
  for (std::int32_t id : {kKwBrightness, kKwContrast, kKwReflection, kKwAmbient, kKwColour}) offer(id, true);
  list.push_back(IDLIST_END);
  return list;
}

int light_angle_from_point(const LIGHT_DATA* light, const D_POINT* point, double* angle) {
  const LIGHT_FIELDS f = light_get(light);
  D_POINT to{point->x - f.position.x, point->y - f.position.y, point->z - f.position.z};
  D_POINT axis = f.direction;
  // A point at the light's position has no direction, so the function returns 0 and leaves *angle
  // unwritten.
  if (!vec3_normalize_tol(&to) || !vec3_normalize(&axis)) return 0;
  // The clamp absorbs rounding in the dot product, since acos gives NaN just beyond 1. A light at
  // the origin facing (0,0,-1) and the point (1,0,-1) give 0.7071 and so pi/4.
  double a = std::acos(std::clamp(vec3_dot(&to, &axis), -1.0, 1.0));
  // Points behind the light are held at a right angle, the largest cutoff the cone prompt accepts.
  a = std::min(std::fabs(a), kRightAngle);
  snap_round_value(1, &a);
  *angle = a;
  return 1;
}

int light_exponent_from_point(const LIGHT_DATA* light, const D_POINT* point, double* exponent) {
  double a = 0;
  if (!light_angle_from_point(light, point, &a)) return 0;
  double e = 0;
  // Solves cos(a)^e = 0.5, so the cosine falloff reaches one half at the picked angle: 45 degrees
  // gives 2 and 60 degrees gives 1. Near 0 the divisor log(cos(a)) vanishes and near a right angle
  // it runs to minus infinity, so both ends give 0.
  if (a > geo_angle_tolerance && kRightAngle - a > geo_angle_tolerance) e = std::log(0.5) / std::log(std::cos(a));
  snap_round_value(0, &e);
  *exponent = e;
  return 1;
}

int light_distance_from_point(const LIGHT_DATA* light, const D_POINT* point, double* distance) {
  const LIGHT_FIELDS f = light_get(light);
  const D_POINT to{point->x - f.position.x, point->y - f.position.y, point->z - f.position.z};
  double d = 0;
  // A point light measures straight to the point; other kinds measure along their axis, with
  // points behind the light counting as 0. From the origin facing (0,0,-1), the point (3,4,-10) is
  // 10 away along the axis but about 11.18 for a point light.
  if (f.kind == LIGHT_POINT) {
    d = vec3_distance(point, &f.position);
  } else {
    D_POINT axis = f.direction;
    if (!vec3_normalize(&axis)) return 0;
    d = std::max(0.0, vec3_dot(&to, &axis));
  }
  snap_round_value(0, &d);
  *distance = d;
  return 1;
}

// The number returned is the key under which hide_rendered looks up the light table entry; the
// callers here take 0 as not rendered.
std::int32_t light_is_rendered(ENT_HEADER* object) { return displist_object_light(object); }

int cmd_light() {
  reset_command_state();
  // Starts from the last light accepted, so its settings become the defaults of this one.
  if (S.remembered_set) {
    S.working = S.remembered;
  } else {
    light_init(&S.working, LIGHT_POINT, nullptr, nullptr);
  }
  int r = light_ask_kind();
  if (r == 3) r = light_ask_position();
  // A point light shines without a direction, so that prompt is skipped for it.
  if (r == 3 && kind_of(S.working) != LIGHT_POINT) {
    light_preview_refresh(&S.working);
    r = light_ask_direction();
  }
  if (r == 3) r = light_edit_options();
  // Nothing has entered the scene yet, so a cancel just drops the preview and the command state.
  if (r != 3) {
    clear_preview();
    reset_command_state();
    return r;
  }
  S.remembered = S.working;
  S.remembered_set = 1;
  // The preview copy is removed before the real light is added, so the two are not rendered
  // together.
  clear_preview();
  undo_begin_step(kCmdLight);
  // Shares the step with the new light, so one undo takes back both the light and the ambient
  // level.
  store_ambient();
  ENT_HEADER* light = obj_alloc(OT_LIGHT);
  std::memcpy(ent_data(light), S.working.record, sizeof S.working.record);
  obj_set_modified(light);
  obj_add_to_scene(light);
  undo_note_added(light);
  undo_commit_step();
  obj_store_output(light);
  reset_command_state();
  return 3;
}

int cmd_lightedit() {
  reset_command_state();
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
  bool whole = true;
  int r = 0;
  for (;;) {
    // The mode in force is passed negated, as disabled options are in light_option_list, and the
    // other one is offered.
    const std::int32_t modes[] = {whole ? -kKwWhole : kKwWhole, whole ? kKwLightsOnly : -kKwLightsOnly, IDLIST_END};
    sel_reset_request();
    sel_req.root_finder = whole ? &light_pick_holder : &light_pick_own;
    r = sel_select_objects_simple(0, modes, txt_load(kPromptSelect));
    // A keyword switches the mode and starts a new selection with the matching root finder; other
    // answers leave the loop.
    if (r != REQ_KEYWORD) break;
    whole = inp_answer.chosen_id == kKwWhole;
  }
  if (r != REQ_LABEL) return r;
  sel_unhighlight_all();
  // Collecting follows the selection's own links, so it must finish before the list is emptied on
  // the next line.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) light_collect(e);
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
  if (S.list.empty()) return 0;
  // Runs after the copies are made, because hiding takes the records off their objects; from here
  // on each exit must pass through light_edit_end.
  hide_rendered();
  // The last light collected supplies the first defaults; steps on several lights may replace it
  // through take_first.
  S.working = S.list.back().edited;
  if (const LIGHT_SET* set = lightset_get()) {
    std::memcpy(S.ambient_before, set->global_ambient, sizeof S.ambient_before);
    std::memcpy(S.ambient_edited, set->global_ambient, sizeof S.ambient_edited);
  }
  r = light_edit_options();
  if (r == 3) {
    // The step is opened first, because light_edit_end saves the old object data into it.
    undo_begin_step(kCmdLightEdit);
    light_edit_end(1);
    undo_commit_step();
    return 3;
  }
  // A cancel restores the originals without opening an undo step.
  light_edit_end(0);
  return r;
}

int cmd_dnmlight() {
  // The switch takes effect at the next drag or percentage preview; rendering between option
  // prompts does not depend on it.
  S.live_preview = !S.live_preview;
  return 3;
}

void light_commands_set_handlers() {
  cmd_set_handler(kCmdLight, &cmd_light);
  cmd_set_handler(kCmdLightEdit, &cmd_lightedit);
  cmd_set_handler(kCmdDnmLight, &cmd_dnmlight);
  // Lets the menu side read the current state of the switch without including this command's
  // header.
  frame_seams.menuid.dynamic_light = [] { return light_cmd_state.live_preview; };
}
