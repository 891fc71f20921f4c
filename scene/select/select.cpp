#include "scene/select/select.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "geom/curves/contour.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_walk.h"
#include "geom/model/o_group.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

SELECT_SEAMS select_seams{};

namespace {

constexpr int kRuleMessage = 13004, kRuleTexts = 12738;
constexpr int kRuleTopLevel = 3, kRuleOneOwner = 6, kRuleNested = 7;

std::vector<ENT_HEADER*> g_marked;

void select_one(ENT_HEADER* e) { sel_list_put(e); }

void drop_one(ENT_HEADER* e) { sel_list_take(e); }

bool layer_hidden(const ENT_HEADER* e) { return omod_layer_hidden(e->layer); }

// Every part with a layer of its own lies on a hidden layer (a part without
// one takes its owner's).
bool wholly_on_hidden_layers(ENT_HEADER* e, bool owner_hidden) {
  const bool hidden = e->layer == LAYER_NONE ? owner_hidden : layer_hidden(e);
  if (e->type == OT_INSERT || !omod_is_composite(e->type)) return hidden;
  const ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(e)->members;
  if (!members.first) return hidden;
  for (ENT_HEADER* m = members.first; m; m = m->links[0].next)
    if (!wholly_on_hidden_layers(m, hidden)) return false;
  return true;
}

ENT_HEADER* top_of(ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  return e;
}

bool contains(const ENT_HEADER* outer, const ENT_HEADER* inner) {
  for (const ENT_HEADER* e = inner ? inner->owner : nullptr; e; e = e->owner)
    if (e == outer) return true;
  return false;
}

MAT4 matrix_of(ENT_HEADER* e) {
  MAT4 m;
  if (omod_traits(e->type) & OMOD_TRAIT_PLACED)
    m = ent_data_as<PLACED_DATA>(e)->placement;
  else
    mat4_identity(&m);
  return m;
}

// The owner's box made again from its members, in its own frame.
void owner_extents(ENT_HEADER* owner) {
  if (owner->type == OT_INSERT || !omod_is_composite(owner->type)) return;
  auto* d = ent_data_as<COMPOSITE_DATA>(owner);
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) {
    D_POINT lo, hi;
    if (!obj_extents(m, &lo, &hi) || lo.x > hi.x) continue;
    box_extend(&lo, box);
    box_extend(&hi, box);
  }
  d->box[0] = box[0];
  d->box[1] = box[1];
}

int refuse(int rule) {
  msg_show(kRuleMessage, txt_res_field(kRuleTexts, rule), 0);
  return 0;
}

// The copies a tree copy makes, by original.
struct CopyMap : OBJ_MAP {
  std::unordered_map<const ENT_HEADER*, ENT_HEADER*> copies;
  CopyMap() {
    put = [](OBJ_MAP* self, const ENT_HEADER* object, ENT_HEADER* copy) {
      static_cast<CopyMap*>(self)->copies[object] = copy;
    };
  }
};

struct Ends {
  D_POINT start, end;
};

// Splines and polylines keep their data and run backwards in a Path by their
// reversed-in-path bit.
bool runs_by_flag(const ENT_HEADER* e) { return e->type == OT_SPLINE || e->type == OT_POLYLINE; }

// The ends in the order the curve runs; false for a type that does not
// chain (a polyline of several contours among them).
bool curve_ends(ENT_HEADER* e, Ends* out) {
  if (e->type == OT_LINE) {
    const auto* d = ent_data_as<LINE_DATA>(e);
    *out = {d->start, d->end};
    return true;
  }
  if (e->type == OT_ARC) {
    const auto* d = ent_data_as<ARC_DATA>(e);
    *out = {d->start, d->end};
    return true;
  }
  if (runs_by_flag(e)) {
    if (e->type == OT_POLYLINE && ent_data_as<CONTOUR>(e)->contour_count != 1) return false;
    D_POINT dirs[2], points[2];
    if (!path_elem_ends(e->type, ent_data(e), dirs, points)) return false;
    *out = {points[0], points[1]};
    if (e->flags2 & ENT2_REVERSED_PATH) std::swap(out->start, out->end);
    return true;
  }
  return false;
}

bool near(const D_POINT& a, const D_POINT& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz <= geo_tolerance * geo_tolerance;
}

// A contour of its own: a circle, or a curve whose ends meet.
bool closed_curve(ENT_HEADER* e) {
  if (e->type == OT_CIRCLE) return true;
  Ends ends{};
  return e->type != OT_LINE && curve_ends(e, &ends) && near(ends.start, ends.end);
}

// Runs the curve the other way: its ends swap (an arc keeps its circle and
// sweeps back from its old end; a spline or polyline turns its bit).
void reverse_curve(ENT_HEADER* e) {
  if (runs_by_flag(e)) {
    e->flags2 ^= ENT2_REVERSED_PATH;
  } else if (e->type == OT_LINE) {
    auto* d = ent_data_as<LINE_DATA>(e);
    std::swap(d->start, d->end);
  } else if (e->type == OT_ARC) {
    auto* d = ent_data_as<ARC_DATA>(e);
    std::swap(d->start, d->end);
    d->start_angle += d->sweep;
    d->sweep = -d->sweep;
  }
}

// The Path of a closed chain, marked as a contour (closed, flat, simple);
// null with the chain as it was when no path can be made or checked.
ENT_HEADER* make_path(ENT_LIST* chain) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return nullptr;
  auto* d = ent_data_as<COMPOSITE_DATA>(path);
  mat4_identity(&d->placement);
  lst_init(&d->members);
  while (ENT_HEADER* e = chain->first) {
    lst_remove_in_slot(0, chain, e);
    lst_append_in_slot(0, &d->members, e);
    e->owner = path;
  }
  owner_extents(path);
  if (path_check_contour(path)) return path;
  while (ENT_HEADER* e = d->members.first) {
    lst_remove_in_slot(0, &d->members, e);
    e->owner = nullptr;
    lst_append_in_slot(0, chain, e);
  }
  obj_destroy(path, nullptr);
  return nullptr;
}

// Puts the members of the paths made so far back into the list and frees the paths.
void unchain(ENT_LIST* made, ENT_LIST* curves) {
  while (ENT_HEADER* path = made->first) {
    lst_remove_in_slot(0, made, path);
    ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(path)->members;
    while (ENT_HEADER* e = members.first) {
      lst_remove_in_slot(0, &members, e);
      e->owner = nullptr;
      lst_append_in_slot(0, curves, e);
    }
    obj_destroy(path, nullptr);
  }
}

// A curve that chains: a Circle, a curve with ends, or a Path of such curves.
bool chainable(ENT_HEADER* e, int depth) {
  if (e->type == OT_CIRCLE) return true;
  if (e->type == OT_PATH) {
    const ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(e)->members;
    if (!members.first || depth > 32) return false;
    for (ENT_HEADER* m = members.first; m; m = m->links[0].next)
      if (!chainable(m, depth + 1)) return false;
    return true;
  }
  Ends ends{};
  return curve_ends(e, &ends);
}

// A Path of the list taken apart: its curves join the chaining one by one
// (a Line or Arc its path ran backwards turned round in place of its mark).
struct TakenPath {
  ENT_HEADER* path;
  std::vector<ENT_HEADER*> members;
  std::vector<bool> unmarked;
};

// Gives the curves of every Path of the list (nested ones too) to the list.
void take_paths_apart(ENT_LIST* curves, std::vector<TakenPath>* taken) {
  for (ENT_HEADER* e = curves->first; e;) {
    if (e->type != OT_PATH) {
      e = e->links[0].next;
      continue;
    }
    TakenPath t{e, {}, {}};
    ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(e)->members;
    while (ENT_HEADER* m = members.first) {
      lst_remove_in_slot(0, &members, m);
      m->owner = nullptr;
      const bool unmark = !runs_by_flag(m) && m->type != OT_PATH && (m->flags2 & ENT2_REVERSED_PATH);
      if (unmark) {
        m->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED_PATH);
        reverse_curve(m);
      }
      lst_append_in_slot(0, curves, m);
      t.members.push_back(m);
      t.unmarked.push_back(unmark);
    }
    ENT_HEADER* next = e->links[0].next;
    lst_remove_in_slot(0, curves, e);
    taken->push_back(std::move(t));
    e = next;
  }
}

// The Paths taken apart get their curves back, as they held them, and
// return to the list (the innermost first).
void put_paths_together(ENT_LIST* curves, std::vector<TakenPath>* taken) {
  for (auto t = taken->rbegin(); t != taken->rend(); ++t) {
    ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(t->path)->members;
    for (std::size_t i = 0; i < t->members.size(); ++i) {
      ENT_HEADER* m = t->members[i];
      lst_remove_in_slot(0, curves, m);
      if (t->unmarked[i]) {
        reverse_curve(m);
        m->flags2 |= ENT2_REVERSED_PATH;
      }
      lst_append_in_slot(0, &members, m);
      m->owner = t->path;
    }
    lst_append_in_slot(0, curves, t->path);
  }
  taken->clear();
}

}  // namespace

int curves_chain_and_group(ENT_LIST* curves, ENT_HEADER** out) {
  *out = nullptr;
  Ends ends{};
  for (ENT_HEADER* e = curves->first; e; e = e->links[0].next)
    if (!chainable(e, 0)) return 0;
  std::vector<TakenPath> taken;
  take_paths_apart(curves, &taken);
  ENT_LIST made{}, chain{};
  // The curves turned round, to be turned back on failure.
  std::vector<ENT_HEADER*> turned;
  // Everything back in the list, the paths made so far undone.
  const auto give_back = [&] {
    while (ENT_HEADER* e = chain.first) {
      lst_remove_in_slot(0, &chain, e);
      lst_append_in_slot(0, curves, e);
    }
    unchain(&made, curves);
    for (auto e = turned.rbegin(); e != turned.rend(); ++e) reverse_curve(*e);
    put_paths_together(curves, &taken);
    return 0;
  };
  while (ENT_HEADER* first = curves->first) {
    lst_remove_in_slot(0, curves, first);
    lst_append_in_slot(0, &chain, first);
    if (!closed_curve(first)) {
      Ends run{};
      curve_ends(first, &run);
      while (!near(run.end, run.start)) {
        ENT_HEADER* next = curves->first;
        for (; next; next = next->links[0].next) {
          if (closed_curve(next)) continue;
          curve_ends(next, &ends);
          if (near(ends.start, run.end)) break;
          if (near(ends.end, run.end)) {
            reverse_curve(next);
            turned.push_back(next);
            break;
          }
        }
        if (!next) {
          return give_back();
        }
        lst_remove_in_slot(0, curves, next);
        lst_append_in_slot(0, &chain, next);
        curve_ends(next, &ends);
        run.end = ends.end;
      }
    }
    ENT_HEADER* path = make_path(&chain);
    if (!path) return give_back();
    lst_append_in_slot(0, &made, path);
  }
  *out = obj_make_group(&made, 1);
  if (!*out) {
    obj_destroy_list(&made);
    return 0;
  }
  // The Paths taken apart are left empty.
  for (const TakenPath& t : taken) obj_destroy(t.path, nullptr);
  return 1;
}

int sel_select_list(ENT_HEADER* start) {
  sel_empty();
  for (ENT_HEADER* e = start ? start->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next) {
    select_one(e);
    obj_highlight(e);
  }
  const int r = select_seams.place_selection ? select_seams.place_selection() : 3;
  if (r == 3) {
    std::vector<ENT_HEADER*> dropped;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next)
      if (obj_hidden_or_on_hidden_layers(e)) dropped.push_back(e);
    for (ENT_HEADER* e : dropped) drop_one(e);
  } else {
    sel_empty();
  }
  return r;
}

void sel_add_object(ENT_HEADER* object) {
  for (ENT_HEADER* e : g_marked)
    if (e == object) return;
  g_marked.push_back(object);
  obj_redraw_marked(object);
}

void sel_remove_object(ENT_HEADER* object) {
  std::erase(g_marked, object);
  obj_erase(object);
}

void obj_redraw_marked(ENT_HEADER* object) { obj_highlight(object); }
int sel_marked_count() { return static_cast<int>(g_marked.size()); }
ENT_HEADER* sel_marked_at(int index) {
  return index >= 0 && index < sel_marked_count() ? g_marked[static_cast<std::size_t>(index)] : nullptr;
}
void sel_marked_clear() { g_marked.clear(); }

void sel_install_seams() {
  model_seams.marked_remove = [](ENT_HEADER* object) { std::erase(g_marked, object); };
}

int obj_hidden_or_on_hidden_layers(ENT_HEADER* object) {
  return (object->flags & ENT_HIDDEN) || wholly_on_hidden_layers(object, false) ? 1 : 0;
}

ENT_HEADER* obj_make_group(ENT_LIST* list, int single_ok) {
  if (single_ok && list->count <= 1) {
    ENT_HEADER* e = list->first;
    if (e) lst_remove(list, e);
    return e;
  }
  ENT_HEADER* group = omod_group_take(list);
  if (!group) return nullptr;
  const auto* d = ent_data_as<COMPOSITE_DATA>(group);
  owner_extents(group);
  if (!d->members.first || d->box[0].x > d->box[1].x) {
    obj_destroy(group, nullptr);
    return nullptr;
  }
  return group;
}

void obj_replace_member(ENT_HEADER* old_member, ENT_HEADER* new_object, ENT_HEADER* owner, int mode) {
  if (mode == REPLACE_RESET_AND_PLACE || mode == REPLACE_PLACE) {
    const MAT4 target = matrix_of(old_member);
    if (mode == REPLACE_RESET_AND_PLACE) {
      MAT4 own = matrix_of(new_object), back;
      if (mat4_invert(&own, &back)) obj_transform_tree(new_object, &back);
    }
    obj_transform_tree(new_object, &target);
  }
  if (!owner) return;
  new_object->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  new_object->owner = owner;
  ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(owner)->members;
  lst_insert_before_in_slot(0, members, old_member, new_object);
  obj_destroy(old_member, members);
  owner_extents(owner);
}

int obj_replace_members(const REPLACE_REQUEST* q) {
  if (!q || q->count < 1) return 0;
  ENT_HEADER* top = top_of(q->targets[0]);
  for (std::int32_t i = 0; i < q->count; ++i)
    if (q->replacements[i]->owner) return refuse(kRuleTopLevel);
  for (std::int32_t i = 0; i < q->count; ++i)
    if (top_of(q->targets[i]) != top) return refuse(kRuleOneOwner);
  for (std::int32_t i = 0; i < q->count; ++i)
    for (std::int32_t j = 0; j < q->count; ++j)
      if (i != j && (q->targets[i] == q->targets[j] || contains(q->targets[i], q->targets[j])))
        return refuse(kRuleNested);

  ENT_HEADER* new_top = nullptr;
  bool linked = false;  // the new top-level object is in the scene already
  if (q->count == 1 && q->targets[0] == top) {
    new_top = q->replacements[0];
    obj_replace_member(top, new_top, nullptr, q->mode);
    linked = q->copy != 0;
  } else {
    std::vector<ENT_HEADER*> replacements(q->replacements, q->replacements + q->count);
    std::vector<ENT_HEADER*> made;  // copies of the replacements not yet used
    auto destroy_made = [&] {
      for (ENT_HEADER* e : made) obj_destroy(e, nullptr);
    };
    if (q->copy)
      for (ENT_HEADER*& r : replacements) {
        ENT_HEADER* copy = nullptr;
        if (!obj_copy_tree(r, &copy, 0, nullptr) || !copy) {
          destroy_made();
          return 0;
        }
        r = copy;
        made.push_back(copy);
      }
    sel_empty();
    for (std::int32_t i = 0; i < q->count; ++i) select_one(q->targets[i]);
    CopyMap map;
    if (!obj_copy_tree(top, &new_top, 0, &map) || !new_top) {
      sel_empty();
      destroy_made();
      return 0;
    }
    for (std::int32_t i = 0; i < q->count; ++i) {
      const auto found = map.copies.find(q->targets[i]);
      if (found == map.copies.end() || !found->second->owner) {
        sel_empty();
        destroy_made();
        obj_destroy(new_top, nullptr);
        return 0;
      }
      obj_replace_member(found->second, replacements[i], found->second->owner, q->mode);
      std::erase(made, replacements[i]);
    }
    sel_empty();
  }

  obj_redraw_batch_begin();
  obj_delete_from_scene(top);
  if (q->copy)
    for (std::int32_t i = 0; i < q->count; ++i)
      if (q->replacements[i] != new_top) obj_delete_from_scene(q->replacements[i]);
  if (!linked) lst_append_in_slot(0, &scene_state.scene_objects, new_top);
  obj_place_and_draw(new_top);
  if (!linked) undo_note_added(new_top);
  obj_redraw_batch_end();
  return 1;
}

int scene_is_empty_after() { return undo_history_empty() && !scene_state.scene_objects.first ? 1 : 0; }
