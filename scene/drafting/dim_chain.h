// Dimension chains: a row of linear dimensions laid through a list of
// points, continuous (each from the previous point to the next) or a
// baseline set (each from the first point, every dimension line stepped
// further out), made one Group; and the chain's descriptor, from which the
// chain is rebuilt, with its stored block (type 405).
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/barr.h"
#include "core/params/ocarray.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

enum : std::int32_t {
  DIM_CHAIN_BASELINE1 = 0x1,
  DIM_CHAIN_BASELINE2 = 0x2,
  DIM_CHAIN_LAST_LEFT = 0x4,  // the last point is not dimensioned
  DIM_CHAIN_HORIZONTAL = 0x8,
  DIM_CHAIN_VERTICAL = 0x10,
};
constexpr std::int16_t DIM_CHAIN_BLOCK_TYPE = 405;

struct DIM_CHAIN {
  std::int32_t chain_flags = 0;
  D_POINT dir{};   // unit direction of the offset from the first point to the first dimension line
  D_POINT base{};  // the first point plus the offset
  std::int32_t style[6] = {};
  double step = 0;
  double value = 0;
  OCArray<D_POINT> points;  // the points dimensioned, the first one first
};

// What the info array gets per dimension made.
struct DIM_CHAIN_INFO {
  double p[2], s[2], l[2];  // the measuring start, the point measured, the line point (x, y)
  double distance;
};

// |A.x - B.x| for axis 0, |A.y - B.y| for axis 1, else the distance.
double pt_axis_distance(int axis, const D_POINT* a, const D_POINT* b);
// Line type, attribute byte and colour of the header; null is passed over.
ENT_HEADER* obj_set_style3(ENT_HEADER* object, std::uint8_t line_type, std::uint8_t attribute, std::uint8_t colour);

// points: a block array of D_POINT; kind 0 a chain, 1 or 2 a baseline set;
// axis 0 horizontal, 1 vertical, any other aligned. A point not more than
// 1.0 along the axis from the last one dimensioned is passed over. The Group
// of the dimensions (the one dimension alone), not in the scene; null when
// no dimension was made. With a descriptor, it is filled for a rebuild and
// attached to the result as its block 405 (obj_attach_block).
ENT_HEADER* dim_chain_build(const BARR* points, int kind, const D_POINT* offset, const D_POINT* step,
                            const std::int32_t style[6], double value, int axis, BARR* info, int include_last,
                            double second_value, DIM_CHAIN* descriptor);
// The chain again from its descriptor, which the new object carries.
ENT_HEADER* dim_chain_rebuild(const DIM_CHAIN* chain, BARR* info, double second_value);
// The descriptor's block in place of the object's data block (the old one
// freed); 0, the object unchanged, when the block would not fit its 16-bit
// length (more than 2,726 points).
int obj_attach_block(ENT_HEADER* object, const DIM_CHAIN* chain);
// Whether the object's data block is a chain's (its type word 405).
bool obj_has_chain_block(const ENT_HEADER* object);
// 1 with the descriptor the object carries; 0 for none or a damaged block.
int dim_chain_of_object(const ENT_HEADER* object, DIM_CHAIN* out);

// The stored block: size - 2, type 405, flags, n, dir, base, style, step,
// value, the n points; 100 + 24 n bytes, little-endian.
std::vector<std::uint8_t> dim_chain_block(const DIM_CHAIN* chain);
// 1 with the descriptor from a block of length bytes; 0 for another type or
// a block whose sizes disagree with its length.
int dim_chain_from_block(const std::uint8_t* block, std::int32_t length, DIM_CHAIN* out);
