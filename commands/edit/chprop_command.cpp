/*
 * Changes one property of the selected objects: colour, layer, line type, weight, width, the frame
 * flags or the keep mark. cmd_chprop asks for the option, sets the pick filters and hover text for
 * it, collects the objects, asks for a value where one is needed and lets change() apply it to one
 * object after another inside a single undo step. The chosen option is also stored in
 * chprop_option, because the hover callback is not given it. The mapping options leave this path
 * early, through a hook in chprop_seams.
 */
#include "commands/edit/chprop_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/draw/draw.h"
#include "scene/describe/obj_describe.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/layers_dlg.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/value_prompts.h"
#include "ui/select/sel_prompt.h"

// chprop_command_set_handler fills the three choosers; the other hooks are tested for null before
// they are called.
CHPROP_SEAMS chprop_seams;

namespace {

constexpr std::int32_t kCommand = 34;
enum : std::int32_t {
  kColour = 17112,
  kMapping = 17721,
  kMapByPars = 17733,
  kMapByOrg = 17922,
  kMapByDropper = 17923,
  kTexCrd = 17734,
  kToolOn = 17204,
  kToolOff = 17205,
  kBox = 17113,
  kFrame = 17260,
  kRenderFrame = 17401,
  kNoRenderFrame = 17402,
  kNormal = 17114,
  kLineType = 17689,
  kWidth = 17351,
  kWeight = 17690,
  kLayer = 17347,
};
// Serves as both keyword list and option list, so it must end with IDLIST_END. A new option also
// needs a case in change(), or a bit in flag_of, or it will change nothing.
constexpr std::int32_t kKeywords[] = {kColour,     kMapping, kMapByPars, kMapByOrg, kMapByDropper, kTexCrd,
                                      kToolOn,     kToolOff, kBox,       kFrame,    kRenderFrame,  kNoRenderFrame,
                                      kNormal,     kLineType, kWidth,    kWeight,   kLayer,        IDLIST_END};
constexpr std::uint32_t kFlagBits[] = {0x80, 0x200, 0x4000, 0x8000};
// Together 0xC280. An object with none of these bits counts as normal.
constexpr std::uint32_t kAllFlags = 0x80 | 0x200 | 0x4000 | 0x8000;
constexpr std::uint8_t kByLayerColour = 242;
constexpr std::uint8_t kHighlight = 241;
constexpr std::uint8_t kNoLineType = 255;
constexpr int kPromptProperty = 15645, kPromptPick = 15646, kPromptColour = 15647, kPromptLineType = 16254,
              kPromptWeight = 16289, kPromptLayer = 15816, kPromptWidth = 15830, kHoverFields = 5395;
constexpr int kMsgUnavailable = 5367, kMsgFrameRefused = 12617, kMsgBreak = 13003;

std::int32_t chprop_option = 0;

std::uint32_t flag_of(std::int32_t option) {
  switch (option) {
    case kBox: return 0x80;
    case kFrame: return 0x200;
    case kRenderFrame: return 0x4000;
    case kNoRenderFrame: return 0x8000;
    default: return 0;
  }
}

bool allows_by_layer_colour(const ENT_HEADER* e) { return typeset_test(&omod_table.simple_types, e->type) != 0; }

// A copy is needed because cmd_chprop takes objects off the selection while it goes through them,
// which would break a walk along links[1].
std::vector<ENT_HEADER*> picked() {
  std::vector<ENT_HEADER*> v;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) v.push_back(e);
  return v;
}

// The common value of the picked objects, or `differ` when they differ.
template <typename F>
int common_value(const std::vector<ENT_HEADER*>& objects, F value, int differ) {
  // The differ value must be one the property cannot hold; callers pass -1 or -2 for byte fields.
  // Colours 7, 7, 7 give 7, while 7, 7, 3 give -2.
  if (objects.empty()) return differ;
  const int first = value(objects.front());
  for (ENT_HEADER* e : objects)
    if (value(e) != first) return differ;
  return first;
}

// The limits are those of the byte the answer is stored in. A refusal shows its message and
// returns 0.
int check_colour(double v) { return v >= 0 && v <= 255 ? 1 : (msg_show(12517, nullptr, 0), 0); }
int check_line_type(double v) { return v >= 0 && v <= 255 ? 1 : (msg_show(12729, nullptr, 0), 0); }

// An empty answer goes to the chooser, else takes the default; none: 2.
int from_chooser(int (*chooser)(int*), int* value, int fallback) {
  // An installed chooser decides alone, and the fallback is not looked at. Without one, a common
  // value of 7 is stored and gives 3, while a negative one (mixed objects) gives 2, which ends the
  // command with nothing changed.
  if (chooser) return chooser(value);
  if (fallback < 0) return 2;
  *value = fallback;
  return 3;
}

// For a mixed selection common is -2: the prompt's value starts at 0, but the negative number
// still goes to from_chooser, so 0 is not taken by accident as the default.
int ask_colour(int common, int* value) {
  *value = std::max(common, 0);
  const int r = req_ask_int(1, nullptr, nullptr, value, txt_load(kPromptColour), &check_colour, common < 0, nullptr);
  if (r == REQ_EMPTY) return from_chooser(chprop_seams.pick_colour_at_cursor, value, common);
  return r;
}

int ask_line_type(int common, int* value) {
  *value = std::max(common, 0);
  const int r =
      req_ask_int(1, nullptr, nullptr, value, txt_load(kPromptLineType), &check_line_type, common < 0, nullptr);
  if (r == REQ_EMPTY) return from_chooser(chprop_seams.pick_line_type, value, common);
  return r;
}

// A layer name (found, or made with the current defaults) or number.
int ask_layer(int common, int* value) {
  const LAYER_RECORD* current = common >= 0 ? layer_at(&layer_table, common) : nullptr;
  req_reset();
  req_set_prompt(txt_load(kPromptLayer));
  if (current) req_set_default_text(current->name);
  req_set_flags(REQ_F_STRING | REQ_F_NUMBER | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
  const int r = req_run();
  if (r == REQ_EMPTY) return from_chooser(chprop_seams.pick_layer, value, common);
  if (r == REQ_INTEGER || r == REQ_REAL) {
    // The fraction is cut off, so 3.7 means layer 3. A number must name an existing layer; only a
    // typed name can create one.
    const int n = static_cast<int>(req_answer_number());
    if (!layer_at(&layer_table, n)) return 2;
    *value = n;
    return 3;
  }
  if (r != REQ_STRING) return r;
  const int found = layer_add(req_answer_text(), 7, 0, 0, 0);
  if (found < 0) return 0;
  *value = found;
  return 3;
}

// Sets the option's pick filters.
void set_pick_filters(std::int32_t option) {
  // Clears what an earlier request left behind, as the lines below set only the fields this option
  // needs.
  sel_reset_request();
  const bool rooted = option == kColour || option == kLayer || option == kWeight || option == kWidth ||
                      option == kLineType;
  if (rooted) {
    sel_req.check_owners = 1;
    sel_req.root_finder = &obj_root;
  }
  // Options with their own case replace the root finder. change() tests the object's state again,
  // so one that passes the filter but already has the wanted state is merely left unchanged.
  switch (option) {
    case kBox: sel_req.root_finder = &sel_root_with_snaps; break;
    case kNormal: sel_req.root_finder = &sel_root_flag_c280; break;
    case kFrame: sel_req.root_finder = &sel_root_no_flag200; break;
    case kRenderFrame: sel_req.root_finder = &sel_root_no_flag4000; break;
    case kNoRenderFrame: sel_req.root_finder = &sel_root_no_flag8000; break;
    case kToolOn: sel_req.root_finder = &sel_root_unmarked; break;
    case kToolOff: sel_req.root_finder = &sel_root_marked; break;
    default: break;
  }
  if (option == kWidth || option == kLineType) {
    OMOD_TYPESET t{};
    for (int type : {OT_LINE, OT_CIRCLE, OT_ARC, OT_SPLINE, OT_PATH, OT_GROUP, OT_TEXT, OT_DIM, OT_POLYLINE})
      typeset_add(&t, type);
    sel_req.allowed_types = t;
    sel_req.pick_types = t;
  }
  // The hover text stays installed until it is cleared, so cmd_chprop passes nullptr on each way
  // out after this call.
  sel_set_pick_filter(&chprop_hover_text);
}

std::string number_text(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string field(int id, int n) {
  const char* f = txt_res_field(id, n);
  // A std::string must not be built from a null pointer, so a missing text becomes an empty one
  // that callers can join or test.
  return f ? f : "";
}

std::string keyword_name(std::int32_t id) {
  const char* t = keyword_text(id);
  return t ? t : "";
}

// Changes one object; true when it changed.
bool change(ENT_HEADER* e, std::int32_t option, int value, double width) {
  // The cases share one order: leave if nothing would change, save the old data, write, redraw.
  // Saving after the write would make undo restore the new value. The number given to
  // undo_save_object_data selects what is saved and must match the field: 1 colour, 2 flags, 4
  // line type, 5 weight, 6 layer, 7 flags2, 10 width.
  switch (option) {
    case kColour:
      if (e->colour == value) return false;
      // An object type outside simple_types keeps its colour when 242 is asked for; it is redrawn
      // but counts as unchanged.
      if (value == kByLayerColour && !allows_by_layer_colour(e)) {
        obj_redraw_in_color(e, kHighlight);
        return false;
      }
      undo_save_object_data(1, e);
      e->colour = static_cast<std::uint8_t>(value);
      obj_redraw_in_color(e, kHighlight);
      return true;
    case kToolOn:
    case kToolOff: {
      const bool on = option == kToolOn;
      if (((e->flags2 & ENT2_KEEP) != 0) == on) return false;
      undo_save_object_data(7, e);
      e->flags2 = static_cast<std::uint16_t>(on ? e->flags2 | ENT2_KEEP : e->flags2 & ~ENT2_KEEP);
      obj_redraw(e, 0);
      return true;
    }
    case kNormal:
      if (!(e->flags & kAllFlags)) return false;
      undo_save_object_data(2, e);
      e->flags &= ~kAllFlags;
      obj_redraw(e, 1);
      return true;
    case kLayer:
      if (e->layer == value) return false;
      undo_save_object_data(6, e);
      e->layer = static_cast<std::uint8_t>(value);
      obj_redraw(e, 1);
      return true;
    case kLineType:
      if (e->line_type == value) return false;
      undo_save_object_data(4, e);
      e->line_type = static_cast<std::uint8_t>(value);
      obj_redraw(e, 1);
      return true;
    case kWeight:
      if (e->line_width == value) return false;
      undo_save_object_data(5, e);
      e->line_width = static_cast<std::uint8_t>(value);
      obj_redraw(e, 1);
      return true;
    case kWidth: {
      // 0 or less is a factor on the old width.
      const double w = width <= 0 ? e->line_scale * -width : width;
      // With an old width of 1.5, an answer of -2 gives 3, and -1 gives 1.5 again, which stops
      // here. The tolerance absorbs the rounding between the stored float and the double.
      if (std::fabs(w - e->line_scale) < geo_angle_tolerance) return false;
      undo_save_object_data(10, e);
      e->line_scale = static_cast<float>(w);
      obj_redraw(e, 1);
      return true;
    }
    default: {
      // Adds its own bit and leaves the others set: frame on an object with 0x80 gives 0x280. Only
      // the normal option clears bits.
      const std::uint32_t bit = flag_of(option);
      if (!bit || (e->flags & bit)) return false;
      undo_save_object_data(2, e);
      e->flags |= bit;
      obj_redraw(e, 1);
      return true;
    }
  }
}

}  // namespace

void chprop_hover_string(std::int32_t option, ENT_HEADER* object, char* out, int size) {
  char desc[256] = "";
  if (object) obj_describe(desc, sizeof desc, object);
  std::string value;
  switch (option) {
    case kColour: {
      // A negative colour, also used for no object, shows field 7 in place of a number. Colours
      // above 239 show field 17, or their number if that text is empty: 200 reads as 200, 242 as
      // the field.
      const int c = object ? ent_uniform_color(object) : -1;
      value = field(kHoverFields, 2) + " ";
      if (c < 0)
        value += field(kHoverFields, 7);
      else if (c > 239)
        value += field(kHoverFields, 17).empty() ? std::to_string(c) : field(kHoverFields, 17);
      else
        value += std::to_string(c);
      break;
    }
    case kBox:
    case kFrame:
    case kRenderFrame:
    case kNoRenderFrame:
    case kNormal: {
      const std::uint32_t f = object ? object->flags : 0;
      if (!(f & kAllFlags)) {
        value = keyword_name(kNormal);
        break;
      }
      // Box can stand beside one other name, and the first match ends the loop: flags 0x4280 read
      // as box and frame, without the render frame.
      if (f & 0x80) value = keyword_name(kBox);
      for (std::int32_t id : {kFrame, kRenderFrame, kNoRenderFrame})
        if (f & flag_of(id)) {
          if (!value.empty()) value += " ";
          value += keyword_name(id);
          break;
        }
      break;
    }
    case kToolOn:
    case kToolOff:
      value = keyword_name(object && (object->flags2 & ENT2_KEEP) ? kToolOn : kToolOff);
      break;
    case kLayer: {
      const int l = object ? ent_uniform_layer(object) : -1;
      const LAYER_RECORD* r = l >= 0 ? layer_at(&layer_table, l) : nullptr;
      value = field(kHoverFields, 1) + " ";
      if (l < 0) {
        value += field(kHoverFields, 7);
      } else if (!r || !r->name[0]) {
        // The number is put in by hand, so the resource text is never used as a format string; a
        // text without %d gives way to the bare number.
        std::string f = field(kHoverFields, 8);
        const std::size_t at = f.find("%d");
        value += at == std::string::npos ? std::to_string(l) : f.replace(at, 2, std::to_string(l));
      } else {
        value += r->name;
      }
      break;
    }
    case kWidth:
      value = field(kHoverFields, 4) + " " +
              (object && object->line_scale == 0 ? field(kPromptWidth, 1) : number_text(object ? object->line_scale : 0));
      break;
    case kLineType:
      value = field(kHoverFields, 3) + " " +
              (object && object->line_type == kNoLineType ? field(kPromptWidth, 1)
                                                          : std::to_string(object ? object->line_type : 0));
      break;
    case kWeight:
      // Weight is stored in tenths: 25 reads as 2.5.
      value = field(kHoverFields, 5) + " " + number_text(object ? object->line_width / 10.0 : 0);
      break;
    default:
      break;
  }
  std::snprintf(out, static_cast<std::size_t>(size), "%s\n%s", desc, value.c_str());
}

int chprop_hover_text(int x, int y, void* candidates, int mode) {
  if (mode != 1) return 1;
  // Only the first candidate is described. A null list still draws the text, with the values for
  // no object.
  ENT_HEADER* first = candidates ? *static_cast<ENT_HEADER**>(candidates) : nullptr;
  char text[600];
  chprop_hover_string(chprop_option, first, text, sizeof text);
  constexpr int kCursorHalf = 16;
  return view_draw_overlay_text(x + kCursorHalf + 3, y + kCursorHalf + 3, 10, text);
}

int cmd_chprop() {
  req_reset();
  req_set_prompt(txt_load(kPromptProperty));
  req_set_keyword_list(kKeywords);
  req_set_option_list(kKeywords);
  req_set_flags(REQ_F_KEYWORD);
  int r = req_run();
  if (r != REQ_KEYWORD) return r;
  const std::int32_t option = inp_answer.chosen_id;
  // Must be set before the selection starts, since the hover text reads it during picking.
  chprop_option = option;
  set_pick_filters(option);
  if (option == kMapping || option == kMapByPars || option == kMapByOrg || option == kMapByDropper ||
      option == kTexCrd) {
    sel_set_pick_filter(nullptr);
    if (chprop_seams.chprop_extra_option) return chprop_seams.chprop_extra_option(option);
    msg_show(kMsgUnavailable, nullptr, 0);
    return 0;
  }
  if (option == kBox && chprop_seams.frame_refused && chprop_seams.frame_refused()) {
    sel_set_pick_filter(nullptr);
    msg_show(kMsgFrameRefused, nullptr, 0);
    return 0;
  }
  r = inp_select_objects_default(txt_load(kPromptPick));
  sel_set_pick_filter(nullptr);
  if (r != 3) return r;
  const std::vector<ENT_HEADER*> objects = picked();
  int value = 0;
  double width = 0;
  switch (option) {
    case kColour:
      r = ask_colour(common_value(objects, [](ENT_HEADER* e) { return int(e->colour); }, -2), &value);
      break;
    case kLayer:
      r = ask_layer(common_value(objects, [](ENT_HEADER* e) { return int(e->layer); }, -1), &value);
      break;
    case kLineType:
      r = ask_line_type(common_value(objects, [](ENT_HEADER* e) { return int(e->line_type); }, -1), &value);
      break;
    case kWeight: {
      const int common = common_value(objects, [](ENT_HEADER* e) { return int(e->line_width); }, -1);
      double w = common < 0 ? 0 : common / 10.0;
      r = req_ask_double(0, nullptr, nullptr, &w, txt_load(kPromptWeight), nullptr);
      // Rounds to the nearest tenth and keeps the result within a byte: 2.5 becomes 25, 0.26
      // becomes 3, and 30 would be 300 but stops at 255.
      value = static_cast<int>(std::clamp(std::floor(w * 10 + 0.5), 0.0, 255.0));
      break;
    }
    case kWidth: {
      // Compared directly because common_value works in whole numbers, where widths 0.25 and 0.5
      // would both become 0. Mixed widths offer -1, which change() reads as a factor of one, so
      // accepting it keeps each object's own width.
      const bool same = std::all_of(objects.begin(), objects.end(),
                                    [&](ENT_HEADER* e) { return e->line_scale == objects.front()->line_scale; });
      width = same && !objects.empty() ? objects.front()->line_scale : -1;
      r = req_ask_double(0, nullptr, nullptr, &width, field(kPromptWidth, 0).c_str(), nullptr);
      break;
    }
    default:
      // The flag and mark options need no value, so they go straight on to the change.
      r = 3;
      break;
  }
  if (r != 3 || (option == kLayer && value < 0)) {
    sel_unhighlight_all();
    return r;
  }
  undo_begin_step(kCommand);
  view_redraw_begin();
  int changed = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ENT_HEADER* e = objects[i];
    sel_remove(e, nullptr, 1);
    if (change(e, option, value, width)) ++changed;
    // Objects up to this one have already left the selection, so only those after it still need
    // their highlight removed. The redraw batch is closed before the step is cancelled.
    if (user_break_check()) {
      msg_show(kMsgBreak, nullptr, 0);
      for (std::size_t k = i + 1; k < objects.size(); ++k) obj_unhighlight_redraw(objects[k]);
      view_redraw_end();
      undo_cancel_step();
      return 0;
    }
  }
  view_redraw_end();
  // If each object already had the value, no step is committed, yet the command still counts as
  // done.
  if (changed)
    undo_commit_step();
  else
    undo_cancel_step();
  return 3;
}

namespace {
// An empty colour answer: the chooser at the mouse, the layer's colour offered.
int pick_colour(int* colour) { return PickColorAtCursor(*colour, colour, 1); }

// An empty line-type answer: the line types' picture picker; cancelled, 2.
int chprop_pick_line_type(int* line_type) {
  int chosen = 0;
  // The result ends up in a byte field, so an index outside 0 to 255 becomes 0.
  if (!value_prompt_seams.line_type_pick || !value_prompt_seams.line_type_pick(*line_type, &chosen)) return 2;
  *line_type = chosen >= 0 && chosen < 256 ? chosen : 0;
  return 3;
}

// An empty layer answer: the layer list to pick from; cancelled, 2.
int chprop_pick_layer(int* layer) {
  // The picker works on a 16-bit index, and a negative start is raised to 0.
  auto selected = static_cast<std::int16_t>(std::max(*layer, 0));
  if (!layer_pick_with_capture(&selected, 1, nullptr, 0)) return 2;
  *layer = selected;
  return 3;
}
}  // namespace

// Once these choosers are installed, an empty answer opens one of them, and the fallback to the
// common value in from_chooser no longer applies.
void chprop_command_set_handler() {
  cmd_set_handler(kCommand, &cmd_chprop);
  chprop_seams.pick_colour_at_cursor = &pick_colour;
  chprop_seams.pick_line_type = &chprop_pick_line_type;
  chprop_seams.pick_layer = &chprop_pick_layer;
}
