/*
 * Links the parametric-object engine to the objects, dialog and idle step around it: reads values
 * out of object descriptions, checks selected objects against the catalogue, resolves dependent
 * parameters and runs the global macro. tobj_support_install hooks the routines into the seams.
 * From then on an engine start only marks the macro pending, and the frame's idle step runs it
 * through RunGlobalTObjMacro, which resets the engine on failure. Type assignment and the dialog
 * refill both turn a master's value into a whole number and look it up with the dependence id. The
 * description readers share one loop over parameter lines that ends at byte 1.
 */
#include "furniture/tobj/tobj_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/engine_tables.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

int tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
TOBJ_SUPPORT_SEAMS tobj_support_seams;

namespace {

constexpr int kSetValuesKind = 7;
// The one run result that moves the state to done; any other makes RunGlobalTObjMacro reset the
// engine.
constexpr int kRunEnded = 3;
constexpr int kEngineNotStartedText = 5831;
constexpr int kDependenceText = 5955;

// The master's value as a whole number: a number cell, or a text that is one.
bool master_number(int type, const void* cell, std::int32_t* out) {
  // The caller must pass a cell that is not null. The fraction is cut, not rounded: 12.7 and
  // "12.7" both give 12, and -0.5 gives 0.
  double x = 0;
  if (tobj_type_is_text(type)) {
    const char* text = static_cast<const char*>(cell);
    char* end = nullptr;
    x = std::strtod(text, &end);
    // The number must take up the whole text, so "12a" and an empty text are refused.
    if (end == text || *end != '\0') return false;
  } else {
    x = *static_cast<const double*>(cell);
  }
  // Tested before the cast, because converting a double outside the 32-bit range is undefined. NaN
  // and infinities are refused, and so is exactly -2147483648.
  if (!std::isfinite(x) || std::fabs(x) >= 2147483648.0) return false;
  *out = static_cast<std::int32_t>(std::trunc(x));
  return true;
}

}  // namespace

std::int32_t GetTObjIdAttr(const ENT_HEADER* object) {
  const std::int32_t definition = tobj_descr_definition();
  if (!definition || !object) return 0;
  ATTR_DEF def{};
  blk_get(definition, &def);
  // The value is read as characters below, so only the two text kinds of attribute are accepted.
  if (def.type != ATTR_TEXT && def.type != ATTR_LINES) return 0;
  std::unique_ptr<char[]> buffer(new char[ATTR_VALUE_MAX + 1]());
  if (!obj_get_attr(definition, const_cast<ENT_HEADER*>(object), buffer.get())) return 0;
  const char* p = buffer.get();
  if (*p == '\x01') ++p;
  // For example, byte 1 followed by ";A;42" skips the byte, then ";A;", and reads 42. A text with
  // no second ";" gives 0.
  if (*p == ';') {
    p = std::strchr(p + 1, ';');
    if (!p) return 0;
    ++p;
  }
  char* end = nullptr;
  const long id = std::strtol(p, &end, 10);
  // Nothing read means no id, but text after the digits is ignored: "42;x" gives 42. The range
  // test keeps the narrowing below from changing the number.
  if (end == p || id < INT32_MIN || id > INT32_MAX) return 0;
  return static_cast<std::int32_t>(id);
}

int TObjGetObjectParam(const ENT_HEADER* object, const char* name, double* number, std::string* text, int* kind) {
  std::string bytes;
  if (!tobj_object_description(object, &bytes)) return 0;
  TObjDescrHead head;
  int error = 0;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error)) return 0;
  if (!name || !*name) {
    *kind = 0;
    *number = head.product;
    return 1;
  }
  // TObjParseParamLine moves p past each line; nothing else advances the loop.
  for (const char* p = head.params; *p != '\x01';) {
    std::int32_t type = 0, flags = 0;
    char* entry = nullptr;
    void* value = nullptr;
    if (!TObjParseParamLine(&p, &type, 0, &entry, &value, &flags, nullptr, nullptr, nullptr)) return 0;
    const bool found = entry && text_cmp_nocase(entry, name) == 0;
    // The value is copied out before the cell is freed. Only one of text and number is written, so
    // the caller must look at kind first; a null value gives "" or 0.
    if (found) {
      *kind = type;
      if (tobj_type_is_text(type)) *text = value ? static_cast<const char*>(value) : "";
      else *number = value ? *static_cast<const double*>(value) : 0.0;
    }
    std::free(entry);
    std::free(value);
    if (found) return 1;
  }
  return 0;
}

void TObjCacheFree(int all) {
  if (all) {
    tobj_cache_clear();
    return;
  }
  // From the end, so that the positions still to visit hold.
  for (int i = tobj_cache_count() - 1; i >= 0; --i)
    if (tobj_cache_at(i)->kind != kSetValuesKind) tobj_cache_remove(i);
}

// Leaves tobj_global_macro_state as it is; RunGlobalTObjMacro sets it itself after calling this.
void TObjEngineReset() {
  TObjEngineRelease();
  tobj_cache_clear();
  tobj_tables_free();
  TObjObjectNamesFree(1);
  TObjTextListFree(1);
  TObjFavouritesFree(1);
  TObjCompositionFree(1);
  TObjInParamsFree();
  tobj_dependence_clear();
}

// Works in place and expects types that are still positive, since a missing master flips the sign.
// On a return of 0 the rows before the failing one already have their new types.
int TObjAssignDependenceTypes(int count, char* const* names, std::int32_t* types, void* const* values,
                              const std::int32_t* dependence_ids, char* const* dependence_names) {
  if (!dependence_ids || !dependence_names) return 1;
  for (int i = 0; i < count; ++i) {
    // A row without a dependence id or a master name keeps its type.
    if (!dependence_ids[i] || !dependence_names[i] || !*dependence_names[i]) continue;
    const int j = TObjFindName(dependence_names[i], names, count, 0);
    if (j < 0 || !values[j]) {
      types[i] = -types[i];
      continue;
    }
    std::int32_t value = 0, type = 0;
    // With dependence id 3 and a master cell of 2.0, the pair (3, 2) is looked up and its list
    // type replaces types[i]. When the master is no whole-range number, value stays 0 and the
    // message shows that 0.
    if (!master_number(types[j], values[j], &value) || !TObjDependenceLookup(dependence_ids[i], value, &type)) {
      msg_show(TXT_ID_BARE,
               plat::c_format(txt_res_field(kDependenceText, 1), names[i] ? names[i] : "",
                              static_cast<int>(dependence_ids[i]), static_cast<int>(value))
                   .c_str(),
               0);
      return 0;
    }
    types[i] = type;
  }
  return 1;
}

namespace {

// The refilled rows' choice pointers (into their items' texts), by row; the
// dialog's fields point here until the row is refilled again.
std::map<int, std::vector<const char*>> g_refilled;

// Gives row j the choices of the list type; false when the list does not load.
bool refill_row(FIELDDLG_ITEM* field, TObjParamItem* item, int j, std::int32_t list_type) {
  int n = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  // Loaded before anything is cleared, so a failed load leaves the row with its former choices.
  if (!TObjGetStoredParams(list_type, &n, &values, &texts)) return false;
  item->list_texts.clear();
  item->list_values.clear();
  for (int k = 0; k < n; ++k) {
    std::string text = texts[k] ? texts[k] : "";
    if (text.size() > 255) text.resize(255);
    item->list_texts.push_back(std::move(text));
    item->list_values.push_back(values[k]);
    // The texts and both arrays belong to the caller of TObjGetStoredParams, so each is freed once
    // copied.
    std::free(texts[k]);
  }
  std::free(texts);
  std::free(values);
  // The pointers are taken only after list_texts is complete, because a growing vector may move
  // its strings and leave earlier c_str() results dangling. The map keeps the other rows' vectors
  // in place when a row is added.
  std::vector<const char*>& pointers = g_refilled[j];
  pointers.clear();
  for (const std::string& t : item->list_texts) pointers.push_back(t.c_str());
  // The null entry ends the list for the dialog; an empty list consists of it alone.
  pointers.push_back(nullptr);
  field->values = reinterpret_cast<const void* const*>(pointers.data());
  item->flags &= ~TOBJ_ITEM_UNDETERMINED;
  field->flags &= ~FIELDDLG_UNDEFINED;
  // The first choice is taken as position 1; an empty list gives -1 here and 0 in the field.
  item->selected = item->list_texts.empty() ? -1 : 1;
  field->default_position = item->list_texts.empty() ? 0 : 1;
  item->current = item->list_values.empty() ? 0.0 : item->list_values.front();
  const std::string first = item->list_texts.empty() ? std::string() : item->list_texts.front();
  std::snprintf(item->edited, sizeof item->edited, "%s", first.c_str());
  return true;
}

}  // namespace

// Refills only the direct dependents of the changed row: a row depending on a refilled one is not
// followed up in this call.
int TObjDependentChoicesRefresh(FIELDDLG_ITEM* rows, int changed) {
  const TObjParamRows* table = tobj_dialog_rows;
  std::vector<TObjParamItem>* items = tobj_dialog_items;
  if (!rows || !table || !items || items->empty() || changed < 0 || changed >= table->count ||
      static_cast<std::size_t>(table->count) > items->size() || !table->dependence_ids || !table->dependence_names)
    return 1;
  const TObjParamItem& source = (*items)[static_cast<std::size_t>(changed)];
  const char* picked = rows[changed].kind == FIELDDLG_TEXT && rows[changed].result
                           ? static_cast<const char*>(rows[changed].result)
                           : source.edited;
  // The choice is found by its exact text, case included; of equal texts the first one counts. Its
  // index then picks the number from list_values, which runs parallel to list_texts.
  int k = -1;
  for (std::size_t i = 0; i < source.list_texts.size() && k < 0; ++i)
    if (std::strcmp(source.list_texts[i].c_str(), picked) == 0) k = static_cast<int>(i);
  if (k < 0) return 1;
  const double number = source.list_values[static_cast<std::size_t>(k)];
  if (!std::isfinite(number) || std::fabs(number) >= 2147483648.0) return 1;
  const auto value = static_cast<std::int32_t>(std::trunc(number));
  const char* changed_name = table->names[changed] ? table->names[changed] : "";
  for (int j = 0; j < table->count; ++j) {
    TObjParamItem& item = (*items)[static_cast<std::size_t>(j)];
    if (!(item.flags & TOBJ_ITEM_DEPENDENT) || item.kind != 0) continue;
    const char* master = table->dependence_names[j];
    if (!master || text_cmp_nocase(master, changed_name) != 0) continue;
    std::int32_t list_type = 0;
    if (!TObjDependenceLookup(table->dependence_ids[j], value, &list_type)) {
      msg_show(TXT_ID_BARE,
               plat::c_format(txt_res_field(kDependenceText, 1), table->names[j] ? table->names[j] : "",
                              static_cast<int>(table->dependence_ids[j]), static_cast<int>(value))
                   .c_str(),
               0);
      // Rows refilled before this one keep their new choices.
      return 1;
    }
    if (!refill_row(&rows[j], &item, j, list_type)) return 1;
  }
  return 1;
}

namespace {

constexpr int kVerifyText = 5999;
constexpr int kObjectIndexText = 5898;

// Both counters run across all objects of one selection check; TObjVerifySelection zeroes them
// first.
int g_verified = 0;
int g_failed = 0;

// One stored parameter against the product's input parameters; false after
// telling what does not fit.
bool verify_param(std::int32_t product, const TObjParamTable* in, const char* name, std::int32_t type,
                  const void* value) {
  // Without an input-parameter record the count is 0, so each stored parameter is reported as
  // unknown to the product.
  const int count = in ? in->count : 0;
  auto* const* names = in ? static_cast<char* const*>(in->arrays[TOBJ_IN_NAMES]) : nullptr;
  const auto* types = in ? static_cast<const std::int32_t*>(in->arrays[TOBJ_IN_TYPES]) : nullptr;
  const int at = names ? TObjFindName(name, names, count, 0) : -1;
  if (at < 0 || !types) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kVerifyText, 0), static_cast<int>(product), name).c_str(), 0);
    return false;
  }
  // A dependent parameter's type is kept negated while its master has no value.
  const int wanted = types[at] < 0 ? -types[at] : types[at];
  std::string reason;
  if (!TObjCheckTypeMatch(wanted, type, name, nullptr, &reason)) {
    msg_show(TXT_ID_BARE,
             plat::c_format(txt_res_field(kVerifyText, 1), static_cast<int>(product), reason.c_str()).c_str(), 0);
    return false;
  }
  // A user type's cell holds a double that must be in the type's value list; a parameter without a
  // value skips this test.
  if (type >= 21 && value && !ParamStoreContains(type, *static_cast<const double*>(value))) {
    msg_show(TXT_ID_BARE,
             plat::c_format(txt_res_field(kVerifyText, 2), static_cast<int>(product), name, static_cast<int>(type))
                 .c_str(),
             0);
    return false;
  }
  return true;
}

}  // namespace

int TObjVerifyObject(ENT_HEADER* object, OMOD_WALK*) {
  std::string bytes;
  // An object without a description passes and is not counted as checked.
  if (!object || !tobj_object_description(object, &bytes)) return 1;
  TObjDescrHead head;
  int error = 0;
  ++g_verified;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error) || !tobj_product_row(head.product)) {
    msg_show(TXT_ID_BARE,
             plat::c_format(txt_res_field(kObjectIndexText, 3), static_cast<int>(head.product)).c_str(), 0);
    ++g_failed;
    return 1;
  }
  TObjParamTable* in = nullptr;
  const int key = head.product;
  // Looks only in the cache for the kind 1 entry of this product and loads nothing. The entry
  // stays the cache's, so it is not freed here.
  TObjCacheFind(1, &key, &in);
  bool ok = true;
  for (const char* p = head.params; p && *p != '\x01';) {
    std::int32_t type = 0, flags = 0;
    char* name = nullptr;
    void* value = nullptr;
    // After a line that does not read, the position of the next one is unknown, so the check of
    // this object stops.
    if (!TObjParseParamLine(&p, &type, 0, &name, &value, &flags, nullptr, nullptr, nullptr)) {
      ok = false;
      break;
    }
    if (name && !verify_param(head.product, in, name, type, value)) ok = false;
    std::free(name);
    std::free(value);
  }
  // An object counts as failed once, however many of its parameters were reported.
  if (!ok) ++g_failed;
  return 1;
}

int TObjVerifySelection() {
  g_verified = g_failed = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 0;
    // The walk calls this for the selected object and its members, so the counts cover members
    // too.
    walk.pre = &TObjVerifyObject;
    omod_walk_object(e, &walk);
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_MARKER);
  }
  // An empty selection also ends here with 3, as nothing failed.
  if (g_failed == 0) return 3;
  msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kVerifyText, 3), g_verified, g_failed).c_str(), 0);
  return 0;
}

int RunGlobalTObjMacro() {
  if (!tobj_state || !tobj_state->db) return 1;
  if (tobj_global_macro_state == TOBJ_GLOBAL_DONE) return 1;
  // Only a pending state runs the macro; an idle one falls through to the reset and the message
  // below.
  if (tobj_global_macro_state == TOBJ_GLOBAL_PENDING) {
    cur_set_wait();
    const int run = tobj_support_seams.run_macro ? tobj_support_seams.run_macro("global_tobj.mac")
                                                  : TObjRunModuleMacro("global_tobj.mac", tobj_macro_folder().c_str(), 0, nullptr);
    cur_restore();
    if (run == kRunEnded) {
      // Set before the template attributes load, so a call arriving during the load returns 1
      // without a second run.
      tobj_global_macro_state = TOBJ_GLOBAL_DONE;
      TObjLoadTemplateAttrs();
      return 1;
    }
  }
  // Reached when idle or after a failed run. The state goes back to idle, so the idle step does
  // not try the macro again until the engine's next start marks it pending.
  TObjEngineReset();
  tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
  msg_show(TXT_ID_BARE, txt_res_field(kEngineNotStartedText, 0), 0);
  return 0;
}

namespace {

// Each start of the engine asks for a fresh run; the frame's idle step makes
// it, outside of whatever command or macro started the engine.
int run_at_engine_start() {
  tobj_global_macro_state = TOBJ_GLOBAL_PENDING;
  return 1;
}

// The idle step only finishes a pending run: an idle engine was never started
// (or failed already, and said so).
void run_when_pending() {
  // Without this test an idle state would make RunGlobalTObjMacro reset a connected engine and
  // show message 5831.
  if (tobj_global_macro_state == TOBJ_GLOBAL_PENDING) RunGlobalTObjMacro();
}

}  // namespace

void tobj_support_install() {
  tobj_seams.assign_dependence_types = &TObjAssignDependenceTypes;
  // The engine gets the function that only marks the run; the idle step below gets the one that
  // makes it. Both are needed for the macro to run.
  tobj_seams.run_global_macro = &run_at_engine_start;
  tobj_dialog_seams.list_refill = [](FIELDDLG_ITEM* rows, int changed) { TObjDependentChoicesRefresh(rows, changed); };
  frame_seams.parametric.run_global_macro = &run_when_pending;
}
