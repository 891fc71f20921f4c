/*
 * Answers macro built-ins about scene objects and program settings: object_builtin picks a handler
 * by code, and the handler returns a result reference, or 0 when it fails. Objects arrive as
 * reference numbers that are looked up before use, and a handler that gives up early releases the
 * arguments it has not read. Copies of an object's blob wait in a shared list between the call
 * that takes them and the call that applies them. System variables and arrays are collected from
 * the state of several modules, where absent records and services mostly read as zero or empty
 * text.
 */
#include "macro/object_builtins.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/build_info.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/curves/curve_sample.h"
#include "geom/solid/brep_stream.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/builtins.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/number_builtins.h"
#include "macro/geom_builtins.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "macro/scene_builtins.h"
#include "platform/text/numfmt.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

constexpr int kObfAttrUnknown = 13237;
constexpr int kObfBareMessage = 13001;
constexpr int kObfLinesTexts = 5933;
constexpr int kObfTypeNames = 5851;
constexpr int kObfBadAxis = 5352;
constexpr int kObfFolderMissing = 12737;
constexpr int kObfMaxLines = 256;
constexpr double kObfDegrees = 180.0 / GEO_PI;

// Gives the 0 reference back, so a handler can set the error and leave in one statement.
MAC_REF obf_fail(int code, const char* name = nullptr) {
  mac_set_error(code, name);
  return 0;
}

// Temporaries the handler did not read are given back before it fails.
void obf_release_from(const MAC_REF* args, int from, int count) {
  // `from` is included and `count` is not: 1 and 4 release arguments 1, 2 and 3.
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

// Cuts the text to what a macro string can hold, so a long path or name comes back shortened
// instead of failing.
MAC_REF obf_text(const std::string& s) {
  const std::string cut = s.substr(0, MAC_STRING_MAX);
  return mac_set_result(MAC_STRING, cut.c_str());
}

int obf_store_number(MAC_REF ref, double x) { return mac_store_value(ref, MAC_NUMBER, &x); }

// Elements count from 1. Returns 0 both when the element cannot be reached and when the store
// fails, so callers simply leave on 0.
int obf_store_element(const MAC_ARRAY& a, int i, double x) {
  const MAC_REF at = mac_array_elem_ptr(a, i, 0);
  return at && obf_store_number(at, x);
}

// Columns are 0 for a one-dimensional array, where the rows alone are the size.
int obf_array_size(const MAC_ARRAY& a) { return a.columns > 0 ? a.rows * a.columns : a.rows; }

// --- extents ---

// The object's box in world coordinates or in the UCS; 0 with error 0 when
// the extents cannot be had (no extents service, or an empty box).
int obf_box(ENT_HEADER* object, bool ucs, D_POINT* lo, D_POINT* hi) {
  int done = 0;
  // The extents service must be installed for the UCS box too, although that branch calls a
  // different function.
  if (model_seams.obj_extents)
    done = ucs ? obj_extents_tr(object, lo, hi, &view_coords_state.ucs_pair[0])
               : model_seams.obj_extents(object, lo, hi);
  // An empty box is recognised by its low x lying above its high x; without this test the callers
  // would hand out negative sizes.
  if (!done || lo->x > hi->x) {
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  return 1;
}

// Axis 1, 2 or 3 picks the size along x, y or z of the world box: with y from 10 to 35, axis 2
// gives 25.
MAC_REF obf_size_on_axis(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  double axis = 0;
  if (!mac_get_number(args[1], &axis)) return 0;
  // Only the exact values pass, so 1.5 and a NaN are refused before the axis is used as an index.
  if (axis != 1 && axis != 2 && axis != 3) {
    if (mac_interp.error_hook) mac_interp.error_hook(txt_load(kObfBadAxis));
    return obf_fail(MAC_ERR_NONE);
  }
  D_POINT lo, hi;
  if (!obf_box(object, false, &lo, &hi)) return 0;
  const double size[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  return mac_number_result(size[static_cast<int>(axis) - 1]);
}

// objgab: an array, or three variables (or elements).
MAC_REF obf_sizes(int count, MAC_REF* args) {
  if (count != 2 && count != 4) {
    obf_release_from(args, 0, count);
    return obf_fail(MAC_ERR_ARG_COUNT, "OBJGAB");
  }
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    obf_release_from(args, 1, count);
    return 0;
  }
  // All three destinations are settled before the box is measured and before anything is stored,
  // so a bad destination leaves the earlier ones unchanged.
  MAC_REF targets[3] = {};
  if (count == 2) {
    MAC_ARRAY a{};
    if (!mac_get_array_arg(args[1], &a)) return 0;
    for (int i = 0; i < 3; ++i)
      if (!(targets[i] = mac_array_elem_ptr(a, i + 1, 0))) return 0;
  } else {
    for (int i = 0; i < 3; ++i) {
      // Each destination must be something that can be stored into; a kind of 0 is refused as a
      // type error.
      if (mac_ref_kind(args[i + 1]) == 0) {
        // Asking for the kind does not read an argument, so all the destinations are released,
        // including those already accepted.
        obf_release_from(args, 1, count);
        return obf_fail(MAC_ERR_TYPE, "OBJGAB");
      }
      targets[i] = args[i + 1];
    }
  }
  D_POINT lo, hi;
  if (!obf_box(object, false, &lo, &hi)) return 0;
  const double size[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  for (int i = 0; i < 3; ++i)
    if (!obf_store_number(targets[i], size[i])) return 0;
  return mac_set_result(MAC_VOID, nullptr);
}

// Stores the low corner and then the high corner as six numbers, and returns the low x. With `ucs`
// the box is measured in the user coordinate system instead of the world.
MAC_REF obf_box_into(MAC_REF* args, bool ucs) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY a{};
  if (!mac_get_array_arg(args[1], &a)) return 0;
  // Tested before the box is measured, so an array that is too small is not partly filled.
  if (obf_array_size(a) < 6) return obf_fail(MAC_ERR_INDEX_RANGE);
  D_POINT lo, hi;
  if (!obf_box(object, ucs, &lo, &hi)) return 0;
  const double v[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  for (int i = 0; i < 6; ++i)
    if (!obf_store_element(a, i + 1, v[i])) return 0;
  return mac_number_result(lo.x);
}

// --- type, geometry, text, curve points ---

MAC_REF obf_type(int code, int count, MAC_REF* args) {
  const char* name = code == 131 ? "GetObjType" : "GetObjTypeNm";
  if (count > 3) {
    obf_release_from(args, 0, count);
    return obf_fail(MAC_ERR_ARG_COUNT, name);
  }
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    obf_release_from(args, 1, count);
    return 0;
  }
  // Both stay -1 for an object that is no solid body, and `entry` also when the body's stream is
  // not found.
  double kind = -1, entry = -1;
  if (object->type == OT_BREP) {
    const auto* body = ent_data_as<BREP_DATA>(object);
    kind = body->open;
    const BREP_STREAM* s = brep_stream_at(body->stream);
    if (s) entry = s->kind;
  }
  // The second and third arguments are optional outputs, written before the result is made; if a
  // store fails the macro gets no type either.
  if (count >= 2 && !obf_store_number(args[1], kind)) return 0;
  if (count >= 3 && !obf_store_number(args[2], entry)) return 0;
  if (code == 131) return mac_number_result(object->type);
  // The type is checked before it indexes the name table, and a missing name becomes an empty
  // text.
  const char* type_name = omod_type_valid(object->type) ? omod_table.names[object->type] : "";
  return obf_text(type_name ? type_name : "");
}

MAC_REF obf_geometry(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY a{};
  if (!mac_get_array_arg(args[1], &a)) return 0;
  const int type = object->type;
  // These four types have their records read below as a plain run of doubles. Another type may be
  // added only if its whole record is doubles; the rest give 0 values.
  if (type != OT_POINT && type != OT_LINE && type != OT_CIRCLE && type != OT_ARC) return mac_number_result(0);
  // The table gives the record size in bytes and a double takes 8, so a 48-byte record makes n 6.
  const int n = omod_table.sizes[type] / 8;
  // The whole record must fit; the geometry is never stored in part because of a short array.
  if (obf_array_size(a) < n) return obf_fail(MAC_ERR_INDEX_RANGE);
  const auto* values = static_cast<const double*>(ent_data(object));
  for (int i = 0; i < n; ++i)
    if (!obf_store_element(a, i + 1, values[i])) return 0;
  return mac_number_result(n);
}

MAC_REF obf_text_of(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  if (object->type != OT_TEXT) return obf_text("");
  TEXT_REC t;
  // The record is copied into a local of the right type, so it is read without relying on how the
  // object's data is aligned.
  std::memcpy(&t, ent_data(object), sizeof t);
  const std::vector<std::string> lines = draft_text_lines(t.text);
  // Only the first line is returned. A text without lines gives an empty string, the same answer
  // as an object that is not a text.
  return obf_text(lines.empty() ? std::string() : lines[0]);
}

MAC_REF obf_curve_point(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    // The arguments are read in order, so each early exit gives back just those after the one that
    // failed.
    obf_release_from(args, 1, 3);
    return 0;
  }
  double t = 0;
  if (!mac_get_number(args[1], &t)) {
    mac_release_temp(args[2]);
    return 0;
  }
  MAC_ARRAY a{};
  if (!mac_get_array_arg(args[2], &a)) return 0;
  const int type = object->type;
  // An object of another type gives 0 without an error, and this is settled before the array size
  // is looked at.
  if (type != OT_LINE && type != OT_CIRCLE && type != OT_ARC && type != OT_PATH) return mac_number_result(0);
  if (obf_array_size(a) < 3) return obf_fail(MAC_ERR_INDEX_RANGE);
  double p[3] = {}, length = 0;
  // The parameter is held to 0..1: 1.7 becomes 1 and -0.2 becomes 0.
  t = t > 1 ? 1.0 : t >= 0 ? t : 0.0;  // not a number: the start
  if (!sysvar_neighbours.curve_point_at || !sysvar_neighbours.curve_point_at(object, t, p, &length))
    return mac_number_result(0);
  for (int i = 0; i < 3; ++i)
    if (!obf_store_element(a, i + 1, p[i])) return 0;
  // The point goes into the array, while the result is the length that the curve service filled
  // in. A missing service or one that fails gives 0 and leaves the array alone.
  return mac_number_result(length);
}

// --- objects by number, visibility, construction record ---

ENT_HEADER* obf_nth(const ENT_LIST& list, int slot, double n) {
  // The test is written as a negated range so that a NaN is refused too. Passing it also keeps the
  // conversion below within the list's count; 2.9 then means object 2.
  if (!(n >= 1 && n <= list.count)) return nullptr;
  const auto k = static_cast<std::int32_t>(n);
  ENT_HEADER* e = list.first;
  // Follows the chain that `slot` selects, 0 for the scene and 1 for the selection. The cost grows
  // with n, and the test on e stops the walk if the chain is shorter than its count.
  for (std::int32_t i = 1; e && i < k; ++i) e = e->links[slot].next;
  return e;
}

MAC_REF obf_by_number(MAC_REF* args, bool selection) {
  double n = 0;
  if (!mac_get_number(args[0], &n)) return 0;
  ENT_HEADER* object =
      selection ? obf_nth(scene_state.scene_selection, 1, n) : obf_nth(scene_state.scene_objects, 0, n);
  if (!object) return obf_fail(MAC_ERR_INDEX_RANGE);
  const std::int32_t reference = mac_ref_number(object);
  const MAC_REF result = mac_set_result(MAC_OBJECT, &reference);
  // Without this flag obj_retag_refs passes the object by, and variables would keep an ordinary
  // object tag after it is removed.
  if (result) object->flags2 |= ENT2_REFERENCED;
  return result;
}

// The walk for getobjvisual: parts of groups and paths, and the members of an
// Insert's block (a block met again inside itself is not walked twice).
struct ObfVisualWalk {
  // The answer is carried here, since obf_visual does not look at what the scan returns.
  bool hidden = false;
  std::vector<std::int32_t> blocks;  // the Inserts' blocks being walked
};

// Called for each part of the scan; 0 stops it and 1 goes on. A layer state of 1 counts as hidden,
// and parts without a layer are not tested.
int obf_on_hidden_layer(ENT_HEADER* e, void* data) {
  auto* w = static_cast<ObfVisualWalk*>(data);
  if (e->layer != LAYER_NONE && layer_get_state(e->layer) == 1) {
    w->hidden = true;
    return 0;
  }
  if (e->type != OT_INSERT) return 1;
  const std::int32_t index = ent_data_as<INSERT_DATA>(e)->block;
  const BLOCK_DEF* block = block_at(index);
  // An Insert whose block is already being walked is passed over; otherwise a block that contains
  // itself would recurse without end.
  if (!block || std::find(w->blocks.begin(), w->blocks.end(), index) != w->blocks.end()) return 1;
  w->blocks.push_back(index);
  scene_scan_list(block->members.first, 0, &obf_on_hidden_layer, w);
  // Removed once its members are done, so the list holds just the blocks on the current path, and
  // a second Insert of the same block beside this one is walked as well.
  w->blocks.pop_back();
  // A hidden part found inside the block must stop the outer scan too.
  return w->hidden ? 0 : 1;
}

MAC_REF obf_visual(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  // The object's own hidden flag settles the answer at once; the walk after it looks only at
  // layers.
  if (object->flags & ENT_HIDDEN) return mac_number_result(0);
  ObfVisualWalk walk;
  scene_scan_object(object, 0, &obf_on_hidden_layer, &walk);
  return mac_number_result(walk.hidden ? 0 : 1);
}

// GetCsg's copies: a value of tag 16 holding the negated number of a copy,
// which no object reference ever is. The copies live for the top-level run;
// numbers are never reused, so a value kept from an earlier run is refused.
std::vector<std::uint8_t*> g_obf_csg_copies;
std::int64_t g_obf_csg_base = 0;  // copies numbered by earlier runs

// The base must grow before the list is cleared, because it uses the list's size. With base 0 and
// three copies the base becomes 3, and the next copy is numbered 4 and handed out as -4.
void obf_free_csg_copies() {
  for (std::uint8_t*& b : g_obf_csg_copies) mem_free_null(&b);
  g_obf_csg_base += static_cast<std::int64_t>(g_obf_csg_copies.size());
  g_obf_csg_copies.clear();
}

MAC_REF obf_get_csg(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  // An object without a blob has nothing to copy, so the call fails without an error code.
  if (!object->blob) return obf_fail(MAC_ERR_NONE);
  const std::int64_t number = g_obf_csg_base + static_cast<std::int64_t>(g_obf_csg_copies.size()) + 1;
  // The negated number has to fit the 32-bit value of a macro object.
  if (number > INT32_MAX) return obf_fail(MAC_ERR_NO_MEMORY);
  std::uint8_t* copy = blob16_copy(object->blob);
  if (!copy) return obf_fail(MAC_ERR_NO_MEMORY);
  // The same routine is registered for shutdown and for the end of the run; this is done before
  // the copy enters the list, so a listed copy has someone to free it.
  mac_builtin_store_add(&obf_free_csg_copies);
  mac_level_end_add(&obf_free_csg_copies);
  g_obf_csg_copies.push_back(copy);
  const auto handle = -static_cast<std::int32_t>(number);
  return mac_set_result(MAC_OBJECT, &handle);
}

// Replaces the object's blob with a copy of one taken by obf_get_csg, and returns the object's own
// reference. The reference is read directly rather than through mac_ref_arg because it is needed
// again for that result.
MAC_REF obf_set_csg(MAC_REF* args) {
  std::int32_t reference = 0;
  if (!mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &reference)) {
    mac_release_temp(args[1]);
    return 0;
  }
  ENT_HEADER* object = mac_ref_object(reference);
  if (!object) {
    mac_release_temp(args[1]);
    return obf_fail(MAC_ERR_NO_VALUE);
  }
  std::int32_t handle = 0;
  if (!mac_get_typed_value(args[1], MAC_OBJECT, nullptr, &handle)) return 0;
  // Turns the value back into a position in the list: with base 3, -5 gives 2, the second copy. A
  // value of -2 from an earlier run gives -1, and an ordinary object reference gives a negative
  // number too, so both are refused below. The 64-bit type makes the negation fit for any 32-bit
  // value.
  const std::int64_t k = -static_cast<std::int64_t>(handle) - g_obf_csg_base;
  if (k < 1 || k > static_cast<std::int64_t>(g_obf_csg_copies.size()) || !g_obf_csg_copies[k - 1])
    return obf_fail(MAC_ERR_TYPE, "SetCsg");
  // The object owns a copy of its own: one value may go to several objects.
  std::uint8_t* own = blob16_copy(g_obf_csg_copies[k - 1]);
  // The new copy exists before the object is touched, so running out of memory leaves the object
  // with its old blob.
  if (!own) return obf_fail(MAC_ERR_NO_MEMORY);
  // Must come before the old blob is freed, since the undo record is taken from the object as it
  // still stands.
  undo_save_object_data(UNDO_KIND_BLOB, object);
  mem_free_null(&object->blob);
  object->blob = own;
  model_mark_modified();
  return mac_set_result(MAC_OBJECT, &reference);
}

// --- attribute texts of several lines ---

// The definition of a long-text attribute; 0 after the message when unknown
// or of another type.
std::int32_t obf_lines_definition(const char* name) {
  const std::int32_t definition = blk_find_by_name(name);
  // A definition number of 0 means the name was not found, so it is not looked up.
  const ATTR_DEF* d = definition ? blk_lookup(definition) : nullptr;
  if (!d) {
    msg_show(kObfAttrUnknown, name, 0);
    return 0;
  }
  if (d->type != ATTR_LINES) {
    const std::string type = txt_res_field(kObfTypeNames, ATTR_LINES);
    const std::string said = plat::c_format(txt_res_field(kObfLinesTexts, 3), name, type.c_str());
    msg_show(kObfBareMessage, said.c_str(), 0);
    return 0;
  }
  return definition;
}

// Arguments 1 to 3 of the text-lines built-ins: the definition's name, the
// number of lines and the array. On a failure the arguments not read yet are
// released.
bool obf_lines_args(MAC_REF* args, char* name, double* n, MAC_ARRAY* a) {
  // The caller handles argument 0 itself and must supply a name buffer of MAC_STRING_MAX + 1
  // bytes.
  if (!mac_get_string_arg(args[1], name)) {
    obf_release_from(args, 2, 4);
    return false;
  }
  if (!mac_get_number(args[2], n)) {
    mac_release_temp(args[3]);
    return false;
  }
  return mac_get_array_arg(args[3], a);
}

// Copies the lines of an object's long-text attribute into elements 1 onward and returns how many
// were stored. An attribute the object does not have gives 0.
MAC_REF obf_text_into_array(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  char name[MAC_STRING_MAX + 1];
  double n = 0;
  MAC_ARRAY a{};
  if (!object) {
    obf_release_from(args, 1, 4);
    return 0;
  }
  if (!obf_lines_args(args, name, &n, &a)) return 0;
  const std::int32_t definition = obf_lines_definition(name);
  if (!definition) return mac_number_result(0);
  const std::int32_t id = obj_attr_find0(definition, object);
  std::int32_t size = 0;
  // The value is a copy that belongs to this function, so each way out below this point has to
  // free it.
  auto* value = id ? static_cast<std::uint8_t*>(attr_value_copy(id, nullptr, &size)) : nullptr;
  if (!value) return mac_number_result(0);
  int copied = 0;
  // A value of several lines starts with a byte 1, then holds each line with its closing zero,
  // then another byte 1. A value that does not start so yields no lines.
  if (size > 0 && value[0] == 1) {
    // The smaller of the requested count and the array size is found as a double, so a huge count
    // is cut before it is converted; a negative count or a NaN gives a limit of 0.
    const double room = std::min<double>(n, obf_array_size(a));
    const int limit = room > 0 ? static_cast<int>(room) : 0;
    const std::uint8_t* p = value + 1;
    const std::uint8_t* end = value + size;
    // For the bytes 1 A B 0 C 0 1, p starts at A, moves 3 to C, then 2 to the closing 1, and two
    // lines are copied. An empty line is a lone zero and still counts.
    while (copied < limit && p < end && *p != 1) {
      const auto* line = reinterpret_cast<const char*>(p);
      // The search for the zero stops at the end of the value, so a last line without one is not
      // read past the buffer.
      const std::size_t len = strnlen(line, static_cast<std::size_t>(end - p));
      const std::string text(line, std::min<std::size_t>(len, MAC_STRING_MAX));
      const MAC_REF at = mac_array_elem_ptr(a, copied + 1, 0);
      if (!at || !mac_store_value(at, MAC_STRING, text.c_str())) {
        VFree(value);
        return 0;
      }
      ++copied;
      // Moves by the full length even when the stored text was cut, so the next line starts in the
      // right place.
      p += len + 1;
    }
  }
  VFree(value);
  return mac_number_result(copied);
}

// Joins array elements into one attribute value and returns the number of lines set, or 0. An
// object as the first argument gets the attribute itself; a number there means the scene's own
// attribute.
MAC_REF obf_text_by_array(MAC_REF* args) {
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) {
    obf_release_from(args, 1, 4);
    return 0;
  }
  ENT_HEADER* object = nullptr;
  if (tag == MAC_OBJECT) {
    if (!(object = mac_ref_arg(args[0]))) {
      obf_release_from(args, 1, 4);
      return 0;
    }
  } else if (tag == MAC_NUMBER) {
    // Only the kind of this argument matters, so its value is released unread.
    mac_release_temp(args[0]);
  } else {
    obf_release_from(args, 0, 4);
    return obf_fail(MAC_ERR_TYPE, "TextByStr");
  }
  char name[MAC_STRING_MAX + 1];
  double n = 0;
  MAC_ARRAY a{};
  if (!obf_lines_args(args, name, &n, &a)) return 0;
  const std::int32_t definition = obf_lines_definition(name);
  if (!definition) return mac_number_result(0);
  // Refuses counts outside 1 to 256 and a NaN, which makes the conversion below fit; a count of
  // 2.9 then means 2 lines.
  if (!(n >= 1 && n <= kObfMaxLines)) {
    msg_show(kObfBareMessage, txt_res_field(kObfLinesTexts, 5), 0);
    return mac_number_result(0);
  }
  const int lines = static_cast<int>(n);
  std::string joined;
  // Byte 1 frames the value only when there are several lines; a single line is kept as plain
  // text. "AB" and "C" give the eight bytes 1 A B 0 C 0 1 0.
  if (lines > 1) joined += '\1';
  for (int i = 1; i <= lines; ++i) {
    const MAC_REF at = mac_array_elem_ptr(a, i, 0);
    char line[MAC_STRING_MAX + 1];
    if (!at || !mac_get_string_arg(at, line)) return 0;
    joined += line;
    if (lines > 1) joined += '\0';
  }
  if (lines > 1) joined += '\1';
  // The closing zero is added explicitly so that the size test below counts it as part of the
  // value.
  joined += '\0';
  // 256 full lines do not fit one attribute value: refused, never cut.
  if (joined.size() > static_cast<std::size_t>(ATTR_VALUE_MAX)) return obf_fail(MAC_ERR_STRING_LONG, "TextByStr");
  // The old attributes are saved for undo before the change, from the object or, without one, from
  // the scene's own set.
  if (object)
    undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  else
    undo_save_block_attr_set(-1);
  const int done = object ? obj_set_attr(definition, object, joined.data()) : scene_set_attr(definition, joined.data());
  return mac_number_result(done ? lines : 0);
}

// --- messages and tolerance ---

MAC_REF obf_putmsg(int count, MAC_REF* args) {
  if (count > 2) {
    obf_release_from(args, 0, count);
    return obf_fail(MAC_ERR_ARG_COUNT, "putmsg");
  }
  char text[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], text)) {
    obf_release_from(args, 1, count);
    return 0;
  }
  // Mode 4 is used unless the second argument is exactly 0.
  int mode = 4;
  if (count == 2) {
    double m = 0;
    if (!mac_get_number(args[1], &m)) return 0;
    if (m == 0) mode = 0;
  }
  // A message shown from inside a nested session must not end it.
  const std::int32_t floor = cmd_state.session_floor;
  // The old floor is kept in a local and must be put back after msg_show, or the outer session
  // would go on without it.
  cmd_state.session_floor = 0;
  msg_show(kObfBareMessage, text, mode);
  cmd_state.session_floor = floor;
  return mac_set_result(MAC_VOID, nullptr);
}

// Returns the previous tolerance, so a macro can restore it afterwards. The new value applies
// program-wide wherever geo_tolerance is read, the zero test of the remainder built-in included.
MAC_REF obf_set_eps(MAC_REF* args) {
  double eps = 0;
  if (!mac_get_number(args[0], &eps)) return 0;
  // Zero, negative numbers, values too small to be normal doubles and a NaN all give -1 and leave
  // the tolerance as it was.
  if (!(eps >= DBL_MIN)) return mac_number_result(-1);
  const double previous = geo_tolerance;
  geo_tolerance = eps;
  return mac_number_result(previous);
}

// --- system variables ---

char* obf_folder_field(int number) {
  // This folder is kept in the drafting record, so it is answered before the test for the
  // application record.
  if (number == 9) return drafting_state.draft_info ? drafting_state.draft_info->font_folder : nullptr;
  if (!app_record) return nullptr;
  // Returns the live field, not a copy: obf_text_variable reads it and obf_setsysvar writes it. A
  // number added here thus becomes writable by macros, and its field must hold APP_PATH_SIZE
  // bytes.
  switch (number) {
    case 3: return app_record->config_path;
    case 4: return app_record->scene_folder;
    case 5: return app_record->folder_5;
    case 6: return app_record->export_folder;
    case 7: return app_record->macro_folder;
    default: return nullptr;
  }
}

std::string obf_text_variable(int number) {
  switch (number) {
    case 0: return app_record ? app_record->title_line : "";
    case 1: return drafting_state.draft_info ? drafting_state.draft_info->font_path : "";
    case 2: {
      const SCENE_INFO* info = scene_file_state.scene_info_current;
      // The length is bounded by the field, so a path that fills it without a zero is not read
      // past its end; the layer name below is treated the same way.
      return info ? std::string(info->path, strnlen(info->path, SCENE_PATH_SIZE)) : "";
    }
    case 8: return drafting_state.draft_info ? drafting_state.draft_info->file_path : "";
    case 10: return scene_file_state.scene_info_current ? scene_info_title(scene_file_state.scene_info_current) : "";
    case 42: {
      const LAYER_RECORD* r = layer_at(&layer_table, scene_state.ent_defaults.layer);
      return r ? std::string(r->name, strnlen(r->name, LAYER_NAME_SIZE)) : "";
    }
    case 83: return "";
    default: {
      const char* field = obf_folder_field(number);
      return field ? field : "";
    }
  }
}

// Must agree with the numbers obf_text_variable answers; one left out here would be looked up as a
// number variable instead.
bool obf_is_text_variable(int number) {
  return (number >= 0 && number <= 10) || number == 42 || number == 83;
}

// 0 means there is no current view or it is not a GL view; otherwise the flag chooses between 1
// and 2.
int obf_gl_mode() {
  if (!views_state.view_current || !view_is_gl(views_state.view_current)) return 0;
  return (views_state.view_current->flags & VIEW_GL_MODE1) ? 1 : 2;
}

// A number variable; false for numbers without one.
bool obf_number_variable(int number, double* x) {
  const INP_POINT_STATE& p = inp_point_state;
  switch (number) {
    case 20: *x = p.coord_mode_default; return true;
    case 21: *x = p.relative_default; return true;
    case 22: *x = p.ortho_default; return true;
    case 23: *x = p.polar_default; return true;
    case 24: *x = macro_state.snap_grid.snap_on; return true;
    case 25: *x = macro_state.snap_grid.snap_step[0]; return true;
    case 26: *x = macro_state.snap_grid.snap_step[1]; return true;
    case 27: *x = macro_state.snap_grid.grid_on; return true;
    case 28: *x = macro_state.snap_grid.grid_step; return true;
    case 29: *x = snap_mode_current_index(); return true;
    case 30: *x = macro_state.intpoint_extend; return true;
    case 32: *x = geo_tolerance; return true;
    case 40: *x = scene_state.ent_defaults.colour; return true;
    // Macros see the display number counted from 1, so a missing service reads as 1 rather than 0.
    case 50: *x = (drawing_state_access.display_get ? drawing_state_access.display_get() : 0) + 1.0; return true;
    case 51: *x = views_state.view_current_index + 1; return true;
    case 58: *x = obf_gl_mode(); return true;
    case 60: *x = scene_state.scene_objects.count; return true;
    case 61: *x = scene_state.scene_selection.count; return true;
    case 70: *x = macro_state.mac_echo ? 3 : 2; return true;
    case 74: *x = curves_state.curve_sample_step; return true;
    case 76: *x = drawing_state_access.style_get ? drawing_state_access.style_get() : 0; return true;
    // Two switches packed into one number: the position report adds 2 and the echo adds 1, so both
    // on give 3.
    case 78: *x = 2 * (macro_state.mac_position_report ? 1 : 0) + (macro_state.mac_echo ? 1 : 0); return true;
    case 84: *x = scene_is_changed() ? 1 : 0; return true;
    case 52:
    case 62:
    case 63:
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
      // Kept by their owners; 0 while none is there.
      if (!sysvar_neighbours.number || !sysvar_neighbours.number(number, x)) *x = 0;
      return true;
    default: return false;
  }
}

MAC_REF obf_sysvar(MAC_REF* args) {
  double n = 0;
  if (!mac_get_number(args[0], &n)) return 0;
  // A fraction, a NaN or a number beyond 1000 either way answers 0 without an error, and what
  // passes converts to int exactly.
  if (n != std::trunc(n) || std::fabs(n) > 1000) return mac_number_result(0);
  const int number = static_cast<int>(n);
  if (obf_is_text_variable(number)) return obf_text(obf_text_variable(number));
  double x = 0;
  // A number that no variable has reads as 0, which a macro cannot tell from a variable whose
  // value is 0.
  return mac_number_result(obf_number_variable(number, &x) ? x : 0);
}

MAC_REF obf_setsysvar(MAC_REF* args) {
  double n = 0;
  char text[MAC_STRING_MAX + 1];
  if (!mac_get_number(args[0], &n)) {
    mac_release_temp(args[1]);
    return 0;
  }
  if (!mac_get_string_arg(args[1], text)) return 0;
  // Only the folder fields can be set; any other number, even of a readable variable, returns 0.
  char* field = n == std::trunc(n) && std::fabs(n) < 100 ? obf_folder_field(static_cast<int>(n)) : nullptr;
  if (!field) return mac_number_result(0);
  std::string path = text;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A field holds 259 characters: a longer path is refused, never cut.
  if (path.size() >= static_cast<std::size_t>(APP_PATH_SIZE)) return mac_number_result(0);
  const std::size_t slash = path.rfind('/');
  // Only the part up to the last slash must exist: "work/base" checks "work/", while "work/base/"
  // checks the whole path. A path without a slash checks the current folder.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  if (!file_find_folder(folder.c_str())) {
    msg_show(kObfFolderMissing, folder.c_str(), 0);
    return mac_number_result(0);
  }
  // The copy includes the closing zero, and the length test above guarantees room for it.
  std::memcpy(field, path.c_str(), path.size() + 1);
  return mac_number_result(1);
}

// --- system arrays ---

// The values of an array number; false for numbers without one.
bool obf_array_values(int number, std::vector<double>* v, std::vector<std::string>* texts) {
  switch (number) {
    case 31: {
      const D_POINT& p = inp_point_state.last_point;
      *v = {p.x, p.y, p.z};
      return true;
    }
    case 41:
    case 57: {
      const int want = number == 41 ? 9 : 4;
      // Filled with zeros first, so the array has its full length even when the service is
      // missing.
      v->assign(static_cast<std::size_t>(want), 0.0);
      if (sysvar_neighbours.values) sysvar_neighbours.values(number, v->data(), want);
      return true;
    }
    case 43: {
      // Thirteen values: eight from the entity defaults, then five places that the service fills
      // from index 8, or that stay 0 without it.
      const ENT_DEFAULTS& d = scene_state.ent_defaults;
      *v = {static_cast<double>(d.line_type),
            static_cast<double>(d.line_width),
            d.line_scale,
            static_cast<double>(d.by_layer_layer),
            static_cast<double>(d.by_layer_colour),
            static_cast<double>(d.by_layer_line_type),
            static_cast<double>(d.by_layer_width),
            static_cast<double>(d.by_layer_scale),
            0, 0, 0, 0, 0};
      if (sysvar_neighbours.values) sysvar_neighbours.values(number, v->data() + 8, 5);
      return true;
    }
    case 53:
    case 54:
    case 55:
    case 56: {
      VIEW_CAMERA c{};
      // Starts again from an empty camera when there is no view or the call fails, so nothing left
      // by a failed call is handed out.
      if (!views_state.view_current || !view_get_camera(views_state.view_current, &c)) c = VIEW_CAMERA{};
      if (number == 53) {
        *v = {(c.flags & VIEWDEF_PARALLEL) ? 1.0 : 0.0, (c.flags & VIEWDEF_FRONT) ? 1.0 : 0.0,
              (c.flags & VIEWDEF_BACK) ? 1.0 : 0.0, (c.flags & VIEWDEF_TWIST) ? 1.0 : 0.0};
      } else if (number == 54) {
        *v = {c.eye.x, c.eye.y, c.eye.z};
      } else if (number == 55) {
        *v = {c.target.x, c.target.y, c.target.z};
      } else {
        *v = {c.lens * kObfDegrees, c.twist * kObfDegrees,
              views_state.view_current ? views_state.view_current->proj.distance : 0.0, c.back};
      }
      return true;
    }
    case 80: {
      // Four styles of five values, then one common factor: style 2 takes places 10 to 14 and the
      // factor place 20. Without settings all 21 stay 0.
      v->assign(21, 0.0);
      if (drafting_state.draft_settings) {
        for (int g = 0; g < 4; ++g) {
          const DIM_TEXT_STYLE& s = drafting_state.draft_settings->dim_styles[g];
          const double five[5] = {s.text.height, s.text.width_factor, s.text.oblique, s.step,
                                  static_cast<double>(s.format)};
          std::copy(five, five + 5, v->begin() + 5 * g);
        }
        (*v)[20] = drafting_state.draft_settings->dim_factor;
      }
      return true;
    }
    case 81: {
      const std::time_t now = macro_seams.mac_clock_now ? macro_seams.mac_clock_now() : std::time(nullptr);
      std::tm local{};
      // A clock that fails gives -1; then, or if the conversion fails, a null is passed on and the
      // fixed fallback date is used.
      const bool converted = now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
      v->assign(8, 0.0);
      sysarr_date_values(converted ? &local : nullptr, v->data());
      return true;
    }
    case 82: {
      int major = 0, minor = 0;
      long build = 0;
      // The build number is split into its hundreds and the rest: 1234 gives 12 and 34. The four
      // numbers come before the three texts, seven elements in all.
      app_version_numbers(&major, &minor, &build);
      *v = {static_cast<double>(major), static_cast<double>(minor), static_cast<double>(build / 100),
            static_cast<double>(build % 100)};
      for (int kind : {0, 1, 4}) {
        char out[260];
        app_product_info(kind, out);
        texts->push_back(out);
      }
      return true;
    }
    case 85: {
      const std::int16_t style = drawing_state_access.style_get ? drawing_state_access.style_get() : 0;
      const TEXT_STYLE t = drafting_state.draft_info ? drafting_state.draft_info->text_style : TEXT_STYLE{};
      *v = {static_cast<double>(style), t.height, t.oblique, static_cast<double>(t.flags)};
      return true;
    }
    default: return false;
  }
}

// Collects all the values first and stores them afterwards, so an unknown number or an array that
// is too small leaves the macro's array untouched. Returns the number of elements filled.
MAC_REF obf_sysarr(MAC_REF* args) {
  double n = 0;
  if (!mac_get_number(args[0], &n)) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY a{};
  if (!mac_get_array_arg(args[1], &a)) return 0;
  std::vector<double> values;
  std::vector<std::string> texts;
  // The range test stands first, so the conversion to int is made only for whole numbers within
  // 1000.
  if (n != std::trunc(n) || std::fabs(n) > 1000 || !obf_array_values(static_cast<int>(n), &values, &texts))
    return mac_number_result(0);
  // The arrays that say "up to" fill what the array holds; the others must fit.
  const int number = static_cast<int>(n);
  const int total = static_cast<int>(values.size() + texts.size());
  const bool up_to = number == 43 || number == 80 || number == 85;
  const int room = obf_array_size(a);
  if (!up_to && room < total) return obf_fail(MAC_ERR_INDEX_RANGE);
  const int filled = std::min(total, room);
  for (int i = 0; i < filled; ++i) {
    const MAC_REF at = mac_array_elem_ptr(a, i + 1, 0);
    if (!at) return 0;
    const auto k = static_cast<std::size_t>(i);
    // Numbers come first and texts follow, so the text index is k less the count of numbers: in
    // array 82, element 5 has k = 4 and takes text 0.
    const int stored = k < values.size()
                           ? mac_store_value(at, MAC_NUMBER, &values[k])
                           : mac_store_value(at, MAC_STRING, texts[k - values.size()].substr(0, MAC_STRING_MAX).c_str());
    if (!stored) return 0;
  }
  return mac_number_result(filled);
}

}  // namespace

// Writes day, month, year, weekday, hour, minute, second and day of the year, in that order; `out`
// must hold eight values. A null time gives the fixed values instead.
void sysarr_date_values(const std::tm* local, double out[8]) {
  static const double kFallback[8] = {22, 1, 2009, 4, 0, 0, 0, 0};
  if (!local) {
    std::copy(kFallback, kFallback + 8, out);
    return;
  }
  out[0] = local->tm_mday;
  // In std::tm months and days of the year count from 0 and years from 1900, so a tm_year of 123
  // gives 2023. Sunday is 0 there and becomes 7, with Monday as 1.
  out[1] = local->tm_mon + 1;
  out[2] = local->tm_year + 1900;
  out[3] = local->tm_wday == 0 ? 7 : local->tm_wday;
  out[4] = local->tm_hour;
  out[5] = local->tm_min;
  out[6] = local->tm_sec;
  out[7] = local->tm_yday + 1;
}

// The handlers that take `count` check it themselves; the others index their arguments directly
// and rely on the interpreter to pass as many as they use.
int object_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 250: return obf_text_into_array(args);
    case 251: return obf_text_by_array(args);
    case 115: return obf_size_on_axis(args);
    case 116: return obf_sizes(count, args);
    case 117: return obf_box_into(args, false);
    case 203: return obf_box_into(args, true);
    case 131:
    case 153: return obf_type(code, count, args);
    case 132: return obf_geometry(args);
    case 154: return obf_text_of(args);
    case 155: return obf_curve_point(args);
    case 201: return obf_by_number(args, false);
    case 202: return obf_by_number(args, true);
    case 213: return obf_visual(args);
    case 214: return obf_get_csg(args);
    case 215: return obf_set_csg(args);
    case 449: return obf_putmsg(count, args);
    case 492: return obf_set_eps(args);
    case 121: return obf_sysvar(args);
    case 493: return obf_setsysvar(args);
    case 122: return obf_sysarr(args);
    default: return obf_fail(MAC_ERR_INTERNAL);
  }
}

// Counts the copies taken since the list was last freed, so it drops to 0 when a top-level run
// ends.
int mac_csg_copies_held() { return static_cast<int>(g_obf_csg_copies.size()); }

void mac_object_builtins_install() {
  // The codes must match the cases of object_builtin: one missing here does not get this handler,
  // and one without a case ends in the internal error. The -1 closes the list.
  static const std::int16_t kCodes[] = {250, 251, 115, 116, 117, 203, 131, 153, 132, 154, 155,
                                        201, 202, 213, 214, 215, 449, 492, 121, 493, 122, -1};
  mac_builtin_set_handler(&object_builtin, kCodes);
}
