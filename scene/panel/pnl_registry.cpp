/*
 * Keeps the named shapes and treatments, the generators that turn parameters into outlines, and
 * the reference counts and stored items behind them. Parameters are stored as a 4-byte kind
 * followed by that kind's bytes; building an outline stages the item, finds the generator and runs
 * it. A reference is either a private item number, owned by its holder, or PNL_NAMED_REF with the
 * id of a shared shape. Loads and stores pass through one staging buffer, so a pointer into it
 * must be used before the next of them. pnl_registry_init registers the generator for stored
 * contours.
 */
#include "scene/panel/pnl_registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_panel.h"
#include "geom/kernel/vec.h"
#include "scene/panel/pnl_codes.h"

PNL_COUNTERS pnl_counters{};
// When 0, defining a name that is already found answers the existing id and ignores the new data;
// otherwise the entry's content is replaced under the same id.
int pnl_replace_definitions = 0;

namespace pnl_registry_work {

constexpr std::int32_t kStoredContour = 1;
// Sixteen placement doubles, two bytes of flags and two 4-byte counts make 138 bytes.
constexpr std::int32_t kContourHeader = 128 + 2 + 4 + 4;
// Three doubles, two bytes of flags, a 4-byte tag and the attribute byte. Four points in one
// contour thus take 138 + 4 x 31 + 4 = 266 bytes.
constexpr std::int32_t kPointBytes = 31;

// Bytes go out lowest first whatever the machine's own order, which keeps the stored form fixed:
// 0x0102 over two bytes becomes 02 01.
void put_u(std::uint8_t* at, std::uint64_t v, int n) {
  for (int k = 0; k < n; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
std::uint64_t get_u(const std::uint8_t* at, int n) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v |= static_cast<std::uint64_t>(at[k]) << (8 * k);
  return v;
}
void put_f64(std::uint8_t* at, double x) {
  std::uint64_t v;
  std::memcpy(&v, &x, 8);
  put_u(at, v, 8);
}
std::int32_t get_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(get_u(at, 4)); }

NAMED_SHAPE* shape_at(std::int32_t i) { return static_cast<NAMED_SHAPE*>(barr_at(&named_tables.shapes, i)); }
NAMED_BODY* treatment_at(std::int32_t i) { return static_cast<NAMED_BODY*>(barr_at(&named_tables.bodies, i)); }
BODY_CLASS_ROW* kind_row(std::int32_t i) {
  return static_cast<BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, i));
}

// The first entry of the table whose name begins with the text.
template <typename Entry>
Entry* find_prefix(BARR* table, const char* text, std::int32_t* index) {
  // An empty text would match every name, so it finds nothing. The first match in table order
  // wins, and "ab" also finds an entry named "abc".
  if (!text || !*text) return nullptr;
  const std::size_t n = strnlen(text, NAMED_NAME_SIZE);
  for (std::int32_t i = 0; i < table->count; ++i) {
    auto* e = static_cast<Entry*>(barr_at(table, i));
    if (e->name[0] && std::strncmp(e->name, text, n) == 0) {
      if (index) *index = i;
      return e;
    }
  }
  return nullptr;
}

template <typename Entry>
Entry* find_id(BARR* table, std::int32_t id, std::int32_t* index) {
  const auto by_id = [](const void* a, const void* b) {
    const std::int32_t x = static_cast<const Entry*>(a)->id, y = static_cast<const Entry*>(b)->id;
    return x < y ? -1 : x > y ? 1 : 0;
  };
  if (table->count == 0) return nullptr;
  // Sorting comes first because the binary search needs ascending ids. It can move entries, so an
  // index or entry pointer taken before a lookup by id may afterwards mean another entry.
  barr_sort(table, by_id);
  // The comparison reads nothing but the id, so the rest of the key can stay zero.
  Entry key{};
  key.id = id;
  const std::int32_t i = barr_bsearch(&key, table, by_id);
  if (i < 0) return nullptr;
  if (index) *index = i;
  return static_cast<Entry*>(barr_at(table, i));
}

// Private items of panels and their operations live in the panel value store
// (which the scene file and the Panel object's own copy and release use);
// those of treatments, and the named entries' data, in the named tables'.
VSTORE* treatment_store() { return &named_tables.items; }

// An item number of 0 or below answers false just as a failed delete does, so callers for whom
// having no item is fine test the number first.
bool item_delete(std::int32_t item) { return item > 0 && vstore_delete(&named_tables.items, item); }
bool store_delete(VSTORE* store, std::int32_t item) { return item > 0 && vstore_delete(store, item); }

// The item's bytes as the staging buffer's only content.
bool stage_item(VSTORE* store, std::int32_t item) {
  edbuf_clear();
  if (store == treatment_store()) return edbuf_load_item(item) != 0;
  std::int32_t n = 0;
  // A missing item and one without bytes both fail, leaving the staging buffer empty.
  if (item <= 0 || !vstore_length(store, item, &n) || n <= 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  return vstore_read(store, item, bytes.data()) && edbuf_append(n, bytes.data());
}
std::int32_t stage_store(VSTORE* store) {
  if (store == treatment_store()) return edbuf_store();
  return edbuf_length() > 0 ? vstore_add(store, edbuf_length(), edbuf_bytes()) : 0;
}

int params_store(VSTORE* store, std::int32_t* item, const void* params, std::int32_t kind, std::int32_t length);
int ref_load(VSTORE* store, std::int32_t reference, std::int32_t* kind, std::int32_t* length,
             const std::uint8_t** params);
int ref_release(VSTORE* store, std::int32_t reference);
int ref_build_outline(VSTORE* store, const PNL_PAIR* pair, CONTOUR* out, double corners[8]);

// Kind 1: the outline is the stored contour itself.
CONTOUR* stored_contour(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  if (!out) return nullptr;
  if (!pnl_contour_from_bytes(static_cast<const std::uint8_t*>(params), size, out)) return nullptr;
  if (items) *items = 1;
  return out;
}

// A shape reference for a treatment from its source; -1 on failure.
std::int32_t treatment_reference(int source, std::int32_t generator_kind, std::int32_t length, const void* params,
                                 std::int32_t shape_id, const char* shape_name) {
  // 0 is a valid answer, a treatment without a shape, which is why failure has to be -1.
  // Parameters become a new private item, while a shape id or name adds a use to the shared shape.
  // Either way the caller must hand the reference to ref_release if it does not keep it.
  switch (source) {
    case PNL_FROM_PARAMS: {
      if (generator_kind == 0) return 0;
      std::int32_t item = 0;
      // The parameters are tried out before they are stored, so a set that cannot be built leaves
      // no item behind.
      if (!pnl_shape_params_check(generator_kind, length, params) ||
          !params_store(treatment_store(), &item, params, generator_kind, length))
        return -1;
      ++pnl_counters.items_created;
      return item;
    }
    case PNL_FROM_SHAPE_ID:
    case PNL_FROM_SHAPE_NAME: {
      if (source == PNL_FROM_SHAPE_ID && shape_id == 0) return 0;
      NAMED_SHAPE* s = source == PNL_FROM_SHAPE_ID ? pnl_shape_find_by_id(shape_id, nullptr)
                                                   : pnl_shape_find_by_name(shape_name, nullptr);
      if (!s) return -1;
      ++s->use_count;
      return PNL_NAMED_REF | s->id;
    }
    default:
      return 0;
  }
}

}  // namespace pnl_registry_work

using namespace pnl_registry_work;

void pnl_registry_init() {
  // Tables that are already set up keep their content; the counters start again from 0 in either
  // case.
  if (!named_tables.ready) named_tables_init(1);
  // The row has no corners routine, so a stored contour answers eight zeros when corners are asked
  // for.
  const SHAPE_KIND_ROW stored{kStoredContour, &stored_contour, nullptr, nullptr};
  pnl_generators_register(&stored, 1);
  pnl_counters = {};
}

void pnl_registry_reset() {
  named_tables_reset();
  pnl_counters = {};
}

void pnl_registry_free() {
  named_tables_free(1);
  pnl_counters = {};
}

// Registering a kind again overwrites its row in place, so a kind registered here never gets a
// second row.
void pnl_generators_register(const SHAPE_KIND_ROW* rows, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    auto* same = const_cast<SHAPE_KIND_ROW*>(shape_kind_find(rows[i].kind));
    if (same)
      *same = rows[i];
    else
      shape_kinds_add(&rows[i], 1);
  }
}

// Rows are matched on kind and cls together, so one kind can have a row for each cls. Replacing a
// row also replaces its flags, including those set by pnl_kind_flags_mark.
void pnl_kinds_register(const BODY_CLASS_ROW* rows, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    BODY_CLASS_ROW* same = nullptr;
    for (std::int32_t k = 0; k < named_tables.body_classes.count && !same; ++k)
      if (kind_row(k)->kind == rows[i].kind && kind_row(k)->cls == rows[i].cls) same = kind_row(k);
    if (same)
      *same = rows[i];
    else
      body_classes_add(&rows[i], 1);
  }
}

NAMED_SHAPE* pnl_shape_find_by_name(const char* text, std::int32_t* index) {
  return find_prefix<NAMED_SHAPE>(&named_tables.shapes, text, index);
}

std::int32_t pnl_shape_id_by_name(const char* text) {
  const NAMED_SHAPE* s = pnl_shape_find_by_name(text, nullptr);
  return s ? s->id : -1;
}

NAMED_SHAPE* pnl_shape_find_by_id(std::int32_t id, std::int32_t* index) {
  return find_id<NAMED_SHAPE>(&named_tables.shapes, id, index);
}

// The walk relies on barr_at answering null past the last entry; the index then stays where it is.
NAMED_SHAPE* pnl_shape_next(std::int32_t* index) {
  NAMED_SHAPE* s = index ? shape_at(*index) : nullptr;
  if (s) ++*index;
  return s;
}

NAMED_BODY* pnl_treatment_find_by_name(const char* text, std::int32_t* index) {
  return find_prefix<NAMED_BODY>(&named_tables.bodies, text, index);
}

NAMED_BODY* pnl_treatment_find_by_id(std::int32_t id, std::int32_t* index) {
  return find_id<NAMED_BODY>(&named_tables.bodies, id, index);
}

const SHAPE_KIND_ROW* pnl_generator_find(std::int32_t kind) { return shape_kind_find(kind); }

int pnl_shape_params_check(std::int32_t kind, std::int32_t length, const void* params) {
  // For this kind the parameters are a CONTOUR record and not the bytes its generator reads, so a
  // trial build is impossible here; pnl_contour_bytes does the checking when the contour is
  // stored.
  if (kind == kStoredContour) return 1;
  const SHAPE_KIND_ROW* g = pnl_generator_find(kind);
  if (!g || !g->build) return 0;
  CONTOUR c{};
  std::int32_t counter = 0;
  // The only full test of parameters is to build from them, after which the outline is thrown
  // away.
  if (!g->build(length, params, &c, &counter)) return 0;
  cnt_free_points(&c);
  return 1;
}

// Appends to the staging buffer without clearing it, because params_store has already put the kind
// there. The order is header, points, then the start indexes; a failed append leaves a partial
// record, which the caller must not store.
int pnl_contour_bytes(const CONTOUR* c) {
  if (!c || !c->points || c->point_count <= 0 || c->contour_count <= 0 || !c->starts) return 0;
  std::uint8_t head[kContourHeader];
  for (int k = 0; k < 16; ++k) put_f64(head + 8 * k, c->placement.m[k]);
  put_u(head + 128, c->flags, 2);
  put_u(head + 130, static_cast<std::uint32_t>(c->point_count), 4);
  put_u(head + 134, static_cast<std::uint32_t>(c->contour_count), 4);
  if (!edbuf_append(kContourHeader, head)) return 0;
  for (std::int32_t i = 0; i < c->point_count; ++i) {
    const CNT_PT& p = c->points[i];
    std::uint8_t b[kPointBytes];
    put_f64(b, p.x);
    put_f64(b + 8, p.y);
    put_f64(b + 16, p.value);
    put_u(b + 24, p.flags, 2);
    put_u(b + 26, p.tag, 4);
    b[30] = p.attribute;
    if (!edbuf_append(kPointBytes, b)) return 0;
  }
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    std::uint8_t b[4];
    put_u(b, static_cast<std::uint32_t>(c->starts[i]), 4);
    if (!edbuf_append(4, b)) return 0;
  }
  return 1;
}

int pnl_contour_from_bytes(const std::uint8_t* bytes, std::int32_t length, CONTOUR* out) {
  return out && shape_copy_stored(length, bytes, out, nullptr) ? 1 : 0;
}

int pnl_registry_work::params_store(VSTORE* store, std::int32_t* item, const void* params, std::int32_t kind,
                                    std::int32_t length) {
  // An unregistered kind is refused, since nothing could build an outline from the stored item.
  if (!pnl_generator_find(kind)) return 0;
  edbuf_clear();
  std::uint8_t k[4];
  put_u(k, static_cast<std::uint32_t>(kind), 4);
  if (!edbuf_append(4, k)) return 0;
  // A stored contour is written out field by field and its length argument is ignored; other kinds
  // have their bytes copied as given.
  if (kind == kStoredContour) {
    if (!pnl_contour_bytes(static_cast<const CONTOUR*>(params))) return 0;
  } else if (length > 0 && !edbuf_append(length, params)) {
    return 0;
  }
  const std::int32_t stored = stage_store(store);
  if (!stored) return 0;
  if (item) *item = stored;
  return 1;
}

int pnl_shape_params_store(std::int32_t* item, const void* params, std::int32_t kind, std::int32_t length) {
  return params_store(panel_values(), item, params, kind, length);
}

int pnl_registry_work::ref_load(VSTORE* store, std::int32_t reference, std::int32_t* kind, std::int32_t* length,
                                const std::uint8_t** params) {
  if (reference <= 0) return 0;
  bool staged = false;
  // The data of named shapes lies in the treatment store, so the store passed in matters only for
  // private items.
  if (reference & PNL_NAMED_REF) {
    const NAMED_SHAPE* s = pnl_shape_find_by_id(reference & ~PNL_NAMED_REF, nullptr);
    staged = s && stage_item(treatment_store(), s->data);
  } else {
    staged = stage_item(store, reference);
  }
  if (!staged || edbuf_length() < 4) return 0;
  // A 20-byte item gives its first 4 bytes as the kind and a length of 16. The parameters are not
  // copied out: the pointer is into the staging buffer.
  if (kind) *kind = get_i32(edbuf_bytes());
  if (length) *length = edbuf_length() - 4;
  if (params) *params = edbuf_bytes() + 4;
  return 1;
}

int pnl_ref_load_params(std::int32_t reference, std::int32_t* kind, std::int32_t* length,
                        const std::uint8_t** params) {
  return ref_load(panel_values(), reference, kind, length, params);
}

// Gives a second holder its own claim. A shared shape is counted once more and keeps its
// reference, but a private item is duplicated, so the caller must keep the number answered, not
// the one passed in. For a positive reference 0 means failure; other values come back unchanged.
std::int32_t pnl_ref_addref(std::int32_t reference) {
  if (reference <= 0) return reference;
  if (reference & PNL_NAMED_REF) {
    NAMED_SHAPE* s = pnl_shape_find_by_id(reference & ~PNL_NAMED_REF, nullptr);
    if (!s) return 0;
    ++s->use_count;
    return reference;
  }
  if (!stage_item(panel_values(), reference)) return 0;
  const std::int32_t copy = stage_store(panel_values());
  if (copy) ++pnl_counters.items_created;
  return copy;
}

// The counterpart of taking a reference: a shared shape loses one use and stays in the table even
// at 0, a private item is deleted from the given store. A reference of 0 or below succeeds, so a
// treatment without a shape needs no special case.
int pnl_registry_work::ref_release(VSTORE* store, std::int32_t reference) {
  if (reference > 0 && (reference & PNL_NAMED_REF)) {
    NAMED_SHAPE* s = pnl_shape_find_by_id(reference & ~PNL_NAMED_REF, nullptr);
    if (!s) return 0;
    --s->use_count;
    return 1;
  }
  if (reference <= 0 || store_delete(store, reference)) {
    ++pnl_counters.items_released;
    return 1;
  }
  return 0;
}

int pnl_ref_release(std::int32_t reference) { return ref_release(panel_values(), reference); }

int pnl_registry_work::ref_build_outline(VSTORE* store, const PNL_PAIR* pair, CONTOUR* out, double corners[8]) {
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  if (!pair || !ref_load(store, pair->reference, &kind, &length, &params)) return 0;
  const SHAPE_KIND_ROW* g = pnl_generator_find(kind);
  if (!g || !g->build) return 0;
  // The staging buffer may move while the generator works; it reads a copy.
  std::vector<std::uint8_t> copy(params, params + length);
  CONTOUR c{};
  std::int32_t counter = 0;
  if (!g->build(length, copy.data(), &c, &counter)) return 0;
  // Side numbers start afresh for each outline: four lines without sides of their own get 1007,
  // 2007, 3007 and 4007 for item 7. With item 0 the tags stay as the generator made them.
  if (pair->item > 0) {
    std::int32_t sides = 0;
    pnl_outline_set_codes(&c, pair->item, &sides);
  }
  if (corners) {
    // Clearing first means that a kind without a corners routine answers zeros and not the
    // caller's old values.
    std::fill(corners, corners + 8, 0.0);
    if (g->corners) g->corners(copy.data(), length, corners);
  }
  // The caller owns the points it receives and has to free them.
  if (out)
    *out = c;
  else
    cnt_free_points(&c);
  return 1;
}

int pnl_ref_build_outline(const PNL_PAIR* pair, CONTOUR* out, double corners[8]) {
  return ref_build_outline(panel_values(), pair, out, corners);
}

int pnl_shape_build_outline(std::int32_t id, CONTOUR* out) {
  // The shape's id also serves as the item, so side 2 of shape 5 is coded 2005.
  const PNL_PAIR pair{id, PNL_NAMED_REF | id};
  return pnl_ref_build_outline(&pair, out, nullptr);
}

std::int32_t pnl_shape_define(const char* name, std::int32_t kind, std::int32_t length, const void* params) {
  if (!name || !*name) return 0;
  NAMED_SHAPE* existing = pnl_shape_find_by_name(name, nullptr);
  if (existing && !pnl_replace_definitions) return existing->id;
  std::int32_t item = 0;
  if (!pnl_shape_params_check(kind, length, params) || !params_store(treatment_store(), &item, params, kind, length))
    return 0;
  if (existing) {
    // The new item is already stored when the old one is deleted, so a failed delete can drop the
    // new item and leave the old definition in force. References to the shape hold its id and see
    // the new data from now on.
    if (existing->data > 0 && !item_delete(existing->data)) {
      item_delete(item);
      return 0;
    }
    existing->data = item;
    return existing->id;
  }
  NAMED_SHAPE s{};
  std::strncpy(s.name, name, NAMED_NAME_SIZE - 1);
  s.id = named_tables.next_shape_id;
  s.data = item;
  // The id counter moves on only after the append succeeds, and a failed append gives the stored
  // item back.
  if (!barr_append(&named_tables.shapes, &s)) {
    item_delete(item);
    return 0;
  }
  ++named_tables.next_shape_id;
  return s.id;
}

std::int32_t pnl_treatment_define(const char* name, const void* params, std::int32_t treatment_kind, int source,
                                  std::int32_t generator_kind, std::int32_t length, std::int32_t shape_id,
                                  const char* shape_name, std::int32_t extra_length, const void* extra) {
  // Without a name nothing is looked up, so each such call adds a new unnamed treatment, one that
  // find_prefix passes over.
  NAMED_BODY* existing = name && *name ? pnl_treatment_find_by_name(name, nullptr) : nullptr;
  if (existing && !pnl_replace_definitions) return existing->id;
  // The new reference and the extra item are both obtained before the old entry is touched, so a
  // bad shape or a failed store leaves an existing treatment unchanged.
  const std::int32_t reference = treatment_reference(source, generator_kind, length, params, shape_id, shape_name);
  if (reference < 0) return 0;
  std::int32_t extra_item = 0;
  if (extra_length > 0) {
    edbuf_clear();
    if (!edbuf_append(extra_length, extra) || !(extra_item = edbuf_store())) {
      // The reference already counts as a use or owns an item, so it has to be given back on this
      // way out.
      ref_release(treatment_store(), reference);
      return 0;
    }
  }
  if (existing) {
    if (!ref_release(treatment_store(), existing->shape) ||
        (existing->data > 0 && !item_delete(existing->data))) {
      ref_release(treatment_store(), reference);
      item_delete(extra_item);
      return 0;
    }
    // Id, name and use count are kept, so holders of the treatment's id get the new content.
    existing->kind = treatment_kind;
    existing->shape = reference;
    existing->data = extra_item;
    return existing->id;
  }
  NAMED_BODY t{};
  if (name) std::strncpy(t.name, name, NAMED_NAME_SIZE - 1);
  t.kind = treatment_kind;
  t.id = named_tables.next_body_id;
  t.shape = reference;
  t.data = extra_item;
  if (!barr_append(&named_tables.bodies, &t)) {
    ref_release(treatment_store(), reference);
    item_delete(extra_item);
    return 0;
  }
  ++named_tables.next_body_id;
  return t.id;
}

std::int32_t pnl_treatment_define_params(const char* name, std::int32_t treatment_kind, std::int32_t generator_kind,
                                         std::int32_t length, const void* params, std::int32_t extra_length,
                                         const void* extra) {
  return pnl_treatment_define(name, params, treatment_kind, PNL_FROM_PARAMS, generator_kind, length, 0, nullptr,
                              extra_length, extra);
}

std::int32_t pnl_treatment_define_shape(const char* name, std::int32_t treatment_kind, std::int32_t shape_id,
                                        std::int32_t extra_length, const void* extra) {
  return pnl_treatment_define(name, nullptr, treatment_kind, PNL_FROM_SHAPE_ID, 0, 0, shape_id, nullptr,
                              extra_length, extra);
}

int pnl_treatment_delete(NAMED_BODY* treatment, std::int32_t index) {
  // Entry and index must still belong together, which fails if a sort has moved the entry since
  // they were fetched. A treatment with uses left is refused.
  if (!treatment || treatment != treatment_at(index) || treatment->use_count > 0) return 0;
  if (!ref_release(treatment_store(), treatment->shape)) return 0;
  if (treatment->data > 0 && !item_delete(treatment->data)) return 0;
  barr_delete_at(&named_tables.bodies, index);
  return 1;
}

// Only counts a use and never copies, unlike pnl_ref_addref for private items; 0 means that the id
// is unknown.
std::int32_t pnl_treatment_addref(std::int32_t id) {
  NAMED_BODY* t = pnl_treatment_find_by_id(id, nullptr);
  if (!t) return 0;
  ++t->use_count;
  return id;
}

int pnl_treatment_get(std::int32_t id, CONTOUR* outline, std::int32_t* extra_length, const std::uint8_t** extra,
                      char* name, std::int32_t* reference) {
  const NAMED_BODY* t = pnl_treatment_find_by_id(id, nullptr);
  if (!t) return 0;
  const std::int32_t shape = t->shape, data = t->data;
  if (reference) *reference = shape;
  if (name) {
    std::memcpy(name, t->name, NAMED_NAME_SIZE - 1);
    name[NAMED_NAME_SIZE - 1] = 0;
  }
  // A treatment without a shape leaves the caller's contour untouched, so it should be empty
  // beforehand.
  if (outline && shape > 0) {
    const PNL_PAIR pair{0, shape};
    if (!ref_build_outline(treatment_store(), &pair, outline, nullptr)) return 0;
  }
  // Loading the extra bytes comes last because building the outline uses the same staging buffer
  // and would overwrite them.
  edbuf_clear();
  if (data > 0 && !edbuf_load_item(data)) {
    // After a failure the caller owns nothing, so an outline already built is freed here.
    if (outline && shape > 0) cnt_free_points(outline);
    return 0;
  }
  if (extra_length) *extra_length = edbuf_length();
  if (extra) *extra = edbuf_bytes();
  return 1;
}

void pnl_treatment_extents(std::int32_t id, double* height, double* top, double* depth) {
  double h = 0, t = 0, d = 0;
  // Starts empty so that a treatment without a shape gives three zeros and the release at the end
  // has no points to free.
  CONTOUR c{};
  if (pnl_treatment_get(id, &c, nullptr, nullptr, nullptr, nullptr) && c.points && c.point_count > 0) {
    double lo = c.points[0].y, hi = lo;
    for (std::int32_t i = 1; i < c.point_count; ++i) {
      lo = std::min(lo, double{c.points[i].y});  // packed points: by value
      hi = std::max(hi, double{c.points[i].y});
    }
    // Points with y from -3 to 12 give height 15, top 12 and depth 3, the depth being measured
    // downwards from y = 0.
    h = hi - lo;
    t = hi;
    d = -lo;
  }
  cnt_free_points(&c);
  if (height) *height = h;
  if (top) *top = t;
  if (depth) *depth = d;
}

// Takes back both run-time marks, so that pnl_run_phase1 calls the kind's routines again, with 1
// as last argument.
void pnl_kind_flags_clear(std::int32_t kind) {
  for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i)
    if (kind_row(i)->kind == kind) kind_row(i)->flags &= ~0x0c;
}

// Switches the kind off for pnl_run_phase1: flags 0x09 become 0x05 here, and 0x01 after
// pnl_kind_flags_clear.
void pnl_kind_flags_mark(std::int32_t kind) {
  for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i)
    if (kind_row(i)->kind == kind) kind_row(i)->flags = (kind_row(i)->flags | 0x04) & ~0x08;
}

// The first row of the kind decides and later ones are not looked at. 0x10 goes before 0x20, so
// flags 0x30 answer 1; -1 means that the kind has no row.
int pnl_kind_rule(std::int32_t kind) {
  for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i) {
    const BODY_CLASS_ROW* r = kind_row(i);
    if (r->kind != kind) continue;
    if (r->flags & 0x10) return 1;
    return (r->flags & 0x20) ? 2 : 0;
  }
  return -1;
}
