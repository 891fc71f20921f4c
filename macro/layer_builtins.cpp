/*
 * Lets a macro restrict what can be selected by type, layer, colour or object class, and ask which
 * layers exist. The filter handlers change the shared sel_req: each list has a lock that says the
 * filter is in force, and after a change sel_update_filter_checks is called so the selection
 * follows. The layer queries read layer_table and write answers through references or into arrays.
 * A refused value usually answers 0 as an ordinary number, while a wrong argument sets an error
 * and returns no reference.
 */
#include "macro/layer_builtins.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "geom/model/o_model.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/builtins.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"

namespace {

// Fields 3, 4, 6 and 7 of this text serve as printf formats for the refusals below.
constexpr int kFilterTexts = 5997;
constexpr int kLayerUnknown = 12670;
constexpr int kBareMessage = 13001;

// Type numbers of fltrtype 1..12 as registry indices.
constexpr int kFilterTypeIndex[12] = {OT_POINT, OT_LINE,  OT_CIRCLE, OT_ARC,    OT_SPLINE, OT_FRAME,
                                      OT_PATH,  OT_BREP,  OT_GROUP,  OT_INSERT, OT_DIM,    OT_TEXT};

// Returns the null reference, so a handler can set the error and leave in one statement.
MAC_REF lyr_fail(int code, const char* name) {
  mac_set_error(code, name);
  return 0;
}

// A field of the filter texts formatted, shown as a bare error message.
template <typename... A>
void lyr_show_field(int field, A... values) {
  // The field is itself the format, so its placeholders must match the values passed: field 7 gets
  // a text, field 3 two ints, fields 4 and 6 one int each. Longer messages are cut to 255
  // characters.
  char format[256];
  std::snprintf(format, sizeof format, "%s", txt_res_field(kFilterTexts, field));
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  msg_show(kBareMessage, text, 0);
}

// The mode and the argument shape shared by the list filters: modes 0..2 with
// one argument for 0 and two for the others. 1 with the mode read; 0 failed.
int lyr_list_mode(int count, MAC_REF* args, const char* name, std::int16_t* mode) {
  // The mode is read first because it decides how many arguments are right. On a wrong count the
  // remaining temporaries are released here, since no later call will read them. A negative mode
  // passes with one or two arguments, so each caller has to refuse it itself.
  if (!mac_get_short(args[0], mode)) return 0;
  if (count > 2 || (*mode > 0 && count != 2) || (*mode == 0 && count != 1)) {
    for (int i = 1; i < count; ++i) mac_release_temp(args[i]);
    mac_set_error(MAC_ERR_ARG_COUNT, name);
    return 0;
  }
  return 1;
}

void lyr_clear_types() { bitset_add(&sel_req.filter_types, omod_table.none); }

// A locked list that ends up empty filters nothing: its lock goes.
MAC_REF lyr_list_result(std::uint8_t* lock, std::int16_t count, int result) {
  if (*lock && count == 0) *lock = 0;
  return mac_number_result(result);
}

// The record of a layer that these built-ins count (its skip word clear).
const LAYER_RECORD* lyr_counted(int index) {
  const LAYER_RECORD* r = layer_at(&layer_table, index);
  return r && r->skip == 0 ? r : nullptr;
}

// Switched off is state 1; other states show as on.
int lyr_is_on(const LAYER_RECORD* r) { return r->state != 1 ? 1 : 0; }

}  // namespace

// Takes either a type number or a type name. The first type given to an unlocked filter empties
// the set and locks it; later ones add to it. So 2 and then 4 leave lines and arcs, and a
// following -3 empties the set first and leaves circles alone.
int fltrtype_builtin(int, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) return 0;
  SEL_REQ& r = sel_req;
  if (tag == MAC_NUMBER) {
    std::int16_t given = 0;
    if (!mac_get_short(args[0], &given)) return 0;
    // The negation is done in int, so -32768 becomes 32768 and is refused by the test below
    // instead of overflowing.
    const int n = given < 0 ? -given : given;
    // An unknown number is refused before anything changes: clearing first
    // would leave a locked filter that lets nothing be picked.
    if (n > 12) return mac_number_result(0);
    if (given < 0) lyr_clear_types();
    if (!r.lock_filter_types) {
      lyr_clear_types();
      r.lock_filter_types = 1;
    }
    // Zero ends the filter, which also takes off the lock just set above.
    if (n == 0) {
      lyr_clear_types();
      r.lock_filter_types = 0;
    } else {
      bitset_add(&r.filter_types, kFilterTypeIndex[n - 1]);
    }
    sel_update_filter_checks();
    return mac_number_result(1);
  }
  if (tag != MAC_STRING) {
    mac_release_temp(args[0]);
    return lyr_fail(MAC_ERR_TYPE, "FltrType");
  }
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], name)) return 0;
  // An empty name ends the filter, as the number 0 does.
  if (!name[0]) {
    lyr_clear_types();
    r.lock_filter_types = 0;
    sel_update_filter_checks();
    return mac_number_result(1);
  }
  // As with numbers, an unknown name is refused before the set or its lock is touched.
  const int type = omod_type_by_name(name);
  if (type < 0) return mac_number_result(0);
  if (!r.lock_filter_types) {
    lyr_clear_types();
    r.lock_filter_types = 1;
  }
  bitset_add(&r.filter_types, type);
  sel_update_filter_checks();
  return mac_number_result(1);
}

// Mode 0 drops the layer filter, mode 1 starts a new list with the named layer and mode 2 adds to
// the present list.
int fltrlayer_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  std::int16_t mode = 0;
  if (!lyr_list_mode(count, args, "FltrLayer", &mode)) return 0;
  SEL_REQ& r = sel_req;
  if (mode == 0) {
    r.layer_count = 0;
    r.lock_layers = 0;
    sel_update_filter_checks();
    return mac_number_result(1);
  }
  // Other modes answer 0 without reading a name: with one argument there is none.
  if (mode != 1 && mode != 2) return lyr_list_result(&r.lock_layers, r.layer_count, 0);
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[1], name)) return 0;
  // Mode 2 on an unlocked list also starts afresh, because entries left in it are not part of a
  // filter in force.
  if (mode == 1 || !r.lock_layers) {
    r.layer_count = 0;
    r.lock_layers = 1;
  }
  int result = 0;
  const int index = layer_find(name);
  if (index < 0) {
    msg_show(kLayerUnknown, name, 0);
  } else if (r.layer_count >= SEL_LAYER_MAX) {
    lyr_show_field(7, name);  // the list holds 256 numbers: no room for another
  } else {
    r.layer_list[r.layer_count++] = static_cast<std::uint8_t>(index);
    result = 1;
  }
  // The lock is settled before the checks are updated, so they see its final state. Mode 1 with an
  // unknown layer has just emptied the list: the lock goes back to 0 and the answer is 0.
  const MAC_REF out = lyr_list_result(&r.lock_layers, r.layer_count, result);
  sel_update_filter_checks();
  return out;
}

int fltrcolor_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  std::int16_t mode = 0;
  if (!lyr_list_mode(count, args, "FltrColor", &mode)) return 0;
  SEL_REQ& r = sel_req;
  int colour = -1;
  if (count == 2) {
    double x = 0;
    if (!mac_get_number(args[1], &x)) return 0;
    // The range is tested before the conversion, which is undefined for a double that int cannot
    // hold. NaN fails both comparisons and becomes -1; 7.9 is truncated to 7.
    colour = x > -1e9 && x < 1e9 ? static_cast<int>(x) : -1;
    // A colour out of range is refused before the list changes, so an existing filter stays in
    // force.
    if (colour < 0 || colour >= SEL_COLOUR_MAX) {
      lyr_show_field(3, 0, SEL_COLOUR_MAX - 1);
      return lyr_list_result(&r.lock_colours, r.colour_count, 0);
    }
  }
  int result = 0;
  if (mode == 0) {
    r.colour_count = 0;
    r.lock_colours = 0;
    result = 1;
  } else if (mode == 1 || mode == 2) {
    if (mode == 1 || !r.lock_colours) {
      r.colour_count = 0;
      r.lock_colours = 1;
    }
    // A colour already in the list is reported and answers 0, and the list stays as it was. After
    // mode 1 the list is empty, so this can only happen when adding.
    bool listed = false;
    for (int i = 0; i < r.colour_count; ++i) listed = listed || r.colour_list[i] == colour;
    if (listed) {
      lyr_show_field(4, colour);
    } else if (r.colour_count < SEL_COLOUR_MAX) {
      r.colour_list[r.colour_count++] = static_cast<std::uint8_t>(colour);
      result = 1;
    }
  }
  const MAC_REF out = lyr_list_result(&r.lock_colours, r.colour_count, result);
  sel_update_filter_checks();
  return out;
}

int fltrparamobj_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  std::int16_t mode = 0;
  if (!lyr_list_mode(count, args, "FilterParamObj", &mode)) return 0;
  SEL_REQ& r = sel_req;
  int index = -1;
  if (count == 2) {
    std::int16_t code = 0;
    if (!mac_get_short(args[1], &code)) return 0;
    // The class set holds positions in the table of object kinds, not the codes a macro gives, so
    // the code is translated first.
    for (int i = 0; i < sys_attrs_state.obj_kinds.count; ++i)
      if (sys_attrs_state.obj_kinds.entries[i].code == code) {
        index = i;
        break;
      }
    // An unknown code leaves the class filter as it was.
    if (index < 0) {
      lyr_show_field(6, static_cast<int>(code));
      return mac_number_result(0);
    }
  }
  // With object kinds registered, the set is reset through the table's second marker; without them
  // it is replaced by an empty set.
  const auto clear = [&r] {
    if (sys_attrs_state.obj_kinds.count > 0)
      classset_add(&r.class_set, sys_attrs_state.obj_kinds.markers[1]);
    else
      r.class_set = OMOD_TYPESET{};
  };
  switch (mode) {
    case 0:
      r.lock_classes = 0;
      clear();
      break;
    case 1:
      r.lock_classes = 1;
      clear();
      classset_add(&r.class_set, index);
      break;
    case 2: classset_add(&r.class_set, index); break;
    default: return mac_number_result(0);
  }
  sel_update_filter_checks();
  return mac_number_result(1);
}

// Answers 1 for a usable layer, 0 for an unknown name and -1 for a layer whose skip word is set.
// The optional second and third arguments receive the on state and the lock flag, but only with
// answer 1; a layer that is off and locked gives 0 and 1.
int existslayer_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count > 3) {
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return lyr_fail(MAC_ERR_ARG_COUNT, "ExistsLayer");
  }
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], name)) return 0;
  const int index = layer_find(name);
  const LAYER_RECORD* r = index >= 0 ? layer_at(&layer_table, index) : nullptr;
  if (!r) return mac_number_result(0);
  if (r->skip != 0) return mac_number_result(-1);
  const double on = lyr_is_on(r), flag = r->lock != 0 ? 1 : 0;
  if (count >= 2 && !mac_store_value(args[1], MAC_NUMBER, &on)) return 0;
  if (count >= 3 && !mac_store_value(args[2], MAC_NUMBER, &flag)) return 0;
  return mac_number_result(1);
}

// Uses the same test as NameLayers, so the answer is the number of elements its arrays need.
int countlayers_builtin(int, int, void*) {
  int n = 0;
  for (int i = 0; i < layer_table.count; ++i)
    if (lyr_counted(i)) ++n;
  return mac_number_result(n);
}

int namelayers_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count > 2) {
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return lyr_fail(MAC_ERR_ARG_COUNT, "NameLayers");
  }
  MAC_ARRAY names{}, states{};
  if (!mac_get_array_arg(args[0], &names)) return 0;
  if (count == 2 && !mac_get_array_arg(args[1], &states)) return 0;
  int written = 0;
  // Elements are numbered from 1 by what has been written, not by layer index, so skipped layers
  // leave no gaps. With three layers of which the second is skipped, the first goes to element 1,
  // the third to element 2, and the answer is 2.
  for (int i = 0; i < layer_table.count; ++i) {
    const LAYER_RECORD* r = lyr_counted(i);
    if (!r) continue;
    // The first element an array lacks ends the list (its error code stays).
    const MAC_REF name_at = mac_array_elem_ptr(names, written + 1, 0);
    if (!name_at) break;
    // Both elements are looked up before either is stored, so a shorter state array ends the list
    // without leaving a name that has no state.
    const MAC_REF state_at = count == 2 ? mac_array_elem_ptr(states, written + 1, 0) : 0;
    if (count == 2 && !state_at) break;
    char name[LAYER_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", r->name);
    // A failed store fails the whole call, but elements already written keep their new values.
    if (!mac_store_value(name_at, MAC_STRING, name)) return 0;
    const double on = lyr_is_on(r);
    if (state_at && !mac_store_value(state_at, MAC_NUMBER, &on)) return 0;
    ++written;
  }
  return mac_number_result(written);
}

void mac_layer_builtins_install() {
  struct Row {
    std::int16_t code;
    BuiltinHandler handler;
  };
  static const Row kRows[] = {
      {416, &fltrtype_builtin},    {417, &fltrlayer_builtin},   {498, &fltrcolor_builtin},
      {527, &fltrparamobj_builtin}, {420, &existslayer_builtin}, {421, &countlayers_builtin},
      {422, &namelayers_builtin},
  };
  for (const Row& row : kRows) {
    // The handler setter takes a list of codes ended by -1; here each list holds a single code.
    const std::int16_t codes[] = {row.code, -1};
    mac_builtin_set_handler(row.handler, codes);
  }
}
