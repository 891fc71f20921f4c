/*
 * Keeps the tables of menu items and carries out a picked menu id. Items are linked into a table's
 * list in the panel store; menucmd_build_index then sorts pointers to them by id, and look-ups,
 * accelerators and registrations all work from that index, so a new item is not found until the
 * index is rebuilt. A key press becomes a command through the key maps, and cmd_dispatch_menu_id
 * either leaves an item's text as the pending command or calls its routine. A routine that must
 * first cancel a running command waits in g_deferred until cmd_dispatch_deferred picks it up.
 */
#include "frame/menus/menucmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/interface.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/reg_gate.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"

// Items are laid straight over panel store records by panel_rec, so a field added to MENUCMD_ITEM
// must not push it past the record size.
static_assert(sizeof(MENUCMD_ITEM) <= PANEL_REC_SIZE);

namespace {

// The answer of menucmd_text_command for a text that starts no command; its callers test for it
// before they ask for the command's record or flags.
constexpr std::int32_t kNoCommand = 32767;
constexpr std::int32_t kMacroCommand = 37;
constexpr std::int32_t kSetnameCommand = 38;
constexpr int kKeyTextMax = 50;
// Limits the format text before the two key names go in, so the finished notice can be longer than
// this.
constexpr int kNoticeMax = 126;

[[noreturn]] void fatal() { sys_fatal_error(FATAL_REGISTRATION, nullptr); }

// The shared index and each table's accelerators; the tables point into them.
// The menu ids of the index sit in an array of their own, so a look-up halves
// over plain numbers; each table's slice starts at the same place in both.
std::vector<MENUCMD_ITEM*> g_index;
std::vector<std::int32_t> g_index_ids;
std::int32_t g_slice_start[MENUCMD_MAX_TABLES];
// A table whose ids span less than kDenseSpan also finds them by position:
// slot id - base holds the id's first place in the slice + 1 (0: none).
constexpr std::int32_t kDenseSpan = 1 << 17;
std::vector<std::int32_t> g_dense[MENUCMD_MAX_TABLES];
std::int32_t g_dense_base[MENUCMD_MAX_TABLES];
// Every table at once (the look-up of a pick, mode ~0): slot id - base holds
// the item the tables in their order meet first; empty when the ids span too much.
std::vector<MENUCMD_ITEM*> g_dense_all;
std::int32_t g_dense_all_base = 0;
std::vector<std::vector<MENUCMD_ACCEL>> g_accels(MENUCMD_MAX_TABLES);
// Per table with keys: the command of each key word (modifiers and key, 11
// bits), the first accelerator of the word winning as in the table's order.
constexpr std::size_t kKeyWords = 0x800;
std::vector<std::vector<std::uint16_t>> g_accel_maps(MENUCMD_MAX_TABLES);
// The table record keeps a handle; this holds what it names.
std::vector<std::unique_ptr<MENUCMD_ACCEL_TABLE, void (*)(MENUCMD_ACCEL_TABLE*)>> g_accel_tables;

// The pick a cancel-first routine item left for the loop's prompt.
struct DeferredPick {
  bool waiting = false;
  plat::WindowHandle window = nullptr;
  std::uint64_t serial = 0;  // the window's, so a new window at its address is not taken for it
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};
DeferredPick g_deferred;

// A mode of all ones takes every table, and a table with mask 0 serves every mode. Otherwise one
// shared bit is enough: mask 6 is active in mode 2 but not in mode 1.
bool table_active(const MENUCMD_TABLE& table, std::uint32_t mode) {
  return mode == 0xFFFFFFFFu || table.mask == 0 || (table.mask & mode) != 0;
}

template <typename Visit>
void each_item(Visit visit) {
  // Walks the linked lists and not the index, so it also reaches items added since the index was
  // last built.
  if (!panel_store) return;
  for (int t = 0; t < panel_store->table_count; ++t) {
    MENUCMD_TABLE& table = panel_store->tables[t];
    for (std::int32_t i = table.items.first; i;) {
      MENUCMD_ITEM* item = menucmd_item(i);
      if (!item) break;
      // Read before the visit, so the walk goes on correctly even if the visitor changes the
      // item's links.
      const std::int32_t next = item->next;
      visit(table, *item);
      i = next;
    }
  }
}

// Each table's index slice, items with a key before their table's accelerators.
template <typename Visit>
void each_indexed(Visit visit) {
  if (!panel_store) return;
  for (int t = 0; t < panel_store->table_count; ++t) {
    MENUCMD_TABLE& table = panel_store->tables[t];
    auto** slice = reinterpret_cast<MENUCMD_ITEM**>(table.index);
    // A visitor that returns false ends the walk over all tables, not just this one. A table
    // without an index is passed over.
    for (std::int32_t n = 0; slice && n < table.index_count; ++n)
      if (!visit(t, table, *slice[n])) return;
  }
}

std::uint8_t accel_flags(std::uint16_t key) {
  std::uint8_t f = FVIRTKEY;
  if (key & plat::KEY_ALT) f |= FALT;
  if (key & plat::KEY_CTRL) f |= FCONTROL;
  if (key & plat::KEY_SHIFT) f |= FSHIFT;
  return f;
}

std::string key_text_of(std::uint16_t key) { return plat::key_chord_text(plat::key_chord_of(key)); }

// Field 3 of 13994 with the key before and after; a field whose conversions are
// not two strings is shown as it stands.
void queue_typing_key_notice(std::uint16_t before, std::uint16_t after) {
  const std::string format = std::string(txt_res_field(13994, 3)).substr(0, kNoticeMax);
  const std::string a = key_text_of(before), b = key_text_of(after);
  const std::string text = text_format_strings(format, {a, b});
  msg_pending_control(TXT_ID_BARE, text.c_str(), 1);
}

// Gives the key that will really be used. With hk_single_char set, or with a modifier already on
// the key, it comes back as it is; a bare typing key gains Ctrl and Alt. *changed tells the caller
// to queue the notice.
std::uint16_t typing_rule(std::uint16_t key, bool* changed) {
  *changed = false;
  if (hk_single_char || (key & plat::KEY_MODIFIERS) || !accel_key_is_typing(key)) return key;
  *changed = true;
  return static_cast<std::uint16_t>(key | plat::KEY_CTRL | plat::KEY_ALT);
}

// The table records hold bare pointers into g_accel_tables, so they are set to null before that
// vector gives the memory back.
void free_accels() {
  if (!panel_store) return;
  for (int t = 0; t < MENUCMD_MAX_TABLES; ++t) {
    panel_store->tables[t].accel = nullptr;
    panel_store->tables[t].key_count = 0;
    g_accels[static_cast<std::size_t>(t)].clear();
    g_accel_maps[static_cast<std::size_t>(t)].clear();
  }
  g_accel_tables.clear();
}

// Step 4 of building: one entry per item with a key, in index order; with the
// typing rule a plain typing key becomes Ctrl+Alt in the table (not on the item).
void make_accels(bool typing_rule_on) {
  free_accels();
  each_indexed([&](int t, MENUCMD_TABLE& table, MENUCMD_ITEM& item) {
    if (!item.key) return true;
    std::uint16_t key = item.key;
    if (typing_rule_on) {
      bool changed = false;
      key = typing_rule(key, &changed);
      if (changed) queue_typing_key_notice(item.key, key);
    }
    ++table.key_count;
    g_accels[static_cast<std::size_t>(t)].push_back(
        {accel_flags(key), static_cast<std::uint16_t>(key & 0xFF), static_cast<std::uint16_t>(item.menu_id)});
    return true;
  });
  for (int t = 0; t < panel_store->table_count; ++t) {
    const auto& entries = g_accels[static_cast<std::size_t>(t)];
    if (entries.empty()) continue;
    // The record type already contains one entry, so only the rest is added: three entries need
    // room for two more. The loop skips empty tables, which keeps the subtraction from wrapping.
    const std::size_t bytes = sizeof(MENUCMD_ACCEL_TABLE) + (entries.size() - 1) * sizeof(MENUCMD_ACCEL);
    auto* accel = static_cast<MENUCMD_ACCEL_TABLE*>(::operator new(bytes));
    accel->count = static_cast<std::int32_t>(entries.size());
    std::copy(entries.begin(), entries.end(), accel->entries);
    // The block came from a plain ::operator new, so it needs this deleter and not the default
    // one.
    g_accel_tables.emplace_back(accel, [](MENUCMD_ACCEL_TABLE* p) { ::operator delete(p); });
    panel_store->tables[t].accel = accel;
    std::vector<std::uint16_t>& map = g_accel_maps[static_cast<std::size_t>(t)];
    map.assign(kKeyWords, 0);
    for (const MENUCMD_ACCEL& a : entries) {
      // The word is put together again from the entry's flags, so that the map is indexed in the
      // same layout as the word menucmd_translate_accel gets from the pressed key.
      std::uint16_t word = a.key;
      if (a.fVirt & FALT) word |= plat::KEY_ALT;
      if (a.fVirt & FCONTROL) word |= plat::KEY_CTRL;
      if (a.fVirt & FSHIFT) word |= plat::KEY_SHIFT;
      // 0 stands for "none"; a command 0 has no use as a key's target.
      if (!map[word]) map[word] = a.cmd;
    }
  }
}

void refresh_panels() {
  if (frame_seams.menuid.panels_rebuild) frame_seams.menuid.panels_rebuild();
}

// For picks that no item here can carry out. The panels are rebuilt at once because these paths
// return before the refresh at the end of cmd_dispatch_menu_id.
std::intptr_t default_processing(std::uintptr_t wparam, std::intptr_t lparam) {
  const std::intptr_t result = frame_host().default_command(wparam, lparam);
  refresh_panels();
  return result;
}

// Without a seam the loop counts as being at its prompt, so cancel-first routines run at once
// instead of being deferred; modeless_held, by contrast, counts as false without its seam.
bool loop_at_prompt() { return !frame_seams.menuid.loop_at_prompt || frame_seams.menuid.loop_at_prompt(); }
bool loop_running() { return frame_state.command_loop_flag != 0; }
bool modeless_held() { return frame_seams.menuid.modeless_held && frame_seams.menuid.modeless_held(); }

void install_status_text(std::int32_t id, char* buffer, int size) {
  menucmd_status_text_by_id(0xFFFFFFFFu, 1, id, buffer, size);
}

}  // namespace

MENUCMD_ITEM* menucmd_item(std::int32_t index) { return panel_rec<MENUCMD_ITEM>(index); }

int menucmd_table_count() { return panel_store ? panel_store->table_count : 0; }

MENUCMD_TABLE* menucmd_table_at(int n) {
  return panel_store && n >= 0 && n < panel_store->table_count ? &panel_store->tables[n] : nullptr;
}

// Links a new item into the table for the mask; a missing table or record is fatal, so the result
// is never null. What action points to depends on the flags: a text for MC_TEXT, a function for
// MC_ROUTINE. The caller must rebuild the index before the item can be looked up.
MENUCMD_ITEM* menucmd_add_item(std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                               std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHook hook,
                               const void* action, const char* status_text) {
  MENUCMD_TABLE* table = menucmd_table_by_mask(mask);
  if (!table) fatal();
  std::int32_t index = 0;
  auto* item = static_cast<MENUCMD_ITEM*>(panel_item_add(&table->items, 0, &index));
  if (!item) fatal();
  item->mask = mask;
  item->menu_id = menu_id;
  item->key = key;
  item->flags = flags;
  item->flags2 = flags2;
  item->image1 = item->image2 = -1;
  item->action = action;
  // With both flags the text is handed to the panel store and the item keeps a reference. With
  // MC_TEXT alone only the pointer is kept, so that string must outlive the item.
  if ((flags & (MC_TEXT | MC_INDIRECT)) == (MC_TEXT | MC_INDIRECT)) {
    menucmd_bind_text(item, static_cast<const char*>(action));
    item->action = nullptr;
  }
  item->state_hook = hook;
  item->hook_entry = hook_entry;
  // A hook passed directly wins; only without one does a positive hook_entry name the record to
  // take it from.
  if (!hook && static_cast<std::int16_t>(hook_entry) > 0)
    if (const HOOK_ENTRY* entry = panel_rec<HOOK_ENTRY>(hook_entry)) item->state_hook = entry->hook;
  // Without a text of its own the item uses its menu id as the number of its status text, which
  // menucmd_item_status_text loads.
  if (status_text) menucmd_bind_panel_text(item, status_text);
  else item->status = menu_id;
  return item;
}

// The two flag words travel in one: the low half becomes flags, the high half flags2. For example,
// 0x00020001 gives flags 1 and flags2 2.
MENUCMD_ITEM* menucmd_add_text_item(std::uint32_t mask, std::int32_t menu_id, std::uint32_t flags,
                                    MenuStateHook hook, const void* action) {
  return menucmd_add_item(mask, menu_id, 0, static_cast<std::uint16_t>(flags & 0xFFFF),
                          static_cast<std::uint16_t>(flags >> 16), 0, hook, action, nullptr);
}

void menucmd_bind_text(MENUCMD_ITEM* item, const char* text) {
  if (!item) return;
  // text_ref means something only while MC_INDIRECT is set, so otherwise it starts from 0 and no
  // leftover value is taken for a stored text.
  if (!(item->flags & MC_INDIRECT)) item->text_ref = 0;
  if (!panel_text_set(&item->text_ref, text ? text : "")) fatal();
  item->flags = static_cast<std::uint16_t>((item->flags & ~MC_ROUTINE) | MC_TEXT | MC_INDIRECT);
  item->action = nullptr;
}

void menucmd_bind_panel_text(MENUCMD_ITEM* item, const char* text) {
  if (!item) return;
  // Until MC2_STATUS_REF is set, status holds a text number. It is zeroed so that panel_text_set
  // does not take that number for a reference to a stored text.
  if (!(item->flags2 & MC2_STATUS_REF)) item->status = 0;
  if (!panel_text_set(&item->status, text ? text : "")) fatal();
  item->flags2 |= MC2_STATUS_REF;
}

std::int32_t menucmd_register_images(std::int32_t menu_id, std::int32_t list_a, std::int32_t index_a,
                                     std::int32_t list_b, std::int32_t index_b) {
  return cmdreg_register_image_pair(REG_MENU_IMAGES, menu_id, list_a, index_a, list_b, index_b);
}

// The typing rule is applied here already, so the stored key carries its modifiers; when
// make_accels applies the rule again it leaves the key alone and queues no second notice.
std::int32_t menucmd_register_default_key(std::int32_t menu_id, std::uint16_t key) {
  bool changed = false;
  const std::uint16_t used = typing_rule(key, &changed);
  if (changed) queue_typing_key_notice(key, used);
  return cmdreg_register_entry(REG_DEFAULT_KEY, 0, 0, menu_id, static_cast<std::int16_t>(used), 0);
}

// Gives registered images and default keys to their items. It looks items up through the index, so
// that must be built first, and an id present in several tables reaches only the first item in
// table order. New keys work only after the accelerators are made again.
void menucmd_apply_registrations() {
  BLIST_HEAD* list = panel_list(PANEL_LIST_REGISTRATIONS);
  BLIST_HEAD* consumed = panel_list(PANEL_LIST_CONSUMED);
  if (!list || !consumed) return;
  for (std::int32_t i = list->first; i;) {
    REG_ENTRY* e = panel_rec<REG_ENTRY>(i);
    if (!e) fatal();
    // Must be read before the entry moves to the other list, since appending it there changes its
    // links.
    const std::int32_t next = e->next;
    if (e->kind == REG_MENU_IMAGES || e->kind == REG_DEFAULT_KEY) {
      if (MENUCMD_ITEM* item = menucmd_lookup(0xFFFFFFFFu, e->id)) {
        // Images or keys marked as the user's own are not overwritten by a registered default.
        if (e->kind == REG_MENU_IMAGES && !(item->flags2 & MC2_USER_IMAGES)) {
          item->image1 = e->value1;
          item->image2 = e->value2;
        } else if (e->kind == REG_DEFAULT_KEY && !(item->flags2 & MC2_USER_KEY)) {
          item->key = static_cast<std::uint16_t>(e->value1);
        }
      }
      // The entry is moved even when no item has its id, so it is not tried again on the next
      // call.
      if (!blist_unlink(&panel_store->records, list, i) || !blist_append(&panel_store->records, consumed, i)) fatal();
    }
    i = next;
  }
}

void menucmd_free_index() {
  g_index.clear();
  g_index.shrink_to_fit();
  g_index_ids.clear();
  g_index_ids.shrink_to_fit();
  // Swapping with an empty vector gives the memory back, which clear alone need not do. The empty
  // state also matters: it is how menucmd_lookup knows that there is no direct table.
  for (std::vector<std::int32_t>& dense : g_dense) std::vector<std::int32_t>().swap(dense);
  std::vector<MENUCMD_ITEM*>().swap(g_dense_all);
  free_accels();
  if (!panel_store) return;
  // These pointers lead into g_index, which has just been emptied, so none may stay behind.
  for (MENUCMD_TABLE& table : panel_store->tables) {
    table.index_count = 0;
    table.index = nullptr;
  }
}

// Builds the sorted index from the items' lists. Freeing the old index also drops the
// accelerators, so keys do nothing until menucmd_build_accel or menucmd_rebuild_accel has run.
void menucmd_build_index() {
  menucmd_free_index();
  if (!panel_store) return;
  std::size_t total = 0;
  for (int t = 0; t < panel_store->table_count; ++t)
    total += static_cast<std::size_t>(std::max(panel_store->tables[t].items.count, 0));
  g_index.reserve(total);
  std::vector<std::size_t> starts;
  for (int t = 0; t < panel_store->table_count; ++t) {
    MENUCMD_TABLE& table = panel_store->tables[t];
    const std::size_t start = g_index.size();
    starts.push_back(start);
    for (std::int32_t i = table.items.first; i;) {
      MENUCMD_ITEM* item = menucmd_item(i);
      if (!item) break;
      g_index.push_back(item);
      i = item->next;
    }
    // Only this table's part is sorted. The sort is stable, so items with the same id keep their
    // list order and a look-up finds the first of them.
    std::stable_sort(g_index.begin() + static_cast<long>(start), g_index.end(),
                     [](const MENUCMD_ITEM* a, const MENUCMD_ITEM* b) { return a->menu_id < b->menu_id; });
    table.index_count = static_cast<std::int32_t>(g_index.size() - start);
  }
  // The slices point into the array only once it stopped growing.
  g_index_ids.reserve(g_index.size());
  for (const MENUCMD_ITEM* item : g_index) g_index_ids.push_back(item->menu_id);
  for (int t = 0; t < panel_store->table_count; ++t) {
    const std::int32_t start = static_cast<std::int32_t>(starts[static_cast<std::size_t>(t)]);
    const std::int32_t count = panel_store->tables[t].index_count;
    g_slice_start[t] = start;
    panel_store->tables[t].index = reinterpret_cast<void**>(g_index.data() + start);
    if (count == 0) continue;
    const std::int32_t* ids = g_index_ids.data() + start;
    // The ids are sorted, so last minus first gives the span. It is worked out in 64 bits because
    // two 32-bit ids can lie further apart than 32 bits can hold.
    const std::int64_t span = std::int64_t{ids[count - 1]} - ids[0] + 1;
    // The table then keeps no direct slots, and menucmd_lookup halves over its ids instead.
    if (span > kDenseSpan) continue;
    g_dense_base[t] = ids[0];
    g_dense[t].assign(static_cast<std::size_t>(span), 0);
    // Runs backwards so that the first of equal ids is written last and stays. Ids 100, 100, 103
    // give the slots 1, 0, 0, 3: id 100 finds place 0, id 103 place 2.
    for (std::int32_t n = count - 1; n >= 0; --n) g_dense[t][static_cast<std::size_t>(ids[n] - ids[0])] = n + 1;
  }
  if (g_index_ids.empty()) return;
  // The ids are sorted only within each table's slice, so the lowest and highest of all must be
  // searched for.
  const auto [low, high] = std::minmax_element(g_index_ids.begin(), g_index_ids.end());
  if (std::int64_t{*high} - *low + 1 > kDenseSpan) return;
  g_dense_all_base = *low;
  // Slots for ids that no item has stay null, which is just what menucmd_lookup returns for them.
  g_dense_all.assign(static_cast<std::size_t>(*high - *low + 1), nullptr);
  // Last table first and each slice from its end, so the first item in table order stays.
  for (std::size_t n = g_index.size(); n-- > 0;) g_dense_all[static_cast<std::size_t>(g_index_ids[n] - *low)] = g_index[n];
}

// The full build, with the typing rule off, so plain typing keys go into the tables unchanged. The
// index comes first because make_accels walks it.
void menucmd_build_accel() {
  menucmd_build_index();
  make_accels(false);
  panel_items_refresh_images();
  menucmd_mark_cancel_items();
}

// Makes the accelerators again with the typing rule on, from the index as it stands. After adding
// items, call menucmd_build_index first or their keys are missed.
void menucmd_rebuild_accel() {
  menucmd_mark_cancel_items();
  make_accels(true);
}

// Finds the first item with the id among the tables active in the mode, in table order; null when
// there is none. A mode of all ones ignores the tables' masks.
MENUCMD_ITEM* menucmd_lookup(std::uint32_t mode, std::int32_t menu_id) {
  if (!panel_store) return nullptr;
  if (mode == 0xFFFFFFFFu && !g_dense_all.empty()) {
    // With base 100 and four slots, id 103 reads slot 3, while ids 99 and 104 fall outside and
    // give null. The 64-bit difference cannot overflow for far-off ids.
    const std::int64_t slot = std::int64_t{menu_id} - g_dense_all_base;
    return slot >= 0 && slot < static_cast<std::int64_t>(g_dense_all.size()) ? g_dense_all[static_cast<std::size_t>(slot)]
                                                                              : nullptr;
  }
  for (int t = 0; t < panel_store->table_count; ++t) {
    const MENUCMD_TABLE& table = panel_store->tables[t];
    if (!table_active(table, mode) || !table.index) continue;
    if (const std::vector<std::int32_t>& dense = g_dense[t]; !dense.empty()) {
      const std::int64_t slot = std::int64_t{menu_id} - g_dense_base[t];
      if (slot < 0 || slot >= static_cast<std::int64_t>(dense.size())) continue;
      // Slots hold the place plus 1, hence the step back; a 0 means that this table lacks the id
      // and the next one is tried.
      if (const std::int32_t at = dense[static_cast<std::size_t>(slot)]) return reinterpret_cast<MENUCMD_ITEM**>(table.index)[at - 1];
      continue;
    }
    // Searches the plain ids; the offset found fits the table's pointers too, because both arrays
    // start the slice at the same place.
    const std::int32_t* first = g_index_ids.data() + g_slice_start[t];
    const std::int32_t* last = first + table.index_count;
    const std::int32_t* at = std::lower_bound(first, last, menu_id);
    if (at != last && *at == menu_id) return reinterpret_cast<MENUCMD_ITEM**>(table.index)[at - first];
  }
  return nullptr;
}

// Turns a key press into its command. Releases and key codes outside 1 to 255 are refused. The
// first active table that has the key wins, and 1 says only that a command was sent on, not that
// it did something: the item may still be disabled.
int menucmd_translate_accel(plat::WindowHandle window, const plat::KeyMessage& message) {
  if (!panel_store || !message.down || message.key.vk <= 0 || message.key.vk > 0xFF) return 0;
  const std::uint16_t word = plat::key_word_of(message.key);
  for (int t = 0; t < panel_store->table_count; ++t) {
    const MENUCMD_TABLE& table = panel_store->tables[t];
    if (!table.accel || !table_active(table, menucmd_current_mode)) continue;
    if (const std::uint16_t cmd = g_accel_maps[static_cast<std::size_t>(t)][word]) {
      frame_on_command(cmd, window);
      return 1;
    }
  }
  return 0;
}

// Writes the item's command text and returns its length. The buffer is emptied first, so it holds
// a valid empty string when there is no item or no text.
int menucmd_item_text(int use_default, const MENUCMD_ITEM* item, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!item) return 0;
  if (item->flags & MC_TEXT) {
    if (item->flags & MC_INDIRECT) return panel_item_text(item->text_ref, buffer, size);
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                  item->action ? static_cast<const char*>(item->action) : "");
    // Counts what really fitted: snprintf itself would report the full length of a text it had to
    // cut.
    return static_cast<int>(std::strlen(buffer));
  }
  // A routine item has no command text, so callers that want something to show get text 6005
  // instead.
  if (use_default && (item->flags & MC_ROUTINE)) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", txt_load(6005));
    return static_cast<int>(std::strlen(buffer));
  }
  return 0;
}

int menucmd_item_status_text(int use_default, const MENUCMD_ITEM* item, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size = std::min(size, PANEL_TEXT_BUFFER);
  buffer[0] = '\0';
  if (!item) return 0;
  if (item->flags2 & MC2_STATUS_REF) panel_item_text(item->status, buffer, size);
  else std::snprintf(buffer, static_cast<std::size_t>(size), "%s", item->status > 0 ? txt_load(item->status) : "");
  // Also reached when the stored or numbered text turns out empty. User items get text 6003; the
  // others get text 6004 with the menu id after it.
  if (!buffer[0] && use_default) {
    std::string text = (item->flags2 & MC2_USER) ? std::string(txt_load(6003))
                                                 : std::string(txt_load(6004)) + std::to_string(item->menu_id);
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
  }
  return static_cast<int>(std::strlen(buffer));
}

int menucmd_status_text_by_id(std::uint32_t mode, int use_default, std::int32_t menu_id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const MENUCMD_ITEM* item = menucmd_lookup(mode, menu_id);
  return item ? menucmd_item_status_text(use_default, item, buffer, size) : 0;
}

int menucmd_key_text(const MENUCMD_ITEM* item, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!item || !item->key) return 0;
  const std::string text = key_text_of(item->key);
  // Cut to the smallest limit, leaving room for the final zero: a buffer of 10 takes at most 9
  // characters.
  const int n = std::min({static_cast<int>(text.size()), size - 1, kKeyTextMax});
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Looks only at the low byte, so modifiers make no difference here; typing_rule checks them
// itself.
int accel_key_is_typing(std::uint16_t key) { return (key & 0xFF) && plat::vk_is_typing(key & 0xFF) ? 1 : 0; }

// Takes a key away from other items so that the item menu_id can have it. The walk follows the
// index and ends at once when it meets that id already holding the key. The accelerator tables
// keep the old key until they are made again.
int menucmd_clear_key(std::uint16_t key, std::int32_t menu_id, std::uint32_t mask) {
  bool stop = false;
  each_indexed([&](int, MENUCMD_TABLE& table, MENUCMD_ITEM& item) {
    if (item.key != key) return true;
    if (item.menu_id == menu_id) {
      stop = true;
      return false;
    }
    // The mask must be equal, not merely share a bit: a table with mask 3 is left alone for mask
    // 1.
    if (table.mask == 0 || table.mask == mask) {
      item.key = 0;
      // Marks the empty key as the user's, so that menucmd_apply_registrations does not bring a
      // default key back.
      item.flags2 |= MC2_USER_KEY;
    }
    return true;
  });
  (void)stop;
  return 1;
}

// Moves image numbers from an old range to a new one, keeping their offset. With old range 10 to
// 14 and three new images from 40, image 12 becomes 42, image 14 becomes -1 (none) and image 9
// stays.
void menucmd_remap_images(std::int32_t old_first, std::int32_t old_count, std::int32_t new_first,
                          std::int32_t new_count) {
  auto remap = [&](std::int16_t& image) {
    if (image < old_first || image >= old_first + old_count) return false;
    const std::int32_t offset = image - old_first;
    image = new_count > 0 && offset < new_count ? static_cast<std::int16_t>(new_first + offset) : -1;
    return true;
  };
  each_item([&](MENUCMD_TABLE&, MENUCMD_ITEM& item) {
    // Both calls are made before the test, because joining them with || would skip the second
    // image whenever the first one moved.
    const bool a = remap(item.image1);
    const bool b = remap(item.image2);
    // Set for images that were dropped to -1 as well, so registered images do not replace them
    // later.
    if (a || b) item.flags2 |= MC2_USER_IMAGES;
  });
}

// Disables the text items whose first command is handled by the given routine, found by comparing
// the handler's address in the command record. Routine items are not touched.
void menucmd_disable_by_routine(const void* routine) {
  each_item([&](MENUCMD_TABLE&, MENUCMD_ITEM& item) {
    if (!(item.flags & MC_TEXT) || (item.flags & MC_DISABLED)) return;
    char text[PANEL_TEXT_BUFFER];
    menucmd_item_text(0, &item, text, sizeof text);
    int semicolon = 0;
    const std::int32_t number = menucmd_text_command(text, &semicolon);
    if (number == kNoCommand) return;
    const CMD_RECORD* command = cmd_find(number);
    if (command && reinterpret_cast<const void*>(command->handler) == routine) item.flags |= MC_DISABLED;
  });
}

void menucmd_mark_cancel_items() {
  each_item([&](MENUCMD_TABLE&, MENUCMD_ITEM& item) {
    if (!(item.flags & MC_TEXT)) return;
    // The flag is worked out anew each time, since the text may have changed since the last call.
    // Routine items were passed over above and keep the flag they were added with.
    item.flags &= static_cast<std::uint16_t>(~MC_CANCEL_FIRST);
    char text[PANEL_TEXT_BUFFER];
    if (!menucmd_item_text(0, &item, text, sizeof text)) return;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\'' || *p == '"') ++p;
    // A text that opens with a semicolon cancels by itself. Otherwise the item is marked when its
    // first word is a command without the CM_TR flag.
    bool cancels = *p == ';';
    if (!cancels) {
      int semicolon = 0;
      const std::int32_t number = menucmd_text_command(text, &semicolon);
      cancels = number != kNoCommand && !(cmd_get_flags(number) & CM_TR);
    }
    if (cancels) item.flags |= MC_CANCEL_FIRST;
  });
}

// Gives the number of the command that a menu text starts with. Leading blanks, apostrophes and
// semicolons are skipped, so ";; LINE" scans the word LINE and sets *semicolon to 1.
std::int32_t menucmd_text_command(const char* text, int* semicolon) {
  if (semicolon) *semicolon = 0;
  if (!text) return kNoCommand;
  const char* p = text;
  for (; *p == '\t' || *p == ' ' || *p == '\'' || *p == ';'; ++p)
    if (*p == ';' && semicolon) *semicolon = 1;
  if (!*p) return kNoCommand;
  // A text that begins with two slashes names no command.
  if (p[0] == '/' && p[1] == '/') return kNoCommand;
  if (*p == '*') return kMacroCommand;
  if (*p == '#') return kSetnameCommand;
  const char* end = p;
  bool letter = false;
  // The word runs over characters of a nonzero class, and at least one must be of class 1. The
  // cast keeps Windows-1251 letters, which lie above 127, from giving a negative index where char
  // is signed.
  for (; *end && txt_char_classes[static_cast<unsigned char>(*end)]; ++end)
    letter = letter || txt_char_classes[static_cast<unsigned char>(*end)] == 1;
  if (end == p || !letter) return kNoCommand;
  // The word must be followed by the end, a blank, a tab, a comma or a semicolon; otherwise it is
  // not taken as a command name.
  if (*end && *end != ' ' && *end != ',' && *end != '\t' && *end != ';') return kNoCommand;
  const std::string word(p, end);
  std::int16_t position = 0;
  return cmd_scan_word(word.c_str(), &position, nullptr);
}

std::intptr_t cmd_dispatch_menu_id(std::uint32_t mode, plat::WindowHandle window, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
  // A new pick replaces one still waiting, so at most one is ever deferred.
  g_deferred = DeferredPick{};
  // The id is the low 16 bits of wparam: 0x00010FA1 gives 4001.
  const std::int32_t id = static_cast<std::int32_t>(wparam & 0xFFFF);
  if (ui_record) ui_record->last_menu_id = id;
  // The look-up covers all tables and the item's own mask is tested afterwards, so a pick that
  // belongs to another mode is dropped rather than passed to the default processing.
  MENUCMD_ITEM* item = menucmd_lookup(0xFFFFFFFFu, id);
  if (!item) return default_processing(wparam, lparam);
  if (item->mask != 0 && !(item->mask & mode)) return 0;
  if (item->flags & MC_DISABLED) return 0;
  if ((item->flags & MC_CANCEL_FIRST) && modeless_held()) return 0;
  if (item->state_hook) {
    std::uint16_t state = 0;
    // The state counts only when the hook returns nonzero, that is, when it answered the query.
    if (item->state_hook(MENU_QUERY_STATE, id, &state, 0, 0) && (state & MENU_STATE_DISABLED)) return 0;
  }
  if (item->flags & MC_TEXT) {
    if (ui_record) {
      // A text item is not run here: its text is left in the pending command, and the flag is
      // raised only if there is some text.
      const int n = menucmd_item_text(0, item, ui_record->pending_command, UI_PENDING_SIZE);
      if (n) ui_record->pending_flag = 1;
    }
    return 0;
  }
  if (!(item->flags & MC_ROUTINE)) return 0;
  // The routine may not run in the middle of a command. A semicolon is queued as input to cancel
  // it, and the pick is kept with the window's serial for cmd_dispatch_deferred.
  if ((item->flags & MC_CANCEL_FIRST) && !loop_at_prompt()) {
    txtparam_set_string(";", 1);
    g_deferred = {true, window, window ? frame_host().child_serial(window) : 0, wparam, lparam};
    return 0;
  }
  // An indirect routine gets the active child and the raw parameters, whereas a direct one gets
  // only the id. With no function set, the child's own kind is offered the command first, then the
  // default processing.
  if (item->flags & MC_INDIRECT) {
    const plat::WindowHandle child = frame_host().active_child();
    if (item->action) {
      reinterpret_cast<MenuForwardFn>(const_cast<void*>(item->action))(child, wparam, lparam);
      // The routine may have ended the command loop; the panels are then left alone.
      if (!loop_running()) return 0;
    } else {
      if (!child) return default_processing(wparam, lparam);
      if (!frame_window_seams.kind_child_command ||
          !frame_window_seams.kind_child_command(child, static_cast<std::uint32_t>(id)))
        frame_host().default_command(wparam, lparam);
    }
  } else {
    if (!item->action) return default_processing(wparam, lparam);
    reinterpret_cast<MenuRoutineFn>(const_cast<void*>(item->action))(static_cast<std::uint32_t>(id));
    // A repeating item raises the pending flag with 0x20 instead of the 1 used for texts, and
    // returns before the panels are refreshed.
    if (loop_running() && (item->flags & MC_REPEAT)) {
      if (ui_record) ui_record->pending_flag = 0x20;
      return 0;
    }
  }
  if (!(item->flags & MC_NO_AFTER)) refresh_panels();
  return 0;
}

int cmd_dispatch_deferred() {
  if (!g_deferred.waiting) return 0;
  const DeferredPick pick = g_deferred;
  // Cleared before the dispatch, not after it: the dispatch can defer the pick again, and clearing
  // later would throw that away.
  g_deferred = DeferredPick{};
  // A window closed meanwhile drops the pick; a new window at its address has another serial.
  if (pick.window && frame_host().child_serial(pick.window) != pick.serial) return 0;
  if (pick.window == nullptr && !frame_host().frame_exists() && pick.serial) return 0;
  // Uses the mode in force now, not the one at the time of the pick, so an item whose mask no
  // longer fits is dropped.
  cmd_dispatch_menu_id(menucmd_current_mode, pick.window, pick.wparam, pick.lparam);
  return 1;
}

// Fills the seam table through which other code reaches these functions; until it has run, those
// entries are not set from here.
void menucmd_install_seams() {
  MENUCMD_SEAMS& s = frame_seams.menucmd;
  s.item_images = [](std::int32_t command, std::int16_t* image1, std::int16_t* image2) {
    const MENUCMD_ITEM* item = menucmd_lookup(0xFFFFFFFFu, command);
    // Both outputs are left untouched when no item has the id, so the caller must look at the
    // result first.
    if (!item) return 0;
    *image1 = item->image1;
    *image2 = item->image2;
    return 1;
  };
  s.mark_cancel_items = &menucmd_mark_cancel_items;
  s.add_item = [](std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                  std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHookFn hook, const void* action,
                  const char* status_text) -> void* {
    return menucmd_add_item(mask, menu_id, key, flags, flags2, hook_entry, hook, action, status_text);
  };
  s.status_text = [](std::int32_t menu_id, char* buffer, int size) {
    install_status_text(menu_id, buffer, size);
    // Reports success by whether some text arrived, since install_status_text itself returns
    // nothing.
    return buffer[0] ? 1 : 0;
  };
  s.dispatch = [](std::uint32_t mode, void* window, std::uint32_t id, void* control) {
    cmd_dispatch_menu_id(mode, window, id, reinterpret_cast<std::intptr_t>(control));
  };
  s.build_index = &menucmd_build_index;
  s.apply_registrations = &menucmd_apply_registrations;
  s.rebuild_accel = &menucmd_rebuild_accel;
}
