/*
 * Sorts the objects of a list into folders by their furniture attributes and fills a tree control
 * with them. BuildStructureTree drives it: room objects go straight under the root, the rest
 * through sort_object into Lists, then the carcasses get their entries, the lists are sorted by
 * position and FillTreeFolder inserts them. A folder's item is made when its first entry needs it,
 * so empty folders do not show. Insertion goes through a seam that structure_tree_install sets,
 * and without it nothing is added.
 */
#include "furniture/elements/structure_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/bars/progress.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/hook_table.h"
#include "furniture/options/option_records.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/room_object.h"
#include "furniture/tobj/tobj_support.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "ui/dialogs/objtree.h"

namespace structure_tree_work {

constexpr int kFolders = 29322, kKindNames = 29310, kBroken = 13003;
constexpr int kFieldP1 = 6, kFieldP0 = 5, kFieldLongs = 22, kFieldT4 = 17, kFieldT3 = 16, kFieldT5 = 23,
              kFieldOther = 18, kFieldCarcass = 24;
constexpr std::int32_t kLongGroup = 7777;

std::string field(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

// The fraction is cut off towards zero, so 2.9 reads as 2.
std::int32_t number_or(const ENT_HEADER* object, int attr, std::int32_t absent) {
  double v = 0;
  return furn_attr_number(object, attr, &v) ? static_cast<std::int32_t>(std::trunc(v)) : absent;
}

_OBTREE_NODE node_of(ENT_HEADER* object) {
  _OBTREE_NODE n;
  n.object = object;
  n.ObjType = number_or(object, FA_ObjType, -1);
  n.PlaceType = number_or(object, FA_PlaceType, -1);
  n.LongsType = number_or(object, FA_LongsType, -1);
  n.Posit = number_or(object, FA_Posit, -1);
  n.PorNumber = number_or(object, FA_PorNumber, -1);
  // A missing position becomes the largest int, so that such objects sort behind the numbered
  // ones; the other numbers use -1 for missing.
  n.Position = number_or(object, FA_Position, INT_MAX);
  n.KarkasNumb = number_or(object, FA_KarkasNumb, -1);
  furn_attr_text(object, FA_FurnType, n.FurnType, sizeof n.FurnType);
  return n;
}

struct Lists {
  // The long lists are indexed by LongsType itself, so long_kind must hold before one is used.
  std::vector<_OBTREE_NODE> p1, p0, longs[10], t4, t3, t5, other;
  std::vector<_OBTREE_KARKAS> carcasses;
};

bool long_kind(std::int32_t k) { return k >= 0 && k <= 9; }

// A group of ObjType 2: its long members by kind; a finishing group (7777)
// stands for itself under its first long member's kind.
void sort_group(ENT_HEADER* group, Lists* l) {
  ENT_LIST* members = omod_member_list(group);
  for (ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next) {
    _OBTREE_NODE n;
    n.object = m;
    n.ObjType = number_or(m, FA_ObjType, -1);
    n.PlaceType = number_or(m, FA_PlaceType, -1);
    n.LongsType = number_or(m, FA_LongsType, -1);
    n.Position = number_or(m, FA_Position, INT_MAX);
    // Kinds above 9 have no list of their own and go to the other folder; a member with a negative
    // or missing kind is left out below.
    if (n.LongsType > 9) {
      l->other.push_back(n);
      continue;
    }
    if (!long_kind(n.LongsType)) continue;
    if (GetTObjIdAttr(group) == kLongGroup) {
      _OBTREE_NODE own = node_of(group);
      // The group takes the place of its first long member in the order too, and the return leaves
      // the remaining members out, as the group's entry stands for them.
      own.Position = n.Position;
      l->longs[n.LongsType].push_back(own);
      return;
    }
    l->longs[n.LongsType].push_back(n);
  }
}

void sort_object(ENT_HEADER* e, Lists* l) {
  const _OBTREE_NODE n = node_of(e);
  // The carcass number goes before the type: a numbered object with a furniture type or an ObjType
  // is filed under its carcass whatever its kind. One with neither goes on to the switch and ends
  // in the other folder.
  if ((n.FurnType[0] || n.ObjType != -1) && n.KarkasNumb != -1) {
    auto k = std::find_if(l->carcasses.begin(), l->carcasses.end(),
                          [&](const _OBTREE_KARKAS& c) { return c.number == n.KarkasNumb; });
    if (k == l->carcasses.end()) {
      _OBTREE_KARKAS fresh;
      fresh.number = n.KarkasNumb;
      // The insertion may move the vector's storage, so the iterator is taken from its result.
      k = l->carcasses.insert(l->carcasses.end(), fresh);
    }
    k->members.push_back(n);
    return;
  }
  switch (n.ObjType) {
    case 0: (n.PlaceType == 0 ? l->p0 : n.PlaceType == 1 ? l->p1 : l->other).push_back(n); break;
    case 1: (long_kind(n.LongsType) ? l->longs[n.LongsType] : l->other).push_back(n); break;
    case 2:
      // The member list is read from groups; another object of this type is listed itself.
      if (e->type == OT_GROUP) sort_group(e, l);
      else l->other.push_back(n);
      break;
    case 3: l->t3.push_back(n); break;
    case 4: l->t4.push_back(n); break;
    case 5: l->t5.push_back(n); break;
    default: l->other.push_back(n); break;
  }
}

// Each carcass's kind from its single unnumbered member or its first
// member of Posit 10, and its item in the folder of that kind.
void place_carcasses(Lists* l) {
  for (_OBTREE_KARKAS& k : l->carcasses) {
    const _OBTREE_NODE* from = nullptr;
    // A lone member counts when its Posit is missing (-1). Otherwise members with Posit 3 and 10
    // take the kind and position from the second; with no match the carcass keeps its default
    // values.
    if (k.members.size() == 1 && k.members[0].Posit == -1) from = &k.members[0];
    for (std::size_t i = 0; !from && i < k.members.size(); ++i)
      if (k.members[i].Posit == 10) from = &k.members[i];
    if (from) k.ObjType = from->ObjType, k.PlaceType = from->PlaceType, k.Position = from->Position;
    // This entry is given no object, which is how FillTreeFolder tells a carcass from a plain
    // object.
    _OBTREE_NODE item;
    item.ObjType = k.ObjType;
    item.PlaceType = k.PlaceType;
    item.Position = k.Position;
    item.KarkasNumb = k.number;
    const bool unit = k.ObjType == 0;
    (unit && k.PlaceType == 0 ? l->p0 : unit && k.PlaceType == 1 ? l->p1 : l->other).push_back(item);
  }
}

// Stable, so entries with equal or missing positions keep the order they were listed in.
void by_position(std::vector<_OBTREE_NODE>* list) {
  std::stable_sort(list->begin(), list->end(),
                   [](const _OBTREE_NODE& a, const _OBTREE_NODE& b) { return a.Position < b.Position; });
}

// The wait cursor and indicator for the time of the filling.
struct Waiting {
  Waiting() {
    cur_set_wait();
    // The result is kept so that the destructor stops the indicator only if it was started here;
    // the cursor is restored either way.
    started = progress_wait_start("", 0);
  }
  ~Waiting() {
    if (started) progress_wait_stop(0);
    cur_restore();
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  int started = 0;
};

int insert(void* tree, ENT_HEADER* object, const char* text, int parent) {
  const auto fn = furn_elem_seams.structure_tree.insert_item;
  return fn ? fn(tree, object, text, parent) : 0;
}

// The folder's item, made with its parents on first use; 0 on failure.
int folder_item(void* tree, OBTREE_FOLDER* f) {
  if (!f) return OBJTREE_ROOT;
  if (f->item) return f->item;
  const int parent = folder_item(tree, f->parent);
  if (!parent) return 0;
  f->item = insert(tree, nullptr, f->text.c_str(), parent);
  return f->item;
}

// "%c%d" of the position letter and number for a numbered unit, then the carcass text.
std::string carcass_label(const _OBTREE_NODE& n) {
  std::string prefix;
  if (n.Position > 0 && n.ObjType == 0 && (n.PlaceType == 0 || n.PlaceType == 1))
    prefix = PositionLetter(n.PlaceType == 0 ? 1 : 0) + std::to_string(n.Position);
  // An empty resource text falls back to the bare number. Position 4 in carcass 2 then gives the
  // letter, \"4 2\"; without a prefix the label starts with the space.
  const std::string format = field(kFolders, kFieldCarcass);
  return prefix + " " + plat::c_format(format.empty() ? "%d" : format.c_str(), n.KarkasNumb);
}

}  // namespace structure_tree_work

// The session options' own name for the kind goes first; an empty one, or no options, falls back
// to the resource text.
std::string LongKindName(int kind) {
  if (const FURN_OPTIONS* o = furn_options_session()) {
    const std::string name = o->long_kinds.GetText2(kind);
    if (!name.empty()) return name;
  }
  return structure_tree_work::field(structure_tree_work::kKindNames, kind);
}

// Returns 0 on a user break or a failed insertion, which makes BuildStructureTree drop the
// remaining folders. Without a carcass list, labelled entries get no members.
int FillTreeFolder(void* tree, const std::vector<_OBTREE_NODE>& list, OBTREE_FOLDER* parent,
                   const std::vector<_OBTREE_KARKAS>* carcasses) {
  using namespace structure_tree_work;
  int result = 1;
  for (const _OBTREE_NODE& n : list) {
    if (user_break_check()) {
      msg_show(kBroken, nullptr, 0);
      return 0;
    }
    progress_wait_draw(0);
    const int under = folder_item(tree, parent);
    if (!under) return 0;
    if (n.object) {
      if (!insert(tree, n.object, nullptr, under)) return 0;
      continue;
    }
    const int item = insert(tree, nullptr, carcass_label(n).c_str(), under);
    if (!item) return 0;
    if (!carcasses) continue;
    for (const _OBTREE_KARKAS& k : *carcasses) {
      if (k.number != n.KarkasNumb) continue;
      for (const _OBTREE_NODE& m : k.members)
        if (!insert(tree, m.object, nullptr, item)) {
          // A failed member ends this carcass alone; the rest of the list is still filled, but the
          // 0 is reported at the end.
          result = 0;
          break;
        }
      break;
    }
  }
  return result;
}

int BuildStructureTree(void* tree, int slot, ENT_LIST* list) {
  using namespace structure_tree_work;
  // Being a local object, it ends the wait display however the function is left.
  const Waiting waiting;
  Lists l;
  // The slot chooses which of an object's link pairs the list is chained on; it must match the
  // list, as 0 does for the scene objects.
  for (ENT_HEADER* e = list ? list->first : nullptr; e; e = e->links[slot].next) {
    progress_wait_draw(0);
    if (IsRoomObject(e)) {
      insert(tree, e, nullptr, OBJTREE_ROOT);
      continue;
    }
    sort_object(e, &l);
  }
  // This must come before the sorting, because it adds entries to three of the lists and looks for
  // the first Posit 10 member in list order.
  place_carcasses(&l);
  for (auto* v : {&l.p1, &l.p0, &l.t4, &l.t3, &l.t5, &l.other}) by_position(v);
  for (auto& v : l.longs) by_position(&v);
  for (_OBTREE_KARKAS& k : l.carcasses) by_position(&k.members);

  OBTREE_FOLDER p1{field(kFolders, kFieldP1)}, p0{field(kFolders, kFieldP0)},
      longs{field(kFolders, kFieldLongs)}, t4{field(kFolders, kFieldT4)}, t3{field(kFolders, kFieldT3)},
      t5{field(kFolders, kFieldT5)}, other{field(kFolders, kFieldOther)};
  std::vector<OBTREE_FOLDER> kinds(10);
  // Each kind folder points at the local longs folder, which must therefore stay in place until
  // the filling ends.
  for (int i = 0; i < 10; ++i) kinds[static_cast<std::size_t>(i)] = OBTREE_FOLDER{LongKindName(i), &longs};
  struct Fill {
    const std::vector<_OBTREE_NODE>* list;
    OBTREE_FOLDER* folder;
    bool with_carcasses;
  };
  // The order here is the order in which the folders are made. Carcass lists go with the three
  // folders that place_carcasses can add to.
  std::vector<Fill> fills{{&l.p1, &p1, true}, {&l.p0, &p0, true}};
  for (int i = 0; i < 10; ++i) fills.push_back({&l.longs[i], &kinds[static_cast<std::size_t>(i)], false});
  fills.insert(fills.end(), {{&l.t4, &t4, false}, {&l.t3, &t3, false}, {&l.t5, &t5, false}, {&l.other, &other, true}});
  // The first failure stops the filling; entries already inserted stay, and the result is still 1.
  for (const Fill& f : fills)
    if (!FillTreeFolder(tree, *f.list, f.folder, f.with_carcasses ? &l.carcasses : nullptr)) break;
  return 1;
}

int FillStructureTree(void* tree) { return BuildStructureTree(tree, 0, &scene_state.scene_objects); }

void structure_tree_install() {
  // The plus turns the lambda into a plain function pointer, which the cast needs; the slot's
  // caller must therefore pass the tree as the one argument.
  furn_later_slots.tree_fill = reinterpret_cast<HookFn>(+[](void* tree) { FillStructureTree(tree); });
  furn_elem_seams.structure_tree.insert_item = &ObjTreeAddObject;
}
