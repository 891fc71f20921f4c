/*
 * Stores, finds, compares and formats attribute values. New data is measured for its type first,
 * then kept in the record or appended to the heap; reads check the length and, for heap values,
 * resolve the place through an index of chunks. The heap, its garbage count, the largest length
 * and the chunk index are shared state that has to change together. Freeing a value only counts
 * its bytes as garbage, and a later store may compact the heap, which moves heap values but leaves
 * value numbers unchanged.
 */
#include "scene/attr/attr_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/text/textutil.h"
#include "scene/attr/attr_table.h"

namespace {

ATTR_VALUE* value_slot(std::int32_t value) {
  return value >= 1 ? static_cast<ATTR_VALUE*>(barr_at(&attr_table.values, value - 1)) : nullptr;
}

// Where a heap value lies: its length, the chunk's number from 0 and the
// offset in it (10 for a chunk's first payload byte).
struct HeapPlace {
  std::int32_t length;
  std::int32_t chunk;
  std::uint16_t offset;
};

// The three fields fill the record's 10 data bytes exactly, at bytes 0, 4 and 8. They are copied
// one by one because the byte array promises no alignment and the struct itself may be padded.
HeapPlace place_of(const ATTR_VALUE* r) {
  HeapPlace p{};
  std::memcpy(&p.length, r->data, 4);
  std::memcpy(&p.chunk, r->data + 4, 4);
  std::memcpy(&p.offset, r->data + 8, 2);
  return p;
}

void set_place(ATTR_VALUE* r, const HeapPlace& p) {
  std::memcpy(r->data, &p.length, 4);
  std::memcpy(r->data + 4, &p.chunk, 4);
  std::memcpy(r->data + 8, &p.offset, 2);
}

// The place of the next byte appended to a heap: chunks fill to their end.
HeapPlace next_place(const BSTREAM& heap, std::int32_t length) {
  // Call this before the write, which moves the heap's end. With total at BSTREAM_PAYLOAD + 5 the
  // place is chunk 1, offset 15; with total an exact multiple it is the first payload byte of a
  // chunk that the write has yet to add.
  return {length, heap.total / BSTREAM_PAYLOAD, static_cast<std::uint16_t>(BSTREAM_HEAD + heap.total % BSTREAM_PAYLOAD)};
}

// The heap's chunk of a number, through the table's index of chunks.
BSTREAM_CHUNK* chunk_at(std::int32_t n) {
  std::vector<BSTREAM_CHUNK*>& index = attr_table.chunks;
  if (n < 0 || n >= attr_table.heap.chunks.count) return nullptr;
  // The index grows only as far as it is asked for, going on from the last chunk it knows, so the
  // chain is not walked from its start on each read.
  while (static_cast<std::int32_t>(index.size()) <= n) {
    BSTREAM_CHUNK* c = index.empty() ? attr_table.heap.chunks.first : index.back()->next;
    if (!c) return nullptr;
    index.push_back(c);
  }
  return index[n];
}

// Reads a heap value after checking that its place lies in the heap.
bool read_heap(const ATTR_VALUE* r, void* out) {
  const HeapPlace p = place_of(r);
  if (p.length <= 0 || p.offset < BSTREAM_HEAD || p.offset >= BSTREAM_CHUNK_SIZE) return false;
  // The sum is 64-bit so that a damaged chunk number cannot overflow it. A value may run on into
  // following chunks, so its end is checked against the heap's total and not the chunk's. A
  // negative chunk number passes this test but gets null from chunk_at.
  const long long start = static_cast<long long>(p.chunk) * BSTREAM_PAYLOAD + (p.offset - BSTREAM_HEAD);
  if (start + p.length > attr_table.heap.total) return false;
  BSTREAM_CHUNK* c = chunk_at(p.chunk);
  return c && bstream_read_at(BSTREAM_POS{c, p.offset}, p.length, out);
}

// The bytes of a value of at most `size` bytes; false when it does not fit.
bool read_value(const ATTR_VALUE* r, void* out, std::int32_t size) {
  if (attr_value_length(r) > size) return false;
  if (r->storage == ATTR_IN_HEAP) return read_heap(r, out);
  std::memcpy(out, r->data, r->storage);
  return true;
}

// The whole value in a buffer of its own.
bool read_all(std::int32_t value, std::vector<char>* out) {
  const ATTR_VALUE* r = attr_value_record(value);
  // The extra zero byte ends the text of a value and gives an empty record a readable buffer of
  // one byte.
  out->assign(static_cast<std::size_t>(attr_value_length(r)) + 1, '\0');
  return read_value(r, out->data(), static_cast<std::int32_t>(out->size()));
}

int sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// The type's comparison of two values' bytes; text lists have none (1).
int compare(std::uint8_t type, const void* a, const void* b) {
  switch (type) {
    case ATTR_TEXT:
      return sign(std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)));
    case ATTR_NUMBER: {
      double x = 0, y = 0;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case ATTR_YESNO: {
      // Only the truth byte counts, and 1 and 5 are both true. A value list therefore reuses a
      // stored yes/no value even when the new display text differs.
      const int x = *static_cast<const std::uint8_t*>(a) != 0, y = *static_cast<const std::uint8_t*>(b) != 0;
      return x - y;
    }
    default:
      return 1;
  }
}

// Calls visit for each element of a text list's bytes (a single text is one).
template <typename F>
bool each_element(const char* bytes, F visit) {
  // The bytes 0x01 "ab" NUL "cd" NUL 0x01 give the visits "ab" and "cd". A 0x01 where an element
  // would start ends the list, so no element may begin with that byte. The first false from visit
  // stops the walk and is returned.
  if (bytes[0] != 1) return visit(bytes);
  for (const char* p = bytes + 1; *p != 1; p += std::strlen(p) + 1)
    if (!visit(p)) return false;
  return true;
}

std::uint8_t type_of_definition(std::int32_t definition) { return blk_at(definition)->type; }

// attr_value_store of data already measured: n bytes of the record's type.
int store_measured(ATTR_VALUE* record, const void* data, std::int32_t n) {
  const BSTREAM& heap = attr_table.heap;
  // The products are 64-bit because ten times the garbage may not fit in 32. With a total of
  // 100,000, garbage of 30,000 does not compact and 30,001 does, given three chunks or more.
  // Compaction has to come before the place is taken below, since it changes the total. If it
  // fails, the store is refused, even for data that would fit inline.
  if (heap.total > 0 && static_cast<long long>(attr_table.garbage) * 10 > static_cast<long long>(heap.total) * 3 &&
      heap.chunks.count > 2 && !attr_heap_compact())
    return 0;
  // Compaction sizes its buffer by this and treats a longer heap value as fatal, so it is raised
  // before anything is written. A store that then fails merely leaves the buffer larger than
  // needed.
  attr_table.largest = std::max(attr_table.largest, n);
  if (n <= ATTR_INLINE_MAX) {
    record->storage = static_cast<std::uint8_t>(n);
    std::memcpy(record->data, data, static_cast<std::size_t>(n));
    return 1;
  }
  const HeapPlace p = next_place(attr_table.heap, n);
  if (!bstream_write(&attr_table.heap, n, data)) return 0;
  // The record changes only after the append has succeeded, so a failed store leaves it as it was.
  record->storage = ATTR_IN_HEAP;
  set_place(record, p);
  return 1;
}

}  // namespace

ATTR_VALUE* attr_value_record(std::int32_t value) {
  ATTR_VALUE* r = value_slot(value);
  if (!r) blk_fatal(nullptr);
  return r;
}

int attr_value_fetch(std::int32_t value, ATTR_VALUE* out) {
  *out = *attr_value_record(value);
  return 1;
}

// Overwrites the whole record, list links and heap place included. Start from a fetched copy, or
// the definition's value list loses its chain.
int attr_value_put(std::int32_t value, const ATTR_VALUE* record) {
  *attr_value_record(value) = *record;
  return 1;
}

std::int32_t attr_value_link(std::int32_t value) {
  const std::int32_t next = attr_value_record(value)->link.next;
  // Only the range of the link is checked here, not which definition the next value belongs to.
  if (next && !value_slot(next)) blk_fatal(attr_value_record(value));
  return next;
}

std::int32_t attr_value_length(const ATTR_VALUE* record) {
  return record->storage == ATTR_IN_HEAP ? place_of(record).length : std::min<int>(record->storage, ATTR_INLINE_MAX);
}

int attr_value_get(std::int32_t value, void* buffer, std::int32_t size) {
  return read_value(attr_value_record(value), buffer, size) ? 1 : 0;
}

void* attr_value_copy(std::int32_t value, std::uint8_t* type, std::int32_t* size) {
  const ATTR_VALUE* r = attr_value_record(value);
  const std::int32_t n = attr_value_length(r);
  // At least one byte is requested, so an empty value also gets a block and null keeps its meaning
  // of a failed read.
  void* copy = VMalloc(std::max(n, 1));
  if (!read_value(r, copy, n)) {
    VFree(copy);
    return nullptr;
  }
  if (type) *type = r->type;
  if (size) *size = n;
  return copy;
}

void* obj_attr_value_copy(std::int32_t definition, const ENT_HEADER* object) {
  const std::int32_t value = obj_attr_find0(definition, object);
  return value ? attr_value_copy(value, nullptr, nullptr) : nullptr;
}

int attr_def_default_value(const ATTR_DEF* definition, void* buffer, std::int32_t size) {
  // The number is tested as well as the flag because value 0 has no record and looking it up would
  // end the program.
  if (!(definition->flags & ATTR_FLAG_DEFAULT) || !definition->default_value) return 0;
  return attr_value_get(definition->default_value, buffer, size);
}

std::int32_t attr_value_measure(std::uint8_t type, const void* data, std::int32_t available) {
  const auto* p = static_cast<const char*>(data);
  switch (type) {
    case ATTR_TEXT: {
      // The NUL has to lie within the limit: "abc" measures 4, the longest text has 255
      // characters, and 256 bytes without a NUL are refused. Since the NUL is counted, no valid
      // value measures 0, which leaves 0 free to mean refusal.
      const std::size_t n = strnlen(p, static_cast<std::size_t>(std::min(available, ATTR_TEXT_MAX)));
      return static_cast<std::int32_t>(n) < std::min(available, ATTR_TEXT_MAX) ? static_cast<std::int32_t>(n) + 1 : 0;
    }
    case ATTR_NUMBER:
      return available >= 8 ? 8 : 0;
    case ATTR_YESNO:
      // The size is fixed, so all 10 bytes are stored whatever the length of the display text.
      return available >= ATTR_YESNO_SIZE && std::memchr(p + 1, 0, ATTR_YESNO_SIZE - 1) ? ATTR_YESNO_SIZE : 0;
    case ATTR_LINES: {
      const std::int32_t limit = std::min(available, ATTR_VALUE_MAX);
      if (limit < 1) return 0;
      if (p[0] != 1) {
        const std::int32_t n = static_cast<std::int32_t>(strnlen(p, static_cast<std::size_t>(limit)));
        return n < limit ? n + 1 : 0;
      }
      // For 0x01 "a" NUL "bc" NUL 0x01 the index goes 1, 3, 6 and finds the closing mark there,
      // giving 7 bytes. An element without a NUL before the limit pushes the index past it, and
      // the list is refused.
      for (std::int32_t i = 1; i < limit;) {
        if (p[i] == 1) return i + 1;
        const std::int32_t n = static_cast<std::int32_t>(strnlen(p + i, static_cast<std::size_t>(limit - i)));
        i += n + 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int attr_value_store(ATTR_VALUE* record, const void* data) {
  // The size of the caller's buffer is not known here, so data must hold a complete value of the
  // record's type, which has to be set beforehand. A heap value the record already holds is not
  // counted as garbage; pass the record to attr_value_mark_free first.
  const std::int32_t n = attr_value_measure(record->type, data, ATTR_VALUE_MAX);
  return n ? store_measured(record, data, n) : 0;
}

// Copies the live heap values into a fresh heap and switches over only when all are written. If
// the new heap cannot grow, the old heap and the records are still untouched.
int attr_heap_compact() {
  BSTREAM fresh{};
  std::vector<char> buffer(static_cast<std::size_t>(std::max(attr_table.largest, 1)));
  const std::int32_t count = attr_table.values.count;
  std::vector<HeapPlace> places(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const ATTR_VALUE* r = value_slot(i + 1);
    if (r->storage != ATTR_IN_HEAP) continue;
    const std::int32_t n = place_of(r).length;
    if (n > static_cast<std::int32_t>(buffer.size()) || !read_heap(r, buffer.data())) blk_fatal(r);
    places[i] = next_place(fresh, n);
    if (!bstream_write(&fresh, n, buffer.data())) {
      bstream_free(&fresh);
      return 0;
    }
  }
  bstream_free(&attr_table.heap);
  // The index points into the chunks just freed, so it has to be emptied before the next heap
  // read.
  attr_table.chunks.clear();
  for (std::int32_t i = 0; i < count; ++i)
    if (ATTR_VALUE* r = value_slot(i + 1); r->storage == ATTR_IN_HEAP) set_place(r, places[i]);
  // The table takes over the fresh heap's chunks with this copy, so fresh must not be freed
  // afterwards.
  attr_table.heap = fresh;
  attr_table.garbage = 0;
  return 1;
}

void attr_value_mark_free(ATTR_VALUE* record) {
  if (record->storage != ATTR_IN_HEAP) return;
  attr_table.garbage += place_of(record).length;
  // An empty record is skipped by compaction, and a second call returns early instead of counting
  // the same bytes twice. The record stays in whatever list holds it.
  record->storage = 0;
}

int attr_find_value(std::int32_t definition, const void* data, std::int32_t* value) {
  ATTR_DEF* d = blk_at(definition);
  const std::int32_t n = attr_value_measure(d->type, data, ATTR_VALUE_MAX);
  if (!n) return 0;
  std::int32_t before = 0;
  // With 10, 20 and 40 stored, data 30 passes the first two and stops at 40, which becomes the
  // value to insert before. The early stop relies on the list being in ascending order. When
  // nothing larger is found, before stays 0 and the new value goes to the end.
  if (d->flags & ATTR_FLAG_LIST) {
    for (std::int32_t v = d->values.first; v; v = attr_value_link(v)) {
      const int c = attr_value_equals(v, data);
      if (c == 0) {
        *value = v;
        return 1;
      }
      if (c > 0) {
        before = v;
        break;
      }
    }
  }
  ATTR_VALUE r{};
  r.definition = definition;
  r.type = d->type;
  if (!store_measured(&r, data, n)) return 0;
  std::int32_t number = 0;
  if (!blist_insert(&attr_table.values, &attr_table.values_free, &d->values, &r, before, &number)) {
    // The bytes may already be in the heap although no record in the table refers to them, so they
    // are counted as garbage.
    attr_value_mark_free(&r);
    return 0;
  }
  // For texts precision holds the longest length without the NUL: "abc" measures 4 and raises it
  // to 3 if it was lower.
  if (d->type == ATTR_TEXT && n - 1 > d->precision) d->precision = static_cast<std::uint16_t>(n - 1);
  *value = number;
  return 1;
}

int attr_value_from_text_list(const char* const* texts, std::int32_t count, std::int32_t definition,
                              std::int32_t* value) {
  if (count <= 0) {
    *value = 0;
    return 1;
  }
  if (count == 1) return attr_find_value(definition, texts[0], value);
  std::size_t size = 2;
  // Two marks plus each text with its NUL: "a" and "bc" need 2 + 2 + 3 = 7 bytes.
  for (std::int32_t i = 0; i < count; ++i) size += std::strlen(texts[i]) + 1;
  size = std::min<std::size_t>(size, ATTR_VALUE_MAX);
  std::vector<char> list(1, '\1');
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t n = std::strlen(texts[i]) + 1;
    // The 1 reserves room for the closing mark. A text that would exceed the limit is left out
    // whole, and shorter ones after it may still go in.
    if (list.size() + n + 1 > size) continue;
    list.insert(list.end(), texts[i], texts[i] + n);
  }
  list.push_back('\1');
  return attr_find_value(definition, list.data(), value);
}

// Despite the name, 0 means equal; 1 means that the stored value sorts after data and -1 before
// it.
int attr_value_equals(std::int32_t value, const void* data) {
  if (!value) return 1;
  const ATTR_VALUE* r = attr_value_record(value);
  // Text lists leave before the read, since they can be far longer than the buffer below.
  if (r->type > ATTR_YESNO) return 1;
  char stored[ATTR_TEXT_MAX];
  if (!read_value(r, stored, sizeof stored)) blk_fatal(r);
  return compare(r->type, stored, data);
}

// Equal numbers answer 0 without a read, even for text lists. The type is taken from the first
// value alone, so both have to be of the same type.
int attr_value_compare_ids(std::int32_t a, std::int32_t b) {
  if (a == b) return 0;
  const ATTR_VALUE* ra = attr_value_record(a);
  const ATTR_VALUE* rb = attr_value_record(b);
  if (ra->type > ATTR_YESNO) return 1;
  char x[ATTR_TEXT_MAX], y[ATTR_TEXT_MAX];
  if (!read_value(ra, x, sizeof x)) blk_fatal(ra);
  if (!read_value(rb, y, sizeof y)) blk_fatal(rb);
  return compare(ra->type, x, y);
}

char* attr_value_to_text(std::int32_t definition, std::int32_t value, int plain, char* buffer, int size) {
  if (size <= 0) return buffer;
  // Emptied first, so that each early return below leaves a valid empty text.
  buffer[0] = '\0';
  const ATTR_DEF* d = blk_at(definition);
  std::vector<char> bytes;
  if (!value || d->type > ATTR_LINES || !read_all(value, &bytes)) return buffer;
  switch (d->type) {
    case ATTR_NUMBER: {
      double x = 0;
      std::memcpy(&x, bytes.data(), 8);
      char text[TEXT_NUMBER_SIZE];
      if (d->flags & ATTR_FLAG_COLOUR) {
        // The colour's 32 bits, as the value truncated to an integer gives them.
        const double t = std::trunc(x);
        // Converting a double outside the 32-bit range is undefined, so such a value, or one that
        // is not a number, becomes 0. A stored -1 gives the bits 0xFFFFFFFF.
        const auto whole = t >= -2147483648.0 && t <= 2147483647.0 ? static_cast<std::int32_t>(t) : 0;
        rgb_to_text(static_cast<std::uint32_t>(whole), text);
      } else {
        text_format_number(x, d->width, d->precision, plain == 0, plain == 0, 0, text);
      }
      text_copy_term(buffer, text, size);
      break;
    }
    case ATTR_YESNO:
      text_copy_term(buffer, bytes.data() + 1, size);
      break;
    case ATTR_LINES:
      each_element(bytes.data(), [&](const char* element) {
        // Returning true moves on past an empty element; the first one with text is shown and ends
        // the walk.
        if (!*element) return true;
        text_copy_term(buffer, element, size);
        return false;
      });
      break;
    default:
      text_copy_term(buffer, bytes.data(), size);
      break;
  }
  return buffer;
}

int attr_value_list_text(std::int32_t definition, std::int32_t value, int (*add)(void* list, const char* text),
                         void* list) {
  if (!value) return 1;
  std::vector<char> bytes;
  if (type_of_definition(definition) == ATTR_LINES) {
    if (!read_all(value, &bytes)) return 0;
    return each_element(bytes.data(), [&](const char* element) { return add(list, element) != 0; }) ? 1 : 0;
  }
  char text[ATTR_TEXT_MAX + 1];
  return add(list, attr_value_to_text(definition, value, 0, text, sizeof text)) ? 1 : 0;
}

int attr_to_macro_var(std::int32_t definition, std::int32_t value) {
  const ATTR_DEF* d = blk_at(definition);
  // Value 0 has no record to read, so the variable is defined by name alone.
  if (!value) return app_seams.mac_define_var ? app_seams.mac_define_var(d->name) : 0;
  static constexpr int kTags[] = {6, 5, 18, 17};
  std::vector<char> bytes;
  // The type test also keeps the index into the four tags within bounds.
  if (d->type > ATTR_LINES || !app_seams.mac_assign_var || !read_all(value, &bytes)) return 0;
  return app_seams.mac_assign_var(d->name, kTags[d->type], bytes.data()) ? 1 : 0;
}
