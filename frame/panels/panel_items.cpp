/*
 * Keeps the tree of panel items and converts it from menus and back into menus. Items are records
 * reached by index, with 0 meaning none; each hangs in its parent's child list or, as a root, in
 * the top or detached list. Menu resources are parsed into items, and items are turned into a
 * popup menu or into lists of menu entries. Both outputs splice in the children of items named by
 * an include, and PI_GUARD marks an item being expanded so that includes cannot run in a circle.
 * Deleting works from the children upwards, since texts and child records are separate entries in
 * the store.
 */
#include "frame/panels/panel_items.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/seams.h"

namespace {

constexpr int kMenuTextMax = 257;
// Positions run from 0 to 48, and the last of them gets the mnemonic 'n'.
constexpr int kWindowListMax = 49;

// Returns a copy, so the result stays usable after the item or its text is changed or deleted.
std::string text_of(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

std::uint16_t kind_of(const PANEL_ITEM* item) { return item->flags & PI_KIND_MASK; }

// The list that holds a root: the top list or the detached list; null when neither.
BLIST_HEAD* root_list_of(std::int32_t item) {
  // Roots have no parent to name their list, so both lists are searched link by link. A link that
  // leads to no record ends the search of that list only.
  for (PanelList list : {PANEL_LIST_TOP, PANEL_LIST_DETACHED}) {
    BLIST_HEAD* head = panel_list(list);
    for (std::int32_t i = head->first; i;) {
      if (i == item) return head;
      const PANEL_ITEM* p = panel_item(i);
      if (!p) break;
      i = p->next;
    }
  }
  return nullptr;
}

// Freeing an item needs the head of the list it hangs in; this finds it through the parent, or by
// search for a root.
BLIST_HEAD* holder_of(std::int32_t item) {
  const PANEL_ITEM* p = panel_item(item);
  if (!p) return nullptr;
  return p->parent ? panel_children(p->parent) : root_list_of(item);
}

void clear_texts(PANEL_ITEM* item) {
  panel_text_clear(&item->name);
  panel_text_clear(&item->label);
  panel_text_clear(&item->tip);
}

// Whether `item` is `ancestor` or lies below it.
bool is_within(std::int32_t item, std::int32_t ancestor) {
  // The step limit ends the climb if the parent links ever form a loop.
  for (int steps = 0; item && steps < 100000; ++steps) {
    if (item == ancestor) return true;
    const PANEL_ITEM* p = panel_item(item);
    if (!p) return false;
    item = p->parent;
  }
  return false;
}

// The tip of a merged item: both tips with their captions, cut to what a text keeps.
std::string merged_tip(const std::string& first, const std::string& last) {
  // The first tip is cut to 246 characters so that it cannot crowd out the second; the final cut
  // then falls on the end of the second tip.
  std::string tip = std::string(txt_load(6022)) + first.substr(0, 246) + "\r\n" + txt_load(6023) + last;
  return tip.substr(0, PANEL_TEXT_MAX);
}

// The submenu's first and last command items become the item's own command and
// its right-button command.
void merge_children(std::int32_t index, std::uint16_t& kind) {
  PANEL_ITEM* item = panel_item(index);
  // Needs two different children, and both the first and the last must be plain commands;
  // otherwise the item stays a submenu.
  if (item->children.count <= 1) return;
  PANEL_ITEM* first = panel_item(item->children.first);
  PANEL_ITEM* last = panel_item(item->children.last);
  if (!first || !last || kind_of(first) != PI_COMMAND || kind_of(last) != PI_COMMAND) return;
  item->command = first->command;
  item->image = first->image;
  item->image2 = first->image2;
  // A label or tip the item brought along itself wins over those of its children.
  if (!item->label) panel_text_set(&item->label, text_of(first->label).c_str());
  item->command2 = last->command;
  if (!item->tip) {
    // With one tip empty the other is used alone, without the captions that merged_tip adds.
    const std::string a = text_of(first->tip), b = text_of(last->tip);
    panel_text_set(&item->tip, a.empty() ? b.c_str() : b.empty() ? a.c_str() : merged_tip(a, b).c_str());
  }
  // Must come after the copying above, as it frees the first and last child. Any children between
  // them are dropped too.
  panel_item_delete_children(index);
  kind = PI_COMMAND;
}

// The submenu's first command item becomes the item's own command.
void promote_first_child(std::int32_t index, std::uint16_t& kind) {
  // Moves one level up only the first child. Of three children two stay and the item remains a
  // submenu; an only child leaves a plain command.
  PANEL_ITEM* item = panel_item(index);
  PANEL_ITEM* first = item->children.count > 0 ? panel_item(item->children.first) : nullptr;
  if (!first || kind_of(first) != PI_COMMAND) return;
  item->command = first->command;
  item->image = first->image;
  item->image2 = first->image2;
  item->command2 = 0;
  if (!item->label) panel_text_set(&item->label, text_of(first->label).c_str());
  if (!item->tip) panel_text_set(&item->tip, text_of(first->tip).c_str());
  // The command, images and texts have to be taken over before this, because the child's record
  // and texts are released here.
  panel_item_delete(item->children.first);
  kind = item->children.count == 0 ? PI_COMMAND : PI_SUBMENU;
}

// A menu item's text read into name, label, tip and options.
struct ItemText {
  std::string name, label, tip;
  std::uint16_t flags = 0;
  bool merge = false, promote = false;
};

// Reads options in braces, a name in square brackets, then the label and, after a bar, the tip.
// "{af}[Open]&Open|Open a file" followed by a tab and "Ctrl+O" gives options A and F, name "Open",
// label "&Open" and tip "Open a file". The order of the parts is fixed, since each step looks only
// at the start of what is left.
ItemText parse_item_text(std::string text) {
  ItemText t;
  // The shortcut text after a tab goes first, so it can never end up in the label or tip.
  text = text.substr(0, text.find('\t'));
  // Several option groups may follow each other, and unknown letters are skipped. A brace that is
  // never closed stays in the text as ordinary characters.
  while (!text.empty() && text[0] == '{') {
    const std::size_t close = text.find('}');
    if (close == std::string::npos) break;
    for (char c : text.substr(1, close - 1)) {
      switch (c) {
        case 'a': t.flags |= PI_OPTION_A; break;
        case 'w': t.flags |= PI_WINDOW_LIST; break;
        case 'f': t.flags |= PI_OPTION_F; break;
        case 'r': t.merge = true; break;
        case 'p': t.promote = true; break;
        default: break;
      }
    }
    text = text.substr(close + 1);
  }
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close != std::string::npos) {
      t.name = text.substr(1, close - 1);
      text = text.substr(close + 1);
    }
  }
  if (!text.empty() && text[0] == '<') {
    const std::size_t close = text.find('>');
    // Only what lies between the angle brackets is kept, so the bar and the tip must stand inside
    // them: "<Save|Save all>" gives label "Save" and tip "Save all".
    if (close != std::string::npos) text = text.substr(1, close - 1);
  }
  const std::size_t bar = text.find('|');
  if (bar != std::string::npos) {
    t.tip = text.substr(bar + 1);
    text = text.substr(0, bar);
  }
  t.label = text;
  return t;
}

// An empty name must match nothing; otherwise it would find the first item that has no name.
std::int32_t find_named(const std::string& name, std::int32_t parent) {
  return name.empty() ? 0 : panel_find_child_by_text(name.c_str(), parent);
}

// A copy of a child under a new parent: every field but its links, parent,
// children and texts, which are copied as new entries; submenus recursively.
std::int32_t copy_item(std::int32_t source, std::int32_t new_parent, const char* name) {
  const PANEL_ITEM* from = panel_item(source);
  std::int32_t index = 0;
  PANEL_ITEM* copy = from ? static_cast<PANEL_ITEM*>(panel_item_add(panel_children(new_parent), 0, &index)) : nullptr;
  if (!copy) return 0;
  const PANEL_ITEM* src = panel_item(source);
  copy->source = src->source;
  // A copy taken while its source is being expanded must not inherit the guard: nothing would
  // clear it, and includes of the copy would be skipped from then on.
  copy->flags = src->flags & ~PI_GUARD;
  copy->image = src->image;
  copy->image2 = src->image2;
  copy->command = src->command;
  copy->command2 = src->command2;
  copy->panel = src->panel;
  copy->parent = new_parent;
  // A null name means the item keeps its own, as the nested children do; they go into a new list,
  // where the old names cannot clash with anything outside.
  if (!panel_text_set(&copy->name, name ? name : text_of(src->name).c_str()) ||
      !panel_text_set(&copy->label, text_of(src->label).c_str()) ||
      !panel_text_set(&copy->tip, text_of(src->tip).c_str())) {
    panel_item_delete(index);
    return 0;
  }
  for (std::int32_t c = src->children.first; c;) {
    const PANEL_ITEM* child = panel_item(c);
    if (!child || !copy_item(c, index, nullptr)) {
      // Deleting the partial copy also releases the children already copied, so a failure leaves
      // nothing of this level behind.
      panel_item_delete(index);
      return 0;
    }
    c = child->next;
  }
  return index;
}

// Skipped items return 1 as well, because 0 would stop the whole walk. Items with images of their
// own, separators and includes are left as they are.
int walk_refresh(std::int32_t index, void*) {
  PANEL_ITEM* item = panel_item(index);
  if (!item || (item->flags & PI_OWN_IMAGES) || (item->flags & (PI_SEPARATOR | PI_INCLUDE))) return 1;
  // Cleared before the lookup, so an item without a command, or an unfilled slot, ends up with no
  // image (-1) instead of an outdated one.
  item->image = item->image2 = -1;
  if ((item->flags & (PI_COMMAND | PI_SUBMENU)) && item->command && frame_seams.menucmd.item_images)
    frame_seams.menucmd.item_images(item->command, &item->image, &item->image2);
  return 1;
}

// Calls an operation that may release the child for every child of an item; 0
// at the first that fails.
int each_child_until_failure(std::int32_t item, int (*operation)(std::int32_t child)) {
  PANEL_ITEM* p = panel_item(item);
  if (!p) return 0;
  for (std::int32_t c = p->children.first; c;) {
    const PANEL_ITEM* child = panel_item(c);
    if (!child) return 0;
    // The link is read first because the operation may free the child that holds it.
    const std::int32_t next = child->next;
    if (!operation(c)) return 0;
    c = next;
  }
  return 1;
}

// Positions 0 to 8 give '1' to '9', 9 to 34 give 'A' to 'Z', and from 35 on 'a' onwards.
char window_list_mnemonic(int position) {
  if (position < 9) return static_cast<char>('1' + position);
  if (position < 35) return static_cast<char>('A' + position - 9);
  return static_cast<char>('a' + position - 35);
}

}  // namespace

PANEL_ITEM* panel_item(std::int32_t index) { return panel_rec<PANEL_ITEM>(index); }

// Parent 0 stands for the top list, so callers can treat the top level like any other parent. An
// unknown parent gives null.
BLIST_HEAD* panel_children(std::int32_t parent) {
  if (parent == 0) return panel_list(PANEL_LIST_TOP);
  PANEL_ITEM* item = panel_item(parent);
  return item ? &item->children : nullptr;
}

// An unknown item still leaves a terminated empty string in the buffer, provided it has room for
// one character.
int panel_item_name(std::int32_t item, char* buf, int size) {
  const PANEL_ITEM* p = panel_item(item);
  if (!p) {
    if (size > 0) buf[0] = '\0';
    return 0;
  }
  return panel_item_text(p->name, buf, size);
}

// Looks at direct children only and ignores case; of several equal names the first wins. Items
// marked PI_WINDOW_LIST are passed over even when their name matches.
std::int32_t panel_find_child_by_text(const char* name, std::int32_t parent) {
  const BLIST_HEAD* children = panel_children(parent);
  if (!children || !name) return 0;
  for (std::int32_t i = children->first; i;) {
    const PANEL_ITEM* item = panel_item(i);
    if (!item) return 0;
    if (!(item->flags & PI_WINDOW_LIST) && text_cmp_nocase(text_of(item->name).c_str(), name) == 0) return i;
    i = item->next;
  }
  return 0;
}

// The buffer must hold 16 characters. The lowest free number is taken: with "New1" and "New3" in
// use the result is "New2".
void panel_item_new_name(char* buf, std::int32_t parent) {
  for (int n = 1;; ++n) {
    std::snprintf(buf, 16, "New%d", n);
    if (!panel_find_child_by_text(buf, parent)) return;
  }
}

// Refuses a name already used under the parent, but a null or empty name skips that test, so
// several unnamed items can stand side by side.
std::int32_t panel_item_add_root(const char* name, const char* label, std::int32_t parent) {
  if (!panel_children(parent) || (name && *name && panel_find_child_by_text(name, parent))) return 0;
  std::int32_t index = 0;
  PANEL_ITEM* item = panel_item_add_child(parent, &index);
  if (!item) return 0;
  item->flags = PI_DISABLED;
  if (!panel_text_set(&item->name, name) || !panel_text_set(&item->label, label)) {
    panel_item_delete(index);
    return 0;
  }
  return index;
}

// The kind bits are left for the caller to set. Both images start at -1 because 0 is a valid image
// index.
PANEL_ITEM* panel_item_add_child(std::int32_t parent, std::int32_t* out) {
  std::int32_t index = 0;
  auto* item = static_cast<PANEL_ITEM*>(panel_item_add(panel_children(parent), 0, &index));
  if (!item) return nullptr;
  item->parent = parent;
  item->image = item->image2 = -1;
  if (out) *out = index;
  return item;
}

// Works only for items that have a parent; a root gives null.
PANEL_ITEM* panel_item_insert_after(std::int32_t item, int at_end, std::int32_t* out) {
  const PANEL_ITEM* p = panel_item(item);
  if (!p || !p->parent) return nullptr;
  const std::int32_t parent = p->parent;
  std::int32_t index = 0;
  // A "before" index of 0 appends. The last item's next link is 0 too, so inserting after it
  // appends without at_end.
  auto* added = static_cast<PANEL_ITEM*>(panel_item_add(panel_children(parent), at_end ? 0 : p->next, &index));
  if (!added) return nullptr;
  added->parent = parent;
  added->flags = PI_COMMAND;
  added->image = added->image2 = -1;
  if (out) *out = index;
  return added;
}

// Copies the raw record except its list links, which belong to the new place. The source must be
// PANEL_REC_SIZE bytes long, and handles inside it are copied as numbers, so both records then
// refer to the same entries.
void* panel_item_put(BLIST_HEAD* head, const void* record, std::int32_t before, std::int32_t* out) {
  void* added = panel_item_add(head, before, out);
  if (added && record)
    std::memcpy(static_cast<char*>(added) + sizeof(BLIST_LINKS), static_cast<const char*>(record) + sizeof(BLIST_LINKS),
                PANEL_REC_SIZE - sizeof(BLIST_LINKS));
  return added;
}

// Children go first, then the texts, then the record. The route to the children is
// panel_item_clear and panel_item_remove, which calls back here for each child, so whole subtrees
// are released depth first.
int panel_item_delete(std::int32_t item) {
  BLIST_HEAD* holder = holder_of(item);
  if (!holder) return 0;
  panel_item_clear(item);
  PANEL_ITEM* p = panel_item(item);
  // The tip goes too: a text entry left behind would stay in the store for good.
  clear_texts(p);
  return panel_item_free(holder, item);
}

int panel_item_remove(std::int32_t item) {
  PANEL_ITEM* p = panel_item(item);
  if (!p) return 0;
  // A root is emptied but keeps its record, and the result is 0 although its children and texts
  // are gone.
  if (!p->parent) {
    panel_item_clear(item);
    clear_texts(p);
    return 0;
  }
  // Read now, since the record may not be used once the item is deleted.
  const std::int32_t parent = p->parent;
  if (!panel_item_delete(item)) return 0;
  PANEL_ITEM* up = panel_item(parent);
  // A submenu that has lost its last child becomes a plain command, so no empty submenu is left in
  // the tree.
  if (up && (up->flags & PI_SUBMENU) && up->children.count == 0)
    up->flags = static_cast<std::uint16_t>((up->flags & ~PI_SUBMENU) | PI_COMMAND);
  return 1;
}

// Goes through panel_item_remove, so the item itself turns from submenu into command once it is
// empty.
int panel_item_clear(std::int32_t item) { return each_child_until_failure(item, &panel_item_remove); }

// Leaves the item's kind bits alone, unlike panel_item_clear; the menu import relies on this, as
// it sets the kind itself afterwards.
int panel_item_delete_children(std::int32_t item) { return each_child_until_failure(item, &panel_item_delete); }

// The item must hang in the detached list, because that head is passed without a search. If a
// child cannot be deleted, the item and its texts stay.
int panel_item_move_to_free(std::int32_t item) {
  PANEL_ITEM* p = panel_item(item);
  if (!p || !panel_item_delete_children(item)) return 0;
  clear_texts(p);
  return panel_item_free(panel_list(PANEL_LIST_DETACHED), item);
}

std::int32_t panel_item_copy_tree(std::int32_t source, std::int32_t new_parent) {
  const PANEL_ITEM* src = panel_item(source);
  // A copy into the item's own subtree would copy itself without end.
  if (!src || !panel_children(new_parent) || is_within(new_parent, source)) return 0;
  std::string name = text_of(src->name);
  // A name already taken under the new parent is replaced by a fresh "NewN"; an unnamed source
  // gives an unnamed copy.
  if (!name.empty() && panel_find_child_by_text(name.c_str(), new_parent)) {
    char fresh[16];
    panel_item_new_name(fresh, new_parent);
    name = fresh;
  }
  const std::int32_t copy = copy_item(source, new_parent, name.c_str());
  // Only the top of the copy points at the item it was made from; the items below keep the source
  // value of their originals.
  if (copy) panel_item(copy)->source = source;
  return copy;
}

// Visits the children before the item itself. The next link is read before a child is walked, so a
// visitor may delete the item it is given. The first 0 from a visitor ends the whole walk.
int panel_item_walk(std::int32_t item, int (*visit)(std::int32_t item, void* user), void* user) {
  const PANEL_ITEM* p = panel_item(item);
  if (!p) return 0;
  for (std::int32_t c = p->children.first; c;) {
    const PANEL_ITEM* child = panel_item(c);
    if (!child) return 0;
    const std::int32_t next = child->next;
    if (!panel_item_walk(c, visit, user)) return 0;
    c = next;
  }
  return visit(item, user);
}

int panel_items_refresh_images() {
  const BLIST_HEAD* top = panel_list(PANEL_LIST_TOP);
  if (!top) return 0;
  for (std::int32_t i = top->first; i;) {
    const PANEL_ITEM* item = panel_item(i);
    if (!item || !panel_item_walk(i, &walk_refresh, nullptr)) return 0;
    // Reading the link after the walk is sound here because walk_refresh changes images only and
    // removes nothing.
    i = item->next;
  }
  return 1;
}

int panel_items_from_menu(std::int32_t parent, HMENU menu) {
  for (int position = 0; position < menu_item_count(menu); ++position) {
    const MENU_NODE* node = menu_item_at(menu, position);
    if (!node) continue;
    std::int32_t index = 0;
    PANEL_ITEM* item = panel_item_add_child(parent, &index);
    if (!item) return 0;
    // Separator is the starting assumption, so a menu entry with no text becomes one even without
    // MF_SEPARATOR.
    std::uint16_t kind = PI_SEPARATOR;
    const std::string text = node->text.substr(0, kMenuTextMax);
    if (!(node->state & MF_SEPARATOR) && !text.empty()) {
      const ItemText t = parse_item_text(text);
      item->flags = t.flags;
      if (!panel_text_set(&item->name, t.name.c_str()) || !panel_text_set(&item->label, t.label.c_str()) ||
          !panel_text_set(&item->tip, t.tip.c_str()))
        return 0;
      if (node->popup) {
        // The children must be complete before the merge or promotion below, which check the kind
        // bits this call gives them.
        if (!panel_items_from_menu(index, node->popup.get())) return 0;
        kind = PI_SUBMENU;
        if (t.merge) merge_children(index, kind);
        // A successful merge has already made the item a command, and then promotion no longer
        // applies.
        if (t.promote && kind == PI_SUBMENU) promote_first_child(index, kind);
      } else {
        item->command = node->id;
        if (node->id != -1 && node->id != 0) {
          kind = PI_COMMAND;
          // On a plain command the merge option makes the right button do the same as the left.
          if (t.merge) item->command2 = node->id;
        } else {
          // An id of 0 or -1 marks an include: its label names the item whose children are shown
          // in its place.
          kind = PI_INCLUDE;
          item->command = 0;
        }
      }
    }
    // The kind is added last because merging and promotion may have changed it; the options parsed
    // from the text stay beside it.
    item = panel_item(index);
    item->flags |= kind;
  }
  return 1;
}

std::int32_t panel_items_load_menu(const char* name, const char* resource, const char* label, std::int32_t parent,
                                   const RES_MODULE* module) {
  const char* resource_name = resource && *resource ? resource : name;
  HMENU menu = menu_load(module, resource_name);
  if (!menu) return 0;
  // The hook runs before the conversion, so changes it makes to the menu reach the items.
  if (auto hook = hook_get<HookMenuLoadedFn>(HOOK_MENU_LOADED)) hook(menu, resource_name);
  const std::int32_t root = panel_item_add_root(name, label, parent);
  const int converted = root && panel_items_from_menu(root, menu);
  // The items hold their own copies of texts and commands, so the menu goes whether or not the
  // conversion worked.
  menu_destroy(menu);
  return converted ? root : 0;
}

std::int32_t panel_items_window_list(const char* name, const char* label, std::int32_t first_command,
                                     std::int32_t parent) {
  const std::int32_t root = panel_item_add_root(name, label, parent);
  if (!root) return 0;
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  int position = 0;
  for (std::int32_t k = kinds->first; k; ++position) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(k);
    if (!kind || position >= kWindowListMax) return 0;
    // A kind without a caption is listed by its class name.
    std::string caption = text_of(kind->caption);
    if (caption.empty()) caption = text_of(kind->class_name);
    const std::string text = std::string("&") + window_list_mnemonic(position) + ")" + txt_load(6092) + caption;
    std::int32_t index = 0;
    PANEL_ITEM* item = panel_item_add_child(root, &index);
    if (!item || !panel_text_set(&item->label, text.c_str())) return 0;
    item->flags = PI_COMMAND;
    // Commands follow list order: with first_command 1101 the third kind gets 1103, the numbering
    // window_list_state_hook decodes.
    item->command = first_command + position;
    k = kind->next;
  }
  return root;
}

// Returns the number of entries appended. The flags collect what the top level shows; submenus
// pass null, so their contents do not count, while included items do.
int panel_items_to_menu(HMENU menu, HMENU* popup, int* flags, int depth, std::int32_t include_parent,
                        const BLIST_HEAD* list) {
  int appended = 0;
  auto finish = [&](int position, std::int32_t index) {
    MENU_NODE* node = menu_item_at(menu, position);
    // The low 16 bits carry the item's index and bit 16 marks the top level: item 37 gives 0x10025
    // at depth 0 and 0x25 below it. Separators keep the plain index at any depth.
    node->data = static_cast<std::uint32_t>(index & 0xFFFF) | (depth == 0 ? 0x10000u : 0u);
    if (depth >= 1) node->state |= MF_OWNERDRAW;
    ++appended;
  };
  for (std::int32_t i = list ? list->first : 0; i;) {
    PANEL_ITEM* item = panel_item(i);
    if (!item) break;
    const std::int32_t next = item->next;
    const std::uint16_t kind = kind_of(item);
    if (kind & PI_SEPARATOR) {
      const int position = menu_append_separator(menu);
      menu_item_at(menu, position)->data = static_cast<std::uint32_t>(i);
      ++appended;
      i = next;
      continue;
    }
    std::string label = text_of(item->label);
    if (flags && !(kind & PI_INCLUDE)) {
      if (item->tip) *flags |= PANEL_HAS_TIP;
      if (item->image >= 0) *flags |= PANEL_HAS_IMAGE;
    }
    if (kind & (PI_SUBMENU | PI_COMMAND)) {
      // An item without a label is dropped where no flags are collected. Where they are, it stays
      // with a blank as its text, since it may still have an image to show.
      if (label.empty() && !flags) {
        i = next;
        continue;
      }
      if (label.empty()) label = " ";
      else if (flags) *flags |= PANEL_HAS_LABEL;
    }
    if (kind & PI_SUBMENU) {
      HMENU sub = menu_create();
      // A submenu that yields nothing is destroyed and left out, so it does not count as an entry.
      if (panel_items_to_menu(sub, popup, nullptr, depth + 1, include_parent, &item->children) == 0) {
        menu_destroy(sub);
      } else {
        const int position = menu_append_popup(menu, sub, label.c_str());
        finish(position, i);
        // Only the first window list found is reported. The recursion above has already run, so a
        // list nested inside this submenu takes precedence over it.
        if ((item->flags & PI_WINDOW_LIST) && popup && !*popup) *popup = sub;
        if (flags) *flags |= PANEL_HAS_SUBMENU;
      }
    } else if (kind & PI_COMMAND) {
      // An item without a command is shown greyed.
      finish(menu_append_string(menu, item->command, label.c_str(), item->command ? 0u : MF_GRAYED), i);
    } else if ((kind & PI_INCLUDE) && !label.empty()) {
      PANEL_ITEM* named = panel_item(find_named(label, include_parent));
      if (named && !(named->flags & PI_GUARD)) {
        named->flags |= PI_GUARD;
        // Included children join the same menu at the same depth. The guard is cleared afterwards,
        // so the same item can be included again elsewhere.
        appended += panel_items_to_menu(menu, popup, flags, depth, include_parent, &named->children);
        named->flags &= static_cast<std::uint16_t>(~PI_GUARD);
      }
    }
    i = next;
  }
  return appended;
}

// The caller must set *flags to 0 and *popup to null beforehand: flags are only added to, and a
// popup already set is not replaced. The item is guarded too, so an include cannot lead back to
// it.
HMENU panel_menu_create(std::int32_t item, HMENU* popup, int* flags, std::int32_t include_parent) {
  PANEL_ITEM* p = panel_item(item);
  if (!p) return nullptr;
  HMENU menu = menu_create();
  p->flags |= PI_GUARD;
  const int appended = panel_items_to_menu(menu, popup, flags, 0, include_parent, &p->children);
  p->flags &= static_cast<std::uint16_t>(~PI_GUARD);
  if (appended == 0) {
    menu_destroy(menu);
    if (popup) *popup = nullptr;
    return nullptr;
  }
  return menu;
}

// The parent serves twice: the name is looked up below it, and so are the names of any includes.
HMENU panel_menu_by_name(const char* name, HMENU* popup, int* flags, std::int32_t parent) {
  const std::int32_t item = panel_find_child_by_text(name, parent);
  return item ? panel_menu_create(item, popup, flags, parent) : nullptr;
}

// Returns the number of entries made in this list, or -1 on failure, leaving what was made for the
// caller to free. Entries of submenus are not counted. The key is the index of the entry that owns
// the list, or 0 at the top.
int menu_entries_build(BLIST_HEAD* entries, std::int32_t key, int depth, std::int32_t include_parent,
                       const BLIST_HEAD* items, int close) {
  int made = 0;
  for (std::int32_t i = items ? items->first : 0; i;) {
    PANEL_ITEM* item = panel_item(i);
    if (!item) return -1;
    const std::int32_t next = item->next;
    const std::uint16_t kind = kind_of(item);
    const std::string label = (kind & PI_INCLUDE) ? text_of(item->label) : std::string();
    if ((kind & PI_INCLUDE) && !label.empty()) {
      PANEL_ITEM* named = panel_item(find_named(label, include_parent));
      if (named && !(named->flags & PI_GUARD)) {
        named->flags |= PI_GUARD;
        // Passes close as 0, since spliced entries belong to the surrounding list and must not end
        // it with a separator of their own.
        const int n = menu_entries_build(entries, key, depth, include_parent, &named->children, 0);
        named->flags &= static_cast<std::uint16_t>(~PI_GUARD);
        if (n < 0) return -1;
        made += n;
      }
    } else if (!(kind & PI_SEPARATOR)) {
      std::int32_t index = 0;
      auto* entry = static_cast<MENU_ENTRY*>(panel_item_add(entries, 0, &index));
      if (!entry) return -1;
      entry->key = key;
      // The entry keeps a pointer to the item, so the entries must not be used after the item is
      // deleted.
      entry->item = item;
      entry->depth = static_cast<std::int16_t>(depth);
      entry->flags = item->flags;
      ++made;
      if ((kind & PI_SUBMENU) &&
          menu_entries_build(&entry->children, index, depth + 1, include_parent, &item->children, 1) < 0)
        return -1;
    }
    i = next;
  }
  // Each list ends with a separator entry that belongs to no item; separators among the items
  // themselves are left out.
  if (close) {
    auto* entry = static_cast<MENU_ENTRY*>(panel_item_add(entries, 0, nullptr));
    if (!entry) return -1;
    entry->key = key;
    entry->depth = static_cast<std::int16_t>(depth);
    entry->flags = PI_SEPARATOR;
    ++made;
  }
  return made;
}

void menu_entries_free(BLIST_HEAD* entries) {
  while (entries && entries->count > 0) {
    const std::int32_t first = entries->first;
    MENU_ENTRY* entry = panel_rec<MENU_ENTRY>(first);
    if (!entry) break;
    // The child list's head lies inside the entry, so it must be emptied before the entry is
    // freed.
    menu_entries_free(&entry->children);
    if (!panel_item_free(entries, first)) break;
  }
  if (entries) *entries = BLIST_HEAD{};
}

int panel_item_attach_menu(BLIST_HEAD* entries, std::int32_t item) {
  PANEL_ITEM* p = panel_item(item);
  if (!p || !entries) return 0;
  p->flags |= PI_GUARD;
  // Includes are looked up in the top list, as the include parent is 0. A result of 2 means one
  // real entry and the closing separator; -1 falls under the same test as 1 below. Failure empties
  // the whole list, including entries it held before.
  const int made = menu_entries_build(entries, 0, 0, 0, &p->children, 1);
  p = panel_item(item);
  p->flags &= static_cast<std::uint16_t>(~PI_GUARD);
  // The closing separator alone is nothing to show.
  if (made <= 1) {
    menu_entries_free(entries);
    return 0;
  }
  return 1;
}

// With first = 40 and count = 5, n = 4 gives 44 and n = 5 gives -1, the value for no image.
std::int32_t panel_image_index(std::int32_t image_record, std::int32_t n) {
  const PANEL_IMAGE* image = panel_rec<PANEL_IMAGE>(image_record);
  if (!image || n < 0 || n >= image->count) return -1;
  return image->first + n;
}
