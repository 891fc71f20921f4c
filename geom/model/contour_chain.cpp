/*
 * Grows one chain of curves from the first usable piece of a list by matching end points, then
 * wraps the chain in a new Path. Pieces move from the candidate list through a local vector into
 * the Path's member list. CHAIN_VISITED keeps unusable pieces out of the search and is cleared
 * again on the pieces of a finished chain.
 */
#include "geom/model/contour_chain.h"

#include <algorithm>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"

namespace contour_chain_work {

bool chainable(const ENT_HEADER* e) {
  return e->type == OT_LINE || e->type == OT_ARC || e->type == OT_PATH || e->type == OT_SPLINE;
}

D_POINT end_point(ENT_HEADER* e, int which) {
  D_POINT p{};
  geo_curve_end_point(e, &p, which ? 0x20 : 0);
  return p;
}

bool same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

ENT_HEADER* next_in(int slot, ENT_HEADER* e) {
  ENT_HEADER* n = nullptr;
  lst_next_in_slot(slot, e, &n);
  return n;
}

}  // namespace contour_chain_work

void contour_chain_undo_piece(ENT_LIST* members, ENT_HEADER* piece, ENT_LIST* list, int slot) {
  piece->flags &= ~0xe0u;
  piece->owner = nullptr;
  if (members) lst_remove_in_slot(0, members, piece);
  lst_append_in_slot(slot, list, piece);
}

int contour_chain_from_list(ENT_LIST* list, int slot, ENT_HEADER** out) {
  using namespace contour_chain_work;
  *out = nullptr;
  for (ENT_HEADER* e = list->first; e; e = next_in(slot, e)) {
    e->flags &= ~(CHAIN_VISITED | 0x6u);
    if (!chainable(e)) e->flags |= CHAIN_VISITED;
  }
  ENT_HEADER* first = list->first;
  while (first && (first->flags & CHAIN_VISITED)) first = next_in(slot, first);
  if (!first) return 0;
  lst_remove_in_slot(slot, list, first);
  first->flags |= CHAIN_VISITED;
  std::vector<ENT_HEADER*> chain{first};
  D_POINT e0 = end_point(first, 0), e1 = end_point(first, 1);
  bool turned = false;
  for (;;) {
    std::vector<ENT_HEADER*> found;
    for (ENT_HEADER* e = list->first; e;) {
      // The successor is read before e can leave the list, since removal would cut the link the
      // loop follows.
      ENT_HEADER* following = next_in(slot, e);
      if (!(e->flags & CHAIN_VISITED)) {
        bool match = same(end_point(e, 0), e1);
        if (!match && same(end_point(e, 1), e1)) {
          curve_toggle_reversed(e);
          match = true;
        }
        // A piece ending where a piece of the chain ends would double back.
        const D_POINT far = end_point(e, 1);
        // Only end points are compared, so a piece that ends on the chain's start e0 still passes
        // and can close it.
        if (match && std::none_of(chain.begin(), chain.end(), [&](ENT_HEADER* p) { return same(end_point(p, 1), far); })) {
          lst_remove_in_slot(slot, list, e);
          found.push_back(e);
        }
      }
      e = following;
    }
    if (!found.empty()) {
      // One piece continues the chain in each round; the rival matches go back to the list's end
      // unvisited and stay candidates for later rounds.
      for (std::size_t k = 1; k < found.size(); ++k) lst_append_in_slot(slot, list, found[k]);
      found[0]->flags |= CHAIN_VISITED;
      chain.push_back(found[0]);
      e1 = end_point(found[0], 1);
      if (same(e1, e0)) break;
      continue;
    }
    if (turned) break;
    // The chain is turned round once so that it can grow from its other end. Pieces A-B, B-C
    // become C-B, B-A, and e1 is then A.
    turned = true;
    for (ENT_HEADER* p : chain) curve_toggle_reversed(p);
    std::reverse(chain.begin(), chain.end());
    std::swap(e0, e1);
  }
  if (chain.size() == 1) {
    first->flags &= ~CHAIN_VISITED;
    *out = first;
    return 1;
  }
  ENT_HEADER* path = obj_alloc(OT_PATH);
  bool ok = path != nullptr;
  PATH_DATA* d = nullptr;
  if (ok) {
    omod_set_default_attrs(path);
    d = ent_data_as<PATH_DATA>(path);
    mat4_identity(&d->placement);
    lst_init(&d->members);
    for (ENT_HEADER* p : chain) {
      p->flags &= ~CHAIN_VISITED;
      p->owner = path;
      lst_append_in_slot(0, &d->members, p);
    }
    ok = obj_extents(path, &d->box[0], &d->box[1]) && path_check_contour(path);
  }
  if (ok) {
    *out = path;
    return 1;
  }
  // The pieces leave the member list before the Path is destroyed, so it no longer holds what the
  // caller's list has back.
  for (ENT_HEADER* p : chain) contour_chain_undo_piece(d ? &d->members : nullptr, p, list, slot);
  if (path) obj_destroy(path, nullptr);
  return 0;
}
