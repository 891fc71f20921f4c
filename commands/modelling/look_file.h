// The look file: the scene handed to the outside material editor Tintor and
// read back after it. `look` writes the view, the lights, every object with
// its material settings and every body as triangle meshes, giving each
// object its look number in "$LookNum"; `lookback` copies the material and
// texture settings of each body entry to the scene body with that number.
//
// Layout (little-endian, field by field): a 36-byte signature block
// ("TINTOR", int32 1 at byte 16), a 192-byte view block, 288 zeros, a 60-byte
// light header (count at byte 56), 112 bytes a light, 256 zeros, the byte 3;
// then object entries (the byte 2, a 204-byte record, data by kind, 12 after
// an object's pieces) and the byte 13 at the end. A body entry's record
// announces its mesh blocks (byte 1, normal kind, 0, int32 v, int32 t, v
// points, t triangles of three 16-bit 0-based vertex numbers, normals, 11).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct D_POINT;

constexpr int LOOK_SIGNATURE_SIZE = 36;
constexpr int LOOK_VIEW_SIZE = 192;
constexpr int LOOK_GAP_SIZE = 288;
constexpr int LOOK_LIGHT_HEADER_SIZE = 60;
constexpr int LOOK_LIGHT_SIZE = 112;
constexpr int LOOK_TAIL_SIZE = 256;
constexpr int LOOK_ENTRY_SIZE = 204;

enum : std::uint8_t {
  LOOK_BYTE_ENTRY = 2,
  LOOK_BYTE_OBJECTS = 3,
  LOOK_BYTE_MESH = 1,
  LOOK_BYTE_MESH_END = 11,
  LOOK_BYTE_PIECES_END = 12,
  LOOK_BYTE_FILE_END = 13,
};

// Entry kinds.
enum : std::int32_t {
  LOOK_KIND_NONE = 0,
  LOOK_KIND_POINT = 1,
  LOOK_KIND_LINE = 2,
  LOOK_KIND_ARC = 3,
  LOOK_KIND_CIRCLE = 4,
  LOOK_KIND_SPLINE = 5,
  LOOK_KIND_FRAME = 6,
  LOOK_KIND_BODY = 7,
  LOOK_KIND_TEXT = 10,
  LOOK_KIND_DIM = 11,
  LOOK_KIND_INSERT = 14,
};

// Writes the scene's look file at path through a new file renamed over it:
// 3 written (with *broken 1 when a user break left objects out), 0 when the
// file could not be made or a write failed (nothing left at path then), or
// when a user break fell inside a body's mesh blocks (the unfinished file is
// deleted).
int look_write_file(const char* path, int* broken);

// Reads the entries of a look file after its header check and applies each
// body entry to the scene object with its look number. 3 when the reading
// ended well; 0 for a file that fails the check or a damaged entry (what was
// applied before stays). *not_found is set when an entry matched no object.
int look_read_file(std::FILE* file, int* not_found);

// The count of the objects `look` walks, pieces included.
std::int32_t look_count_objects();

// The six default lights around c at distance scale l (l / 8 above, four at
// l / 2 in the plane, two at l / 2 above and below).
void look_default_light_positions(const D_POINT* c, double l, D_POINT out[6]);
