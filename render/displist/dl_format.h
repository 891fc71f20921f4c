// The records of a view's display list, the one description that its writers,
// the replay, the extents walk and picking share.
//
// A list is a BSTREAM: one code byte, then a payload of dl_payload_size[code]
// bytes. Records live only in memory, so payloads hold native pointers and
// native-endian numbers; the offsets below are their layout. Coordinates are
// view x, y as floats.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/containers/bstream.h"
#include "geom/model/o_entity.h"

enum DlCode : std::uint8_t {
  DL_END = 0,          // end of the list
  DL_ATTR = 1,         // attribute change: one byte
  DL_OBJECT = 2,       // object start (DlObject)
  DL_SUBITEM = 3,      // sub-item: pointer, i16 index
  DL_SEGGROUP = 4,     // segment group: box, then i16 count of DL_SEGITEM_SIZE items
  DL_POINT = 5,        // u32, x, y
  DL_SEGMENT = 6,      // x1, y1, x2, y2
  DL_INSERT_ENTER = 7, // Insert object pointer
  DL_INSERT_LEAVE = 8,
  DL_CONTINUE = 9,     // the list goes on at a DL_POS
  DL_COMPONENT = 10,   // component start, laid out as DL_OBJECT
};
constexpr int DL_CODE_COUNT = 11;
constexpr std::uint16_t dl_payload_size[DL_CODE_COUNT] = {0, 1, 16, 10, 18, 12, 16, 8, 0, 10, 16};
constexpr int DL_PAYLOAD_MAX = 18;
// One item of a segment group: i16 element tag, x1, y1, x2, y2.
constexpr int DL_SEGITEM_SIZE = 18;
// Tags from here on name no element.
constexpr std::int16_t DL_TAG_NO_ELEMENT = 400;
// Nested Inserts a walk keeps.
constexpr int DL_INSERT_DEPTH = 20;

// Object and component start.
struct DlObject {
  ENT_HEADER* object;
  std::int32_t type;
  std::uint8_t colour;
  std::uint8_t extra;
  std::uint16_t flags;
};
static_assert(sizeof(DlObject) == 16);
struct DlSubitem {
  void* item;
  std::int16_t index;
};
struct DlSegGroup {
  float box[4];  // xmin, ymin, xmax, ymax
  std::int16_t count;
};
struct DlSegItem {
  std::int16_t tag;
  float p[4];
};
struct DlPoint {
  std::uint32_t value;
  float x, y;
};

// Payload encoders and decoders (fixed offsets, no padding).
inline void dl_encode_object(const DlObject& r, std::uint8_t* p) {
  std::memcpy(p, &r.object, 8);
  std::memcpy(p + 8, &r.type, 4);
  p[12] = r.colour;
  p[13] = r.extra;
  std::memcpy(p + 14, &r.flags, 2);
}
inline DlObject dl_decode_object(const std::uint8_t* p) {
  DlObject r;
  std::memcpy(&r.object, p, 8);
  std::memcpy(&r.type, p + 8, 4);
  r.colour = p[12];
  r.extra = p[13];
  std::memcpy(&r.flags, p + 14, 2);
  return r;
}
inline void dl_encode_subitem(const DlSubitem& r, std::uint8_t* p) {
  std::memcpy(p, &r.item, 8);
  std::memcpy(p + 8, &r.index, 2);
}
inline DlSubitem dl_decode_subitem(const std::uint8_t* p) {
  DlSubitem r;
  std::memcpy(&r.item, p, 8);
  std::memcpy(&r.index, p + 8, 2);
  return r;
}
inline void dl_encode_seggroup(const DlSegGroup& r, std::uint8_t* p) {
  std::memcpy(p, r.box, 16);
  std::memcpy(p + 16, &r.count, 2);
}
inline DlSegGroup dl_decode_seggroup(const std::uint8_t* p) {
  DlSegGroup r;
  std::memcpy(r.box, p, 16);
  std::memcpy(&r.count, p + 16, 2);
  return r;
}
inline void dl_encode_segitem(const DlSegItem& r, std::uint8_t* p) {
  std::memcpy(p, &r.tag, 2);
  std::memcpy(p + 2, r.p, 16);
}
inline DlSegItem dl_decode_segitem(const std::uint8_t* p) {
  DlSegItem r;
  std::memcpy(&r.tag, p, 2);
  std::memcpy(r.p, p + 2, 16);
  return r;
}
inline void dl_encode_point(const DlPoint& r, std::uint8_t* p) {
  std::memcpy(p, &r.value, 4);
  std::memcpy(p + 4, &r.x, 4);
  std::memcpy(p + 8, &r.y, 4);
}
inline DlPoint dl_decode_point(const std::uint8_t* p) {
  DlPoint r;
  std::memcpy(&r.value, p, 4);
  std::memcpy(&r.x, p + 4, 4);
  std::memcpy(&r.y, p + 8, 4);
  return r;
}
// Segment: four floats x1, y1, x2, y2.
inline void dl_encode_segment(const float s[4], std::uint8_t* p) { std::memcpy(p, s, 16); }
inline void dl_decode_segment(const std::uint8_t* p, float s[4]) { std::memcpy(s, p, 16); }
inline void dl_encode_pointer(const void* object, std::uint8_t* p) { std::memcpy(p, &object, 8); }
inline void* dl_decode_pointer(const std::uint8_t* p) {
  void* r;
  std::memcpy(&r, p, 8);
  return r;
}
// Continuation: chunk pointer, u16 offset.
inline void dl_encode_pos(const DL_POS& r, std::uint8_t* p) {
  std::memcpy(p, &r.chunk, 8);
  std::memcpy(p + 8, &r.offset, 2);
}
inline DL_POS dl_decode_pos(const std::uint8_t* p) {
  DL_POS r;
  std::memcpy(&r.chunk, p, 8);
  std::memcpy(&r.offset, p + 8, 2);
  return r;
}
// Appends one record: its code and the payload of its size. 1, or 0 without memory.
inline int dl_put_record(BSTREAM* s, DlCode code, const std::uint8_t* payload) {
  const std::uint8_t c = code;
  return bstream_write(s, 1, &c) && (dl_payload_size[code] == 0 || bstream_write(s, dl_payload_size[code], payload));
}

static_assert(sizeof(void*) == 8, "display-list payload sizes assume 64-bit pointers");
