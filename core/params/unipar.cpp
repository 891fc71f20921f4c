/*
 * Finds, fills and archives records of four integer keys and one value, and codes the element
 * count of the array's archive form. The getters of both block types share find_code, which scans
 * the array of the wanted value type; a miss becomes a zero value and the answer 0. On the archive
 * side OCArray::Serialize calls a count function first, then one item function per element. The
 * functions for defaults walk a list of number records and hand the matching ones to the services
 * of the module.
 */
#include "core/params/unipar.h"

#include <algorithm>
#include <cstring>

#include "core/app/seams.h"
#include "core/text/helpers.h"

namespace {

// Stops at the first failed write, so a failure may leave some of the keys in the stream.
int write_keys(BFS* s, std::int32_t k1, std::int32_t k2, std::int32_t k3, std::int32_t code) {
  const std::int32_t keys[4] = {k1, k2, k3, code};
  for (std::int32_t k : keys)
    if (!bfs_write(s, 4, &k)) return 0;
  return 1;
}

// On a failure the earlier keys are already overwritten; Serialize reads into a separate vector
// and so keeps its own array intact.
template <class R>
int read_keys(BFS* s, R& r) {
  return bfs_read_exact(s, 4, &r.Key1) && bfs_read_exact(s, 4, &r.Key2) && bfs_read_exact(s, 4, &r.Key3) &&
         bfs_read_exact(s, 4, &r.ParCode);
}

template <class R>
void set_keys(R* r, int key1, int key2, int key3, int code) {
  r->Key1 = key1;
  r->Key2 = key2;
  r->Key3 = key3;
  r->ParCode = code;
}

// The first record of the code, or null.
template <class R>
const R* find_code(const R* records, std::int32_t count, int code) {
  // A null array counts as empty whatever the count says.
  for (std::int32_t i = 0; records && i < count; ++i)
    if (records[i].ParCode == code) return &records[i];
  return nullptr;
}



template <class Block>
int get_number(const Block* block, int code, double* out) {
  const _NumUniPar* r = find_code(block->nums, block->num_count, code);
  *out = r ? r->Value : 0;
  return r ? 1 : 0;
}

// The number cut toward zero; 0 when no 32-bit integer holds it.
template <class Block>
int get_integer(const Block* block, int code, std::int32_t* out) {
  double value = 0;
  const int found = get_number(block, code, &value);
  *out = 0;
  // A number that does not fit leaves out alone, hence the 0 set before. The answer tells only
  // whether the record exists: 3e9 gives 0 in out but 1 back.
  unipar_whole(value, out);
  return found;
}

template <class Block>
int get_oid(const Block* block, int code, OID* out) {
  const _OidUniPar* r = find_code(block->oids, block->oid_count, code);
  if (r)
    *out = r->Oid;
  else
    std::memset(out, 0, sizeof *out);
  return r ? 1 : 0;
}

template <class Block>
int find_text(const Block* block, int code, std::string& out) {
  const _StrUniPar* r = find_code(block->strs, block->str_count, code);
  // strnlen keeps the read inside the field even if all 256 bytes are used without a terminator.
  out = r ? std::string(r->Text, strnlen(r->Text, sizeof r->Text)) : std::string();
  return r ? 1 : 0;
}

// The room's or the module's defaults from the list's records of (key1, 1).
void apply_defaults(const OCArray<_NumUniPar>* list, void* options, int key1, void (*reset)(void*),
                    void (*set)(void*, int, double), void (*mapping)(void*, const OCArray<_NumUniPar>*)) {
  if (!list) {
    if (reset) reset(options);
    return;
  }
  // Records go out in list order, so of two with the same ParCode the later one is set last,
  // whereas the getters take the first.
  if (set)
    for (const _NumUniPar& r : *list)
      if (r.Key1 == key1 && r.Key2 == 1) set(options, r.ParCode, r.Value);
  // The mapping step gets the whole list, not just the records picked above, and runs after them.
  if (mapping) mapping(options, list);
}

}  // namespace

// 65534 goes out as the bytes FE FF. 65535 already takes six, FF FF and then FF FF 00 00, because
// a plain 0xFFFF would read back as the escape.
int ocarray_write_count(BFS* stream, std::uint32_t count) {
  if (count < 0xFFFF) {
    const auto word = static_cast<std::uint16_t>(count);
    return bfs_write(stream, 2, &word);
  }
  const std::uint16_t escape = 0xFFFF;
  return bfs_write(stream, 2, &escape) && bfs_write(stream, 4, &count) ? 1 : 0;
}

int ocarray_read_count(BFS* stream, std::uint32_t* count) {
  std::uint16_t word = 0;
  if (!bfs_read_exact(stream, 2, &word)) return 0;
  if (word != 0xFFFF) {
    *count = word;
    return 1;
  }
  return bfs_read_exact(stream, 4, count);
}

// Four keys of 4 bytes and a double of 8. Serialize divides the bytes left by this size, so with
// 47 left a count of 2 is refused before anything is allocated; the size must match what the write
// and read functions move.
std::uint32_t ocarray_item_bytes(const _NumUniPar*) { return 24; }
std::uint32_t ocarray_item_bytes(const _StrUniPar*) { return 272; }
// 16 bytes of keys, 16 of GUID (4 + 2 + 2 + 8) and 4 of kind.
std::uint32_t ocarray_item_bytes(const _OidUniPar*) { return 36; }

int ocarray_item_write(BFS* s, const _NumUniPar& r) {
  return write_keys(s, r.Key1, r.Key2, r.Key3, r.ParCode) && bfs_write(s, 8, &r.Value) ? 1 : 0;
}

int ocarray_item_write(BFS* s, const _StrUniPar& r) {
  // The zeroed copy keeps leftovers behind the terminator out of the archive, and the limit of 255
  // leaves the last byte zero.
  char text[sizeof r.Text] = {};
  std::memcpy(text, r.Text, strnlen(r.Text, UNIPAR_TEXT_MAX));
  return write_keys(s, r.Key1, r.Key2, r.Key3, r.ParCode) && bfs_write(s, sizeof text, text) ? 1 : 0;
}

int ocarray_item_write(BFS* s, const _OidUniPar& r) {
  const GUID& g = r.Oid.guid;
  return write_keys(s, r.Key1, r.Key2, r.Key3, r.ParCode) && bfs_write(s, 4, &g.Data1) && bfs_write(s, 2, &g.Data2) &&
                 bfs_write(s, 2, &g.Data3) && bfs_write(s, 8, g.Data4) && bfs_write(s, 4, &r.Oid.kind)
             ? 1
             : 0;
}

int ocarray_item_read(BFS* s, _NumUniPar& r) { return read_keys(s, r) && bfs_read_exact(s, 8, &r.Value) ? 1 : 0; }

int ocarray_item_read(BFS* s, _StrUniPar& r) {
  if (!read_keys(s, r) || !bfs_read_exact(s, sizeof r.Text, r.Text)) return 0;
  // The stored bytes may fill the whole field, so the last one is forced to be a terminator.
  r.Text[UNIPAR_TEXT_MAX] = '\0';
  return 1;
}

int ocarray_item_read(BFS* s, _OidUniPar& r) {
  GUID& g = r.Oid.guid;
  return read_keys(s, r) && bfs_read_exact(s, 4, &g.Data1) && bfs_read_exact(s, 2, &g.Data2) &&
                 bfs_read_exact(s, 2, &g.Data3) && bfs_read_exact(s, 8, g.Data4) &&
                 bfs_read_exact(s, 4, &r.Oid.kind)
             ? 1
             : 0;
}

void unipar_num_init(_NumUniPar* record, int key1, int key2, int key3, int code, double value) {
  set_keys(record, key1, key2, key3, code);
  record->Value = value;
}

void unipar_str_init(_StrUniPar* record, int key1, int key2, int key3, int code, const char* text, int n) {
  set_keys(record, key1, key2, key3, code);
  // 0 and 300 become 255 here; -5 passes and is raised to 0 in the call below.
  if (n == 0 || n > UNIPAR_TEXT_MAX) n = UNIPAR_TEXT_MAX;
  text_copy_limited(record->Text, text ? text : "", std::max(n, 0), 0);
}

void unipar_oid_init(_OidUniPar* record, int key1, int key2, int key3, int code, const OID* id) {
  set_keys(record, key1, key2, key3, code);
  record->Oid = *id;
}

int unipar_get_num(const UNIPAR_CALL_BLOCK* block, int code, double* out) { return get_number(block, code, out); }

int unipar_whole(double value, std::int32_t* out) {
  // The bounds lie one past the integer limits because the cast cuts toward zero: -2147483648.5
  // still becomes -2147483648. NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  *out = static_cast<std::int32_t>(value);
  return 1;
}

int unipar_get_int(const UNIPAR_CALL_BLOCK* block, int code, std::int32_t* out) {
  return get_integer(block, code, out);
}

int unipar_get_text(const UNIPAR_CALL_BLOCK* block, int code, char* buffer, int size) {
  const _StrUniPar* r = find_code(block->strs, block->str_count, code);
  // Sizes 20 and -19 both give room for 19 characters. Size 0 gives -1, and the next line then
  // returns with the buffer untouched.
  const int room = size < 0 ? -size : size - 1;  // characters the buffer takes
  if (room < 0) return r ? 1 : 0;
  text_copy_limited(buffer, r ? r->Text : "", std::min(room, UNIPAR_TEXT_MAX), 0);
  return r ? 1 : 0;
}

int unipar_get_str_obj(const UNIPAR_CALL_BLOCK* block, int code, OID* out) { return get_oid(block, code, out); }

int unipar_find_oid(const UNIPAR_CALL_BLOCK* block, int code) {
  const _OidUniPar* r = find_code(block->oids, block->oid_count, code);
  // find_code points into the block's array, so the distance from its start is the index.
  return r ? static_cast<int>(r - block->oids) : -1;
}

int unipar_find_text(const UNIPAR_CALL_BLOCK* block, int code, std::string& out) { return find_text(block, code, out); }

int unipar_get_double(const UNIPAR_BRIDGE_BLOCK* block, int code, double* out) { return get_number(block, code, out); }

int unipar_get_int2(const UNIPAR_BRIDGE_BLOCK* block, int code, std::int32_t* out) {
  return get_integer(block, code, out);
}

int unipar_get_text2(const UNIPAR_BRIDGE_BLOCK* block, int code, char* buffer, int n) {
  const _StrUniPar* r = find_code(block->strs, block->str_count, code);
  if (n < 0) {
    // A raw copy: -10 copies ten bytes and adds no terminator, and -300 is held to the 256 bytes
    // of the field.
    const int bytes = std::min(-n, UNIPAR_TEXT_MAX + 1);
    if (r)
      std::memcpy(buffer, r->Text, static_cast<std::size_t>(bytes));
    else
      std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return r ? 1 : 0;
  }
  text_copy_limited(buffer, r ? r->Text : "", n == 0 ? UNIPAR_TEXT_MAX : std::min(n, UNIPAR_TEXT_MAX), 0);
  return r ? 1 : 0;
}

int unipar_get_str_typed(const UNIPAR_BRIDGE_BLOCK* block, int code, OID* out) { return get_oid(block, code, out); }

int unipar_find_text2(const UNIPAR_BRIDGE_BLOCK* block, int code, std::string& out) {
  return find_text(block, code, out);
}

void unipar_apply_defaults1(const OCArray<_NumUniPar>* list, void* options) {
  const MODULE_DEFAULTS_SERVICES& m = module_defaults_services;
  apply_defaults(list, options, 1, m.room_defaults_reset, m.room_defaults_set, m.mapping_apply1);
}

void unipar_apply_defaults2(const OCArray<_NumUniPar>* list, void* options) {
  const MODULE_DEFAULTS_SERVICES& m = module_defaults_services;
  apply_defaults(list, options, 2, m.module_defaults2_reset, m.module_defaults2_set, m.mapping_apply2);
}
