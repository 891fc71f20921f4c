// Halving a face at the mid-plane of a box.
#include "geom/solid/face_midsplit.h"

#include <cmath>
#include <vector>

#include "geom/solid/cut_orient.h"
#include "geom/solid/face_split.h"
#include "geom/solid/plane_clip.h"

// A cut runs in two stages: edges are added where the plane crosses the face, then, if there were
// any, cntr_copy_loop regroups the rings into faces. The cutting calls take no face argument, so
// the wrappers pass the number through solid_state.cntr_cur_face and put the old value back on
// success and failure alike. The box is the caller's, so its mid-plane may miss the face, which
// counts as success.
CNTR_PLANE box_mid_plane(const double box[6]) {
  const double ex = std::fabs(box[3] - box[0]), ey = std::fabs(box[4] - box[1]), ez = std::fabs(box[5] - box[2]);
  // With x from 2 to 10, ex is 8 and the last coefficient -(4 + 2) = -6, the plane x = 6.
  if (ex > ey && ex > ez) return CNTR_PLANE{1, 0, 0, -(ex / 2 + box[0])};
  if (ey > ez) return CNTR_PLANE{0, 1, 0, -(ey / 2 + box[1])};
  return CNTR_PLANE{0, 0, 1, -(ez / 2 + box[2])};
}

int cntr_add_cut_edges_in_face(CNTR* r, int f, CNTR_CROSS_LIST* list) {
  const std::int16_t saved = solid_state.cntr_cur_face;
  solid_state.cntr_cur_face = static_cast<std::int16_t>(f);
  const int ok = cntr_add_cut_edges(r, list);
  solid_state.cntr_cur_face = saved;
  return ok;
}

int cntr_cut_one_face_by_plane(CNTR* r, int f, CNTR_CROSS_LIST* list, const CNTR_PLANE* plane, int* crossed) {
  if (crossed) *crossed = 0;
  if (!r->planes || !r->faces || f < 1 || f > r->nf || r->faces[f].ring == 0) return cntr_fail(1001);
  const int before_edges = r->ne;
  const std::int16_t saved = solid_state.cntr_cur_face;
  solid_state.cntr_cur_face = static_cast<std::int16_t>(f);
  const int ok = cntr_cut_face_by_plane(r, plane, list);
  solid_state.cntr_cur_face = saved;
  // Crossings that only touch the face (a corner on the plane) add no edge.
  if (crossed) *crossed = r->ne != before_edges;
  return ok;
}

int cntr_face_box(const CNTR* r, int f, double box[6]) {
  // Starts inverted so that the first point sets both bounds; a return of 0 can leave it inverted
  // or partly grown.
  box[0] = box[1] = box[2] = 1e35;
  box[3] = box[4] = box[5] = -1e35;
  if (!r->faces || f < 1 || f > r->nf) return 0;
  std::vector<int> uses;
  int rings = 0;
  for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
    // Counting rings against nr ends the walk on a cyclic list.
    if (k < 0 || k > r->nr || ++rings > r->nr || !cntr_loop_uses(r, r->rings[k].edge, &uses)) return 0;
    for (int u : uses) {
      const D_POINT& p = r->verts[cntr_use_start(r, u)];
      const double c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i) {
        box[i] = std::fmin(box[i], c[i]);
        box[i + 3] = std::fmax(box[i + 3], c[i]);
      }
    }
  }
  return rings > 0;
}

int cntr_split_face_at_box(CNTR* r, int f, const double box[6], int* unchanged) {
  if (unchanged) *unchanged = 0;
  CNTR_CROSS_LIST list{};
  if (!cntr_index_grow(&list)) return 0;
  const CNTR_PLANE plane = box_mid_plane(box);
  int crossed = 0;
  int ok = cntr_cut_one_face_by_plane(r, f, &list, &plane, &crossed);
  if (ok && crossed) ok = cntr_copy_loop(r, f);
  if (ok && !crossed && unchanged) *unchanged = 1;
  // Gives up the upper vertex region, where crossing points wait until they become record
  // vertices, after a failed cut too.
  r->vtop = r->cap_v;
  cntr_index_free(&list);
  cntr_free_global_index();
  return ok;
}
