/*
 * Trims and breaks picked lines, arcs and circles, working on detached geometry copies until the
 * new shape is known. A run opens one undo step, picks an object, reads it into a TbElem, works
 * out the pieces and hands them to TbRun::replace, which swaps the object for new ones. Trimming
 * narrows a portion around the pick point at the crossings, then keeps either that portion or its
 * remainder. TbRun counts the replacements, and its finish or abandon closes the step. The
 * selection request is global, so the pick types are set again before each pick.
 */
#include "commands/construct/trim_break.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curve_split.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/nearest.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "geom/kernel/vp2.h"
#include "geom/model/o_seams.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

std::int32_t trim_mode = 17115;

namespace {

constexpr std::int32_t kTbTrim = 42, kTbBreak = 41;
constexpr std::int32_t kTbCut = 17115, kTbKeep = 17116, kTbAll = 17117, kTbTwoPoints = 17109, kTbSelected = 17010,
                       kTbDone = 17002, kTbTakeBack = 17007;
constexpr int kTbPromptCut = 16042, kTbPromptKeep = 16043, kTbPromptBetween = 16044, kTbPromptEdges = 16045,
              kTbPromptPoint1 = 16046, kTbPromptBreak = 16048, kTbPromptBreakAt = 16049, kTbPromptBreakAll = 16050;
constexpr int kTbMsgOff = 13159, kTbMsgSame = 13160, kTbMsgNoSplit = 13162, kTbMsgBrokenAll = 13163;
// Marks in flags2 of a replaced object: whether one or two pieces took its place. An object
// removed without pieces carries neither.
constexpr std::uint16_t kTbOnePiece = 0x400, kTbTwoPieces = 0x800;

// The kind beside it in TbElem tells which member is live. All members start at the same address,
// so &d can go to the curve functions together with the kind.
union TbData {
  D_POINT point;
  LINE_DATA line;
  CIRCLE_DATA circle;
  ARC_DATA arc;
};

struct TbElem {
  int kind = 0;
  TbData d{};
};

// The 0 for other kinds is what makes tb_read refuse them.
int tb_size(int kind) {
  switch (kind) {
    case GEO_KIND_POINT: return sizeof(D_POINT);
    case GEO_KIND_LINE: return sizeof(LINE_DATA);
    case GEO_KIND_CIRCLE: return sizeof(CIRCLE_DATA);
    case GEO_KIND_ARC: return sizeof(ARC_DATA);
    default: return 0;
  }
}

bool tb_read(ENT_HEADER* e, TbElem* out) {
  const int n = tb_size(e->type);
  if (!n) return false;
  out->kind = e->type;
  // The smaller kinds fill only part of the union; the rest stays zero instead of undefined.
  std::memset(&out->d, 0, sizeof out->d);
  std::memcpy(&out->d, ent_data(e), static_cast<std::size_t>(n));
  return true;
}

bool tb_on(const TbElem& el, const D_POINT& p) {
  // A point is no curve to lie on, so the coordinates are compared within the tolerance.
  if (el.kind == GEO_KIND_POINT) return vec3_equal_tol(&el.d.point, &p, geo_tolerance) != 0;
  return elem_point_on(0, &p, el.kind, &el.d, 1) != 0;
}

// 2 pieces, 1 for a circle opened there, 0 when p is at an end.
int tb_split(const TbElem& el, const D_POINT& p, TbElem* a, TbElem* b) {
  if (el.kind == GEO_KIND_POINT) return 0;
  return curve_split_at(&p, el.kind, &el.d, &a->d, &a->kind, &b->d, &b->kind);
}

// Only for a line or an arc: a circle has no ends. A circle's portion has become an arc by the
// time it gets here, because its first cut opens it.
D_POINT tb_end(const TbElem& el, int which) {
  if (el.kind == GEO_KIND_LINE) return which ? el.d.line.end : el.d.line.start;
  return which ? el.d.arc.end : el.d.arc.start;
}

// Narrows the portion at the crossing c to the piece holding the pick point q.
void tb_narrow(TbElem* portion, const D_POINT& q, const D_POINT& c, bool* cut) {
  if (!tb_on(*portion, c)) return;
  if (portion->kind == GEO_KIND_CIRCLE) {
    // The circle and the arc share the union's memory, so the arc is built outside it and copied
    // in afterwards. It still covers the full turn, from c round to c; a second crossing is needed
    // to shorten it.
    ARC_DATA opened;
    circle_open_at(&c, &portion->d.circle, &opened);
    portion->kind = GEO_KIND_ARC;
    portion->d.arc = opened;
    *cut = true;
    return;
  }
  TbElem a, b;
  // Anything but 2 means c is at an end of the portion, which leaves nothing to cut off.
  if (tb_split(*portion, c, &a, &b) != 2) return;
  *portion = tb_on(a, q) ? a : b;
  *cut = true;
}

// The parts of the object outside the portion: 0, 1 or 2 pieces.
std::vector<TbElem> tb_remainder(const TbElem& object, const TbElem& portion) {
  std::vector<TbElem> out;
  const D_POINT s = tb_end(portion, 0), e = tb_end(portion, 1);
  TbElem a, b;
  if (object.kind == GEO_KIND_CIRCLE) {
    // Opened at the portion's end, the circle runs from e round to e, and the part before s is the
    // complement. For a portion from 0 to 90 degrees that is 90 to 360. When a single crossing
    // only opened the circle, s and e coincide, there is no split and nothing remains.
    TbElem from_end;
    from_end.kind = GEO_KIND_ARC;
    circle_open_at(&e, &object.d.circle, &from_end.d.arc);
    if (tb_split(from_end, s, &a, &b) == 2) out.push_back(a);
    return out;
  }
  if (tb_split(object, s, &a, &b) == 2) out.push_back(a);
  if (tb_split(object, e, &a, &b) == 2) out.push_back(b);
  return out;
}

// The point of the object nearest to where it was picked (a typed object: to the last point).
D_POINT tb_pick_point(const TbElem& el, int picked) {
  D_POINT ref = inp_point_state.last_point;
  if (picked && views_state.view_current) {
    double x = 0, y = 0;
    // The pick is kept in device coordinates: it goes to the view plane first, with depth 0, and
    // from there to the model.
    vp2_device_to_world(&views_state.view_current->proj.window, sel_state.sel_pick_at[0], sel_state.sel_pick_at[1],
                        &x, &y);
    const D_POINT v = {x, y, 0};
    view_view_to_world(&v, &ref);
  }
  D_POINT out = ref;
  // Without a nearest point the reference itself serves as the pick.
  if (!elem_nearest_point(el.kind, &el.d, &ref, &out)) out = ref;
  return out;
}

// The state of one trim, reached by the walk's visitor through user[0]. The pointers refer to
// locals of tb_trim_one, so the visitor narrows the caller's portion in place.
struct TbEdgeWalk {
  TbElem* portion;
  const D_POINT* pick;
  bool* cut;
};

int tb_edge_visit(ENT_HEADER* part, OMOD_WALK* walk) {
  if (walk->flag_word & (0x80 | 0x100)) return 3;
  TbElem edge;
  if (!tb_read(part, &edge)) return 1;
  // The part's coordinates are local to what it is nested in, so the copy is brought into the
  // portion's space before the two are intersected. The object itself is not touched.
  if (walk->transform) {
    if (edge.kind == GEO_KIND_POINT) {
      const D_POINT p = edge.d.point;
      mat4_xform_point(walk->transform, &p, &edge.d.point);
    } else if (edge.kind == GEO_KIND_LINE) {
      const LINE_DATA l = edge.d.line;
      mat4_xform_point(walk->transform, &l.start, &edge.d.line.start);
      mat4_xform_point(walk->transform, &l.end, &edge.d.line.end);
    } else if (!arc_record_transform(&edge.d.circle, walk->transform, edge.kind)) {
      // A circle or arc that cannot take the transform is no edge; the result is the same as after
      // an ordinary visit.
      return 1;
    }
  }
  auto* w = reinterpret_cast<TbEdgeWalk*>(walk->user[0]);
  D_POINT at[2];
  std::int16_t count = 0;
  // The portion as narrowed so far is intersected, not the whole object. Two places in the array
  // are enough, since two different lines, arcs or circles cross at most twice.
  if (!geo_intersect_pair(w->portion->kind, &w->portion->d, 1, edge.kind, &edge.d, 1, at, &count)) return 1;
  for (int i = 0; i < count; ++i) tb_narrow(w->portion, *w->pick, at[i], w->cut);
  return 1;
}

void tb_walk_edge(ENT_HEADER* edge, TbEdgeWalk* state) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(state);
  walk.element = &tb_edge_visit;
  omod_walk_object(edge, &walk);
}

// Holds the last point from its construction and gives it back in the destructor, which covers the
// early returns as well.
struct LastPointKeep {
  D_POINT kept = inp_point_state.last_point;
  ~LastPointKeep() { inp_set_last_point(&kept); }
};

// The run of one command: its replacement count and its undo step.
struct TbRun {
  // Replacements standing in the open step. It decides between commit and cancel and whether Done
  // and Take back are offered.
  int n = 0;
  bool edges_selected = false;

  void drop_edges() const {
    if (!edges_selected) return;
    sel_unhighlight_all();
    sel_empty();
  }
  int finish() const {
    drop_edges();
    // Also reached when all replacements were taken back, so no empty step is committed.
    if (!n) {
      undo_cancel_step();
      return REQ_DONE;
    }
    undo_commit_step();
    return REQ_LABEL;
  }
  // Gives up the whole step, with the replacements made before the failure or the cancel.
  int abandon() const {
    drop_edges();
    undo_cancel_step();
    return REQ_BREAK;
  }
  // Needs n > 0; the callers test it.
  void take_back() {
    undo_take_back_last();
    --n;
  }
  // O leaves the scene and the pieces take its place; 0 when a piece could not be made.
  bool replace(ENT_HEADER* object, const std::vector<TbElem>& pieces, bool select_pieces) {
    // Read before the deletion. The pieces of a selected cutting edge join the selection, so they
    // go on cutting the next objects.
    const bool selected = (object->flags2 & ENT2_SELECTED) != 0;
    // Both marks are cleared first, so one left by an earlier replacement cannot stand beside the
    // new one.
    object->flags2 &= static_cast<std::uint16_t>(~(kTbOnePiece | kTbTwoPieces));
    if (pieces.size() == 1) object->flags2 |= kTbOnePiece;
    if (pieces.size() == 2) object->flags2 |= kTbTwoPieces;
    obj_erase(object);
    if (!obj_delete_from_scene(object)) return false;
    ++n;
    for (const TbElem& p : pieces) {
      // The deleted object still serves as the pattern for its pieces, so it must stay readable
      // after it has left the scene.
      ENT_HEADER* e = ent_create_like(object, p.kind, &p.d);
      if (!e) return false;
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      undo_note_added(e);
      if (selected && select_pieces) sel_list_put(e);
      obj_draw_tree(e, 0);
    }
    return true;
  }
};

void tb_pick_types() {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC, OT_CIRCLE});
  // Points are not in the list because they cannot be cut.
  sel_req.root_finder = &obj_top_level_only;
}

// Asks two points on the object; 3 with the portion between them.
int tb_two_points(ENT_HEADER* object, const TbElem& whole, const D_POINT& pick, TbElem* portion) {
  D_POINT p[2];
  obj_highlight(object);
  for (int i = 0; i < 2;) {
    // Raised and lowered around the prompt alone, before the result is looked at, so no way out
    // leaves it raised.
    mac_block_counter(1);
    // The two prompts have consecutive ids, 16046 and 16047.
    const int r = inp_get_point(0, 0, nullptr, nullptr, txt_load(kTbPromptPoint1 + i), nullptr);
    mac_block_counter(0);
    if (r != REQ_LABEL) {
      obj_unhighlight_redraw(object);
      return r;
    }
    const D_POINT at = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    int message = 0;
    if (!tb_on(whole, at))
      message = kTbMsgOff;
    else if (i == 1 && vec3_equal_tol(&at, &p[0], geo_tolerance))
      message = kTbMsgSame;
    if (message) {
      msg_show(message, nullptr, 0);
      if (!cmd_check_break()) {
        obj_unhighlight_redraw(object);
        return REQ_BREAK;
      }
      continue;
    }
    // Only an accepted point moves on to the next; a refused one is asked again with the same
    // index.
    p[i++] = at;
  }
  obj_unhighlight_redraw(object);
  *portion = whole;
  if (whole.kind == GEO_KIND_CIRCLE) {
    // Two points divide a circle into two arcs and neither is "between" them, so the pick decides.
    // The first call opens the circle, the second keeps the arc with the pick.
    bool cut = false;
    tb_narrow(portion, pick, p[0], &cut);
    tb_narrow(portion, pick, p[1], &cut);
    return REQ_LABEL;
  }
  // A line or arc: the part between the points whatever the pick.
  TbElem a, b;
  if (tb_split(*portion, p[0], &a, &b) == 2) *portion = tb_on(a, p[1]) ? a : b;
  if (tb_split(*portion, p[1], &a, &b) == 2) *portion = tb_on(a, p[0]) ? a : b;
  return REQ_LABEL;
}

// Trims one object: 3 done (or nothing to do), 0 the command is to end.
int tb_trim_one(TbRun* run, ENT_HEADER* object, int picked, std::int32_t edge_mode, int* stop) {
  TbElem whole;
  if (!tb_read(object, &whole)) return REQ_LABEL;
  const D_POINT pick = tb_pick_point(whole, picked);
  TbElem portion = whole;
  bool cut = false;
  if (edge_mode == kTbTwoPoints) {
    const int r = tb_two_points(object, whole, pick, &portion);
    // Ending at a point prompt keeps the earlier replacements; another result gives them up.
    if (r == REQ_DONE) {
      *stop = run->finish();
      return 0;
    }
    if (r != REQ_LABEL) {
      *stop = run->abandon();
      return 0;
    }
    // Two accepted points count as a cut even when they are the object's own ends.
    cut = true;
  } else {
    TbEdgeWalk state{&portion, &pick, &cut};
    // The selection is chained through links[1], the scene through links[0]. The object is left
    // out, as it must not be its own edge.
    if (edge_mode == kTbSelected) {
      for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next)
        if (e != object) tb_walk_edge(e, &state);
    } else {
      for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
        if (e != object) tb_walk_edge(e, &state);
    }
  }
  std::vector<TbElem> pieces;
  // Without a crossing the two modes differ: cutting leaves the list empty, so the whole object
  // goes, while keeping leaves the object as it is.
  if (trim_mode == kTbCut) {
    if (cut) pieces = tb_remainder(whole, portion);
  } else {
    if (!cut) return REQ_LABEL;
    pieces.push_back(portion);
  }
  if (!run->replace(object, pieces, true)) {
    *stop = run->abandon();
    return 0;
  }
  return REQ_LABEL;
}

int tb_break_all(TbRun* run) {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_POINT, OT_LINE, OT_ARC, OT_CIRCLE});
  const int r = sel_select_objects_simple(0, nullptr, txt_load(kTbPromptBreakAll));
  if (r != REQ_LABEL) {
    undo_cancel_step();
    return r;
  }
  // The selection is emptied and filled again below, so the objects and their geometry are copied
  // out first. Points are taken too: they break others but are not split.
  std::vector<ENT_HEADER*> chosen;
  std::vector<TbElem> geometry;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    TbElem g;
    if (!tb_read(e, &g)) continue;
    chosen.push_back(e);
    geometry.push_back(g);
  }
  // Pieces are split again until no other chosen object crosses them inside.
  std::vector<std::vector<TbElem>> pieces(chosen.size());
  for (std::size_t s = 0; s < chosen.size(); ++s) {
    std::vector<TbElem> work = {geometry[s]};
    for (std::size_t k = 0; k < work.size();) {
      bool split = false;
      for (std::size_t q = 0; q < chosen.size() && !split && work[k].kind != GEO_KIND_POINT; ++q) {
        if (q == s) continue;
        D_POINT at[2];
        std::int16_t count = 0;
        if (!geo_intersect_pair(work[k].kind, &work[k].d, 1, geometry[q].kind, &geometry[q].d, 1, at, &count))
          continue;
        for (int i = 0; i < count && !split; ++i) {
          TbElem a, b;
          const int made = tb_split(work[k], at[i], &a, &b);
          if (made == 2) {
            work[k] = a;
            work.insert(work.begin() + static_cast<std::ptrdiff_t>(k) + 1, b);
            split = true;
          } else if (made == 1 && work[k].kind == GEO_KIND_CIRCLE) {
            // The first crossing only opens the circle; the arc is tested again and splits at the
            // next one.
            work[k] = a;
            split = true;
          }
        }
      }
      if (!split) ++k;
    }
    pieces[s] = work;
  }
  sel_unhighlight_all();
  sel_empty();
  for (std::size_t s = 0; s < chosen.size(); ++s) {
    // One piece of the same kind means no change, and the object returns to the selection. A
    // circle that was merely opened is now an arc and is replaced.
    if (pieces[s].size() == 1 && pieces[s][0].kind == geometry[s].kind) {
      sel_list_put(chosen[s]);
      obj_redraw_in_color(chosen[s], OBJ_CODE_OWN_COLOUR);
      continue;
    }
    ENT_HEADER* object = chosen[s];
    obj_erase(object);
    if (!obj_delete_from_scene(object)) {
      // An object that cannot be deleted stays whole and selected; its pieces are dropped.
      sel_list_put(object);
      continue;
    }
    ++run->n;
    for (const TbElem& p : pieces[s]) {
      ENT_HEADER* e = ent_create_like(object, p.kind, &p.d);
      if (!e) {
        sel_empty();
        undo_cancel_step();
        return REQ_BREAK;
      }
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      undo_note_added(e);
      sel_list_put(e);
      obj_draw_tree(e, 0);
    }
  }
  // The number covers everything selected now: the new pieces and the objects left unbroken.
  msg_show_number(kTbMsgBrokenAll, scene_state.scene_selection.count);
  undo_commit_step();
  return REQ_LABEL;
}

}  // namespace

int cmd_trim() {
  LastPointKeep kept;
  undo_begin_step(kTbTrim);
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_POINT, OT_LINE, OT_ARC, OT_CIRCLE});
  // The edges are only read, so the filter is off for them. It is on just during the pick of the
  // object that will be replaced.
  sel_set_protected_layer_filter(0);
  static const std::int32_t first_keys[] = {kTbAll, kTbTwoPoints, IDLIST_END};
  int r = sel_select_objects_simple(0, first_keys, txt_load(kTbPromptEdges));
  std::int32_t edge_mode = kTbSelected;
  // The keyword's id is itself the edge mode, 17117 or 17109.
  if (r == REQ_KEYWORD) {
    edge_mode = inp_answer.chosen_id;
  } else if (r != REQ_LABEL) {
    undo_cancel_step();
    return r;
  }
  TbRun run;
  run.edges_selected = edge_mode == kTbSelected;
  for (;;) {
    tb_pick_types();
    const std::int32_t other = trim_mode == kTbCut ? kTbKeep : kTbCut;
    // An id is negated while its option does not apply: before the first replacement Done is
    // -17002 and Take back -17007.
    const std::int32_t options[] = {run.n ? kTbDone : -kTbDone, other, run.n ? kTbTakeBack : -kTbTakeBack,
                                    IDLIST_END};
    const std::int32_t keys[] = {kTbDone, kTbKeep, kTbCut, kTbTakeBack, IDLIST_END};
    const int prompt = edge_mode == kTbTwoPoints ? kTbPromptBetween : trim_mode == kTbCut ? kTbPromptCut : kTbPromptKeep;
    sel_set_protected_layer_filter(1);
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const std::string text = txt_load(prompt);
    r = inp_pick_object(0, text.c_str(), options, keys, 0, 0, nullptr, &type, &object, &picked);
    sel_set_protected_layer_filter(0);
    if (r == REQ_DONE) return run.finish();
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kTbDone) return run.finish();
      // The mode is global, so the choice also holds for the next trim command.
      if (id == kTbKeep || id == kTbCut) trim_mode = id;
      if (id == kTbTakeBack && run.n > 0) run.take_back();
      continue;
    }
    if (r != REQ_LABEL || !object) return run.abandon();
    int stop = 0;
    if (!tb_trim_one(&run, object, picked, edge_mode, &stop)) return stop;
  }
}

int cmd_break() {
  LastPointKeep kept;
  undo_begin_step(kTbBreak);
  TbRun run;
  for (;;) {
    tb_pick_types();
    const std::int32_t list[] = {run.n ? kTbDone : -kTbDone, run.n ? -kTbAll : kTbAll,
                                 run.n ? kTbTakeBack : -kTbTakeBack, IDLIST_END};
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const std::string text = txt_load(kTbPromptBreak);
    int r = inp_pick_object(0, text.c_str(), list, list, 0, PICK_HIGHLIGHT, nullptr, &type, &object, &picked);
    if (r == REQ_DONE) return run.finish();
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kTbDone) return run.finish();
      // Only before the first replacement, because tb_break_all closes the undo step itself.
      if (id == kTbAll && !run.n) return tb_break_all(&run);
      if (id == kTbTakeBack && run.n > 0) run.take_back();
      continue;
    }
    if (r != REQ_LABEL || !object) return run.abandon();
    // An object that could not be deleted would get its pieces beside it.
    if (model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(object, 0)) {
      obj_unhighlight_redraw(object);
      msg_show(12678, nullptr, 0);
      continue;
    }
    TbElem whole;
    if (!tb_read(object, &whole)) continue;
    std::vector<TbElem> pieces;
    for (;;) {
      mac_block_counter(1);
      r = inp_get_point(0, 0, nullptr, nullptr, txt_load(kTbPromptBreakAt), nullptr);
      mac_block_counter(0);
      if (r == REQ_DONE) {
        obj_unhighlight_redraw(object);
        return run.finish();
      }
      if (r != REQ_LABEL) {
        obj_unhighlight_redraw(object);
        return run.abandon();
      }
      const D_POINT at = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      TbElem a, b;
      int message = kTbMsgOff;
      if (tb_on(whole, at)) {
        // 2 gives both parts, 1 the arc of an opened circle, and 0 means an end of the object,
        // where there is nothing to break.
        const int made = tb_split(whole, at, &a, &b);
        message = made ? 0 : kTbMsgNoSplit;
        if (made >= 1) pieces.push_back(a);
        if (made == 2) pieces.push_back(b);
      }
      if (!message) break;
      msg_show(message, nullptr, 0);
      if (!cmd_check_break()) {
        obj_unhighlight_redraw(object);
        return run.abandon();
      }
    }
    obj_unhighlight_redraw(object);
    // Cleared before replace reads flags2, so the object no longer counts as selected there.
    object->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
    if (!run.replace(object, pieces, false)) return run.abandon();
  }
}

void trim_break_set_handlers() {
  cmd_set_handler(kTbTrim, &cmd_trim);
  cmd_set_handler(kTbBreak, &cmd_break);
}
