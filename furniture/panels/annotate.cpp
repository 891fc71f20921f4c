/*
 * Provides the commands that put a position number, a count or a note on a picked object. These
 * three go through pick_unit, which sets up a selection request, lets a resolver turn the picked
 * part into the object meant, and puts the old request back; the Ask routines or EditNote then
 * store the attribute. Result codes steer the loops: 3 is success, 6 a chosen option, and other
 * answers end the command. The note editor, the object tree and the panel information are reached
 * through slots that may be empty, in which case a message is shown. annotate_state keeps the two
 * switches from one command to the next.
 */
#include "furniture/panels/annotate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/attributes/attr_commands.h"
#include "core/app/app_state.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_hints.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

AnnotateState annotate_state;

namespace {

constexpr std::int32_t kCmdOrdPosition = 7071, kCmdOrdComment = 7056, kCmdOrdCount = 7074, kCmdObInfo = 7078,
                       kCmdObjDisplay = 7061;
constexpr std::int32_t kOptAutoPosition = 28657, kOptFixPosition = 28659;
constexpr std::int32_t kOptWhole = 17404, kOptTree = 17408, kOptAllScene = 17456;
constexpr int kAskText = 29483;      // 0 the number (with its letter), 1 the count
constexpr int kPositionText = 29466;  // 1 the check of all numbers, 2 the fix question
constexpr int kPickText = 28803;
constexpr int kPanelPickText = 28756;
constexpr std::size_t kTooltipMax = 3000;
const char kNoteRule[] = "-----------------------";

// The registered definition comes first and the search by name is the fallback; the result can
// still be 0, which read_note takes as no note.
std::int32_t note_definition() { return furn_attrs[FA_PrimM] ? furn_attrs[FA_PrimM] : blk_find_by_name("PrimM"); }

// The note as stored: whether the object has one, whether it is a list of
// lines, the raw value and its lines.
struct Note {
  bool present = false;
  bool lines_form = false;
  std::string stored;
  std::vector<std::string> lines;
};

Note read_note(const ENT_HEADER* object) {
  Note note;
  const std::int32_t definition = note_definition();
  if (!definition || !object) return note;
  // The buffer is zeroed and two bytes over the limit, so a value of full length still has zeros
  // behind it.
  std::vector<char> buffer(ATTR_VALUE_MAX + 2, '\0');
  if (!obj_get_attr(definition, object, buffer.data())) return note;
  note.present = true;
  const ATTR_DEF* d = blk_lookup(definition);
  const int type = d ? static_cast<int>(d->type) : static_cast<int>(ATTR_TEXT);
  // A number or yes/no attribute counts as present but carries no text, so EditNote refuses it and
  // the tooltip adds nothing.
  if (type == ATTR_NUMBER || type == ATTR_YESNO) return note;
  if (buffer[0] != '\x01') {
    note.stored = buffer.data();
    return note;
  }
  note.lines_form = true;
  std::size_t i = 1;
  // A list is a 0x01 byte, lines each closed by a zero, and a final 0x01. For the lines "ab" and
  // "c" the index goes 1, 4, 6, where the closing mark stands, and stored keeps all 7 bytes, inner
  // zeros included.
  while (i < buffer.size() && buffer[i] != '\x01') {
    const std::string line = buffer.data() + i;
    note.lines.push_back(line);
    i += line.size() + 1;
  }
  note.stored.assign(buffer.data(), std::min(i + 1, buffer.size()));
  return note;
}

// The position letter of an object: standing or hanging furniture, the long
// element's kind 0..8, "А" for other products, a blank otherwise.
char letter_of(const ENT_HEADER* object) {
  switch (GetObjType(object)) {
    case 0: return PositionLetter(GetPlaceTypeAttr(object) == 1 ? 0 : 1);
    case 1: {
      const int kind = GetLongsType(object);
      // Indexes 0 and 1 are taken by the two furniture letters, so long kinds are shifted by two:
      // kind 0 uses 2 and kind 8 uses 10.
      return kind >= 0 && kind <= 8 ? PositionLetter(kind + 2) : ' ';
    }
    case 4: return PositionLetter(-1);
    default: return ' ';
  }
}

int ask_number(ENT_HEADER* object, int attr, const std::string& prompt) {
  double current = 0;
  furn_attr_number(object, attr, &current);
  // The stored number is cut to a whole one for the prompt: 12.7 offers 12, while a missing or
  // negative value offers 0.
  int value = current > 0 ? static_cast<int>(current) : 0;
  const int r = req_ask_int(0, nullptr, nullptr, &value, prompt.c_str(), &chk_non_negative, 0, nullptr);
  // Any answer but 3 is passed on untouched so the caller can tell a cancel from a failed write,
  // which gives 0.
  if (r != 3) return r;
  return furn_attr_set_number(object, attr, value) ? 3 : 0;
}

// The owner the pick chain reaches and its kind.
ENT_HEADER* unit_of(ENT_HEADER* picked, int* kind) {
  ENT_HEADER* owner = FurnitureRootFilter(picked);
  *kind = owner ? GetObjType(owner) : -1;
  return owner;
}

// One pick with the resolver and the hover text; the options are offered as
// keywords too. The request is put back as it was.
int pick_unit(const char* prompt, const std::int32_t* options, SelRootFinderFn resolver, SelPickFilterFn hover,
              ENT_HEADER** picked) {
  // The picks run inside a selection request set up elsewhere, so it is saved whole and restored
  // before the result is looked at.
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.root_finder = resolver;
  if (hover) sel_set_pick_filter(hover);
  int type = 0, clicked = 0;
  *picked = nullptr;
  const int r = inp_pick_object_same_list(0, prompt, options, 0, 0, nullptr, &type, picked, &clicked);
  sel_request_restore(&saved);
  // A typed object is not resolved by the view pick.
  if (r == 3 && *picked) *picked = resolver(*picked);
  return r;
}

// An empty answer at a repeated pick is the normal end of the command.
int finished(int r) { return r == REQ_DONE || r == REQ_EMPTY ? 3 : r; }

int say_missing() {
  msg_show(5367, nullptr, 0);
  return 0;
}

int draw_tooltip(int x, int y, const std::string& text) {
  // The text is moved off the cursor by half the pick aperture and 3 more: an aperture of 10
  // shifts it by 8 both ways.
  const int h = inp_pick_aperture() / 2 + 3;
  view_draw_text_current(x + h, y + h, 0, 10, text.c_str());
  return 1;
}

ENT_HEADER* first_of(void* objects, int count) {
  return objects && count > 0 ? static_cast<ENT_HEADER* const*>(objects)[0] : nullptr;
}

std::string summary_of(ENT_HEADER* object) {
  std::vector<char> text(kTooltipMax, '\0');
  ENT_HEADER* one[1] = {object};
  if (!ObjectHintText(one, 1, text.data(), static_cast<int>(text.size()))) return std::string();
  return text.data();
}

// Climbs from the part itself through its owners to the nearest object that passes the test; null
// means the part belongs to none.
ENT_HEADER* panel_filter(ENT_HEADER* part) {
  for (ENT_HEADER* e = part; e; e = e->owner)
    if (IsObjBlob61(e)) return e;
  return nullptr;
}

int edit_note_in_tree(int* state, ENT_HEADER* object) { return EditNote(state, object); }
int has_note_marker(ENT_HEADER* object) { return HasNote(object); }

int open_tree(ENT_HEADER* object) {
  if (!furn_elem_seams.notes.objects_tree) return say_missing();
  return furn_elem_seams.notes.objects_tree(object, &has_note_marker, &edit_note_in_tree);
}

}  // namespace

int HasNote(ENT_HEADER* object) { return read_note(object).present ? 1 : 0; }

int AskPosition(ENT_HEADER* object) {
  const std::string letter(1, letter_of(object));
  const std::string prompt = text_format_strings(txt_res_field(kAskText, 0), {letter});
  return ask_number(object, FA_Position, prompt);
}

int AskCount(ENT_HEADER* object) { return ask_number(object, FA_ZUDCount, txt_res_field(kAskText, 1)); }

// The state is written only when the object has changed: 0 for a note removed, 1 for a first note,
// 2 for one replaced. The caller must pass a valid pointer.
int EditNote(int* state, ENT_HEADER* object) {
  const Note note = read_note(object);
  // A note that is not in the list form is left to other means: a message names the attribute and
  // nothing is changed.
  if (note.present && !note.lines_form) {
    const std::string kind = txt_res_field(5851, 3);
    msg_show(13001, text_format_strings(txt_res_field(5933, 3), {"PrimM", kind}).c_str(), 0);
    return 0;
  }
  if (!furn_elem_seams.notes.edit_note) return say_missing();
  char* value = nullptr;
  std::int32_t length = 0;
  // The stored list has zeros inside it, so the editor has to read on to the closing 0x01 and not
  // stop at the first zero. It answers 2 to remove the note and 3 with a new value.
  const int r = furn_elem_seams.notes.edit_note(note.present ? note.stored.c_str() : nullptr, &value, &length);
  int result = r;
  if (r == 2 && note.present) {
    obj_attr_remove(object, note_definition());
    app_state.scene_changed = 1;
    *state = 0;
    result = 3;
  } else if (r == 3 && value) {
    result = obj_set_attr(note_definition(), object, value) ? 3 : 0;
    if (result == 3) {
      app_state.scene_changed = 1;
      *state = note.present ? 2 : 1;
    }
  }
  // The value belongs to this routine once the editor returns, so the editor must allocate it with
  // malloc; null is fine.
  std::free(value);
  return result;
}

ENT_HEADER* PickUnitResolver(ENT_HEADER* picked) {
  int kind = -1;
  ENT_HEADER* owner = unit_of(picked, &kind);
  switch (kind) {
    case 0: {
      const int place = GetPlaceTypeAttr(owner);
      return place == 0 || place == 1 ? owner : nullptr;
    }
    case 1:
    case 4: return owner;
    case 2:
      // Inside an object of kind 2 the climb starts again from the picked part, so a long element
      // in it is chosen rather than the whole; other parts of it are rejected.
      for (ENT_HEADER* e = picked; e; e = e->owner)
        if (GetObjType(e) == 1) return e;
      return nullptr;
    default: return nullptr;
  }
}

// Accepts every known kind except 2, and, unlike PickUnitResolver, takes kind 0 whatever its place
// type.
ENT_HEADER* PickUnitOrSetResolver(ENT_HEADER* picked) {
  int kind = -1;
  ENT_HEADER* owner = unit_of(picked, &kind);
  return kind == -1 || kind == 2 ? nullptr : owner;
}

ENT_HEADER* PickAnyResolver(ENT_HEADER* picked) {
  int kind = -1;
  ENT_HEADER* owner = unit_of(picked, &kind);
  return kind == -1 ? nullptr : owner;
}

std::string NoteTooltipText(ENT_HEADER* object) {
  std::string text = summary_of(object);
  const Note note = read_note(object);
  if (note.lines_form) {
    text += kNoteRule;
    for (const std::string& line : note.lines) text += "\r\n" + line;
  } else if (!note.stored.empty()) {
    text += std::string("\r\n") + kNoteRule + "\r\n" + note.stored;
  }
  // The text is cut to 2999 bytes before the last line break is added, so the result can reach
  // 3001.
  if (text.size() > kTooltipMax - 1) text.resize(kTooltipMax - 1);
  return text + "\r\n";
}

std::string CountTooltipText(ENT_HEADER* object) {
  std::string text = summary_of(object);
  double count = 0;
  // A missing, zero or negative count adds no line; a count of 2 is shown as "2.000".
  if (furn_attr_number(object, FA_ZUDCount, &count) && count > 0) {
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", count);
    text += std::string(txt_load(29048)) + ": " + number;
  }
  return text + "\r\n";
}

// Only the first object under the cursor is described; with none, 1 is returned and nothing is
// drawn.
int NoteTooltip(int x, int y, void* objects, int count) {
  ENT_HEADER* first = first_of(objects, count);
  return first ? draw_tooltip(x, y, NoteTooltipText(first)) : 1;
}

int CountTooltip(int x, int y, void* objects, int count) {
  ENT_HEADER* first = first_of(objects, count);
  return first ? draw_tooltip(x, y, CountTooltipText(first)) : 1;
}

int CmdOrdPosition() {
  static const std::int32_t options[] = {kOptAutoPosition, kOptFixPosition, IDLIST_END};
  const std::string prompt = txt_res_field(kPickText, 1);
  int r = 0;
  for (;;) {
    // The mark is set again on every turn because the question below may have changed the switch;
    // it is cleared once the loop ends.
    keyword_set_checked(kOptFixPosition, annotate_state.fix_position);
    ENT_HEADER* picked = nullptr;
    r = pick_unit(prompt.c_str(), options, &PickUnitResolver, nullptr, &picked);
    if (r == 6 && inp_answer.chosen_id == kOptAutoPosition) {
      msg_show(13001, txt_res_field(kPositionText, 1), 2);
      CheckAllPositionNumbers(0);
      continue;
    }
    if (r == 6 && inp_answer.chosen_id == kOptFixPosition) {
      // The question works on a copy, so the switch keeps its value unless the answer is confirmed
      // with 3.
      int fix = annotate_state.fix_position;
      const std::string question = txt_res_field(kPositionText, 2);
      if (req_ask_yes_no(&fix, question.c_str(), 0, 0, 0, nullptr, 0) == 3) annotate_state.fix_position = fix ? 1 : 0;
      continue;
    }
    if (r != 3) break;
    if (!picked) continue;
    r = AskPosition(picked);
    if (r != 3) break;
  }
  keyword_set_checked(kOptFixPosition, 0);
  return finished(r);
}

// Options and rejected picks keep the loop going, but the first accepted object ends the command,
// with the tree or with the note editor according to the mode.
int CmdOrdComment() {
  static const std::int32_t options[] = {kOptWhole, kOptTree, kOptAllScene, IDLIST_END};
  const std::string prompt = txt_res_field(kPickText, 1);
  for (;;) {
    keyword_set_checked(kOptWhole, !annotate_state.tree_mode);
    keyword_set_checked(kOptTree, annotate_state.tree_mode);
    ENT_HEADER* picked = nullptr;
    const int r = pick_unit(prompt.c_str(), options, &PickUnitOrSetResolver, &NoteTooltip, &picked);
    if (r == 6) {
      if (inp_answer.chosen_id == kOptWhole || inp_answer.chosen_id == kOptTree)
        annotate_state.tree_mode = inp_answer.chosen_id == kOptTree;
      else if (inp_answer.chosen_id == kOptAllScene)
        open_tree(nullptr);
      continue;
    }
    if (r != 3) return r;
    if (!picked) continue;
    if (annotate_state.tree_mode) return open_tree(picked);
    int state = 0;
    return EditNote(&state, picked);
  }
}

int CmdOrdCount() {
  const std::string prompt = txt_res_field(kPickText, 1);
  for (;;) {
    ENT_HEADER* picked = nullptr;
    const int r = pick_unit(prompt.c_str(), nullptr, &PickAnyResolver, &CountTooltip, &picked);
    if (r != 3) return finished(r);
    if (!picked) continue;
    // After each stored count the next object is asked for; a number that is cancelled or not
    // stored ends the command with that code.
    const int asked = AskCount(picked);
    if (asked != 3) return asked;
  }
}

int CmdObInfo() {
  // The slot is tested before the selection, so the user is not asked to pick panels that nothing
  // could describe.
  if (!furn_elem_seams.notes.panel_info) return say_missing();
  sel_reset_request();
  sel_req.root_finder = &panel_filter;
  const int r = inp_select_objects_default(txt_res_field(kPanelPickText, 3));
  if (r != 3) return r;
  return furn_elem_seams.notes.panel_info(&scene_state.scene_selection);
}

int CmdObjDisplay() {
  msg_show(13001, "Не реализовано", 0);
  return 0;
}

// The slots are looked up when a command runs, so they may be filled before or after this call.
void annotate_install() {
  cmd_set_handler(kCmdOrdPosition, &CmdOrdPosition);
  cmd_set_handler(kCmdOrdComment, &CmdOrdComment);
  cmd_set_handler(kCmdOrdCount, &CmdOrdCount);
  cmd_set_handler(kCmdObInfo, &CmdObInfo);
  cmd_set_handler(kCmdObjDisplay, &CmdObjDisplay);
}
