/*
 * Checks whether the faces of a closed body cut each other and, if the user agrees, builds a
 * repaired one. body_check guards the input and holds the solid operations' run; run_check then
 * walks the body to collect its pieces into a set, reads them into a CHECK_BODY and tests each
 * piece against itself and its neighbours. Small result codes carry the outcome upwards, and -1
 * from run_check means that a message has already been shown. body_check_state.idle is 0 during
 * this work.
 */
#include "geom/model/body_check.h"

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/bool_driver.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/check_pair.h"

BODY_CHECK_SEAMS body_check_seams;
BODY_CHECK_STATE body_check_state;

namespace {

constexpr int kTextReading = 5170;
constexpr int kTextTesting = 5171;
constexpr int kMsgFailed = 13509;
constexpr int kMsgOpen = 13510;

struct CollectVisit {
  CNTR_SET* set;
  GeoProgressRun* progress;
};

void show_overlap(const BOOL_SEG& s) {
  if (body_check_seams.show_overlap) body_check_seams.show_overlap(&s.p0, &s.p1);
}

// The pieces of the set read as the check's faces, in summary order.
int read_body(CNTR_SET* set, CHECK_BODY* body) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  if (!r) return 0;
  int ok = 1;
  // Piece n of the set is piece n - 1 of the body, which test_pieces relies on; r is reused for
  // each load.
  for (int n = 1; ok && n <= set->sums.count; ++n)
    ok = cntr_set_load(set, cntr_set_summary(set, n)->slot, r) && check_read_piece(r, body);
  cntr_free(&r);
  return ok;
}

// Every piece against itself and against each neighbour with a higher id.
// 1 done, 0 failed (13509 is the caller's), -1 a neighbour pair failed (its
// message shown; the check ends without a repair), 2 a user break.
int test_pieces(CNTR_SET* set, CHECK_BODY* body) {
  GeoProgressRun progress(kTextTesting, set->sums.count);
  for (int n = 1; n <= set->sums.count; ++n) {
    const CNTR_SUMMARY* s = cntr_set_summary(set, n);
    const std::int32_t p = n - 1;
    if (!check_pair_intersect(body, p, p)) return 0;
    for (int k = 0; k < s->nbr_count; ++k) {
      const std::int32_t m = cntr_set_neighbour(set, n, k);
      // A pair listed from both sides is tested once, from the piece with the lower id.
      if (cntr_set_summary(set, m)->id < s->id) continue;
      if (!check_pair_intersect(body, p, m - 1)) return -1;
      if (geo_user_break()) return 2;
    }
    progress.advance();
  }
  return 1;
}

// The repaired body into *out with the source's attributes. 1, 0 failed, 2 a user break.
int repair(ENT_HEADER* source, CHECK_BODY* body, ENT_HEADER** out) {
  std::vector<BOOL_FACE> kept;
  const int settled = check_settle_cut(body, &kept);
  if (settled != 1) return settled;
  ENT_LIST list;
  lst_init(&list);
  if (bool_collect_result(kept, &list, -CNTR_COUNT_MAX) < 0) {
    obj_destroy_list(&list);
    msg_show(kMsgFailed, nullptr, 0);
    return 0;
  }
  for (ENT_HEADER* e = list.first; e;) {
    omod_inherit_attrs(source, e);
    attr_share(source, e);
    ENT_HEADER* n = nullptr;
    lst_next(e, &n);
    e = n;
  }
  *out = obj_make_group(&list);
  // Whatever obj_make_group leaves in the list still has to be destroyed here.
  if (list.first) obj_destroy_list(&list);
  return 1;
}

int run_check(BoolRun& run, ENT_HEADER* b, ENT_HEADER** out, int* clean) {
  const auto* d = ent_data_as<BREP_DATA>(b);
  D_POINT box[2];
  box_transform_bounds(&d->xform, &d->box[0], &d->box[1], &box[0], &box[1]);
  run.set_tolerance(box, box);
  run.install_hooks();
  if (!run.open_sets()) return 0;
  CNTR_SET* set = run.set(1);
  {
    const BREP_STREAM* entry = brep_stream_at(d->stream);
    // The enclosing block ends the reading progress before test_pieces starts its own.
    GeoProgressRun progress(kTextReading, entry ? entry->pieces : 0);
    CollectVisit v{set, &progress};
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = &check_collect_piece;
    // The callback gets v by address, so v has to outlive the walk.
    w.user[0] = reinterpret_cast<std::intptr_t>(&v);
    if (omod_walk_object(b, &w) != 1) return 0;
  }
  CHECK_BODY body;
  body.overlap_found = &show_overlap;
  if (!read_body(set, &body) || !check_id_index(&body)) return 0;
  // The set is matched against itself because the neighbours test_pieces needs are pieces of the
  // same body.
  if (cntr_set_process_grown(&bbox_disjoint, geo_tolerance, set, set) != 1) return 0;
  const int tested = test_pieces(set, &body);
  *clean = body.clean;
  // clean has already been handed out, so cuts recorded before a break or a failed pair still
  // reach the caller.
  if (tested == 2) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  if (tested == -1) return 1;
  if (tested != 1) return 0;
  if (body.clean || !body_check_seams.ask_repair || body_check_seams.ask_repair() != 1) return 1;
  const int repaired = repair(b, &body, out);
  if (repaired == 2) {
    msg_show(13003, nullptr, 0);
    return 1;
  }
  // -1 keeps body_check from adding its general message to the one for the repair.
  return repaired == 1 ? 1 : -1;
}

}  // namespace

int check_collect_piece(ENT_HEADER*, OMOD_WALK* walk) {
  auto* v = reinterpret_cast<CollectVisit*>(walk->user[0]);
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  if (walk->type != OT_BREP) return 1;
  v->progress->advance();
  CNTR* r = solid_state.cntr_work;
  r->type = CNTR_TYPE_FULL;
  // The vertices are moved in place in the shared work record, whose arrays count from 1.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  for (int k = 1; k <= r->ne; ++k) r->edges[k].flags &= 0x3F;
  // The short circuit keeps a piece that fails cntr_check out of the set.
  return cntr_check(r) && cntr_set_add(r, v->set) ? 1 : 0;
}

// clean is 1 even when a refusal returns 0, so the result has to be looked at first.
int body_check(ENT_HEADER* b, ENT_HEADER** out, int* clean) {
  *clean = 1;
  *out = nullptr;
  if (!b || b->type != OT_BREP) {
    msg_show(kMsgFailed, nullptr, 0);
    return 0;
  }
  if (ent_data_as<BREP_DATA>(b)->open != 0) {
    msg_show(kMsgOpen, nullptr, 0);
    return 0;
  }
  int result = 0;
  {
    BoolRun run(BOOL_OP_UNION);
    if (!run.active()) {
      msg_show(13004, "body_check", 0);
      return 0;
    }
    body_check_state.idle = 0;
    // Exceptions stop here so that idle goes back to 1 and the caller sees an ordinary failure.
    try {
      result = run_check(run, b, out, clean);
    } catch (...) {
      result = 0;
    }
    body_check_state.idle = 1;
  }
  if (result == 0) msg_show(kMsgFailed, nullptr, 0);
  if (result == -1) result = 0;  // the repair's own message is shown
  return result;
}
