// The data of the core object types, behind the object header. Types without
// pointers keep their documented byte layout (checked below); the others are
// natural structs in the documented field order, so that copies copy what
// the registry calls the type's memory size.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

// The core types' indices, fixed by their registration order.
enum OmodCoreType : int {
  OT_TEXT = 0,
  OT_POINT = 1,
  OT_LINE = 2,
  OT_CIRCLE = 3,
  OT_ARC = 4,
  OT_PATH = 5,
  OT_BREP = 6,
  OT_GROUP = 7,
  OT_DIM = 8,
  OT_INSERT = 9,
  OT_SPLINE = 10,
  OT_FRAME = 11,
  OT_POLYLINE = 12,
  OT_LIGHT = 13,
  OT_PANEL = 14,
  OT_NOTE = 15,
  OT_CORE_COUNT = 16,
};

// The leading part of every placed type (trait 2): placement and box.
struct PLACED_DATA {
  MAT4 placement;
  D_POINT box[2];  // minimum, maximum
};
// Composites other than Insert hold their member list right behind it.
struct COMPOSITE_DATA : PLACED_DATA {
  ENT_LIST members;
};

#pragma pack(push, 1)
struct TEXT_DATA {
  MAT4 placement;
  D_POINT box[2];
  std::uint8_t layout[49];
};
struct DIM_DATA {
  std::uint8_t head[105];
  MAT4 plane;  // the dimension's plane matrix
  std::uint8_t rest[186];
};
struct NOTE_DATA {
  MAT4 placement;
  D_POINT points[2];  // the two points that move with the matrix
  std::uint8_t text[111];
};
#pragma pack(pop)
// The light record, the data of a Light and the record other objects may
// carry (extension section 0x800): kept as its stored bytes, little-endian.
struct LIGHT_DATA {
  std::uint8_t record[120];
};
constexpr int LIGHT_KIND_AT = 0;        // i16: 1 point, 2 spot, 3 directional
constexpr int LIGHT_POSITION_AT = 4;    // three doubles
constexpr int LIGHT_DIRECTION_AT = 28;  // three doubles, unit length
constexpr std::int16_t LIGHT_KIND_POINT = 1;
static_assert(sizeof(TEXT_DATA) == 225);
static_assert(sizeof(DIM_DATA) == 419);
static_assert(sizeof(NOTE_DATA) == 287);
static_assert(sizeof(LIGHT_DATA) == 120);
static_assert(sizeof(D_POINT) == 24 && sizeof(LINE_DATA) == 48 && sizeof(CIRCLE_DATA) == 56 &&
              sizeof(ARC_DATA) == 120);

struct PATH_DATA : COMPOSITE_DATA {
  std::uint8_t path_flags;
};
struct GROUP_DATA : COMPOSITE_DATA {};
// A Panel's face and edge records as the construction tools lay them out;
// bytes 8..11 of a face are a shape reference (geom/model/o_panel.h), bytes
// 12..15 of an edge a record number of the tools' second shape table. An edge
// carries its position in the list + 1 beside its file bytes.
struct PANEL_FACE {
  std::uint8_t bytes[112];
};
struct PANEL_EDGE {
  std::uint8_t bytes[20];
  std::int32_t position;
};
static_assert(sizeof(PANEL_FACE) == 112 && sizeof(PANEL_EDGE) == 24);
// A Panel: its group part (placement, box, members), eight bytes of its own
// and the reference pair (bytes 12..15 a shape reference), the optional
// member that stands for its body, its faces and edges. Everything it points
// at is its own (geom/model/o_panel.h releases and copies it).
struct PANEL_DATA : COMPOSITE_DATA {
  std::uint8_t panel[16];
  ENT_HEADER* body;
  PANEL_FACE* faces;
  PANEL_EDGE* edges;
  std::int32_t face_count;
  std::int32_t edge_count;
};
struct INSERT_DATA : PLACED_DATA {
  std::int32_t block;  // index in the block table
};
// A body: its pieces live in the body stream table's entry `stream`.
struct BREP_DATA {
  MAT4 xform;
  D_POINT box[2];
  std::int16_t open;     // 0 closed shell, 1 open, 2 neither
  std::int16_t next_id;  // largest piece id + 1
  std::int32_t stream;
};
struct FRAME_DATA : PLACED_DATA {
  BSTREAM items;
};
