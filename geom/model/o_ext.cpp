/*
 * Keeps optional data beside an object header in pooled records and shows it to editors and
 * streams as one slot per part. The object's ext pointer leads to a record whose mask tells which
 * sections exist; setters add bits, and the record returns to its pool once the mask is zero.
 * Editing, writing and reading go through a work record: unpacking spreads part 0's values over
 * the parts, packing stores only what differs from them. The pools, work records and saved list 1
 * are plain process-wide state without locking, and ext_work_pool_create must run before
 * ext_write, ext_read or ext_release_materials can get a record.
 */
#include "geom/model/o_ext.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/params/lookitem.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_seams.h"

// The sixth work record of the block made by ext_work_pool_create; ext_work_alloc does not hand it
// out and ext_work_in_use does not count it.
static EXT_WORK* ext_work_global = nullptr;

namespace {

// A pool of fixed-size items: a block array (items never move) and a free
// list threaded through the items' first word.
struct POOL {
  BARR items;
  // First returned item; each free item's first word points to the next, so an item must be at
  // least one pointer long.
  void* free_head;
  std::int32_t size;
};

enum { P_EXT, P_REC15, P_REC120, P_LIST1, P_LIST2, P_LIST4, P_COUNT };
POOL g_pools[P_COUNT]{};
bool g_pools_ready = false;

constexpr int kItemHead = sizeof(EXT_ITEM);
// Item sizes rounded up so that every item of a block keeps the items' alignment.
constexpr int aligned(int n) { return (n + 7) / 8 * 8; }
// A list 2 item with 8-byte pointers has a head of 16 bytes and 4 of data: 20, rounded up to 24.
// The 15-byte render info takes 16.
constexpr int kPoolItemSize[P_COUNT] = {aligned(sizeof(OBJ_EXT)), aligned(sizeof(REND_INFO)),
                                        aligned(EXT_REC120_SIZE), aligned(kItemHead + EXT_LIST1_DATA),
                                        aligned(kItemHead + 4), aligned(kItemHead + static_cast<int>(sizeof(TEX_MAP)))};

// Takes the last returned item, else appends a block-array element. Size and array are set up on
// first use, so a pool also works without ext_pools_init. The item comes back zeroed, which
// callers rely on: a new record has an empty mask and null pointers, a new list item a null next.
void* pool_take(int p) {
  POOL& pool = g_pools[p];
  if (!pool.size) pool.size = kPoolItemSize[p];
  void* item = pool.free_head;
  if (item) {
    pool.free_head = *static_cast<void**>(item);
  } else {
    if (!pool.items.element_size) barr_init(&pool.items, pool.size);
    barr_append(&pool.items, nullptr);
    item = barr_at(&pool.items, pool.items.count - 1);
  }
  std::memset(item, 0, pool.size);
  return item;
}

// Accepts null, so callers need not test optional pointers. The first word is overwritten at once:
// for a list item that is its next pointer, which must be read before this call.
void pool_give(int p, void* item) {
  if (!item) return;
  *static_cast<void**>(item) = g_pools[p].free_head;
  g_pools[p].free_head = item;
}

int list_pool(std::uint32_t section) { return section == EXT_LIST1 ? P_LIST1 : section == EXT_LIST2 ? P_LIST2 : P_LIST4; }
int data_size(std::uint32_t section) {
  return section == EXT_LIST1 ? EXT_LIST1_DATA : section == EXT_LIST2 ? 4 : static_cast<int>(sizeof(TEX_MAP));
}

EXT_ITEM** list_head(OBJ_EXT* x, std::uint32_t section) {
  return section == EXT_LIST1 ? &x->list1 : section == EXT_LIST2 ? &x->list2 : &x->list4;
}

// Returns the record to its pool when no bit is left.
void drop_if_empty(ENT_HEADER* object) {
  if (object->ext && !object->ext->mask) {
    pool_give(P_EXT, object->ext);
    object->ext = nullptr;
  }
}

constexpr int kWorkPool = 5;
EXT_WORK* g_work = nullptr;  // kWorkPool records

// A copy of one list 1 item, independent of the pool, so the saved list outlives changes to the
// object it came from.
struct Saved1 {
  std::uint8_t key;
  std::uint8_t data[EXT_LIST1_DATA];
};
std::vector<Saved1> g_list1_saved;

}  // namespace

int ext_pools_init() {
  ext_pools_free();
  for (int p = 0; p < P_COUNT; ++p) {
    g_pools[p].size = kPoolItemSize[p];
    if (!barr_init(&g_pools[p].items, kPoolItemSize[p])) return 0;
  }
  g_pools_ready = true;
  return 1;
}

// Empties the pools as a whole, without visiting objects: a header's ext pointer taken from them
// must not be used afterwards. The saved list 1 goes too.
void ext_pools_free() {
  for (POOL& p : g_pools) {
    barr_free(&p.items);
    p = POOL{};
  }
  g_pools_ready = false;
  g_list1_saved.clear();
  g_list1_saved.shrink_to_fit();
}

// Makes one block of six records and does nothing when it already exists. Since zero is a valid
// part count of a record in use, the five pooled ones are marked free with -1.
void ext_work_pool_create() {
  if (g_work) return;
  g_work = static_cast<EXT_WORK*>(VMalloc((kWorkPool + 1) * static_cast<std::int32_t>(sizeof(EXT_WORK))));
  std::memset(g_work, 0, (kWorkPool + 1) * sizeof(EXT_WORK));
  for (int i = 0; i < kWorkPool; ++i) g_work[i].part_count = -1;
  ext_work_global = &g_work[kWorkPool];
}

void ext_work_pool_destroy() {
  mem_free_null(&g_work);
  ext_work_global = nullptr;
}

// Answers the record when at least one of the given bits is set, not only when all are;
// ext_has_parts depends on that.
OBJ_EXT* ext_get(const ENT_HEADER* object, std::uint32_t bits) {
  return object->ext && (object->ext->mask & bits) ? object->ext : nullptr;
}

// Creates the record on demand. The caller must fill the section afterwards, as the bit alone only
// promises that it is there.
OBJ_EXT* ext_set_bits(ENT_HEADER* object, std::uint32_t bits) {
  if (!object->ext) object->ext = static_cast<OBJ_EXT*>(pool_take(P_EXT));
  object->ext->mask |= bits;
  return object->ext;
}

// Clears mask bits only and may recycle the whole record. Items and sub-records of the section
// must already be back in their pools, or their pointers are lost with it; object->ext must be
// read again after the call.
void ext_clear_bits(std::uint32_t bits, ENT_HEADER* object) {
  if (!object->ext) return;
  object->ext->mask &= ~bits;
  drop_if_empty(object);
}

// The sub-records go back first, while the record is still there to name them. Clearing a list may
// empty the mask and recycle the record, after which further clears return at once; hence the
// second test of object->ext.
void ext_free(ENT_HEADER* object) {
  OBJ_EXT* x = object->ext;
  if (!x) return;
  pool_give(P_REC15, x->rec15);
  pool_give(P_REC120, x->rec120);
  x->rec15 = nullptr;
  x->rec120 = nullptr;
  for (std::uint32_t s : {EXT_LIST1, EXT_LIST2, EXT_LIST4}) ext_list_clear(object, s);
  if (object->ext) {
    pool_give(P_EXT, object->ext);
    object->ext = nullptr;
  }
}

// Covers the sections that ext_copy_sections and ext_write carry. List 1, the link and the
// 120-byte record do not count here.
int ext_has_parts(const ENT_HEADER* object) {
  return ext_get(object, EXT_LIST2 | EXT_LIST4 | EXT_REC15 | EXT_STYLE) ? 1 : 0;
}

void* ext_get_link(const ENT_HEADER* object) {
  const OBJ_EXT* x = ext_get(object, EXT_LINK);
  return x ? x->link : nullptr;
}

void ext_set_link(ENT_HEADER* object, void* link) {
  if (!link) {
    if (object->ext) object->ext->link = nullptr;
    ext_clear_bits(EXT_LINK, object);
    return;
  }
  ext_set_bits(object, EXT_LINK)->link = link;
}

// Stores the table index when the number is known, else the number negated. Number 7 found at
// index 3 is stored as 3; not found, it is stored as -7 and ext_get_style still answers 7. Index 0
// counts as not found, since 0 means no style.
void ext_set_style(ENT_HEADER* object, int number) {
  if (number == 0) {
    if (object->ext) object->ext->style = 0;
    ext_clear_bits(EXT_STYLE, object);
    return;
  }
  const int index = model_seams.style_find_by_number ? model_seams.style_find_by_number(number) : -1;
  ext_set_bits(object, EXT_STYLE)->style = static_cast<std::int16_t>(index > 0 ? index : -number);
}

// Turns the stored value back into a style number: a negative one is negated, an index is looked
// up in the table, with 0 when no lookup is installed.
int ext_get_style(const ENT_HEADER* object) {
  const OBJ_EXT* x = ext_get(object, EXT_STYLE);
  if (!x) return 0;
  if (x->style < 0) return -x->style;
  return model_seams.style_number_at ? model_seams.style_number_at(x->style) : 0;
}

int ext_get_style_entry(const ENT_HEADER* object) {
  const OBJ_EXT* x = ext_get(object, EXT_STYLE);
  return x && x->style > 0 ? x->style : 0;
}

const REND_INFO* rend_info_of_object(const ENT_HEADER* object) {
  const REND_INFO* own = object ? ext_get_rec15(object) : nullptr;
  return own ? own : &rend_info_default();
}

REND_INFO* ext_get_rec15(const ENT_HEADER* object) {
  const OBJ_EXT* x = ext_get(object, EXT_REC15);
  return x ? x->rec15 : nullptr;
}

// Copies the record into the object's own. Null returns the sub-record to its pool before the bit
// is cleared, because clearing may recycle the record that points to it.
void ext_set_rec15(ENT_HEADER* object, const REND_INFO* record) {
  if (!record) {
    if (object->ext) {
      pool_give(P_REC15, object->ext->rec15);
      object->ext->rec15 = nullptr;
    }
    ext_clear_bits(EXT_REC15, object);
    return;
  }
  OBJ_EXT* x = ext_set_bits(object, EXT_REC15);
  if (!x->rec15) x->rec15 = static_cast<REND_INFO*>(pool_take(P_REC15));
  *x->rec15 = *record;
}

std::uint8_t* ext_get_rec120(const ENT_HEADER* object) {
  const OBJ_EXT* x = ext_get(object, EXT_REC120);
  return x ? x->rec120 : nullptr;
}

void ext_set_rec120(ENT_HEADER* object, const std::uint8_t* record) {
  if (!record) {
    if (object->ext) {
      pool_give(P_REC120, object->ext->rec120);
      object->ext->rec120 = nullptr;
    }
    ext_clear_bits(EXT_REC120, object);
    return;
  }
  OBJ_EXT* x = ext_set_bits(object, EXT_REC120);
  if (!x->rec120) x->rec120 = static_cast<std::uint8_t*>(pool_take(P_REC120));
  std::memcpy(x->rec120, record, EXT_REC120_SIZE);
}

// Also accepts key 255, which finds a free item; ext_list_put uses this to reuse one.
// ext_list_data refuses that key, so a free item's data is not handed out.
EXT_ITEM* ext_list_find(const ENT_HEADER* object, std::uint32_t section, int key) {
  OBJ_EXT* x = ext_get(object, section);
  if (!x) return nullptr;
  for (EXT_ITEM* i = *list_head(x, section); i; i = i->next)
    if (i->key == key) return i;
  return nullptr;
}

void* ext_list_data(const ENT_HEADER* object, std::uint32_t section, int key) {
  EXT_ITEM* i = key == EXT_FREE_KEY ? nullptr : ext_list_find(object, section, key);
  return i ? ext_item_data(i) : nullptr;
}

const std::int32_t* ext_list_value(const ENT_HEADER* object, int key) {
  return static_cast<const std::int32_t*>(ext_list_data(object, EXT_LIST2, key));
}

// Overwrites the item with this key, else fills a free one, else appends a new one at the tail, so
// the list is in order of insertion rather than of key. Data must hold the section's full item
// size. Answers 0 only for a key outside 0 to 254.
int ext_list_put(int key, std::uint32_t section, ENT_HEADER* object, const void* data) {
  if (key < 0 || key >= EXT_FREE_KEY) return 0;
  if (!data) {
    ext_list_remove(object, key, section);
    return 1;
  }
  EXT_ITEM* item = ext_list_find(object, section, key);
  if (!item) item = ext_list_find(object, section, EXT_FREE_KEY);
  if (!item) {
    OBJ_EXT* x = ext_set_bits(object, section);
    item = static_cast<EXT_ITEM*>(pool_take(list_pool(section)));
    EXT_ITEM** tail = list_head(x, section);
    while (*tail) tail = &(*tail)->next;
    *tail = item;
  }
  item->key = static_cast<std::uint8_t>(key);
  std::memcpy(ext_item_data(item), data, data_size(section));
  return 1;
}

int ext_list2_put(ENT_HEADER* object, std::int32_t value, int key) { return ext_list_put(key, EXT_LIST2, object, &value); }

// Unlinks through the pointer that leads to the item, so the head needs no special case. Only the
// first item with the key is taken.
void ext_list_remove(ENT_HEADER* object, int key, std::uint32_t section) {
  OBJ_EXT* x = ext_get(object, section);
  if (!x) return;
  for (EXT_ITEM** link = list_head(x, section); *link; link = &(*link)->next)
    if ((*link)->key == key) {
      EXT_ITEM* item = *link;
      *link = item->next;
      pool_give(list_pool(section), item);
      break;
    }
  // A set list bit stands for a list with items, so the bit goes with the last one. That may
  // recycle the record, so x is not used after this.
  if (!*list_head(x, section)) ext_clear_bits(section, object);
}

void ext_list_clear(ENT_HEADER* object, std::uint32_t section) {
  if (!object->ext) return;
  EXT_ITEM** head = list_head(object->ext, section);
  for (EXT_ITEM* i = *head; i;) {
    EXT_ITEM* next = i->next;
    pool_give(list_pool(section), i);
    i = next;
  }
  *head = nullptr;
  ext_clear_bits(section, object);
}

// Answers the number of items, free ones included. Either buffer may be null, so a call with both
// null gives the size to provide. Data is packed without gaps: in list 1 the third item starts at
// byte 32.
int ext_list_read(const ENT_HEADER* object, std::uint32_t section, std::uint8_t* keys, void* data) {
  OBJ_EXT* x = ext_get(object, section);
  if (!x) return 0;
  int n = 0;
  auto* out = static_cast<std::uint8_t*>(data);
  for (EXT_ITEM* i = *list_head(x, section); i; i = i->next, ++n) {
    if (keys) keys[n] = i->key;
    if (out) std::memcpy(out + n * data_size(section), ext_item_data(i), data_size(section));
  }
  return n;
}

int ext_list1_keys(const ENT_HEADER* object, std::uint8_t* keys) { return ext_list_read(object, EXT_LIST1, keys, nullptr); }

// There is one saved list for the process, and each save replaces it, even with an empty one.
void ext_list1_save(const ENT_HEADER* object) {
  g_list1_saved.clear();
  if (OBJ_EXT* x = ext_get(object, EXT_LIST1))
    for (EXT_ITEM* i = x->list1; i; i = i->next) {
      Saved1 s{i->key, {}};
      std::memcpy(s.data, ext_item_data(i), EXT_LIST1_DATA);
      g_list1_saved.push_back(s);
    }
}

// Replaces the object's list 1 by the saved one, which stays available for another restore. Saved
// items with key 255 are refused by ext_list_put and so drop out.
void ext_list1_restore(ENT_HEADER* object) {
  ext_list_clear(object, EXT_LIST1);
  for (const Saved1& s : g_list1_saved) ext_list_put(s.key, EXT_LIST1, object, s.data);
}

// The count is the larger of the highest list 1 key plus one and the style's count plus one, or 15
// without a known style. Keys 3 and 20 without a style give 21; key 3 alone gives 15. Keys of
// lists 2 and 4 do not raise it. Flags, when given, must hold 256 bytes and marks the list 1 keys.
int ext_part_count(const ENT_HEADER* object, std::uint8_t* flags) {
  if (flags) std::memset(flags, 0, EXT_PARTS);
  int m = 0;
  if (OBJ_EXT* x = ext_get(object, EXT_LIST1))
    for (EXT_ITEM* i = x->list1; i; i = i->next) {
      if (i->key == 0 || i->key == EXT_FREE_KEY) continue;
      if (flags) flags[i->key] = 1;
      if (i->key > m) m = i->key;
    }
  const int entry = ext_get_style_entry(object);
  const int count = entry && model_seams.style_part_count ? model_seams.style_part_count(entry) : -1;
  const int b = count >= 0 ? count + 1 : 15;
  return m + 1 > b ? m + 1 : b;
}

// Source and destination must be different objects, as the destination is cleared first. Its list
// 1, link and 120-byte record stay as they are.
void ext_copy_sections(ENT_HEADER* destination, const ENT_HEADER* source) {
  ext_list_clear(destination, EXT_LIST2);
  ext_list_clear(destination, EXT_LIST4);
  ext_set_rec15(destination, nullptr);
  ext_set_style(destination, 0);
  if (!ext_has_parts(source)) return;
  for (std::uint32_t s : {EXT_LIST2, EXT_LIST4})
    if (OBJ_EXT* x = ext_get(source, s))
      for (EXT_ITEM* i = *list_head(x, s); i; i = i->next)
        if (i->key != EXT_FREE_KEY) ext_list_put(i->key, s, destination, ext_item_data(i));
  ext_set_rec15(destination, ext_get_rec15(source));
  // The stored value is copied raw, so an index stays an index and an unknown number stays
  // negative, with no new lookup.
  if (const OBJ_EXT* x = ext_get(source, EXT_STYLE)) ext_set_bits(destination, EXT_STYLE)->style = x->style;
}

// Zeroing the record sets its part count to 0, which marks it as taken. Every successful call
// needs an ext_work_release, also on error paths, or one of the five stays occupied.
EXT_WORK* ext_work_alloc() {
  if (!g_work) return nullptr;
  for (int i = 0; i < kWorkPool; ++i)
    if (g_work[i].part_count == -1) {
      std::memset(&g_work[i], 0, sizeof g_work[i]);
      return &g_work[i];
    }
  return nullptr;
}

void ext_work_release(EXT_WORK* work) {
  if (work) work->part_count = -1;
}

int ext_work_in_use() {
  int n = 0;
  for (int i = 0; g_work && i < kWorkPool; ++i) n += g_work[i].part_count != -1;
  return n;
}

// Gives all slots part 0's values first, then lays the stored items of lists 2 and 4 over them.
// One item of either kind makes a part own, and the value it lacks stays part 0's. Items whose key
// is not below the part count are skipped.
int ext_unpack(const ENT_HEADER* object, EXT_WORK* work) {
  const int n = ext_part_count(object, work->list1);
  work->part_count = n;
  const std::int32_t* m0 = ext_list_value(object, 0);
  const auto* t0 = static_cast<const TEX_MAP*>(ext_list_data(object, EXT_LIST4, 0));
  for (int i = 0; i < n && i < EXT_PARTS; ++i) {
    work->material[i] = m0 ? *m0 : 0;
    work->mapping[i] = t0 ? *t0 : tex_map_default();
    work->own[i] = 0;
    // All mask bits set, as with state below: a record merged straight after unpacking passes on
    // every field.
    work->third[i] = -1;
  }
  work->own[0] = 1;
  work->list1[0] = 1;
  for (std::uint32_t s : {EXT_LIST2, EXT_LIST4})
    if (OBJ_EXT* x = ext_get(object, s))
      for (EXT_ITEM* i = *list_head(x, s); i; i = i->next) {
        if (i->key == 0 || i->key >= n || i->key == EXT_FREE_KEY) continue;
        work->own[i->key] = 1;
        if (s == EXT_LIST2)
          std::memcpy(&work->material[i->key], ext_item_data(i), 4);
        else
          std::memcpy(&work->mapping[i->key], ext_item_data(i), sizeof(TEX_MAP));
      }
  const REND_INFO* d = ext_get_rec15(object);
  work->defaults = d ? *d : rend_info_default();
  work->state = -1;
  work->style = static_cast<std::int16_t>(ext_get_style(object));
  return n;
}

// Replaces lists 2 and 4, defaults and style; a null work record just removes them. With material
// 5 on part 0 and own parts 1, 2, 3 holding 5, 9 and 0, list 2 gets keys 0, 2 and 3. An own part
// equal to part 0 stores nothing and unpacks as a following part next time.
void ext_pack(ENT_HEADER* object, const EXT_WORK* work) {
  ext_list_clear(object, EXT_LIST2);
  ext_list_clear(object, EXT_LIST4);
  ext_set_rec15(object, nullptr);
  ext_set_style(object, 0);
  if (!work) return;
  if (!rend_info_equal(&work->defaults, &rend_info_default())) ext_set_rec15(object, &work->defaults);
  ext_set_style(object, work->style);
  if (work->part_count <= 0) return;
  // Counted only after the style is set, because the style may raise the count. List 1 must
  // already be on the object too: parts at or above this count are not stored.
  const int counted = ext_part_count(object, nullptr);
  const int n = work->part_count < counted ? work->part_count : counted;
  const std::int32_t c = work->own[0] ? work->material[0] : 0;
  const TEX_MAP m0 = work->own[0] ? work->mapping[0] : tex_map_default();
  if (!tex_map_equal(&m0, &tex_map_default())) ext_list_put(0, EXT_LIST4, object, &m0);
  if (c) ext_list2_put(object, c, 0);
  for (int i = 1; i < n && i < EXT_FREE_KEY; ++i) {
    if (!work->own[i]) continue;
    if (!tex_map_equal(&work->mapping[i], &m0)) ext_list_put(i, EXT_LIST4, object, &work->mapping[i]);
    if (work->material[i] != c) ext_list2_put(object, work->material[i], i);
  }
}

// Unpacks the object into out and lays the record's masked fields over it, so out must not be the
// record itself. A part made own without the look bit keeps the material it had: if part 0 goes
// from 5 to 8, such a part that followed it stays at 5.
int ext_merge_work(const ENT_HEADER* object, const EXT_WORK* record, EXT_WORK* out) {
  if (!object || !record || !out) return 0;
  EXT_WORK& now = *out;
  ext_unpack(object, &now);
  const auto state = static_cast<std::uint32_t>(record->state);
  rend_info_apply(&now.defaults, state & REND_MASK_ALL, &record->defaults);
  if (state & 0x20000) now.style = record->style;
  const int n = record->part_count < now.part_count ? record->part_count : now.part_count;
  for (int i = 0; i < n && i < EXT_PARTS; ++i) {
    if (i > 0 && !record->list1[i]) continue;
    const auto mask = static_cast<std::uint32_t>(record->third[i]);
    if (i > 0) {
      if (!(mask & EXT_PART_STORED)) {
        now.own[i] = 0;
        continue;
      }
      now.own[i] = record->own[i] ? 1 : 0;
      if (!now.own[i]) continue;
    }
    if (mask & EXT_PART_LOOK) now.material[i] = record->material[i];
    tex_map_apply(&now.mapping[i], mask & TEX_MASK_ALL, &record->mapping[i]);
  }
  // Parts that follow the object carry part 0's values, as unpacking gives them.
  for (int i = 1; i < now.part_count && i < EXT_PARTS; ++i)
    if (!now.own[i]) now.material[i] = now.material[0], now.mapping[i] = now.mapping[0];
  return 1;
}

void ext_apply_work(ENT_HEADER* object, const EXT_WORK* record) {
  if (!object || !record) return;
  // Taken from the heap, so applying works even when all five pooled records are in use.
  auto* now = new EXT_WORK{};
  ext_merge_work(object, record, now);
  ext_pack(object, now);
  delete now;
}

// Writes a presence byte, then the style number, the defaults, one entry per own part and the end
// key 255. Only own parts are written; reading lets the others follow part 0 again. With convert,
// positive material ids become numbers, while zero and negative values pass unchanged.
int ext_write(BFS* stream, const ENT_HEADER* object, int convert) {
  const std::uint8_t present = ext_has_parts(object) ? 1 : 0;
  if (!bfs_write(stream, 1, &present)) return 0;
  if (!present) return 1;
  EXT_WORK* work = ext_work_alloc();
  if (!work) {
    msg_show(13004, "ext_write", 0);
    return 0;
  }
  ext_unpack(object, work);
  bool ok = true;
  const std::uint8_t style[2] = {static_cast<std::uint8_t>(work->style),
                                 static_cast<std::uint8_t>(static_cast<std::uint16_t>(work->style) >> 8)};
  ok = bfs_write(stream, 2, style) && rend_info_write(&work->defaults, stream, rend_info_diff_default(&work->defaults));
  // Key 255 is left out because in the stream it marks the end.
  for (int k = 0; ok && k < work->part_count && k < EXT_FREE_KEY; ++k) {
    if (!work->own[k]) continue;
    std::int32_t material = work->material[k];
    if (convert && material > 0 && model_seams.mat_id_to_number) material = model_seams.mat_id_to_number(material);
    // The key, then the material with its low byte first: 0x00012345 goes out as 45 23 01 00.
    const std::uint8_t head[5] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(material),
                                  static_cast<std::uint8_t>(material >> 8), static_cast<std::uint8_t>(material >> 16),
                                  static_cast<std::uint8_t>(material >> 24)};
    ok = bfs_write(stream, 5, head) && tex_map_write(&work->mapping[k], stream, tex_map_diff_default(&work->mapping[k]));
  }
  const std::uint8_t end = EXT_FREE_KEY;
  ok = ok && bfs_write(stream, 1, &end);
  ext_work_release(work);
  return ok ? 1 : 0;
}

// Collects the whole block in a work record and packs it only once the end key was read, so a
// failed read leaves the object's sections untouched. The list 1 items that raise the part count
// must be on the object before this call.
int ext_read(BFS* stream, ENT_HEADER* object, std::int32_t version, int convert) {
  if (version <= 13635) {
    object->flags |= ENT_NO_EXT_BLOCK;
    return 1;
  }
  std::uint8_t present = 0;
  if (!bfs_read_exact(stream, 1, &present)) return 0;
  if (!present) return 1;
  EXT_WORK* work = ext_work_alloc();
  if (!work) {
    msg_show(13004, "ext_read", 0);
    return 0;
  }
  bool ok = false;
  std::uint8_t style[2];
  if (bfs_read_exact(stream, 2, style) && rend_info_read(&work->defaults, stream)) {
    work->style = static_cast<std::int16_t>(style[0] | style[1] << 8);
    for (;;) {
      std::uint8_t k = 0;
      if (!bfs_read_exact(stream, 1, &k)) break;
      if (k == EXT_FREE_KEY) {
        ok = true;
        break;
      }
      std::uint8_t m[4];
      if (!bfs_read_exact(stream, 4, m) || !tex_map_read(&work->mapping[k], stream)) break;
      std::int32_t material = static_cast<std::int32_t>(m[0] | m[1] << 8 | m[2] << 16 | static_cast<std::uint32_t>(m[3]) << 24);
      // Positive values are numbers to turn into ids. Negative ones are negated and resolved as
      // library looks, and stay negative when no id of 1 or more comes back.
      if (convert && material > 0 && model_seams.mat_number_to_id) {
        material = model_seams.mat_number_to_id(material);
      } else if (convert && material < 0 && model_seams.matlib_resolve_look_id) {
        const std::int32_t id = model_seams.matlib_resolve_look_id(-material);
        if (id >= 1) material = id;
      }
      work->material[k] = material;
      work->own[k] = 1;
      // Keys may come with gaps: the count becomes the highest key plus one, and the slots between
      // stay not own.
      if (work->part_count < k + 1) work->part_count = k + 1;
    }
  }
  if (ok) ext_pack(object, work);
  ext_work_release(work);
  return ok ? 1 : 0;
}

// Calls the release hook once for each own part with a nonzero material; parts that merely follow
// part 0 are passed over, so its material is not released again for them. The object itself keeps
// its lists.
void ext_release_materials(const ENT_HEADER* object) {
  if (!model_seams.mat_release) return;
  EXT_WORK* work = ext_work_alloc();
  if (!work) {
    msg_show(13004, "ext_release_materials", 0);
    return;
  }
  ext_unpack(object, work);
  for (int i = 0; i < work->part_count && i < EXT_PARTS; ++i)
    if (work->own[i] && work->material[i]) model_seams.mat_release(work->material[i]);
  ext_work_release(work);
}
