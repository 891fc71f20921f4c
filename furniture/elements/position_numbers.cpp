/*
 * Keeps the position numbers of furniture objects distinct within a kind and their text labels in
 * step with them. CheckPositionNumbers collects the matching scene objects, tests their numbers,
 * and either refreshes the labels or numbers all of them anew by place. The kind found by
 * PositionKindOf selects the label's letter and the name used in messages.
 * CollectPositionNumberLists runs this check for one type and class after another and stops at the
 * first refusal.
 */
#include "furniture/elements/position_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_hints.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/objops/objops.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr int kCheckText = 29463;      // fields 4..7: the check's messages and question
constexpr int kKindNamesText = 29322;  // the kinds' names by view row
constexpr double kColumnWidth = 100;

// The field of text 29322 naming a kind: the view row of its objects.
int kind_name_field(int kind) {
  switch (kind) {
    case -1: return 17;
    case 0: return 6;
    case 1: return 5;
    // Kinds 2 to 11 lie in order in fields 7 to 16. Kinds 0 and 1 are swapped against that order,
    // and -1 follows at the end.
    default: return kind + 5;
  }
}

std::string kind_name(int kind) { return txt_res_field(kKindNamesText, kind_name_field(kind)); }

std::string check_text(int field, std::initializer_list<std::string_view> args) {
  const std::string format = txt_res_field(kCheckText, field);
  return text_format_strings(format, args);
}

// The item's number as the check counts it.
std::int32_t item_number(const ENT_HEADER* object, int type) {
  const int position = GetPositionAttr(object);  // -1 when absent
  if (type == 4) return position > 0 ? position : 0;
  // A missing number becomes 0, which the check treats as a conflict because valid numbers start
  // at 1.
  return position == -1 ? 0 : position;
}

// An insertion sort: the place order is not transitive across columns, and
// this keeps any comparison within bounds.
void sort_by_place(PositionKeyList* items) {
  // Equal places compare as -1, which stops the shifting, so such items keep the order they were
  // collected in.
  for (std::size_t i = 1; i < items->size(); ++i) {
    const PositionKeyItem item = (*items)[i];
    std::size_t j = i;
    while (j > 0 && CompareKeyItemsByPlace((*items)[j - 1], item) > 0) {
      (*items)[j] = (*items)[j - 1];
      --j;
    }
    (*items)[j] = item;
  }
}

// The text objects of the tree that are not kept visible by NoHide.
void label_texts(ENT_HEADER* e, const std::string& label, int* ok) {
  if (e->type == OT_TEXT && !furn_attr_truth(e, FA_NoHide)) {
    TEXT_REC* t = ent_data_as<TEXT_REC>(e);
    const std::int32_t block =
        draft_set_block(DRAFT_LIST_TEXTS, label.c_str(), draft_text_stored_length(label.c_str()));
    if (!block) {
      *ok = 0;
    } else {
      // The old text is released only once the new block exists. If that fails, the object keeps
      // its old text, ok becomes 0 and the walk goes on with the other texts.
      draft_text_release(t->text);
      t->text = block;
      text_update_extents(t);
      // Hidden texts get the new label and extents too, but are not drawn.
      if (!(e->flags & ENT_HIDDEN)) draft_redraw_batch(e);
    }
  }
  if (e->type != OT_GROUP) return;
  for (ENT_HEADER* m = omod_member_list(e)->first; m; m = m->links[0].next) label_texts(m, label, ok);
}

// Asks at a conflict whether to go on; both objects are highlighted while asked.
bool go_on_at_conflict(const PositionKeyList& items, std::size_t i) {
  const PositionKeyItem& item = items[i];
  const std::string name = kind_name(item.kind);
  const std::string text =
      item.number != 0 ? check_text(5, {std::to_string(item.number), name}) : check_text(6, {name});
  msg_show(13001, text.c_str(), 0);
  // The list is sorted by number, so the item just before a repeated number is the one that shares
  // it. An unnumbered item has no such partner.
  ENT_HEADER* other = item.number != 0 && i > 0 ? items[i - 1].object : nullptr;
  obj_highlight(item.object);
  if (other) obj_highlight(other);
  int yes = 0;
  const std::string question = txt_res_field(kCheckText, 7);
  const int r = req_ask_yes_no(&yes, question.c_str(), 0, 0, 0, nullptr, 0);
  // Drawing the objects again removes the highlight, whatever the answer was.
  obj_draw_tree(item.object, 0);
  if (other) obj_draw_tree(other, 0);
  // Only a completed yes goes on; a no or a broken-off prompt counts as refusal.
  return r == 3 && yes == 1;
}

void keep_items(PositionKeyList* list, const PositionKeyList& items) {
  // Appends, so several classes can gather in one list; a null list means the caller does not want
  // the items.
  if (list) list->insert(list->end(), items.begin(), items.end());
}

}  // namespace

char PositionLetter(int kind) {
  if (kind == -1) return '\xC0';
  const char* letters = furn_neighbours.position_letters ? furn_neighbours.position_letters() : nullptr;
  if (!letters) letters = PlacementPositionLetters();
  // With three letters, kinds 0 to 2 are valid and kind 3 gives '?'.
  if (kind < 0 || kind >= static_cast<int>(std::strlen(letters))) return '?';
  return letters[kind];
}

std::string PositionLabel(int kind, int number) {
  // This is plain joining, not a printf format, so both percent signs stay in the label. Letter A
  // with number 12 gives "%%uA 12".
  return std::string("%%u") + PositionLetter(kind) + ' ' + std::to_string(number);
}

int SetObjectPositionLabel(int kind, int number, ENT_HEADER* object) {
  if (!object) return 0;
  int ok = 1;
  label_texts(object, PositionLabel(kind, number), &ok);
  return ok;
}

int CompareKeyItemsByPlace(const PositionKeyItem& a, const PositionKeyItem& b) {
  // Left edges less than 100 apart form a column, ordered by rising y; otherwise the larger x
  // comes first. Edges at 500 and 450 share a column, while 500 comes before 200. Edges at 0, 60
  // and 120 show why this is not transitive: the neighbours match, but the outer two do not.
  if (std::fabs(a.lo.x - b.lo.x) < kColumnWidth) return a.lo.y > b.lo.y ? 1 : -1;
  return a.lo.x < b.lo.x ? 1 : -1;
}

int PositionKindOf(const ENT_HEADER* object, int type, int cls) {
  const int obj_type = GetObjType(object);
  switch (type) {
    case 0:
      if (obj_type != 0) return -2;
      // Class and kind are crossed for type 0: class 0 gives kind 1 and class 1 gives kind 0. For
      // type 1 the kind is the class plus 2, so class 3 gives 5. The value -2 means no match,
      // since -1 is a real kind.
      if (cls == 0 && GetPlaceTypeAttr(object) == 0) return 1;
      if (cls == 1 && GetPlaceTypeAttr(object) == 1) return 0;
      return -2;
    case 1: return obj_type == 1 && GetLongsType(object) == cls && cls >= 0 && cls <= 9 ? cls + 2 : -2;
    case 4: return obj_type == 4 ? -1 : -2;
    default: return -2;
  }
}

int CollectKeyItems(PositionKeyList* items, ENT_HEADER* object, int type, int cls) {
  if (!object) return 0;
  // For type 1, a group of object type 2 is not an item itself; its members are tested and
  // numbered one by one.
  if (type == 1 && object->type == OT_GROUP && GetObjType(object) == 2) {
    int n = 0;
    for (ENT_HEADER* m = omod_member_list(object)->first; m; m = m->links[0].next)
      n += CollectKeyItems(items, m, type, cls);
    return n;
  }
  const int kind = PositionKindOf(object, type, cls);
  if (kind == -2) return 0;
  PositionKeyItem item;
  item.number = item_number(object, type);
  item.kind = static_cast<std::int16_t>(kind);
  item.object = object;
  // The lower corner decides the item's place in a renumbering.
  obj_extents(object, &item.lo, &item.hi);
  // Room for the whole scene at once; a vector doubles past it by itself.
  items->push_back(item);
  return 1;
}

int CheckPositionNumbers(int type, int cls, PositionKeyList* list, int renumber) {
  if (!scene_state.scene_objects.first) return 1;
  PositionKeyList items;
  items.reserve(static_cast<std::size_t>(std::max<std::int32_t>(scene_state.obj_live_count, 1)));
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    CollectKeyItems(&items, e, type, cls);
  if (items.empty()) return 1;
  if (!renumber) {
    // Stable, so among equal numbers the first in scene order keeps its number and the later ones
    // are reported.
    std::stable_sort(items.begin(), items.end(),
                     [](const PositionKeyItem& a, const PositionKeyItem& b) { return a.number < b.number; });
    bool distinct = true;
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Numbers must rise strictly from above 0, but gaps are allowed. For 0, 1, 1, 2 the 0 and
      // the second 1 are conflicts, while 1, 3, 7 passes.
      if (items[i].number > previous) {
        previous = items[i].number;
        continue;
      }
      distinct = false;
      // A refusal leaves this class's attributes and labels unchanged and adds nothing to the
      // list.
      if (!go_on_at_conflict(items, i)) return 0;
      items[i].number = 0;
    }
    if (distinct) {
      keep_items(list, items);
      // Distinct numbers are kept as they are; only the labels are written again to match them.
      for (const PositionKeyItem& item : items) SetObjectPositionLabel(item.kind, item.number, item.object);
      return 1;
    }
    // Reached when all conflicts were accepted. The whole class is then renumbered, not just the
    // items in conflict.
    msg_show(13001, check_text(4, {kind_name(items[0].kind)}).c_str(), 1);
  }
  sort_by_place(&items);
  // Numbering restarts at 1 for each call, so different classes can carry the same numbers.
  std::int32_t number = 0;
  for (PositionKeyItem& item : items) {
    item.number = ++number;
    furn_attr_set_number(item.object, FA_Position, item.number);
    SetObjectPositionLabel(item.kind, item.number, item.object);
  }
  // Done after the loop so that the caller's list holds the new numbers, in order of place.
  keep_items(list, items);
  return 1;
}

int CollectPositionNumberLists(PositionKeyList* a, PositionKeyList* b, PositionKeyList* c, int renumber) {
  for (PositionKeyList* list : {a, b, c})
    if (list) list->clear();
  // Classes handled before a refusal keep their new numbers and list entries; nothing is rolled
  // back. Type 4 is checked too, but its items go into no list.
  if (!CheckPositionNumbers(0, 0, a, renumber) || !CheckPositionNumbers(0, 1, b, renumber) ||
      !CheckPositionNumbers(4, 0, nullptr, renumber))
    return 0;
  // All ten classes are added to the same list, so a number in it is unique only together with its
  // kind.
  for (int cls = 0; cls <= 9; ++cls)
    if (!CheckPositionNumbers(1, cls, c, renumber)) return 0;
  return 1;
}

int CheckAllPositionNumbers(int renumber) { return CollectPositionNumberLists(nullptr, nullptr, nullptr, renumber); }
