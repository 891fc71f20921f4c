/*
 * Manages the memory and order of the parametric-object engine's lists. The tables in the shared
 * tobj_tables are released through one template that frees an entry's blocks before the table
 * itself, while the text list lives in a separate store with its own begin and finish calls. The
 * comparison functions define the sort orders that binary searches depend on, so a table must be
 * sorted and searched with the same one. The copy helpers hand out malloc'd blocks that the caller
 * frees.
 */
#include "furniture/util/engine_tables.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/text/textutil.h"
#include "furniture/tobj/tobj_state.h"

TOBJ_ENGINE_TABLES tobj_tables{};

namespace {

char* engine_text_copy(const char* text) {
  if (!text || !*text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* out = static_cast<char*>(std::malloc(n));
  if (out) std::memcpy(out, text, n);
  return out;
}

// Gives -1, 0 or 1. The subtraction is done in 64 bits because a 32-bit one can overflow: for
// -2147483648 and 1 the result here is -1, as it should be for the smaller word.
int word_difference(std::int32_t a, std::int32_t b) {
  // Differences of signed words, as the table's order was made with.
  return static_cast<int>(static_cast<std::int64_t>(a) - b > 0) - static_cast<int>(static_cast<std::int64_t>(a) - b < 0);
}

// Frees every entry with `entry_free` and the table as asked.
template <typename Entry, typename FreeFn>
void engine_table_free(BARR** table, int destroy, FreeFn entry_free) {
  // A table that was never made, or was already destroyed, is left alone, so a repeated call does
  // nothing.
  if (!*table) return;
  for (std::int32_t i = 0; i < (*table)->count; ++i) entry_free(static_cast<Entry*>(barr_at(*table, i)));
  // Read before the free, so that a kept table can be set up again with the same element size.
  const int size = (*table)->element_size;
  barr_free(*table);
  if (destroy) {
    delete *table;
    *table = nullptr;
  } else {
    barr_init(*table, size);
  }
}

}  // namespace

void TObjObjectNamesFree(int destroy) {
  engine_table_free<TOBJ_NAME_ENTRY>(&tobj_tables.object_names, destroy, [](TOBJ_NAME_ENTRY* e) {
    std::free(e->name);
    std::free(e->block2);
    std::free(e->block3);
  });
}

void TObjTextListFree(int destroy) {
  tobj_stored_free();
  if (!destroy) {
    // Beginning and finishing with nothing added between leaves an empty store in place of the
    // freed one.
    tobj_stored_begin();
    tobj_stored_finish();
  }
}

void TObjFavouritesFree(int destroy) {
  engine_table_free<TOBJ_FAVOURITE_ENTRY>(&tobj_tables.favourites, destroy, [](TOBJ_FAVOURITE_ENTRY* e) {
    std::free(e->block);
    if (e->keys)
      for (std::int32_t k = 0; k < e->key_count; ++k) std::free(e->keys[k]);
    std::free(e->keys);
    std::free(e->block2);
  });
}

void TObjCompositionFree(int destroy) {
  // These entries are four plain words and own no blocks, so there is nothing to free per entry.
  engine_table_free<TOBJ_COMPOSITION_ENTRY>(&tobj_tables.composition, destroy, [](TOBJ_COMPOSITION_ENTRY*) {});
}

void TObjInParamsFree() {
  TOBJ_IN_PARAMS* p = tobj_tables.in_params;
  if (!p) return;
  for (int g = 0; g < 2; ++g) {
    for (int a = 0; a < 3; ++a) {
      // Array 1 holds the types as plain 32-bit words, not pointers, so only arrays 0 and 2 have
      // their elements freed one by one.
      if (p->arrays[g][a] && a != 1)
        for (std::int32_t i = 0; i < p->count[g]; ++i) std::free(p->arrays[g][a][i]);
      std::free(p->arrays[g][a]);
    }
    std::free(p->types[g]);
  }
  delete p;
  tobj_tables.in_params = nullptr;
}

int TObjTextListContains(int group, double value) {
  // A value outside the 32-bit range is no number of the list.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return 0;
  // The check above keeps the cast within range. 3.9 looks for 3, and -0.5 looks for 0.
  const auto wanted = static_cast<std::int32_t>(std::trunc(value));
  int count = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  if (!TObjGetStoredParams(group, &count, &values, &texts)) return 0;
  int found = 0;
  // The loop runs on after a match because it also frees the texts, which belong to this function
  // once the fetch succeeds.
  for (int i = 0; i < count; ++i) {
    found |= values[i] == wanted;
    std::free(texts[i]);
  }
  std::free(texts);
  std::free(values);
  return found;
}

int TObjCompareTextEntries(const void* a, const void* b) {
  const auto* x = static_cast<const TOBJ_TEXT_ENTRY*>(a);
  const auto* y = static_cast<const TOBJ_TEXT_ENTRY*>(b);
  return x->group != y->group ? word_difference(x->group, y->group) : word_difference(x->number, y->number);
}

// The parameter decides only between equal object ids: (5, 9) comes before (6, 1).
int TObjCompareStoredEntries(const void* a, const void* b) {
  const auto* x = static_cast<const TOBJ_STORED_ENTRY*>(a);
  const auto* y = static_cast<const TOBJ_STORED_ENTRY*>(b);
  return x->object_id != y->object_id ? word_difference(x->object_id, y->object_id)
                                      : word_difference(x->parameter, y->parameter);
}

int TObjCompareKeyNames(const void* a, const void* b) {
  const auto* x = static_cast<const TOBJ_KEY_NAME_ENTRY*>(a);
  const auto* y = static_cast<const TOBJ_KEY_NAME_ENTRY*>(b);
  // A missing name sorts as an empty one.
  return text_cmp_nocase(x->name ? x->name : "", y->name ? y->name : "");
}

int TObjCompareComposition(const void* a, const void* b) {
  const auto* x = static_cast<const TOBJ_COMPOSITION_ENTRY*>(a);
  const auto* y = static_cast<const TOBJ_COMPOSITION_ENTRY*>(b);
  // The second and third words play no part in the order.
  return x->words[0] != y->words[0] ? word_difference(x->words[0], y->words[0])
                                    : word_difference(x->words[3], y->words[3]);
}

void CopyTypedValues(void** out, void* const* values, const std::int32_t* types, int n) {
  for (int i = 0; i < n; ++i) {
    out[i] = nullptr;
    if (!values[i]) continue;
    // Types 4 to 6 are copied up to their terminator; for the others the value must point to at
    // least eight readable bytes. A failed allocation leaves null in the slot.
    if (types[i] >= 4 && types[i] <= 6) {
      out[i] = engine_text_copy(static_cast<const char*>(values[i]));
    } else if (auto* d = static_cast<double*>(std::malloc(sizeof(double)))) {
      std::memcpy(d, values[i], sizeof(double));
      out[i] = d;
    }
  }
}

void CopyStringArray(char** out, char* const* texts, int n) {
  for (int i = 0; i < n; ++i) out[i] = engine_text_copy(texts ? texts[i] : nullptr);
}
