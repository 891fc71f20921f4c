#include "commands/drafting/note_commands.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/cons_preview.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/note_leader.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

NOTE_EDIT_SEAMS note_edit_seams;

namespace {
constexpr std::int32_t kNoteCommand = 1087, kNoteEditStep = 1085;
constexpr char kNoteSampleText[] = "1234567890-0987654321";
constexpr std::int32_t kNoteKwDone = 17002, kNoteKwText = 17651, kNoteKwPlace = 17679;
// The prompts and the cancelled text's message (fields of 5823).
constexpr int kNoteTexts = 5823, kNoteFieldTarget = 3, kNoteFieldCancelled = 4, kNoteFieldPlace = 5;
constexpr int kNoteMsgNotAvailable = 5367, kNoteMsgField = 13001;

// The note being dragged: its copy and the box of its text.
struct NoteDrag {
  ENT_HEADER* note = nullptr;
  D_POINT lo{}, hi{};
};
NoteDrag note_drag;

// The placement moved so that its origin lies at the point.
MAT4 note_placed_at(const NOTE_REC& n, const D_POINT& at) {
  MAT4 m = n.placement;
  m.m[3] = at.x;
  m.m[7] = at.y;
  m.m[11] = at.z;
  return m;
}

// A note of the scene: at its top level or a member of an object there.
bool note_in_scene(const ENT_HEADER* object) {
  while (object && object->owner) object = object->owner;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (e == object) return true;
  return false;
}

// The undo kind of a note's whole data. A saved record holds a reference on
// its text block, so the edit that replaces the block cannot free it.
int note_undo_swap(std::int32_t code, ENT_HEADER* object, void* out, const void* value) {
  if (code != NOTE_UNDO_KIND) return 0;
  if (!out) {
    NOTE_REC dropped;
    if (value) {
      std::memcpy(&dropped, value, sizeof dropped);
      draft_text_release(dropped.text);
    }
    return 1;
  }
  if (!object || object->type != OT_NOTE) return 0;
  NOTE_REC current;
  std::memcpy(&current, ent_data(object), sizeof current);
  std::memcpy(out, &current, sizeof current);
  // A swap moves the references with the records; a save adds one.
  if (value)
    std::memcpy(ent_data(object), value, sizeof current);
  else
    draft_text_use(current.text);
  return 1;
}

// A member note takes the copy's data in place: its owner's list keeps it,
// and undo gives the old data back.
void note_replace_member(ENT_HEADER* note, ENT_HEADER* copy) {
  undo_begin_step(kNoteEditStep);
  undo_save_object_data(NOTE_UNDO_KIND, note);
  NOTE_REC edited, old;
  std::memcpy(&edited, ent_data(copy), sizeof edited);
  std::memcpy(&old, ent_data(note), sizeof old);
  std::memcpy(ent_data(note), &edited, sizeof edited);
  // The copy goes with the note's old text block reference.
  std::memcpy(ent_data(copy), &old, sizeof old);
  undo_commit_step();
  obj_set_modified(note);
  ENT_HEADER* root = note;
  while (root->owner) root = root->owner;
  draft_redraw_batch(root);
}

// The text dialog on the copy's text: a new text replaces its block. 0 on a
// break, else 1 with *changed set when the text changed.
int note_edit_text(ENT_HEADER* copy, bool* changed) {
  if (!note_edit_seams.text_dialog) {
    msg_show(kNoteMsgNotAvailable, nullptr, 0);
    return 1;
  }
  auto* n = ent_data_as<NOTE_REC>(copy);
  const std::vector<std::string> lines = draft_text_lines(n->text);
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) text += (k ? "\n" : "") + lines[k];
  const std::string before = text;
  if (note_edit_seams.text_dialog(&text) != 3) {
    const std::string field = txt_res_field(kNoteTexts, kNoteFieldCancelled);
    msg_show(kNoteMsgField, field.c_str(), 0);
    return cmd_check_break() ? 0 : 1;
  }
  if (text == before) return 1;
  // Several lines go in the multi-line form.
  std::string stored;
  if (text.find('\n') == std::string::npos) {
    stored = text;
  } else {
    stored = std::string(1, DRAFT_TEXT_LIST_MARK);
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = text.find('\n', from);
      stored += text.substr(from, at - from) + '\0';
      if (at == std::string::npos) break;
      from = at + 1;
    }
    stored += DRAFT_TEXT_LIST_MARK;
  }
  const auto length = static_cast<std::int32_t>(stored.size() + 1);
  const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, stored.c_str(), length);
  if (block <= 0) return 1;
  draft_text_release(n->text);
  n->text = block;
  n->text_length = length;
  note_update_leader(copy);
  *changed = true;
  return 1;
}

// The copy in the note's place, one undo step.
void note_replace(ENT_HEADER* note, ENT_HEADER* copy) {
  undo_begin_step(kNoteEditStep);
  lst_remove_in_slot(0, &scene_state.scene_objects, note);
  undo_note_removed(note);
  obj_add_to_scene(copy);
  undo_note_added(copy);
  undo_commit_step();
}

}  // namespace

int note_sample_command() {
  const std::int32_t values[6] = {};
  const D_POINT origin{0, 0, 0}, along{1, 0, 0};
  ENT_HEADER* e = obj_new_note(values, kNoteSampleText, static_cast<std::int32_t>(sizeof kNoteSampleText), &origin,
                               &along);
  if (!e) return 0;
  note_update_leader(e);
  undo_begin_step(kNoteCommand);
  obj_add_to_scene(e);
  undo_note_added(e);
  undo_commit_step();
  // Done: a macro goes on with its next line.
  return 3;
}

int note_drag_preview(int x, int y) {
  if (!note_drag.note) return 1;
  D_POINT c;
  cursor_model_point(x, y, &c);
  if (!vec3_is_finite(&c)) return 1;
  const NOTE_REC& n = *ent_data_as<NOTE_REC>(note_drag.note);
  const MAT4 moved = note_placed_at(n, c);
  const D_POINT& lo = note_drag.lo;
  const D_POINT& hi = note_drag.hi;
  const D_POINT corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
  D_POINT world[4];
  for (int k = 0; k < 4; ++k) mat4_xform_point(&moved, &corners[k], &world[k]);
  for (int k = 0; k < 4; ++k)
    if (!draw_line_preview(&world[k], &world[(k + 1) % 4])) return 0;
  const D_POINT target = n.points[0];
  D_POINT attach;
  leader_attach_point(&hi, &lo, &moved, &target, &attach);
  return draw_line_preview(&target, &attach);
}

int note_edit(ENT_HEADER* note) {
  if (!note || note->type != OT_NOTE || !note_in_scene(note)) return 0;
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(note, &copy, 1, nullptr) || !copy) return 0;
  // The note is being edited while its copy takes the changes.
  const std::uint32_t flags = note->flags;
  note->flags |= ENT_HIDDEN;
  const std::int32_t keys[] = {kNoteKwDone, kNoteKwText, kNoteKwPlace, IDLIST_END};
  const std::string target_prompt = txt_res_field(kNoteTexts, kNoteFieldTarget);
  const std::string place_prompt = txt_res_field(kNoteTexts, kNoteFieldPlace);
  bool changed = false;
  int r = 0;
  for (;;) {
    auto* n = ent_data_as<NOTE_REC>(copy);
    const D_POINT target = n->points[0];
    inp_set_last_point(&target);
    r = inp_get_point(0, 1, keys, nullptr, target_prompt.c_str(), nullptr);
    if (r == 3) {
      const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      if (vec3_is_finite(&at) && !vec3_equal_tol(&at, &target, geo_tolerance)) {
        n->points[0] = at;
        note_update_leader(copy);
        changed = true;
      }
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kNoteKwText) {
      if (!note_edit_text(copy, &changed)) {
        r = 0;
        break;
      }
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kNoteKwPlace) {
      note_drag.note = copy;
      if (!note_text_box(copy, &note_drag.lo, &note_drag.hi)) note_drag.lo = note_drag.hi = D_POINT{0, 0, 0};
      const int d = inp_get_point(0, 0, nullptr, nullptr, place_prompt.c_str(), &note_drag_preview);
      note_drag = NoteDrag{};
      if (d == 3) {
        const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
        if (vec3_is_finite(&at)) {
          n->placement = note_placed_at(*n, at);
          note_update_leader(copy);
          changed = true;
        }
        continue;
      }
      if (d == 0) {
        r = 0;
        break;
      }
      continue;
    }
    break;
  }
  note->flags = flags;
  const bool finished = r == REQ_DONE || r == REQ_EMPTY || (r == REQ_KEYWORD && inp_answer.chosen_id == kNoteKwDone);
  if (finished && changed && note->owner) {
    note_replace_member(note, copy);
    obj_destroy(copy, nullptr);
    obj_store_output(note);
  } else if (finished && changed) {
    note_replace(note, copy);
    obj_store_output(copy);
  } else {
    obj_destroy(copy, nullptr);
  }
  return r;
}

void note_commands_set_handlers() {
  cmd_set_handler(kNoteCommand, &note_sample_command);
  undo_kind_add(NOTE_UNDO_KIND, static_cast<std::int32_t>(sizeof(NOTE_REC)), UNDO_REDRAW_ERASE, &note_undo_swap);
}
