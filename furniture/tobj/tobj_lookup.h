// The parametric-object engine's lookup tables that macros query besides the
// object names and the text list (furniture/util/engine_tables.h): the object
// index, the key names, the stored values with their byte streams and the
// favourites. Each is kept in the order it is searched in; the loaders insert
// in that order. Main thread only; TObjEngineReset empties them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int TOBJ_KEY_NAME_MAX = 51;
constexpr int TOBJ_STORED_TEXT_MAX = 51;
constexpr int TOBJ_KIND_NUMBER = 5;     // a stored entry holding an f64
constexpr int TOBJ_KIND_NO_VALUES = 2;  // an object kind without stored values

struct TObjIndexEntry {
  std::int32_t object_id;
  std::int32_t base_id;
  std::int32_t kind;
};

// The key types of favourites: 1 a fitting number, 3, 7, 8 numbers that must
// match, 4, 5, 6 texts that must match.
struct TObjFavouriteKey {
  std::int32_t key_id;
  std::string name;
  std::int32_t type;
};

struct TObjFavourite {
  std::int32_t favourite_id;
  std::int32_t base_id;
  std::vector<TObjFavouriteKey> keys;
};

// Loaders: an entry of a key met again replaces the old one.
void tobj_index_add(std::int32_t object_id, std::int32_t base_id, std::int32_t kind);
void tobj_key_name_add(const char* name, std::int32_t key_id);
void tobj_stored_values_add(std::int32_t object_id, std::int32_t parameter, std::vector<std::uint8_t> stream);
// Appends to the module's object names (made on first use).
void tobj_object_name_add(std::int32_t object_id, const char* name);
void tobj_favourite_add(const TObjFavourite& favourite);

// Stream builders: one entry each, in ascending key order; the stream ends
// with tobj_stream_end (a key id of 0).
void tobj_stream_number(std::vector<std::uint8_t>* stream, std::int32_t key, double value);
void tobj_stream_text(std::vector<std::uint8_t>* stream, std::int32_t key, std::uint8_t kind, const std::string& text);
void tobj_stream_end(std::vector<std::uint8_t>* stream);

// Lookups; null when absent.
const TObjIndexEntry* tobj_index_find(std::int32_t object_id);
// The key id of a name (without regard to case); 0 when unknown.
std::int32_t tobj_key_id(const char* name);
const char* tobj_object_name(std::int32_t object_id);
const TObjFavourite* tobj_favourite_find(std::int32_t favourite_id);
// The parameter numbers stored for a base object, ascending.
std::vector<std::int32_t> tobj_stored_parameters(std::int32_t base_id);
// Empties every table above.
void tobj_tables_free();

// Reads the stored value of (object, parameter, key): 1 with the kind and the
// number (kind 5) or the text (at most 51 characters); 0 when the stream
// ends, passes the key or does not exist; -1 after a message when the stream
// is damaged (a text length outside 1..51, or bytes missing).
int TObjReadStoredValue(std::int32_t object, std::int32_t parameter, std::int32_t key, int* kind, double* number,
                        std::string* text);
// The values of n keys (ascending) in one pass; 1 when all were found, 0 when
// one is missing, -1 for a damaged stream.
struct TObjStoredOut {
  int kind = 0;
  double number = 0;
  std::string text;
};
int TObjReadStoredValues(std::int32_t object, std::int32_t parameter, int n, const std::int32_t* keys,
                         TObjStoredOut* outs);
