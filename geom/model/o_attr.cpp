/*
 * Keeps attribute sets as records in one table and their pairs in one byte stream. A change loads
 * the pairs into a vector, edits them there and writes them back, in place when the length stays
 * the same, otherwise through attr_store_put. The reference count decides whether a merge rewrites
 * a set or makes a new one. A new set starts with no references, and whoever puts its id in a slot
 * counts it. Replaced arrays remain in the stream as garbage until attr_store_compact copies the
 * live ones to a new stream.
 */
#include "geom/model/o_attr.h"

#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"

ATTR_STATE attr_state{};

namespace {

using Pairs = std::vector<ATTR_PAIR>;

[[noreturn]] void fatal_302(const void* where) { sys_fatal_error(302, where); }

ATTR_SET_REC* rec(std::int32_t id) {
  auto* r = static_cast<ATTR_SET_REC*>(barr_at(&attr_state.sets, id - 1));
  if (!r) fatal_302(nullptr);
  return r;
}

// Unlike rec, this accepts an id outside the table and answers false. A set emptied by
// attr_drop_definitions is not live either, though objects may still hold its id.
bool live(std::int32_t id) {
  auto* r = static_cast<ATTR_SET_REC*>(barr_at(&attr_state.sets, id - 1));
  return r && r->count > 0;
}

// The result is a copy, so edits to it reach the store only when written back.
Pairs load(std::int32_t id) {
  if (id == 0) return {};
  const ATTR_SET_REC* r = rec(id);
  Pairs p(r->count);
  if (r->count && !bstream_read_at(r->pos, attr_pairs_bytes(r), p.data())) fatal_302(r);
  return p;
}

// Until a set has been given to an object or block, changes to stored sets do not mark the model.
void mark_changed() {
  if (attr_state.in_use) model_mark_modified();
}

const ATTR_PAIR* find(const Pairs& p, std::int32_t definition) {
  for (const ATTR_PAIR& q : p)
    if (q.definition == definition) return &q;
  return nullptr;
}

// Merge b into a; keep: a null value of b never replaces one of a.
bool merge(Pairs* a, const Pairs& b, bool keep) {
  // Pairs of a keep their order and new definitions go to the end. With a = {5:10} and b = {5:0,
  // 7:3}, keep gives {5:10, 7:3}; without it the result is {5:0, 7:3}.
  bool changed = false;
  for (const ATTR_PAIR& q : b) {
    ATTR_PAIR* hit = nullptr;
    for (ATTR_PAIR& p : *a)
      if (p.definition == q.definition) hit = &p;
    if (!hit) {
      a->push_back(q);
      changed = true;
    } else if (hit->value != q.value && !(keep && q.value == 0)) {
      hit->value = q.value;
      changed = true;
    }
  }
  return changed;
}

std::int32_t write_new(const Pairs& p) {
  ATTR_SET_REC r{};
  r.count = static_cast<std::int16_t>(p.size());
  return attr_store_write_set(&r, p.data());
}

// The merged pairs of set *b: written over the old ones when unshared (at the
// end of the store when the count changed), else as a new set that *b then
// names, the old one losing a reference.
int store_merged(std::int32_t* b, const Pairs& into, std::size_t old_count) {
  if (into.size() > ATTR_MAX_PAIRS) return 0;
  ATTR_SET_REC* r = rec(*b);
  if (r->refs < 2) {
    if (into.size() == old_count) {
      bstream_write_at(r->pos, r->bytes, into.data());
    } else {
      // Works on a copy of the record, so a failed put leaves the old record and its array in use.
      ATTR_SET_REC n = *r;
      n.count = static_cast<std::int16_t>(into.size());
      const std::int32_t old_bytes = r->bytes;
      if (!attr_store_put(&n, into.data())) return 0;
      // Added only after the put, because a compaction inside it resets garbage to 0 and carries
      // the old array along as still live.
      attr_state.garbage += old_bytes;
      *rec(*b) = n;
    }
    mark_changed();
    return 1;
  }
  const std::int32_t id = write_new(into);
  if (!id) return 0;
  // Only the old set's count changes here. The new set still has no references, and the caller
  // adds one when it stores the id.
  attr_add_ref(*b, -1);
  *b = id;
  mark_changed();
  return 1;
}

}  // namespace

void attr_sets_init() {
  attr_sets_free();
  barr_init(&attr_state.sets, sizeof(ATTR_SET_REC));
}

void attr_sets_free() {
  barr_free(&attr_state.sets);
  bstream_free(&attr_state.store);
  attr_state = ATTR_STATE{};
}

ATTR_SET_REC* attr_rec_get(std::int32_t id) { return rec(id); }
void attr_rec_read(std::int32_t id, ATTR_SET_REC* out) { *out = *rec(id); }
void attr_rec_write(std::int32_t id, const ATTR_SET_REC* record) { *rec(id) = *record; }

std::int32_t attr_next_set(std::int32_t id) { return id >= 0 && id < attr_state.sets.count ? id + 1 : 0; }

ATTR_PAIR* attr_load_pairs(std::int32_t id, ATTR_SET_REC* out) {
  *out = *rec(id);
  const int n = out->count > 0 ? out->count : 1;
  auto* p = static_cast<ATTR_PAIR*>(VMalloc(n * static_cast<std::int32_t>(sizeof(ATTR_PAIR))));
  std::memset(p, 0, n * sizeof(ATTR_PAIR));
  if (out->count && !bstream_read_at(out->pos, attr_pairs_bytes(out), p)) fatal_302(out);
  return p;
}

void attr_read_pairs(std::int32_t, const ATTR_SET_REC* record, ATTR_PAIR* buffer) {
  if (record->count && !bstream_read_at(record->pos, attr_pairs_bytes(record), buffer)) fatal_302(record);
}

int attr_store_put(ATTR_SET_REC* record, const ATTR_PAIR* pairs) {
  if (record->count < 0 || record->count > ATTR_MAX_PAIRS) return 0;
  BSTREAM& s = attr_state.store;
  // Compaction runs before the write, and only with more than two chunks. At a total of 100000
  // bytes it takes at least 30001 bytes of garbage, as 300010 exceeds 300000.
  if (s.total > 0 && static_cast<long long>(attr_state.garbage) * 10 > static_cast<long long>(s.total) * 3 &&
      s.chunks.count > 2 && !attr_store_compact())
    return 0;
  const std::int32_t length = record->count * 8;
  record->bytes = length;
  if (length == 0) {
    record->pos = BSTREAM_POS{};
    return 1;
  }
  // The position must be taken before the write, since that is where the pairs will start. An
  // empty stream has no chunk to name yet, so the position is then built afterwards from the first
  // chunk, just past its head.
  BSTREAM_POS pos = bstream_tell(&s);
  if (!bstream_write(&s, length, pairs)) return 0;
  if (!pos.chunk) pos = BSTREAM_POS{s.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  record->pos = pos;
  // This never goes down while the table lives; attr_store_compact sizes its copy buffer by it.
  if (length > attr_state.largest) attr_state.largest = length;
  return 1;
}

std::int32_t attr_store_write_set(const ATTR_SET_REC* record, const ATTR_PAIR* pairs) {
  ATTR_SET_REC r = *record;
  r.refs = 0;
  if (!attr_store_put(&r, pairs)) return 0;
  if (!attr_state.sets.element_size) barr_init(&attr_state.sets, sizeof(ATTR_SET_REC));
  if (!barr_append(&attr_state.sets, &r)) {
    // The pairs are already in the stream but no record names them, so they count as garbage.
    attr_state.garbage += r.bytes;
    return 0;
  }
  // The record was appended last, so the new count is its 1-based id.
  return attr_state.sets.count;
}

// Copies every non-empty array to a new stream in id order. Ids, counts and references stay the
// same; only positions change. On failure the new stream is freed and the old one stays in use.
int attr_store_compact() {
  BSTREAM fresh{};
  std::vector<std::uint8_t> buffer(attr_state.largest > 0 ? attr_state.largest : 8);
  const std::int32_t n = attr_state.sets.count;
  std::vector<BSTREAM_POS> positions(n + 1);
  for (std::int32_t id = 1; id <= n; ++id) {
    const ATTR_SET_REC* r = rec(id);
    if (r->count <= 0 || r->bytes <= 0) continue;
    if (!bstream_read_at(r->pos, r->bytes, buffer.data())) fatal_302(r);
    BSTREAM_POS pos = bstream_tell(&fresh);
    if (!bstream_write(&fresh, r->bytes, buffer.data())) {
      bstream_free(&fresh);
      return 0;
    }
    if (!pos.chunk) pos = BSTREAM_POS{fresh.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
    // Held aside until all copies have succeeded, because the records must keep pointing into the
    // old stream until then.
    positions[id] = pos;
  }
  bstream_free(&attr_state.store);
  for (std::int32_t id = 1; id <= n; ++id)
    if (rec(id)->count > 0 && rec(id)->bytes > 0) rec(id)->pos = positions[id];
  attr_state.store = fresh;
  attr_state.garbage = 0;
  return 1;
}

// Ids outside the table, 0 included, are ignored, so callers can pass an empty slot. A count that
// falls to 0 does not remove the set.
void attr_add_ref(std::int32_t id, int delta) {
  if (id > 0 && id <= attr_state.sets.count) rec(id)->refs = static_cast<std::int16_t>(rec(id)->refs + delta);
}

std::int32_t obj_attr_set_id(const ENT_HEADER* object) { return live(object->attr_set) ? object->attr_set : 0; }

std::int32_t attr_id_of_style_entry(std::int32_t block) {
  const BLOCK_DEF* b = block_at(block);
  return b && live(b->attr_set) ? b->attr_set : 0;
}

namespace {

// Moves one reference from the old set to the new one. The slot must therefore hold a reference
// already counted, or 0.
void assign(std::int32_t* slot, std::int32_t id) {
  if (*slot == id) return;
  attr_add_ref(*slot, -1);
  attr_add_ref(id, 1);
  if (id) attr_state.in_use = 1;
  *slot = id;
  model_mark_modified();
}

}  // namespace

void attr_share(const ENT_HEADER* source, ENT_HEADER* destination) {
  // A source without a live set leaves the destination as it was; it does not clear it.
  if (live(source->attr_set)) assign(&destination->attr_set, source->attr_set);
}

void obj_attr_assign(ENT_HEADER* object, std::int32_t id) { assign(&object->attr_set, id); }

void block_attr_assign(std::int32_t block, std::int32_t id) {
  if (BLOCK_DEF* b = block_at(block)) assign(&b->attr_set, id);
}

// Answers -1 when the attribute is absent, which differs from 0, an attribute present without a
// value. obj_attr_find0 folds the two together.
std::int32_t obj_attr_find(std::int32_t definition, const ENT_HEADER* object) {
  const std::int32_t id = obj_attr_set_id(object);
  if (!id) return -1;
  const Pairs p = load(id);
  const ATTR_PAIR* q = find(p, definition);
  return q ? q->value : -1;
}

std::int32_t obj_attr_find0(std::int32_t definition, const ENT_HEADER* object) {
  const std::int32_t v = obj_attr_find(definition, object);
  return v < 0 ? 0 : v;
}

int obj_get_attr(std::int32_t definition, const ENT_HEADER* object, void* buffer) {
  const std::int32_t v = obj_attr_find(definition, object);
  if (v < 0) return 0;
  // With a buffer, an attribute whose value id is 0 answers 0; with a null buffer the same
  // attribute answers 1.
  if (buffer) return model_seams.attr_value_get && v && model_seams.attr_value_get(v, buffer, ATTR_VALUE_MAX) ? 1 : 0;
  return 1;
}

int attr_merge_sets(std::int32_t a, std::int32_t* b) {
  // The sign is only a flag: -7 merges set 7 but lets its null values replace nothing.
  const bool keep = a < 0;
  if (keep) a = -a;
  if (*b == 0) {
    *b = a;
    attr_add_ref(a, 1);
    return 1;
  }
  Pairs into = load(*b);
  const std::size_t old_count = into.size();
  // Nothing changed, so *b keeps its id and nothing is written.
  if (!merge(&into, load(a), keep)) return 1;
  return store_merged(b, into, old_count);
}

int obj_attr_replace_set(ENT_HEADER* object, std::int32_t id) {
  model_mark_modified();
  attr_state.in_use = 1;
  std::int32_t b = obj_attr_set_id(object);
  // A set merged into nothing is taken as it is, and counts this object.
  const bool took = b == 0;
  if (!attr_merge_sets(id, &b)) return 0;
  if (took) {
    // attr_merge_sets has already counted this reference, and assign will count it again, so one
    // is taken back first.
    attr_add_ref(b, -1);
    obj_attr_assign(object, b);
  } else if (b != object->attr_set) {
    // Set directly and not through assign, because store_merged has already taken the object's
    // reference from the old set.
    object->attr_set = b;
    attr_add_ref(b, 1);
  }
  return 1;
}

int block_attr_merge(std::int32_t block, std::int32_t id) {
  BLOCK_DEF* def = block_at(block);
  if (!def) return 0;
  std::int32_t b = attr_id_of_style_entry(block);
  const bool took = b == 0;
  if (!attr_merge_sets(id, &b)) return 0;
  if (took) {
    attr_add_ref(b, -1);
    block_attr_assign(block, b);
  } else if (b != def->attr_set) {
    def->attr_set = b;
    attr_add_ref(b, 1);
  }
  return 1;
}

// The new pair is merged as a temporary array: no set is stored for it.
int obj_set_attr(std::int32_t definition, ENT_HEADER* object, const char* value) {
  std::int32_t value_id = 0;
  // A null value skips the lookup and stores value id 0, so the attribute is present without a
  // value. A value that cannot be found ends the call before anything changes.
  if (value && !(model_seams.attr_find_value && model_seams.attr_find_value(definition, value, &value_id))) return 0;
  const Pairs one = {ATTR_PAIR{definition, value_id}};
  attr_state.in_use = 1;
  const std::int32_t current = obj_attr_set_id(object);
  if (!current) {
    const std::int32_t id = write_new(one);
    if (!id) return 0;
    model_mark_modified();
    obj_attr_assign(object, id);
    return 1;
  }
  Pairs into = load(current);
  const std::size_t old_count = into.size();
  // The value the object already holds changes nothing of the scene.
  if (!merge(&into, one, false)) return 1;
  model_mark_modified();
  std::int32_t b = current;
  if (!store_merged(&b, into, old_count)) return 0;
  // An unshared set was rewritten under its own id, so the object needs no update.
  if (b != current) {
    object->attr_set = b;
    attr_add_ref(b, 1);
  }
  return 1;
}

int attr_combine_sets(int mode, std::int32_t a, std::int32_t b, std::int32_t* out) {
  // Both inputs are only read. The result is set a itself when nothing differs, 0 when no pairs
  // are left, or else a new set without references.
  const Pairs pa = load(a), pb = load(b);
  Pairs result;
  bool differs = false;
  if (mode == 0) {
    for (const ATTR_PAIR& p : pa)
      if (!find(pb, p.definition)) result.push_back(p);
    differs = result.size() != pa.size();
  } else if (mode == 1) {
    for (const ATTR_PAIR& q : pb)
      if (const ATTR_PAIR* p = find(pa, q.definition)) result.push_back(*p);
    differs = result.size() != pa.size();
    // Equal sizes can still hide another order. With a = {1, 2} and b = {2, 1} the result follows
    // b, so it counts as different and becomes a new set.
    for (std::size_t i = 0; !differs && i < result.size(); ++i) differs = result[i].definition != pa[i].definition;
  } else {
    result = pa;
    for (ATTR_PAIR& p : result)
      if (const ATTR_PAIR* q = find(pb, p.definition); q && q->value != p.value) {
        p.value = q->value;
        differs = true;
      }
  }
  if (!differs) {
    *out = a;
    return 1;
  }
  if (result.empty()) {
    *out = 0;
    return 1;
  }
  *out = write_new(result);
  return *out ? 1 : 0;
}

int attr_set_from_defaults(const BARR* definitions, std::int32_t* out) {
  Pairs p;
  for (std::int32_t i = 0; i < definitions->count; ++i) {
    const std::int32_t d = *static_cast<const std::int32_t*>(barr_at(definitions, i));
    if (!d) continue;
    // Stays 0 when no default can be asked for, so the definition still enters the set, without a
    // value.
    std::int32_t value = 0;
    if (model_seams.attr_def_default) model_seams.attr_def_default(d, &value);
    p.push_back(ATTR_PAIR{d, value});
  }
  *out = p.empty() ? 0 : write_new(p);
  return p.empty() || *out ? 1 : 0;
}

// One pair merged into the set *id names (0: none yet).
static int merge_value_into(std::int32_t* id, std::int32_t definition, const char* value) {
  std::int32_t value_id = 0;
  if (value && !(model_seams.attr_find_value && model_seams.attr_find_value(definition, value, &value_id))) return 0;
  const std::int32_t one = write_new({ATTR_PAIR{definition, value_id}});
  if (!one) return 0;
  // A local copy, so *id is unchanged if the merge fails. When *id is 0, the merge hands back the
  // one-pair set itself with one reference counted.
  std::int32_t b = *id;
  if (!attr_merge_sets(one, &b)) return 0;
  *id = b;
  return 1;
}

int attr_current_set_value(std::int32_t definition, const char* value) {
  return merge_value_into(&attr_state.current_set, definition, value);
}

int scene_set_attr(std::int32_t definition, const char* value) {
  return merge_value_into(&attr_state.scene_set, definition, value);
}

void attr_drop_definitions(const std::int32_t* definitions, int count) {
  // Edits each set under its own id, shared or not, so every holder sees the change and no
  // reference moves.
  for (std::int32_t id = 1; id <= attr_state.sets.count; ++id) {
    ATTR_SET_REC* r = rec(id);
    if (r->count <= 0) continue;
    Pairs p = load(id), kept;
    for (const ATTR_PAIR& q : p) {
      bool drop = false;
      for (int i = 0; i < count; ++i) drop = drop || definitions[i] == q.definition;
      if (!drop) kept.push_back(q);
    }
    if (kept.size() == p.size()) continue;
    mark_changed();
    ATTR_SET_REC n = *r;
    // May become 0. The set then stores no bytes and stops being live, but its record and id
    // remain.
    n.count = static_cast<std::int16_t>(kept.size());
    const std::int32_t old_bytes = r->bytes;
    if (!attr_store_put(&n, kept.data())) continue;
    attr_state.garbage += old_bytes;
    *rec(id) = n;
  }
}

void attr_replace_value(std::int32_t old_value, std::int32_t new_value) {
  for (std::int32_t id = 1; id <= attr_state.sets.count; ++id) {
    ATTR_SET_REC* r = rec(id);
    if (r->count <= 0) continue;
    Pairs p = load(id);
    for (ATTR_PAIR& q : p)
      if (q.value == old_value) {
        q.value = new_value;
        // Only a value id changes, so the length is the same and the array can be overwritten
        // where it lies.
        bstream_write_at(r->pos, r->bytes, p.data());
        mark_changed();
        break;
      }
  }
}
