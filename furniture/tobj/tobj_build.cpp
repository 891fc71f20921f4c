/*
 * Builds catalogue products into the scene and wraps what they made in described groups.
 * TObjBuildProduct chooses between running a macro and computing a composition, and a composition
 * calls TObjBuildProduct again for every pass of a component, so products nest. New objects are
 * known only by their position: the scene count is taken before a build, and whatever the list has
 * gained at its end belongs to that build. Code running during a build must therefore append to
 * the scene list and leave older objects alone.
 */
#include "furniture/tobj/tobj_build.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_panel.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_rules.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"
#include "scene/objops/objops.h"

std::string tobj_macro_folder() { return plat::program_folder() + "tobj"; }

namespace {

std::int32_t scene_count() { return scene_state.scene_objects.count; }

// Works from the end of the list, so n must be the growth since an earlier count. It stops when
// the list runs out, and a zero or negative n destroys nothing.
void destroy_last(int n) {
  for (int k = 0; k < n && scene_state.scene_objects.last; ++k)
    obj_destroy(scene_state.scene_objects.last, &scene_state.scene_objects);
}

// A value counts as set when TOBJ_FLAG_SOURCE is on a parameter or on one of the standard
// placement cells. group_what_was_made uses this to decide whether a product without objects still
// gets an empty group.
bool has_source(const TObjInputTable& params, const TObjPlacement& place) {
  for (int i = 0; i < params.count; ++i)
    if (params.flags[i] & TOBJ_FLAG_SOURCE) return true;
  for (std::int32_t f : place.std_flags)
    if (f & TOBJ_FLAG_SOURCE) return true;
  return false;
}

// The gathering of step 8: what the product left, or an empty group when
// nothing was left but a value was set by someone.
int group_what_was_made(int grown, const TObjBuildArgs& a, const TObjInputTable& params) {
  if (grown <= 0 && !has_source(params, a.place)) return 1;
  return TObjGroupNewObjects(grown > 0 ? grown : 0, a.product, a.article, params, a.place, a.new_object);
}

// Walks backwards from the last object. Grouping leaves objects where they were built, so this is
// the step that brings a component to its place within the parent.
void place_last(int n, const TObjPlacement& place) {
  MAT4 m;
  tobj_placement_matrix(place, &m);
  ENT_HEADER* e = scene_state.scene_objects.last;
  for (int k = 0; k < n && e; ++k) {
    ENT_HEADER* prev = nullptr;
    lst_prev(e, &prev);
    obj_transform_tree(e, &m);
    e = prev;
  }
}

// The parameter rows of the components as parallel arrays: index i is the same row in each. The
// cells hold the values of the current pass and are freed by clear_cells, while the other arrays
// serve all passes and stay.
struct BranchRows {
  int count = 0;
  char** names = nullptr;
  char** expressions = nullptr;
  void** cells = nullptr;
  std::int32_t *types = nullptr, *zero = nullptr, *child_codes = nullptr, *child_numbers = nullptr,
               *groups = nullptr, *const_index = nullptr;
  void clear_cells() {
    for (int i = 0; i < count; ++i) {
      std::free(cells[i]);
      cells[i] = nullptr;
    }
  }
};

}  // namespace

void tobj_placement_matrix(const TObjPlacement& place, MAT4* out) {
  mat4_identity(out);
  if (std::fabs(place.angle) >= geo_angle_tolerance) mat4_rotate_axis(out, 3, place.angle);
  const D_POINT dir{place.direction[0], place.direction[1], place.direction[2]};
  const double length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  // A zero direction means no turn, and so does (0, 1, 0) itself. Other lengths are scaled to one:
  // (0, 2, 0) gets past this test but ends with a turn of 0.
  if (length > 0 && (std::fabs(dir.x) > geo_angle_tolerance || std::fabs(dir.y - 1) > geo_angle_tolerance ||
                     std::fabs(dir.z) > geo_angle_tolerance)) {
    const D_POINT unit{dir.x / length, dir.y / length, dir.z / length};
    // The axis (0, 1, 0) × unit; opposite directions turn about z.
    D_POINT axis{unit.z, 0, -unit.x};
    // Rounding can push unit.y just past 1 or -1, where acos gives NaN, hence the clamp. For the
    // direction (1, 0, 0) the axis is (0, 0, -1) and the turn a quarter, which carries (0, 1, 0)
    // onto (1, 0, 0).
    const double turn = std::acos(std::fmax(-1.0, std::fmin(1.0, unit.y)));
    if (std::fabs(axis.x) + std::fabs(axis.z) < 1e-12) axis = {0, 0, 1};
    const D_POINT origin{0, 0, 0};
    mat4_rotate_about_line(out, &origin, &axis, turn);
  }
  const D_POINT move{place.position[0], place.position[1], place.position[2]};
  if (std::fabs(move.x) > geo_tolerance || std::fabs(move.y) > geo_tolerance || std::fabs(move.z) > geo_tolerance)
    mat4_translate(out, &move);
}

int TObjGroupNewObjects(int n, std::int32_t product, const char* article, const TObjInputTable& params,
                        const TObjPlacement& place, ENT_HEADER** new_object) {
  if (new_object) *new_object = nullptr;
  MAT4 frame, inverse;
  tobj_placement_matrix(place, &frame);
  // Tested before the scene is touched, so a placement without an inverse leaves everything as it
  // was.
  if (!mat4_invert(&frame, &inverse)) return 0;
  ENT_LIST members;
  lst_init(&members);
  // Taking from the end and prepending keeps the scene order: with A, B, C and n 2, C goes in
  // first and B before it, giving B, C.
  for (int k = 0; k < n && scene_state.scene_objects.last; ++k) {
    ENT_HEADER* e = scene_state.scene_objects.last;
    lst_remove(&scene_state.scene_objects, e);
    obj_transform_tree(e, &inverse);
    lst_prepend(&members, e);
  }
  ENT_HEADER* group = omod_group_take(&members);
  if (!group) {
    // Nothing is lost: the objects go back as they were.
    while (ENT_HEADER* e = members.first) {
      lst_remove(&members, e);
      obj_transform_tree(e, &frame);
      lst_append_in_slot(0, &scene_state.scene_objects, e);
    }
    return 0;
  }
  // The members were moved by the inverse, so moving the group by the frame cancels out: the
  // objects stay where they were and the group carries the placement.
  obj_transform_tree(group, &frame);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  if (new_object) *new_object = group;
  return TObjWriteDescription(group, product, article, params.count, params.names, params.values, params.types,
                              params.flags, place.position, place.direction, place.angle, place.std_flags,
                              params.std_types, params.std_values, params.std_flags);
}

int TObjBuildProduct(const TObjBuildArgs& a) {
  if (a.new_object) *a.new_object = nullptr;
  const int key = a.product;
  const bool composition = !a.func || !*a.func || TObjCacheFind(3, &key, nullptr) >= 0;
  if (!composition) return TObjRunMacroProduct(a);
  const int r = TObjComputeComposition(a);
  // A composition can be done and still leave no group, when it made nothing and no value was set;
  // there is then nothing to cut.
  if (r != 3 || !a.new_object || !*a.new_object) return r;
  return TObjAddCutToPanel(a.func, a.new_object);
}

// Builds each component pass by pass under one stack node that is refilled for every pass. A false
// ok means the computation itself failed and ends with a message. A result other than 3 comes from
// a component's build or backup step; it stops both loops, but what earlier passes made is still
// grouped.
int TObjComputeComposition(const TObjBuildArgs& a) {
  const std::int32_t before = scene_count();
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  const int key = a.product;
  TObjInputTable params{};
  BranchRows rows;
  bool ok = CalcInputParameters(a.caller, a.product, &params, a.check_validity, a.skip_article_rows) != 0;
  ok = ok && TObjQueryBranchParams(a.product, &rows.count, &rows.names, &rows.expressions, &rows.cells, &rows.types,
                                   &rows.zero, &rows.child_codes, &rows.child_numbers, &rows.groups,
                                   &rows.const_index, nullptr);
  int result = 3;
  OCArray<_COMPOSITION_ITEM>* items = nullptr;
  TObjCalcNode* node = nullptr;
  if (ok && TObjQueryComposition(a.product, &items) && items->GetSize() > 0) {
    // The stack text was taken before this product's own node is pushed. Without a ';' in it, all
    // inputs are marked as defaults.
    if (stack.find(';') == std::string::npos)
      for (int i = 0; i < params.count; ++i) params.flags[i] |= TOBJ_FLAG_DEFAULT;
    node = tobj_stack_push(0, 0, 0);
    ok = node != nullptr;
    const std::string own_context = plat::c_format(txt_load(5873), key);
    for (int idx = 0; ok && result == 3 && idx < items->GetSize(); ++idx) {
      // Counts are unknown until the first pass of item 0 has computed them for the whole list, so
      // item 0 is entered whatever its count says.
      if (idx > 0 && items->GetAt(idx).count == 0) continue;
      const _COMPOSITION_ITEM item = items->GetAt(idx);
      for (int pass = 1; ok && result == 3; ++pass) {
        node->code = node->child = node->detail = 0;
        TObjBuildArgs child{};
        tobj_placement_reset(&child.place);
        {
          // The order matters: constants, the product's parameters and _cycle are set before the
          // row expressions are evaluated, so that these can use them. The scope closes before the
          // component is built.
          MacOwnEvaluation scope;
          ok = TObjLoadConsts(0, nullptr, "r_sb") &&
               TObjCheckParamValues(params.count, params.names, params.values, params.types, own_context.c_str(),
                                    nullptr, nullptr);
          const double cycle = pass;
          ok = ok && mac_eval_and_store("_cycle", MAC_NUMBER, &cycle);
          ok = ok && TObjEvalParamRows(rows.count, rows.names, rows.expressions, rows.cells, rows.types,
                                       rows.child_codes, rows.child_numbers, item.component_code, item.child_number,
                                       &child.place, rows.groups, 1,
                                       plat::c_format(txt_load(5877), key).c_str(), rows.const_index);
          if (ok && pass == 1 && idx == 0) {
            // All counts are computed once, while _cycle is 1, and cut to whole numbers: 2.9 gives
            // 2.
            for (int k = 0; ok && k < items->GetSize(); ++k) {
              _COMPOSITION_ITEM& counted = items->ElementAt(k);
              double n = 0;
              std::string ignored;
              const std::string context = plat::c_format(txt_load(5878), counted.product_name, key);
              ok = value_from_text_typed(&n, ignored, counted.composition_number, 5, context.c_str(), nullptr) != 0;
              counted.count = ok ? static_cast<std::int32_t>(n) : 0;
            }
          }
          // Read from the list again, because item was copied before the counts were computed and
          // may hold an old one for the first component.
          const int count = items->GetAt(idx).count;
          if (ok && count >= pass)
            ok = TObjEvalParamRows(rows.count, rows.names, rows.expressions, rows.cells, rows.types, rows.child_codes,
                                   rows.child_numbers, item.component_code, item.child_number, &child.place,
                                   rows.groups, 0,
                                   plat::c_format(txt_load(5879), item.product_name, key).c_str(),
                                   rows.const_index);
          // The normal way out of the pass loop: with a count of 2, passes 1 and 2 build, and pass
          // 3 evaluates the first set of rows and leaves here.
          if (!ok || count < pass) break;
        }
        // Filled in before the check and the stack text below, which both depend on the node.
        node->code = item.component_code;
        node->child = item.child_number;
        node->detail = pass;
        if (!TObjCalcStackContains(node)) {
          ok = false;
          break;
        }
        std::string here;
        TObjFormatCalcStack(&here, false);
        // Values in the part list that belong to this stack position override the computed
        // placement. Index 0 to 2 is the position, 3 to 5 the direction and the next the angle, so
        // index 4 writes direction[1]. A part without a value gives 0.
        for (std::int32_t k = 0; k < tobj_part_list.count; ++k) {
          const auto* part = static_cast<const TObjPartItem*>(barr_at(&tobj_part_list, k));
          if (!part->owner || text_cmp_nocase(part->owner, here.c_str()) != 0 || tobj_type_is_text(part->type))
            continue;
          for (int s = 0; s < TOBJ_STD_COUNT; ++s) {
            if (text_cmp_nocase(part->name, tobj_std_names[s]) != 0) continue;
            const double v = part->value ? std::strtod(part->value, nullptr) : 0;
            double* cell = s < 3 ? &child.place.position[s] : s < 6 ? &child.place.direction[s - 3] : &child.place.angle;
            TObjSetCellMarked(cell, v, child.place.std_flags, s);
          }
        }
        const std::int32_t start = scene_count();
        ENT_HEADER* made = nullptr;
        child.func = item.product_func;
        child.product = item.component_code;
        child.article = item.product_name;
        child.caller = TObjCallerTable{rows.count, rows.names, rows.cells, rows.types, rows.zero, nullptr, nullptr,
                                       nullptr};
        child.new_object = &made;
        child.check_validity = item.valid_count != 0;
        child.skip_article_rows = a.skip_article_rows;
        const int r = TObjBuildProduct(child);
        const int grown = scene_count() - start;
        if (r != 3) {
          destroy_last(grown);
          result = r;
        } else {
          if (grown >= 1) place_last(grown, child.place);
          if (made && (item.backup_count || item.attr_count)) {
            const TObjBackupRequest backup{made, item.component_code, params.count, params.names,
                                           item.backup_count != 0, item.attr_count != 0};
            const int b = CalcBackupParameters(backup, params.types, params.values);
            if (b != 3) result = b;
          }
        }
        rows.clear_cells();
      }
    }
    rows.clear_cells();
  }
  if (node) tobj_stack_pop();
  if (!ok) {
    rows.clear_cells();
    tobj_input_free(&params);
    tobj_show_failure(plat::c_format(txt_load(5826), key).c_str());
    return 0;
  }
  // Runs after a failed component too. A failed grouping gives 0 only when the result was still 3,
  // so an earlier code is not overwritten.
  if (!group_what_was_made(scene_count() - before, a, params) && result == 3) result = 0;
  tobj_input_free(&params);
  return result;
}

// The macro table points the run at the parameters and is emptied before they are freed. When the
// run fails, the objects it left are not removed here; a composition that asked for the product
// destroys them by its own count.
int TObjRunMacroProduct(const TObjBuildArgs& a) {
  const std::int32_t before = scene_count();
  TObjInputTable params{};
  if (!CalcInputParameters(a.caller, a.product, &params, a.check_validity, a.skip_article_rows)) return 0;
  if (tobj_state) tobj_state->product_macro = 1;
  TObjSetMacroTable(params.count, params.names, params.values, params.types);
  const int r = TObjRunModuleMacro(a.func, tobj_macro_folder().c_str(), 0, nullptr);
  TObjSetMacroTable(0, nullptr, nullptr, nullptr);
  if (tobj_state) tobj_state->product_macro = 0;
  int result = r;
  if (r == 3) {
    if (!group_what_was_made(scene_count() - before, a, params)) result = 0;
  } else {
    tobj_show_failure(nullptr);
  }
  tobj_input_free(&params);
  return result;
}
