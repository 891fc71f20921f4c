// Primitive bodies by kind: 1 box, 2 cylinder, 3 sphere, 4 cone, 5 torus,
// 6 prism, 7 pyramid, 8 ellipsoid, 9 spherical band. The dimension record is
// the run of doubles of each kind (prim_body.h; the box: x, y, z sizes).
//
// The body keeps its kind and parameters: its shape in the body stream table
// has the primitive's kind and, in `extra`, the parameter blob: a 16-bit
// length, the dimension bytes, the face bytes. A box keeps nothing more (the
// walk makes it from its sizes); the other kinds keep their pieces beside the
// blob. A scene file stores such a shape as its kind and blob alone, and the
// reader builds the pieces again (prim_shape_build).
#pragma once

#include <cstdint>

#include "geom/surface/prim_body.h"

struct ENT_HEADER;
struct BREP_STREAM;

// Dimension bytes and face-byte counts by kind (0 for a kind not 1..9).
int prim_dimension_bytes(int kind);
int prim_face_byte_count(int kind);

// A new body object (not in the scene) with identity placement, or null when
// the kind is not 1..9 or the builder fails; nothing is left behind.
ENT_HEADER* prim_create_body(int kind, const double* dims, const std::uint8_t* face_bytes);
// Runs the kind's builder into data; 0 (internal error 11 for a kind not 1..9).
int prim_fill_data(PRIM_OUT* data, int kind, const double* record, const std::uint8_t* face_bytes = nullptr);

// The parameter blob a primitive body keeps (its 16-bit length first), null
// for a body that is none.
const std::uint8_t* prim_body_blob(const ENT_HEADER* body);

// The kind (1..9) of a primitive body, 0 for any other object.
int prim_body_kind(const ENT_HEADER* body);

// Builds the pieces of a shape of kind 1..9 from the blob it holds, which
// must have the kind's full length; 0 (the builder's message, if any, shown)
// when the kind or blob is none or the builder refuses the parameters. The
// entry's chunks must be empty.
int prim_shape_build(BREP_STREAM* entry);
// A blob of a kind 1..9 shorter than the kind's parameters and face bytes,
// grown with zero bytes to their length (the old one freed); others as they are.
std::uint8_t* prim_blob_complete(int kind, std::uint8_t* blob);
