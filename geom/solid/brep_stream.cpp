/*
 * Keeps the table of body shapes that objects share by index, with a count of users in each entry.
 * An add fills a free slot or appends one; the release that brings refs to 0 frees what the entry
 * owns and zeroes it, which makes the slot free again. The table itself is set up by the first
 * add.
 */
#include "geom/solid/brep_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/solid/brep_tree.h"

namespace {

void free_chunks(LST_HEAD* list) {
  BSTREAM s{};
  s.chunks = *list;
  bstream_free(&s);
  *list = LST_HEAD{};
}

void clear_entry(BREP_STREAM* e) {
  free_chunks(&e->chunks);
  if (e->count2 > 0) free_chunks(&e->chunks2);
  if (e->extra) VFree(e->extra);
  brep_tree_free(e->tree);
  *e = BREP_STREAM{};
}

BREP_STREAM* entry_at(std::int32_t index) {
  return static_cast<BREP_STREAM*>(barr_at(&solid_state.brep_streams, index));
}

}  // namespace

// Copies the struct only, so the table takes over the chunks and extra it points to; when 0 comes
// back nothing was stored and they stay with the caller.
int brep_stream_add(const BREP_STREAM* entry, std::int32_t* index) {
  if (!solid_state.brep_streams.element_size && !barr_init(&solid_state.brep_streams, sizeof(BREP_STREAM))) return 0;
  BREP_STREAM e = *entry;
  e.refs = 1;
  e.tree = nullptr;
  for (std::int32_t i = 0; i < solid_state.brep_streams.count; ++i)
    if (entry_at(i)->refs == 0) {
      *entry_at(i) = e;
      *index = i;
      return 1;
    }
  if (!barr_append(&solid_state.brep_streams, &e)) return 0;
  *index = solid_state.brep_streams.count - 1;
  return 1;
}

BREP_STREAM* brep_stream_at(std::int32_t index) {
  BREP_STREAM* e = entry_at(index);
  return e && e->refs > 0 ? e : nullptr;
}

int brep_stream_add_ref(std::int32_t index) {
  BREP_STREAM* e = brep_stream_at(index);
  if (!e) return 0;
  if (e->refs == INT32_MAX) {
    msg_show(13001, txt_load(BREP_TXT_TOO_MANY_USERS), 0);
    return 0;
  }
  ++e->refs;
  return 1;
}

int brep_stream_release(std::int32_t index) {
  BREP_STREAM* e = brep_stream_at(index);
  if (!e) return 0;
  if (--e->refs == 0) clear_entry(e);
  return 1;
}

int brep_stream_free_from(std::int32_t first) {
  if (first < 0 || first > solid_state.brep_streams.count) return 0;
  // Entries go whatever their refs say, so no index from first on may be used afterwards.
  for (std::int32_t i = first; i < solid_state.brep_streams.count; ++i) clear_entry(entry_at(i));
  barr_truncate(&solid_state.brep_streams, first);
  return 1;
}

void brep_stream_free_all() {
  brep_stream_free_from(0);
  barr_free(&solid_state.brep_streams);
}

int brep_box_params(const BREP_STREAM* entry, D_POINT* size, std::uint8_t faces[6]) {
  *size = D_POINT{0, 0, 0};
  std::memset(faces, 0, 6);
  if (!entry || entry->kind != BREP_KIND_BOX) return 0;
  const auto* blob = static_cast<const std::uint8_t*>(entry->extra);
  if (!blob) return 1;
  const int length = blob[0] | blob[1] << 8;
  double v[3] = {0, 0, 0};
  // A length of 16 fills x and y and leaves z at 0; bytes past 24 are face bytes, which start at 2
  // + 24 = 26.
  std::memcpy(v, blob + 2, static_cast<std::size_t>(std::min(length, 24)));
  *size = D_POINT{v[0], v[1], v[2]};
  if (length > 24) std::memcpy(faces, blob + 26, static_cast<std::size_t>(std::min(length - 24, 6)));
  return 1;
}
