/*
 * Runs one layer action per call, chosen by keyword, or the layers dialog when the first prompt is
 * left empty. run_command opens an undo step, lets prompt_for_layer turn the answer into a table
 * index and a name, and hands these to act_on_layer, or the action alone to apply_to_all. The
 * helpers share one Run record and set its flags as they change layer_table or the object
 * defaults. The end of run_command reads those flags to commit or cancel the step, redraw and mark
 * the scene modified.
 */
#include "commands/layers_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/bars/status_bar.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_gl.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/layers_dlg.h"
#include "ui/prompts/number_ask.h"
#include "ui/select/pick_prompt.h"

LAYERS_SEAMS layers_seams;

namespace layers_cmd {

// Ends each keyword list given to the request functions; a new list needs it as its last entry.
constexpr std::int32_t kListEnd = 32767;
constexpr std::int32_t kAll = 17003;

enum : std::int32_t {
  kDone = 17002, kMake = 17344, kNew = 17606, kSet = 17343, kLayerOn = 17031, kLayerOff = 17032, kLock = 17345,
  kUnlock = 17346, kColour = 17112, kLineType = 17689, kScale = 17351, kWidth = 17690, kDelete = 17530,
  kList = 17603,
};

enum : int {
  kActionPrompt = 15807,
  kColourPrompt = 15647,
  kMsgUnknown = 12670,
  kMsgOffCurrent = 12671,
  kMsgLockCurrent = 12672,
  kMsgDeleteRefused = 12673,
  kMsgInUse = 12674,
  kMsgListLine = 13001,
  kMsgMissing = 5367,
};
constexpr std::uint32_t kActionFlags = 1376;
constexpr std::uint32_t kNameFlags = 8544, kNameFlagsAll = 9568;

// The name prompt of each action and whether all is offered.
struct ActionRow {
  std::int32_t keyword;
  int prompt;
  bool all;
};
// Text 15816 serves the last four rows as name prompt and is also the value prompt in
// change_line_type, change_scale and change_width, so a new wording must fit both questions.
constexpr ActionRow kActions[] = {
    {kNew, 15808, false},    {kSet, 15809, false},     {kLayerOn, 15810, true},       {kLayerOff, 15811, true},
    {kLock, 15812, true},    {kUnlock, 15813, true},   {kDelete, 15814, false},  {kMake, 15815, false},
    {kColour, 15816, false}, {kLineType, 15816, false}, {kScale, 15816, false}, {kWidth, 15816, false},
};

// What one run of the command did, for its ending.
struct Run {
  bool saved = false;    // undo data was saved
  bool redraw = false;   // visibility or colour changed
  bool touched = false;  // the table changed (or was asked about by name)
};

// Callers run this before they write to the record, so that the old values are the ones noted. The
// saved flag is what makes run_command commit the step instead of cancelling it.
void save_record(Run& run, int index) {
  layer_undo_note_change(index);
  run.saved = true;
}

void save_defaults(Run& run) {
  undo_save_object_data(14, nullptr);
  run.saved = true;
}

// The layer's settings become the current object defaults; an off or deleted
// layer is switched on and kept (its record written without an undo record).
void make_current(Run& run, int index) {
  LAYER_RECORD* r = layer_at(&layer_table, index);
  // Choosing the layer that is already current saves nothing, so it leaves no undo entry.
  if (!r || layer_current() == index) return;
  save_defaults(run);
  ENT_DEFAULTS& d = scene_state.ent_defaults;
  d.layer = std::uint8_t(index);
  d.colour = r->colour;
  d.line_type = r->line_type;
  // The names cross over here: a record's weight is the line width in tenths, and its width is the
  // line-type scale.
  d.line_width = r->weight;
  d.line_scale = r->width;
  if (r->state == 1 || r->skip) {
    r->state = 0;
    r->skip = 0;
    run.redraw = true;
  }
}

// A new layer of the current defaults; its index, or -1 (already shown).
int create_layer(Run& run, const char* name) {
  const int before = layer_table.count;
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  const int index = layer_add(name, d.colour, d.line_type, d.line_scale, d.line_width);
  // The append is noted only when the table really grew. An index that comes back with the count
  // unchanged is passed on without an undo entry.
  if (index >= 0 && layer_table.count > before) {
    layer_undo_note_append(index);
    run.saved = true;
  }
  return index;
}

// The line of one layer as the listing shows it, cut to its room.
std::string listing_line(int index, const LAYER_RECORD& r) {
  char scale[32];
  // to_chars writes no terminator, so one byte of the buffer is held back for the zero set at the
  // returned end.
  const auto end = std::to_chars(scale, scale + sizeof scale - 1, r.width).ptr;
  *end = '\0';
  // The type is kept in two bytes, low byte first: line_type 5 with reserved 1 is listed as 5 +
  // 256 = 261.
  const unsigned line_type = unsigned(r.line_type) | unsigned(r.reserved) << 8;
  // txt_load shares one buffer: each text is taken before the next is loaded.
  std::string line = std::to_string(index);
  const auto add = [&line](int label, const std::string& value) { line += txt_load(label), line += value; };
  add(13735, r.name);
  add(13736, std::to_string(r.colour));
  add(13737, std::to_string(line_type));
  add(13738, scale);
  add(13739, std::to_string(r.weight));
  add(r.state == 0 ? 13741 : 13740, "");
  add(r.lock == 0 ? 13743 : 13742, "");
  if (line.size() > std::size_t(LAYERS_LIST_LINE_MAX)) line.resize(LAYERS_LIST_LINE_MAX);
  return line;
}

void list_layers() {
  for (int i = 0; i < layer_table.count; ++i)
    if (const LAYER_RECORD* r = layer_at(&layer_table, i)) msg_show(kMsgListLine, listing_line(i, *r).c_str(), 1);
}

// The all variant of on, off, lock and unlock: 3, touched when a layer changed.
int apply_to_all(Run& run, std::int32_t action) {
  const int current = layer_current();
  for (int i = 0; i < layer_table.count; ++i) {
    LAYER_RECORD* r = layer_at(&layer_table, i);
    if (!r || r->skip) continue;
    std::int32_t* field = nullptr;
    std::int32_t wanted = 0;
    switch (action) {
      case kLayerOn: field = &r->state, wanted = 0; break;
      case kLayerOff: field = i == current ? nullptr : &r->state, wanted = 1; break;
      case kLock: field = i == current ? nullptr : &r->lock, wanted = 1; break;
      case kUnlock: field = &r->lock, wanted = 0; break;
      default: break;
    }
    // Compares as on or off, not by exact value: any nonzero word already counts as set. Layers
    // that need no change get no undo record.
    if (!field || (*field != 0) == (wanted != 0)) continue;
    save_record(run, i);
    *field = wanted;
    run.touched = true;
    if (action == kLayerOn || action == kLayerOff) run.redraw = true;
  }
  return 3;
}

// Sets a flag word of a named layer to the wanted value; 2 when refused.
int set_flag(Run& run, int index, const char* name, std::int32_t action) {
  LAYER_RECORD* r = layer_at(&layer_table, index);
  const bool visibility = action == kLayerOn || action == kLayerOff;
  const std::int32_t wanted = action == kLayerOff || action == kLock ? 1 : 0;
  // Only off and lock have a wanted value of 1, so switching on or unlocking the current layer
  // always passes this test.
  if (wanted && index == layer_current()) {
    msg_show(visibility ? kMsgOffCurrent : kMsgLockCurrent, name, 0);
    return 2;
  }
  std::int32_t& field = visibility ? r->state : r->lock;
  // A flag that already has the wanted setting still answers 3, but saves no record and asks for
  // no redraw.
  if ((field != 0) != (wanted != 0)) {
    save_record(run, index);
    field = wanted;
    if (visibility) run.redraw = true;
  }
  return 3;
}

int change_colour(Run& run, int index) {
  LAYER_RECORD* r = layer_at(&layer_table, index);
  int colour = r->colour;
  const int a = req_ask_int(1, nullptr, nullptr, &colour, txt_load(kColourPrompt), &layer_color_answer_check, 0,
                            nullptr);
  // A prompt that ends with anything but 3 returns before save_record, so a broken-off question
  // leaves the layer and the undo step as they were.
  if (a != 3) return a;
  save_record(run, index);
  // Looked up again, so that the write does not rely on the pointer taken before the prompt ran.
  r = layer_at(&layer_table, index);
  r->colour = std::uint8_t(colour);
  // The views need a redraw only if the layer carries this flag; otherwise the new colour is just
  // stored.
  if (r->flags & LAYER_BY_COLOUR) run.redraw = true;
  return 3;
}

int change_line_type(Run& run, int index) {
  LAYER_RECORD* r = layer_at(&layer_table, index);
  int value = int(r->line_type) | int(r->reserved) << 8;
  // 255 stands for "by layer" on objects: a layer's own type stays below it.
  const int a = req_ask_int(1, nullptr, nullptr, &value, txt_load(15816), &chk_0_254, 0, nullptr);
  if (a != 3) return a;
  save_record(run, index);
  r = layer_at(&layer_table, index);
  r->line_type = std::uint8_t(value);
  // The accepted value fits in the low byte, so the high byte must be cleared. An old 261 changed
  // to 7 would otherwise read back as 7 + 256 = 263.
  r->reserved = 0;
  return 3;
}

int change_scale(Run& run, int index) {
  double value = layer_at(&layer_table, index)->width;
  const int a = req_ask_double(0, nullptr, nullptr, &value, txt_load(15816), nullptr);
  if (a != 3) return a;
  save_record(run, index);
  // The sign is dropped: a typed -2 is stored as 2. Zero is kept as typed.
  layer_at(&layer_table, index)->width = std::fabs(value);
  return 3;
}

// The width is shown and typed in tenths' units: the byte / 10.
int change_width(Run& run, int index) {
  double value = layer_at(&layer_table, index)->weight / 10.0;
  const int a = req_ask_double(0, nullptr, nullptr, &value, txt_load(15816), nullptr);
  if (a != 3) return a;
  // Rounds to whole tenths, then limits to what a byte holds: 0.34 gives 3.4 and is stored as 3,
  // while 30 gives 300 and is stored as 255, shown next time as 25.5. A negative width becomes 0.
  const double tenths = std::round(value * 10);
  save_record(run, index);
  layer_at(&layer_table, index)->weight = std::uint8_t(tenths < 0 ? 0 : tenths > 255 ? 255 : tenths);
  return 3;
}

int delete_layer(Run& run, int index, const char* name) {
  // Tested before the use check, so layer 0 and the current layer get the plain refusal even when
  // objects lie on them.
  if (index == 0 || index == layer_current()) {
    msg_show(kMsgDeleteRefused, name, 0);
    return 2;
  }
  if (scene_layer_used(index)) {
    msg_show(kMsgInUse, name, 0);
    return 2;
  }
  save_record(run, index);
  // Deleting only marks the record. It keeps its place in the table, so the indexes of the layers
  // after it do not shift, and make_current can bring it back by clearing the mark.
  layer_at(&layer_table, index)->skip = 1;
  return 3;
}

// One action on a named layer; 3 done, 2 refused, else the prompt's result.
int act_on_layer(Run& run, std::int32_t action, int index, const char* name) {
  // Must come before the unknown-name test below, since a new layer's name normally gives index
  // -1.
  if (action == kNew) return create_layer(run, name) >= 0 ? 3 : 2;
  // With a known name kMake falls through to the switch and acts like kSet; only an unknown name
  // creates a layer first.
  if (action == kMake && index < 0) {
    const int made = create_layer(run, name);
    if (made < 0) return 2;
    make_current(run, made);
    return 3;
  }
  // The change helpers called below use the record without a null test of their own and rely on
  // this check.
  if (index < 0 || !layer_at(&layer_table, index)) {
    msg_show(kMsgUnknown, name, 0);
    return 2;
  }
  switch (action) {
    case kSet:
    case kMake: make_current(run, index); return 3;
    case kLayerOn:
    case kLayerOff:
    case kLock:
    case kUnlock: return set_flag(run, index, name, action);
    case kColour: return change_colour(run, index);
    case kLineType: return change_line_type(run, index);
    case kScale: return change_scale(run, index);
    case kWidth: return change_width(run, index);
    case kDelete: return delete_layer(run, index, name);
    default: return 2;
  }
}

// Null for a keyword without a row. kDone is one: run_command then does nothing more and returns
// the REQ_KEYWORD answer.
const ActionRow* action_row(std::int32_t keyword) {
  for (const ActionRow& row : kActions)
    if (row.keyword == keyword) return &row;
  return nullptr;
}

int dialog_on_enter(Run& run) {
  if (!layers_seams.layers_dialog) {
    msg_show(kMsgMissing, nullptr, 1);
    return 2;
  }
  // Must run before the dialog opens, which expects the in-use flags to be up to date.
  layer_in_use_refresh();
  const int changed = layers_seams.layers_dialog();
  // A negative result means the dialog could not run; 0 means it closed without changes and still
  // counts as done, with no flag set.
  if (changed < 0) return 2;
  // The dialog's undo entries (layer records, appended layers, the
  // defaults) belong to this command's step.
  if (changed) run.saved = true, run.touched = true, run.redraw = true;
  return 3;
}


int prompt_for_layer(int text_id, int* layer, char* name, int allow_all) {
  static const std::int32_t all_list[] = {kAll, kListEnd};
  const LAYER_RECORD* shown = layer_at(&layer_table, *layer);
  char quoted[LAYER_NAME_SIZE + 3];
  // With no layer at the index, as for -1, the offered default is an empty pair of quotes.
  std::snprintf(quoted, sizeof quoted, "\"%.31s\"", shown ? shown->name : "");
  // Paired with the call that passes 0 at the end; a return added in between would leave the two
  // out of balance.
  mac_block_counter(1);
  req_reset();
  req_set_prompt(txt_load(text_id));
  if (allow_all) {
    req_set_option_list(all_list);
    req_set_keyword_list(all_list);
  }
  req_set_flags(allow_all ? kNameFlagsAll : kNameFlags);
  req_set_default_text(quoted);
  int r = req_run();
  req_set_default_text("");
  if (r == REQ_STRING) {
    // The name is cut to its buffer before the search, so a too long name is looked up in its cut
    // form. A name not found still answers 3, with -1 in *layer, which kNew and kMake depend on.
    std::snprintf(name, LAYER_NAME_SIZE, "%s", req_answer_text());
    *layer = layer_find(name);
    r = 3;
  } else if (r == REQ_EMPTY) {
    // An object pointed at names its layer.
    ENT_HEADER* object = nullptr;
    r = inp_pick_object_ex(1, txt_load(text_id), nullptr, &object);
    if (r == 3) {
      const int index = ent_uniform_layer(object);
      // An index without a record becomes -1 with an empty name, so the caller sees the same
      // result as for an unknown name.
      const LAYER_RECORD* found = layer_at(&layer_table, index);
      *layer = found ? index : -1;
      std::snprintf(name, LAYER_NAME_SIZE, "%s", found ? found->name : "");
    }
  }
  mac_block_counter(0);
  return r;
}

int run_command() {
  static const std::int32_t actions[] = {kDone, kMake, kNew, kSet, kLayerOn, kLayerOff, kLock, kUnlock, kColour,
                                         kLineType, kScale, kWidth, kDelete, kList, kListEnd};
  Run run;
  undo_begin_step(CMD_LAYERS);
  int answer = req_ask(actions, actions, txt_load(kActionPrompt), kActionFlags);
  if (answer == REQ_KEYWORD) {
    const std::int32_t action = inp_answer.chosen_id;
    if (action == kList) {
      list_layers();
      answer = 3;
    } else if (const ActionRow* row = action_row(action)) {
      // Only kSet offers a name, that of the current layer; the other actions start from -1.
      int index = action == kSet ? layer_current() : -1;
      char name[LAYER_NAME_SIZE] = "";
      answer = prompt_for_layer(row->prompt, &index, name, row->all ? 1 : 0);
      if (answer == REQ_KEYWORD && inp_answer.chosen_id == kAll) {
        answer = apply_to_all(run, action);
      } else if (answer == 3) {
        answer = act_on_layer(run, action, index, name);
        if (answer == 3) run.touched = true;
      }
    }
  } else if (answer == REQ_EMPTY) {
    answer = dialog_on_enter(run);
  }
  // The step opened above must be closed exactly once on every path, so the helpers return their
  // result here and never end it themselves.
  if (run.saved)
    undo_commit_step();
  else
    undo_cancel_step();
  if (run.touched) {
    title_mark_modified(1);
    if (run.redraw) view_redraw_all(nullptr);
    // The status bar shows the current layer.
    status_items_redraw();
    return 3;
  }
  return answer;
}

}  // namespace layers_cmd

int layer_prompt(int text_id, int* layer, char* name, int allow_all) {
  return layers_cmd::prompt_for_layer(text_id, layer, name, allow_all);
}

int cmd_layers() { return layers_cmd::run_command(); }

void layers_command_set_handlers() {
  cmd_set_handler(CMD_LAYERS, &cmd_layers);
  // A dialog already set is kept. One set after this call simply replaces the function given here.
  if (!layers_seams.layers_dialog)
    layers_seams.layers_dialog = [] {
      int changed = 0;
      return layer_flags_refresh(&changed) ? changed : 0;
    };
}
