#include "render/displist/dl_cut.h"

#include <algorithm>
#include <cstring>

#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_rec.h"

int displist_lists_off = 0;

namespace {

// Bytes from a to b along the list's chunks (a before b), -1 when b does not follow a.
std::int32_t cut_distance(BSTREAM_POS a, BSTREAM_POS b) {
  if (a.chunk == b.chunk) return b.offset >= a.offset ? b.offset - a.offset : -1;
  std::int32_t n = BSTREAM_CHUNK_SIZE - a.offset;
  for (BSTREAM_CHUNK* c = a.chunk->next; c; c = c->next) {
    if (c == b.chunk) return n + (b.offset - BSTREAM_HEAD);
    n += BSTREAM_PAYLOAD;
  }
  return -1;
}

std::uint8_t* cut_byte(BSTREAM_POS p) { return p.chunk->payload + (p.offset - BSTREAM_HEAD); }

// Zeroes from `from` up to (not including) `to` along the chunks.
void cut_zero(BSTREAM_POS from, BSTREAM_POS to) {
  for (BSTREAM_CHUNK* c = from.chunk; c; c = c->next) {
    const int begin = c == from.chunk ? from.offset : BSTREAM_HEAD;
    const int end = c == to.chunk ? to.offset : BSTREAM_CHUNK_SIZE;
    if (end > begin) std::memset(c->payload + (begin - BSTREAM_HEAD), 0, static_cast<std::size_t>(end - begin));
    if (c == to.chunk) break;
  }
}

}  // namespace

BSTREAM_POS displist_object_end(BSTREAM_POS start) {
  BstreamReaderScope keep;
  bstream_reader_reset();
  bstream_reader_open(start);
  std::uint8_t payload[DL_PAYLOAD_MAX];
  std::uint8_t code = 0;
  bstream_read(1, &code);
  if (code < DL_CODE_COUNT) bstream_read(dl_payload_size[code], payload);
  for (;;) {
    BSTREAM_POS at{};
    bstream_reader_tell(&at);
    bstream_read(1, &code);
    if (code >= DL_CODE_COUNT) {
      dl_report_bad_record();
      return at;
    }
    if (code == DL_END || code == DL_OBJECT) return at;
    bstream_read(dl_payload_size[code], payload);
    switch (code) {
      case DL_CONTINUE: dl_reader_jump(payload); break;
      case DL_SEGGROUP: {
        const int count = dl_decode_seggroup(payload).count;
        if (count < 0) {
          dl_report_bad_record();
          return at;
        }
        bstream_read(count * DL_SEGITEM_SIZE, nullptr);
        break;
      }
      case DL_MESH: bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(payload))), nullptr); break;
      case DL_LINE_SET:
        bstream_read(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(payload))), nullptr);
        break;
      default: break;
    }
  }
}

int displist_cut(BSTREAM* list, BSTREAM_POS start) {
  std::uint8_t head = 0;
  if (!start.chunk || !bstream_read_at(start, 1, &head) || head != DL_OBJECT) return 0;
  const BSTREAM_POS end = displist_object_end(start);
  std::uint8_t next = 0;
  bstream_read_at(end, 1, &next);
  ++displist_state.view_list_changes;
  const std::int32_t bytes = cut_distance(start, end);
  if (next == DL_END) {
    // The last object: the list ends where it began.
    const BSTREAM_POS write = bstream_tell(list);
    if (cut_distance(start, write) >= 0) cut_zero(start, write);
    else *cut_byte(start) = 0;
    for (BSTREAM_CHUNK* c = start.chunk->next; c; c = c->next) c->free = BSTREAM_PAYLOAD;
    start.chunk->free = static_cast<std::uint16_t>(BSTREAM_CHUNK_SIZE - start.offset);
    list->write_chunk = start.chunk;
    list->write_offset = start.offset;
  } else {
    // Replays jump from the object's start to what follows it.
    std::uint8_t record[1 + 10];
    record[0] = DL_CONTINUE;
    dl_encode_pos({end.chunk, end.offset}, record + 1);
    bstream_write_at(start, sizeof record, record);
  }
  if (bytes > 0) list->total = std::max<std::int32_t>(0, list->total - bytes);
  return 1;
}

int displist_cut_object(ENT_HEADER* object) {
  if (displist_lists_off) return 1;
  if (!object) return 0;
  int cut = 0;
  for (int v = 0; v < VIEW_COUNT; ++v) {
    BSTREAM* list = &views_state.view_array[v].display_list;
    const BSTREAM_POS at = displist_live_pos(list, object->view_pos[v]);
    if (!at.chunk) continue;
    std::uint8_t head[1 + 16];
    if (!bstream_read_at(at, sizeof head, head) || head[0] != DL_OBJECT) continue;
    if (dl_decode_object(head + 1).object != object) continue;
    if (displist_cut(list, at)) {
      object->view_pos[v] = DL_POS{};
      cut = 1;
    }
  }
  return cut;
}
