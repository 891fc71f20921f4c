// Section edges of the solid operations: where two faces of different
// operands meet, and the faces split along such segments.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom/solid/bool_classify.h"

struct BOOL_SEG {
  D_POINT p0, p1;
};

// Points within twice the tolerance taken as one: the first point met
// stands for every later one near it, or near a point already given it. One
// table over all faces of a run makes every face take the same point for the
// same place, so that a choice close to the limit is made once, not per face.
class BOOL_SNAP {
 public:
  explicit BOOL_SNAP(double tol);
  // The number of the point standing for p (p itself when none is near).
  int find_or_add(const D_POINT& p);
  const D_POINT& at(int n) const { return pts_.at(static_cast<std::size_t>(n)); }
  std::vector<D_POINT>& points() { return pts_; }

 private:
  std::int64_t cell(double x) const;
  double tol_, cell_;
  std::vector<D_POINT> pts_;
  // Every point asked for, with the number it was given.
  std::unordered_map<std::uint64_t, std::vector<std::pair<D_POINT, int>>> grid_;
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
// comes back whole). With a snap table every corner of the parts (the face's
// own too) is the table's point for it, and a point within twice the
// tolerance of an edge splits it.
int face_insert_section(const BOOL_FACE& face, const std::vector<BOOL_SEG>& segs, double tol,
                        std::vector<BOOL_FACE>* out, BOOL_SNAP* snap = nullptr);
// The face split across by a plane (face_split_plane gives one): 1, or 0.
int face_split_by_plane(const BOOL_FACE& face, const CNTR_PLANE& plane, double tol, std::vector<BOOL_FACE>* out);
