// The parametric-object engine's lists that the module frees, searches and
// orders: the object names, the favourites, the composition table and the
// input-parameter record (kept here), the text list (the engine's store of
// the user types' value lists), and the comparisons of its sorted tables.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

// Entries as the tables hold them. Blocks and texts are std::malloc'd and
// owned by their entry.
struct TOBJ_TEXT_ENTRY {  // ordered by (group, number)
  std::int32_t group;
  std::int32_t number;
  char* text;
};
struct TOBJ_NAME_ENTRY {
  std::int32_t object_id;
  char* name;
  void* block2;
  void* block3;
};
struct TOBJ_FAVOURITE_ENTRY {
  std::int32_t key_count;
  void* block;
  char** keys;  // key_count texts
  void* block2;
};
struct TOBJ_COMPOSITION_ENTRY {  // ordered by (first, fourth)
  std::int32_t words[4];
};
struct TOBJ_STORED_ENTRY {  // ordered by (object id, parameter number)
  std::int32_t object_id;
  std::int32_t parameter;
  double value;
};
struct TOBJ_KEY_NAME_ENTRY {  // ordered by name, letter case aside
  char* name;
  std::int32_t key;
};
// Two groups of parallel parameter arrays (names, types, values as the
// engine's parameter tables hold them).
struct TOBJ_IN_PARAMS {
  std::int32_t count[2];
  void** arrays[2][3];  // names (texts), types (32-bit words), values (cells)
  std::int32_t* types[2];
};

struct TOBJ_ENGINE_TABLES {
  BARR* object_names;   // TOBJ_NAME_ENTRY
  BARR* favourites;     // TOBJ_FAVOURITE_ENTRY
  BARR* composition;    // TOBJ_COMPOSITION_ENTRY
  TOBJ_IN_PARAMS* in_params;
};
extern TOBJ_ENGINE_TABLES tobj_tables;

// Each frees the owned blocks of its entries; with destroy the table goes
// too (null), else it stays, empty.
void TObjObjectNamesFree(int destroy);
void TObjTextListFree(int destroy);
void TObjFavouritesFree(int destroy);
void TObjCompositionFree(int destroy);
// The record's arrays and the record; nothing when there is none.
void TObjInParamsFree();

// 1 when the text list holds the number of the group that is the value cut
// toward zero; 0 when not, for a value no number can be, or without a list.
int TObjTextListContains(int group, double value);

// Comparisons for barr_bsearch and barr_sort (the differences of signed words).
int TObjCompareTextEntries(const void* a, const void* b);
int TObjCompareStoredEntries(const void* a, const void* b);
int TObjCompareKeyNames(const void* a, const void* b);
int TObjCompareComposition(const void* a, const void* b);

// out[i]: null for a null value; a new copy of a text (types 4 to 6; null for
// an empty text); a new double for the other types. Freed with std::free.
void CopyTypedValues(void** out, void* const* values, const std::int32_t* types, int n);
// out[i]: a new copy of texts[i]; null for a missing or empty text.
void CopyStringArray(char** out, char* const* texts, int n);
