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
  // Records of 3D geometry (the render list; meshes and line sets also in views).
  DL_MESH = 11,        // u8 flags, u16 counts x7, then the arrays (DlMesh)
  DL_LINE_SET = 12,    // u8 kind, u16 points, u16 edges, then the arrays
  DL_POINT3 = 13,      // i32 style, x, y, z
  DL_LINE3 = 14,       // x1, y1, z1, x2, y2, z2
  DL_BOX_BEGIN = 15,   // box A (transformed), box B (own): six doubles each
  DL_BOX_END = 16,     // byte 0
  DL_LIGHT = 17,       // u8 redraw flag, i32 light number

  // The names the recorders and the replay use for the codes above.
  DL_SECTION = DL_ATTR,  // 0 start, 1 end of a hidden-line section
  DL_ELEMENT_REF = DL_SUBITEM,
  DL_SEGMENTS = DL_SEGGROUP,
  DL_LINE = DL_SEGMENT,
  DL_INSERT_BEGIN = DL_INSERT_ENTER,
  DL_INSERT_END = DL_INSERT_LEAVE,
  DL_JUMP = DL_CONTINUE,
  DL_NESTED_OBJECT = DL_COMPONENT,
};
constexpr int DL_CODE_COUNT = 18;
constexpr std::uint16_t dl_payload_size[DL_CODE_COUNT] = {0,  1,  16, 10, 18, 12, 16, 8, 0,
                                                          10, 16, 15, 5,  16, 24, 96, 1, 5};
constexpr int DL_PAYLOAD_MAX = 96;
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
// Counts of a mesh record's arrays. Mesh flag 1: texture coordinates follow
// the corners; 2: two-sided.
enum : std::uint8_t { DL_MESH_TEXTURED = 0x01, DL_MESH_TWO_SIDED = 0x02 };
struct DlMesh {
  std::uint8_t flags;
  std::uint16_t positions, normals, corners, triangles, edges, candidates, parts;
};
// Line-set kind bit 4: the lines of a light symbol.
enum : std::uint8_t { DL_LINES_LIGHT_SYMBOL = 0x04 };
struct DlLineSet {
  std::uint8_t kind;
  std::uint16_t points, edges;
};
struct DlPoint3 {
  std::int32_t style;
  float p[3];
};
struct DlBox {
  double a[6];  // after the object's transform: min x, y, z, max x, y, z
  double b[6];  // the same positions in the object's own coordinates
};
struct DlLight {
  std::uint8_t redraw;  // 1: erasing it marks every view for redraw
  std::int32_t number;
};
// Bytes after the payload of a mesh or line-set record.
inline std::int64_t dl_mesh_trailing(const DlMesh& m) {
  const std::int64_t uv = (m.flags & DL_MESH_TEXTURED) ? 8LL * m.corners : 0;
  return 12LL * m.positions + 12LL * m.normals + 4LL * m.corners + uv + 8LL * m.triangles + 4LL * m.edges +
         8LL * m.candidates + 5LL * m.parts;
}
inline std::int64_t dl_lines_trailing(const DlLineSet& l) { return 12LL * l.points + 4LL * l.edges; }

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
inline void dl_encode_mesh(const DlMesh& r, std::uint8_t* p) {
  p[0] = r.flags;
  const std::uint16_t c[7] = {r.positions, r.normals, r.corners, r.triangles, r.edges, r.candidates, r.parts};
  std::memcpy(p + 1, c, 14);
}
inline DlMesh dl_decode_mesh(const std::uint8_t* p) {
  std::uint16_t c[7];
  std::memcpy(c, p + 1, 14);
  return {p[0], c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
}
inline void dl_encode_lineset(const DlLineSet& r, std::uint8_t* p) {
  p[0] = r.kind;
  std::memcpy(p + 1, &r.points, 2);
  std::memcpy(p + 3, &r.edges, 2);
}
inline DlLineSet dl_decode_lineset(const std::uint8_t* p) {
  DlLineSet r;
  r.kind = p[0];
  std::memcpy(&r.points, p + 1, 2);
  std::memcpy(&r.edges, p + 3, 2);
  return r;
}
inline void dl_encode_point3(const DlPoint3& r, std::uint8_t* p) {
  std::memcpy(p, &r.style, 4);
  std::memcpy(p + 4, r.p, 12);
}
inline DlPoint3 dl_decode_point3(const std::uint8_t* p) {
  DlPoint3 r;
  std::memcpy(&r.style, p, 4);
  std::memcpy(r.p, p + 4, 12);
  return r;
}
// Line3: six floats x1, y1, z1, x2, y2, z2.
inline void dl_encode_line3(const float s[6], std::uint8_t* p) { std::memcpy(p, s, 24); }
inline void dl_decode_line3(const std::uint8_t* p, float s[6]) { std::memcpy(s, p, 24); }
inline void dl_encode_box(const DlBox& r, std::uint8_t* p) {
  std::memcpy(p, r.a, 48);
  std::memcpy(p + 48, r.b, 48);
}
inline DlBox dl_decode_box(const std::uint8_t* p) {
  DlBox r;
  std::memcpy(r.a, p, 48);
  std::memcpy(r.b, p + 48, 48);
  return r;
}
inline void dl_encode_light(const DlLight& r, std::uint8_t* p) {
  p[0] = r.redraw;
  std::memcpy(p + 1, &r.number, 4);
}
inline DlLight dl_decode_light(const std::uint8_t* p) {
  DlLight r;
  r.redraw = p[0];
  std::memcpy(&r.number, p + 1, 4);
  return r;
}
// Continuation: chunk pointer, u16 offset.
inline void dl_encode_pos(const DL_POS& r, std::uint8_t* p) {
  std::memcpy(p, &r.chunk, 8);
  std::memcpy(p + 8, &r.offset, 2);
}
inline DL_POS dl_decode_pos(const std::uint8_t* p) {
  DL_POS r{};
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
