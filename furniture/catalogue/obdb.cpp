/*
 * Carries requests and answers between callers and the catalogue's back-end functions, which sit
 * in a table of numbered slots. A request block holds arrays of numbers, texts and ids that are
 * looked up by parameter number; an answer is gathered in a DbAnswer and copied into the same
 * block by commit(). Lists of names travel as three raw arrays, for which the block carries only
 * handles into a shared table, and the taking functions check them and move them out. Which
 * allocator frees an answer depends on the slot that gave it, so the slot number has to follow the
 * answer to its release.
 */
#include "furniture/catalogue/obdb.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/alloc/alloc.h"
#include "furniture/state/module_state.h"

OBDB_FUNCS OBdbFunc{};

namespace {

// Every slot as an untyped pointer, by number: the one place that knows the order.
template <typename F>
void with_slot(OBDB_FUNCS& t, int slot, F f) {
  switch (slot) {
    case DB_OPEN: f(t.pOpen); break;
    case DB_CLOSE: f(t.pClose); break;
    case DB_ACCOUNT: f(t.pGetAccount); break;
    case DB_CONFIG: f(t.pConfig); break;
    case DB_PICK_FILES: f(t.pPickFiles); break;
    case DB_MATERIAL: f(t.pMaterial); break;
    case DB_TYPE_PARS: f(t.pTypePars); break;
    case DB_COLOR: f(t.pColor); break;
    case DB_SPARE8: f(t.pSpare8); break;
    case DB_LONG: f(t.pLong); break;
    case DB_COVER: f(t.pCover); break;
    case DB_ACTION: f(t.pAction); break;
    case DB_EDIT_ITEM: f(t.pEditItem); break;
    case DB_CATEGORY: f(t.pCategory); break;
    case DB_USAGE_VALUE: f(t.pUsageValue); break;
    case DB_ORDER: f(t.pOrder); break;
    case DB_COMPARE_OID: f(t.pCompareOid); break;
    case DB_ARRAYS: f(t.pArrays); break;
    case DB_SET_CONNECTED: f(t.pSetConnected); break;
    case DB_ART_EXPORT: f(t.pArtExport); break;
    case DB_ENGINE: f(t.pEngine); break;
    default: break;
  }
}

// A linear search in which the first of several items with the same number wins. A null array
// gives null whatever the count says.
template <typename T>
const T* find_item(const T* items, int count, int number) {
  if (!items) return nullptr;
  for (int i = 0; i < count; ++i)
    if (items[i].ParCode == number) return &items[i];
  return nullptr;
}


template <typename T>
T* alloc_items(std::size_t n) {
  // Zero items give a null pointer, which the searches accept as an empty array.
  return n ? static_cast<T*>(VMalloc(static_cast<std::int32_t>(n * sizeof(T)))) : nullptr;
}

template <typename T>
T* copy_items(const std::vector<T>& v) {
  T* p = alloc_items<T>(v.size());
  if (p) std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

struct HandleEntry {
  void* address;
  std::int32_t bytes;
  std::int32_t kind;  // 0 free
};
// Handle n stands for entry n - 1, so 0 can mean no handle. Entries are emptied but not removed,
// which keeps the other handles valid.
std::vector<HandleEntry> g_handles;

std::atomic<long> g_task_allocs{0}, g_task_frees{0};

}  // namespace

bool obdb_slot_set(const OBDB_FUNCS& table, int slot) {
  bool set = false;
  // The const is cast away just to share with_slot(); the lambda only compares the pointer.
  with_slot(const_cast<OBDB_FUNCS&>(table), slot, [&](auto& p) { set = p != nullptr; });
  return set;
}

void obdb_slot_copy(OBDB_FUNCS& to, int slot, const OBDB_FUNCS* from) {
  if (!from) {
    with_slot(to, slot, [](auto& p) { p = nullptr; });
    return;
  }
  OBDB_FUNCS source = *from;
  with_slot(to, slot, [&](auto& p) {
    with_slot(source, slot, [&](auto& q) {
      // The nested calls are compiled for each pair of slot types, though at run time both pick
      // the same slot. The type test drops the pairs that could not be assigned.
      if constexpr (std::is_same_v<decltype(&p), decltype(&q)>) p = q;
    });
  });
}

int obdb_code(int slot) {
  switch (slot) {
    case DB_OPEN: case DB_ACCOUNT: case DB_PICK_FILES: case DB_MATERIAL: case DB_TYPE_PARS: case DB_COLOR:
    case DB_LONG: case DB_COVER: case DB_ACTION: case DB_EDIT_ITEM: case DB_CATEGORY: case DB_USAGE_VALUE:
    case DB_ORDER: case DB_COMPARE_OID: case DB_ART_EXPORT: case DB_ENGINE:
      // The code follows from the slot number, so slot 5 would give 1006; the slots not listed
      // above have no code and give 0.
      return 1001 + slot;
    default:
      return 0;
  }
}

int block_num(const DB_PARAM_BLOCK* b, int number, double* out) {
  const _NumUniPar* p = b ? find_item(b->nums, b->num_count, number) : nullptr;
  if (!p) return 0;
  *out = p->Value;
  return 1;
}

// Fails both when the number is absent and when its value does not pass unipar_whole(). An absent
// number leaves *out as it was, so callers can set a default beforehand.
int block_int(const DB_PARAM_BLOCK* b, int number, std::int32_t* out) {
  double v = 0;
  return block_num(b, number, &v) && unipar_whole(v, out);
}

int block_text(const DB_PARAM_BLOCK* b, int number, char* out, int max) {
  const _StrUniPar* p = b ? find_item(b->strs, b->str_count, number) : nullptr;
  if (!p) return 0;
  const std::size_t n = strnlen(p->Text, sizeof p->Text);
  // max does not count the terminator, so out needs max + 1 bytes; a negative max is taken as 0
  // and still writes the terminator. The length is bounded by the field because its text may fill
  // it without a terminator.
  const std::size_t keep = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(max, 0)));
  std::memcpy(out, p->Text, keep);
  out[keep] = '\0';
  return 1;
}

int block_oid(const DB_PARAM_BLOCK* b, int number, OID* out) {
  const _OidUniPar* p = b ? find_item(b->oids, b->oid_count, number) : nullptr;
  if (!p) return 0;
  *out = p->Oid;
  return 1;
}

int answer_num(const DB_PARAM_BLOCK* b, int number, double* out) {
  const _NumUniPar* p = b ? find_item(b->ans_nums, b->ans_num_count, number) : nullptr;
  if (!p) return 0;
  *out = p->Value;
  return 1;
}

int answer_int(const DB_PARAM_BLOCK* b, int number, std::int32_t* out) {
  double v = 0;
  return answer_num(b, number, &v) && unipar_whole(v, out);
}

int answer_text(const DB_PARAM_BLOCK* b, int number, std::string* out) {
  const _StrUniPar* p = b ? find_item(b->ans_strs, b->ans_str_count, number) : nullptr;
  if (!p) return 0;
  out->assign(p->Text, strnlen(p->Text, sizeof p->Text));
  return 1;
}

int answer_oid(const DB_PARAM_BLOCK* b, int number, OID* out) {
  const _OidUniPar* p = b ? find_item(b->ans_oids, b->ans_oid_count, number) : nullptr;
  if (!p) return 0;
  *out = p->Oid;
  return 1;
}

// Parameter numbers may repeat across sections, so both keys have to match; the first such item is
// returned and remains part of the caller's array.
const _NumUniPar* block_section_num(const _NumUniPar* items, int count, int section, int number) {
  for (int i = 0; items && i < count; ++i)
    if (items[i].Key3 == section && items[i].ParCode == number) return &items[i];
  return nullptr;
}

const _StrUniPar* block_section_str(const _StrUniPar* items, int count, int section, int number) {
  for (int i = 0; items && i < count; ++i)
    if (items[i].Key3 == section && items[i].ParCode == number) return &items[i];
  return nullptr;
}

// Makes the request arrays but does not fill them in here. Pointers already in the block are
// overwritten without being freed, so release an earlier request first. Negative counts become 0
// and give null arrays.
void DbBridgeBlockInit(DB_PARAM_BLOCK* b, int nums, int strs, int oids) {
  b->num_count = std::max(nums, 0);
  b->str_count = std::max(strs, 0);
  b->oid_count = std::max(oids, 0);
  b->nums = alloc_items<_NumUniPar>(static_cast<std::size_t>(b->num_count));
  b->strs = alloc_items<_StrUniPar>(static_cast<std::size_t>(b->str_count));
  b->oids = alloc_items<_OidUniPar>(static_cast<std::size_t>(b->oid_count));
}

void DbBridgeAnswerInit(DB_PARAM_BLOCK* b, int nums, int strs, int oids) {
  b->ans_num_count = std::max(nums, 0);
  b->ans_str_count = std::max(strs, 0);
  b->ans_oid_count = std::max(oids, 0);
  b->ans_nums = alloc_items<_NumUniPar>(static_cast<std::size_t>(b->ans_num_count));
  b->ans_strs = alloc_items<_StrUniPar>(static_cast<std::size_t>(b->ans_str_count));
  b->ans_oids = alloc_items<_OidUniPar>(static_cast<std::size_t>(b->ans_oid_count));
}

// The state may be absent and the slot out of range; both count as not served, which sends answers
// to the module's own allocator.
bool obdb_slot_served(int slot) {
  return furn_module_state.furn_state && slot >= 0 && slot < DB_SLOT_COUNT &&
         furn_module_state.furn_state->served[slot] != 0;
}

void DbBridgeBlockFree(DB_PARAM_BLOCK* b, int slot) {
  if (!b) return;
  mem_free_null(&b->nums);
  mem_free_null(&b->strs);
  mem_free_null(&b->oids);
  // Request arrays come from this module's allocator, but answer arrays from a served slot, or
  // with a negative slot number, belong to the task allocator. Passing another slot than the one
  // that answered would free them with the wrong one. Arrays behind list handles are not touched;
  // they stay in the handle table until taken.
  if (slot < 0 || obdb_slot_served(slot)) {
    OrdelTaskMemFree(b->ans_nums);
    OrdelTaskMemFree(b->ans_strs);
    OrdelTaskMemFree(b->ans_oids);
    b->ans_nums = nullptr;
    b->ans_strs = nullptr;
    b->ans_oids = nullptr;
  } else {
    mem_free_null(&b->ans_nums);
    mem_free_null(&b->ans_strs);
    mem_free_null(&b->ans_oids);
  }
  b->num_count = b->str_count = b->oid_count = 0;
  b->ans_num_count = b->ans_str_count = b->ans_oid_count = 0;
}

void DbAnswer::num(int number, double value, int section) {
  _NumUniPar r;
  unipar_num_init(&r, code_, 2, section, number, value);
  nums_.push_back(r);
}

void DbAnswer::text(int number, const char* value, int max, int section) {
  _StrUniPar r;
  // A null value is stored as an empty text, and a max of 0 or less is passed on as -1.
  unipar_str_init(&r, code_, 2, section, number, value ? value : "", max > 0 ? max : -1);
  strs_.push_back(r);
}

void DbAnswer::oid(int number, const OID& value) {
  _OidUniPar r;
  unipar_oid_init(&r, code_, 2, 0, number, &value);
  oids_.push_back(r);
}

// Packs the names end to end without terminators: "ab" and "cde" give offsets 0 and 2, lengths 2
// and 3 and the five bytes "abcde". Numbers 2002 and 2004 to 2006 carry the count and the three
// handles that take_arrays() reads; the marks follow from 2007, of which the takers read four.
void DbAnswer::name_list(const std::vector<std::string>& names, const std::vector<std::int32_t>& marks) {
  const auto n = static_cast<std::int32_t>(names.size());
  std::int32_t total = 0;
  for (const std::string& s : names) total += static_cast<std::int32_t>(s.size());
  // At least one element is allocated, so an empty list still has three real arrays and valid
  // handles.
  auto* offsets = static_cast<std::int32_t*>(VMalloc(std::max<std::int32_t>(n, 1) * 4));
  auto* lengths = static_cast<std::int32_t*>(VMalloc(std::max<std::int32_t>(n, 1) * 4));
  char* text = static_cast<char*>(VMalloc(std::max<std::int32_t>(total, 1)));
  std::int32_t at = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string& s = names[static_cast<std::size_t>(i)];
    offsets[i] = at;
    lengths[i] = static_cast<std::int32_t>(s.size());
    std::memcpy(text + at, s.data(), s.size());
    at += lengths[i];
  }
  num(2002, n);
  num(2003, 0);
  num(2004, cat_handle_put(offsets, std::max<std::int32_t>(n, 1) * 4, CAT_H_ARRAY));
  num(2005, cat_handle_put(lengths, std::max<std::int32_t>(n, 1) * 4, CAT_H_ARRAY));
  num(2006, cat_handle_put(text, std::max<std::int32_t>(total, 1), CAT_H_ARRAY));
  for (std::size_t k = 0; k < marks.size(); ++k) num(2007 + static_cast<int>(k), marks[k]);
}

// Copies the gathered records, so the block does not depend on this object afterwards. Answer
// pointers already in the block are replaced, not freed; release them first.
int DbAnswer::commit(DB_PARAM_BLOCK* b) const {
  b->ans_num_count = static_cast<std::int32_t>(nums_.size());
  b->ans_str_count = static_cast<std::int32_t>(strs_.size());
  b->ans_oid_count = static_cast<std::int32_t>(oids_.size());
  b->ans_nums = copy_items(nums_);
  b->ans_strs = copy_items(strs_);
  b->ans_oids = copy_items(oids_);
  return 1;
}

// Reuses the first free entry before growing: after handle 2 of three is taken, the next put gives
// 2 again. A handle must therefore not be used once it was taken. The table stores the address but
// does not free it.
std::uint32_t cat_handle_put(void* address, std::int32_t bytes, CatHandleKind kind) {
  for (std::size_t i = 0; i < g_handles.size(); ++i) {
    if (g_handles[i].kind == 0) {
      g_handles[i] = HandleEntry{address, bytes, kind};
      return static_cast<std::uint32_t>(i + 1);
    }
  }
  g_handles.push_back(HandleEntry{address, bytes, kind});
  return static_cast<std::uint32_t>(g_handles.size());
}

void* cat_handle_get(std::uint32_t handle, CatHandleKind kind, std::int32_t* bytes) {
  if (handle == 0 || handle > g_handles.size()) return nullptr;
  const HandleEntry& e = g_handles[handle - 1];
  // The kind must match as well, so a handle to one sort of object cannot be read as another; a
  // free entry has kind 0.
  if (e.kind != kind) return nullptr;
  if (bytes) *bytes = e.bytes;
  return e.address;
}

// Ownership passes to the caller, and the entry becomes free for the next put.
void* cat_handle_take(std::uint32_t handle, CatHandleKind kind) {
  void* p = cat_handle_get(handle, kind);
  if (p) g_handles[handle - 1] = HandleEntry{};
  return p;
}

int cat_handle_live() {
  return static_cast<int>(std::count_if(g_handles.begin(), g_handles.end(), [](const HandleEntry& e) { return e.kind; }));
}

namespace {

// Frees an answer array with the slot's allocator.
void free_answer_array(void* p, int slot) {
  if (slot < 0 || obdb_slot_served(slot))
    OrdelTaskMemFree(p);
  else if (p)
    VFree(p);
}

// The three arrays of a list answer, taken out of the table; the count and
// every offset and length checked against the arrays' sizes.
bool take_arrays(DB_PARAM_BLOCK* b, int slot, std::int32_t* count, std::int32_t** offsets, std::int32_t** lengths,
                 char** text) {
  double h[3] = {};
  std::int32_t n = 0;
  if (!answer_int(b, 2002, &n) || !answer_num(b, 2004, &h[0]) || !answer_num(b, 2005, &h[1]) ||
      !answer_num(b, 2006, &h[2]))
    return false;
  std::uint32_t handle[3];
  for (int k = 0; k < 3; ++k) {
    // Written as a negated range so that NaN fails too; it also keeps the cast below within range.
    if (!(h[k] >= 1 && h[k] <= 2147483647.0)) return false;
    handle[k] = static_cast<std::uint32_t>(h[k]);
  }
  std::int32_t bytes[3] = {};
  // All three are checked before one is taken, so a bad handle leaves the others in the table.
  for (int k = 0; k < 3; ++k)
    if (!cat_handle_get(handle[k], CAT_H_ARRAY, &bytes[k])) return false;
  // Each handle is taken once: one given for two arrays takes nothing twice.
  const bool distinct = handle[0] != handle[1] && handle[0] != handle[2] && handle[1] != handle[2];
  void* p[3] = {};
  // With a repeated handle the second take gives null, and the distinct test then fails the list;
  // each array is thus freed at most once.
  for (int k = 0; k < 3; ++k) p[k] = cat_handle_take(handle[k], CAT_H_ARRAY);
  auto* off = static_cast<std::int32_t*>(p[0]);
  auto* len = static_cast<std::int32_t*>(p[1]);
  // The products and sums are made in 64 bits, as a large count times 4 or an offset plus a length
  // could overflow 32 and slip past the comparison.
  bool ok = distinct && n >= 0 && static_cast<std::int64_t>(n) * 4 <= bytes[0] &&
            static_cast<std::int64_t>(n) * 4 <= bytes[1];
  for (std::int32_t i = 0; ok && i < n; ++i)
    ok = off[i] >= 0 && len[i] >= 0 && static_cast<std::int64_t>(off[i]) + len[i] <= bytes[2];
  if (!ok) {
    for (void* q : p) free_answer_array(q, slot);
    return false;
  }
  *count = n;
  *offsets = off;
  *lengths = len;
  *text = static_cast<char*>(p[2]);
  return true;
}

}  // namespace

// Copies the names into strings and frees the arrays, so *out owns its content. On failure *out is
// left unchanged; a mark missing from the answer is 0.
int DbBridgeTakeNameList(DB_PARAM_BLOCK* b, int slot, DB_NAME_LIST* out) {
  std::int32_t n = 0, *off = nullptr, *len = nullptr;
  char* text = nullptr;
  if (!take_arrays(b, slot, &n, &off, &len, &text)) return 0;
  out->names.clear();
  for (std::int32_t i = 0; i < n; ++i) out->names.emplace_back(text + off[i], static_cast<std::size_t>(len[i]));
  for (int k = 0; k < 4; ++k) {
    out->marks[k] = 0;
    answer_int(b, 2007 + k, &out->marks[k]);
  }
  free_answer_array(off, slot);
  free_answer_array(len, slot);
  free_answer_array(text, slot);
  return 1;
}

// Hands the arrays over without copying them. The list must go back through DbBridgeFreeAnswer()
// with the same slot, since its arrays use the slot's allocator while the list itself uses the
// module's.
DB_LIST_ANSWER* DbBridgeTakeListAnswer(DB_PARAM_BLOCK* b, int slot) {
  std::int32_t n = 0, *off = nullptr, *len = nullptr;
  char* text = nullptr;
  if (!take_arrays(b, slot, &n, &off, &len, &text)) return nullptr;
  auto* list = static_cast<DB_LIST_ANSWER*>(VMalloc(sizeof(DB_LIST_ANSWER)));
  *list = DB_LIST_ANSWER{n, off, len, text, 0, {}};
  // The sum of the lengths, 5 for "ab" and "cde"; it can differ from the text array's size.
  for (std::int32_t i = 0; i < n; ++i) list->names_length += len[i];
  for (int k = 0; k < 4; ++k) answer_int(b, 2007 + k, &list->marks[k]);
  return list;
}

int DbBridgeFreeAnswer(DB_LIST_ANSWER** list, int slot) {
  if (!list || !*list) return 0;
  free_answer_array((*list)->offsets, slot);
  free_answer_array((*list)->lengths, slot);
  free_answer_array((*list)->text, slot);
  mem_free_null(list);
  return 1;
}

ORDEL_EXPORT void* OrdelTaskMemAlloc(std::size_t bytes) {
  // A request for 0 bytes still gets a block, so null means failure alone. The memory is zeroed.
  void* p = std::calloc(1, bytes ? bytes : 1);
  if (p) ++g_task_allocs;
  return p;
}

ORDEL_EXPORT void OrdelTaskMemFree(void* block) {
  // Null is ignored before counting, so allocations minus frees gives the blocks still held.
  if (!block) return;
  ++g_task_frees;
  std::free(block);
}

// The two counters are loaded one after the other, so the pair is not a single snapshot while
// other threads allocate.
TASK_MEM_COUNTS task_mem_counts() { return TASK_MEM_COUNTS{g_task_allocs.load(), g_task_frees.load()}; }
