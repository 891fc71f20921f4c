// The body tessellator of the 3D exports: each face of a polygon record cut
// into triangles of the record's own vertices (holes included), reported
// through process-wide hooks that a writer sets before it tessellates and
// clears afterwards. No vertex is added: a face that could only be cut with
// new vertices (a ring that crosses itself) is refused and reported as such.
#pragma once

struct CNTR;

struct BREP_TESS_HOOKS {
  // All vertices of the record (numbers 1..nv), before its faces.
  int (*vertex_list)(const CNTR* r);
  // Before each face (a writer remembers where the face starts).
  int (*before_face)(const CNTR* r, int face);
  // One triangle of the face: 1-based vertex numbers, counter-clockwise about
  // the face's normal. Bit i of hidden is set when the side from corner i to
  // corner i + 1 is no edge of the record or a hidden one (flag 8).
  int (*triangle)(const CNTR* r, int face, const int* corners, unsigned hidden);
  // After each face; failed is 1 when the face could not be cut (nothing of
  // it reached the triangle hook).
  int (*face_end)(const CNTR* r, int face, int failed);
  // After the faces: the record's vertex count, for a running vertex base.
  int (*vertex_count)(const CNTR* r);
};
extern BREP_TESS_HOOKS brep_tess_hooks;

// Every face of a record with faces and rings; an empty hook is passed
// over. 1, or 0 when a hook answered 0 or the cutter could not be made.
int brep_tessellate(const CNTR* r);

// The hidden bit of a record's edge.
inline constexpr unsigned BREP_EDGE_HIDDEN = 0x0008;
