/*
 * Answers a macro's questions about attributes and about the current report row. An attribute call
 * turns the attribute name into a definition and the target into an attribute set, then looks for
 * the pair in that set that joins the definition to a value. A pair may exist with value 0, which
 * counts as assigned but without a value. A handler that stops early releases the arguments it has
 * not yet read, and a returned 0 means the call failed. The handlers are reached once
 * mac_attr_builtins_install has put them in the built-in table.
 */
#include "macro/attr_builtins.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/records/report.h"
#include "core/text/resfield.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"

namespace {

constexpr int kNoReportRow = 5351;

// Returns the failing 0 itself, so a caller can set the error and leave in one statement.
MAC_REF atb_fail(int code, const char* name) {
  mac_set_error(code, name);
  return 0;
}

// The attribute set a target names: an object's (0 when it has none or is
// gone), a block definition's by name (0 for an unknown name), the scene's
// own for any number. 0 failed (error 8 with the name for another kind).
int atb_target_set(MAC_REF target, const char* name, std::int32_t* set) {
  *set = 0;
  // The tag is read first because it decides which getter may read the target. A 1 with *set still
  // 0 is a valid outcome: the target was understood but has no attributes.
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(target, &tag)) return 0;
  switch (tag) {
    case MAC_OBJECT: {
      std::int32_t reference = 0;
      if (!mac_get_typed_value(target, MAC_OBJECT, nullptr, &reference)) return 0;
      if (const ENT_HEADER* object = mac_ref_object(reference)) *set = obj_attr_set_id(object);
      return 1;
    }
    case MAC_STRING: {
      char block[MAC_STRING_MAX + 1];
      if (!mac_get_string_arg(target, block)) return 0;
      std::int32_t index = 0;
      if (blockdef_find(block, &index)) *set = attr_id_of_style_entry(index);
      return 1;
    }
    case MAC_NUMBER: {
      // The number's value plays no part; it is read just to take the argument.
      double ignored = 0;
      if (!mac_get_number(target, &ignored)) return 0;
      *set = attr_state.scene_set;
      return 1;
    }
    default:
      // No getter has taken the target in this branch, so it is released here before the error is
      // set.
      mac_release_temp(target);
      return atb_fail(MAC_ERR_TYPE, name);
  }
}

// The set's pair of the definition: 1 with it, 0 when the set has none.
int atb_pair(std::int32_t set, std::int32_t definition, ATTR_PAIR* out) {
  // A zero set or definition is answered without loading anything, so callers can pass on the
  // result of a failed name or object look-up unchecked.
  if (!set || !definition) return 0;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  int found = 0;
  // The search ends at the first match. The pair is copied to *out because the loaded array is
  // freed before returning.
  for (int i = 0; !found && i < record.count; ++i)
    if (pairs[i].definition == definition) {
      *out = pairs[i];
      found = 1;
    }
  VFree(pairs);
  return found;
}

// Callback for attr_value_list_text. The list pointer must be the std::vector<std::string> that
// atb_getattr passes; each text is copied into it.
int atb_collect_line(void* list, const char* text) {
  static_cast<std::vector<std::string>*>(list)->emplace_back(text);
  return 1;
}

// The value of a pair as the macro's value: texts and lines as one text,
// numbers and yes/no as numbers. 0 failed.
MAC_REF atb_value_result(std::int32_t definition, std::int32_t value) {
  // The definition decides the kind of result, and the stored record must be of the same kind. A
  // mismatch, a failed read or an unknown definition (type -1) falls through to the type error at
  // the end.
  const ATTR_DEF* d = blk_lookup(definition);
  const ATTR_VALUE* r = attr_value_record(value);
  char text[ATTR_TEXT_MAX + 1] = "";
  switch (d ? d->type : -1) {
    case ATTR_TEXT:
      if (r->type == ATTR_TEXT && attr_value_get(value, text, sizeof text)) {
        // The buffer holds ATTR_TEXT_MAX characters, so the text is cut to the length a macro
        // string can have.
        text[MAC_STRING_MAX] = '\0';
        return mac_set_result(MAC_STRING, text);
      }
      break;
    case ATTR_NUMBER: {
      double x = 0;
      if (r->type == ATTR_NUMBER && attr_value_get(value, &x, sizeof x)) return mac_number_result(x);
      break;
    }
    case ATTR_YESNO: {
      std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
      if (r->type == ATTR_YESNO && attr_value_get(value, bytes, sizeof bytes)) return mac_number_result(bytes[0]);
      break;
    }
    case ATTR_LINES:
      attr_value_to_text(definition, value, 0, text, MAC_STRING_MAX + 1);
      return mac_set_result(MAC_STRING, text);
    default: break;
  }
  return atb_fail(MAC_ERR_TYPE, "GetAttr");
}

// Argument 0 is the target, 1 the attribute name, and 2 the default value (126) or the array to
// fill (127). Each early exit releases the arguments after the one that failed.
MAC_REF atb_getattr(int code, MAC_REF* args) {
  const char* name = code == 126 ? "GetAttr" : "GetAttrText";
  std::int32_t set = 0;
  char attribute[MAC_STRING_MAX + 1];
  if (!atb_target_set(args[0], name, &set)) {
    mac_release_temp(args[1]);
    mac_release_temp(args[2]);
    return 0;
  }
  if (!mac_get_string_arg(args[1], attribute)) {
    mac_release_temp(args[2]);
    return 0;
  }
  const std::int32_t definition = blk_find_by_name(attribute);
  ATTR_PAIR pair{};
  const bool found = atb_pair(set, definition, &pair) && pair.value != 0;
  if (code == 126) {
    if (!found) return args[2];  // the default, whatever its kind
    // The default is not needed once a value is found, so it is released before the result is
    // made.
    mac_release_temp(args[2]);
    return atb_value_result(definition, pair.value);
  }
  MAC_ARRAY array{};
  if (!mac_get_array_arg(args[2], &array)) return 0;
  // The definition is looked up only after a pair was found, so it is known to be nonzero here.
  // Another attribute type gives 0 lines and no error.
  if (!found || blk_lookup(definition)->type != ATTR_LINES) return mac_number_result(0);
  std::vector<std::string> lines;
  attr_value_list_text(definition, pair.value, &atb_collect_line, &lines);
  // Columns of 0 mark an array of one dimension. With 3 rows and 4 columns there is room for 12
  // lines; with 3 rows and 0 columns, for 3.
  const int room = array.columns ? array.rows * array.columns : array.rows;
  int stored = 0;
  for (const std::string& line : lines) {
    if (stored >= room) break;
    const MAC_REF at = mac_array_elem_ptr(array, stored + 1, 0);
    if (!at) return 0;
    const std::string text = line.substr(0, MAC_STRING_MAX);
    // A failed store ends the call, but the lines stored before it remain in the macro's array.
    if (!mac_store_value(at, MAC_STRING, text.c_str())) return 0;
    ++stored;
  }
  return mac_number_result(stored);
}

// Without a report row there is no object: the message, error code 0, fail.
MAC_REF atb_no_row() {
  msg_show(13001, txt_res_field(kNoReportRow, 0), 0);
  return atb_fail(MAC_ERR_NONE, nullptr);
}

}  // namespace

int attr_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (code == 126 || code == 127) return atb_getattr(code, args);
  char attribute[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], attribute)) return 0;
  const ATTR_DEF* d = blk_lookup(blk_find_by_name(attribute));
  // Adding one keeps 0 free for an unknown name: a definition of type 0 is reported as 1.
  return mac_number_result(d ? d->type + 1 : 0);
}

// The row rule -2 of isassign and isvalue sets just a minimum of one argument, so the upper limit
// of two is checked here.
int attr_test_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  char attribute[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], attribute)) {
    for (int i = 1; i < count; ++i) mac_release_temp(args[i]);
    return 0;
  }
  const std::int32_t definition = blk_find_by_name(attribute);
  // An unknown attribute gives 0 for all three tests, and this comes before the argument count
  // check.
  if (code == 135 || !definition) {
    for (int i = 1; i < count; ++i) mac_release_temp(args[i]);
    return mac_number_result(code == 135 && definition ? 1 : 0);
  }
  const char* name = code == 136 ? "ISASSIGN" : "ISVALUE";
  if (count > 2) {
    for (int i = 1; i < count; ++i) mac_release_temp(args[i]);
    return atb_fail(MAC_ERR_ARG_COUNT, name);
  }
  std::int32_t set = 0;
  if (count == 2) {
    if (!atb_target_set(args[1], name, &set)) return 0;
  } else {
    // Without a target argument the test applies to the object of the current report row.
    const auto* object = static_cast<const ENT_HEADER*>(rep_row_state().object);
    if (!object) return atb_no_row();
    set = obj_attr_set_id(object);
  }
  ATTR_PAIR pair{};
  if (!atb_pair(set, definition, &pair)) return mac_number_result(0);
  // isassign is satisfied by the pair itself; isvalue also needs a nonzero value. A pair with
  // value 0 therefore gives 1 for the first and 0 for the second.
  return mac_number_result(code == 136 || pair.value != 0 ? 1 : 0);
}

int report_row_builtin(int code, int, void*) {
  if (code == 114) return mac_number_result(rep_row_state().level);
  if (code == 120) return mac_number_result(rep_row_state().position);
  auto* object = static_cast<ENT_HEADER*>(rep_row_state().object);
  if (!object) return atb_no_row();
  // The object is flagged as referenced before its reference number is handed to the macro.
  object->flags2 |= ENT2_REFERENCED;
  const std::int32_t reference = mac_ref_number(object);
  return mac_set_result(MAC_OBJECT, &reference);
}

void mac_attr_builtins_install() {
  // The lists end with -1 because mac_builtin_set_handler reads codes until the first negative
  // one.
  static const std::int16_t kAttr[] = {126, 127, 128, -1};
  static const std::int16_t kTests[] = {135, 136, 137, -1};
  static const std::int16_t kRows[] = {113, 114, 120, -1};
  mac_builtin_set_handler(&attr_builtin, kAttr);
  mac_builtin_set_handler(&attr_test_builtin, kTests);
  mac_builtin_set_handler(&report_row_builtin, kRows);
}
