// Section shapes: small closed plane outlines given by a type (0..17) and up
// to four sizes (rounded rectangles, slot ends, circles, wedges, chamfered
// and sheared blocks, edge-profile cutters, a V cutter, a tongue cutter and a
// square tube), and profile cuts: such an outline placed on a body by a
// frame, extruded and subtracted from it (edge profiles and grooves).
//
// section_shape_contour answers null for a type above 17, a size that fails
// its type's checks or an arc that cannot be formed. The profile cuts answer
// 0 when the cut cannot be made; the body is then left as it was.
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/surface/outline_steps.h"

struct ENT_HEADER;
struct ENT_LIST;

struct SECTION_SHAPE {
  std::int32_t type;
  double a, b, c, d;
  std::uint8_t attribute;  // given to every element of the outline
};

struct PROFILE_CUT_RECORD {
  SECTION_SHAPE shape;
  D_POINT origin, axis_point, offset_point;
  double position;  // along the extrusion axis
};

// The outline into out (a new allocation; release with cnt_free_points) or,
// for null, into the builder's current contour record.
CONTOUR* section_shape_contour(const SECTION_SHAPE* shape, CONTOUR* out);
// Identity; with origin and axis point the frame at the origin of the plane
// through the three points (x towards the axis point, y towards the offset
// point's side); without them a translation by the offset point when given.
// 0 when the plane cannot be formed.
int profile_cut_frame(const D_POINT* origin, const D_POINT* axis_point, const D_POINT* offset_point, MAT4* out);
// The contour placed by the matrix, at the position along its z axis,
// extruded by 2 half_length and subtracted from the body in the slot. With a
// result list the pieces go there; without, exactly one piece replaces the
// body (any other outcome keeps it). Elements without an attribute get
// flags / 16 (at least 1).
int profile_cut(ENT_HEADER** body, CONTOUR* contour, const MAT4* matrix, double position, double half_length,
                ENT_LIST* results, int flags);
int profile_cut_shape(const SECTION_SHAPE* shape, ENT_HEADER** body, const MAT4* matrix, double position,
                      double half_length, ENT_LIST* results);
int profile_cut_record(ENT_HEADER** body, const PROFILE_CUT_RECORD* record, double half_length, ENT_LIST* results);

// Profile shape generators by shape code: a parameter block (doubles, size
// in bytes) into an outline in the shape's own frame, written into out (a
// new allocation) or, for null, into the builder's current contour record.
// Null when the block is refused (too short, or a size outside its checks);
// *items gets 1 (the item count the shape uses). Codes 500 to 503 are the
// section shapes 0, 15, 3 and 0 with (x / 2, y, z).
using ProfileShapeFn = CONTOUR* (*)(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
using ProfileCheckFn = int (*)(const void* params, std::int32_t size);
// The 64-byte parameter record of a block (four corner points, x and y);
// the corners the same as eight doubles. 1, or 0 when the block is refused.
using ProfileParamsFn = int (*)(const void* params, std::int32_t size, std::uint8_t record[64]);
using ProfileCornersFn = int (*)(const void* params, std::int32_t size, double corners[8]);
struct PROFILE_SHAPE_KIND {
  std::int32_t code;
  ProfileShapeFn generate;
  ProfileCheckFn check;  // null: every block goes to the generator
  ProfileParamsFn params = nullptr;
  ProfileCornersFn corners = nullptr;
};
// The rows in registration order; *count gets their number.
const PROFILE_SHAPE_KIND* profile_shape_kinds(std::int32_t* count);
// The row's generator by code, after its checker; null for an unknown code.
CONTOUR* profile_shape_build(std::int32_t code, std::int32_t size, const void* params, CONTOUR* out,
                             std::int32_t* items);
// 1 exactly when the block is 288 bytes (the records of codes 2 and 3).
int shape_check_288(const void* params, std::int32_t size);

// Code 1: a stored contour record, little-endian: the 16 doubles of the
// placement, the 16-bit flags, the point and loop counts (int32), then the
// points (31 bytes each: x, y, value, 16-bit flags, 32-bit tag, attribute
// byte) and the loop starts (int32 each). The counts must fill the block
// exactly. *items gets the largest tag plus 1.
constexpr std::int32_t STORED_CONTOUR_HEADER = 138, STORED_CONTOUR_POINT = 31;
CONTOUR* shape_copy_stored(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);

// The 288-byte records of codes 2 and 3 (doubles and int32, little-endian):
// width at 0 and height at 8 (code 2: the rectangle from (0, 0) to (W, H));
// code 3's four corner points (x, y) from 16; both codes' four corner
// treatments right after the points, from 80, 36 bytes each: the kind
// (int32) and four sizes, as corner_apply takes them; from 224 code 3's side
// bulges (side i runs from point i to point i + 1, the middle moved by the
// bulge) and code 2's side values (geom/surface/bowed_sides.h: positive
// bows the side out from its ends moved inward, negative hollows it; the
// corner treatments apply where the sides then meet). The panels keep their
// outline blocks in this layout (corner cuts at 80, side values at 224). Sides and corner pieces get the tag and
// attribute pairs (8, 7), (2, 8), (4, 9), (6, 10) in order; *items gets 10.
constexpr std::int32_t SHAPE_OUTLINE_BYTES = 288, SHAPE_OUTLINE_POINTS = 16, SHAPE_OUTLINE_BULGES = 224,
                       SHAPE_OUTLINE_CORNERS = 80, SHAPE_OUTLINE_CORNER_BYTES = 36;
CONTOUR* shape_rect_corners(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_quad_arcs(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
int shape_outline_rect_params(const void* params, std::int32_t size, std::uint8_t record[64]);
int shape_outline_quad_params(const void* params, std::int32_t size, std::uint8_t record[64]);
int shape_outline_rect_corners(const void* params, std::int32_t size, double corners[8]);
int shape_outline_quad_corners(const void* params, std::int32_t size, double corners[8]);
CONTOUR* shape_rectangle(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_arch(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_arch_notched(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_rect_notched(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_profile_1004(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_profile_1005(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
CONTOUR* shape_profile_1006(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items);
