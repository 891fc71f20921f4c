/*
 * Supplies text values from a one-line dialog, an editor, a text file or an object's attribute,
 * and edits texts already in the drawing. The installer at the end puts the routines into the
 * shared table text_seams; the editing code calls through that table and tests an entry before
 * using it. Values travel as malloc'd blocks with a stored length, mostly built from a temporary
 * line list that the routine which initialised it also frees. Editing turns such a value into a
 * stored block, checks the layout and swaps the object inside one undo step, opened at the first
 * replacement.
 */
#include "commands/text/text_sources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/text/text_command.h"
#include "commands/text/text_value.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/styles/text_style_dialog.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/teddlg.h"
#include "ui/dialogs/text_dialogs.h"
#include "ui/prompts/fileprompt.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kSrcTextCommand = 151;
constexpr std::int32_t kSrcKwDone = 17002, kSrcKwStyleOn = 17613, kSrcKwStyleOff = 17651;
// The sources offered while a new string is typed. src_new_string branches on these ids; 17610 and
// 17624 both read a file, the latter with oem set.
constexpr std::int32_t kSrcCreationKeywords[] = {17571, 17609, 17610, 17624, 17611, IDLIST_END};
constexpr int kSrcPromptObject = 16178, kSrcPromptAttribute = 16132, kSrcPromptEditor = 16180, kSrcPromptFile = 16181,
              kSrcPromptStyle = 16184, kSrcPromptPickText = 16287, kSrcPromptPickStyle = 16288;
constexpr int kSrcMsgEmpty = 13275, kSrcMsgNoMemory = 13012, kSrcMsgNoValue = 13242;
constexpr int kSrcTextFileKind = 23;

// The file read last; the next file prompt starts from it.
std::string g_src_text_file;

// The list's lines as a new value: 3, 2 (13275 unless quiet) for none, 0
// when memory ran out.
int src_value_of_list(const TXT_LIST* list, char** value, std::int32_t* length, int quiet) {
  // Tested first because text_entity_get_string also returns null for an empty list; after this
  // check a null can only mean that memory ran out.
  if (txtlist_count(list) <= 0) {
    if (!quiet) msg_show(kSrcMsgEmpty, nullptr, 0);
    return 2;
  }
  *value = text_entity_get_string(list, length);
  return *value ? 3 : 0;
}

// Fits txtlist_add to the callback attr_value_list_text takes, with the list as the untyped
// context.
int src_add_line(void* list, const char* text) { return txtlist_add(static_cast<TXT_LIST*>(list), text); }

// One picked object of the types (none: any), keywords offered; 3 with it.
int src_pick_one(int prompt, const int* types, int type_count, const std::int32_t* keywords, ENT_HEADER** out) {
  sel_reset_request();
  if (type_count > 0) {
    bitset_add(&sel_req.allowed_types, omod_table.none);
    for (int k = 0; k < type_count; ++k) bitset_add(&sel_req.allowed_types, types[k]);
  }
  const std::string text = txt_load(prompt);
  int type = 0, picked = 0;
  ENT_HEADER* object = nullptr;
  const int r = inp_pick_object(0, text.c_str(), keywords, keywords, 0, 0, nullptr, &type, &object, &picked);
  *out = object;
  if (object) obj_unhighlight_redraw(object);
  // REQ_LABEL therefore guarantees a non-null object, which text_from_attribute relies on without
  // a test of its own.
  return r == REQ_LABEL && !object ? 0 : r;
}

// The stored value of a text object (std::malloc'd), or null.
char* src_stored_value(const TEXT_REC* t) {
  std::int32_t n = 0;
  std::uint8_t* b = draft_block_copy(t->text, &n);
  if (!b) return nullptr;
  // The block as it is, with a zero behind it in case its own is missing.
  char* s = static_cast<char*>(std::calloc(1, static_cast<std::size_t>(n) + 2));
  // The buffer holds n + 2 zeroed bytes, so behind a 5-byte block two zeros remain.
  if (s) std::memcpy(s, b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

// Puts a copy of the text object with the record in its place in the open step.
int src_replace_text(ENT_HEADER* old, const TEXT_REC& record) {
  // Made before anything is taken out, so a failure here leaves the old object in the scene and in
  // the selection.
  ENT_HEADER* made = ent_create_like(old, OT_TEXT, &record);
  if (!made) return 0;
  if (lst_contains_in_slot(1, &scene_state.scene_selection, old))
    lst_remove_in_slot(1, &scene_state.scene_selection, old);
  lst_remove_in_slot(0, &scene_state.scene_objects, old);
  // The old object is recorded, not freed, because taking the step back needs it. The caller must
  // have begun the step before this call.
  undo_note_removed(old);
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_note_added(made);
  return 1;
}

// A new string for the text: typed over the old one, or when nothing was
// typed the editor (several lines) or the one-line dialog on it.
int src_new_string(TEXT_REC* t, char** value, std::int32_t* length) {
  char* old = src_stored_value(t);
  if (!old) {
    msg_show(kSrcMsgNoMemory, nullptr, 0);
    return 0;
  }
  TXT_LIST list{};
  if (!txtlist_init(&list, 0)) {
    std::free(old);
    msg_show(kSrcMsgNoMemory, nullptr, 0);
    return 0;
  }
  int changed = 0;
  // The leading 0x01 marks the multi-line form, which decides between the editor and the one-line
  // dialog when nothing was typed.
  const bool several = static_cast<unsigned char>(old[0]) == 0x01;
  int r = text_typed_input_given(old, &list, kSrcCreationKeywords, &changed);
  if (r == 3 && changed) {
    r = src_value_of_list(&list, value, length, 0);
  } else if (r == 3) {
    if (several) {
      // Without an editor the result is 2, which text_edit_existing takes as leaving this text
      // alone.
      r = text_seams.editor_dialog ? text_seams.editor_dialog(old, value, length, 0) : 2;
    } else if (text_seams.string_dialog) {
      r = text_seams.string_dialog(t, old, value, length);
    } else {
      // No dialog: the string stays as it is.
      *length = text_value_length(old);
      *value = static_cast<char*>(std::malloc(static_cast<std::size_t>(*length)));
      if (*value) std::memcpy(*value, old, static_cast<std::size_t>(*length));
      r = *value ? 3 : 0;
    }
  } else if (r == 6) {
    // A source chosen at the first line.
    const std::int32_t id = inp_answer.chosen_id;
    // A multi-line value is not passed to the one-line dialog, which copies only up to the first
    // zero: 01 'A' 00 'B' 00 01 would arrive as the mark and "A". The dialog starts without a line
    // instead.
    if (id == 17571 && text_seams.string_dialog) r = text_seams.string_dialog(t, several ? nullptr : old, value, length);
    else if (id == 17609 && text_seams.editor_dialog) r = text_seams.editor_dialog(old, value, length, 0);
    else if ((id == 17610 || id == 17624) && text_seams.from_file) r = text_seams.from_file(id == 17624, value, length);
    else if (id == 17611 && text_seams.from_attribute) r = text_seams.from_attribute(value, length);
    else r = 2;
  }
  // Once the list is set up, every path comes through here, so both temporaries are released once.
  // Other results of the typed input, such as a break, pass through unchanged.
  txtlist_free(&list);
  std::free(old);
  return r;
}

}  // namespace

int text_entity_edit_dialog(const char* given, char** value, std::int32_t* length, int quiet) {
  TXT_LIST list{};
  if (!txtlist_init(&list, 0)) {
    msg_show(kSrcMsgNoMemory, nullptr, 0);
    return 0;
  }
  // A null value skips this and opens the editor on an empty list. Running out of memory has
  // already been reported by text_value_to_list, so only the list is freed here.
  if (given && !text_value_to_list(given, text_value_length(given), &list)) {
    txtlist_free(&list);
    return 0;
  }
  const std::string title = txt_load(kSrcPromptEditor);
  // The editor works on the list itself, so the new lines are read back from it. A result other
  // than 1 counts as a cancel.
  int r = teddlg_run(title.c_str(), TEDDLG_FILL, plat::ui().main_window(), &list) == 1 ? 3 : 2;
  if (r == 3) r = src_value_of_list(&list, value, length, quiet);
  txtlist_free(&list);
  return r;
}

int text_from_file(int oem, char** value, std::int32_t* length) {
  char path[260] = "";
  // The prompt works on a copy, so a cancelled prompt or an unreadable file leaves the remembered
  // name as it was.
  std::snprintf(path, sizeof path, "%s", g_src_text_file.c_str());
  const std::string prompt = txt_load(kSrcPromptFile);
  const char* ext = ftype_ext(kSrcTextFileKind);
  const std::string filter = ftype_filter_build1(0, kSrcTextFileKind, 0);
  const int r = inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, filter.c_str(), ext,
                                        static_cast<const char*>(nullptr));
  if (r != 3) return r;
  TXT_LIST list{};
  if (!txtlist_init(&list, 0)) {
    msg_show(kSrcMsgNoMemory, nullptr, 0);
    return 0;
  }
  BFS stream{};
  int limit = 1;
  const bool opened = bfs_open(&stream, path, 1) != 0;
  const bool read = opened && txtlist_read(&stream, &list, oem ? 1 : 0, &limit);
  if (opened) bfs_close(&stream);
  int result = 0;
  if (read) {
    // A file that reads well but holds no lines is remembered too, although the result is then 2.
    g_src_text_file = path;
    result = src_value_of_list(&list, value, length, 0);
  }
  txtlist_free(&list);
  return result;
}

int text_from_attribute(char** value, std::int32_t* length) {
  ENT_HEADER* object = nullptr;
  int r = src_pick_one(kSrcPromptObject, nullptr, 0, nullptr, &object);
  if (r != REQ_LABEL) return r;
  // Only the attribute name is asked again; the picked object stays the same for the whole loop.
  for (;;) {
    const std::string prompt = txt_load(kSrcPromptAttribute);
    r = req_ask(nullptr, nullptr, prompt.c_str(), REQ_F_STRING);
    if (r != REQ_STRING) return r == REQ_EMPTY ? REQ_DONE : r;
    const std::int32_t definition = blk_find_by_name(req_answer_text());
    // An unknown name and an attribute the object lacks both give 0 here and end in the same
    // message.
    const std::int32_t found = definition ? obj_attr_find(definition, object) : 0;
    if (found) {
      TXT_LIST list{};
      if (!txtlist_init(&list, 0)) {
        msg_show(kSrcMsgNoMemory, nullptr, 0);
        return 0;
      }
      r = attr_value_list_text(definition, found, &src_add_line, &list) ? src_value_of_list(&list, value, length, 0) : 0;
      if (r == 0 && txtlist_count(&list) > 0) msg_show(kSrcMsgNoMemory, nullptr, 0);
      txtlist_free(&list);
      return r;
    }
    msg_show(kSrcMsgNoValue, req_answer_text(), 0);
    if (cmd_check_break()) return 0;
  }
}

int text_string_dialog(TEXT_REC* text, const char* given, char** value, std::int32_t* length) {
  TXTSTRING_RUN run;
  // A line longer than the dialog's buffer is cut to fit.
  if (given) std::snprintf(run.line, sizeof run.line, "%s", given);
  // The sample takes the text's own style, else the drawing's current one; with neither, the run
  // keeps its initial values.
  if (text) {
    run.style = text->style;
    run.font = text->font;
  } else if (drafting_state.draft_info) {
    run.style = drafting_state.draft_info->text_style;
    run.font = drafting_state.draft_info->text_font;
  }
  run.insert_pick = text_seams.insert_pick;
  if (text_seams.style_dialog) {
    run.style_pick = [](TEXT_STYLE* style, std::int32_t* font) {
      std::uint8_t as_current = 0;
      const int r = text_seams.style_dialog(txt_load(kSrcPromptStyle), style, font, &as_current);
      // The chosen style always goes back to the dialog, but becomes the drawing's current style
      // only when the box was checked. The box starts unchecked because as_current starts at 0.
      if (r == 3 && as_current && drafting_state.draft_info) {
        drafting_state.draft_info->text_style = *style;
        drafting_state.draft_info->text_font = *font;
      }
      return r;
    };
  }
  const int r = txtstring_dialog_run(&run);
  if (r <= 0) return 0;
  // Written back before the branches below, so a style chosen here also holds when the user goes
  // on to the editor or to an attribute.
  if (text) {
    text->style = run.style;
    text->font = run.font;
  }
  if (r == TXTSTRING_EDITOR) return text_entity_edit_dialog(run.line, value, length, 0);
  if (r == TXTSTRING_ATTRIBUTE) {
    char* values = nullptr;
    std::int32_t n = 0;
    const int a = text_from_attribute(&values, &n);
    if (a != 3) return a;
    const int e = text_entity_edit_dialog(values, value, length, 0);
    // The editor builds a value of its own, so the attribute's text is freed whatever the editor
    // returned.
    std::free(values);
    return e;
  }
  if (!run.line[0]) {
    msg_show(kSrcMsgEmpty, nullptr, 0);
    return 2;
  }
  *length = static_cast<std::int32_t>(std::strlen(run.line)) + 1;
  *value = static_cast<char*>(std::malloc(static_cast<std::size_t>(*length)));
  if (!*value) {
    msg_show(kSrcMsgNoMemory, nullptr, 0);
    return 0;
  }
  // The length counts the closing zero: "AB" gives 3, and the copy needs no terminator added.
  std::memcpy(*value, run.line, static_cast<std::size_t>(*length));
  return 3;
}

int text_snap_dialog(int* anchor) { return txtsnap_dialog_run(anchor) == 3 ? 3 : 2; }

int text_edit_existing() {
  // any means that at least one text was replaced and the undo step is open; each exit below has
  // to commit or cancel the step when it is set.
  bool style_mode = false, style_asked = false, any = false;
  TEXT_STYLE style{};
  std::int32_t font = 0;
  for (;;) {
    // Rebuilt on each pass: the ending keyword is negated until a text has been replaced, and only
    // the style keyword that switches the mode is listed.
    const std::int32_t keywords[] = {any ? kSrcKwDone : -kSrcKwDone, style_mode ? kSrcKwStyleOff : kSrcKwStyleOn, IDLIST_END};
    static constexpr int kTypes[] = {OT_TEXT};
    ENT_HEADER* object = nullptr;
    const int r = src_pick_one(style_mode ? kSrcPromptPickStyle : kSrcPromptPickText, kTypes, 1, keywords, &object);
    if (r == REQ_KEYWORD && inp_answer.chosen_id != kSrcKwDone) {
      style_mode = inp_answer.chosen_id == kSrcKwStyleOn;
      continue;
    }
    if (r != REQ_LABEL || !object || object->type != OT_TEXT) {
      const bool ended = r == REQ_DONE || r == REQ_EMPTY || r == REQ_KEYWORD;
      if (any && ended) {
        undo_commit_step();
        return 3;
      }
      // A break or failure takes back every replacement made so far, since they share one step.
      if (any) undo_cancel_step();
      return ended ? REQ_DONE : r;
    }
    // Changes go into a copy of the record, so each continue below leaves the picked text
    // untouched.
    TEXT_REC t = *ent_data_as<TEXT_REC>(object);
    char* value = nullptr;
    std::int32_t length = 0;
    if (style_mode) {
      if (!style_asked) {
        // Shown once: every text picked in this mode takes the style chosen.
        style = drafting_state.draft_info ? drafting_state.draft_info->text_style : t.style;
        font = drafting_state.draft_info ? drafting_state.draft_info->text_font : t.font;
        std::uint8_t as_current = 0;
        // A cancel leaves style_asked false, so the next pick asks again. With no dialog installed
        // the preset style is applied directly.
        if (text_seams.style_dialog &&
            text_seams.style_dialog(txt_load(kSrcPromptStyle), &style, &font, &as_current) != 3)
          continue;
        style_asked = true;
      }
      t.style = style;
      t.font = font;
    } else {
      const int s = src_new_string(&t, &value, &length);
      if (s == 2) continue;  // an empty text or a cancelled dialog: this text stays
      if (s != 3) {
        std::free(value);
        if (any) undo_cancel_step();
        return s;
      }
      // The value is freed right after this, so from here on the string is reached only through
      // its block number.
      const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, value, length);
      std::free(value);
      if (!block) {
        if (any) undo_cancel_step();
        return 0;
      }
      // The old string stays in the store: taking the step back brings the old text to it.
      t.text = block;
    }
    if (text_layout_check(&t) != 3) {
      // No object refers to the new block yet, so it is taken out of the store again. Style mode
      // made no block; its record still names the old string, which must stay.
      if (!style_mode) draft_list_remove(DRAFT_LIST_TEXTS, t.text);
      continue;
    }
    // Opened only when a replacement is certain to be tried, so cancelled picks leave no empty
    // step behind.
    if (!any) undo_begin_step(kSrcTextCommand);
    if (!src_replace_text(object, t)) {
      if (!style_mode) draft_list_remove(DRAFT_LIST_TEXTS, t.text);
      undo_cancel_step();
      return 0;
    }
    any = true;
  }
}

// Has to run before texts are edited: with the table empty, src_new_string can only take typed
// lines or keep a plain string. insert_pick is not set here.
void text_sources_install() {
  text_seams.string_dialog = text_string_dialog;
  text_seams.from_file = text_from_file;
  text_seams.from_attribute = text_from_attribute;
  text_seams.editor_dialog = text_entity_edit_dialog;
  text_seams.edit_existing = text_edit_existing;
  text_seams.snap_dialog = text_snap_dialog;
  text_seams.style_dialog = text_style_dialog;
}
