// Primitive bodies by kind: 1 box, 2 cylinder, 3 sphere, 4 cone, 5 torus,
// 6 prism, 7 pyramid, 8 ellipsoid, 9 spherical band. The dimension record is
// the run of doubles of each kind (prim_body.h; the box: x, y, z sizes).
//
// The body keeps its kind and parameters: a box is a box shape of the body
// stream table (its size beside it); the other kinds keep their pieces and,
// beside them, the parameter blob: a 16-bit length, the dimension bytes, the
// face bytes.
#pragma once

#include <cstdint>

#include "geom/surface/prim_body.h"

struct ENT_HEADER;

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
