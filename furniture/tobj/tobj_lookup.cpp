/*
 * Keeps the engine's lookup tables in memory and decodes the stored values. Four vectors stay
 * sorted by key: the loaders insert through insert_sorted, and most finders use a binary search,
 * so both sides must agree on the order. Object names are kept apart, in an appended array that is
 * scanned from the start. Stored values are byte streams that the tobj_stream functions write and
 * next_entry reads back, so a change of layout has to be made on both sides. All of it is shared
 * global state without locking.
 */
#include "furniture/tobj/tobj_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"
#include "furniture/util/engine_tables.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kDamagedStreamText = 37300;

struct StoredStream {
  std::int32_t object_id;
  std::int32_t parameter;
  std::vector<std::uint8_t> bytes;
};

struct KeyName {
  std::string name;
  std::int32_t key_id;
};

std::vector<TObjIndexEntry> g_index;         // by object id
std::vector<KeyName> g_keys;                 // by name without case
std::vector<StoredStream> g_stored;          // by object id, then parameter
std::vector<TObjFavourite> g_favourites;     // by favourite id

// Inserts in order, replacing an entry of the same key.
template <typename T, typename Less>
void insert_sorted(std::vector<T>* v, T entry, Less less) {
  // lower_bound gives the first entry not less than the new one, so it is the same key exactly
  // when the new one is not less either. With 10, 20, 30 in the table, 20 replaces and 25 goes in
  // before 30.
  auto at = std::lower_bound(v->begin(), v->end(), entry, less);
  if (at != v->end() && !less(entry, *at)) *at = std::move(entry);
  else v->insert(at, std::move(entry));
}

// Both the insertion and the search use this order, so names differing only in letter case are one
// key.
bool key_less(const KeyName& a, const KeyName& b) { return text_cmp_nocase(a.name.c_str(), b.name.c_str()) < 0; }
bool stored_less(const StoredStream& a, const StoredStream& b) {
  return a.object_id != b.object_id ? a.object_id < b.object_id : a.parameter < b.parameter;
}

const StoredStream* stored_find(std::int32_t object, std::int32_t parameter) {
  // The empty bytes do not matter, as the order looks only at object and parameter.
  const StoredStream probe{object, parameter, {}};
  auto at = std::lower_bound(g_stored.begin(), g_stored.end(), probe, stored_less);
  return at != g_stored.end() && !stored_less(probe, *at) ? &*at : nullptr;
}

void put_bytes(std::vector<std::uint8_t>* s, const void* data, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(data);
  s->insert(s->end(), b, b + n);
}
// Written lowest byte first whatever the machine: 258 becomes 2, 1, 0, 0. The unsigned cast keeps
// the shifts of negative values well defined.
void put_i32(std::vector<std::uint8_t>* s, std::int32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// A reader over one stream; every read checks that the bytes are there.
class StreamReader {
 public:
  // Holds a reference, so the vector must outlive the reader and stay unchanged while it is read.
  explicit StreamReader(const std::vector<std::uint8_t>& b) : b_(b) {}
  bool i32(std::int32_t* out) {
    // A failed read leaves the position where it was.
    if (at_ + 4 > b_.size()) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b_[at_ + i]) << (8 * i);
    *out = static_cast<std::int32_t>(v);
    at_ += 4;
    return true;
  }
  bool u8(std::uint8_t* out) {
    if (at_ >= b_.size()) return false;
    *out = b_[at_++];
    return true;
  }
  bool f64(double* out) {
    if (at_ + 8 > b_.size()) return false;
    // Copied bytewise because the number can start at any offset; unlike the integers, it is in
    // the machine's own byte order.
    std::memcpy(out, b_.data() + at_, 8);
    at_ += 8;
    return true;
  }
  bool text(std::size_t n, std::string* out) {
    if (at_ + n > b_.size()) return false;
    out->assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }

 private:
  const std::vector<std::uint8_t>& b_;
  std::size_t at_ = 0;
};

// kEnd is the regular close by key 0; bytes that run out before it count as kDamaged.
enum class Step { kEntry, kEnd, kDamaged };

// The next entry of the stream.
Step next_entry(StreamReader* r, std::int32_t* key, TObjStoredOut* out) {
  // An entry is a 4-byte key, a 1-byte kind and then either 8 bytes of number or a 4-byte length
  // with the text. A number thus takes 13 bytes, and the text "abc" takes 12.
  if (!r->i32(key)) return Step::kDamaged;
  if (*key == 0) return Step::kEnd;
  std::uint8_t kind = 0;
  if (!r->u8(&kind)) return Step::kDamaged;
  out->kind = kind;
  if (kind == TOBJ_KIND_NUMBER) return r->f64(&out->number) ? Step::kEntry : Step::kDamaged;
  std::int32_t length = 0;
  // Tested while still signed, so that a negative length cannot turn into a huge size in the cast
  // below.
  if (!r->i32(&length) || length < 1 || length > TOBJ_STORED_TEXT_MAX) return Step::kDamaged;
  return r->text(static_cast<std::size_t>(length), &out->text) ? Step::kEntry : Step::kDamaged;
}

// Catalogue data, not the program, is at fault: said, and the caller fails.
int damaged(std::int32_t object, std::int32_t parameter) {
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(kDamagedStreamText), object, parameter).c_str(), 0);
  return -1;
}

}  // namespace

void tobj_index_add(std::int32_t object_id, std::int32_t base_id, std::int32_t kind) {
  insert_sorted(&g_index, TObjIndexEntry{object_id, base_id, kind},
                [](const TObjIndexEntry& a, const TObjIndexEntry& b) { return a.object_id < b.object_id; });
}

void tobj_key_name_add(const char* name, std::int32_t key_id) {
  std::string n(name ? name : "");
  // Names that agree in their first 51 bytes share one entry, and the last one added gives the key
  // id.
  if (n.size() > TOBJ_KEY_NAME_MAX) n.resize(TOBJ_KEY_NAME_MAX);
  insert_sorted(&g_keys, KeyName{n, key_id}, key_less);
}

void tobj_stored_values_add(std::int32_t object_id, std::int32_t parameter, std::vector<std::uint8_t> stream) {
  insert_sorted(&g_stored, StoredStream{object_id, parameter, std::move(stream)}, stored_less);
}

// Appends without looking for the id, and tobj_object_name returns the first match, so an id added
// twice keeps its first name.
void tobj_object_name_add(std::int32_t object_id, const char* name) {
  if (!tobj_tables.object_names) {
    tobj_tables.object_names = new BARR{};
    barr_init(tobj_tables.object_names, static_cast<int>(sizeof(TOBJ_NAME_ENTRY)));
  }
  const std::size_t n = std::strlen(name ? name : "") + 1;
  TOBJ_NAME_ENTRY e{object_id, static_cast<char*>(std::malloc(n)), nullptr, nullptr};
  if (!e.name) return;
  std::memcpy(e.name, name ? name : "", n);
  // The array owns the copied name only once the append succeeds; otherwise it is released here.
  if (!barr_append(tobj_tables.object_names, &e)) std::free(e.name);
}

void tobj_favourite_add(const TObjFavourite& favourite) {
  insert_sorted(&g_favourites, favourite,
                [](const TObjFavourite& a, const TObjFavourite& b) { return a.favourite_id < b.favourite_id; });
}

// The key must not be 0, which the reader takes as the end of the stream.
void tobj_stream_number(std::vector<std::uint8_t>* stream, std::int32_t key, double value) {
  put_i32(stream, key);
  stream->push_back(TOBJ_KIND_NUMBER);
  put_bytes(stream, &value, 8);
}

// The reader accepts 1 to 51 bytes of text, and the kind must not be TOBJ_KIND_NUMBER, whose
// entries carry no length.
void tobj_stream_text(std::vector<std::uint8_t>* stream, std::int32_t key, std::uint8_t kind, const std::string& text) {
  put_i32(stream, key);
  stream->push_back(kind);
  put_i32(stream, static_cast<std::int32_t>(text.size()));
  put_bytes(stream, text.data(), text.size());
}

void tobj_stream_end(std::vector<std::uint8_t>* stream) { put_i32(stream, 0); }

// The pointer leads into the vector, so it holds only until the next tobj_index_add or
// tobj_tables_free.
const TObjIndexEntry* tobj_index_find(std::int32_t object_id) {
  auto at = std::lower_bound(g_index.begin(), g_index.end(), object_id,
                             [](const TObjIndexEntry& e, std::int32_t id) { return e.object_id < id; });
  return at != g_index.end() && at->object_id == object_id ? &*at : nullptr;
}

std::int32_t tobj_key_id(const char* name) {
  // Key 0 in the probe is only a filler, since names alone are compared.
  const KeyName probe{name ? name : "", 0};
  auto at = std::lower_bound(g_keys.begin(), g_keys.end(), probe, key_less);
  return at != g_keys.end() && !key_less(probe, *at) ? at->key_id : 0;
}

const char* tobj_object_name(std::int32_t object_id) {
  BARR* names = tobj_tables.object_names;
  for (std::int32_t i = 0; names && i < names->count; ++i) {
    const auto* e = static_cast<const TOBJ_NAME_ENTRY*>(barr_at(names, i));
    // An entry without a name gives an empty text, which keeps it apart from the null for an
    // unknown id.
    if (e->object_id == object_id) return e->name ? e->name : "";
  }
  return nullptr;
}

const TObjFavourite* tobj_favourite_find(std::int32_t favourite_id) {
  auto at = std::lower_bound(g_favourites.begin(), g_favourites.end(), favourite_id,
                             [](const TObjFavourite& e, std::int32_t id) { return e.favourite_id < id; });
  return at != g_favourites.end() && at->favourite_id == favourite_id ? &*at : nullptr;
}

// The result comes out ascending because g_stored is ordered by parameter within each object.
std::vector<std::int32_t> tobj_stored_parameters(std::int32_t base_id) {
  std::vector<std::int32_t> out;
  for (const StoredStream& s : g_stored)
    if (s.object_id == base_id) out.push_back(s.parameter);
  return out;
}

void tobj_tables_free() {
  // Swapping with a temporary also gives back the memory, which clear would keep reserved.
  std::vector<TObjIndexEntry>().swap(g_index);
  std::vector<KeyName>().swap(g_keys);
  std::vector<StoredStream>().swap(g_stored);
  std::vector<TObjFavourite>().swap(g_favourites);
}

int TObjReadStoredValue(std::int32_t object, std::int32_t parameter, std::int32_t key, int* kind, double* number,
                        std::string* text) {
  TObjStoredOut out;
  // The outputs are written only on 1; on 0 or -1 the caller's variables keep their values.
  const int got = TObjReadStoredValues(object, parameter, 1, &key, &out);
  if (got == 1) {
    *kind = out.kind;
    if (out.kind == TOBJ_KIND_NUMBER) *number = out.number;
    else *text = out.text;
  }
  return got;
}

// Reading stops once n values are found, so damage behind the last one goes unnoticed, while a
// missing key is known only at the end entry. On 0 or -1 some outs may already be filled.
int TObjReadStoredValues(std::int32_t object, std::int32_t parameter, int n, const std::int32_t* keys,
                         TObjStoredOut* outs) {
  const StoredStream* s = stored_find(object, parameter);
  if (!s) return 0;
  StreamReader r(s->bytes);
  int found = 0;
  for (;;) {
    std::int32_t key = 0;
    // Made anew for each entry, so a number does not carry along the text of the entry before it.
    TObjStoredOut entry;
    const Step step = next_entry(&r, &key, &entry);
    if (step == Step::kDamaged) return damaged(object, parameter);
    if (step == Step::kEnd) return 0;
    // With keys 3 and 7 and a stream of 3, 5, 7, entry 3 fills outs[0], 5 matches nothing, and 7
    // fills outs[1], bringing found to 2 and ending with 1.
    for (int i = 0; i < n; ++i)
      if (keys[i] == key) {
        outs[i] = entry;
        if (++found == n) return 1;
      }
  }
}
