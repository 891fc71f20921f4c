/*
 * Copies and releases what a panel record owns: its shape reference, its body object, and its face
 * and edge arrays. Store items sit in one value store shared by the whole file and made on first
 * request, while table records are just counted through the hook. Copying gives an item reference
 * a fresh item, so release can delete items without looking for other holders. The copy raises its
 * face and edge counts as entries are filled and release runs over those counts, so a half-made
 * copy can be destroyed the ordinary way.
 */
#include "geom/model/o_panel.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"

PANEL_OBJ_SEAMS panel_obj_seams{};

namespace {

VSTORE g_values{};
bool g_values_ready = false;

void record_use(int table, std::uint32_t id, int delta) {
  if (id && panel_obj_seams.record_use) panel_obj_seams.record_use(table, id, delta);
}

// Takes for `to` what the reference at `from` holds: a copy of its item, one
// more use of its table record, or the plain value. `to` stays 0 on failure.
int copy_ref(const std::uint8_t* from, std::uint8_t* to) {
  const std::uint32_t r = panel_ref_get(from);
  // Cleared before anything can fail: in omod_copy_panel `to` still holds the source's own bits,
  // and releasing a failed copy would otherwise delete the source's item.
  panel_ref_set(to, 0);
  if (panel_ref_is_item(r)) {
    VSTORE* s = panel_values();
    std::int32_t length = 0;
    if (!vstore_length(s, static_cast<std::int32_t>(r), &length) || length <= 0) return 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!vstore_read(s, static_cast<std::int32_t>(r), bytes.data())) return 0;
    const std::int32_t item = vstore_add(s, length, bytes.data());
    if (item <= 0) return 0;
    panel_ref_set(to, static_cast<std::uint32_t>(item));
    return 1;
  }
  if (r & PANEL_REF_TABLE) record_use(0, r & ~PANEL_REF_TABLE, 1);
  panel_ref_set(to, r);
  return 1;
}

}  // namespace

VSTORE* panel_values() {
  if (!g_values_ready) {
    vstore_init(&g_values);
    g_values_ready = true;
  }
  return &g_values;
}

void panel_values_free() {
  if (g_values_ready) vstore_clear(&g_values);
}

void panel_values_exchange(VSTORE* other) {
  // An element size of 0 is taken as a store not yet initialised. panel_values() does the same for
  // this side, so both are set up before the swap.
  if (!other->items.element_size) vstore_init(other);
  std::swap(*panel_values(), *other);
}

std::int32_t panel_values_live() {
  if (!g_values_ready) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < g_values.items.count; ++i)
    if (static_cast<const VSTORE_ITEM*>(barr_at(&g_values.items, i))->length >= 0) ++n;
  return n;
}

// For example, 0x40000005 gives back one use of record 5, while a plain 5 deletes store item 5.
// The bytes become 0 either way, so a second call finds nothing to give up.
void panel_ref_release(std::uint8_t* at) {
  const std::uint32_t r = panel_ref_get(at);
  if (panel_ref_is_item(r))
    vstore_delete(panel_values(), static_cast<std::int32_t>(r));
  else if (r & PANEL_REF_TABLE && !(r & PANEL_REF_RUN))
    record_use(0, r & ~PANEL_REF_TABLE, -1);
  panel_ref_set(at, 0);
}

void panel_alloc_records(PANEL_DATA* d, std::int32_t faces, std::int32_t edges) {
  if (faces > 0) d->faces = static_cast<PANEL_FACE*>(VMalloc(faces * static_cast<std::int32_t>(sizeof(PANEL_FACE))));
  if (edges > 0) d->edges = static_cast<PANEL_EDGE*>(VMalloc(edges * static_cast<std::int32_t>(sizeof(PANEL_EDGE))));
}

int omod_release_panel(ENT_HEADER* object) {
  auto* d = ent_data_as<PANEL_DATA>(object);
  if (ENT_HEADER* body = d->body) {
    d->body = nullptr;
    obj_destroy(body, nullptr);
  }
  panel_ref_release(d->panel + PANEL_REF_AT);
  for (std::int32_t i = 0; i < d->face_count; ++i) panel_ref_release(d->faces[i].bytes + PANEL_FACE_REF_AT);
  for (std::int32_t i = 0; i < d->edge_count; ++i) record_use(1, panel_ref_get(d->edges[i].bytes + PANEL_EDGE_BODY_AT), -1);
  mem_free_null(&d->faces);
  mem_free_null(&d->edges);
  // With the counts back at 0 and the pointers null, a repeated release has nothing left to walk.
  d->face_count = d->edge_count = 0;
  return 1;
}

int omod_copy_panel(const ENT_HEADER* source, ENT_HEADER* copy) {
  const auto* s = ent_data_as<PANEL_DATA>(source);
  auto* d = ent_data_as<PANEL_DATA>(copy);
  // The plain parts first; what the copy owns is taken one by one, so that a
  // failure leaves it holding only its own (the caller then destroys it).
  d->placement = s->placement;
  d->box[0] = s->box[0];
  d->box[1] = s->box[1];
  lst_init(&d->members);
  std::memcpy(d->panel, s->panel, sizeof d->panel);
  d->body = nullptr;
  d->faces = nullptr;
  d->edges = nullptr;
  d->face_count = d->edge_count = 0;
  if (!copy_ref(s->panel + PANEL_REF_AT, d->panel + PANEL_REF_AT)) return 0;
  if (s->body) {
    ENT_HEADER* body = nullptr;
    if (!obj_copy_tree(s->body, &body, 0, nullptr) || !body) return 0;
    body->owner = copy;
    d->body = body;
  }
  panel_alloc_records(d, s->face_count, s->edge_count);
  for (std::int32_t i = 0; i < s->face_count; ++i) {
    std::memcpy(d->faces[i].bytes, s->faces[i].bytes, sizeof d->faces[i].bytes);
    const int ok = copy_ref(s->faces[i].bytes + PANEL_FACE_REF_AT, d->faces[i].bytes + PANEL_FACE_REF_AT);
    // Counted before the result is tested: if the second of 3 faces fails, face_count is 2, and
    // release covers the first face's reference and the second's cleared one.
    d->face_count = i + 1;
    if (!ok) return 0;
  }
  for (std::int32_t i = 0; i < s->edge_count; ++i) {
    d->edges[i] = s->edges[i];
    // Body records are shared between edges, so the copied id just needs one more use.
    record_use(1, panel_ref_get(d->edges[i].bytes + PANEL_EDGE_BODY_AT), 1);
    d->edge_count = i + 1;
  }
  return 1;
}
