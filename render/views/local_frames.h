// Local frames: a MAT4 that carries local coordinates (origin, x, y, z axes)
// into world coordinates, built from up to three points or taken from an
// object. Both read the current UCS matrix pair and leave it as it is.
//
// Degenerate input is not reported: coincident first and second points give
// a pure translation (axes parallel to the UCS); a third point on the first
// axis leaves the turn about that axis at 0.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// count 1..3 points in world coordinates (pointers beyond count are not
// read). The origin is p1; axis (0 x, 1 y, else z) points from p1 towards
// p2; p3 lies towards plane_axis (0..2, not axis) in the plane of the two.
void geo_frame_from_points(std::int16_t count, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, MAT4* out,
                           std::int16_t axis, std::int16_t plane_axis);

// The frame of an object: a Path's own matrix (use_path_matrix), else its
// type's placement, replaced for Paths and Splines by the frame on the
// first element (origin at the curve's start, x along its start tangent, z
// along the plane normal of a flat curve), or by the path's build record.
// A mirroring placement has its y axis reversed unless keep_mirror is set;
// the x axis always has unit length. 1, or 0 when the object has no
// placement or its first element cannot be read.
int obj_frame_get(ENT_HEADER* object, MAT4* out, int use_path_matrix, int keep_mirror);
int obj_frame_get_simple(ENT_HEADER* object, MAT4* out);

// The kind (400 or 401) of a Path's build record with its data (what
// follows the kind) copied into buffer; when buffer is null or too small and
// out_buffer_ptr is given, into a new block (VMalloc) stored through it that
// the caller frees. -1 for another object, no record, another kind, a
// record length below 2, or nowhere to copy.
std::int32_t path_build_record_get(const ENT_HEADER* object, std::uint8_t** out_buffer_ptr, std::uint8_t* buffer,
                                   std::int32_t buffer_size);
