#include "geom/model/brep_boolean.h"

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"

namespace {

constexpr int kBoolTextBadArguments = 5028;
constexpr int kBoolTextSectionOfNeither = 5029;
constexpr int kBoolTextOpenBody = 5005;
constexpr int kBoolTextPanelOperand = 5030;
constexpr int kBoolTextNoResult = 5032;
// Room in the 16-bit id range for the pieces a run may add.
constexpr long kBoolIdMargin = 64;

void refuse(int text) { msg_show(13001, txt_load(text), 0); }

void no_result() {
  if (solid_state.bool_report) msg_show(13001, txt_load(kBoolTextNoResult), 1);
}

struct PieceVisit {
  CNTR_SET* set;
  int shift;
};

// Each piece of a body, moved into the scene, into the run's set; B's ids
// and the ids its links name are shifted clear of A's. A mirrored body
// carries ENT2_REVERSED, and the walk hands its pieces over turned back
// already: turning them here by the placement as well would undo that.
int bool_piece_visit(ENT_HEADER*, OMOD_WALK* walk) {
  auto* v = reinterpret_cast<PieceVisit*>(walk->user[0]);
  if (geo_user_break()) return 2;
  if (walk->type != OT_BREP) return 1;
  CNTR* r = solid_state.cntr_work;
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  r->type = CNTR_TYPE_FULL;
  if (!cntr_check(r)) return 0;
  if (v->shift) {
    r->id = static_cast<std::int16_t>(r->id + v->shift);
    for (int k = 1; k <= r->ne; ++k) {
      CNTR_SIDES& s = r->sides[k];
      if (s.face_a < 0) s.next_a = static_cast<std::int16_t>(s.next_a + v->shift);
      if (s.face_b < 0) s.next_b = static_cast<std::int16_t>(s.next_b + v->shift);
    }
  }
  return cntr_set_add(r, v->set) ? 1 : 0;
}

int load_operand(ENT_HEADER* body, CNTR_SET* set, int shift) {
  PieceVisit v{set, shift};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &bool_piece_visit;
  w.user[0] = reinterpret_cast<std::intptr_t>(&v);
  return omod_walk_object(body, &w);
}

int append_copy(ENT_HEADER* object, ENT_LIST* list) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return 0;
  copy->flags &= ~0x0006u;
  lst_append(list, copy);
  return 1;
}

void scene_box(ENT_HEADER* body, D_POINT out[2]) {
  const auto* d = ent_data_as<BREP_DATA>(body);
  box_transform_bounds(&d->xform, &d->box[0], &d->box[1], &out[0], &out[1]);
}

int run_boolean(BoolRun& run, ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* list) {
  const auto* da = ent_data_as<BREP_DATA>(a);
  const auto* db = ent_data_as<BREP_DATA>(b);
  D_POINT box_a[2], box_b[2];
  scene_box(a, box_a);
  scene_box(b, box_b);
  run.set_tolerance(box_a, box_b);
  if (bbox_disjoint(box_a, box_b)) {
    switch (op) {
      case BOOL_OP_TEST: return 1;
      case BOOL_OP_UNION: return append_copy(a, list) && append_copy(b, list) ? 1 : 0;
      case BOOL_OP_DIFFERENCE: return append_copy(a, list);
      default: no_result(); return 1;
    }
  }
  // Ids: A's, B's shifted past them, and room for the pieces the run adds.
  const long ids_a = static_cast<long>(da->next_id) + 32767;
  const long ids_b = static_cast<long>(db->next_id) + 32767;
  if (ids_a < 0 || ids_b < 0 || ids_a + ids_b + kBoolIdMargin > 65534) {
    msg_show(13502, nullptr, 0);
    return 0;
  }
  run.install_hooks();
  if (!run.open_sets()) return 0;
  const int la = load_operand(a, run.set(1), 0);
  const int lb = la == 1 ? load_operand(b, run.set(2), static_cast<int>(ids_a)) : la;
  // A broken test has no answer: 2 would read as "touching".
  const int broken = op == BOOL_OP_TEST ? 0 : 2;
  if (la == 2 || lb == 2) {
    msg_show(13003, nullptr, 0);
    return broken;
  }
  if (la != 1 || lb != 1) return 0;
  // The section lines come from the piece records themselves; the other
  // operations cut the faces read flat out of them.
  if (op != BOOL_OP_SECTION && !run.load_bodies()) return 0;
  run.body(1).closed = da->open != 1;
  run.body(2).closed = db->open != 1;
  const int cut = op == BOOL_OP_SECTION ? run.section_by_pieces() : run.cut_and_classify();
  if (cut == 2) {
    msg_show(13003, nullptr, 0);
    return broken;
  }
  if (cut != 1) return 0;
  if (op == BOOL_OP_TEST) return run.test_result();
  if (op == BOOL_OP_SECTION) {
    if (run.section().empty()) {
      no_result();
      return 1;
    }
    ENT_LIST lines;
    lst_init(&lines);
    for (const BOOL_SEG& s : run.section()) {
      ENT_HEADER* e = obj_alloc(OT_LINE);
      if (!e) {
        obj_destroy_list(&lines);
        return 0;
      }
      *ent_data_as<LINE_DATA>(e) = LINE_DATA{s.p0, s.p1};
      omod_inherit_attrs(a, e);
      lst_append(&lines, e);
    }
    ENT_HEADER* group = omod_group_take(&lines);
    if (!group) {
      obj_destroy_list(&lines);
      return 0;
    }
    lst_append(list, group);
    return 1;
  }
  ENT_HEADER* last = list->last;
  // Numbered from the bottom of the range as every other body is.
  const int made = run.collect_result(list, -CNTR_COUNT_MAX);
  if (made < 0) return 0;
  if (made == 0) no_result();
  for (ENT_HEADER* e = last; ; ) {
    ENT_HEADER* n = nullptr;
    if (e)
      lst_next(e, &n);
    else
      n = list->first;
    if (!n) break;
    omod_inherit_attrs(a, n);
    attr_share(a, n);
    e = n;
  }
  return 1;
}

}  // namespace

int brep_boolean(ENT_HEADER* a, ENT_HEADER* b, int op, ENT_LIST* list) {
  if (a && a->type == OT_PANEL) {
    refuse(kBoolTextPanelOperand);
    return 0;
  }
  if (!a || !b || !list || op < 0 || op > BOOL_OP_TEST || a->type != OT_BREP || b->type != OT_BREP) {
    refuse(kBoolTextBadArguments);
    return 0;
  }
  const auto* da = ent_data_as<BREP_DATA>(a);
  const auto* db = ent_data_as<BREP_DATA>(b);
  if (op == BOOL_OP_SECTION && (da->open == 2 || db->open == 2)) {
    refuse(kBoolTextSectionOfNeither);
    return 0;
  }
  if (op == BOOL_OP_UNION && da->open != 0) {
    refuse(kBoolTextOpenBody);
    return 0;
  }
  ENT_HEADER* last = list->last;
  int result = 0;
  {
    BoolRun run(op);
    if (!run.active()) {
      msg_show(13004, "brep_boolean", 0);
      return 0;
    }
    try {
      result = run_boolean(run, a, b, op, list);
    } catch (...) {
      msg_show(13004, "brep_boolean", 0);
      result = 0;
    }
  }
  // A failed or broken run hands back nothing.
  if (op != BOOL_OP_TEST && result != 1) omod_destroy_after(list, last);
  return result;
}
