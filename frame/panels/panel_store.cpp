/*
 * Keeps panel records of several kinds in one block array and chains them into lists by index,
 * with their texts in a separate store reached by handles. A released record joins a free list
 * shared by all kinds, which later adds are given to draw on. Indices start at 1, so 0 ends a
 * list. panel_store_init must run first; until then look-ups and adds fail.
 */
#include "frame/panels/panel_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/binding/libbind.h"
#include "frame/panels/image_list.h"

PANEL_STORE* panel_store = nullptr;

// Records of different kinds share slots of one size, so a larger kind would write over the record
// after it. A new kind belongs in this check.
static_assert(sizeof(PANEL_ITEM) <= PANEL_REC_SIZE && sizeof(MENU_ENTRY) <= PANEL_REC_SIZE &&
              sizeof(PANEL) <= PANEL_REC_SIZE && sizeof(WINDOW_KIND) <= PANEL_REC_SIZE &&
              sizeof(STATUS_ITEM) <= PANEL_REC_SIZE && sizeof(DOCK_ENTRY) <= PANEL_REC_SIZE &&
              sizeof(PANEL_IMAGE) <= PANEL_REC_SIZE && sizeof(SUBPANEL) <= PANEL_REC_SIZE &&
              sizeof(HOOK_ENTRY) <= PANEL_REC_SIZE && sizeof(STARTUP_STEP) <= PANEL_REC_SIZE &&
              sizeof(REG_ENTRY) <= PANEL_REC_SIZE && sizeof(UNDO_KIND) <= PANEL_REC_SIZE);

namespace {

void init_contents(PANEL_STORE* s) {
  barr_init(&s->records, PANEL_REC_SIZE);
  s->record_size = PANEL_REC_SIZE;
  barr_init(&s->menu_file_a, 4);
  barr_init(&s->menu_file_b, 4);
  vstore_init(&s->texts);
  s->table_count = 1;
  s->tables[0] = MENUCMD_TABLE{};
  s->tables[0].name_id = 6001;
}

// Menus that records own: each window kind's menu bar and each panel's menu.
void destroy_record_menus(PANEL_STORE* s) {
  for (std::int32_t i = s->lists[PANEL_LIST_WINDOW_KINDS].first; i;) {
    auto* kind = static_cast<WINDOW_KIND*>(blist_links(&s->records, i) ? barr_at(&s->records, i - 1) : nullptr);
    if (!kind) break;
    menu_destroy(kind->menu_bar);
    // window_popup is part of menu_bar and not owned, so it is cleared without being destroyed
    // itself.
    kind->menu_bar = kind->window_popup = nullptr;
    i = kind->next;
  }
  for (std::int32_t i = s->lists[PANEL_LIST_PANELS].first; i;) {
    auto* panel = static_cast<PANEL*>(barr_at(&s->records, i - 1));
    if (!panel) break;
    menu_destroy(panel->menu);
    panel->menu = nullptr;
    mem_free_null(&panel->block);
    i = panel->next;
  }
}

}  // namespace

int panel_store_init() {
  if (panel_store) return 1;
  panel_store = static_cast<PANEL_STORE*>(VMalloc(sizeof(PANEL_STORE)));
  init_contents(panel_store);
  return 1;
}

void panel_store_reset() {
  PANEL_STORE* s = panel_store;
  if (!s) return;
  // The walk reads menu handles out of the records, so it must come before the array is freed.
  destroy_record_menus(s);
  barr_free(&s->records);
  barr_free(&s->menu_file_a);
  barr_free(&s->menu_file_b);
  vstore_clear(&s->texts);
  const BLIST_HEAD undo = s->lists[PANEL_LIST_UNDO_KINDS];
  for (BLIST_HEAD& head : s->lists) head = BLIST_HEAD{};
  s->lists[PANEL_LIST_UNDO_KINDS] = undo;
  for (MENUCMD_TABLE& table : s->tables) table = MENUCMD_TABLE{};
  image_list_destroy();
  report_unload_library();
  std::memset(s->buffers, 0, sizeof s->buffers);
  init_contents(s);
}

void panel_store_free() {
  if (!panel_store) return;
  panel_store_reset();  // leaves only empty arrays, which hold no memory
  mem_free_null(&panel_store);
}

BLIST_HEAD* panel_list(PanelList list) { return panel_store ? &panel_store->lists[list] : nullptr; }

void* panel_item_add(BLIST_HEAD* head, std::int32_t before, std::int32_t* out) {
  if (!panel_store || !head) return nullptr;
  std::int32_t index = 0;
  if (!blist_insert(&panel_store->records, &panel_store->lists[PANEL_LIST_FREE], head, nullptr, before, &index))
    return nullptr;
  if (out) *out = index;
  return panel_item_at(index);
}

int panel_item_free(BLIST_HEAD* head, std::int32_t index) {
  if (!panel_store || !head || !panel_item_at(index)) return 0;
  // A record has one pair of links, so it must leave its list before it joins the free list; if
  // unlinking fails, it is not freed.
  if (!blist_unlink(&panel_store->records, head, index)) return 0;
  return blist_append(&panel_store->records, &panel_store->lists[PANEL_LIST_FREE], index);
}

std::int32_t panel_item_command_id(std::int32_t index) {
  const auto* record = static_cast<const std::int32_t*>(panel_item_at(index));
  // Element 2 follows next and prev, so its meaning depends on the kind: a PANEL's root, a
  // PANEL_ITEM's parent, an UNDO_KIND's key.
  return record ? record[2] : 0;
}

int panel_item_text(std::int32_t handle, char* buf, int size) {
  size = std::min(size, PANEL_TEXT_BUFFER);
  if (size <= 0) return 0;
  buf[0] = '\0';
  std::int32_t length = 0;
  if (!panel_store || handle == 0 || !vstore_length(&panel_store->texts, handle, &length) || length <= 0) return 0;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!vstore_read(&panel_store->texts, handle, text.data())) return 0;
  // Stops at the first NUL or at size - 1: "Panel" read with size 4 gives "Pan" and returns 3.
  const std::size_t n = std::min({strnlen(text.data(), text.size()), static_cast<std::size_t>(size - 1)});
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

int panel_text_set(std::int32_t* field, const char* text) {
  if (!panel_store) return 0;
  const std::string wanted(text ? text : "", 0, PANEL_TEXT_MAX);
  if (*field) {
    char old[PANEL_TEXT_BUFFER];
    std::int32_t length = 0;
    const bool readable = vstore_length(&panel_store->texts, *field, &length);
    // A stored text over 256 characters reads back cut and could match, so the length, terminator
    // included, must agree too: "abc" needs 4.
    if (readable && panel_item_text(*field, old, sizeof old) >= 0 && wanted == old &&
        length == static_cast<std::int32_t>(wanted.size()) + 1)
      return 1;
    // The old entry goes before the new one is added, so a failed add leaves the field at 0 and
    // the old text lost.
    if (readable) vstore_delete(&panel_store->texts, *field);
    *field = 0;
  }
  if (wanted.empty()) return 1;
  *field = vstore_add_string(&panel_store->texts, wanted.c_str());
  return *field ? 1 : 0;
}

void panel_text_clear(std::int32_t* field) {
  if (panel_store && *field) vstore_delete(&panel_store->texts, *field);
  *field = 0;
}
