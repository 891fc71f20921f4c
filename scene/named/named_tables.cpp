/*
 * Holds a scene's named shapes and named bodies, keeps their variable-length data as items in a
 * store, and carries both through the scene file. Data on its way to the store or the file passes
 * through one shared buffer, which the add, read and write routines clear and refill. The list of
 * id pairs has two jobs: during a read it maps the file's ids to the scene's, and during a save it
 * marks the entries to keep. It is therefore cleared before either starts, and the pairs of a read
 * must last until the file's objects have been mapped.
 */
#include "scene/named/named_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/files/bfs.h"
#include "core/settings/switches.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_types.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"

NAMED_TABLES named_tables{};
BODY_CLASS_SLOTS body_class_slots{};

namespace named_tables_work {

// The buffer's capacity grows in whole multiples of this many bytes.
constexpr std::int32_t kBufferStep = 8192;

// The one buffer behind the edbuf functions. The first used bytes are valid and used does not
// exceed capacity; the memory is kept between uses and released only by a full free or a first
// init.
struct EntryBuffer {
  std::uint8_t* bytes = nullptr;
  std::int32_t capacity = 0;
  std::int32_t used = 0;
};
EntryBuffer buffer;

// Writes the low byte first whatever the machine's own order, so 404 (0x194) becomes 94 01 00 00.
// The shift is done unsigned so that negative values keep their bit pattern.
void put_i32(std::uint8_t* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(u >> (8 * k));
}
std::int32_t get_i32(const std::uint8_t* at) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(at[k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

// The records as their file bytes, field by field.
void shape_bytes(const NAMED_SHAPE& s, std::uint8_t out[NAMED_SHAPE_BYTES]) {
  // The name fills the front of the record and the numbers follow from offset 256. shape_from must
  // use the same offsets, or files already written read back wrongly.
  std::memcpy(out, s.name, NAMED_NAME_SIZE);
  put_i32(out + 256, s.id);
  put_i32(out + 260, s.data);
  put_i32(out + 264, s.use_count);
}
void shape_from(const std::uint8_t in[NAMED_SHAPE_BYTES], NAMED_SHAPE* s) {
  std::memcpy(s->name, in, NAMED_NAME_SIZE);
  // The file's name bytes may lack an end, and the lookups by name run strcmp over them, so the
  // last byte is forced to zero.
  s->name[NAMED_NAME_SIZE - 1] = 0;
  s->id = get_i32(in + 256);
  s->data = get_i32(in + 260);
  s->use_count = get_i32(in + 264);
}
void body_bytes(const NAMED_BODY& b, std::uint8_t out[NAMED_BODY_BYTES]) {
  // A body has two numbers more than a shape, kind before the id and shape after it, so the id
  // lies at 260 here and not at 256.
  std::memcpy(out, b.name, NAMED_NAME_SIZE);
  put_i32(out + 256, b.kind);
  put_i32(out + 260, b.id);
  put_i32(out + 264, b.shape);
  put_i32(out + 268, b.data);
  put_i32(out + 272, b.use_count);
}
void body_from(const std::uint8_t in[NAMED_BODY_BYTES], NAMED_BODY* b) {
  std::memcpy(b->name, in, NAMED_NAME_SIZE);
  b->name[NAMED_NAME_SIZE - 1] = 0;
  b->kind = get_i32(in + 256);
  b->id = get_i32(in + 260);
  b->shape = get_i32(in + 264);
  b->data = get_i32(in + 268);
  b->use_count = get_i32(in + 272);
}

NAMED_SHAPE* shape_at(std::int32_t i) { return static_cast<NAMED_SHAPE*>(barr_at(&named_tables.shapes, i)); }
NAMED_BODY* body_at(std::int32_t i) { return static_cast<NAMED_BODY*>(barr_at(&named_tables.bodies, i)); }

// Bytes still to come in the stream.
std::uint32_t bytes_left(BFS* s) {
  // A position at or past the end gives 0; without the test the unsigned subtraction would wrap to
  // a huge count.
  const std::uint32_t at = bfs_tell(s);
  return s->length > at ? s->length - at : 0;
}

bool read_i32(BFS* s, std::int32_t* out) {
  std::uint8_t b[4];
  if (!bfs_read_exact(s, 4, b)) return false;
  *out = get_i32(b);
  return true;
}

// Gives 0 for an item number of zero or below, for one the store does not know and for an empty
// item, so callers need only one test for "no bytes".
int item_length(std::int32_t item) {
  std::int32_t n = 0;
  if (item <= 0 || !vstore_length(&named_tables.items, item, &n) || n <= 0) return 0;
  return n;
}

// Bytes that follow a record: the length a field announces, checked against
// what the stream still holds before anything is taken.
bool read_follow(BFS* s, std::uint32_t field, std::int32_t minimum, std::int32_t* size) {
  // The top bit of the field is only a flag and the lower 31 bits are the length: 0x8000001C
  // announces 28 bytes.
  const std::int32_t n = static_cast<std::int32_t>(field & 0x7fffffffu);
  if (static_cast<std::uint32_t>(n) > bytes_left(s)) return false;
  // edbuf_read returns the padded size, so success is measured against the larger of the two
  // numbers. A length and minimum of 0 succeed with an empty buffer.
  const std::int32_t want = std::max(n, minimum);
  *size = edbuf_read(s, n, minimum);
  return *size == want;
}

// Orders the pairs by table first and by old id within a table. It moves the pairs in place, so a
// pointer to a pair taken earlier may then show another one.
void sort_pairs() {
  barr_sort(&named_tables.id_pairs, [](const void* a, const void* b) {
    const auto* x = static_cast<const ID_PAIR*>(a);
    const auto* y = static_cast<const ID_PAIR*>(b);
    if (x->table != y->table) return x->table < y->table ? -1 : 1;
    return x->old_id < y->old_id ? -1 : x->old_id > y->old_id ? 1 : 0;
  });
}

// Sets up empty stores without freeing what was there; the old ones must already have been freed
// or exchanged away.
void create_entries() {
  vstore_init(&named_tables.items);
  barr_init(&named_tables.shapes, sizeof(NAMED_SHAPE));
  barr_init(&named_tables.bodies, sizeof(NAMED_BODY));
}

}  // namespace named_tables_work

// With first set it also builds the shape kinds, the body classes and the pair list, which outlive
// a change of scene. With 0 it only starts the entries again, as a new or set-aside scene needs.
void named_tables_init(int first) {
  using namespace named_tables_work;
  create_entries();
  if (first) {
    barr_init(&named_tables.shape_kinds, sizeof(SHAPE_KIND_ROW));
    barr_init(&named_tables.body_classes, sizeof(BODY_CLASS_ROW));
    barr_init(&named_tables.id_pairs, sizeof(ID_PAIR));
    // The shape kinds are the profile shapes by code.
    std::int32_t n = 0;
    const PROFILE_SHAPE_KIND* kinds = profile_shape_kinds(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      const SHAPE_KIND_ROW row{kinds[i].code, kinds[i].generate, kinds[i].params, kinds[i].corners};
      shape_kinds_add(&row, 1);
    }
    // The rows hold the addresses of slots, not the slots' contents, so they can be entered before
    // anything has filled the slots. The last number is the class's smallest data size, which
    // body_class_min_size hands to the reader.
    const BODY_CLASS_ROW classes[] = {
        {1, 1, &body_class_slots.butt_bodies_build, 0, 28},
        {1, 2, &body_class_slots.butt_bodies_apply, 1, 28},
        {2, 1, &body_class_slots.band_offset, 0x21, 28},
        {2, 2, &body_class_slots.band_bodies_apply, 0x21, 28},
        {3, 1, &body_class_slots.allowance_offset, 0x13, 8},
    };
    body_classes_add(classes, static_cast<std::int32_t>(std::size(classes)));
    std::free(buffer.bytes);
    buffer = EntryBuffer{};
  }
  // Ids count from 1, which leaves 0 free to mean "no entry" in results and references.
  named_tables.next_shape_id = 1;
  named_tables.next_body_id = 1;
  named_tables.ready = true;
}

// Without full, only the entries and their items go, and named_tables_init(0) has to follow before
// entries are added again. With full, the kinds, classes, pairs and the shared buffer go too.
void named_tables_free(int full) {
  using namespace named_tables_work;
  vstore_clear(&named_tables.items);
  barr_free(&named_tables.shapes);
  barr_free(&named_tables.bodies);
  std::memset(&named_tables.shapes, 0, sizeof(BARR));
  std::memset(&named_tables.bodies, 0, sizeof(BARR));
  if (!full) return;
  barr_free(&named_tables.shape_kinds);
  barr_free(&named_tables.body_classes);
  barr_free(&named_tables.id_pairs);
  std::free(buffer.bytes);
  buffer = EntryBuffer{};
  // save_all is carried over the wipe; the other members return to their starting values, ready
  // among them.
  const std::int32_t save_all = named_tables.save_all;
  named_tables = NAMED_TABLES{};
  named_tables.save_all = save_all;
}

// Swaps only what belongs to a scene: the items, both entry tables and both id counters. The
// counters must travel with their tables, or new entries could repeat ids already given out. A
// second call with the same record undoes the first.
void named_tables_exchange(NAMED_KEPT* kept) {
  std::swap(named_tables.items, kept->items);
  std::swap(named_tables.shapes, kept->shapes);
  std::swap(named_tables.bodies, kept->bodies);
  std::swap(named_tables.next_shape_id, kept->next_shape_id);
  std::swap(named_tables.next_body_id, kept->next_body_id);
}

void named_tables_reset() {
  named_tables_free(0);
  named_tables_init(0);
}

void shape_kinds_add(const SHAPE_KIND_ROW* rows, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) barr_append(&named_tables.shape_kinds, &rows[i]);
  // The whole table is sorted again after the rows are added, because shape_kind_find searches it
  // by halving.
  barr_sort(&named_tables.shape_kinds, [](const void* a, const void* b) {
    const std::int32_t x = static_cast<const SHAPE_KIND_ROW*>(a)->kind, y = static_cast<const SHAPE_KIND_ROW*>(b)->kind;
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

std::int32_t body_classes_add(const BODY_CLASS_ROW* rows, std::int32_t n) {
  // Rows without a routine are passed over, yet the result is the number of rows handed in, not
  // the number added.
  for (std::int32_t i = 0; i < n; ++i)
    if (rows[i].routine) barr_append(&named_tables.body_classes, &rows[i]);
  return n;
}

// The first row of the kind decides, so rows of one kind should agree: with the built-in rows kind
// 1 gives 28 and kind 3 gives 8. An unknown kind gives 0, meaning no minimum.
std::int32_t body_class_min_size(std::int32_t kind) {
  for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i) {
    const auto* r = static_cast<const BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, i));
    if (r->kind == kind) return r->min_size;
  }
  return 0;
}

const SHAPE_KIND_ROW* shape_kind_find(std::int32_t kind) {
  // Only the kind of this key is compared; its other members are fillers.
  const SHAPE_KIND_ROW key{kind, nullptr, nullptr};
  const std::int32_t i = barr_bsearch(&key, &named_tables.shape_kinds, [](const void* a, const void* b) {
    const std::int32_t x = static_cast<const SHAPE_KIND_ROW*>(a)->kind, y = static_cast<const SHAPE_KIND_ROW*>(b)->kind;
    return x < y ? -1 : x > y ? 1 : 0;
  });
  return i >= 0 ? static_cast<const SHAPE_KIND_ROW*>(barr_at(&named_tables.shape_kinds, i)) : nullptr;
}

// ---- entry data buffer ----

void edbuf_clear() { named_tables_work::buffer.used = 0; }
std::int32_t edbuf_length() { return named_tables_work::buffer.used; }
std::int32_t edbuf_capacity() { return named_tables_work::buffer.capacity; }
const std::uint8_t* edbuf_bytes() { return named_tables_work::buffer.bytes; }

// Makes room for n more bytes beyond those in use and keeps the contents. Growth moves the buffer,
// so a pointer from edbuf_bytes taken before is no longer valid. On 0 the old buffer and its
// contents are untouched.
int edbuf_reserve(std::int32_t n) {
  using namespace named_tables_work;
  // Refuses a total that would not fit the 32-bit used count.
  if (n < 0 || buffer.used > 0x7fffffff - n) return 0;
  const std::int64_t need = static_cast<std::int64_t>(buffer.used) + n;
  if (need <= buffer.capacity) return 1;
  // Rounds the shortfall up to whole steps: with a capacity of 8192 and a need of 8193 the
  // shortfall is 1, grow is 8192 and the new capacity 16384.
  const std::int64_t grow = (need - buffer.capacity + kBufferStep - 1) / kBufferStep * kBufferStep;
  const std::int64_t capacity = buffer.capacity + grow;
  if (capacity > 0x7fffffff) return 0;
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(capacity)));
  if (!bytes) return 0;
  if (buffer.used) std::memcpy(bytes, buffer.bytes, static_cast<std::size_t>(buffer.used));
  std::free(buffer.bytes);
  buffer.bytes = bytes;
  buffer.capacity = static_cast<std::int32_t>(capacity);
  return 1;
}

int edbuf_append(std::int32_t n, const void* bytes) {
  using namespace named_tables_work;
  // Appending nothing succeeds without touching the buffer; a negative size fails.
  if (n <= 0) return n == 0;
  if (!edbuf_reserve(n)) return 0;
  // The source must not lie in the buffer itself, since the reserve above may just have freed the
  // block it pointed to.
  std::memcpy(buffer.bytes + buffer.used, bytes, static_cast<std::size_t>(n));
  buffer.used += n;
  return 1;
}

int edbuf_append_item(std::int32_t item) {
  using namespace named_tables_work;
  const std::int32_t n = item_length(item);
  if (!n || !edbuf_reserve(n)) return 0;
  // The item is read into reserved space past the used bytes, and used moves on only after
  // success, so a failed read leaves the earlier contents as they were.
  if (!vstore_read(&named_tables.items, item, buffer.bytes + buffer.used)) return 0;
  buffer.used += n;
  return 1;
}

int edbuf_load_item(std::int32_t item) {
  edbuf_clear();
  return edbuf_append_item(item);
}

std::int32_t edbuf_store() {
  using namespace named_tables_work;
  // An empty buffer makes no item and gives 0, which callers take as failure.
  if (buffer.used <= 0) return 0;
  return vstore_add(&named_tables.items, buffer.used, buffer.bytes);
}

// Replaces the buffer's contents with n bytes of the stream, padded with zeros up to minimum: n =
// 20 with a minimum of 28 gives 28 bytes, the last 8 of them zero. On failure it returns 0 and the
// buffer counts as empty.
std::int32_t edbuf_read(BFS* stream, std::int32_t n, std::int32_t minimum) {
  using namespace named_tables_work;
  buffer.used = 0;
  const std::int32_t size = std::max(n, minimum);
  if (n < 0 || !edbuf_reserve(size)) return 0;
  if (size > 0) std::memset(buffer.bytes, 0, static_cast<std::size_t>(size));
  if (n > 0 && !bfs_read_exact(stream, static_cast<std::uint32_t>(n), buffer.bytes)) return 0;
  buffer.used = size;
  return size;
}

// ---- entries ----

NAMED_SHAPE* named_shape_by_id(std::int32_t id) {
  // A plain scan, as the table is not kept in id order. The result points at the entry itself, and
  // the use counts are changed through it.
  for (std::int32_t i = 0; i < named_tables.shapes.count; ++i)
    if (named_tables_work::shape_at(i)->id == id) return named_tables_work::shape_at(i);
  return nullptr;
}
NAMED_BODY* named_body_by_id(std::int32_t id) {
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i)
    if (named_tables_work::body_at(i)->id == id) return named_tables_work::body_at(i);
  return nullptr;
}
NAMED_SHAPE* named_shape_by_name(const char* name) {
  // An empty name matches nothing, so unnamed entries are not taken for one another when a file is
  // merged.
  if (!name || !*name) return nullptr;
  for (std::int32_t i = 0; i < named_tables.shapes.count; ++i)
    if (std::strcmp(named_tables_work::shape_at(i)->name, name) == 0) return named_tables_work::shape_at(i);
  return nullptr;
}
NAMED_BODY* named_body_by_name(const char* name) {
  if (!name || !*name) return nullptr;
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i)
    if (std::strcmp(named_tables_work::body_at(i)->name, name) == 0) return named_tables_work::body_at(i);
  return nullptr;
}

std::int32_t named_shape_add(const char* name, std::int32_t kind, const void* data, std::int32_t size) {
  NAMED_SHAPE s{};
  // At most NAMED_NAME_SIZE - 1 characters are copied into a zeroed record, so a long name is cut
  // but stays terminated.
  std::strncpy(s.name, name ? name : "", NAMED_NAME_SIZE - 1);
  edbuf_clear();
  std::uint8_t k[4];
  named_tables_work::put_i32(k, kind);
  // A shape has no kind member of its own: the kind is the first 4 bytes of its item and the
  // caller's data follows, so 24 bytes of data make an item of 28.
  if (!edbuf_append(4, k) || !edbuf_append(size, data)) return 0;
  s.data = edbuf_store();
  if (!s.data) return 0;
  s.id = named_tables.next_shape_id++;
  return barr_append(&named_tables.shapes, &s) ? s.id : 0;
}

std::int32_t named_body_add(const char* name, std::int32_t kind, std::int32_t shape, const void* data,
                            std::int32_t size) {
  NAMED_BODY b{};
  std::strncpy(b.name, name ? name : "", NAMED_NAME_SIZE - 1);
  b.kind = kind;
  // The shape is stored as given, and the use count of a named shape it refers to is not raised
  // here.
  b.shape = shape;
  // A body may have no data, in which case its data number stays 0. A shape, by contrast, always
  // has at least its kind.
  if (size > 0) {
    edbuf_clear();
    if (!edbuf_append(size, data) || !(b.data = edbuf_store())) return 0;
  }
  b.id = named_tables.next_body_id++;
  return barr_append(&named_tables.bodies, &b) ? b.id : 0;
}

// ---- id pairs and remapping ----

int id_pair_add(std::int32_t table, std::int32_t old_id, std::int32_t new_id) {
  const ID_PAIR p{table, old_id, new_id};
  return barr_append(&named_tables.id_pairs, &p);
}

// Sorts before it looks, so a returned pair should be used before the next search or addition, as
// id_remap does.
const ID_PAIR* id_pair_find(std::int32_t id, std::int32_t table) {
  named_tables_work::sort_pairs();
  for (std::int32_t i = 0; i < named_tables.id_pairs.count; ++i) {
    const auto* p = static_cast<const ID_PAIR*>(barr_at(&named_tables.id_pairs, i));
    if (p->table == table && p->old_id == id) return p;
  }
  return nullptr;
}

std::int32_t id_remap(std::int32_t table, std::int32_t id) {
  const ID_PAIR* p = id_pair_find(id, table);
  // An id without a pair is returned unchanged. The merge routines rely on this and record only
  // the ids that differ.
  return p ? p->new_id : id;
}

void id_pairs_clear() { barr_truncate(&named_tables.id_pairs, 0); }

std::int32_t shape_ref_remap(std::int32_t reference, int remap, int count) {
  // Without the flag the number is not a named shape's id, so it passes through unmapped and
  // uncounted.
  if (!(reference & NAMED_SHAPE_REF)) return reference;
  std::int32_t id = reference & ~NAMED_SHAPE_REF;
  // The id is mapped before it is counted, so the use falls on the scene's entry. With the pair 3
  // to 7 in table 0, a reference to 3 raises the count of shape 7 and comes back as the flag with
  // 7.
  if (remap) id = id_remap(0, id);
  if (count) {
    NAMED_SHAPE* s = named_shape_by_id(id);
    if (!s) return 0;
    ++s->use_count;
  }
  return NAMED_SHAPE_REF | id;
}

// Works like shape_ref_remap but on plain ids of table 1, without a flag to strip or restore. When
// counting, a body that does not exist gives 0.
std::int32_t body_ref_remap(std::int32_t id, int remap, int count) {
  if (remap) id = id_remap(1, id);
  if (count) {
    NAMED_BODY* b = named_body_by_id(id);
    if (!b) return 0;
    ++b->use_count;
  }
  return id;
}

// Decides by name whether a loaded shape is new. On 1 the scene's shape of that name stands and
// the caller drops the record; on 0 the record has received its id and the caller must append it.
int shape_merge_loaded(NAMED_SHAPE* record) {
  if (NAMED_SHAPE* found = named_shape_by_name(record->name)) {
    if (found->id != record->id) id_pair_add(0, record->id, found->id);
    return 1;
  }
  // With next_shape_id at 5, a new shape numbered 2 in the file gets id 5 and the pair 2 to 5, and
  // the counter goes to 6. One already numbered 5 needs no pair.
  if (record->id != named_tables.next_shape_id) {
    id_pair_add(0, record->id, named_tables.next_shape_id);
    record->id = named_tables.next_shape_id;
  }
  ++named_tables.next_shape_id;
  return 0;
}

// The same rule for bodies, with pairs in table 1. The id is taken before the body's bytes are
// read, so a caller that then fails has to step the counter back.
int body_merge_loaded(NAMED_BODY* record) {
  if (NAMED_BODY* found = named_body_by_name(record->name)) {
    if (found->id != record->id) id_pair_add(1, record->id, found->id);
    return 1;
  }
  if (record->id != named_tables.next_body_id) {
    id_pair_add(1, record->id, named_tables.next_body_id);
    record->id = named_tables.next_body_id;
  }
  ++named_tables.next_body_id;
  return 0;
}

// ---- the scene-file section ----

int named_tables_write(BFS* stream) {
  using namespace named_tables_work;
  // An entry is saved when everything is to be kept or when marking gave it a pair. The same test
  // serves the counts and the loops, so the count written matches the records that follow.
  const auto chosen = [](std::int32_t table, std::int32_t id) {
    return named_tables.save_all || switch_table.keep_unused || id_pair_find(id, table) != nullptr;
  };
  std::uint8_t n4[4];
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < named_tables.shapes.count; ++i) count += chosen(0, shape_at(i)->id);
  put_i32(n4, count);
  if (!bfs_write(stream, 4, n4)) return 0;
  for (std::int32_t i = 0; i < named_tables.shapes.count; ++i) {
    // The changes are made to a copy; the scene's own record keeps its use count and item number.
    NAMED_SHAPE copy = *shape_at(i);
    if (!chosen(0, copy.id)) continue;
    // Uses are written as 0 because a reader counts them afresh as it maps the references.
    copy.use_count = 0;
    std::int32_t length = 0;
    if (copy.data > 0) {
      length = item_length(copy.data);
      if (!length) return 0;
      // An item number means nothing outside this store, so the field carries the flag and the
      // byte length instead, and the bytes come straight after the record.
      copy.data = static_cast<std::int32_t>(NAMED_BYTES_FOLLOW | static_cast<std::uint32_t>(length));
    }
    std::uint8_t rec[NAMED_SHAPE_BYTES];
    shape_bytes(copy, rec);
    edbuf_clear();
    if (!edbuf_append(NAMED_SHAPE_BYTES, rec)) return 0;
    if (length && !edbuf_append_item(shape_at(i)->data)) return 0;
    if (!bfs_write(stream, static_cast<std::uint32_t>(edbuf_length()), edbuf_bytes())) return 0;
  }
  count = 0;
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i) count += chosen(1, body_at(i)->id);
  put_i32(n4, count);
  if (!bfs_write(stream, 4, n4)) return 0;
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i) {
    const NAMED_BODY& b = *body_at(i);
    if (!chosen(1, b.id)) continue;
    NAMED_BODY copy = b;
    copy.use_count = 0;
    // A body's shape is either an item of its own or a flagged reference to a named shape. Only
    // the first has bytes to write; a reference goes out as it stands.
    const bool own = b.shape > 0 && !(b.shape & NAMED_SHAPE_REF);
    if (own) {
      const std::int32_t length = item_length(b.shape);
      if (!length) return 0;
      copy.shape = static_cast<std::int32_t>(NAMED_BYTES_FOLLOW | static_cast<std::uint32_t>(length));
    }
    if (b.data > 0) {
      const std::int32_t length = item_length(b.data);
      if (!length) return 0;
      copy.data = static_cast<std::int32_t>(NAMED_BYTES_FOLLOW | static_cast<std::uint32_t>(length));
    }
    std::uint8_t rec[NAMED_BODY_BYTES];
    body_bytes(copy, rec);
    edbuf_clear();
    if (!edbuf_append(NAMED_BODY_BYTES, rec)) return 0;
    // The shape's bytes go before the data's, the order in which read_section takes them.
    if (own && !edbuf_append_item(b.shape)) return 0;
    if (b.data > 0 && !edbuf_append_item(b.data)) return 0;
    if (!bfs_write(stream, static_cast<std::uint32_t>(edbuf_length()), edbuf_bytes())) return 0;
  }
  return 1;
}

namespace named_tables_work {

int read_section(BFS* stream) {
  // Pairs of this file only: they renumber its objects after the section.
  id_pairs_clear();
  std::int32_t count = 0;
  // The count is checked against the bytes left before anything is read, and the product is formed
  // in 64 bits so that a large count cannot wrap past the test.
  if (!read_i32(stream, &count) || count < 0 ||
      static_cast<std::uint64_t>(count) * NAMED_SHAPE_BYTES > bytes_left(stream))
    return 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t rec[NAMED_SHAPE_BYTES];
    if (!bfs_read_exact(stream, NAMED_SHAPE_BYTES, rec)) return 0;
    NAMED_SHAPE s{};
    shape_from(rec, &s);
    std::int32_t size = 0;
    const bool bytes = (static_cast<std::uint32_t>(s.data) & NAMED_BYTES_FOLLOW) != 0;
    // The bytes are taken even for a shape that the merge then drops, as the stream must stand at
    // the next record either way.
    if (bytes && !read_follow(stream, static_cast<std::uint32_t>(s.data), 0, &size)) return 0;
    s.use_count = 0;
    if (shape_merge_loaded(&s)) continue;
    // The field still holds the file's flag and length; from here it is the new item's number, or
    // 0 when no bytes followed.
    s.data = 0;
    if (bytes && !(s.data = edbuf_store())) {
      // The merge had already moved the counter on, so the unused id is given back.
      --named_tables.next_shape_id;
      return 0;
    }
    if (!barr_append(&named_tables.shapes, &s)) return 0;
  }
  // Bodies come after all the shapes because their references need the shape pairs and entries to
  // be in place.
  if (!read_i32(stream, &count) || count < 0 ||
      static_cast<std::uint64_t>(count) * NAMED_BODY_BYTES > bytes_left(stream))
    return 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t rec[NAMED_BODY_BYTES];
    if (!bfs_read_exact(stream, NAMED_BODY_BYTES, rec)) return 0;
    NAMED_BODY b{};
    body_from(rec, &b);
    b.use_count = 0;
    const bool merged = body_merge_loaded(&b) != 0;
    // For failures after the merge: returns the id the body took, if it took one, and yields the 0
    // that ends the section.
    const auto give_back = [&] {
      if (!merged) --named_tables.next_body_id;
      return 0;
    };
    std::int32_t size = 0;
    if (static_cast<std::uint32_t>(b.shape) & NAMED_BYTES_FOLLOW) {
      if (!read_follow(stream, static_cast<std::uint32_t>(b.shape), 0, &size)) return give_back();
      if (!merged && !(b.shape = edbuf_store())) return give_back();
    } else if (!merged) {
      // Maps a reference to a named shape to the scene's id and counts the use; a shape that is
      // not found leaves 0. A merged body is skipped, so its shape gains no use.
      b.shape = shape_ref_remap(b.shape, 1, 1);
    }
    if (static_cast<std::uint32_t>(b.data) & NAMED_BYTES_FOLLOW) {
      // Data shorter than the class expects is filled up with zeros: 20 bytes for a body of kind 1
      // become 28.
      if (!read_follow(stream, static_cast<std::uint32_t>(b.data), body_class_min_size(b.kind), &size))
        return give_back();
      if (!merged && !(b.data = edbuf_store())) return give_back();
    }
    if (!merged && !barr_append(&named_tables.bodies, &b)) return give_back();
  }
  return 1;
}

}  // namespace named_tables_work

// A failed section is reported under its part of the file, and that call's result is passed on to
// the reader.
int named_tables_read(BFS* stream) {
  if (named_tables_work::read_section(stream)) return 1;
  return scene_read_damaged(SCENE_PART_NAMED_TABLES);
}

// ---- the scene file's slots ----

namespace named_tables_work {

// A save starts here, since pairs left by an earlier read would otherwise pass for marks and keep
// entries that nothing uses.
void seam_clear_marks() { id_pairs_clear(); }

// An entry the save is to keep: its pair (table, id), once; a body's named
// shape with it.
void keep(std::int32_t table, std::int32_t id) {
  // Stops at ids that name nothing and at entries already marked, so one used by many panels gets
  // a single pair.
  if (id <= 0 || id_pair_find(id, table)) return;
  // The pair maps the id to itself; its presence alone is the mark.
  id_pair_add(table, id, id);
  // Goes one level deep at most, as a shape leads to no further entry.
  if (table == 1)
    if (const NAMED_BODY* b = named_body_by_id(id))
      if (b->shape & NAMED_SHAPE_REF) keep(0, b->shape & ~NAMED_SHAPE_REF);
}

void keep_ref(std::uint32_t r) {
  // Only a reference with the table flag and without the run flag holds a named shape's id.
  if ((r & PANEL_REF_TABLE) && !(r & PANEL_REF_RUN)) keep(0, static_cast<std::int32_t>(r & ~PANEL_REF_TABLE));
}

void keep_body(std::uint32_t body) {
  // Zero means no body, and values from PANEL_REF_TABLE up are not plain body ids.
  if (body > 0 && body < PANEL_REF_TABLE) keep(1, static_cast<std::int32_t>(body));
}

// What a Panel uses: its own and its faces' shape references, its edges'
// bodies, and the bodies its members of kind 404 (the band strips) name in
// their blob, which the reader maps like the edges'.
void seam_mark(ENT_HEADER* panel) {
  if (!panel || panel->type != OT_PANEL) return;
  const auto* d = ent_data_as<PANEL_DATA>(panel);
  keep_ref(panel_ref_get(d->panel + PANEL_REF_AT));
  for (std::int32_t i = 0; d->faces && i < d->face_count; ++i) keep_ref(panel_ref_get(d->faces[i].bytes + PANEL_FACE_REF_AT));
  for (std::int32_t i = 0; d->edges && i < d->edge_count; ++i)
    keep_body(panel_ref_get(d->edges[i].bytes + PANEL_EDGE_BODY_AT));
  for (const ENT_HEADER* m = d->members.first; m; m = m->links[0].next) {
    const std::uint8_t* b = m->blob;
    // The blob starts with two 16-bit numbers, low byte first: the first must be at least 14 and
    // the second is the kind, 404 being stored as 94 01. The body's number follows at byte 4.
    if (b && (b[0] | b[1] << 8) >= 14 && (b[2] | b[3] << 8) == 404) keep_body(panel_ref_get(b + 4));
  }
}

// A file's record number as the scene's, counted when asked; 0 when none.
std::uint32_t seam_map(int table, std::uint32_t number, int use) {
  // Any table other than 0 means bodies. An id the merge left unchanged has no pair and is looked
  // up as it is.
  const std::int32_t id = id_remap(table ? 1 : 0, static_cast<std::int32_t>(number));
  std::int32_t* count = nullptr;
  if (table == 0) {
    NAMED_SHAPE* s = named_shape_by_id(id);
    count = s ? &s->use_count : nullptr;
  } else {
    NAMED_BODY* b = named_body_by_id(id);
    count = b ? &b->use_count : nullptr;
  }
  if (!count) return 0;
  if (use) ++*count;
  return static_cast<std::uint32_t>(id);
}

void seam_record_use(int table, std::uint32_t id, int delta) {
  std::int32_t* count = nullptr;
  if (table == 0) {
    if (NAMED_SHAPE* s = named_shape_by_id(static_cast<std::int32_t>(id))) count = &s->use_count;
  } else if (NAMED_BODY* b = named_body_by_id(static_cast<std::int32_t>(id))) {
    count = &b->use_count;
  }
  // The count stops at zero: a count of 1 with a delta of -3 becomes 0. An id without an entry is
  // ignored.
  if (count) *count = std::max(0, *count + delta);
}

}  // namespace named_tables_work

void named_tables_seams_install() {
  scene_file_seams.shape_tables_clear_marks = &named_tables_work::seam_clear_marks;
  scene_file_seams.shape_tables_write = &named_tables_write;
  scene_file_seams.shape_tables_read = &named_tables_read;
  scene_file_seams.shape_table_map = &named_tables_work::seam_map;
  scene_file_seams.shape_tables_mark = &named_tables_work::seam_mark;
  panel_obj_seams.record_use = &named_tables_work::seam_record_use;
}

void named_tables_seams_remove() {
  // Each slot is emptied only while it still holds the function installed here, so one that has
  // since been given another function keeps it.
  if (scene_file_seams.shape_tables_clear_marks == &named_tables_work::seam_clear_marks)
    scene_file_seams.shape_tables_clear_marks = nullptr;
  if (scene_file_seams.shape_tables_write == &named_tables_write) scene_file_seams.shape_tables_write = nullptr;
  if (scene_file_seams.shape_tables_read == &named_tables_read) scene_file_seams.shape_tables_read = nullptr;
  if (scene_file_seams.shape_table_map == &named_tables_work::seam_map) scene_file_seams.shape_table_map = nullptr;
  if (scene_file_seams.shape_tables_mark == &named_tables_work::seam_mark) scene_file_seams.shape_tables_mark = nullptr;
  if (panel_obj_seams.record_use == &named_tables_work::seam_record_use) panel_obj_seams.record_use = nullptr;
}
