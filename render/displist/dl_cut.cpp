/*
 * Takes one object's records out of a chunked stream of display records while the records around
 * them stay where they are. displist_object_end walks from an object's start record to the next
 * object or the end mark, and displist_cut uses that position either to take the write position
 * back or to write a jump over the start. The calls that work on an object or a tree go through
 * the positions stored in each object, checking them against the list before a cut and clearing
 * them after it. Cuts in displist5 are passed on through dl_cut_seams.
 */
#include "render/displist/dl_cut.h"

#include <algorithm>
#include <cstring>

#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_rec.h"

int displist_lists_off = 0;

namespace {

// One code byte and the 10-byte payload of DL_CONTINUE: 8 for the chunk pointer, 2 for the offset.
constexpr int DL_CONTINUE_SIZE = 1 + 10;

// Bytes from a to b along the list's chunks (a before b), -1 when b does not follow a.
std::int32_t cut_distance(BSTREAM_POS a, BSTREAM_POS b) {
  if (a.chunk == b.chunk) return b.offset >= a.offset ? b.offset - a.offset : -1;
  // The rest of a's chunk, then a full payload for each chunk between, then b's part. With a at
  // offset 8000 of an 8192-byte chunk and b at 50 of the next one, this is 192 + (50 - 10) = 232.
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

// Frees the chunks wholly inside a cut: after the one the continuation record
// at `start` ends in, before `end`'s. Chunks the list writes into or the
// reader stands in stay. Positions kept into freed chunks fail the serial
// check from then on.
void cut_free_inside(BSTREAM* list, BSTREAM_POS start, BSTREAM_POS end) {
  BSTREAM_CHUNK* keep = start.chunk;
  // Follows the continuation over chunk ends. At offset 8190 only 2 of its 11 bytes fit, so 9 are
  // left and keep moves on by one chunk; freeing that chunk would tear the record.
  for (int left = DL_CONTINUE_SIZE - (BSTREAM_CHUNK_SIZE - start.offset); left > 0 && keep; left -= BSTREAM_PAYLOAD)
    keep = keep->next;
  if (!keep || keep == end.chunk) return;
  BSTREAM_CHUNK* reading = bstream_reader_chunk();
  for (BSTREAM_CHUNK* c = keep->next; c && c != end.chunk; c = c->next)
    if (c == list->write_chunk || c == list->group_chunk || c == reading) return;
  bstream_free_between(list, keep, end.chunk);
}

}  // namespace

BSTREAM_POS displist_object_end(BSTREAM_POS start, void (*light)(std::int32_t number, int redraw)) {
  BstreamReaderScope keep;
  bstream_reader_reset();
  bstream_reader_open(start);
  std::uint8_t payload[DL_PAYLOAD_MAX];
  std::uint8_t code = 0;
  // The object's own start record is read before the loop, since the DL_OBJECT test there would
  // otherwise end the walk at once.
  bstream_read(1, &code);
  if (code < DL_CODE_COUNT) bstream_read(dl_payload_size[code], payload);
  for (;;) {
    BSTREAM_POS at{};
    // The position is taken before the code is read, so the answer points at the record that ends
    // the object and not behind it.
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
        // The items follow the fixed payload and must be passed over, or their bytes would be read
        // as record codes.
        bstream_read(count * DL_SEGITEM_SIZE, nullptr);
        break;
      }
      case DL_MESH: bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(payload))), nullptr); break;
      case DL_LINE_SET:
        bstream_read(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(payload))), nullptr);
        break;
      case DL_LIGHT:
        if (light) {
          const DlLight l = dl_decode_light(payload);
          light(l.number, l.redraw);
        }
        break;
      default: break;
    }
  }
}

DL_CUT_SEAMS dl_cut_seams;

std::int32_t displist_object_light(const ENT_HEADER* object) {
  if (!object) return 0;
  const BSTREAM_POS at = displist_live_pos(&displist_state.displist5, object->render_pos);
  std::uint8_t head = 0;
  if (!at.chunk || !bstream_read_at(at, 1, &head) || head != DL_OBJECT) return 0;
  // The callback is a plain function pointer and can't capture, so the result goes through a
  // static that is cleared before each walk.
  static std::int32_t found;
  found = 0;
  displist_object_end(at, [](std::int32_t number, int) {
    if (!found) found = number;
  });
  return found;
}

int displist_cut(BSTREAM* list, BSTREAM_POS start) {
  std::uint8_t head = 0;
  if (!start.chunk || !bstream_read_at(start, 1, &head) || head != DL_OBJECT) return 0;
  const bool shared = list == &displist_state.displist5;
  const BSTREAM_POS end = displist_object_end(start, shared ? dl_cut_seams.light_cut : nullptr);
  std::uint8_t next = 0;
  bstream_read_at(end, 1, &next);
  ++displist_state.view_list_changes;
  // Measured before the branches below, while the chunks between start and end are still linked.
  const std::int32_t bytes = cut_distance(start, end);
  if (next == DL_END) {
    // The last object: the list ends where it began.
    const BSTREAM_POS write = bstream_tell(list);
    // Zero is the code of DL_END, so the cleared bytes read as the end of the list. When the write
    // position does not follow start, the one code byte is enough for that.
    if (cut_distance(start, write) >= 0) cut_zero(start, write);
    else *cut_byte(start) = 0;
    // Later chunks stay linked but count as empty, ready to be written again.
    for (BSTREAM_CHUNK* c = start.chunk->next; c; c = c->next) c->free = BSTREAM_PAYLOAD;
    start.chunk->free = static_cast<std::uint16_t>(BSTREAM_CHUNK_SIZE - start.offset);
    list->write_chunk = start.chunk;
    list->write_offset = start.offset;
  } else {
    // Replays jump from the object's start to what follows it.
    std::uint8_t record[DL_CONTINUE_SIZE];
    record[0] = DL_CONTINUE;
    dl_encode_pos({end.chunk, end.offset, 0}, record + 1);
    // The 11-byte jump fits over the object's start record, which takes 1 + 16 = 17 bytes, so it
    // can't reach into the next object.
    bstream_write_at(start, sizeof record, record);
    cut_free_inside(list, start, end);
  }
  // The span may take in a neighbour cut earlier, whose bytes were already subtracted, so the
  // total is held at 0.
  if (bytes > 0) list->total = std::max<std::int32_t>(0, list->total - bytes);
  return 1;
}

namespace {

// The object's own start record in the list at its position, cut out.
bool cut_object_in(BSTREAM* list, ENT_HEADER* object, DL_POS* position) {
  const BSTREAM_POS at = displist_live_pos(list, *position);
  if (!at.chunk) return false;
  std::uint8_t head[1 + 16];
  if (!bstream_read_at(at, sizeof head, head) || head[0] != DL_OBJECT) return false;
  // A stored position may lead to another object's start record; only a record that names this
  // object is cut.
  if (dl_decode_object(head + 1).object != object) return false;
  if (!displist_cut(list, at)) return false;
  *position = DL_POS{};
  return true;
}

}  // namespace

int displist_cut_object(ENT_HEADER* object) {
  if (displist_lists_off) return 1;
  if (!object) return 0;
  int cut = 0;
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (cut_object_in(&views_state.view_array[v].display_list, object, &object->view_pos[v])) cut = 1;
  if (cut_object_in(&displist_state.displist5, object, &object->render_pos)) {
    cut = 1;
    if (dl_cut_seams.shared_list_cut) dl_cut_seams.shared_list_cut();
  }
  return cut;
}

namespace {

// Goes below composites only.
int cut_walk_on(const ENT_HEADER* node) { return omod_is_composite(node->type) ? 1 : 3; }

// visit for the object and, for a composite, for everything the walk reaches
// inside it (visit answers cut_walk_on).
void cut_walk_tree(ENT_HEADER* object, OmodVisitFn visit) {
  if (!object) return;
  if (!omod_is_composite(object->type)) {
    // A single object is visited without a walk, so visit must not use its second argument.
    visit(object, nullptr);
    return;
  }
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = visit;
  omod_walk_object(object, &walk);
}

}  // namespace

void displist_cut_tree(ENT_HEADER* object) {
  cut_walk_tree(object, [](ENT_HEADER* node, OMOD_WALK*) {
    displist_cut_object(node);
    return cut_walk_on(node);
  });
}

void displist_forget_tree(ENT_HEADER* object) {
  if (displist_lists_off) return;
  cut_walk_tree(object, [](ENT_HEADER* node, OMOD_WALK*) {
    for (int v = 0; v < VIEW_COUNT; ++v) {
      const std::uint8_t flags = views_state.view_array[v].flags;
      // Views that have flags but lack VIEW_DRAWN keep their positions, as their lists may still
      // be replayed from them.
      if (flags == 0 || (flags & VIEW_DRAWN)) node->view_pos[v] = DL_POS{};
    }
    if (displist_state.displist5_mode != 0 && node->render_pos.chunk) {
      node->render_pos = DL_POS{};
      if (dl_cut_seams.shared_list_cut) dl_cut_seams.shared_list_cut();
    }
    return cut_walk_on(node);
  });
}
