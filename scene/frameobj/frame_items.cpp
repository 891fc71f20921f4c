// The item stream of Frame objects: its reader, the line writer with the
// flush into new Frames, and the explode into objects.
#include "scene/frameobj/frame_items.h"

#include <cstring>
#include <vector>

#include "core/msg/kerr.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"

namespace {

// The cursor: the bytes of the Frame being read and the next item's offset.
struct FrameItemCursor {
  // A flat copy of the whole stream, so an item that crosses a chunk border can still be read in
  // one piece.
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
};
// Starting on a second Frame loses the place in the first, so readings cannot be nested.
FrameItemCursor g_item_cursor;

// Tested before a type indexes omod_table.sizes, so the index of an unknown code is not used
// there.
bool frame_item_elementary(std::int32_t type) {
  return type == OT_POINT || type == OT_LINE || type == OT_CIRCLE || type == OT_ARC;
}

// Item fields are packed and can lie at odd offsets, such as the width at byte 7, so they are
// copied out instead of read through a cast pointer.
template <typename T>
T frame_item_take(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void stream_begin_items(const FRAME_DATA* frame) {
  g_item_cursor.bytes.clear();
  g_item_cursor.at = 0;
  const BSTREAM& s = frame->items;
  // With no bytes the first read returns 0 as a plain end, without a read failure.
  if (!s.chunks.first || s.total <= 0) return;
  g_item_cursor.bytes.resize(static_cast<std::size_t>(s.total));
  // Item bytes start behind the first chunk's head. If the copy fails the Frame reads as empty.
  if (!bstream_read_at(BSTREAM_POS{s.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)}, s.total,
                       g_item_cursor.bytes.data()))
    g_item_cursor.bytes.clear();
}

int stream_read_item(std::int32_t* type, int* colour, std::uint8_t* line_type, float* width,
                     std::uint8_t* attribute, void* data) {
  const std::vector<std::uint8_t>& b = g_item_cursor.bytes;
  if (g_item_cursor.at >= b.size()) return 0;
  const std::uint8_t* h = b.data() + g_item_cursor.at;
  // With fewer than 12 bytes left the code becomes -1 instead of being read past the end.
  const std::int32_t code = g_item_cursor.at + FRAME_ITEM_HEAD <= b.size() ? frame_item_take<std::int32_t>(h) : -1;
  const int t = omod_type_by_code(code);
  const std::int32_t size = frame_item_elementary(t) ? omod_table.sizes[t] : -1;
  // A damaged item ends the reading: the cursor never leaves the bytes.
  if (size < 0 || g_item_cursor.at + FRAME_ITEM_HEAD + static_cast<std::size_t>(size) > b.size()) {
    // Moving to the end makes later calls return 0 without reporting the same damage again.
    g_item_cursor.at = b.size();
    err_report_read_failure(10);
    return 0;
  }
  *type = t;
  *colour = frame_item_take<std::uint16_t>(h + 4);
  *line_type = h[6];
  *width = frame_item_take<float>(h + 7);
  *attribute = h[11];
  // The caller's buffer must hold the registered data size of the item's type.
  std::memcpy(data, h + FRAME_ITEM_HEAD, static_cast<std::size_t>(size));
  // An item with 48 data bytes takes 60, so the offset goes 0, 60, 120. In a stream of 100 bytes
  // the second such item would end at 120 and is refused above.
  g_item_cursor.at += FRAME_ITEM_HEAD + static_cast<std::size_t>(size);
  return 1;
}

int stream_read_item(FRAME_ITEM* item) {
  return stream_read_item(&item->type, &item->colour, &item->line_type, &item->width, &item->attribute,
                          item->data);
}

// Uses the shared cursor and leaves it at the end, so it must not be called while a Frame is being
// read.
std::int32_t frame_item_count(const FRAME_DATA* frame) {
  stream_begin_items(frame);
  FRAME_ITEM item;
  std::int32_t n = 0;
  while (stream_read_item(&item)) ++n;
  return n;
}

int frame_append_line(BSTREAM* stream, const D_POINT* start, const D_POINT* end, const ENT_HEADER* source,
                      std::int16_t* count) {
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const LINE_DATA line{*start, *end};
  std::memcpy(payload, &line, sizeof line);
  // The record writer counts in 32 bits; the caller's 16-bit count changes only after a successful
  // write.
  std::int32_t n = *count;
  if (!bstream_put_record(stream, &n, omod_table.codes[OT_LINE], payload, source->colour, source->line_type,
                          source->line_scale, source->line_width))
    return 0;
  *count = static_cast<std::int16_t>(n);
  return 1;
}

int frame_append_object(BSTREAM* stream, const ENT_HEADER* source, std::int16_t* count) {
  const std::int32_t type = source->type;
  // Points can be read as items but are not written here.
  if (type != OT_LINE && type != OT_CIRCLE && type != OT_ARC) return 0;
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  std::memcpy(payload, ent_data(source), static_cast<std::size_t>(omod_type_memory_size(type)));
  std::int32_t n = *count;
  // The limit is tested before the write, so a full stream stays as it was and the caller has to
  // flush it first.
  if (n >= FRAME_ITEM_LIMIT ||
      !bstream_put_record(stream, &n, omod_table.codes[type], payload, source->colour, source->line_type,
                          source->line_scale, source->line_width))
    return 0;
  *count = static_cast<std::int16_t>(n);
  return 1;
}

ENT_HEADER* frame_from_stream(BSTREAM* stream, std::int16_t* count, std::uint8_t colour, std::uint8_t attribute) {
  ENT_HEADER* frame = obj_alloc(OT_FRAME);
  if (!frame) {
    bstream_free(stream);
    *count = 0;
    return nullptr;
  }
  auto* d = ent_data_as<FRAME_DATA>(frame);
  d->items = *stream;
  // The chunks now belong to the Frame. Resetting the caller's header without freeing them leaves
  // a single owner.
  bstream_init(stream);
  *count = 0;
  mat4_identity(&d->placement);
  // The extents come after the items and the placement are set, since they are taken from the
  // Frame itself. If they fail, the chunks go with the destroyed Frame.
  if (!obj_extents(frame, &d->box[0], &d->box[1])) {
    obj_destroy(frame, nullptr);
    return nullptr;
  }
  frame->colour = colour;
  frame->line_width = attribute;
  return frame;
}

int frame_flush(BSTREAM* stream, std::int16_t* count, std::uint8_t colour, std::uint8_t attribute) {
  if (*count == 0) return 1;
  ENT_HEADER* frame = frame_from_stream(stream, count, colour, attribute);
  if (!frame) return 0;
  // Slot 1 of the selection list, unlike the bend's Frames, which go to slot 0 of the caller's
  // list.
  lst_append_in_slot(1, &scene_state.scene_selection, frame);
  return 1;
}

int frame_explode(ENT_HEADER* frame, ENT_LIST* out) {
  if (!frame || frame->type != OT_FRAME) return 0;
  const auto* d = ent_data_as<FRAME_DATA>(frame);
  const MAT4 placement = d->placement;
  // Marks where this call's objects begin, so a failure removes those and leaves what out already
  // held.
  ENT_HEADER* last = out->last;
  stream_begin_items(d);
  FRAME_ITEM item;
  // A damaged item looks like the end here: the objects made before it are kept and the result is
  // 1.
  while (stream_read_item(&item)) {
    ENT_HEADER* e = obj_alloc(item.type);
    if (!e) {
      omod_destroy_after(out, last);
      return 0;
    }
    e->colour = static_cast<std::uint8_t>(item.colour);
    e->line_type = item.line_type;
    e->line_scale = item.width;
    e->line_width = item.attribute;
    e->layer = frame->layer;
    std::memcpy(ent_data(e), item.data, static_cast<std::size_t>(omod_table.sizes[item.type]));
    // Appended before the transform, so that a failed transform removes this object together with
    // the earlier ones.
    lst_append(out, e);
    if (!obj_transform_tree(e, &placement)) {
      omod_destroy_after(out, last);
      return 0;
    }
  }
  return 1;
}
