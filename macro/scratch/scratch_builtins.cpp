/*
 * Turns calls of the scratch built-ins and of one command into operations on the scratch store.
 * scratch_builtin picks the routine by code, which reads its arguments, calls the store and wraps
 * the answer as a macro number. Returning 0 means no value at all and ends the call, while a
 * number result of 0 tells the macro that the store refused. Where an argument's kind chooses the
 * work, tag_of looks at it first, and a bad kind or count releases the unread arguments before
 * fail sets the error.
 */
#include "macro/scratch/scratch_builtins.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "macro/scratch/scratch.h"
#include "macro/value.h"

namespace scratch_builtins_impl {

constexpr std::int32_t kCalcvarscr = 1028;
constexpr int kCalcPrompts = 5964;

MAC_REF fail(int code, const char* name) {
  mac_set_error(code, name);
  return 0;
}

// Fractions are dropped towards zero, so 3.9 gives 3 and -2.7 gives -2. A value that is not finite
// or does not fit becomes 0, the store's answer for failure and so no set's id; converting it
// directly would be undefined in C++.
bool read_id(MAC_REF ref, std::int32_t* id) {
  double x = 0;
  if (!mac_get_number(ref, &x)) return false;
  *id = std::isfinite(x) && std::fabs(x) < 2147483647.0 ? static_cast<std::int32_t>(std::trunc(x)) : 0;
  return true;
}

bool read_text(MAC_REF ref, std::string* out) {
  char buffer[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(ref, buffer)) return false;
  *out = buffer;
  return true;
}

// A failed peek gives 0. The value stays in place, so the argument must still be read or released
// afterwards.
std::uint8_t tag_of(MAC_REF ref) {
  std::uint8_t tag = 0;
  return mac_peek(ref, &tag, nullptr, nullptr, 0) ? tag : 0;
}

void release(const MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

// The third argument decides: a number makes a substitution group from three arguments, a text
// sets a variable from four or five. It is looked at before count is tested, so the caller must
// supply at least three.
MAC_REF add(int count, const MAC_REF* args) {
  std::int32_t set = 0;
  std::string group, name, text, reference;
  const std::uint8_t third = tag_of(args[2]);
  if (third != MAC_NUMBER && third != MAC_STRING) {
    release(args, 0, count);
    return fail(MAC_ERR_TYPE, "AddScratch");
  }
  if (third == MAC_NUMBER && count > 3) {
    release(args, 0, count);
    return fail(MAC_ERR_TOO_MANY_ARGS, "AddScratch");
  }
  if (third == MAC_STRING && count != 4 && count != 5) {
    release(args, 0, count);
    return fail(MAC_ERR_ARG_COUNT, "AddScratch");
  }
  if (!read_id(args[0], &set) || !read_text(args[1], &group)) return 0;
  if (third == MAC_NUMBER) {
    double x = 0;
    if (!mac_get_number(args[2], &x)) return 0;
    // The number picks the kind of the group's values after losing its fraction: 0 or 0.9 means
    // texts, 1 or 2 means numbers.
    return mac_number_result(scratch_add_subst_group(set, group.c_str(), std::trunc(x) == 0 ? SCRATCH_TEXT : SCRATCH_NUMBER));
  }
  if (!read_text(args[2], &name)) return 0;
  const std::uint8_t fourth = tag_of(args[3]);
  double number = 0;
  if (fourth == MAC_NUMBER) {
    if (!mac_get_number(args[3], &number)) return 0;
  } else if (fourth == MAC_STRING) {
    if (!read_text(args[3], &text)) return 0;
  } else {
    // Arguments 0 to 2 were read above, so only those from 3 on are left to release.
    release(args, 3, count);
    return fail(MAC_ERR_TYPE, "AddScratch");
  }
  if (count == 5 && !read_text(args[4], &reference)) return 0;
  const int type = fourth == MAC_STRING ? SCRATCH_TEXT : SCRATCH_NUMBER;
  return mac_number_result(
      scratch_set_variable(set, group.c_str(), name.c_str(), type, number, text.c_str(), reference.c_str()));
}

// The first three arguments name the variable, the last two receive its value and its reference.
// When the variable cannot be read the result is the number 0 and both stay untouched; a failed
// store gives no value.
MAC_REF get(const MAC_REF* args) {
  std::int32_t set = 0;
  std::string group, name, text, reference;
  if (!read_id(args[0], &set) || !read_text(args[1], &group) || !read_text(args[2], &name)) return 0;
  int type = 0;
  double number = 0;
  if (!scratch_read_variable(set, group.c_str(), name.c_str(), &type, &number, &text, &reference))
    return mac_number_result(0);
  const bool stored = (type == SCRATCH_TEXT ? mac_store_value(args[3], MAC_STRING, text.c_str())
                                            : mac_store_value(args[3], MAC_NUMBER, &number)) &&
                      mac_store_value(args[4], MAC_STRING, reference.c_str());
  return stored ? mac_number_result(1) : 0;
}

// The object a macro object value names, or null.
ENT_HEADER* object_arg(MAC_REF ref) {
  std::int32_t handle = 0, size = 0;
  if (!mac_get_typed_value(ref, MAC_OBJECT, &size, &handle)) return nullptr;
  return mac_ref_object(handle);
}

// A number as the third argument stands for the scene, whatever its value, and so is released
// unread. An object that cannot be found gives the number 0.
MAC_REF write(const MAC_REF* args) {
  std::int32_t set = 0;
  std::string attribute;
  const std::uint8_t target = tag_of(args[2]);
  if (target != MAC_NUMBER && target != MAC_OBJECT) {
    release(args, 0, 3);
    return fail(MAC_ERR_TYPE, "WriteScratch");
  }
  if (!read_id(args[0], &set) || !read_text(args[1], &attribute)) return 0;
  if (target == MAC_NUMBER) {
    mac_release_temp(args[2]);
    return mac_number_result(scratch_save_scene_attr(set, attribute.c_str()));
  }
  ENT_HEADER* object = object_arg(args[2]);
  return mac_number_result(object ? scratch_save_object_attr(set, attribute.c_str(), object) : 0);
}

// Mirrors write with the source as the second argument, but success gives the id of a newly made
// set rather than 1.
MAC_REF read(const MAC_REF* args) {
  std::string attribute;
  const std::uint8_t source = tag_of(args[1]);
  if (source != MAC_NUMBER && source != MAC_OBJECT) {
    release(args, 0, 2);
    return fail(MAC_ERR_TYPE, "ReadScratch");
  }
  if (!read_text(args[0], &attribute)) return 0;
  if (source == MAC_NUMBER) {
    mac_release_temp(args[1]);
    return mac_number_result(scratch_load_scene_attr(attribute.c_str()));
  }
  const ENT_HEADER* object = object_arg(args[1]);
  return mac_number_result(object ? scratch_load_object_attr(attribute.c_str(), object) : 0);
}

// Names into the array's elements 1, 2, ...; the count stored, or the number
// of the first element the array lacks.
MAC_REF names_into(bool listed, const std::vector<std::string>& names, MAC_REF array) {
  MAC_ARRAY a{};
  if (!listed) {
    mac_release_temp(array);
    return fail(MAC_ERR_NONE, nullptr);
  }
  if (!mac_get_array_arg(array, &a)) return 0;
  if (names.empty()) return mac_number_result(0);
  for (std::size_t k = 1; k <= names.size(); ++k) {
    // Element numbers start at 1 while names starts at 0. Five names for an array of three
    // elements store three and give 4.
    const MAC_REF e = mac_array_elem_ptr(a, static_cast<int>(k), 0);
    if (!e) {
      mac_call_error_hook(nullptr);
      mac_set_error(MAC_ERR_NONE, nullptr);
      return mac_number_result(static_cast<double>(k));
    }
    if (!mac_store_value(e, MAC_STRING, names[k - 1].c_str())) return 0;
  }
  return mac_number_result(static_cast<double>(names.size()));
}

}  // namespace scratch_builtins_impl

using namespace scratch_builtins_impl;

int scratch_builtin(int code, int count, void* arguments) {
  const MAC_REF* args = mac_args(arguments);
  std::int32_t set = 0;
  std::string a, b;
  std::vector<std::string> names;
  switch (code) {
    case 450: return mac_number_result(scratch_init());
    case 451: return read_id(args[0], &set) ? mac_number_result(scratch_delete_set(set)) : 0;
    case 452: return add(count, args);
    case 453: return get(args);
    case 454: return write(args);
    case 455: return read(args);
    case 456:
      if (!read_id(args[0], &set) || !read_text(args[1], &a)) return 0;
      return mac_number_result(scratch_save_file(set, a.c_str()));
    case 457: return read_text(args[0], &a) ? mac_number_result(scratch_load_file(a.c_str())) : 0;
    case 458:
      if (count != 2 && count != 3) {
        release(args, 0, count);
        return fail(MAC_ERR_TOO_MANY_ARGS, "AddScratch");
      }
      if (!read_id(args[0], &set) || !read_text(args[1], &a) || (count == 3 && !read_text(args[2], &b))) return 0;
      return mac_number_result(count == 2 ? scratch_delete_group(set, a.c_str())
                                          : scratch_delete_variable(set, a.c_str(), b.c_str()));
    // The comparison yields the substitution flag: 459 counts substitution groups (1), 461
    // ordinary ones (0). The pair 460 and 462 lists them the same way.
    case 459:
    case 461:
      return read_id(args[0], &set) ? mac_number_result(scratch_count_groups(set, code == 459)) : 0;
    case 460:
    case 462:
      if (!read_id(args[0], &set)) return 0;
      // names is passed by reference, so names_into sees the filled list whatever order the
      // arguments are evaluated in.
      return names_into(scratch_group_names(set, code == 460, &names), names, args[1]);
    case 463:
      if (!read_id(args[0], &set) || !read_text(args[1], &a)) return 0;
      return mac_number_result(scratch_count_variables(set, a.c_str()));
    case 464:
      if (!read_id(args[0], &set) || !read_text(args[1], &a)) return 0;
      return names_into(scratch_variable_names(set, a.c_str(), &names), names, args[2]);
    default: return fail(MAC_ERR_INTERNAL, nullptr);
  }
}

// An answer of another kind than expected is handed back to the caller unchanged; 3 means the
// command finished. A group that could not be copied still finishes, with 0 in the output value.
int cmd_calcvarscr() {
  const std::string set_prompt = txt_res_field(kCalcPrompts, 0);
  int r = req_ask(nullptr, nullptr, set_prompt.c_str(), REQ_F_NUMBER);
  if (r != REQ_INTEGER) return r;
  const std::int32_t set = req_answer_short();
  const std::string group_prompt = txt_res_field(kCalcPrompts, 1);
  req_reset();
  req_set_prompt(group_prompt.c_str());
  req_set_default_text("\"\"");
  req_set_flags(REQ_F_STRING);
  r = req_run();
  // Cleared before the answer is tested, so the default does not linger for a later question when
  // this one is broken off.
  req_set_default_text("");
  if (r != REQ_STRING) return r;
  const std::string group = req_answer_text();
  const double done = scratch_group_to_macro_vars(set, group.c_str());
  return mac_store_output_value(MAC_NUMBER, &done) ? 3 : 0;
}

void mac_scratch_builtins_install() {
  std::int16_t codes[16];
  for (int i = 0; i < 15; ++i) codes[i] = static_cast<std::int16_t>(450 + i);
  codes[15] = -1;
  mac_builtin_set_handler(&scratch_builtin, codes);
}

void mac_scratch_set_handlers() { cmd_set_handler(kCalcvarscr, &cmd_calcvarscr); }
