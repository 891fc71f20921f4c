/*
 * Loads the user's menu file into the live menu-command tables, image lists and panel trees, and
 * saves their user-made parts back. Loading takes two calls: menufile_load applies the head and
 * returns the offset of the panel section, and menufile_load_panels takes that offset, reads the
 * file again and swaps the panels in. Between the two, g_list_map carries the meaning of the
 * file's list numbers, so image references resolve only until it is cleared. Saving goes the other
 * way: menufile_collect walks the same structures into one MF_CONTENTS, numbering image lists as
 * it meets them, and menufile_save serialises the result.
 */
#include "frame/menus/menufile.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/menus/menucmd.h"
#include "frame/interface.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/reg_gate.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/keys.h"

namespace {

// The version of the file read last (3 until one is read), the next id for a
// user menu item or sub-menu (18000 at start), the highest id of an image list
// kept in the file, and the load stage (0 idle, 1 the path is known, 2 the
// file is open, 3 its version is unsupported).
int menufile_version = MENUFILE_VERSION;
std::int32_t menufile_next_user_id = MENUFILE_USER_ID_FIRST;
std::int32_t menufile_last_list_id = 0;
int menufile_load_stage = 0;

constexpr char kMenuFileName[] = "Ordel.jmn";
constexpr int kMenuNoticeMax = 126;
constexpr int kTextNotices = 13994;
constexpr int kFileKindBitmap = 27;
constexpr std::uint16_t kPanelRootFlags = 0x0020;

// Stands in for the path in the user's configuration folder when not empty; the copy in the
// program folder remains the fallback for reading.
std::string g_path_override;
// Entry n - 1: the image-list record that the file calls list n (0: none).
std::vector<std::int32_t> g_list_map;
// The path picked last in the bitmap dialog, where the next dialog starts. It is kept even when
// that bitmap was then rejected.
std::string g_last_bitmap;

// An image list of the menu file keeps its id, stored bytes and file number
// in the record's spare words.
enum : int { kSlotId, kSlotBytes, kSlotNumber };
std::int32_t& list_slot(PANEL_IMAGE* list, int which) { return list->zero[which]; }

PANEL_IMAGE* menu_image_rec(std::int32_t index) { return panel_rec<PANEL_IMAGE>(index); }

// The next link is read before the visit, so a visitor may free the record it is given. The walk
// can't be stopped early, which is why the searches below keep their first hit with a test on
// found.
template <class Visit>
void each_image_list(Visit visit) {
  for (std::int32_t i = panel_list(PANEL_LIST_IMAGES)->first; i;) {
    PANEL_IMAGE* list = menu_image_rec(i);
    if (!list) break;
    const std::int32_t next = list->next;
    visit(i, list);
    i = next;
  }
}

// The user ids: only those in the range move the next one.
void note_user_id(std::int32_t id) {
  // With the next id at 18000, reading 18005 moves it to 18006, and a later 18002 changes nothing.
  // Reading the last id of the range leaves the counter one past it, which menufile_take_user_id
  // reports as 0.
  if (id >= MENUFILE_USER_ID_FIRST && id <= MENUFILE_USER_ID_LAST && id >= menufile_next_user_id)
    menufile_next_user_id = id + 1;
}

std::string file_display_name() {
  std::string path;
  if (!menufile_path(0, &path)) path = kMenuFileName;
  const std::size_t slash = path.find_last_of('/');
  return plat::utf8_to_cp1251(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Message 13001 with a field of the notice text, formatted only when its
// conversions are the texts given.
void queue_notice(int field, int mode, std::initializer_list<std::string_view> args) {
  const char* format = txt_res_field(kTextNotices, field);
  // The cut is made on the format, before the arguments go in: a conversion past character 126 is
  // lost, while a long file name is not shortened here.
  const std::string cut = std::string(format ? format : "").substr(0, kMenuNoticeMax);
  msg_pending_control(TXT_ID_BARE, text_format_strings(cut, args).c_str(), mode);
}

// --- the menu-command items as the file sees them ---

template <class Visit>
void each_menu_table(Visit visit) {
  if (!panel_store) return;
  for (int n = 0; n < panel_store->table_count; ++n) visit(panel_store->tables[n]);
}

// A table's items in index order: by menu id, in the order added among equal ids.
std::vector<MENUCMD_ITEM*> items_in_order(MENUCMD_TABLE& table) {
  std::vector<MENUCMD_ITEM*> out;
  for (std::int32_t i = table.items.first; i;) {
    auto* item = panel_rec<MENUCMD_ITEM>(i);
    if (!item) break;
    out.push_back(item);
    i = item->next;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const MENUCMD_ITEM* a, const MENUCMD_ITEM* b) { return a->menu_id < b->menu_id; });
  return out;
}

// Walks the table's own list and not the shared index, so it also finds items added since the
// index was built. With equal ids the first in the list wins.
MENUCMD_ITEM* first_item(MENUCMD_TABLE& table, std::int32_t menu_id) {
  for (std::int32_t i = table.items.first; i;) {
    auto* item = panel_rec<MENUCMD_ITEM>(i);
    if (!item) break;
    if (item->menu_id == menu_id) return item;
    i = item->next;
  }
  return nullptr;
}

std::string menu_store_text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

// use_default is 0 so that an empty status stays empty in the saved file and no substitute text is
// stored as if the user had typed it.
std::string item_status_of(const MENUCMD_ITEM* item) {
  char buf[PANEL_TEXT_BUFFER];
  menucmd_item_status_text(0, item, buf, sizeof buf);
  return buf;
}

std::string item_command_of(const MENUCMD_ITEM* item) {
  char buf[PANEL_TEXT_BUFFER];
  menucmd_item_text(0, item, buf, sizeof buf);
  return buf;
}

// The user's status text; empty: back to the language text of the menu id.
void set_status(MENUCMD_ITEM* item, const std::string& text) {
  if (!text.empty()) return menucmd_bind_panel_text(item, text.c_str());
  // The old text is released while status still holds its handle; the next line overwrites it. The
  // flag has to go as well, or the menu id would be read as a store handle.
  if (item->flags2 & MC2_STATUS_REF) panel_text_clear(&item->status);
  item->status = item->menu_id;
  item->flags2 &= static_cast<std::uint16_t>(~MC2_STATUS_REF);
}

// The file names a hook by its hook_id, and this turns it into the index of the store record. 0
// comes back both for no hook and for an id that is not registered, and the item is then added
// without an entry.
std::int32_t hook_entry_of(std::int32_t hook_id) {
  if (hook_id == 0) return 0;
  for (std::int32_t i = panel_list(PANEL_LIST_HOOKS)->first; i;) {
    const HOOK_ENTRY* e = panel_rec<HOOK_ENTRY>(i);
    if (!e) break;
    if (e->hook_id == hook_id) return i;
    i = e->next;
  }
  return 0;
}

// A plain typing key takes Ctrl+Alt unless single-character keys are allowed.
std::uint16_t typing_key_rule(std::uint16_t key) {
  // A key that already has a modifier, or is no typing key, passes unchanged and without a notice.
  // A plain letter key comes back with Ctrl and Alt added, and the notice shows both chords, the
  // old one first.
  if (hk_single_char || (key & plat::KEY_MODIFIERS) || !accel_key_is_typing(key)) return key;
  const auto changed = static_cast<std::uint16_t>(key | plat::KEY_CTRL | plat::KEY_ALT);
  queue_notice(3, 1, {plat::key_chord_text(plat::key_chord_of(key)), plat::key_chord_text(plat::key_chord_of(changed))});
  return changed;
}

// --- image references ---

std::int16_t image_index(const MF_IMAGE_REF& ref) {
  // List numbers in the file start at 1. If the file's list 2 maps to a record with first 40 and
  // count 10, position 3 gives 43, and position 10 gives -1. A list that was not found has map
  // entry 0 and so also gives -1: the item simply has no image.
  if (ref.list <= 0 || ref.list > static_cast<std::int32_t>(g_list_map.size())) return -1;
  const PANEL_IMAGE* list = menu_image_rec(g_list_map[static_cast<std::size_t>(ref.list - 1)]);
  if (!list || ref.position < 0 || ref.position >= list->count) return -1;
  return static_cast<std::int16_t>(list->first + ref.position);
}

// Numbers the lists in order of first use as references are written.
struct Numbering {
  // The table being filled in the contents. An entry's place plus one is its list number, so
  // entries may only be appended.
  std::vector<MF_LIST_ENTRY>* table;
  MF_IMAGE_REF ref(std::int32_t index) {
    const std::int32_t list_index = image_list_of_index(index);
    PANEL_IMAGE* list = menu_image_rec(list_index);
    if (!list) return {};
    // 0 means not yet numbered. The first list referred to gets 1 and entry 0 of the table, the
    // next gets 2, and later references reuse the number in the slot. This relies on
    // menufile_collect zeroing the slots first; a number left from an earlier save would point
    // into a table that no longer exists.
    if (list_slot(list, kSlotNumber) == 0) {
      list_slot(list, kSlotNumber) = static_cast<std::int32_t>(table->size()) + 1;
      MF_LIST_ENTRY e;
      e.number = list_slot(list, kSlotNumber);
      e.id = list_slot(list, kSlotId);
      // A list kept in the file is found again by its id. One with id 0 has only its name to go
      // by, and apply_head makes the same choice when it reads the entry.
      if (e.id == 0) e.name = list->name ? list->name : "";
      table->push_back(e);
    }
    return {list_slot(list, kSlotNumber), index - list->first};
  }
};

// --- reading ---

PANEL_IMAGE* add_list_record(std::int32_t before, std::int32_t* out) {
  return static_cast<PANEL_IMAGE*>(panel_item_add(panel_list(PANEL_LIST_IMAGES), before, out));
}

// A bitmap's pictures into the shared image list and a new list record.
std::int32_t add_list(std::int32_t id, const std::string& bytes, std::int32_t before) {
  // Only a strip of whole pictures is accepted: exactly IMAGE_HEIGHT high and a multiple of
  // IMAGE_WIDTH wide. Returns the new record's index, or 0 on failure.
  plat::BmpPicture bmp;
  if (!plat::bmp_read(bytes.data(), bytes.size(), bmp) || bmp.height != IMAGE_HEIGHT || bmp.width % IMAGE_WIDTH)
    return 0;
  PICTURE strip;
  strip.width = bmp.width, strip.height = bmp.height, strip.pixels = std::move(bmp.pixels);
  std::int32_t count = 0;
  const std::int32_t first = image_list_add_strip(strip, &count);
  if (first < 0) return 0;
  // The bitmap is stored byte for byte as it was read, so that saving can write it back without
  // rebuilding it from the shared image list.
  const std::int32_t blob = vstore_add(&panel_store->texts, static_cast<std::int32_t>(bytes.size()), bytes.data());
  std::int32_t index = 0;
  PANEL_IMAGE* list = blob ? add_list_record(before, &index) : nullptr;
  if (!list) return 0;
  list->count = count;
  list->first = first;
  list_slot(list, kSlotId) = id;
  list_slot(list, kSlotBytes) = blob;
  // Ids may come in any order: after lists 5 and 2 the highest stays 5, and the next list added by
  // the user gets 6.
  menufile_last_list_id = std::max(menufile_last_list_id, id);
  return index;
}

std::int32_t list_by_id(std::int32_t id) {
  std::int32_t found = 0;
  each_image_list([&](std::int32_t i, PANEL_IMAGE* list) {
    if (!found && list_slot(list, kSlotId) == id) found = i;
  });
  return found;
}

// Only lists with id 0 are compared, so a list loaded from the file can't be taken for a program
// list. Case is ignored and lists without a name are passed over.
std::int32_t list_by_name(const std::string& name) {
  std::int32_t found = 0;
  each_image_list([&](std::int32_t i, PANEL_IMAGE* list) {
    if (!found && list_slot(list, kSlotId) == 0 && list->name && text_cmp_nocase(list->name, name.c_str()) == 0)
      found = i;
  });
  return found;
}

// Sections 1 to 4 into the lists and tables, as far as they were read.
void apply_head(const MF_CONTENTS& c) {
  // The order of the steps matters: the lists must exist before the table can be resolved to
  // records, and the map must be filled before image_index is called for the items.
  for (const MF_IMAGE_LIST& l : c.lists) add_list(l.id, l.bitmap, 0);
  g_list_map.clear();
  // An entry that finds no list still pushes a 0. Leaving it out would shift every later list
  // number by one.
  for (const MF_LIST_ENTRY& e : c.table) g_list_map.push_back(e.id ? list_by_id(e.id) : list_by_name(e.name));
  for (const MF_USER_ITEM& u : c.users) {
    // The id is noted before the table is looked up, so it stays reserved even when the item is
    // then skipped.
    note_user_id(u.menu_id);
    MENUCMD_TABLE* table = menucmd_table_by_mask(u.mask);
    // menucmd_add_item ends in a fatal error when no table has the mask, so an item for an unknown
    // table is dropped here.
    if (!table) continue;
    const std::int32_t entry = hook_entry_of(u.hook_id);
    MENUCMD_ITEM* item = menucmd_add_item(u.mask, u.menu_id, u.key, MC_TEXT, MC2_USER,
                                          static_cast<std::uint16_t>(entry), nullptr, nullptr, nullptr);
    if (!u.status.empty()) menucmd_bind_panel_text(item, u.status.c_str());
    menucmd_bind_text(item, u.command.c_str());
    item->image1 = image_index(u.image1);
    item->image2 = image_index(u.image2);
  }
  for (const MF_ITEM_CHANGE& ch : c.changes) {
    MENUCMD_TABLE* table = menucmd_table_by_mask(ch.mask);
    MENUCMD_ITEM* item = table ? first_item(*table, ch.menu_id) : nullptr;
    if (!item) continue;
    if (ch.flags2 & MF_CHANGE_STATUS) {
      set_status(item, ch.status);
      // Set even when the status read is empty, so the user's choice of the language text is
      // written out again at the next save.
      item->flags2 |= MC2_USER_STATUS;
    }
    if (ch.flags2 & MF_CHANGE_KEY) {
      item->key = typing_key_rule(ch.key);
      item->flags2 |= MC2_USER_KEY;
    }
    if (ch.flags2 & MF_CHANGE_IMAGES) {
      item->image1 = image_index(ch.image1);
      item->image2 = image_index(ch.image2);
      item->flags2 |= MC2_USER_IMAGES;
    }
  }
}

// Builds the record and its children depth first. It returns 0 as soon as one step fails and
// leaves the partial tree under the parent; the caller's root is what frees it.
std::int32_t add_record_item(std::int32_t parent, const MF_PANEL_RECORD& rec) {
  std::int32_t index = 0;
  PANEL_ITEM* item = panel_item_add_child(parent, &index);
  if (!item) return 0;
  item->flags = rec.flags;
  if (!panel_text_set(&item->name, rec.name.c_str()) || !panel_text_set(&item->label, rec.caption.c_str()) ||
      !panel_text_set(&item->tip, rec.command.c_str()))
    return 0;
  if (rec.flags & MF_PANEL_TOP) {
    // The file can't hold a panel handle, only whether there was one. The -1 merely marks that
    // until menufile_load_panels puts the replaced panel's handle, or 0, in its place.
    item->panel = rec.link == 1 ? -1 : 0;
  } else if (rec.flags & MF_PANEL_IMAGES) {
    item->image = image_index(rec.image1);
    item->image2 = image_index(rec.image2);
  }
  item->command = rec.value_a;
  item->command2 = rec.value_b;
  // In a sub-menu record this value is the sub-menu's own id, which comes from the same range as
  // the user items' ids.
  if (rec.flags & MF_PANEL_SUBMENU) note_user_id(rec.value_a);
  for (const MF_PANEL_RECORD& child : rec.children)
    if (!add_record_item(index, child)) return 0;
  return index;
}

std::optional<std::string> read_menu_file() {
  std::string path;
  if (!menufile_path(1, &path)) return std::nullopt;
  return plat::read_file(path);
}

// --- writing ---

MF_PANEL_RECORD record_of(std::int32_t index, Numbering& numbering) {
  MF_PANEL_RECORD rec;
  const PANEL_ITEM* item = panel_item(index);
  if (!item) return rec;
  // A sub-menu's items are numbered before the sub-menu itself.
  for (std::int32_t c = item->children.first; c;) {
    const PANEL_ITEM* child = panel_item(c);
    if (!child) break;
    rec.children.push_back(record_of(c, numbering));
    c = child->next;
  }
  rec.flags = item->flags;
  // A top record's pictures are not written; its panel link goes out instead, as 1 for any handle
  // other than 0.
  if (!(rec.flags & MF_PANEL_TOP) && (rec.flags & MF_PANEL_IMAGES)) {
    rec.image1 = numbering.ref(item->image);
    rec.image2 = numbering.ref(item->image2);
  }
  rec.name = menu_store_text(item->name);
  rec.caption = menu_store_text(item->label);
  rec.command = menu_store_text(item->tip);
  rec.link = (rec.flags & MF_PANEL_TOP) && item->panel != 0 ? 1 : 0;
  rec.value_a = item->command;
  rec.value_b = item->command2;
  return rec;
}

// Only roots with one of the two flags are saved. The next link is read after the visit, so a
// visitor must not free or move the root it is given.
template <class Visit>
void each_saved_panel(Visit visit) {
  for (std::int32_t i = panel_list(PANEL_LIST_TOP)->first; i;) {
    const PANEL_ITEM* root = panel_item(i);
    if (!root) break;
    if (root->flags & (PI_OPTION_A | PI_OWN_IMAGES)) visit(i);
    i = root->next;
  }
}

}  // namespace

// Without check the user's path is returned whether or not the file exists. With check the user's
// file comes first, then the one in the program folder, and if neither exists the result is 0 and
// *out is emptied. A save therefore goes to the user's path even when the program folder's file
// was loaded.
int menufile_path(int check, std::string* out) {
  const std::string user = g_path_override.empty() ? plat::user_config_folder("Ordel") + kMenuFileName : g_path_override;
  std::string found;
  if (!check) found = user;
  else if (plat::file_exists(user)) found = user;
  else if (const std::string own = plat::program_folder() + kMenuFileName; plat::file_exists(own)) found = own;
  if (out) *out = found;
  return found.empty() ? 0 : 1;
}

void menufile_set_path(const std::string& utf8_path) { g_path_override = utf8_path; }

// Returns the offset of the panel section for menufile_load_panels, or -1. No file at all gives -1
// without a notice; a file that can't be opened, parsed or supported also queues one.
int menufile_load() {
  menufile_load_stage = 0;
  if (!ui_registration_open || !panel_store) return -1;
  std::string path;
  if (!menufile_path(1, &path)) return -1;
  menufile_load_stage = 1;
  const std::optional<std::string> bytes = plat::read_file(path);
  // Stands when the file was found but gave no bytes, since the parser then never runs to replace
  // it.
  int fault = MF_CANNOT_OPEN;
  MF_CONTENTS contents;
  std::size_t panels_at = 0;
  if (bytes) {
    menufile_load_stage = 2;
    fault = menufile_parse_head(*bytes, contents, &panels_at);
    if (fault == MF_UNSUPPORTED) menufile_load_stage = 3;
    else if (fault == MF_OK || fault == MF_DAMAGED) menufile_version = contents.version;
    // What was read before a fault stays.
    if (fault != MF_UNSUPPORTED) apply_head(contents);
  }
  // The offset is handed on as an int, so one that doesn't fit is reported like a damaged file.
  if (fault == MF_OK && panels_at <= static_cast<std::size_t>(INT32_MAX)) {
    menufile_load_stage = 0;
    return static_cast<int>(panels_at);
  }
  const std::string name = file_display_name();
  queue_notice(menufile_load_stage == 1 ? MF_CANNOT_OPEN : menufile_load_stage == 3 ? MF_UNSUPPORTED : MF_DAMAGED, 0,
               {name});
  // The panel step won't follow, so the map is dropped here instead of there.
  g_list_map.clear();
  return -1;
}

// Replaces panels all or nothing: the top list is not touched until every record has been built
// and checked. The -1 of a failed menufile_load is turned away by the position test.
int menufile_load_panels(int position) {
  if (!ui_registration_open || !panel_store || position <= 0) return 0;
  // The file is read a second time, and position is an offset into what menufile_load read, so the
  // path and the file must not change between the two calls.
  const std::optional<std::string> bytes = read_menu_file();
  std::vector<MF_PANEL_RECORD> records;
  bool too_deep = false;
  const bool read = bytes && menufile_parse_panels(*bytes, static_cast<std::size_t>(position), menufile_version,
                                                   records, &too_deep);
  if (too_deep) queue_notice(MF_DAMAGED, 0, {file_display_name()});
  // The records go under a root of their own first; a failure frees it whole.
  std::int32_t root = 0;
  auto* root_item = static_cast<PANEL_ITEM*>(panel_item_add(panel_list(PANEL_LIST_DETACHED), 0, &root));
  bool ok = read && root_item && panel_text_set(&root_item->name, "LMF");
  if (root_item) root_item->flags = kPanelRootFlags, root_item->image = root_item->image2 = -1;
  for (std::size_t i = 0; ok && i < records.size(); ++i) ok = add_record_item(root, records[i]) != 0;
  // Building the records has already turned their references into image indices, so the list
  // numbers are needed no more.
  g_list_map.clear();
  // Every top record names the panel it replaces.
  std::vector<std::int32_t> read_tops;
  for (std::int32_t i = ok ? panel_item(root)->children.first : 0; i;) {
    const PANEL_ITEM* rec = panel_item(i);
    char name[PANEL_TEXT_BUFFER];
    if (!(rec->flags & MF_PANEL_TOP) || !panel_item_name(i, name, sizeof name) || !name[0]) ok = false;
    // The indices are collected first because the swap below unlinks these records, which would
    // break a walk along their next links.
    read_tops.push_back(i);
    i = ok ? rec->next : 0;
  }
  // Each takes the place of the built-in panel of its name, which goes under
  // the root to be freed with it.
  for (std::size_t n = 0; ok && n < read_tops.size(); ++n) {
    BLIST_HEAD* held = &panel_item(root)->children;
    const std::int32_t top = read_tops[n];
    PANEL_ITEM* rec = panel_item(top);
    char name[PANEL_TEXT_BUFFER];
    panel_item_name(top, name, sizeof name);
    const std::int32_t old = panel_find_child_by_text(name, 0);
    BLIST_HEAD* tops = panel_list(PANEL_LIST_TOP);
    blist_unlink(&panel_store->records, held, top);
    rec->parent = 0;
    if (!old) {
      blist_append(&panel_store->records, tops, top);
      // The panel registry makes panel windows; a new panel waits for it.
      rec->panel = 0;
      continue;
    }
    // Inserting before the old record and only then unlinking it keeps its place: with A, B, C and
    // a new B, the list goes through A, new B, B, C to A, new B, C.
    blist_insert_before(&panel_store->records, tops, old, top);
    PANEL_ITEM* replaced = panel_item(old);
    blist_unlink(&panel_store->records, tops, old);
    blist_append(&panel_store->records, held, old);
    replaced->parent = root;
    // An existing panel lives on with the new tree. Its handle is taken out of the old record
    // before that is freed, and its root must point at the new top, or it would go on referring to
    // a freed record.
    rec->panel = replaced->panel;
    replaced->panel = 0;
    if (PANEL* p = panel_rec<PANEL>(rec->panel)) p->root = top;
  }
  // Runs on success and on failure: the root then holds either the panels that were replaced or
  // the records that were not used.
  if (root_item) panel_item_move_to_free(root);
  return ok ? 1 : 0;
}

MF_CONTENTS menufile_collect() {
  MF_CONTENTS c;
  each_image_list([&](std::int32_t, PANEL_IMAGE* list) {
    // Cleared for every list, before the test that skips some: lists that are not written
    // themselves are still numbered when an item refers to them.
    list_slot(list, kSlotNumber) = 0;
    std::int32_t length = 0;
    if (!list_slot(list, kSlotId) || !list_slot(list, kSlotBytes) ||
        !vstore_length(&panel_store->texts, list_slot(list, kSlotBytes), &length) || length <= 0)
      return;
    MF_IMAGE_LIST out;
    out.id = list_slot(list, kSlotId);
    out.bitmap.resize(static_cast<std::size_t>(length));
    vstore_read(&panel_store->texts, list_slot(list, kSlotBytes), out.bitmap.data());
    c.lists.push_back(std::move(out));
  });
  Numbering numbering{&c.table};
  each_menu_table([&](MENUCMD_TABLE& table) {
    for (MENUCMD_ITEM* item : items_in_order(table)) {
      if (!item->menu_id) continue;
      const bool user = item->flags2 & MC2_USER;
      MF_IMAGE_REF a, b;
      // Pictures of other items are not referred to, so their lists don't enter the table for
      // nothing. The comma fixes the order, with image1 numbered before image2.
      if (user || (item->flags2 & MC2_USER_IMAGES)) a = numbering.ref(item->image1), b = numbering.ref(item->image2);
      if (user) {
        MF_USER_ITEM u;
        u.menu_id = item->menu_id;
        u.mask = table.mask;
        u.status = item_status_of(item);
        u.command = item_command_of(item);
        u.key = item->key;
        if (const HOOK_ENTRY* e = panel_rec<HOOK_ENTRY>(item->hook_entry)) u.hook_id = e->hook_id;
        u.image1 = a, u.image2 = b;
        c.users.push_back(std::move(u));
        continue;
      }
      // The MF_CHANGE masks are applied directly to the item's flags2, so their bits must stay the
      // same as those of the matching MC2_USER flags. Items the user never changed end here and
      // are not written.
      const std::uint16_t kept = item->flags2 & (MF_CHANGE_IMAGES | MF_CHANGE_KEY | MF_CHANGE_STATUS);
      if (!kept) continue;
      MF_ITEM_CHANGE ch;
      ch.menu_id = item->menu_id;
      ch.mask = table.mask;
      ch.flags2 = item->flags2;
      if (kept & MF_CHANGE_STATUS) ch.status = item_status_of(item);
      if (kept & MF_CHANGE_KEY) ch.key = item->key;
      ch.image1 = a, ch.image2 = b;
      c.changes.push_back(std::move(ch));
    }
  });
  // The panels' pictures are numbered after the items'.
  each_saved_panel([&](std::int32_t root) { c.panels.push_back(record_of(root, numbering)); });
  return c;
}

// An empty path means the user's own file, not the program folder's. Returns 1 only when the write
// succeeded.
int menufile_save(const std::string& utf8_path) {
  if (!panel_store) return 0;
  std::string path = utf8_path;
  if (path.empty() && !menufile_path(0, &path)) return 0;
  return plat::write_file_atomic(path, menufile_serialize(menufile_collect())) ? 1 : 0;
}

// On false, utf8_path and bytes are left as they were. The size test is the same as in add_list,
// so a bitmap accepted here is not turned down there for its dimensions.
bool menufile_pick_bitmap(std::string& utf8_path, std::string& bytes) {
  std::string path = g_last_bitmap.empty() ? plat::program_folder() : g_last_bitmap;
  char title[TXT_BUFFER_SIZE];
  txt_lang_string(6123, title, sizeof title);
  if (!plat::ui().choose_open_file(plat::ui().main_window(), title, ftype_filter_one(kFileKindBitmap), path))
    return false;
  g_last_bitmap = path;
  int error = 0;
  const std::optional<std::string> read = plat::read_file(path);
  plat::BmpPicture bmp;
  if (!read) error = 6160;
  else if (!plat::bmp_read(read->data(), read->size(), bmp)) error = 6161;
  else if (bmp.height != IMAGE_HEIGHT || bmp.width % IMAGE_WIDTH) error = 6162;
  if (error) {
    char text[TXT_BUFFER_SIZE], caption[TXT_BUFFER_SIZE];
    txt_lang_string(error, text, sizeof text);
    txt_lang_string(6063, caption, sizeof caption);
    const std::string shown = std::string(text) + "\n" + plat::utf8_to_cp1251(path);
    plat::ui().message_box(plat::ui().main_window(), shown.c_str(), caption, plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  utf8_path = path;
  bytes = *read;
  return true;
}

// With three lists, position 1 puts the new one before the second. A position past the end leaves
// before at 0, the value apply_head also passes for lists from the file. If adding fails the
// highest id doesn't move, so the number is used for the next try.
std::int32_t menufile_add_image_list(const std::string& bytes, int position) {
  if (!panel_store) return 0;
  std::int32_t before = panel_list(PANEL_LIST_IMAGES)->first;
  for (int n = 0; before && n < position; ++n) before = menu_image_rec(before)->next;
  return add_list(menufile_last_list_id + 1, bytes, before);
}

void menufile_remove_image_list(std::int32_t index) {
  PANEL_IMAGE* list = menu_image_rec(index);
  if (!list) return;
  // The record holds the only handle to the stored bytes, so they are deleted before it is freed.
  // The highest id is not lowered, and a removed list's id is not given out again in this run.
  if (list_slot(list, kSlotBytes)) vstore_delete(&panel_store->texts, list_slot(list, kSlotBytes));
  list_slot(list, kSlotBytes) = 0;
  panel_item_free(panel_list(PANEL_LIST_IMAGES), index);
}

// A list covers first up to, but not including, first + count: 40 with 10 pictures takes 40 to 49.
// An index of -1, for no image, gives 0.
std::int32_t image_list_of_index(std::int32_t index) {
  std::int32_t found = 0;
  if (index < 0 || !panel_store) return 0;
  each_image_list([&](std::int32_t i, PANEL_IMAGE* list) {
    if (!found && index >= list->first && index < list->first + list->count) found = i;
  });
  return found;
}

int image_list_name(std::int32_t index, char* buffer, int size) {
  const PANEL_IMAGE* list = menu_image_rec(index);
  return text_copy_term(buffer, list && list->name ? list->name : "", size) - 1;
}

std::int32_t image_list_file_id(std::int32_t index) {
  PANEL_IMAGE* list = menu_image_rec(index);
  return list ? list_slot(list, kSlotId) : 0;
}

void menufile_install_seams() {
  frame_seams.menus.file_load = &menufile_load;
  frame_seams.menus.file_load_panels = [](int position) { menufile_load_panels(position); };
  frame_seams.menus.file_save = [] { return menufile_save(); };
}

std::int32_t menufile_next_user_id_value() { return menufile_next_user_id; }

// Hands out each id once and returns 0 when the range is used up. The ids in the file must have
// been noted before, or one already in use could be handed out.
std::int32_t menufile_take_user_id() {
  if (menufile_next_user_id > MENUFILE_USER_ID_LAST) return 0;
  return menufile_next_user_id++;
}

// Puts back the counters, version and load stage only; the path override and the last bitmap path
// stay.
void menufile_state_reset() {
  menufile_version = MENUFILE_VERSION;
  menufile_next_user_id = MENUFILE_USER_ID_FIRST;
  menufile_last_list_id = 0;
  menufile_load_stage = 0;
}
