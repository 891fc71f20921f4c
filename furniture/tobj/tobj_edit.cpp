/*
 * Reopens an object that was built earlier: its stored description is read, laid over the
 * product's current parameter table, and offered for editing. TestTObj drives this: EdStored reads
 * the arrays, ed_merge builds a new tobj_state->own from the catalogue rows and the stored values,
 * and ed_dialog lets the user change it. TObjRefreshFromSet goes the other way, loading the set
 * named by an object's attribute and then having TObjHarvestStoredValues walk the object tree to
 * put stored values into that set. The functions share tobj_state, so the product or set must be
 * current before values are merged into it.
 */
#include "furniture/tobj/tobj_edit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/window/frame_commands.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_walk.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "ui/dialogs/fielddlg.h"

namespace {

// The arrays a mode-2 read of a description hands over.
struct EdStored {
  // Owns what the read returns and frees it on leaving scope. Code that keeps a cell must put null
  // in its place, as ed_harvest_visit does.
  int count = 0;
  char** names = nullptr;
  std::int32_t* types = nullptr;
  void** values = nullptr;
  std::int32_t* flags = nullptr;
  std::int32_t* std_types = nullptr;
  void** std_values = nullptr;
  std::int32_t* std_flags = nullptr;
  // Cells go before the arrays that hold them. A failed read leaves nothing allocated, so the null
  // pointers make this a no-op.
  ~EdStored() {
    for (int i = 0; i < count; ++i) {
      if (names) std::free(names[i]);
      if (values) std::free(values[i]);
      if (std_values) std::free(std_values[i]);
    }
    std::free(names);
    std::free(types);
    std::free(values);
    std::free(flags);
    std::free(std_types);
    std::free(std_values);
    std::free(std_flags);
  }
  // Mode 2 also puts the product code and calculation stack into the engine and makes the product
  // current, which ed_merge relies on. Prompts are not asked for, since they come from the
  // catalogue.
  int read(ENT_HEADER* object) {
    return TObjReadObjectInfo(object, 2, &count, &names, nullptr, &types, &values, &flags, &std_types, &std_values,
                              &std_flags);
  }
};

// Allocates at least one element, so an empty table still has real columns. The zero fill lets
// tobj_own_free work on a table that was only partly filled.
template <class T>
T* ed_column(int n) {
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

// Null stays null, while an empty text gets a cell of its own.
char* ed_copy(const char* text) { return text ? tobj_text_new(text) : nullptr; }

// Steps 2 to 4: the current rows take the stored values; the own table
// replaced by them. False after the failure was shown.
bool ed_merge(const EdStored& stored) {
  const std::int32_t product = tobj_state->product_code;
  int n = 0;
  char **names = nullptr, **prompts = nullptr, **dependence_names = nullptr, **conditions = nullptr;
  std::int32_t *types = nullptr, *publics = nullptr, *levels = nullptr, *dependence_ids = nullptr,
               *const_index = nullptr;
  void** values = nullptr;
  const bool read = TObjQueryInParams(product, &n, &names, &prompts, &types, &values, &publics, &levels,
                                      &dependence_ids, &dependence_names, &const_index, &conditions, 0) != 0;
  // The own table has no column for these.
  std::free(publics);
  TObjOwnParams own{};
  own.count = n;
  own.names = ed_column<char*>(n);
  own.prompts = ed_column<char*>(n);
  own.types = ed_column<std::int32_t>(n);
  // The queried value array is taken over, not copied, so each row starts with the catalogue's
  // value and keeps it unless a stored one replaces it. The other columns are filled with copies
  // below.
  own.values = values ? values : ed_column<void*>(n);
  own.flags = ed_column<std::int32_t>(n);
  own.levels = ed_column<std::int32_t>(n);
  own.dependence_ids = ed_column<std::int32_t>(n);
  own.dependence_names = ed_column<char*>(n);
  own.const_index = ed_column<std::int32_t>(n);
  own.conditions = ed_column<char*>(n);
  own.std_types = ed_column<std::int32_t>(n);
  own.std_values = ed_column<void*>(n);
  own.std_flags = ed_column<std::int32_t>(n);
  // A failed query skips both loops and goes straight to the cleanup.
  bool ok = read;
  for (int j = 0; ok && j < n; ++j) {
    own.names[j] = ed_copy(names[j]);
    own.prompts[j] = ed_copy(prompts ? prompts[j] : "");
    own.types[j] = types[j];
    own.levels[j] = levels ? levels[j] : 0;
    own.dependence_ids[j] = dependence_ids ? dependence_ids[j] : 0;
    own.dependence_names[j] = ed_copy(dependence_names ? dependence_names[j] : "");
    // Without the column, -1 is stored, because 0 could be taken for an index.
    own.const_index[j] = const_index ? const_index[j] : -1;
    own.conditions[j] = ed_copy(conditions ? conditions[j] : "");
  }
  // Stored rows are matched by name, not by position, so rows may have been added or reordered in
  // the catalogue since the object was built. A catalogue row without a stored one keeps flags 0.
  for (int i = 0; ok && i < stored.count; ++i) {
    const int j = TObjFindName(stored.names[i], own.names, own.count, 0);
    if (j < 0) continue;  // no longer in the catalogue
    std::string reason;
    // A single type mismatch gives up the whole merge, so no half-updated table reaches the state.
    if (!TObjCheckTypeMatch(own.types[j], stored.types[i], own.names[j], nullptr, &reason)) {
      tobj_show_failure(reason.c_str());
      ok = false;
      break;
    }
    own.flags[j] = stored.flags ? stored.flags[i] : 0;
    own.std_types[j] = stored.std_types ? stored.std_types[i] : 0;
    own.std_flags[j] = stored.std_flags ? stored.std_flags[i] : 0;
    if (stored.std_values && stored.std_values[i])
      own.std_values[j] = tobj_cell_copy(stored.std_types[i], stored.std_values[i]);
    // The cell is copied because stored still owns and frees its own.
    if (stored.values[i]) {
      void* cell = tobj_cell_copy(own.types[j], stored.values[i]);
      if (tobj_type_is_text(own.types[j]) != tobj_type_is_text(stored.types[i])) {
        std::free(cell);
        cell = nullptr;
      }
      // No cell, whether from a failed copy or from a text meeting a number, leaves the
      // catalogue's value in the row.
      if (cell) {
        std::free(own.values[j]);
        own.values[j] = cell;
      }
    }
  }
  if (!ok) {
    tobj_own_free(&own);
    return false;
  }
  // The old table is freed only once the new one is complete; after a failure the state still
  // holds the old one. The assignment hands over the pointers, so the local own must not be freed.
  tobj_own_free(&tobj_state->own);
  tobj_state->own = own;
  return true;
}

// The picture of the product: in the current pictures folder, else the default one.
std::string ed_picture() {
  const char* file = tobj_state->product_draw;
  if (!*file) return {};
  const std::string first = tobj_pictures_folder() + file;
  return plat::file_exists(first) ? first : tobj_default_pictures_folder() + file;
}

// The part-list item the dialog's answer takes the place of.
void ed_drop_part_item(const char* name, const std::string& stack) {
  // Runs from the end so that a deletion does not disturb the indexes still to be visited. An item
  // goes only if its name matches and its owner path equals the stack text exactly, so the same
  // parameter under another owner stays.
  for (std::int32_t p = tobj_part_list.count - 1; p >= 0; --p) {
    const auto* item = static_cast<const TObjPartItem*>(barr_at(&tobj_part_list, p));
    if (!item->name || !item->owner || text_cmp_nocase(item->name, name) != 0 || stack != item->owner) continue;
    // The item's texts are freed first, while the array still holds their pointers.
    std::free(item->owner);
    std::free(item->name);
    std::free(item->value);
    std::free(item->std_value);
    barr_delete_at(&tobj_part_list, p);
  }
}

// Steps 5 to 7; 1 confirmed.
int ed_dialog() {
  TObjOwnParams& own = tobj_state->own;
  const int code = tobj_state->product_code;
  if (tobj_state->product_no_edit) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(5938, 0), code, tobj_state->product_name).c_str(), 0);
    return 0;
  }
  const int user = tobj_user_level();
  // These buffers get their full outer size here and must not be resized later: the fields keep
  // pointers into them until the answers are read.
  std::vector<FIELDDLG_ITEM> fields(static_cast<std::size_t>(own.count));
  std::vector<double> numbers(static_cast<std::size_t>(own.count), 0.0);
  std::vector<std::vector<char>> texts(static_cast<std::size_t>(own.count), std::vector<char>(265, '\0'));
  std::vector<std::vector<std::string>> lists(static_cast<std::size_t>(own.count));
  std::vector<std::vector<double>> list_values(static_cast<std::size_t>(own.count));
  std::vector<std::vector<const char*>> list_ptrs(static_cast<std::size_t>(own.count));
  std::string stack;
  // The calculation stack as text, compared with the owner paths in the part list.
  TObjFormatCalcStack(&stack, false);
  for (int i = 0; i < own.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    FIELDDLG_ITEM& f = fields[k];
    const int type = own.types[i];
    const std::string caption = user == 0 ? plat::c_format(txt_res_field(4300, 2), own.prompts[i], own.names[i])
                                          : plat::c_format(txt_res_field(4300, 4), own.prompts[i]);
    std::snprintf(f.label, sizeof f.label, "%s", caption.c_str());
    f.flags = FIELDDLG_SIDE_CHECK;
    // The same level rule as in tobj_param_items: -1 hides the row, and a level below the user's
    // locks both value and mark.
    const int level = own.levels ? own.levels[i] : 0;
    if (level == -1) f.flags |= FIELDDLG_HIDDEN;
    else if (level < user) f.flags |= FIELDDLG_VALUE_OFF | FIELDDLG_SIDE_OFF;
    // The module's callbacks refill a dependent row when the row it depends on changes.
    if (own.dependence_names && TObjFindName(own.names[i], own.dependence_names, own.count, 0) >= 0)
      f.flags |= FIELDDLG_NOTIFY;
    if (own.dependence_ids && own.dependence_ids[i] && own.dependence_names && own.dependence_names[i] &&
        *own.dependence_names[i])
      f.flags |= FIELDDLG_DYNAMIC;
    // A row with a source of its own opens checked, and its collected part item is dropped while
    // the rows are being built, before the dialog runs.
    f.side_check = (own.flags[i] & TOBJ_FLAG_SOURCE) ? 1 : 0;
    if (f.side_check) ed_drop_part_item(own.names[i], stack);
    if (type == 1 || type == 3 || type == 7 || type == 8) {
      f.kind = FIELDDLG_NUMBER;
      numbers[k] = own.values[i] ? *static_cast<const double*>(own.values[i]) : 0;
      f.default_value = &numbers[k];
      f.result = &numbers[k];
    } else if (tobj_type_is_text(type)) {
      f.kind = FIELDDLG_TEXT;
      // Cuts the text to 256 characters, though the buffer holds 265.
      std::snprintf(texts[k].data(), 257, "%s", own.values[i] ? static_cast<const char*>(own.values[i]) : "");
      f.default_value = texts[k].data();
      f.result = texts[k].data();
    } else if (type >= 21) {
      f.kind = FIELDDLG_TEXT;
      int n = 0;
      std::int32_t* vals = nullptr;
      char** names = nullptr;
      TObjGetStoredParams(type, &n, &vals, &names);
      for (int e = 0; e < n; ++e) {
        lists[k].emplace_back(names[e] ? names[e] : "");
        list_values[k].push_back(vals[e]);
        std::free(names[e]);
      }
      std::free(names);
      std::free(vals);
      // The pointers are taken only after the list is complete, because a growing vector moves its
      // strings and would leave earlier pointers dangling.
      for (const std::string& t : lists[k]) list_ptrs[k].push_back(t.c_str());
      list_ptrs[k].push_back(nullptr);
      f.values = reinterpret_cast<const void* const*>(list_ptrs[k].data());
      const double current = own.values[i] ? *static_cast<const double*>(own.values[i]) : 0;
      // Positions are 1-based, 0 meaning no match. With values 10, 20, 30 a current 20 gives
      // position 2; a current 15 gives 0, and the row then falls back to entry 1 with its mark
      // set. An empty list keeps 0 and an empty text.
      int position = 0;
      for (std::size_t e = 0; e < list_values[k].size(); ++e)
        if (list_values[k][e] == current) position = static_cast<int>(e + 1);
      if (position == 0 && !lists[k].empty()) {
        position = 1;  // no longer in the list: the first, marked changed
        f.side_check = 1;
      }
      f.default_position = position;
      if (position > 0) std::snprintf(texts[k].data(), 257, "%s", lists[k][static_cast<std::size_t>(position - 1)].c_str());
      f.default_value = texts[k].data();
      f.result = texts[k].data();
    } else {
      msg_show(TXT_ID_BARE, plat::c_format(txt_load(5806), type).c_str(), 0);
      return 0;
    }
  }
  const std::string title = user == 0 ? plat::c_format(txt_res_field(4300, 1), code, tobj_state->product_name)
                                      : plat::c_format(txt_res_field(4300, 4), tobj_state->product_name);
  const char* lines[] = {title.c_str(), nullptr};
  // The table is the module's while the dialog runs (no item records: the rows are fields here).
  const TObjParamRows rows{own.count, own.names, own.prompts, own.types, own.values, own.flags, own.levels,
                           nullptr, own.dependence_ids, own.dependence_names};
  // The rows' changed column is null, so they must not go through tobj_param_copy_back; the
  // answers are written to own below. Both the rows and the columns they point to have to stay in
  // place while the dialog runs.
  tobj_dialog_rows = &rows;
  tobj_dialog_items = nullptr;
  const int r = recdlg_run(nullptr, txt_res_field(4300, 0), ed_picture().c_str(), 0, lines, fields.data(),
                           own.count, tobj_dialog_seams.list_refill, tobj_dialog_seams.list_width);
  // Reset before the returns below, since the rows are a local.
  tobj_dialog_rows = nullptr;
  // Result 2 has its own message; any other result but 1 ends silently. In both cases own keeps
  // its values.
  if (r == 2) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(5938, 1), code, tobj_state->product_name).c_str(), 0);
    return 0;
  }
  if (r != 1) return 0;
  for (int i = 0; i < own.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // All source bits are replaced by the check box: a checked row becomes local whatever its
    // source was before, an unchecked one has none.
    own.flags[i] = (own.flags[i] & ~TOBJ_FLAG_SOURCE) | (fields[k].side_check ? TOBJ_FLAG_LOCAL : 0);
    const int type = own.types[i];
    void* cell = nullptr;
    if (fields[k].kind == FIELDDLG_NUMBER) {
      cell = tobj_cell_number(numbers[k]);
    } else if (tobj_type_is_text(type)) {
      cell = tobj_text_new(texts[k].data());
    } else {
      // The dialog returns the entry's text, which is turned back into its number; the first equal
      // text counts.
      for (std::size_t e = 0; e < lists[k].size() && !cell; ++e)
        if (lists[k][e] == texts[k].data()) cell = tobj_cell_number(list_values[k][e]);
      // A text that matches no entry leaves the old value in place.
      if (!cell) continue;
    }
    if (!cell) continue;
    // The old cell is freed only when its replacement exists.
    std::free(own.values[i]);
    own.values[i] = cell;
  }
  return 1;
}

// Carries a failed read out of the walk to TObjHarvestStoredValues, which resets it before each
// walk.
int g_harvest_result = 1;

int ed_harvest_visit(ENT_HEADER* object, OMOD_WALK*) {
  std::string bytes;
  TObjDescrHead head;
  int error = 0;
  // Objects without a readable description are passed over and do not count as failures.
  if (!tobj_object_description(object, &bytes) || !tobj_descr_parse_head(bytes.data(), &head, &error)) return 1;
  if (!TObjSelectProduct(head.product, 1, nullptr)) return 1;
  EdStored stored;
  if (!stored.read(object)) {
    g_harvest_result = 0;
    return 0;
  }
  // Reading the description loaded this object's calculation stack into the engine; it is cleared
  // so that it does not remain after the visit.
  TObjClearCalcStack();
  TObjSetParams& set = tobj_state->set;
  for (int r = 0; r < set.count; ++r) {
    const int i = TObjFindName(set.names[r], stored.names, stored.count, 0);
    // Only values that were given a source are harvested; plain values of the object leave the
    // set's as they are.
    if (i < 0 || !stored.values[i] || !(stored.flags[i] & TOBJ_FLAG_SOURCE)) continue;
    std::string quiet;
    // The reason is collected but not shown: a parameter whose type no longer fits is simply
    // skipped.
    if (!TObjCheckTypeMatch(set.types[r], stored.types[i], set.names[r], nullptr, &quiet)) continue;
    if (tobj_type_is_text(set.types[r]) != tobj_type_is_text(stored.types[i])) continue;
    std::free(set.values[r]);
    // The cell moves from stored to the set. Without the null below, the destructor would free it
    // a second time. If several objects carry the same parameter, the one visited last decides.
    set.values[r] = stored.values[i];
    stored.values[i] = nullptr;
  }
  return 1;
}

}  // namespace

int TestTObj(ENT_HEADER* object, int mode) {
  if (!tobj_state || !object) return 0;
  // These modes only read the description and touch neither the own table nor the dialog.
  if (mode == 0 || mode == 1)
    return TObjReadObjectInfo(object, mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
  EdStored stored;
  if (!stored.read(object)) {
    // The failure paths from here on free the query tables; success leaves them loaded.
    TObjFreeQueryTables();
    return 0;
  }
  if (stored.count == 0) {
    msg_show(TXT_ID_BARE, txt_load(5817), 0);
    TObjFreeQueryTables();
    return 0;
  }
  // Brackets the merge and the dependence step, so the release below must run on success and
  // failure alike.
  mac_mark_value_stack();
  bool merged = ed_merge(stored);
  // The dependence step works on the merged table, so it has to follow ed_merge; when it is not
  // installed, the merge alone decides.
  if (merged && tobj_seams.assign_dependence_types) {
    TObjOwnParams& own = tobj_state->own;
    merged = tobj_seams.assign_dependence_types(own.count, own.names, own.types, own.values, own.dependence_ids,
                                                own.dependence_names) != 0;
  }
  mac_release_value_stack();
  if (!merged) {
    TObjFreeQueryTables();
    return 0;
  }
  // Mode 3 stops with the merged table ready and shows no dialog.
  if (mode == 3) return 1;
  if (ed_dialog()) return 1;
  TObjFreeQueryTables();
  return 0;
}

int TObjHarvestStoredValues(ENT_HEADER* object) {
  // With no engine state or no object there is nothing to harvest, which counts as success.
  if (!tobj_state || !object) return 1;
  g_harvest_result = 1;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 0;
  walk.pre = &ed_harvest_visit;
  omod_walk_object(object, &walk);
  return g_harvest_result;
}

int TObjRefreshFromSet(ENT_HEADER* object, const char* set_attribute, int* had_set) {
  *had_set = 0;
  const std::int32_t definition = set_attribute ? blk_find_by_name(set_attribute) : 0;
  std::vector<char> value(ATTR_VALUE_MAX + 1, '\0');
  // An object without the attribute, or with an empty one, is no error: the result is 1 and
  // had_set stays 0, which is how the caller tells it from a completed refresh.
  if (!definition || !object || !obj_get_attr(definition, object, value.data()) || !value[0]) return 1;
  *had_set = 1;
  if (tobj_set_seams.end_edit_state) tobj_set_seams.end_edit_state();
  // The set's parameters are fetched only if the set itself was found.
  const bool loaded = QuerySets(value.data(), 0) && Execute_QPGetSetParams();
  // Done on both outcomes, before the failure return.
  scene_window_set_title(nullptr);
  if (!loaded) return 0;
  // Must come after loading, because the harvested values overwrite those of the set just loaded.
  return TObjHarvestStoredValues(object);
}
