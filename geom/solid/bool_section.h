// Section edges of the solid operations: where two faces of different
// operands meet, and the faces split along such segments.
#pragma once

#include <vector>

#include "geom/solid/bool_classify.h"

struct BOOL_SEG {
  D_POINT p0, p1;
};

// The segments in which faces f and g overlap. Crossing planes: the parts of
// the planes' common line that lie in both faces (touching counts). The same
// plane (either way round): g's boundary edges, clipped to f, so that f can
// be split along g's outline. Parallel planes apart: nothing. 1, or 0 for a
// degenerate face.
int section_face_pair(const BOOL_FACE& f, const BOOL_FACE& g, double tol, std::vector<BOOL_SEG>* out);
// The face split along the segments (parts of segments outside the face and
// dangling ends are dropped): faces that tile it, each with its holes, the
// same plane and material. 1, or 0 when the splitting failed (the face then
// comes back whole).
int face_insert_section(const BOOL_FACE& face, const std::vector<BOOL_SEG>& segs, double tol,
                        std::vector<BOOL_FACE>* out);
// The face split across by a plane (face_split_plane gives one): 1, or 0.
int face_split_by_plane(const BOOL_FACE& face, const CNTR_PLANE& plane, double tol, std::vector<BOOL_FACE>* out);
