/*
 * Keeps the working memory of the parametric-object engine: a state block with the database, the
 * parameter tables and the calculation stack, and beside it module-wide stores for cached tables,
 * product rows, stored values, part items and dependences. The stores own malloc'd copies of their
 * texts and free them by element count. Stored values follow a fixed order of calls: begin, add,
 * finish, and only then can TObjGetStoredParams find them, since finish builds the index. Product
 * rows and that index stay sorted by their leading integer for binary search. The stack functions
 * need tobj_state_create to have run; tobj_state_release frees the block and empties the stores
 * except the dependences.
 */
#include "furniture/tobj/tobj_state.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "furniture/options/options_db.h"
#include "platform/text/numfmt.h"

TObjState* tobj_state = nullptr;
// Counts attempts: tobj_open raises it before opening, so a statement that fails is counted too.
std::int64_t tobj_statements_opened = 0;
BARR tobj_part_list{};

namespace {

// An element_size of 0 marks an array as not set up yet; the add functions initialise it on first
// use.
BARR g_cache{};
BARR g_products{};

struct StoredRow {
  std::int32_t key;
  std::int32_t value;
  char* text;
  std::int32_t order;
};
// One run of equal keys in g_stored: rows first to first + count - 1. The key must stay the first
// member, because compare_code reads the leading 32 bits of an element.
struct StoredIndex {
  std::int32_t key;
  std::int32_t first;
  std::int32_t count;
};
BARR g_stored{};
BARR g_stored_index{};
// Tells a store that was begun but is empty (a lookup succeeds with no values) from no store at
// all (a lookup returns 0).
bool g_stored_exists = false;

constexpr int kTypeRefused = 5806;
constexpr int kStackText = 5832;
constexpr int kStackTwice = 5973;
constexpr int kFlagsTexts = 5816;

// The copy comes from malloc, so its owner releases it with std::free. A null text stays null
// rather than becoming an empty one.
char* copy_text(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text);
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (out) std::memcpy(out, text, n + 1);
  return out;
}

// The count must be the one the array was filled with, so callers reset their count only after the
// last array is freed. Null elements do no harm, and the pointer is nulled so that a second call
// does nothing.
template <class T>
void free_owned(int count, T**& array) {
  if (!array) return;
  for (int i = 0; i < count; ++i) std::free(array[i]);
  std::free(array);
  array = nullptr;
}

template <class T>
void free_plain(T*& array) {
  std::free(array);
  array = nullptr;
}

// Reads a decimal 32-bit integer filling [begin, end) exactly.
bool read_int(const char* begin, const char* end, std::int32_t* out) {
  if (begin == end) return false;
  const std::string s(begin, end);
  // strtoll would skip leading blanks, so other characters are refused first. Misplaced signs such
  // as "5-" or "+-5" pass this test and are caught below, where the conversion stops before the
  // end.
  if (s.find_first_not_of("+-0123456789") != std::string::npos) return false;
  // strtoll sets errno on overflow but does not reset it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* stop = nullptr;
  const long long v = std::strtoll(s.c_str(), &stop, 10);
  if (errno != 0 || *stop != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// Compares the leading 32-bit integer of both sides, which lets a bare key be searched against a
// TObjProductRow or a StoredIndex. Comparing instead of subtracting avoids overflow between
// distant codes.
int compare_code(const void* a, const void* b) {
  const std::int32_t x = *static_cast<const std::int32_t*>(a), y = *static_cast<const std::int32_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// Decides how a cell is held: these types are a char text, the others a single double. Creating,
// copying and printing a cell must all use the same type, or the memory is read as the wrong kind.
bool tobj_type_is_text(int type) { return type == 4 || type == 5 || type == 6; }

// Refuses 2, 9 to 20, and everything below 1.
bool tobj_type_allowed(int type) { return type == 1 || (type >= 3 && type <= 8) || type >= 21; }

// Returns a malloc'd cell the caller owns, or null after a message for a refused type. A null text
// gives an empty text or 0.0.
void* tobj_cell_new(int type, const char* text) {
  if (!tobj_type_allowed(type)) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(kTypeRefused), type).c_str(), 0);
    return nullptr;
  }
  if (tobj_type_is_text(type)) return copy_text(text ? text : "");
  double* cell = static_cast<double*>(std::malloc(sizeof(double)));
  if (!cell) return nullptr;
  *cell = text ? std::strtod(text, nullptr) : 0.0;
  // Type 3 holds only 0 or 1, so "5" becomes 1.0.
  if (type == 3) *cell = *cell != 0.0 ? 1.0 : 0.0;
  return cell;
}

char* tobj_text_new(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// False for an empty result, without trying to move in it.
bool tobj_first(CADORecordset* rs) { return rs->GetRecordCount() > 0 && rs->MoveFirst(); }

// A null field gives 0, so callers cannot tell it from a stored 0.
long tobj_int_field(CADORecordset* rs, const char* name) {
  long v = 0;
  if (!rs->IsFieldNull(name)) rs->GetFieldValue(name, v);
  return v;
}

std::string tobj_text_field(CADORecordset* rs, const char* name) {
  std::string out;
  variant_to_text(out, rs->GetFieldAsStr(name));
  return out;
}

// Closes the recordset first so that one object can serve statement after statement. Before a
// state exists the options database is used. On failure the message shows the SQL and the result
// is 0.
int tobj_open(CADORecordset* rs, const char* sql) {
  ++tobj_statements_opened;
  rs->Close();
  if (rs->Open(tobj_state ? tobj_state->db : furn_options_db(), sql, 1)) return 1;
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(5861), sql).c_str(), 0);
  return 0;
}

void* tobj_cell_number(double value) {
  double* cell = static_cast<double*>(std::malloc(sizeof(double)));
  if (cell) *cell = value;
  return cell;
}

void* tobj_cell_copy(int type, const void* cell) {
  if (!cell) return nullptr;
  if (tobj_type_is_text(type)) return copy_text(static_cast<const char*>(cell));
  double* out = static_cast<double*>(std::malloc(sizeof(double)));
  if (out) *out = *static_cast<const double*>(cell);
  return out;
}

// Fifteen significant digits keep decimal input readable: 0.1 prints as "0.1" and 3.0 as "3". A
// missing cell gives an empty text, the same as an empty text cell.
std::string tobj_cell_text(int type, const void* cell) {
  if (!cell) return {};
  if (tobj_type_is_text(type)) return static_cast<const char*>(cell);
  return plat::c_format("%.15g", *static_cast<const double*>(cell));
}

// Takes the addresses of the array pointers so that each can be nulled after freeing. Missing
// arrays are skipped, and the one count applies to every array whose elements are owned.
void TObjFreeParamArrays(int count, void** arrays[TOBJ_TABLE_ARRAYS]) {
  for (int i = 0; i < TOBJ_TABLE_ARRAYS; ++i) {
    if (!arrays[i] || !*arrays[i]) continue;
    const int position = i + 1;
    // Positions count from 1 here: 1 to 4, 13 and 15 hold pointers to separately allocated
    // elements, the rest are plain blocks. An array of a new kind must be classed here, or its
    // elements leak or plain numbers are freed as pointers.
    const bool owned = (position >= 1 && position <= 4) || position == 13 || position == 15;
    if (owned) {
      void** elements = static_cast<void**>(*arrays[i]);
      for (int k = 0; k < count; ++k) std::free(elements[k]);
    }
    std::free(*arrays[i]);
    *arrays[i] = nullptr;
  }
}

// Frees what the table holds but not the table itself, since cached tables lie by value inside
// g_cache. The count is cleared last because freeing the elements needs it.
void tobj_table_free(TObjParamTable* table) {
  void** arrays[TOBJ_TABLE_ARRAYS];
  for (int i = 0; i < TOBJ_TABLE_ARRAYS; ++i) arrays[i] = &table->arrays[i];
  TObjFreeParamArrays(table->count, arrays);
  delete table->items;
  table->items = nullptr;
  table->count = 0;
}

// Returns 0 if a state already exists, leaving it untouched. The database and recordset are only
// borrowed; the release does not close or free them.
int tobj_state_create(CADODataBase* db, CADORecordset* rs) {
  if (tobj_state) return 0;
  // Zeroed memory gives null arrays, zero counts and an empty stack, which the free functions
  // accept even if nothing was ever loaded.
  tobj_state = static_cast<TObjState*>(std::calloc(1, sizeof(TObjState)));
  if (!tobj_state) return 0;
  tobj_state->db = db;
  tobj_state->rs = rs;
  return 1;
}

void tobj_state_release() {
  if (tobj_state) {
    // Must run while tobj_state is still set, as TObjFreeQueryTables returns at once without it.
    // It leaves the set parameters alone, so they are freed separately.
    TObjFreeQueryTables();
    tobj_set_params_free(&tobj_state->set);
    std::free(tobj_state);
    tobj_state = nullptr;
  }
  tobj_cache_clear();
  tobj_product_rows_free();
  tobj_stored_free();
  TObjClearPartList();
}

// Returns the first match from start on, or -1. Passing the last hit plus one continues the
// search; a negative start counts as 0 and null entries are skipped.
int TObjFindName(const char* name, char* const* texts, int count, int start) {
  if (!name || !texts) return -1;
  for (int i = start < 0 ? 0 : start; i < count; ++i)
    if (texts[i] && text_cmp_nocase(texts[i], name) == 0) return i;
  return -1;
}

void tobj_own_free(TObjOwnParams* own) {
  const int n = own->count;
  free_owned(n, own->names);
  free_owned(n, own->prompts);
  free_plain(own->types);
  free_owned(n, own->values);
  free_plain(own->flags);
  free_plain(own->levels);
  free_plain(own->dependence_ids);
  free_owned(n, own->dependence_names);
  free_plain(own->const_index);
  free_owned(n, own->conditions);
  free_plain(own->std_types);
  free_owned(n, own->std_values);
  free_plain(own->std_flags);
  own->count = 0;
}

void tobj_sub_free(TObjSubParams* sub) {
  const int n = sub->count;
  free_plain(sub->products);
  free_owned(n, sub->names);
  free_plain(sub->types);
  free_owned(n, sub->values);
  free_owned(n, sub->paths);
  sub->count = 0;
}

void tobj_set_params_free(TObjSetParams* set) {
  const int n = set->count;
  free_plain(set->products);
  free_owned(n, set->names);
  free_owned(n, set->prompts);
  free_plain(set->types);
  free_owned(n, set->values);
  free_plain(set->single);
  set->count = 0;
}

// Frees the tables of one query and the calculation stack. The current set's parameters stay, so
// they outlive the queries made under it.
void TObjFreeQueryTables() {
  if (!tobj_state) return;
  tobj_own_free(&tobj_state->own);
  tobj_sub_free(&tobj_state->sub);
  TObjClearCalcStack();
}

// Returns the index for tobj_cache_remove, or -1 with a null entry. A null key matches the first
// table of the kind whatever its key.
int TObjCacheFind(int kind, const int* key, TObjParamTable** entry) {
  for (std::int32_t i = 0; i < g_cache.count; ++i) {
    auto* t = static_cast<TObjParamTable*>(barr_at(&g_cache, i));
    if (t->kind == kind && (!key || t->key == *key)) {
      if (entry) *entry = t;
      return i;
    }
  }
  if (entry) *entry = nullptr;
  return -1;
}

// Copies the record but not the arrays it points to, so the cache takes them over and the caller
// must not free them afterwards.
TObjParamTable* tobj_cache_add(const TObjParamTable& table) {
  if (g_cache.element_size == 0 && !barr_init(&g_cache, static_cast<int>(sizeof(TObjParamTable)))) return nullptr;
  return static_cast<TObjParamTable*>(barr_push(&g_cache, &table));
}

void tobj_cache_remove(int index) {
  auto* t = static_cast<TObjParamTable*>(barr_at(&g_cache, index));
  if (!t) return;
  tobj_table_free(t);
  barr_delete_at(&g_cache, index);
}

int tobj_cache_count() { return g_cache.count; }

TObjParamTable* tobj_cache_at(int index) {
  return index >= 0 && index < g_cache.count ? static_cast<TObjParamTable*>(barr_at(&g_cache, index)) : nullptr;
}

void tobj_cache_clear() {
  for (std::int32_t i = 0; i < g_cache.count; ++i) tobj_table_free(static_cast<TObjParamTable*>(barr_at(&g_cache, i)));
  barr_free(&g_cache);
}

// Inserts a row or replaces the one with the same code, keeping g_products in ascending order with
// each code once, as tobj_product_row's binary search needs. The texts are copied, null as empty.
int tobj_product_rows_add(std::int32_t code, const char* name, const char* func, const char* draw,
                          std::int32_t level, std::int32_t count, std::int32_t no_edit) {
  if (g_products.element_size == 0 && !barr_init(&g_products, static_cast<int>(sizeof(TObjProductRow)))) return 0;
  TObjProductRow row{code, copy_text(name ? name : ""), copy_text(func ? func : ""), copy_text(draw ? draw : ""),
                     level, count, no_edit};
  // The first row not below the code; rows mostly come in code order, so
  // the end is tried first.
  std::int32_t at = g_products.count;
  const auto code_at = [](std::int32_t i) { return static_cast<TObjProductRow*>(barr_at(&g_products, i))->code; };
  if (at > 0 && code_at(at - 1) >= code) {
    std::int32_t lo = 0, hi = at - 1;
    // Finds the leftmost row whose code is not smaller. With codes 10, 20, 40 and a new 30: lo 0,
    // hi 2, mid 1 holds 20, so lo becomes 2 and the row goes before 40.
    while (lo < hi) {
      const std::int32_t mid = lo + (hi - lo) / 2;
      if (code_at(mid) < code) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
  }
  auto* same = static_cast<TObjProductRow*>(barr_at(&g_products, at));
  if (same && same->code == code) {
    // The replaced row's texts are freed before the new row overwrites the pointers to them.
    std::free(same->name);
    std::free(same->func);
    std::free(same->draw);
    *same = row;
    return 1;
  }
  if (at == g_products.count) return barr_append(&g_products, &row) ? 1 : 0;
  barr_insert_at(&g_products, at, &row);
  return 1;
}

const TObjProductRow* tobj_product_row(std::int32_t code) {
  if (g_products.count == 0) return nullptr;
  const std::int32_t at = barr_bsearch(&code, &g_products, compare_code);
  return at < 0 ? nullptr : static_cast<const TObjProductRow*>(barr_at(&g_products, at));
}

void tobj_product_rows_free() {
  for (std::int32_t i = 0; i < g_products.count; ++i) {
    auto* r = static_cast<TObjProductRow*>(barr_at(&g_products, i));
    std::free(r->name);
    std::free(r->func);
    std::free(r->draw);
  }
  barr_free(&g_products);
}

// Drops any earlier store, so values of two loads never mix.
void tobj_stored_begin() {
  tobj_stored_free();
  barr_init(&g_stored, static_cast<int>(sizeof(StoredRow)));
  barr_init(&g_stored_index, static_cast<int>(sizeof(StoredIndex)));
  g_stored_exists = true;
}

// The row becomes visible to lookups only when tobj_stored_finish next runs. If it cannot be
// appended, its text is freed here, as no store owns it.
int tobj_stored_add(std::int32_t key, std::int32_t value, const char* text, std::int32_t order) {
  if (!g_stored_exists) return 0;
  const StoredRow row{key, value, copy_text(text ? text : ""), order};
  if (!row.text || !barr_append(&g_stored, &row)) {
    std::free(row.text);
    return 0;
  }
  return 1;
}

// Groups the rows by key and rebuilds the index from nothing, so it may run again after more adds.
// Keys arriving as 7, 3, 7 become rows 3, 7, 7 with index entries (3, first 0, count 1) and (7,
// first 1, count 2).
int tobj_stored_finish() {
  if (!g_stored_exists) return 0;
  // Grouping keeps each key's rows in the order they came.
  std::vector<StoredRow> rows(static_cast<std::size_t>(g_stored.count));
  for (std::int32_t i = 0; i < g_stored.count; ++i) barr_get(&g_stored, i, &rows[static_cast<std::size_t>(i)]);
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) { return a.key < b.key; });
  // The text pointers now live in the vector and go back below, so the rows are dropped here
  // without freeing their texts.
  barr_truncate(&g_stored, 0);
  barr_truncate(&g_stored_index, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    barr_append(&g_stored, &rows[i]);
    if (i == 0 || rows[i].key != rows[i - 1].key) {
      const StoredIndex entry{rows[i].key, static_cast<std::int32_t>(i), 0};
      barr_append(&g_stored_index, &entry);
    }
    // The last index entry is always the one for the current key, because the rows are sorted.
    static_cast<StoredIndex*>(barr_at(&g_stored_index, g_stored_index.count - 1))->count++;
  }
  return 1;
}

void tobj_stored_free() {
  for (std::int32_t i = 0; i < g_stored.count; ++i) std::free(static_cast<StoredRow*>(barr_at(&g_stored, i))->text);
  barr_free(&g_stored);
  barr_free(&g_stored_index);
  g_stored_exists = false;
}

// Hands out copies sorted by order, then by text; the caller frees each text and both arrays.
// Returns 1 with a count of 0 for an unknown key, and 0 without a store or without memory.
int TObjGetStoredParams(int type, int* count, std::int32_t** values, char*** texts) {
  *count = 0;
  *values = nullptr;
  *texts = nullptr;
  if (!g_stored_exists) return 0;
  const std::int32_t key = type;
  const std::int32_t at = g_stored_index.count ? barr_bsearch(&key, &g_stored_index, compare_code) : -1;
  if (at < 0) return 1;
  const StoredIndex entry = *static_cast<const StoredIndex*>(barr_at(&g_stored_index, at));
  if (entry.count <= 0) return 1;
  const auto n = static_cast<std::size_t>(entry.count);
  auto* v = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  auto* t = static_cast<char**>(std::calloc(n, sizeof(char*)));
  std::vector<std::int32_t> orders(n);
  if (!v || !t) {
    std::free(v);
    std::free(t);
    return 0;
  }
  int taken = 0;
  for (std::int32_t i = entry.first; i < g_stored.count && taken < entry.count; ++i) {
    const auto* row = static_cast<const StoredRow*>(barr_at(&g_stored, i));
    if (row->key != key) break;
    int place = 0;
    // Insertion sort: the new row goes before the first one taken that has a higher order, or the
    // same order and a greater text. Rows (order 2, "b"), (1, "c"), (2, "a") come out as "c", "a",
    // "b". Full ties keep their arrival order.
    while (place < taken && !(orders[static_cast<std::size_t>(place)] > row->order ||
                              (orders[static_cast<std::size_t>(place)] == row->order &&
                               std::strcmp(t[place], row->text) > 0)))
      ++place;
    for (int k = taken; k > place; --k) {
      v[k] = v[k - 1];
      t[k] = t[k - 1];
      orders[static_cast<std::size_t>(k)] = orders[static_cast<std::size_t>(k - 1)];
    }
    v[place] = row->value;
    t[place] = copy_text(row->text);
    orders[static_cast<std::size_t>(place)] = row->order;
    ++taken;
  }
  *count = taken;
  *values = v;
  *texts = t;
  return 1;
}

// Puts the node on top without looking for duplicates; TObjCalcStackContains makes that check.
TObjCalcNode* tobj_stack_push(std::int32_t code, std::int32_t child, std::int32_t detail) {
  if (!tobj_state) return nullptr;
  auto* node = static_cast<TObjCalcNode*>(std::malloc(sizeof(TObjCalcNode)));
  if (!node) return nullptr;
  *node = TObjCalcNode{tobj_state->stack, code, child, detail};
  tobj_state->stack = node;
  return node;
}

void tobj_stack_pop() {
  if (!tobj_state || !tobj_state->stack) return;
  TObjCalcNode* top = tobj_state->stack;
  tobj_state->stack = top->next;
  std::free(top);
}

// Saves the next pointer as the new top before freeing each node, so the list is never read
// through freed memory.
void TObjClearCalcStack() {
  if (!tobj_state) return;
  while (TObjCalcNode* n = tobj_state->stack) {
    tobj_state->stack = n->next;
    std::free(n);
  }
}

// Despite the name, 1 means the code does not occur below the node, and a null node also gives 1.
// A repeated code shows a message and returns 0, which lets a caller stop an object from being
// calculated inside itself.
int TObjCalcStackContains(const TObjCalcNode* node) {
  if (!node) return 1;
  for (const TObjCalcNode* below = node->next; below; below = below->next) {
    if (below->code == node->code) {
      msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kStackTwice, 17), static_cast<int>(node->code)).c_str(), 0);
      return 0;
    }
  }
  return 1;
}

// Walks from the top down and puts each piece in front, so the text reads from the oldest node to
// the newest. Nodes (10, 0, 0) and then (20, 3, 1) give "10;20,3(1)", or "10;20,3" without
// details.
void TObjFormatCalcStack(std::string* out, bool leave_out_details) {
  out->clear();
  if (!tobj_state) return;
  for (const TObjCalcNode* n = tobj_state->stack; n; n = n->next) {
    std::string piece = n->child == 0 ? std::string() : std::string(";");
    if (n->code != 0) {
      piece += std::to_string(n->code);
      if (n->child != 0) {
        piece += "," + std::to_string(n->child);
        if (!leave_out_details) piece += "(" + std::to_string(n->detail) + ")";
      }
    }
    *out = piece + *out;
  }
}

// Replaces the stack with the one in the text, pushing segments left to right so that the last
// ends on top. The old stack is lost even when parsing fails.
int TObjParseCalcStack(const char* text) {
  if (!tobj_state) return 0;
  TObjClearCalcStack();
  const char* s = text ? text : "";
  const std::size_t length = std::strlen(s);
  std::size_t a = 0;
  // Clears the nodes already pushed, so a bad text leaves an empty stack and not half of one. The
  // message gives the position of the fault, counted from 0.
  auto fail = [&](std::size_t at) {
    TObjClearCalcStack();
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(kStackText), s, static_cast<int>(at)).c_str(), 0);
    return 0;
  };
  if (length == 0) return fail(0);
  while (a <= length) {
    const char* semi = std::strchr(s + a, ';');
    const std::size_t end = semi ? static_cast<std::size_t>(semi - s) : length;
    // An empty segment is refused: "10;;20" fails at position 3.
    if (end == a) return fail(a);
    const char* seg = s + a;
    const char* seg_end = s + end;
    const char* comma = static_cast<const char*>(std::memchr(seg, ',', static_cast<std::size_t>(seg_end - seg)));
    std::int32_t code = 0, child = 0, detail = 0;
    if (!read_int(seg, comma ? comma : seg_end, &code)) return fail(a);
    // For "20,3(1)" the code is 20, the child 3 and the detail 1. The closing bracket must end the
    // segment, and a child without a bracketed detail is refused. With nothing after the comma,
    // child and detail stay 0.
    if (comma && comma + 1 < seg_end) {
      const char* open = static_cast<const char*>(std::memchr(comma, '(', static_cast<std::size_t>(seg_end - comma)));
      const char* close = open ? static_cast<const char*>(std::memchr(open, ')', static_cast<std::size_t>(seg_end - open)))
                               : nullptr;
      if (!open || !close || close + 1 != seg_end || !read_int(comma + 1, open, &child) ||
          !read_int(open + 1, close, &detail))
        return fail(static_cast<std::size_t>(comma + 1 - s));
    }
    if (!tobj_stack_push(code, child, detail)) return fail(a);
    if (!semi) break;
    a = end + 1;
    if (a == length) return fail(a);  // a trailing ';' leaves an empty segment
  }
  return 1;
}

// Returns a static buffer that the next call overwrites, so the text must be used or copied first.
// The longest result is a semicolon, one source letter, P and D, as in ";SPD"; zero flags give an
// empty text.
const char* TObjFlagsText(int flags) {
  static char buffer[8];
  buffer[0] = '\0';
  if (flags == 0) return buffer;
  std::size_t n = 0;
  buffer[n++] = ';';
  switch (flags & TOBJ_FLAG_SOURCE) {
    case 0: break;  // a catalogue value: public or defaulted, from no source
    case TOBJ_FLAG_LOCAL: buffer[n++] = 'L'; break;
    case TOBJ_FLAG_ARTICLE: buffer[n++] = 'A'; break;
    case TOBJ_FLAG_SET: buffer[n++] = 'S'; break;
    default: msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kFlagsTexts, 2), flags).c_str(), 0); break;
  }
  if (flags & TOBJ_FLAG_PUBLIC) buffer[n++] = 'P';
  if (flags & TOBJ_FLAG_DEFAULT) buffer[n++] = 'D';
  buffer[n] = '\0';
  return buffer;
}

// Reads flag letters in either case after an optional leading semicolon and returns the position
// of the first character it did not take. ";SPD" returns 4, so a caller can tell whether the whole
// text was used. Letters add up, and their order does not matter.
int ParseParamFlags(const char* text, int* flags) {
  *flags = 0;
  if (!text) return 0;
  int at = text[0] == ';' ? 1 : 0;
  for (;; ++at) {
    switch (text[at]) {
      // Here continue belongs to the for loop, so it steps to the next character.
      case 'L': case 'l': *flags |= TOBJ_FLAG_LOCAL; continue;
      case 'A': case 'a': *flags |= TOBJ_FLAG_ARTICLE; continue;
      case 'S': case 's': *flags |= TOBJ_FLAG_SET; continue;
      case 'P': case 'p': *flags |= TOBJ_FLAG_PUBLIC; continue;
      case 'D': case 'd': *flags |= TOBJ_FLAG_DEFAULT; continue;
      default: return at;
    }
  }
}

// The list gets its own copies of the four texts; the item passed in stays the caller's. Absent
// texts stay null.
int tobj_part_list_add(const TObjPartItem& item) {
  if (tobj_part_list.element_size == 0 && !barr_init(&tobj_part_list, static_cast<int>(sizeof(TObjPartItem))))
    return 0;
  const TObjPartItem copy{item.flags,    copy_text(item.owner), copy_text(item.name),      item.type,
                          copy_text(item.value), item.std_type, copy_text(item.std_value), item.std_flags};
  return barr_append(&tobj_part_list, &copy) ? 1 : 0;
}

void TObjClearPartList() {
  for (std::int32_t i = 0; i < tobj_part_list.count; ++i) {
    auto* p = static_cast<TObjPartItem*>(barr_at(&tobj_part_list, i));
    std::free(p->owner);
    std::free(p->name);
    std::free(p->value);
    std::free(p->std_value);
  }
  barr_free(&tobj_part_list);
}

// Stored values are integers, so 3.0 can match and 3.5 never does. The loop runs on after a hit
// because it also frees every text.
int ParamStoreContains(int type, double number) {
  int count = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  if (!TObjGetStoredParams(type, &count, &values, &texts)) return 0;
  int found = 0;
  for (int i = 0; i < count; ++i) {
    found |= static_cast<double>(values[i]) == number;
    std::free(texts[i]);
  }
  std::free(texts);
  std::free(values);
  return found;
}

// Prints the calculation stack as it stands, so it has to be called before the stack is popped or
// cleared.
void tobj_show_failure(const char* first) {
  if (first) msg_show(13001, first, 0);
  msg_show(13001, txt_res_field(5966, 2), 0);
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  msg_show(13001, stack.c_str(), 0);
}

namespace {

struct TObjDependenceEntry {
  std::int32_t id, value, type;
};
// Sorted by id, then value.
std::vector<TObjDependenceEntry> g_tobj_dependences;

}  // namespace

int tobj_dependence_add(std::int32_t dependence_id, std::int32_t value, std::int32_t type) {
  const auto at = std::lower_bound(g_tobj_dependences.begin(), g_tobj_dependences.end(), dependence_id,
                                   [value](const TObjDependenceEntry& e, std::int32_t id) {
                                     // The search key carries only the id, so the value comes in
                                     // through the capture. With (4, 1) and (4, 3) present, (4, 2)
                                     // lands between them. An existing pair only gets its type
                                     // replaced, so each pair occurs once.
                                     return e.id != id ? e.id < id : e.value < value;
                                   });
  if (at != g_tobj_dependences.end() && at->id == dependence_id && at->value == value) at->type = type;
  else g_tobj_dependences.insert(at, {dependence_id, value, type});
  return 1;
}

void tobj_dependence_clear() { g_tobj_dependences.clear(); }

// The type may be null when only the presence of the pair matters; it is left unchanged when the
// pair is not found.
int TObjDependenceLookup(std::int32_t dependence_id, std::int32_t value, std::int32_t* type) {
  for (const TObjDependenceEntry& e : g_tobj_dependences)
    if (e.id == dependence_id && e.value == value) {
      if (type) *type = e.type;
      return 1;
    }
  return 0;
}
