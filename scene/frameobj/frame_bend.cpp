/*
 * Bends Frames item by item and gives the conversion walk its two bend functions. The bend record
 * and bend frame travel as raw bytes from bend_transform_record to bend_convert_element, which
 * picks the bend by element type. A Frame's items become temporary objects, and the Lines of each
 * bent result go to one output stream, which becomes a Frame when full and once more at the end.
 */
#include "scene/frameobj/frame_bend.h"

#include <cstring>

#include "geom/model/conv_walk.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/bend/bend_map.h"
#include "scene/frameobj/frame_items.h"

namespace {

// Copied in and out of the walk's byte record with memcpy, so it has to stay trivially copyable.
struct BendConversion {
  BEND_RECORD bend;
  MAT4 frame;
};
static_assert(sizeof(BendConversion) <= sizeof(CONV_RESULT::record));

// The source Frame's drawing attributes on a Frame made from its items.
void frame_like_source(const ENT_HEADER* source, ENT_HEADER* made) {
  omod_inherit_attrs(source, made);
  attr_share(source, made);
}

// A full stream becomes a Frame of the output.
bool flush_full(BSTREAM* out, std::int16_t* count, const ENT_HEADER* source, ENT_LIST* full) {
  ENT_HEADER* f = frame_from_stream(out, count, source->colour, source->line_width);
  if (!f) return false;
  frame_like_source(source, f);
  lst_append_in_slot(0, full, f);
  return true;
}

// Writes one bent Line as an item, flushing first when the stream is full.
bool write_line(ENT_HEADER* line, BSTREAM* out, std::int16_t* count, const ENT_HEADER* source, ENT_LIST* full) {
  // With 32,000 items in the stream, the next Line first turns them into a Frame, then becomes the
  // first item of the emptied stream.
  if (*count >= FRAME_ITEM_LIMIT && !flush_full(out, count, source, full)) return false;
  return frame_append_object(out, line, count) != 0;
}

bool write_bent(ENT_HEADER* bent, BSTREAM* out, std::int16_t* count, const ENT_HEADER* source, ENT_LIST* full) {
  if (bent->type != OT_PATH) return write_line(bent, out, count, source, full);
  // A Path cannot be an item itself, so its members are written in chain order.
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(bent)->members.first; m; m = m->links[0].next)
    if (!write_line(m, out, count, source, full)) return false;
  return true;
}

}  // namespace

ENT_HEADER* bend_frame_object(ENT_HEADER* frame, const BEND_RECORD* r, const MAT4* bend_frame, ENT_LIST* full) {
  auto* fd = ent_data_as<FRAME_DATA>(frame);
  // Items are in the Frame's placement: into the bend through it.
  MAT4 m = fd->placement;
  mat4_premultiply(&m, bend_frame);
  BSTREAM out;
  bstream_init(&out);
  std::int16_t count = 0;
  stream_begin_items(fd);
  FRAME_ITEM item;
  bool ok = true;
  while (ok && stream_read_item(&item)) {
    if (item.type != OT_LINE && item.type != OT_CIRCLE && item.type != OT_ARC) continue;
    ENT_HEADER* piece = obj_alloc(item.type);
    if (!piece) {
      ok = false;
      break;
    }
    std::memcpy(ent_data(piece), item.data, static_cast<std::size_t>(omod_type_memory_size(item.type)));
    piece->colour = static_cast<std::uint8_t>(item.colour);
    piece->line_type = item.line_type;
    piece->line_scale = item.width;
    piece->line_width = item.attribute;
    ENT_HEADER* bent = item.type == OT_LINE ? bend_line_object(piece, r, &m) : bend_curve_object(piece, r, &m);
    // The piece was only input to the bend and goes whether or not that worked. The bent object
    // goes too, since its data is copied into the stream.
    obj_destroy(piece, nullptr);
    ok = bent && write_bent(bent, &out, &count, frame, full);
    if (bent) obj_destroy(bent, nullptr);
  }
  if (!ok) {
    bstream_free(&out);
    return nullptr;
  }
  // A full stream is flushed only when another Line comes: 70,000 Lines leave two Frames in full
  // and return 6,000, while exactly 32,000 are all returned.
  ENT_HEADER* rest = frame_from_stream(&out, &count, frame->colour, frame->line_width);
  if (rest) frame_like_source(frame, rest);
  return rest;
}

int bend_transform_record(const D_POINT points[4], double radius, double angle, std::uint8_t* record) {
  BendConversion c{};
  if (!bend_frame_from_arc(points, &points[3], radius, angle, &c.bend, &c.frame)) return 0;
  std::memcpy(record, &c, sizeof c);
  return 1;
}

int bend_convert_element(const std::uint8_t* record, ENT_HEADER* element, const MAT4* transform, ENT_LIST* made) {
  BendConversion c;
  // Copied out because the bytes need not be aligned for the matrix's doubles.
  std::memcpy(&c, record, sizeof c);
  MAT4 m = c.frame;
  if (transform) {
    // The element goes through the walk's transform first and into the bend frame after it.
    m = *transform;
    mat4_premultiply(&m, &c.frame);
  }
  ENT_HEADER* bent = nullptr;
  switch (element->type) {
    case OT_POINT: bent = bend_point_object(element, &c.bend, &m); break;
    case OT_LINE: bent = bend_line_object(element, &c.bend, &m); break;
    case OT_CIRCLE:
    case OT_ARC:
    case OT_SPLINE:
    case OT_POLYLINE: bent = bend_curve_object(element, &c.bend, &m); break;
    // Full Frames join made during this call; the returned remainder follows them below.
    case OT_FRAME: bent = bend_frame_object(element, &c.bend, &m, made); break;
    default: break;
  }
  if (bent) lst_append_in_slot(0, made, bent);
  return 1;
}

void bend_conversions_install() {
  conv_seams.transform_record = &bend_transform_record;
  conv_seams.convert_element = &bend_convert_element;
}
