/*
 * Answers four macro built-ins about parametric objects and runs macro files for the engine. The
 * built-ins take argument references and return a result reference, with 0 for failure; they work
 * from the table in tobj_state->visible, the stored parameter lists, or a description read from an
 * object. The two that read objects change tobj_state for the time of the call and put it back. A
 * module macro passes from TObjRunModuleMacro, which first offers the name elsewhere, to
 * RunMacroForObjects, which keeps the caller's place, and to RunMacroFileWithArgs, which evaluates
 * the arguments. The type check needs its type set before a value is tested.
 */
#include "furniture/tobj/tobj_macro.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_walk.h"
#include "macro/cmd_state.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/request.h"
#include "macro/obj_refs.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"

TOBJ_MACRO_SEAMS tobj_macro_seams;

namespace {

// Held here because TObjCheckTypedValue receives just the value when a request calls it back.
int g_checked_type = 0;

// The type decides how the untyped cell is read: a text is copied into a bounded buffer and cut at
// MAC_STRING_MAX, and the rest is read as a double. A type that does not fit the cell would
// misread memory.
MAC_REF cell_value(int type, const void* cell) {
  if (tobj_type_is_text(type)) {
    char text[MAC_STRING_MAX + 1];
    text_copy_term(text, static_cast<const char*>(cell), sizeof text);
    return mac_set_result(MAC_STRING, text);
  }
  return mac_number_result(*static_cast<const double*>(cell));
}

MAC_REF gettobjprm(MAC_REF* args) {
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], name)) return 0;
  const TObjVisibleParams* v = tobj_state ? &tobj_state->visible : nullptr;
  const int i = v ? TObjFindName(name, v->names, v->count, 0) : -1;
  // A name missing from the table and a name with a null cell give the same error. Without
  // tobj_state the index is -1, so that case ends here too.
  if (i < 0 || !v->values[i]) {
    mac_set_error(MAC_ERR_NO_VALUE, name);
    return 0;
  }
  return cell_value(v->types[i], v->values[i]);
}

// Lives outside the walk record and is reached through user[0], so the count carries on across the
// tree although the walk copies its record on the way down.
struct ByIdWalk {
  MAC_ARRAY array;
  int count;
};

int by_id_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* w = reinterpret_cast<ByIdWalk*>(walk->user[0]);
  // With null outputs the reading serves as a yes or no test; gettobjbyid has put the wanted code
  // into tobj_state->product_code for it. An object that fails the test returns 1 and the walk
  // goes on.
  if (!TObjReadObjectInfo(object, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr))
    return 1;
  const MAC_REF element = mac_array_elem_ptr(w->array, w->count + 1, 0);
  if (!element) {
    // Running out of elements is not a failure, so the error is cleared. With room for two and
    // three matching objects, elements 1 and 2 are filled and the macro gets 2.
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 2;  // the array is full
  }
  const std::int32_t reference = mac_ref_number(object);
  if (!mac_store_value(element, MAC_OBJECT, &reference)) return 0;
  ++w->count;
  return 3;
}

MAC_REF gettobjbyid(MAC_REF* args) {
  std::int32_t reference = 0;
  if (!mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &reference)) return 0;
  ENT_HEADER* object = mac_ref_object(reference);
  double code = 0;
  ByIdWalk w{};
  if (!mac_get_number(args[1], &code) || !mac_get_array_arg(args[2], &w.array)) return 0;
  if (!object || !tobj_state) {
    mac_set_error(MAC_ERR_TYPE, "gettobjbyid");
    return 0;
  }
  // The code is lent to the engine's state for the walk and must be put back before the result is
  // looked at, since the product being computed goes on using that state.
  const std::int32_t saved = tobj_state->product_code;
  tobj_state->product_code = static_cast<std::int32_t>(code);
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 0;
  walk.user[0] = reinterpret_cast<std::intptr_t>(&w);
  walk.pre = &by_id_visit;
  const int r = omod_walk_object(object, &walk);
  tobj_state->product_code = saved;
  // 0 means that a reference could not be stored; a walk stopped by a full array returns 2 and
  // still reports its count.
  if (r == 0) return 0;
  return mac_number_result(w.count);
}

MAC_REF gettobjpval(MAC_REF* args) {
  std::int32_t reference = 0;
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &reference) || !mac_get_string_arg(args[1], name))
    return 0;
  ENT_HEADER* object = mac_ref_object(reference);
  if (!object || !tobj_state) {
    mac_set_error(MAC_ERR_TYPE, "gettobjpval");
    return 0;
  }
  // The reading gets an empty state with just db and rs carried over, so it cannot disturb the
  // product being computed. From here on the function must reach the restoring assignment, which
  // is why a failed reading does not return early.
  const TObjState saved = *tobj_state;
  *tobj_state = TObjState{};
  tobj_state->db = saved.db;
  tobj_state->rs = saved.rs;
  int count = 0;
  char** names = nullptr;
  std::int32_t* types = nullptr;
  void** values = nullptr;
  const int read = TObjReadObjectInfo(object, 2, &count, &names, nullptr, &types, &values, nullptr, nullptr, nullptr,
                                      nullptr);
  MAC_REF result = 0;
  if (read) {
    const int i = TObjFindName(name, names, count, 0);
    if (i >= 0) {
      result = cell_value(types[i], values[i]);
    } else {
      // Whatever the third argument is, it comes back as it was given.
      result = mac_set_result(MAC_VOID, nullptr);
      if (!mac_assign_raw(result, args[2])) result = 0;
    }
    // The arrays and their cells belong to this function. cell_value has already made its result
    // from a local copy or a number, so freeing them now leaves the result intact.
    for (int k = 0; k < count; ++k) {
      std::free(names[k]);
      std::free(values[k]);
    }
    std::free(names);
    std::free(types);
    std::free(values);
  }
  TObjFreeQueryTables();
  tobj_set_params_free(&tobj_state->set);
  *tobj_state = saved;
  return result;
}

MAC_REF getsubsts(MAC_REF* args) {
  double type = 0;
  MAC_ARRAY array{};
  if (!mac_get_number(args[0], &type) || !mac_get_array_arg(args[1], &array)) return 0;
  int count = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  TObjGetStoredParams(static_cast<int>(type), &count, &values, &texts);
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    // The first index picks the kind and the second the entry: entry 0 puts its value into (1, 1)
    // and its text into (2, 1).
    const MAC_REF value = mac_array_elem_ptr(array, 1, i + 1);
    const MAC_REF text = value ? mac_array_elem_ptr(array, 2, i + 1) : 0;
    const double number = values[i];
    char t[MAC_STRING_MAX + 1];
    text_copy_term(t, texts[i] ? texts[i] : "", sizeof t);
    if (!value || !text || !mac_store_value(value, MAC_NUMBER, &number) || !mac_store_value(text, MAC_STRING, t))
      break;
    // Counted after both halves are stored, so an entry whose text had no room is left out of the
    // result.
    ++stored;
  }
  mac_set_error(MAC_ERR_NONE, nullptr);  // an element that is not there ends the list
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
  std::free(values);
  return mac_number_result(stored);
}

}  // namespace

int tobj_macro_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 445: return gettobjprm(args);
    case 446: return gettobjbyid(args);
    case 447: return gettobjpval(args);
    case 448: return getsubsts(args);
    default: return 0;
  }
}

// The pointers are kept as given, so the table must outlive its use by gettobjprm. Null names
// force the count to 0, and lookups then find nothing whatever count was passed.
void TObjSetMacroTable(int count, char** names, void** values, std::int32_t* types) {
  if (!tobj_state) return;
  tobj_state->visible = TObjVisibleParams{names ? count : 0, names, types, values};
}

int RunMacroFileWithArgs(const char* path, int count, const char* const* arguments) {
  if (mac_is_running() && !cmd_line.macro_feed) {
    msg_show(13145, nullptr, 0);
    return 0;
  }
  // The new run's arguments start at this index. With 3 parameters already present, two arguments
  // go to 3 and 4; if the second fails to evaluate, the list shrinks back to 3 and the caller's
  // parameters stay untouched.
  const auto base = static_cast<std::int32_t>(mac_run.params.size());
  for (int i = 0; i < count; ++i) {
    std::uint8_t tag = 0;
    std::int32_t size = 0;
    int form = 0;
    void* data = mac_eval_any(arguments[i], &tag, &size, &form);
    if (!data) {
      mac_error_report(nullptr);
      mac_run.params.resize(static_cast<std::size_t>(base));
      return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mac_run.params.push_back({tag, std::vector<std::uint8_t>(bytes, bytes + size)});
    // The evaluated value is a buffer owned here; the parameter list has taken its own copy of the
    // bytes.
    VFree(data);
  }
  char name[MAC_PATH_MAX + 1];
  text_copy_term(name, path, sizeof name);
  if (mac_run_file(name, base, 0)) return 1;
  mac_run.params.resize(static_cast<std::size_t>(base));
  return 0;
}

int RunMacroForObjects(const char* path, int count, const char* const* arguments) {
  // The statement that asked for the run goes on afterwards from where it is
  // (no scope is marked: the macro may define arrays of its own).
  const CMD_LINE line = cmd_line;
  const char* const pc = mac_interp.pc;
  const char* const expression_end = mac_interp.expression_end;
  int r = 0;
  if (RunMacroFileWithArgs(path, count, arguments)) {
    const std::int32_t floor = cmd_state.session_floor;
    // The nested loop gets the depth of the run just started as its floor, so that it serves this
    // run and not those beneath it. The old floor is put back afterwards because such runs can
    // nest.
    cmd_state.session_floor = mac_run_depth();
    r = cmd_session_loop();
    cmd_state.session_floor = floor;
  }
  cmd_line = line;
  mac_interp.pc = pc;
  mac_interp.expression_end = expression_end;
  return r;
}

// An answer of 2 means "not served here" and passes the name on: first the seam, then the module's
// hook, then the file. The first two get the bare name; the folder is joined on for the file
// alone, and a null or empty folder leaves the name as it is.
int TObjRunModuleMacro(const char* name, const char* folder, int count, const char* const* arguments) {
  if (tobj_macro_seams.macro_file) {
    const int r = tobj_macro_seams.macro_file(name);
    if (r != 2) return r;
  }
  // The module serves some names itself (core hook slot 49).
  if (const auto served = hook_get<int (*)(const char*)>(HOOK_PARAM_OBJECT_QUERY)) {
    const int r = served(name);
    if (r != 2) return r;
  }
  const std::string path = folder && *folder ? std::string(folder) + "/" + name : std::string(name);
  return RunMacroForObjects(path.c_str(), count, arguments);
}

void TObjSetTypeCheckValue(int type) { g_checked_type = type; }

// TObjSetTypeCheckValue must have been called first, as the list searched is that of the
// remembered type. Returning 0 after the message rejects the value.
int TObjCheckTypedValue(double value) {
  if (ParamStoreContains(g_checked_type, value)) return 1;
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(5944), static_cast<int>(value), g_checked_type).c_str(), 0);
  return 0;
}

namespace {

// Returns 1 to let the walk go on and 2 to stop it at the first match. The slot is written on a
// match alone, so the caller must clear it beforehand to recognise "not found".
int find_type(ENT_HEADER* object, OMOD_WALK* walk, int type) {
  if (object->type != type) return 1;
  *reinterpret_cast<ENT_HEADER**>(walk->user[0]) = object;
  return 2;
}

}  // namespace

int TObjFindPanelCallback(ENT_HEADER* object, OMOD_WALK* walk) { return find_type(object, walk, 14); }

int TObjFindPartCallback(ENT_HEADER* object, OMOD_WALK* walk) { return find_type(object, walk, 12); }

// The leading integers are skipped and take no part in the comparison, so records with different
// numbers but the texts "Door" and "DOOR" count as equal.
int TObjNameEqualCallback(const void* a, const void* b) {
  const char* x = static_cast<const char*>(a) + sizeof(std::int32_t);
  const char* y = static_cast<const char*>(b) + sizeof(std::int32_t);
  return text_cmp_nocase(x, y) == 0 ? 1 : 0;
}

void TObjSetCellMarked(double* cell, double value, std::int32_t* marks, int index) {
  *cell = value;
  marks[index] = 1;
}
