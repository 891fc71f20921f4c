// The two outside kernels of the differential tests, behind plain data so
// that neither library's headers meet the program's own.
#pragma once

#include <memory>
#include <vector>

#include "geom/tests/solid/diff/diff_mesh.h"

namespace diff {

// Open CASCADE: the operands sewn from the same polygons, the operations
// with the fuzzy value given, run on one thread.
class OcctCase {
 public:
  OcctCase(const PolyBody& a, const PolyBody& b, double fuzzy);
  ~OcctCase();
  OcctCase(const OcctCase&) = delete;
  OcctCase& operator=(const OcctCase&) = delete;

  bool operands_ok() const;
  // Union, common or cut; the result kept for the point classes.
  OracleFacts boolean(int op);
  // The classes of the points in the last result (ON within the fuzzy value).
  std::vector<int> classify(const std::vector<D_POINT>& points) const;
  // The length of the section lines; -1 when it failed.
  double section_length();
  // The least distance between the operands; -1 when it failed.
  double distance();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// CGAL: exact corefinement of the triangulated operands.
struct CgalResult {
  OracleFacts facts;
  std::vector<int> sides;  // of the points asked, in the result
  double xor_volume = -1;  // between the result and the body given, -1 when not computed
};

// op 0 union, 1 intersection, 2 difference. compare (optional): a body whose
// symmetric-difference volume with the result is measured.
CgalResult cgal_boolean(const PolyBody& a, const PolyBody& b, int op, const std::vector<D_POINT>& points,
                        const PolyBody* compare);

}  // namespace diff
