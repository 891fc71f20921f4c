/*
 * Carries the engine's current parameter set, held in tobj_state, out to macro arrays, into
 * independent copies, and in from objects that carry "CatID". Loading from an object replaces the
 * current set, so callers take a ParamSetCopy first. Afterwards they either give the copy to
 * TObjRestoreSetContext or drop it with ParamSetRelease. The built-ins must also release the macro
 * arguments they have not used on each early exit. The room module's group tree follows the set
 * through SelectSetGroupTable.
 */
#include "furniture/elements/param_set_builtins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/params/set_params.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_edit.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "input/select/sel_req.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr int kTxtNoEngine = 5831;
constexpr int kTxtTake = 29468;  // 0 prompt, 1 new set, 2 the set kept, 3 no name
constexpr std::int32_t kOptChooseSet = 17603;

// Releases args[from] up to, but not including, args[count]. When fetching argument k fails,
// callers start at k + 1 and leave the failed one alone.
void release_from(MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

bool have_set() { return tobj_state && tobj_state->set_code != 0; }

// One element of an array argument, or 0 past its end.
MAC_REF element_of(const MAC_ARRAY& a, int i) {
  // Zero columns means a plain list: 3 rows give 3 elements, while 3 rows by 2 columns give 6,
  // addressed by one running index. Indices start at 1.
  const std::int32_t size = a.columns ? static_cast<std::int32_t>(a.rows) * a.columns : a.rows;
  return i <= size ? mac_array_elem_ptr(a, i, 0) : 0;
}

// The current set into count and the three arrays (args[0..3]); the number of
// elements written.
MAC_REF fill_from_current(MAC_REF* args) {
  // The count argument gets the full size of the set, while the result tells how many rows fitted.
  // A set of 5 with a names array of 3 elements stores 5 and returns 3.
  const TObjSetParams& set = tobj_state->set;
  const double n = set.count;
  if (!mac_store_value(args[0], MAC_NUMBER, &n)) {
    release_from(args, 1, 4);
    return 0;
  }
  MAC_ARRAY names{}, types{}, values{};
  if (!mac_get_array_arg(args[1], &names)) {
    release_from(args, 2, 4);
    return 0;
  }
  if (!mac_get_array_arg(args[2], &types)) {
    mac_release_temp(args[3]);
    return 0;
  }
  if (!mac_get_array_arg(args[3], &values)) return 0;
  int written = 0;
  for (int i = 1; i <= set.count; ++i) {
    const MAC_REF name = element_of(names, i), type = element_of(types, i), value = element_of(values, i);
    // All three cells must exist before any of them is written, so the shortest array ends the
    // copy without a half-filled row.
    if (!name || !type || !value) break;
    const int k = i - 1;
    char text[MAC_STRING_MAX + 1] = {};
    // Texts longer than MAC_STRING_MAX are cut, and a missing name goes out as an empty text.
    std::snprintf(text, sizeof text, "%s", set.names[k] ? set.names[k] : "");
    const double t = set.types[k];
    bool ok = mac_store_value(name, MAC_STRING, text) && mac_store_value(type, MAC_NUMBER, &t);
    // The type decides how the untyped value pointer is read, as characters or as a double.
    // Reading it the other way would misinterpret the memory.
    if (tobj_type_is_text(set.types[k])) {
      char v[MAC_STRING_MAX + 1] = {};
      std::snprintf(v, sizeof v, "%s", set.values[k] ? static_cast<const char*>(set.values[k]) : "");
      ok = ok && mac_store_value(value, MAC_STRING, v);
    } else {
      const double x = set.values[k] ? *static_cast<const double*>(set.values[k]) : 0.0;
      ok = ok && mac_store_value(value, MAC_NUMBER, &x);
    }
    // A failed store gives a null reference, not the number 0. Rows already written stay in the
    // macro's arrays.
    if (!ok) return 0;
    written = i;
  }
  return mac_number_result(written);
}

// Having no set is an ordinary answer for a macro: the arguments are released, the message is
// shown and the number 0 is returned, unlike the null reference of an argument error.
MAC_REF no_set(MAC_REF* args, int count) {
  release_from(args, 0, count);
  msg_show(TXT_ID_BARE, txt_load(kTxtNoEngine), 0);
  return mac_number_result(0);
}

char* copy_text(const char* text) { return text ? tobj_text_new(text) : nullptr; }

}  // namespace

// Makes a deep copy, so the target outlives a change of the current set. Since the target is
// overwritten, one that still owns arrays must be released beforehand.
void ParamSetCopy(TObjSetContext* target) {
  *target = TObjSetContext{};
  if (!tobj_state) return;
  target->code = tobj_state->set_code;
  std::memcpy(target->name, tobj_state->set_name, TOBJ_TEXT);
  std::memcpy(target->draw, tobj_state->set_draw, TOBJ_TEXT);
  const TObjSetParams& from = tobj_state->set;
  const std::size_t n = from.count > 0 ? static_cast<std::size_t>(from.count) : 0;
  // A set without parameters still keeps its number and names; only the arrays stay null.
  if (n == 0) return;
  TObjSetParams& to = target->params;
  to.products = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  to.names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  to.prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  to.types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  to.values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  to.single = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  // The count is still 0 here and the cells are zeroed, so a partial allocation can be given to
  // the release function before any element has been filled.
  if (!to.products || !to.names || !to.prompts || !to.types || !to.values || !to.single) {
    ParamSetRelease(target);
    return;
  }
  to.count = static_cast<std::int32_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Products, prompts and single flags may be missing from the source and then become 0 or null.
    // Types, names and values are read without such a test and must exist whenever the count is
    // above 0.
    to.products[i] = from.products ? from.products[i] : 0;
    to.types[i] = from.types[i];
    to.single[i] = from.single ? from.single[i] : 0;
    to.names[i] = copy_text(from.names[i]);
    to.prompts[i] = copy_text(from.prompts ? from.prompts[i] : nullptr);
    to.values[i] = from.values[i] ? tobj_cell_copy(from.types[i], from.values[i]) : nullptr;
  }
}

void ParamSetRelease(TObjSetContext* set) {
  tobj_set_params_free(&set->params);
  // Clears the freed pointers and the count, so a second release finds an empty set.
  set->params = TObjSetParams{};
  set->code = 0;
  set->name[0] = '\0';
  set->draw[0] = '\0';
}

const char* set_group_table_name(int set_number, char out[32]) {
  if (set_number == 0)
    std::snprintf(out, 32, "J7_GRP");
  else
    std::snprintf(out, 32, "J7_GRP%d", set_number);
  return out;
}

void SelectSetGroupTable() {
  // Without room defaults or a current set the loaded tree is left as it is.
  if (!furn_defaults || !have_set()) return;
  char name[32];
  // A failed load leaves the tree empty, which is "none".
  LoadGroupTree(&furn_defaults->groups, set_group_table_name(tobj_state->set_code, name));
}

std::int32_t FindCatIdAttribute() {
  const std::int32_t definition = blk_find_by_name("CatID");
  const ATTR_DEF* d = definition ? blk_lookup(definition) : nullptr;
  // A text definition gives 0 just as a missing one does, so a caller that must tell them apart
  // has to look up the name too.
  return d && d->type == ATTR_NUMBER ? definition : 0;
}

// Serves as the root finder during the pick and again on the picked result. It returns the owner,
// not the part that was hit.
ENT_HEADER* PickParamObjectFilter(ENT_HEADER* picked) {
  ENT_HEADER* owner = picked ? TObjFindOwner(picked) : nullptr;
  const std::int32_t definition = blk_find_by_name("CatID");
  return owner && definition && elem_attr_present(owner, "CatID") ? owner : nullptr;
}

int param_set_load_from_object(ENT_HEADER* object) {
  const std::int32_t definition = blk_find_by_name("CatID");
  if (!tobj_state || !definition || !object) return 0;
  // A number attribute holds the set's code, a text one its name.
  double code = 0;
  std::string name;
  bool loaded = false;
  if (FindCatIdAttribute()) {
    // The code is cut to a whole number, so 0.5 counts as none. Returns up to this point leave the
    // current set untouched.
    if (!elem_attr_get_number(object, "CatID", &code) || static_cast<int>(code) == 0) return 0;
    loaded = QuerySets(nullptr, static_cast<int>(code)) != 0;
  } else {
    if (!elem_attr_get_text(object, "CatID", &name) || name.empty()) return 0;
    loaded = QuerySets(name.c_str(), 0) != 0;
  }
  // By now the query may have changed the current set, so a failure clears it instead of leaving a
  // mixture. Callers that need the former set must have copied it.
  if (!loaded || !Execute_QPGetSetParams()) {
    ClearCurrentSet();
    return 0;
  }
  // Comes last because the stored values belong in the parameters just loaded.
  return TObjHarvestStoredValues(object);
}

int param_set_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (code == 1227) {
    if (!have_set()) return no_set(args, count);
    return fill_from_current(args);
  }
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    release_from(args, 1, count);
    return 0;
  }
  // The object form also needs a current set. Its arrays begin at args[1], so the shared helpers
  // get the arguments shifted by one.
  if (!have_set()) return no_set(args + 1, count - 1);
  TObjSetContext saved;
  ParamSetCopy(&saved);
  MAC_REF result = 0;
  if (param_set_load_from_object(object) && have_set()) {
    result = fill_from_current(args + 1);
  } else {
    release_from(args, 1, count);
    result = mac_number_result(0);
  }
  // Runs after success and failure alike, so the macro reads the object's set without changing the
  // user's.
  TObjRestoreSetContext(&saved);
  return result;
}

int group_table_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  char name[MAC_STRING_MAX + 1] = {};
  if (!mac_get_string_arg(args[0], name)) return 0;
  if (code == 1239) {
    const auto check = furn_elem_seams.param_sets.group_check;
    return mac_number_result(check ? check(name) : 0);
  }
  // Without the room module there is no tree to empty, so an empty name succeeds and any other
  // name fails.
  if (!furn_defaults) return mac_number_result(name[0] ? 0 : 1);
  if (!name[0]) {
    FreeGroupTree(&furn_defaults->groups);
    return mac_number_result(1);
  }
  return mac_number_result(LoadGroupTree(&furn_defaults->groups, name) ? 1 : 0);
}

int TakeParamSetFromObject() {
  if (!have_set()) return 0;
  FindCatIdAttribute();
  const std::int32_t options[] = {kOptChooseSet, 32767};
  SEL_REQ_SAVE saved_request;
  // The selection request is shared. It is saved before the filter goes in and restored straight
  // after the pick, ahead of the set chooser and every return that follows.
  sel_request_save(&saved_request);
  sel_reset_request();
  sel_req.root_finder = &PickParamObjectFilter;
  int type = 0, clicked = 0;
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_same_list(0, txt_res_field(kTxtTake, 0), options, 0, 0, nullptr, &type, &picked,
                                          &clicked);
  sel_request_restore(&saved_request);
  if (r == 6 && inp_answer.chosen_id == kOptChooseSet) {
    const int chosen = set_params_seams.choose_set && set_params_seams.choose_set(&set_params_save) ? 3 : 0;
    if (chosen == 3) SelectSetGroupTable();
    return chosen;
  }
  if (r != 3) return r;
  if (picked) picked = PickParamObjectFilter(picked);
  if (!picked) return 4;
  TObjSetContext old;
  ParamSetCopy(&old);
  // Kept apart because ParamSetRelease sets old.code to 0 before the comparison that picks the
  // message.
  const int old_code = old.code;
  const int loaded = param_set_load_from_object(picked);
  if (!loaded || !have_set()) {
    // A failed load may have cleared or replaced the set, so the former one is put back. On
    // success the copy is released instead.
    TObjRestoreSetContext(&old);
    return 0;
  }
  ParamSetRelease(&old);
  SelectSetGroupTable();
  std::string text;
  if (tobj_state->set_code != old_code)
    text = plat::c_format(txt_res_field(kTxtTake, 1), tobj_state->set_name);
  else
    text = plat::c_format(txt_res_field(kTxtTake, 2),
                          tobj_state->set_code ? tobj_state->set_name : txt_res_field(kTxtTake, 3));
  msg_show(TXT_ID_BARE, text.c_str(), 0);
  return 3;
}
