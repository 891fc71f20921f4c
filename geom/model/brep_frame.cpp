/*
 * Lends two bodies to brep_boolean with placements and mirror flags rewritten relative to the
 * first, then restores them and carries the results back into the scene. The list union works on
 * its own copies, sends pairs of them down the same path and replaces two copies by their union.
 * While it sweeps it holds the shared solid_state.bool_report at 1.
 */
#include "geom/model/brep_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geom/model/brep_boolean.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_types.h"
#include "geom/solid/bool_classify.h"
#include "geom/solid/solid_state.h"

namespace {

// A body's placement and flag word while it is lent to the driver in
// another body's frame; put back whatever the driver answered.
struct Lent {
  ENT_HEADER* body;
  MAT4 xform;
  std::uint16_t flags2;
  explicit Lent(ENT_HEADER* e) : body(e), xform(ent_data_as<BREP_DATA>(e)->xform), flags2(e->flags2) {}
  ~Lent() {
    ent_data_as<BREP_DATA>(body)->xform = xform;
    body->flags2 = flags2;
  }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
};

int run_in_frame(ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* out) {
  // Section lines are shut out because the loop below treats each result as a body with its own
  // placement.
  if (a->type != OT_BREP || b->type != OT_BREP || op < BOOL_OP_UNION || op > BOOL_OP_DIFFERENCE) return 0;
  // Kept by value, since a's placement becomes the identity below. With plain shifts, a at x = 100
  // and b at x = 103, b is lent at 3 and results move back by 100.
  const MAT4 frame = ent_data_as<BREP_DATA>(a)->xform;
  MAT4 inverse;
  if (!mat4_invert(&frame, &inverse)) return 0;
  const bool mirrored = (a->flags2 & ENT2_REVERSED) != 0;
  ENT_LIST made;
  lst_init(&made);
  int r;
  {
    Lent lent_a(a), lent_b(b);
    // In a's frame a is unplaced and no longer mirrored; b turns by as much.
    mat4_identity(&ent_data_as<BREP_DATA>(a)->xform);
    mat4_premultiply(&ent_data_as<BREP_DATA>(b)->xform, &inverse);
    if (mirrored) {
      a->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED);
      b->flags2 ^= ENT2_REVERSED;
    }
    r = brep_boolean(a, b, op, &made);
  }
  while (ENT_HEADER* e = made.first) {
    lst_remove(&made, e);
    mat4_premultiply(&ent_data_as<BREP_DATA>(e)->xform, &frame);
    if (mirrored) e->flags2 ^= ENT2_REVERSED;
    lst_append(out, e);
  }
  return r;
}

}  // namespace

int solid_op_in_frame(ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* out) { return run_in_frame(a, b, op, out); }

int body_list_union(const ENT_LIST* in, ENT_LIST* out) {
  std::vector<ENT_HEADER*> work;
  for (ENT_HEADER* e = in->first; e; e = e->links[0].next) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) continue;
    copy->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
    work.push_back(copy);
  }
  const int report = solid_state.bool_report;
  solid_state.bool_report = 1;
  // A union may touch a body its parts missed. If only C touches A and B, the first sweep joins A
  // and C, the second adds B, and the third changes nothing and ends the loop.
  for (std::size_t before = 0; before != work.size();) {
    before = work.size();
    for (std::size_t i = 0; i < work.size(); ++i) {
      for (std::size_t j = i + 1; j < work.size();) {
        if (work[i]->type != OT_BREP || work[j]->type != OT_BREP) {
          ++j;
          continue;
        }
        ENT_LIST made;
        lst_init(&made);
        const int r = run_in_frame(work[i], work[j], BOOL_OP_UNION, &made);
        // Two bodies out (they touch nowhere) are no union: both stay.
        ENT_HEADER* first = made.first;
        if (r == 1 && made.count == 1) {
          // Unlinked first, or clearing made below would destroy the body being kept.
          lst_remove(&made, first);
          obj_destroy(work[i], nullptr);
          obj_destroy(work[j], nullptr);
          work[i] = first;
          // j stays, as the next body has moved into its place.
          work.erase(work.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
          ++j;
        }
        obj_destroy_list(&made);
      }
    }
  }
  solid_state.bool_report = report;
  for (ENT_HEADER* e : work) lst_append(out, e);
  return 1;
}
