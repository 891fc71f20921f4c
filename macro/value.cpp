/*
 * Keeps the values a running macro works with: variables, array elements, temporaries and named
 * values, held as tagged slots. A MAC_REF packs a slot number and a kind, and mac_slot turns it
 * back into the slot; data up to 10 bytes sits in the slot, longer data in a byte stream. Lookups
 * find or create variables, results go into temporaries, and the typed getters release a temporary
 * once read. Failures return 0 or null, mostly with a code set by mac_set_error. Macro levels
 * share the variable tables and are told apart by floors.
 */
#include "macro/value.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/records/rcd.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "macro/handles.h"

MAC_INTERP mac_interp{};

namespace {

// Long data lives in one of two byte streams of the core's record: the value
// heap (variables and array elements) and the temporaries' heap (temporaries
// and named values). A value names its data by chunk number and offset; each
// heap keeps the table from number to chunk. Old data is reclaimed twice
// over: a slot rewrites its data in place when the new data fits, and a heap
// whose dead bytes outweigh its live ones is compacted into a fresh stream.
struct Heap {
  // 0 selects stream1 and 1 selects stream2. It also decides in each_slot which slots are searched
  // for references into this heap.
  int which;
  std::vector<BSTREAM_CHUNK*> chunks;
  std::int32_t expected_total = -1;  // the stream's total after our last write
  std::int64_t live = 0;             // bytes referenced (exact after a scan)
  std::int64_t next_scan = 0;        // stream total at which the live bytes are counted again
};
Heap g_heaps[2] = {{0, {}}, {1, {}}};

// The least growth between two counts, so that a small heap is not walked again for every few
// bytes written.
constexpr std::int64_t kScanSlack = 64 * 1024;

BSTREAM* stream_of(const Heap& h) { return h.which ? &mac_state->stream2 : &mac_state->stream1; }

// Brings the chunk table in line with the stream; a stream replaced or freed
// behind our back (the core's resets) is read afresh.
void sync(Heap& h) {
  BSTREAM* s = stream_of(h);
  // Three signs show that the stream is not the one last seen: another total, fewer chunks than
  // the table holds, or another first chunk. Chunk numbers from the old table would then point to
  // freed memory.
  const bool stale = s->total != h.expected_total || static_cast<std::int32_t>(h.chunks.size()) > s->chunks.count ||
                     (!h.chunks.empty() && h.chunks.front() != s->chunks.first);
  if (stale) {
    h.chunks.clear();
    h.live = 0;
    h.next_scan = 0;
  }
  // Chunks are added at the end of the chain, so the walk goes on from the last one known and the
  // numbers already given out stay valid.
  for (BSTREAM_CHUNK* c = h.chunks.empty() ? s->chunks.first : h.chunks.back()->next; c; c = c->next)
    h.chunks.push_back(c);
  h.expected_total = s->total;
}

// The 10 bytes a slot holds in place of long data: length at offset 0, chunk number at 4, offset
// within the chunk at 8.
struct LongRef {
  std::int32_t length;
  std::int32_t chunk;
  std::uint16_t offset;
};

LongRef decode(const MAC_VALUE& v) {
  LongRef r;
  std::memcpy(&r.length, v.data, 4);
  std::memcpy(&r.chunk, v.data + 4, 4);
  std::memcpy(&r.offset, v.data + 8, 2);
  return r;
}

void encode(MAC_VALUE& v, const LongRef& r) {
  // Inline data has sizes 0 to 10, so 11 is free to mark a slot whose data bytes are a LongRef.
  // The tag is left to the caller.
  v.size = 11;
  std::memcpy(v.data, &r.length, 4);
  std::memcpy(v.data + 4, &r.chunk, 4);
  std::memcpy(v.data + 8, &r.offset, 2);
}

// The chunk number is checked against the table, so sync must have run first. The test covers
// where the data starts and how long it may be, not whether the stream really holds that many
// bytes from there.
bool valid(const Heap& h, const LongRef& r) {
  return r.length >= 0 && r.length <= MAC_DATA_MAX && r.chunk >= 0 &&
         r.chunk < static_cast<std::int32_t>(h.chunks.size()) && r.offset >= BSTREAM_HEAD &&
         r.offset <= BSTREAM_CHUNK_SIZE;
}

template <typename F>
void each_store_value(BARR* store, F f) {
  for (std::int32_t i = 0; i < store->count; ++i) f(*static_cast<MAC_VALUE*>(barr_at(store, i)));
}

template <typename F>
void each_var(GARR* vars, F f) {
  auto* v = static_cast<MAC_VAR*>(vars->data);
  for (std::int32_t i = 0; i < vars->count; ++i) f(v[i].value);
}

// Every slot whose long data may live in the heap.
template <typename F>
std::int64_t each_slot(const Heap& h, F f) {
  std::int64_t slots = 0;
  auto count = [&](MAC_VALUE& v) {
    ++slots;
    f(v);
  };
  // Each place that can hold long data has to be visited here. Data in a place left out would be
  // counted as dead, and compact would free the stream under its reference.
  if (h.which == 0) {
    each_var(&mac_state->array1, count);
    each_var(&mac_state->array2, count);
    each_store_value(&mac_state->block_a, count);
    each_store_value(&mac_state->block_b, count);
  } else {
    for (MAC_VALUE& t : mac_interp.temps) count(t);
    for (std::int32_t i = 0; i < mac_state->block_c.count; ++i)
      count(static_cast<MAC_VAR*>(barr_at(&mac_state->block_c, i))->value);
  }
  return slots;
}

// Copies every live datum into a fresh stream, which takes the old one's place.
void compact(Heap& h) {
  BSTREAM fresh;
  bstream_init(&fresh);
  std::vector<BSTREAM_CHUNK*> fresh_chunks;
  std::vector<std::uint8_t> buffer;
  std::int64_t live = 0;
  each_slot(h, [&](MAC_VALUE& v) {
    if (v.size != 11) return;
    LongRef r = decode(v);
    // A reference that cannot be read becomes an unset value, so that nothing points into the old
    // stream once it is freed.
    if (!valid(h, r)) {
      v.size = 0;
      v.tag = MAC_UNSET;
      return;
    }
    buffer.resize(static_cast<std::size_t>(r.length));
    bstream_read_at({h.chunks[static_cast<std::size_t>(r.chunk)], r.offset}, r.length, buffer.data());
    // The zero-byte write is counted on to give the stream a chunk before the position is taken:
    // with an empty table back() below would have no element and the chunk number would be -1.
    bstream_write(&fresh, 0, nullptr);
    for (BSTREAM_CHUNK* c = fresh_chunks.empty() ? fresh.chunks.first : fresh_chunks.back()->next; c; c = c->next)
      fresh_chunks.push_back(c);
    const BSTREAM_POS at = bstream_tell(&fresh);
    r.chunk = static_cast<std::int32_t>(fresh_chunks.size()) - 1;
    r.offset = at.offset;
    bstream_write(&fresh, r.length, buffer.data());
    // A long datum can run over into new chunks. They enter the table now, so that the next datum
    // is numbered by the chunk it really starts in.
    for (BSTREAM_CHUNK* c = fresh_chunks.back()->next; c; c = c->next) fresh_chunks.push_back(c);
    encode(v, r);
    live += r.length;
  });
  BSTREAM* s = stream_of(h);
  // The old stream is freed only after the last datum has been read from it. The fresh chunks then
  // pass to the core's record by plain assignment, so fresh itself must not be freed.
  bstream_free(s);
  *s = fresh;
  // Table and total now match the new stream, and the next sync finds nothing stale.
  h.chunks = std::move(fresh_chunks);
  h.expected_total = s->total;
  h.live = live;
}

// Counts the live bytes once the stream has grown enough since the last count,
// and compacts when more than half of the stream is dead.
void maybe_compact(Heap& h) {
  BSTREAM* s = stream_of(h);
  if (s->total < h.next_scan) return;
  std::int64_t live = 0;
  const std::int64_t slots = each_slot(h, [&](MAC_VALUE& v) {
    if (v.size == 11) live += decode(v).length;
  });
  h.live = live;
  // With a total of 300000 and 100000 bytes live, 200000 is below the total and the heap is
  // compacted; with 150000 live it is left alone.
  if (live * 2 < s->total) compact(h);
  // The total is read again because compact may have shrunk it. A total of 100000 and 1000 slots
  // put the next count at 200000 + 65536 + 16000 = 281536, so walking many slots is paid for by
  // more growth.
  h.next_scan = 2 * static_cast<std::int64_t>(s->total) + kScanSlack + 16 * slots;
}

// Named values have no reference kind; their functions use g_heaps[1] directly.
Heap& heap_of_kind(int kind) { return kind == MAC_KIND_TEMP ? g_heaps[1] : g_heaps[0]; }

// The old long data of a slot is no longer referenced.
void drop_long(Heap& h, MAC_VALUE& v) {
  if (v.size == 11) h.live -= decode(v).length;
  v.size = 0;
}

// Data must not point into this heap's own stream, because making room may compact the stream and
// free the old chunks. On failure the slot is left unset and empty.
int write_value(Heap& h, MAC_VALUE& v, std::uint8_t tag, const void* data, std::int32_t size) {
  if (size <= 10) {
    drop_long(h, v);
    v.tag = tag;
    v.size = static_cast<std::uint8_t>(size);
    // A void value has size 0 and may come with a null pointer, which must not reach memcpy.
    if (size > 0) std::memcpy(v.data, data, static_cast<std::size_t>(size));
    return 1;
  }
  sync(h);
  if (v.size == 11) {
    LongRef r = decode(v);
    // Rewriting in place shortens the recorded length for good: 200 bytes overwritten by 50 lower
    // live by 150, and a later 100 bytes no longer fit and are appended.
    if (valid(h, r) && size <= r.length) {
      bstream_write_at({h.chunks[static_cast<std::size_t>(r.chunk)], r.offset}, size, data);
      h.live -= r.length - size;
      r.length = size;
      encode(v, r);
      v.tag = tag;
      return 1;
    }
  }
  // The old data is let go before the heap is counted, or a compaction would copy bytes that are
  // about to be replaced.
  drop_long(h, v);
  v.tag = MAC_UNSET;
  maybe_compact(h);
  BSTREAM* s = stream_of(h);
  // As in compact, the position may be taken only when the stream has a chunk and the table
  // includes it; hence the empty write and the sync before bstream_tell.
  bstream_write(s, 0, nullptr);
  sync(h);
  const BSTREAM_POS at = bstream_tell(s);
  LongRef r{size, static_cast<std::int32_t>(h.chunks.size()) - 1, at.offset};
  if (!bstream_write(s, size, data)) {
    mac_set_error(MAC_ERR_NO_MEMORY, nullptr);
    return 0;
  }
  // The write may have added chunks, and the total has changed. Without this the next sync would
  // take our own write for a replaced stream and read the table again.
  sync(h);
  encode(v, r);
  v.tag = tag;
  h.live += size;
  return 1;
}

// The value's data into out (capacity bytes); its size, or -1 (MAC_ERR_INTERNAL).
std::int32_t read_value(Heap& h, const MAC_VALUE& v, void* out, std::int32_t capacity) {
  if (v.size <= 10) {
    // The copy is cut to the capacity, but the full size is returned, so a caller can ask for the
    // size with a null out and capacity 0.
    const std::int32_t n = std::min<std::int32_t>(v.size, capacity);
    if (out && n > 0) std::memcpy(out, v.data, static_cast<std::size_t>(n));
    return v.size;
  }
  sync(h);
  const LongRef r = decode(v);
  if (v.size != 11 || !valid(h, r)) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return -1;
  }
  if (out && !bstream_read_at({h.chunks[static_cast<std::size_t>(r.chunk)], r.offset},
                              std::min(r.length, capacity), out)) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return -1;
  }
  return r.length;
}

// Take the pointer afresh after append_var, as growing the array can move its data.
MAC_VAR* vars(GARR& a) { return static_cast<MAC_VAR*>(a.data); }

// The first letters compared before the call: a macro's names are short and
// often of one length.
bool same_name(const MAC_VAR& v, const char* name, int length) {
  // The comparison is exact, so a name must be folded to lower case before it is looked up or
  // stored.
  if (v.name_length != length) return false;
  for (int i = 0; i < length; ++i)
    if (v.name[i] != name[i]) return false;
  return true;
}

// Slot 0 of kind 1 is 9 and slot 1 is 17. The added 1 keeps every reference at 8 or above, which
// leaves 0 free to mean failure; a kind has to stay within 0 to 7.
MAC_REF make_ref(std::int32_t slot, int kind) { return (slot + 1) * 8 + kind; }

// Check-only mode: every reference found or made is collected once.
MAC_REF collect(MAC_REF ref) {
  MAC_INTERP& m = mac_interp;
  if (!m.check_only || !ref || !m.collected) return ref;
  for (int i = 0; i < m.collected_count; ++i)
    if (m.collected[i] == ref) return ref;
  // A full list turns the found reference into a failure, so the check stops with an error and
  // does not miss a variable silently.
  if (m.collected_count >= m.collected_capacity) {
    mac_set_error(MAC_ERR_TOO_COMPLEX, nullptr);
    return 0;
  }
  m.collected[m.collected_count++] = ref;
  return ref;
}

std::int32_t append_var(GARR& a, const char* name, int length) {
  // The zeroed record supplies the terminator after the copied name. The length must already be
  // within MAC_NAME_MAX, which mac_check_identifier ensures for folded names.
  MAC_VAR v{};
  std::memcpy(v.name, name, static_cast<std::size_t>(length));
  v.name_length = static_cast<std::uint8_t>(length);
  garr_append(&a, &v);
  return a.count - 1;
}

// Whether the running level declared the name global.
bool declared_global(const char* name, int length) {
  auto* names = static_cast<MAC_GLOBAL_NAME*>(mac_state->array3.data);
  // Names below global_name_floor were declared by outer levels and do not count for the running
  // one.
  for (std::int32_t i = mac_state->array3.count - 1; i >= mac_interp.global_name_floor && i >= 0; --i)
    if (names[i].length == length && (length == 0 || (names[i].name[0] == name[0] &&
                                                      std::memcmp(names[i].name, name, static_cast<std::size_t>(length)) == 0)))
      return true;
  return false;
}

// Inlined: every variable in an expression is looked up here.
__attribute__((always_inline)) inline std::int32_t find_var(GARR& a, std::int32_t floor, const char* name, int length,
                                                           bool arrays_only) {
  MAC_VAR* v = vars(a);
  // The search runs from the newest entry down to the floor, so variables of outer levels below it
  // are not seen.
  for (std::int32_t i = a.count - 1; i >= floor && i >= 0; --i)
    if (same_name(v[i], name, length) && (!arrays_only || v[i].value.tag == MAC_ARRAY_TAG)) return i;
  return -1;
}

// The tag test of reading: 0..2 MAC_ERR_NO_VALUE (with a variable's name), 4 MAC_ERR_VOID.
bool readable(MAC_REF ref, const MAC_VALUE& v) {
  if (v.tag <= 2) {
    // Temporaries and array elements have no variable record, and the error is then set without a
    // name.
    const MAC_VAR* var = mac_var_of(ref);
    mac_set_error(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
    return false;
  }
  if (v.tag == MAC_VOID) {
    mac_set_error(MAC_ERR_VOID, nullptr);
    return false;
  }
  return true;
}

void show_internal(int field) {
  const char* text = txt_res_field(5825, field);
  msg_show(13004, text ? text : "", 0);
}

}  // namespace

int mac_is_standard_terminator(int c) { return c == 0 || c == ' ' || c == ',' || c == '\t' || c == ';'; }

// Error codes and names are the core's, so that what the core reads of the
// interpreter (reports, typed values) sees the same fields.
void mac_set_error(int code, const char* name) {
  app_state.mac_error_code = code;
  // With a null name and a code other than 0 the earlier detail stays as it was; it is emptied
  // only together with code 0.
  if (name) {
    text_copy_limited(app_state.mac_error_detail, name, MAC_NAME_MAX, 0);
  } else if (code == 0) {
    app_state.mac_error_detail[0] = '\0';
  }
}

void mac_call_error_hook(const void*) {
  if (mac_interp.error_hook) mac_interp.error_hook(nullptr);
}

void mac_raise_flagged_error(int kind, const char* name) {
  switch (kind) {
    case 1: msg_show(13012, nullptr, 0); break;
    case 2: msg_show(12576, name, 0); break;
    case 3: msg_show(13036, nullptr, 0); break;
    case 4: msg_show(13280, nullptr, 0); break;
    default: break;
  }
}

int mac_check_identifier(char* name, int fold) {
  // The first character must be of class 1 and the later ones of a class other than 0. An empty or
  // null name ends here too, so a returned length is at least 1.
  if (!name || txt_char_classes[static_cast<unsigned char>(name[0])] != 1) {
    mac_set_error(MAC_ERR_SYNTAX, nullptr);
    return 0;
  }
  int n = 0;
  for (; name[n]; ++n) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    if (txt_char_classes[c] == 0) {
      mac_set_error(MAC_ERR_SYNTAX, nullptr);
      return 0;
    }
  }
  if (n > MAC_NAME_MAX) {
    mac_set_error(MAC_ERR_NAME_LONG, nullptr);
    return 0;
  }
  // Folding changes the caller's buffer and comes after all the tests, so a refused name keeps its
  // spelling.
  if (fold)
    for (int i = 0; i < n; ++i) name[i] = static_cast<char>(text_to_lower(name[i]));
  return n;
}

// The name must be checked and folded already. With lookup_only an unknown name gives 0 without an
// error; otherwise it is created as an unset variable.
MAC_REF mac_lookup_folded(const char* name, int length, int lookup_only) {
  MAC_INTERP& m = mac_interp;
  if (m.locals_active || m.scope_marked) {
    const std::int32_t i = find_var(mac_state->array2, m.local_floor, name, length, false);
    if (i >= 0) return collect(make_ref(i, MAC_KIND_LOCAL));
    // Inside a marked scope a name that is not found never falls through to the globals. It
    // becomes a local, which disappears when the scope is released.
    if (m.scope_marked || !declared_global(name, length)) {
      if (lookup_only) return 0;
      return collect(make_ref(append_var(mac_state->array2, name, length), MAC_KIND_LOCAL));
    }
  }
  const std::int32_t i = find_var(mac_state->array1, m.global_floor, name, length, false);
  if (i >= 0) return collect(make_ref(i, MAC_KIND_GLOBAL));
  if (lookup_only) return 0;
  return collect(make_ref(append_var(mac_state->array1, name, length), MAC_KIND_GLOBAL));
}

MAC_REF mac_lookup_var(const char* name, int lookup_only, int report) {
  // Cut as a formatted copy would cut it; a plain copy because every
  // record-file filter row assigns its fields through here.
  char folded[256];
  const std::size_t n = name ? strnlen(name, sizeof folded - 1) : 0;
  if (n) std::memcpy(folded, name, n);
  folded[n] = '\0';
  const int length = mac_check_identifier(folded, 1);
  const MAC_REF ref = length ? mac_lookup_folded(folded, length, lookup_only) : 0;
  // The hook is called for a malformed name. A good name that is just unknown returns 0 quietly.
  if (!ref && length == 0 && report) mac_call_error_hook(nullptr);
  return ref;
}

MAC_REF mac_find_var_record(const char* name, MAC_VAR* out, int* kind) {
  char copy[MAC_NAME_MAX + 1];
  // A longer name is cut here, so it is searched by its first MAC_NAME_MAX characters and does not
  // raise MAC_ERR_NAME_LONG.
  std::strncpy(copy, name ? name : "", MAC_NAME_MAX);
  copy[MAC_NAME_MAX] = '\0';
  const MAC_REF ref = mac_lookup_var(copy, 1, 0);
  const MAC_VAR* var = ref ? mac_var_of(ref) : nullptr;
  if (!var) return 0;
  // The caller gets a snapshot: later assignments do not reach it, and long data is there only as
  // a reference into the heap.
  if (out) *out = *var;
  if (kind) *kind = mac_ref_kind(ref);
  return ref;
}

MAC_REF mac_lookup_array(const char* name, int length) {
  MAC_INTERP& m = mac_interp;
  if (m.scope_marked) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  if (m.locals_active) {
    const std::int32_t i = find_var(mac_state->array2, m.local_floor, name, length, true);
    if (i >= 0) return collect(make_ref(i, MAC_KIND_LOCAL));
  }
  // A level can use a global array without declaring it, as long as it has no local of the same
  // name; a local number or text hides the array unless the name is declared global.
  if (!m.locals_active || declared_global(name, length) ||
      find_var(mac_state->array2, m.local_floor, name, length, false) < 0) {
    const std::int32_t i = find_var(mac_state->array1, m.global_floor, name, length, true);
    if (i >= 0) return collect(make_ref(i, MAC_KIND_GLOBAL));
  }
  // The name is given by pointer and length and need not end there, so a terminated copy is made
  // for the error text.
  std::string shown(name, static_cast<std::size_t>(length));
  mac_set_error(MAC_ERR_UNKNOWN_ARRAY, shown.c_str());
  return 0;
}

MAC_REF mac_define_array(const char* name, int rows, int columns) {
  MAC_INTERP& m = mac_interp;
  if (rows <= 0 || columns < 0) {
    mac_set_error(MAC_ERR_DIMENSIONS, nullptr);
    return 0;
  }
  // Releasing a marked scope cuts only the variable table. Elements made inside it would stay in
  // block_b with no variable to own them.
  if (m.scope_marked) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  const int length = static_cast<int>(std::strlen(name));
  std::int32_t free_slot = -1;
  bool local = false;
  if (m.locals_active) {
    MAC_VAR* v = vars(mac_state->array2);
    for (std::int32_t i = mac_state->array2.count - 1; i >= m.local_floor && i >= 0; --i) {
      if (!same_name(v[i], name, length)) continue;
      // Anything but an unset local blocks the name, an array included. A global array of that
      // name is instead returned as it is, without comparing its dimensions.
      if (v[i].value.tag != MAC_UNSET) {
        mac_set_error(MAC_ERR_NAME_TAKEN, name);
        return 0;
      }
      free_slot = i;
      break;
    }
    local = !declared_global(name, length);
  }
  if (!local) {
    // A slot found among the locals means nothing in the global table, so the search starts again
    // with none.
    free_slot = -1;
    MAC_VAR* v = vars(mac_state->array1);
    for (std::int32_t i = mac_state->array1.count - 1; i >= m.global_floor && i >= 0; --i) {
      if (!same_name(v[i], name, length)) continue;
      if (v[i].value.tag == MAC_ARRAY_TAG) return make_ref(i, MAC_KIND_GLOBAL);
      if (v[i].value.tag != MAC_UNSET) {
        mac_set_error(MAC_ERR_NAME_TAKEN, name);
        return 0;
      }
      free_slot = i;
      break;
    }
  }
  // The product is formed in 64 bits so that large arguments cannot overflow before the limit is
  // tested. Columns of 0 mean one dimension, and both sizes must fit the 16-bit fields of
  // MAC_ARRAY.
  const std::int64_t elements = static_cast<std::int64_t>(rows) * (columns ? columns : 1);
  if (elements > MAC_MAX_ELEMENTS || rows > 32767 || columns > 32767) {
    mac_set_error(MAC_ERR_ARRAY_SIZE, nullptr);
    return 0;
  }
  BARR* store = local ? &mac_state->block_b : &mac_state->block_a;
  const std::int32_t first = store->count;
  MAC_VALUE zero{MAC_NUMBER, 8, {}};
  const double nought = 0;
  std::memcpy(zero.data, &nought, 8);
  for (std::int64_t k = 0; k < elements; ++k) {
    if (!barr_append(store, &zero)) {
      // Elements already appended are taken back, so a failed definition leaves the store as it
      // was.
      barr_truncate(store, first);
      mac_set_error(MAC_ERR_NO_MEMORY, nullptr);
      return 0;
    }
  }
  GARR& table = local ? mac_state->array2 : mac_state->array1;
  if (free_slot < 0) free_slot = append_var(table, name, length);
  // The sign of first tells the two stores apart: a local array starting at 5 is stored as -6, and
  // one starting at 0 as -1, where a plain minus could not mark it.
  MAC_ARRAY a{local ? ~first : first, static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns)};
  MAC_VALUE& slot = vars(table)[free_slot].value;
  drop_long(g_heaps[0], slot);
  slot.tag = MAC_ARRAY_TAG;
  slot.size = 8;
  std::memcpy(slot.data, &a, 8);
  return make_ref(free_slot, local ? MAC_KIND_LOCAL : MAC_KIND_GLOBAL);
}

// The pointer leads into a table that can grow or be cut, so it is for immediate use. For
// reference 17 the slot is 17 / 8 - 1 = 1; a slot beyond its table gives null and
// MAC_ERR_INTERNAL.
MAC_VALUE* mac_slot(MAC_REF ref) {
  const std::int32_t slot = ref / 8 - 1;
  MAC_VALUE* v = nullptr;
  if (ref >= 8) {
    switch (mac_ref_kind(ref)) {
      case MAC_KIND_TEMP:
        if (slot < MAC_TEMP_COUNT) v = &mac_interp.temps[slot];
        break;
      case MAC_KIND_GLOBAL:
        if (mac_state && slot < mac_state->array1.count) v = &vars(mac_state->array1)[slot].value;
        break;
      case MAC_KIND_LOCAL:
        if (mac_state && slot < mac_state->array2.count) v = &vars(mac_state->array2)[slot].value;
        break;
      case MAC_KIND_GLOBAL_ELEM:
        if (mac_state) v = static_cast<MAC_VALUE*>(barr_at(&mac_state->block_a, slot));
        break;
      case MAC_KIND_LOCAL_ELEM:
        if (mac_state) v = static_cast<MAC_VALUE*>(barr_at(&mac_state->block_b, slot));
        break;
      default: break;
    }
  }
  if (!v) mac_set_error(MAC_ERR_INTERNAL, nullptr);
  return v;
}

// Unlike mac_slot it sets no error, so a null answer can simply mean that the reference is not a
// variable.
MAC_VAR* mac_var_of(MAC_REF ref) {
  const std::int32_t slot = ref / 8 - 1;
  if (ref < 8 || !mac_state) return nullptr;
  if (mac_ref_kind(ref) == MAC_KIND_GLOBAL && slot < mac_state->array1.count) return &vars(mac_state->array1)[slot];
  if (mac_ref_kind(ref) == MAC_KIND_LOCAL && slot < mac_state->array2.count) return &vars(mac_state->array2)[slot];
  return nullptr;
}

void mac_release_temp(MAC_REF ref) {
  // Other kinds are ignored, which lets the getters call this on whatever reference they were
  // given.
  if (ref < 8 || mac_ref_kind(ref) != MAC_KIND_TEMP) return;
  const std::int32_t slot = ref / 8 - 1;
  if (slot >= MAC_TEMP_COUNT) return;
  MAC_VALUE& v = mac_interp.temps[slot];
  // A second release stops here. Otherwise the slot would be in the free list twice and two
  // results would share it.
  if (v.tag == MAC_UNSET) return;
  drop_long(g_heaps[1], v);
  v.tag = MAC_UNSET;
  MAC_INTERP& m = mac_interp;
  if (m.temp_free_count < MAC_TEMP_COUNT) m.temp_free[m.temp_free_count++] = slot;
}

// Reads without releasing a temporary and without refusing unset or void values, unlike the typed
// getters.
int mac_peek(MAC_REF ref, std::uint8_t* tag, std::int32_t* size, void* data, std::int32_t capacity) {
  const MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  if (tag) *tag = v->tag;
  const std::int32_t n = read_value(heap_of_kind(mac_ref_kind(ref)), *v, data, data ? capacity : 0);
  if (n < 0) return 0;
  if (size) *size = n;
  return 1;
}

int mac_get_type_tag(MAC_REF ref, std::uint8_t* tag) {
  const MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  *tag = v->tag;
  return 1;
}

// A temporary is released on failure as well as on success, so the reference cannot be read again
// after this call. The buffer must have room for the longest value of the tag.
int mac_get_typed_value(MAC_REF ref, std::uint8_t tag, std::int32_t* size, void* data) {
  const MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  int ok = 0;
  if (readable(ref, *v)) {
    if (v->tag != tag) {
      mac_set_error(MAC_ERR_TYPE, nullptr);
    } else {
      const std::int32_t n = read_value(heap_of_kind(mac_ref_kind(ref)), *v, data, MAC_DATA_MAX);
      if (n >= 0) {
        if (size) *size = n;
        ok = 1;
      }
    }
  }
  // The release has to follow the read, because it drops the slot's claim on its data.
  mac_release_temp(ref);
  return ok;
}

int mac_get_number_of_slot(MAC_REF ref, double* out) {
  const MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  int ok = 0;
  if (readable(ref, *v)) {
    if (v->tag != MAC_NUMBER) {
      mac_set_error(MAC_ERR_TYPE, nullptr);
    } else {
      std::memcpy(out, v->data, 8);
      ok = 1;
    }
  }
  mac_release_temp(ref);
  return ok;
}

int mac_get_short(MAC_REF ref, std::int16_t* out) {
  double x = 0;
  if (!mac_get_number(ref, &x)) return 0;
  // Whole numbers from -32767 to 32767 pass; 2.5 and -32768 give MAC_ERR_NOT_SHORT.
  if (x != static_cast<double>(static_cast<long long>(x)) || x > 32767 || x < -32767) {
    mac_set_error(MAC_ERR_NOT_SHORT, nullptr);
    return 0;
  }
  *out = static_cast<std::int16_t>(x);
  return 1;
}

int mac_get_array_arg(MAC_REF ref, MAC_ARRAY* out) {
  std::int32_t size = 0;
  return mac_get_typed_value(ref, MAC_ARRAY_TAG, &size, out);
}

int mac_get_string_arg(MAC_REF ref, char* out) {
  std::int32_t size = 0;
  if (!mac_get_typed_value(ref, MAC_STRING, &size, out)) return 0;
  // The stored size counts the terminator: abc has size 4 and the zero goes to out[3]. A size of 0
  // is clamped to index 0 and gives empty text.
  out[std::clamp(size - 1, 0, MAC_STRING_MAX)] = '\0';
  return 1;
}

void* mac_copy_value_out(MAC_REF ref, std::uint8_t* tag, std::int32_t* size) {
  const MAC_VALUE* v = mac_slot(ref);
  if (!v) return nullptr;
  void* copy = nullptr;
  if (readable(ref, *v)) {
    Heap& h = heap_of_kind(mac_ref_kind(ref));
    // The first read yields the size alone. At least one byte is allocated even for empty data,
    // and the copy belongs to the caller.
    const std::int32_t n = read_value(h, *v, nullptr, 0);
    if (n >= 0) {
      copy = VMalloc(std::max(n, 1));
      read_value(h, *v, copy, n);
      if (tag) *tag = v->tag;
      if (size) *size = n;
    }
  }
  mac_release_temp(ref);
  return copy;
}

MAC_REF mac_array_elem_ptr(const MAC_ARRAY& a, int i, int j) {
  std::int32_t k;
  // With j the element is found by row and column, without it by its place in row order. In a 3 by
  // 4 array row 2, column 3 gives k = 1 * 4 + 2 = 6, the same element as i = 7 alone.
  if (j != 0) {
    if (a.columns == 0) {
      mac_set_error(MAC_ERR_DIMENSIONS, nullptr);
      return 0;
    }
    if (i < 1 || i > a.rows || j < 1 || j > a.columns) {
      mac_set_error(MAC_ERR_INDEX_RANGE, nullptr);
      return 0;
    }
    k = (i - 1) * a.columns + (j - 1);
  } else {
    const std::int32_t all = a.columns ? a.rows * a.columns : a.rows;
    if (i < 1 || i > all) {
      mac_set_error(MAC_ERR_INDEX_RANGE, nullptr);
      return 0;
    }
    k = i - 1;
  }
  // The inverse of the coding in mac_define_array: a negative first is complemented back and names
  // the local store.
  return a.first >= 0 ? (a.first + k + 1) * 8 + MAC_KIND_GLOBAL_ELEM : (~a.first + k + 1) * 8 + MAC_KIND_LOCAL_ELEM;
}

std::int32_t mac_data_size(std::uint8_t tag, const void* data) {
  switch (tag) {
    case MAC_ARRAY_TAG:
    case MAC_NUMBER: return 8;
    case MAC_VOID: return 0;
    // Text counts its terminator, so empty text has size 1. An unknown tag gives -1, which callers
    // must test before using the size.
    case MAC_STRING: return static_cast<std::int32_t>(strnlen(static_cast<const char*>(data), MAC_DATA_MAX)) + 1;
    default: break;
  }
  if (tag > 15) {
    for (int i = 0; i < mac_interp.host_type_count; ++i) {
      const MAC_HOST_TYPE& t = mac_interp.host_types[i];
      if (t.tag != tag) continue;
      return t.size_of ? t.size_of(data) : t.fixed_size;
    }
  }
  mac_set_error(MAC_ERR_INTERNAL, nullptr);
  return -1;
}

namespace {

// Stores a datum of a known size into a slot: strings are checked against 255
// characters before anything is written.
int store_sized(MAC_REF ref, MAC_VALUE& v, std::uint8_t tag, const void* data, std::int32_t size) {
  if (size < 0) return 0;
  // One is taken off for the terminator, so exactly MAC_STRING_MAX characters still fit.
  if (tag == MAC_STRING && size - 1 > MAC_STRING_MAX) {
    mac_set_error(MAC_ERR_STRING_LONG, nullptr);
    return 0;
  }
  if (size > MAC_DATA_MAX) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  return write_value(heap_of_kind(mac_ref_kind(ref)), v, tag, data, size);
}

}  // namespace

namespace {

// A temporary holding the datum of a known size (a number's is not looked at).
MAC_REF result_sized(std::uint8_t tag, const void* data, std::int32_t size) {
  MAC_INTERP& m = mac_interp;
  std::int32_t slot;
  // Released slots are used before new ones, so a long expression is limited by the temporaries
  // alive at once, not by the number of its steps.
  if (m.temp_free_count > 0) {
    slot = m.temp_free[--m.temp_free_count];
  } else if (m.temp_count >= MAC_TEMP_COUNT) {
    mac_set_error(MAC_ERR_TOO_COMPLEX, nullptr);
    return 0;
  } else {
    slot = m.temp_count++;
  }
  const MAC_REF ref = make_ref(slot, MAC_KIND_TEMP);
  MAC_VALUE& v = m.temps[slot];
  // A number, the most common result, is written as write_value writes eight bytes.
  if (tag == MAC_NUMBER) {
    drop_long(g_heaps[1], v);
    v.tag = MAC_NUMBER;
    v.size = 8;
    std::memcpy(v.data, data, 8);
    return ref;
  }
  if (!store_sized(ref, v, tag, data, size)) {
    // The slot is handed back by hand, because mac_release_temp ignores a slot that is already
    // unset.
    v.tag = MAC_UNSET;
    v.size = 0;
    m.temp_free[m.temp_free_count++] = slot;
    return 0;
  }
  return ref;
}

}  // namespace

MAC_REF mac_set_result(std::uint8_t tag, const void* data) {
  return result_sized(tag, data, tag == MAC_NUMBER ? 8 : mac_data_size(tag, data));
}

// The length leaves out the terminator, but length + 1 bytes are copied, so the byte after the
// text must be readable.
MAC_REF mac_text_result(const char* text, std::int32_t length) { return result_sized(MAC_STRING, text, length + 1); }

int mac_store_value(MAC_REF ref, std::uint8_t tag, const void* data) {
  MAC_VALUE* v = mac_slot(ref);
  if (!v || !store_sized(ref, *v, tag, data, mac_data_size(tag, data))) {
    // A failed store is reported through the hook at once, whereas mac_assign_raw and
    // mac_clear_value leave that to their callers.
    mac_call_error_hook(nullptr);
    return 0;
  }
  return 1;
}

int mac_clear_value(MAC_REF ref) {
  MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  drop_long(heap_of_kind(mac_ref_kind(ref)), *v);
  // The variable keeps its name and place in the table. Only its value goes, and mac_define_array
  // may then use the slot for an array.
  v->tag = MAC_UNSET;
  v->size = 0;
  return 1;
}

int mac_assign_raw(MAC_REF target, MAC_REF source) {
  MAC_VALUE* from = mac_slot(source);
  MAC_VALUE* to = from ? mac_slot(target) : nullptr;
  if (!to) return 0;
  if (from == to) return 1;
  const std::uint8_t tag = from->tag;
  // An array variable takes this path too: its 8-byte descriptor is copied, and both variables
  // then refer to the same elements.
  if (from->size <= 10) {
    // Inline data is copied as it stands; the source may be a temporary.
    MAC_VALUE copy = *from;
    drop_long(heap_of_kind(mac_ref_kind(target)), *to);
    *to = copy;
  } else {
    // Long data passes through a buffer because writing the target may compact the heap that the
    // source lies in.
    static std::vector<std::uint8_t> buffer(MAC_DATA_MAX);
    const std::int32_t n = read_value(heap_of_kind(mac_ref_kind(source)), *from, buffer.data(), MAC_DATA_MAX);
    if (n < 0 || !write_value(heap_of_kind(mac_ref_kind(target)), *to, tag, buffer.data(), n)) return 0;
  }
  mac_release_temp(source);
  return 1;
}

int mac_set_output_target(MAC_REF ref) {
  MAC_INTERP& m = mac_interp;
  const int kind = mac_ref_kind(ref);
  if (kind != MAC_KIND_GLOBAL && kind != MAC_KIND_LOCAL && kind != MAC_KIND_GLOBAL_ELEM && kind != MAC_KIND_LOCAL_ELEM) {
    mac_set_error(MAC_ERR_NOT_VARIABLE, nullptr);
    return 0;
  }
  MAC_VALUE* v = mac_slot(ref);
  if (!v) return 0;
  if (v->tag == MAC_ARRAY_TAG) {
    MAC_ARRAY a;
    std::memcpy(&a, v->data, 8);
    m.out_pos = 1;
    // An array is filled from element 1 up to this count. A plain variable uses position 0, which
    // mac_store_output_value takes to mean a single store.
    m.out_count = static_cast<std::uint16_t>(a.columns ? a.rows * a.columns : a.rows);
  } else {
    // An unset variable is given the number 0 first, so it has a value even if no output follows.
    if (v->tag == MAC_UNSET) {
      const double zero = 0;
      if (!store_sized(ref, *v, MAC_NUMBER, &zero, 8)) return 0;
    }
    m.out_pos = 0;
    m.out_count = 0;
  }
  m.out_target = ref;
  return 1;
}

int mac_store_output_value(std::uint8_t tag, const void* data) {
  MAC_INTERP& m = mac_interp;
  if (!m.out_target) return 1;
  MAC_VALUE* v = mac_slot(m.out_target);
  if (!v) {
    // The variable went with a level that ended.
    m.out_target = 0;
    // mac_slot has just set MAC_ERR_INTERNAL for the vanished target. That is no fault of the
    // running macro, so the error is cleared and the output dropped.
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 1;
  }
  MAC_REF target = m.out_target;
  if (m.out_pos > 0) {
    if (v->tag != MAC_ARRAY_TAG) {
      m.out_target = 0;
      return 1;
    }
    MAC_ARRAY a;
    std::memcpy(&a, v->data, 8);
    target = mac_array_elem_ptr(a, m.out_pos, 0);
    if (!target) {
      m.out_target = 0;
      return 0;
    }
  }
  const int ok = mac_store_value(target, tag, data);
  // The target stays until the last element is filled: with 3 elements the position goes to 2 and
  // 3, and at 4 it is forgotten. A failed store moves on as well.
  if (m.out_pos > 0 && ++m.out_pos <= m.out_count) return ok;
  m.out_target = 0;
  m.out_pos = m.out_count = 0;
  return ok;
}

int mac_retag_values(std::uint8_t from, std::uint8_t to, const void* data, int* changed) {
  int any = 0;
  const std::int32_t size = data ? mac_data_size(from, data) : -1;
  auto visit = [&](MAC_VALUE& v) {
    // Values tagged 1 or 2 are also candidates, while long data is passed over. When data is
    // given, size and bytes must match too; temporaries and named values are not visited.
    if ((v.tag != from && v.tag != 1 && v.tag != 2) || v.size > 10) return;
    if (data && (v.size != size || std::memcmp(v.data, data, static_cast<std::size_t>(size)) != 0)) return;
    v.tag = to;
    any = 1;
  };
  each_var(&mac_state->array2, visit);
  each_var(&mac_state->array1, visit);
  each_store_value(&mac_state->block_b, visit);
  each_store_value(&mac_state->block_a, visit);
  if (changed) *changed = any;
  return 1;
}

void mac_reset_expression() {
  MAC_INTERP& m = mac_interp;
  // Temporaries not yet read are dropped as well, so references to them must not be kept across
  // expressions.
  for (int i = 0; i < m.temp_count; ++i) {
    drop_long(g_heaps[1], m.temps[i]);
    m.temps[i].tag = MAC_UNSET;
  }
  m.value_depth = 0;
  m.temp_count = 0;
  m.temp_free_count = 0;
  mac_set_error(MAC_ERR_NONE, nullptr);
}

int mac_named_find(const char* name, int lookup_only) {
  BARR* store = &mac_state->block_c;
  char cut[MAC_NAME_MAX + 1];
  std::strncpy(cut, name ? name : "", MAC_NAME_MAX);
  cut[MAC_NAME_MAX] = '\0';
  std::int32_t free_slot = -1;
  for (std::int32_t i = 0; i < store->count; ++i) {
    auto* v = static_cast<MAC_VAR*>(barr_at(store, i));
    if (text_cmp_nocase(v->name, cut) == 0) return i + 1;
    // An unset entry is remembered, but the search goes on, since the name itself may come later
    // in the store. The number returned is the index plus 1, and 0 means none.
    if (v->value.tag == MAC_UNSET) free_slot = i;
  }
  if (lookup_only) return 0;
  MAC_VAR fresh{};
  std::memcpy(fresh.name, cut, sizeof cut);
  fresh.name_length = static_cast<std::uint8_t>(std::strlen(cut));
  if (free_slot >= 0) {
    auto* v = static_cast<MAC_VAR*>(barr_at(store, free_slot));
    drop_long(g_heaps[1], v->value);
    *v = fresh;
    return free_slot + 1;
  }
  if (!barr_append(store, &fresh)) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  return store->count;
}

namespace {

MAC_VAR* named_at(int number) {
  return number >= 1 ? static_cast<MAC_VAR*>(barr_at(&mac_state->block_c, number - 1)) : nullptr;
}

}  // namespace

int mac_named_set(int number, std::uint8_t tag, const void* data) {
  MAC_VAR* v = named_at(number);
  const std::int32_t size = v ? mac_data_size(tag, data) : -1;
  if (!v || size < 0 || (tag == MAC_STRING && size - 1 > MAC_STRING_MAX) ||
      !write_value(g_heaps[1], v->value, tag, data, size)) {
    // This replaces whatever more exact code the size or the write left behind.
    mac_set_error(MAC_ERR_ARRAY_VALUE, nullptr);
    return 0;
  }
  mac_interp.named_changed = 1;
  return 1;
}

int mac_named_get(int number, std::uint8_t* tag, std::int32_t* size, void* data) {
  MAC_VAR* v = named_at(number);
  if (!v || v->value.tag == MAC_UNSET) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  const std::int32_t n = read_value(g_heaps[1], v->value, data, MAC_DATA_MAX);
  if (n < 0) return 0;
  if (tag) *tag = v->value.tag;
  if (size) *size = n;
  return 1;
}

void mac_named_clear() {
  mac_state_reset_blocks();
  mac_interp.named_changed = 0;
}

void mac_close_record_files() {
  for (void*& file : mac_interp.record_files) {
    if (!file) continue;
    rcd_close(static_cast<RCD*>(file));
    VFree(file);
    // The cleared pointer lets both ways of ending a run come through here without closing a file
    // twice.
    file = nullptr;
  }
}

void mac_mark_value_stack() {
  MAC_INTERP& m = mac_interp;
  // There is room for one saved floor, so a second mark is refused with a message;
  // MacOwnEvaluation nests by keeping floors itself.
  if (m.scope_marked) {
    show_internal(0);
    return;
  }
  m.saved_local_floor = m.local_floor;
  // With the floor at the current end, existing locals are out of sight and new ones can be cut
  // off by count.
  m.local_floor = mac_state->array2.count;
  m.scope_marked = 1;
}

void mac_release_value_stack() {
  MAC_INTERP& m = mac_interp;
  if (!m.scope_marked) {
    show_internal(1);
    return;
  }
  // The cut uses the marked floor, so it comes before the old one is restored. Long data of the
  // removed locals is not taken off the heap's live count; the next count corrects that.
  garr_truncate(&mac_state->array2, m.local_floor);
  m.local_floor = m.saved_local_floor;
  m.saved_local_floor = 0;
  m.scope_marked = 0;
}

MacOwnEvaluation::MacOwnEvaluation()
    : nested_(mac_interp.scope_marked != 0), pc_(mac_interp.pc), expression_end_(mac_interp.expression_end) {
  if (nested_) {
    // Inside another evaluation the floor is kept in this object, so evaluations can nest to any
    // depth as long as they are destroyed in reverse order.
    saved_floor_ = mac_interp.local_floor;
    mac_interp.local_floor = mac_state->array2.count;
  } else {
    mac_mark_value_stack();
  }
}

MacOwnEvaluation::~MacOwnEvaluation() {
  if (nested_) {
    garr_truncate(&mac_state->array2, mac_interp.local_floor);
    mac_interp.local_floor = saved_floor_;
  } else {
    mac_release_value_stack();
  }
  // The evaluation moves the interpreter's place in the text; putting it back lets the outer
  // expression go on where it stood.
  mac_interp.pc = pc_;
  mac_interp.expression_end = expression_end_;
}

MAC_LEVEL_COUNTS mac_level_counts() {
  if (!mac_state) return {};
  return {mac_state->array2.count, mac_state->block_b.count, mac_state->array3.count};
}

void mac_level_begin(const MAC_LEVEL_COUNTS& at_open) {
  MAC_INTERP& m = mac_interp;
  m.locals_active = 1;
  // Whatever was added after at_open was taken belongs to the new level, and older locals fall
  // below the floor.
  m.local_floor = at_open.locals;
  m.global_name_floor = at_open.global_names;
}

void mac_level_cut(const MAC_LEVEL_COUNTS& to) {
  if (!mac_state) return;
  MAC_INTERP& m = mac_interp;
  // An output variable among what goes is forgotten with it.
  const std::int32_t slot = m.out_target / 8 - 1;
  const int kind = mac_ref_kind(m.out_target);
  // This is decided while the slots still exist. Later a new variable could take the same slot and
  // receive output meant for the old one.
  if (m.out_target && ((kind == MAC_KIND_LOCAL && slot >= to.locals) ||
                       (kind == MAC_KIND_LOCAL_ELEM && slot >= to.local_elements)))
    m.out_target = 0;
  // Tables are only ever shortened, and the floors are not changed here; the caller sets them for
  // the level that goes on.
  if (mac_state->array2.count > to.locals) garr_truncate(&mac_state->array2, std::max(0, to.locals));
  if (mac_state->block_b.count > to.local_elements) barr_truncate(&mac_state->block_b, std::max(0, to.local_elements));
  if (mac_state->array3.count > to.global_names) garr_truncate(&mac_state->array3, std::max(0, to.global_names));
}

namespace {
void (*g_run_stores[8])() = {};
}  // namespace

void mac_level_end_add(void (*free_store)()) {
  for (auto& slot : g_run_stores) {
    // A store registered twice is kept once, so its function runs once when the run ends. Entries
    // are never removed, so the first empty one ends the list.
    if (slot == free_store) return;
    if (!slot) {
      slot = free_store;
      return;
    }
  }
}

void mac_level_end() {
  MAC_INTERP& m = mac_interp;
  // Counts of 0 remove the locals, local elements and global names of all levels at once; global
  // variables stay.
  mac_level_cut({});
  mac_close_record_files();
  mac_close_handles();
  for (auto* free_store : g_run_stores)
    if (free_store) free_store();
  m.locals_active = 0;
  m.local_floor = 0;
  m.global_name_floor = 0;
}

MAC_HEAP_STATS mac_heap_stats(int heap) {
  Heap& h = g_heaps[heap ? 1 : 0];
  sync(h);
  const BSTREAM* s = stream_of(h);
  std::int64_t live = 0;
  // The bytes are counted afresh, because h.live drifts when tables are cut without dropping their
  // values.
  each_slot(h, [&](MAC_VALUE& v) {
    if (v.size == 11) live += decode(v).length;
  });
  return {s->total, live, s->chunks.count};
}

namespace {

// The core's resets end every macro level: the locals, global names and local
// elements are gone; the level state follows.
void release_values() {
  MAC_INTERP& m = mac_interp;
  mac_close_record_files();
  mac_close_handles();
  m.locals_active = 0;
  m.local_floor = 0;
  m.global_name_floor = 0;
  m.scope_marked = 0;
  m.saved_local_floor = 0;
  // For a target that is gone mac_slot sets an error, so clearing the error has to come last.
  if (m.out_target && !mac_slot(m.out_target)) m.out_target = 0;
  mac_set_error(MAC_ERR_NONE, nullptr);
}

}  // namespace

void mac_values_setup() {
  MAC_INTERP& m = mac_interp;
  m.is_terminator = &mac_is_standard_terminator;
  app_seams.mac_values_release = &release_values;
  for (Heap& h : g_heaps) {
    h.chunks.clear();
    // A stream's total is not negative, so -1 makes the next sync read the chunk table from the
    // start.
    h.expected_total = -1;
  }
}
