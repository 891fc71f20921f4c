/*
 * Turns the point and the polygon into the frame of the normal, classifies each edge against a ray
 * from the point, and takes the parity of the crossings. Codes 2 and 3 are two halves of a vertex
 * crossing: one counts when it meets the other as the pending state. Code 4 leaves that state
 * alone.
 */
#include "geom/curves/contour_point_inside.h"

#include <vector>

#include "core/msg/msg.h"
#include "geom/curves/predicates.h"
#include "geom/kernel/mat4.h"

int contour_point_inside_chain(const D_POINT* point, const D_POINT* pts, int count, const D_POINT* normal) {
  if (count < 3) return 0;
  MAT4 m;
  mat4_identity(&m);
  if (!mat4_align_z_to_dir(&m, normal, 1)) return 0;
  std::vector<D_POINT> q(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) mat4_xform_point(&m, &pts[i], &q[static_cast<std::size_t>(i)]);
  D_POINT p;
  mat4_xform_point(&m, point, &p);
  // Closed by position: the last point may repeat the first.
  int n = count;
  if (vec3_equal_tol(&q[0], &q[static_cast<std::size_t>(n - 1)], geo_tolerance)) --n;
  if (n < 3) return 0;
  std::vector<int> codes(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int c = seg2_ray_classify(&q[static_cast<std::size_t>(i)], &q[static_cast<std::size_t>((i + 1) % n)], &p);
    if (c < 0 || c > 4) {
      msg_show(13004, nullptr, 0);
      return 0;
    }
    codes[static_cast<std::size_t>(i)] = c;
  }
  // The chain is closed: the last segment's pending vertex pairs with the first.
  int crossings = 0, state = 0;
  // Seeding from the last code other than 4 lets a pair split over the seam count: codes 3, 1, 2
  // start in state 2, so the 3 and the 1 make two crossings and the answer is -1.
  for (int i = n - 1; i >= 0; --i)
    if (codes[static_cast<std::size_t>(i)] != 4) {
      state = codes[static_cast<std::size_t>(i)];
      break;
    }
  for (int k = 0; k < n; ++k) {
    switch (codes[static_cast<std::size_t>(k)]) {
      case 0:
        state = 0;
        break;
      case 1:
        ++crossings;
        state = 1;
        break;
      case 2:
        if (state == 3) ++crossings;
        state = 2;
        break;
      case 3:
        if (state == 2) ++crossings;
        state = 3;
        break;
      default:
        break;
    }
  }
  return crossings % 2 ? 1 : -1;
}
