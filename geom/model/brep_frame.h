// Solid operations run in the first body's own frame: the driver then works
// in small local coordinates, and what it makes comes out placed like the
// first body (mirrored like it too).
#pragma once

#include "geom/model/o_model.h"

// Runs brep_boolean(a, b, op) for the body operations (union, intersection,
// difference) with both bodies carried into a's frame and appends the
// results, placed like a, to out. a and b are left as they were. Answers the
// driver's result; 0 for other operations, objects that are not bodies or a
// placement that cannot be inverted.
int solid_op_in_frame(ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* out);

// Copies every body of in (slot 0; the bodies stay), unites the copies
// pairwise, each pair in the first one's frame, sweeping until a sweep
// unites none, and appends the bodies left to out. A pair unites when the
// union gives one body; pairs that give two, or fail, stay separate. 1.
int body_list_union(const ENT_LIST* in, ENT_LIST* out);
