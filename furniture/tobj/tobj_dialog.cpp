/*
 * Shows parameter tables in the record dialog and writes confirmed answers back. A table row
 * becomes a TObjParamItem that holds its own caption, value and list texts; the dialog's fields
 * then point into those items, so the dialog edits the items and the table's cells stay as they
 * were until the user confirms. TObjParamDialog does this for a product's rows through
 * tobj_param_items and tobj_param_copy_back, and publishes rows and items for the list callbacks
 * while the dialog runs. TObjSetParamDialog does it for the set held in tobj_state, without source
 * marks or callbacks.
 */
#include "furniture/tobj/tobj_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"

const TObjParamRows* tobj_dialog_rows = nullptr;
std::vector<TObjParamItem>* tobj_dialog_items = nullptr;
TOBJ_DIALOG_SEAMS tobj_dialog_seams;

namespace {

constexpr int kTxtParamDialog = 4300;  // 0 caption, 1 code+name, 2 prompt+name, 3 name, 4 prompt or name
constexpr int kTxtSetDialog = 5849;    // 0 caption, 1 title line
// Indexed by an item's kind: 7 for a list, 5 for a number, 0 for yes/no. A plain text shares kind
// 0 with the lists and takes twice the first entry, 14, which is how pd_fields tells the two
// apart.
constexpr std::uint8_t kControls[3] = {7, 5, 0};

// Cuts a text that is too long to size - 1 characters and still terminates it; a null text becomes
// empty.
void pd_copy_text(char* out, std::size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// User level 0 sees the parameter's name beside its prompt, other levels the prompt alone.
std::string pd_caption(const char* prompt, const char* name) {
  return tobj_user_level() == 0 ? plat::c_format(txt_res_field(kTxtParamDialog, 2), prompt, name)
                                : plat::c_format(txt_res_field(kTxtParamDialog, 4), prompt);
}

// One item's kind, control and values by type; false after 5806 or without
// the value lists.
bool pd_fill_by_type(TObjParamItem* it, int type, const void* cell, bool list_empty) {
  it->type = type;
  if (type == 1 || type == 7 || type == 8 || type == 3) {
    it->kind = type == 3 ? 2 : 1;
    it->control = kControls[it->kind];
    // A row without a cell starts at 0; the caller's undetermined flag is what tells this from a
    // real 0.
    it->current = it->initial = cell ? *static_cast<const double*>(cell) : 0.0;
    return true;
  }
  if (tobj_type_is_text(type)) {
    it->kind = 0;
    it->control = static_cast<std::uint8_t>(2 * kControls[0]);
    // Limits the text to 256 characters although edited has room for 265.
    char text[257];
    pd_copy_text(text, sizeof text, cell ? static_cast<const char*>(cell) : "");
    pd_copy_text(it->edited, sizeof it->edited, text);
    it->selected = 0;
    return true;
  }
  if (type >= 21) {
    it->kind = 0;
    it->control = kControls[0];
    it->current = it->initial = cell ? *static_cast<const double*>(cell) : 0.0;
    // Stays -1 with an empty edited text when the cell's value matches no entry.
    it->selected = -1;
    int n = 0;
    std::int32_t* values = nullptr;
    char** texts = nullptr;
    if (!TObjGetStoredParams(type, &n, &values, &texts)) return false;
    for (int k = 0; k < n; ++k) {
      // With list_empty the entries are dropped but their texts still have to be freed here.
      if (!list_empty) {
        it->list_texts.emplace_back(texts[k] ? texts[k] : "");
        it->list_values.push_back(values[k]);
      }
      std::free(texts[k]);
    }
    std::free(texts);
    std::free(values);
    // The first equal value wins and the position is 1-based: with values 10, 20, 30 and a cell of
    // 20, selected becomes 2 and edited the second text.
    for (std::size_t k = 0; k < it->list_values.size(); ++k) {
      if (it->list_values[k] != it->current) continue;
      it->selected = static_cast<std::int32_t>(k + 1);
      pd_copy_text(it->edited, sizeof it->edited, it->list_texts[k].c_str());
      break;
    }
    return true;
  }
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(5806), type).c_str(), 0);
  return false;
}

// The record dialog's rows over the items (the items own every buffer).
struct PdRun {
  // The fields hold raw pointers into the items and into lists, so neither may be resized between
  // pd_fields and the end of the dialog.
  std::vector<FIELDDLG_ITEM> fields;
  std::vector<std::vector<const char*>> lists;
};

void pd_fields(std::vector<TObjParamItem>& items, PdRun* run) {
  run->fields.assign(items.size(), FIELDDLG_ITEM{});
  run->lists.assign(items.size(), {});
  for (std::size_t i = 0; i < items.size(); ++i) {
    TObjParamItem& it = items[i];
    FIELDDLG_ITEM& f = run->fields[i];
    pd_copy_text(f.label, sizeof f.label, it.caption.c_str());
    f.kind = it.kind;
    // Passes on only these bits of the item's flags; the builders' other flags stay with the item.
    f.flags = it.flags & (FIELDDLG_VALUE_OFF | FIELDDLG_HIDDEN | FIELDDLG_SIDE_CHECK | FIELDDLG_SIDE_OFF |
                          FIELDDLG_UNDEFINED | FIELDDLG_NOTIFY | FIELDDLG_DYNAMIC);
    f.side_check = it.mark;
    if (it.kind == 0) {
      if (it.control == kControls[0]) {
        for (const std::string& t : it.list_texts) run->lists[i].push_back(t.c_str());
        // The array of list texts ends with a null pointer, so it needs no separate count.
        run->lists[i].push_back(nullptr);
        f.values = reinterpret_cast<const void* const*>(run->lists[i].data());
        // The dialog gets 0 for "no entry", so the item's -1 is turned into 0.
        f.default_position = it.selected > 0 ? it.selected : 0;
      }
      // Default and result are the same buffer: the answer lands in the item itself, and pd_run
      // need not copy values back.
      f.default_value = it.edited;
      f.result = it.edited;
    } else {
      f.default_value = &it.current;
      f.result = &it.current;
    }
  }
}

int pd_run(const char* caption, const std::string& picture, const std::string& title,
           std::vector<TObjParamItem>& items, FieldDlgChange change, FieldDlgMeasure measure) {
  PdRun run;
  pd_fields(items, &run);
  const char* lines[] = {title.c_str(), nullptr};
  const int r = recdlg_run(nullptr, caption, picture.c_str(), 0, lines, run.fields.data(),
                           static_cast<int>(run.fields.size()), change, measure);
  // Marks and result flags live in the fields, which end with this function, so they are carried
  // over to the items whatever the dialog returned.
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].mark = run.fields[i].side_check;
    items[i].returned = run.fields[i].result_flags;
  }
  return r;
}

// Looks in the first folder and otherwise names the default pictures folder without checking that
// the file is there. No file name gives an empty path.
std::string pd_picture(const char* file, const std::string& first) {
  if (!file || !*file) return {};
  const std::string in_first = first + file;
  if (plat::file_exists(in_first)) return in_first;
  return tobj_default_pictures_folder() + file;
}

// The list entry whose text is the edited text; -1 when none.
int pd_entry(const TObjParamItem& it) {
  // A list's answer comes back as text only, so the entry is found by exact comparison, and the
  // first of two equal texts is taken.
  for (std::size_t k = 0; k < it.list_texts.size(); ++k)
    if (it.list_texts[k] == it.edited) return static_cast<int>(k);
  return -1;
}

// Overwrites an existing cell in place, so its address stays the same; a new cell is allocated
// only where there was none.
void pd_set_number(void** cell, double value) {
  if (!*cell) *cell = tobj_cell_number(value);
  else *static_cast<double*>(*cell) = value;
}

}  // namespace

int tobj_param_items(const TObjParamRows& rows, std::vector<TObjParamItem>* items) {
  // A negative count gives no items, and the loop below then does nothing.
  items->assign(static_cast<std::size_t>(rows.count > 0 ? rows.count : 0), TObjParamItem{});
  const int user = tobj_user_level();
  for (int i = 0; i < rows.count; ++i) {
    TObjParamItem& it = (*items)[static_cast<std::size_t>(i)];
    bool list_empty = false;
    // A negative type asks for a row with an empty list: -21 becomes 21 in the caller's own table,
    // and its mark bit is cleared there too. The sign must go before pd_fill_by_type, which tests
    // positive types. Since the table itself changes, a second call on it would fill the list.
    if (rows.types[i] < 0) {
      rows.types[i] = -rows.types[i];
      if (rows.flags) rows.flags[i] &= ~1;
      list_empty = true;
    }
    const char* name = rows.names[i] ? rows.names[i] : "";
    it.caption = pd_caption(rows.prompts && rows.prompts[i] ? rows.prompts[i] : "", name);
    it.flags = TOBJ_ITEM_EDITS;
    // Level -1 hides the row, and a level below the user's makes value and mark read-only. For
    // user level 2, a row of level 1 is locked and one of level 2 can be edited. Without a levels
    // column each row counts as level 0.
    const int level = rows.levels ? rows.levels[i] : 0;
    if (level == -1) it.flags |= TOBJ_ITEM_HIDDEN;
    else if (level < user) it.flags |= TOBJ_ITEM_READ_ONLY | TOBJ_ITEM_MARK_OFF;
    if (rows.flags) {
      it.flags |= TOBJ_ITEM_MARK;
      it.mark = (rows.flags[i] & 1) ? 1 : 0;
    }
    const void* cell = rows.values ? rows.values[i] : nullptr;
    if (!cell) it.flags |= TOBJ_ITEM_UNDETERMINED;
    // Some row names this one as the parameter it depends on.
    if (rows.dependence_names && TObjFindName(name, rows.dependence_names, rows.count, 0) >= 0)
      it.flags |= TOBJ_ITEM_DEPENDED_ON;
    // A row counts as dependent only with both a nonzero id and a nonempty name.
    if (rows.dependence_ids && rows.dependence_ids[i] && rows.dependence_names && rows.dependence_names[i] &&
        *rows.dependence_names[i])
      it.flags |= TOBJ_ITEM_DEPENDENT;
    if (!pd_fill_by_type(&it, rows.types[i], cell, list_empty)) return 0;
  }
  return 1;
}

// Needs the items built from these same rows, in the same order, and values and changed columns
// that are not null. Only rows whose answer differs are marked in changed.
void tobj_param_copy_back(const TObjParamRows& rows, const std::vector<TObjParamItem>& items) {
  for (int i = 0; i < rows.count; ++i) {
    const TObjParamItem& it = items[static_cast<std::size_t>(i)];
    if (rows.flags && it.mark != (rows.flags[i] & 1)) {
      // The old source bits are cleared before the local one is set, so a newly marked row does
      // not keep its former source.
      if (it.mark) rows.flags[i] = (rows.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_LOCAL;
      rows.changed[i] = 1;
    }
    // A row that had no value and was left undetermined keeps its null cell; without this test it
    // would be given a 0 or an empty text.
    if ((it.flags & TOBJ_ITEM_UNDETERMINED) && (it.returned & FIELDDLG_UNDEFINED)) continue;
    void** cell = &rows.values[i];
    if (it.kind == 1 || it.kind == 2) {
      if (!*cell) *cell = tobj_cell_number(0);
      if (*cell && *static_cast<double*>(*cell) != it.current) {
        *static_cast<double*>(*cell) = it.current;
        rows.changed[i] = 1;
      }
    } else if (tobj_type_is_text(it.type)) {
      if (!*cell) *cell = tobj_text_new("");
      if (*cell && text_cmp_nocase(static_cast<const char*>(*cell), it.edited) != 0) {
        // The copy is made before the old text is freed, so a failed allocation leaves the row
        // with its old value.
        char* copy = tobj_text_new(it.edited);
        if (!copy) continue;
        std::free(*cell);
        *cell = copy;
        rows.changed[i] = 1;
      }
    } else {
      const int k = pd_entry(it);
      // An edited text that is no entry of the list leaves the cell alone.
      if (k < 0) continue;
      const double value = it.list_values[static_cast<std::size_t>(k)];
      if (!*cell || *static_cast<double*>(*cell) != value) {
        pd_set_number(cell, value);
        rows.changed[i] = 1;
      }
    }
  }
}

int TObjParamDialog(std::int32_t product_code, const char* product_name, const char* picture, int count,
                    char* const* names, char* const* prompts, std::int32_t* types, void** values,
                    std::int32_t* flags, const std::int32_t* levels, std::int32_t* changed,
                    const std::int32_t* dependence_ids, char* const* dependence_names) {
  const TObjParamRows rows{count, names, prompts, types, values, flags, levels, changed, dependence_ids,
                           dependence_names};
  std::vector<TObjParamItem> items;
  // Fails before anything is published or shown. The negative types already made positive stay
  // positive, here and after a cancel.
  if (!tobj_param_items(rows, &items)) return 0;
  const char* name = product_name ? product_name : "";
  // Product code 0 shows the name alone; otherwise user level 0 sees code and name, and other
  // levels the name.
  std::string title = product_code == 0 ? plat::c_format(txt_res_field(kTxtParamDialog, 3), name)
                      : tobj_user_level() == 0
                          ? plat::c_format(txt_res_field(kTxtParamDialog, 1), static_cast<int>(product_code), name)
                          : plat::c_format(txt_res_field(kTxtParamDialog, 4), name);
  if (title.size() > 199) title.resize(199);
  // Both pointers lead to locals of this function, so they must be reset as soon as the dialog
  // returns.
  tobj_dialog_rows = &rows;
  tobj_dialog_items = &items;
  const int r = pd_run(txt_res_field(kTxtParamDialog, 0), pd_picture(picture, tobj_pictures_folder()), title, items,
                       tobj_dialog_seams.list_refill, tobj_dialog_seams.list_width);
  tobj_dialog_rows = nullptr;
  tobj_dialog_items = nullptr;
  if (r != 1) return 0;
  tobj_param_copy_back(rows, items);
  return 1;
}

int TObjSetParamDialog() {
  // Nothing to ask counts as confirmed, so the caller can go on.
  if (!tobj_state || tobj_state->set.count == 0) return 1;
  TObjSetParams& set = tobj_state->set;
  std::vector<TObjParamItem> items(static_cast<std::size_t>(set.count));
  for (int i = 0; i < set.count; ++i) {
    TObjParamItem& it = items[static_cast<std::size_t>(i)];
    it.caption = pd_caption(set.prompts[i] ? set.prompts[i] : "", set.names[i] ? set.names[i] : "");
    // Parameters flagged in the set's single column are shown but cannot be edited.
    it.flags = TOBJ_ITEM_EDITS | (set.single && set.single[i] ? TOBJ_ITEM_READ_ONLY : 0u);
    if (!set.values[i]) it.flags |= TOBJ_ITEM_UNDETERMINED;
    if (!pd_fill_by_type(&it, set.types[i], set.values[i], false)) return 0;
  }
  const std::string title = plat::c_format(txt_res_field(kTxtSetDialog, 1), tobj_state->set_name);
  // Pictures of sets are looked for in the default folder only, and the null callbacks mean that
  // no list is refilled.
  const int r = pd_run(txt_res_field(kTxtSetDialog, 0), pd_picture(tobj_state->set_draw, tobj_default_pictures_folder()),
                       title, items, nullptr, nullptr);
  if (r != 1) return 0;
  // Nothing was written to the set before this point, so a cancel leaves it unchanged. Unlike the
  // product's table, a set has no changed column, and answers are stored without comparing them.
  for (int i = 0; i < set.count; ++i) {
    const TObjParamItem& it = items[static_cast<std::size_t>(i)];
    if ((it.flags & TOBJ_ITEM_UNDETERMINED) && (it.returned & FIELDDLG_UNDEFINED)) continue;
    if (it.kind == 1 || it.kind == 2) {
      pd_set_number(&set.values[i], it.current);
    } else if (tobj_type_is_text(it.type)) {
      char* copy = tobj_text_new(it.edited);
      if (!copy) continue;
      std::free(set.values[i]);
      set.values[i] = copy;
    } else if (const int k = pd_entry(it); k >= 0) {
      pd_set_number(&set.values[i], it.list_values[static_cast<std::size_t>(k)]);
    }
  }
  return 1;
}
