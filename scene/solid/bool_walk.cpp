/*
 * Runs a solid operation over an object tree through two walk handlers that share a stack of
 * result lists. The entering handler opens a list for each path or group and puts what comes out
 * of points, curves and bodies into the innermost one; the leaving handler pops that list and
 * rebuilds the container in the list around it. After a balanced walk the outermost list holds the
 * result, so the state has to be initialised before the walk and freed after it. Uniting an
 * operand set does without the walk and calls the driver on pairs of copies.
 */
#include "scene/solid/bool_walk.h"

#include <cstring>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/brep_classify.h"
#include "geom/model/curve_cut.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "scene/objops/objops.h"

BOOL_WALK_SEAMS bool_walk_seams{};

namespace {

constexpr int kTextPanelRefused = 5030;

// The slot holds the address of a state on the stack of bool_apply_to_object, so it is valid only
// while that call runs.
BOOL_STATE* state_of(OMOD_WALK* walk) { return reinterpret_cast<BOOL_STATE*>(walk->user[0]); }

// Moves the objects in order. Each is unlinked first because the lists run through links inside
// the objects themselves.
void take_all(ENT_LIST* from, ENT_LIST* to) {
  while (ENT_HEADER* e = from->first) {
    lst_remove(from, e);
    lst_append(to, e);
  }
}

// The innermost level taken out of the state (the caller owns its objects).
ENT_LIST pop_level(BOOL_STATE* s) {
  ENT_LIST out;
  lst_init(&out);
  if (s->levels.count <= 0) return out;
  // The list header is copied out before the truncation gives up its slot; the objects stay linked
  // to one another.
  out = *static_cast<ENT_LIST*>(barr_at(&s->levels, s->levels.count - 1));
  barr_truncate(&s->levels, s->levels.count - 1);
  return out;
}

// Reverses the orientation of every node of the tree that has one.
int reverse_tree(ENT_HEADER* object) {
  // A type without a reverse handler counts as 1, so its members are still visited. An answer of 3
  // ends the descent here with success, and 0 fails the whole tree.
  const auto fn = omod_handler<OmodReverseFn>(omod_method(object->type, omod_ops.omod_op_reverse));
  int r = fn ? fn(object) : 1;
  if (r == 0) return 0;
  if (r == 3) return 1;
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next)
      if (!reverse_tree(m)) return 0;
  return 1;
}

int enter_point(ENT_HEADER* object, OMOD_WALK* walk, BOOL_STATE* s) {
  if (s->operation != BOOL_INTERSECTION && s->operation != BOOL_DIFFERENCE) return 1;
  D_POINT p = *ent_data_as<D_POINT>(object);
  // The local copy is placed, so the source point keeps its own coordinates.
  if (walk->transform) mat4_xform_point(walk->transform, &p, &p);
  std::int32_t cls = 0;
  if (!brep_point_classify(&p, s->tool, &cls)) return 0;
  // The two tests are complements: a point of any class but outside goes to the intersection, an
  // outside one to the difference. No point lands in both or in neither.
  const bool keep = s->operation == BOOL_DIFFERENCE ? cls == BREP_POINT_OUTSIDE : cls != BREP_POINT_OUTSIDE;
  if (!keep) return 1;
  ENT_HEADER* e = obj_alloc(OT_POINT);
  if (!e) return 0;
  geo_apply_walk_attrs(walk, e);
  *ent_data_as<D_POINT>(e) = p;
  attr_share(object, e);
  lst_append(bool_state_level(s), e);
  return 1;
}

int enter_curve(ENT_HEADER* object, OMOD_WALK* walk, BOOL_STATE* s) {
  if (s->operation != BOOL_INTERSECTION && s->operation != BOOL_DIFFERENCE) return 3;
  // Pieces are gathered apart from the level, so a failure halfway destroys this curve's pieces
  // and leaves those of earlier members alone.
  ENT_LIST scratch;
  lst_init(&scratch);
  const int mode = s->operation == BOOL_INTERSECTION ? GEO_KEEP_INSIDE : GEO_KEEP_OUTSIDE;
  if (!geo_classify_and_copy_parts(object, s->tool, nullptr, mode, &scratch)) {
    obj_destroy_list(&scratch);
    return 0;
  }
  ENT_LIST* level = bool_state_level(s);
  // Order matters because leave_path compares a piece only with the one before it. Pieces p1, p2,
  // p3 along the curve's own direction enter the level as p3, p2, p1 when the member runs
  // reversed.
  if (walk->flag_word & ENT2_REVERSED_PATH) {
    // A member that runs reversed: its pieces in path order, each reversed.
    while (ENT_HEADER* e = scratch.last) {
      lst_remove(&scratch, e);
      e->flags2 |= ENT2_REVERSED_PATH;
      lst_append(level, e);
    }
  } else {
    take_all(&scratch, level);
  }
  return 1;
}

// Moves both operands by the inverse of the body's placement, runs the driver there, and moves
// each result back by the placement. A placement that cannot be inverted fails before either
// operand is touched.
int enter_body(ENT_HEADER* object, OMOD_WALK* walk, BOOL_STATE* s) {
  ENT_HEADER* tool = s->tool;
  auto* body = ent_data_as<BREP_DATA>(object);
  auto* tool_data = ent_data_as<BREP_DATA>(tool);
  const MAT4 m = walk->transform ? *walk->transform : body->xform;
  MAT4 inverse;
  if (!mat4_invert(&m, &inverse)) return 0;
  const bool mirror = (walk->flag_word & ENT2_REVERSED) != 0;
  // Both operands are put back exactly as they were, whatever the driver answers.
  const MAT4 body_xform = body->xform, tool_xform = tool_data->xform;
  const std::uint16_t body_flags = object->flags2, tool_flags = tool->flags2;
  auto restore = [&] {
    body->xform = body_xform;
    tool_data->xform = tool_xform;
    object->flags2 = body_flags;
    tool->flags2 = tool_flags;
  };
  // Turning both operands keeps their orientation relative to each other: the body runs unreversed
  // and the tool's bit is toggled instead. The results are turned back further down.
  if (mirror) {
    object->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED);
    tool->flags2 ^= ENT2_REVERSED;
  }
  // The flags are set above: the transform's own turning for a mirror is undone.
  const std::uint16_t object_flags = object->flags2, tool_now = tool->flags2;
  if (!obj_transform_tree(object, &inverse) || !obj_transform_tree(tool, &inverse)) {
    restore();
    return 0;
  }
  object->flags2 = object_flags;
  tool->flags2 = tool_now;
  ENT_LIST results;
  lst_init(&results);
  const int r = brep_boolean(object, tool, s->operation, &results);
  if (r == 1 && bool_walk_seams.bool_post_op_hook) bool_walk_seams.bool_post_op_hook(object, &results);
  // The hook has run while the operands were still moved. Writing the saved values back, rather
  // than transforming by m, leaves no rounding error, and it comes before the returns below so
  // that each of them finds the operands as they were.
  restore();
  if (r != 1) {
    obj_destroy_list(&results);
    return r;
  }
  ENT_LIST* level = bool_state_level(s);
  while (ENT_HEADER* e = results.first) {
    lst_remove(&results, e);
    // Placing by a mirror turns the result's flag already.
    if ((mirror != (mat4_is_mirror(&m) != 0) && !reverse_tree(e)) || !obj_transform_tree(e, &m)) {
      // This result is already unlinked, so destroying the list would not reach it. Results
      // appended earlier belong to the level and go when the state is freed.
      obj_destroy(e, nullptr);
      obj_destroy_list(&results);
      return 0;
    }
    lst_append(level, e);
  }
  return 1;
}

// The path's placement and box, its joints checked and its closed, flat and
// crossing flags set.
int finish_path(ENT_HEADER* path, const ENT_HEADER* source) {
  // Has to run again whenever the members change, since the box and the flags are derived from
  // them.
  auto* d = ent_data_as<PATH_DATA>(path);
  d->placement = ent_data_as<PATH_DATA>(source)->placement;
  return obj_extents(path, &d->box[0], &d->box[1]) && path_check_contour(path) ? 1 : 0;
}

void adopt(ENT_HEADER* path, ENT_HEADER* piece) {
  lst_append(&ent_data_as<PATH_DATA>(path)->members, piece);
  piece->owner = path;
}

// The pieces of a clipped path chained into new paths in the enclosing
// level; the pieces around a closed source's start joined into one path.
int leave_path(ENT_HEADER* source, OMOD_WALK* walk, BOOL_STATE* s) {
  // The pop comes first: only then is the innermost level the one around this path. From here on
  // the pieces belong to this function, and an early exit has to destroy them.
  ENT_LIST pieces = pop_level(s);
  ENT_LIST* enclosing = bool_state_level(s);
  ENT_LIST made;
  lst_init(&made);
  auto fail = [&] {
    obj_destroy_list(&pieces);
    obj_destroy_list(&made);
    return 0;
  };
  if (!enclosing) return fail();
  D_POINT source_start, source_end;
  // The source's ends are needed only when something is left; a path clipped away entirely
  // succeeds and adds nothing.
  if (pieces.first && !bool_piece_ends(source, &source_start, &source_end)) return fail();
  const bool closed = (source->flags2 & ENT2_PATH_CLOSED) != 0;
  ENT_HEADER* seam = nullptr;
  const double t = geo_tolerance;
  // Each round makes one path from a run of touching pieces. Pieces 0-1, 1-2 and 5-6 give two
  // paths: the first takes 0-1 and 1-2, and the gap between 2 and 5 starts the second.
  while (ENT_HEADER* first = pieces.first) {
    ENT_HEADER* path = obj_alloc(OT_PATH);
    if (!path) return fail();
    geo_apply_walk_attrs(walk, path);
    attr_share(source, path);
    // Cleared after the walk attributes are applied, so no flag bits from those remain;
    // finish_path then sets the contour bits for the new members.
    path->flags = 0;
    path->flags2 = 0;
    mat4_identity(&ent_data_as<PATH_DATA>(path)->placement);
    lst_append(&made, path);
    D_POINT start, end;
    if (!bool_piece_ends(first, &start, &end)) return fail();
    if (closed && !seam && vec3_equal_tol(&start, &source_start, t)) seam = path;
    lst_remove(&pieces, first);
    adopt(path, first);
    while (ENT_HEADER* next = pieces.first) {
      D_POINT ns, ne;
      if (!bool_piece_ends(next, &ns, &ne)) return fail();
      if (!vec3_equal_tol(&ns, &end, t)) break;
      lst_remove(&pieces, next);
      adopt(path, next);
      end = ne;
    }
    if (!finish_path(path, source)) return fail();
  }
  // A closed contour cut away between 1 and 3 leaves 0-1 and 3-0 as separate paths, though they
  // touch at the start point 0. The first path's members are moved behind the last one's, giving
  // 3-0-1. When the whole contour survived, seam and last are the same path and nothing is joined.
  ENT_HEADER* last = made.last;
  if (seam && last && last != seam) {
    D_POINT ls, le;
    if (!bool_piece_ends(last, &ls, &le)) return fail();
    if (vec3_equal_tol(&le, &source_start, t)) {
      ENT_LIST& from = ent_data_as<PATH_DATA>(seam)->members;
      while (ENT_HEADER* m = from.first) {
        lst_remove(&from, m);
        adopt(last, m);
      }
      // The path is empty by now, so destroying it takes no piece along.
      obj_destroy(seam, &made);
      // The members changed, and with them the box.
      if (!finish_path(last, source)) return fail();
    }
  }
  take_all(&made, enclosing);
  return 1;
}

int leave_group(ENT_HEADER* source, OMOD_WALK* walk, BOOL_STATE* s) {
  ENT_LIST pieces = pop_level(s);
  ENT_LIST* enclosing = bool_state_level(s);
  if (!enclosing) {
    obj_destroy_list(&pieces);
    return 0;
  }
  // A group with nothing left disappears, which counts as success.
  if (!pieces.first) return 1;
  ENT_HEADER* g = obj_make_group(&pieces);
  if (!g) {
    obj_destroy_list(&pieces);
    return 0;
  }
  // Only a newly made group takes over the source's placement, blob and attributes; any other
  // object goes up to the enclosing level as it is.
  if (g->type == OT_GROUP && g != source) {
    geo_apply_walk_attrs(walk, g);
    auto* d = ent_data_as<GROUP_DATA>(g);
    d->placement = ent_data_as<GROUP_DATA>(source)->placement;
    if (source->blob && !g->blob) g->blob = blob16_copy(source->blob);
    attr_share(source, g);
  }
  lst_append(enclosing, g);
  return 1;
}

}  // namespace

int bool_state_init(BOOL_STATE* state, ENT_HEADER* tool, std::int32_t operation) {
  state->tool = tool;
  state->operation = operation;
  std::memset(&state->levels, 0, sizeof state->levels);
  if (!barr_init(&state->levels, sizeof(ENT_LIST))) return 0;
  // This first level receives what the top object gives; without it the leaving handlers would
  // find no enclosing list and fail.
  ENT_LIST empty;
  lst_init(&empty);
  return barr_append(&state->levels, &empty);
}

void bool_state_free(BOOL_STATE* state) {
  for (std::int32_t i = 0; i < state->levels.count; ++i)
    obj_destroy_list(static_cast<ENT_LIST*>(barr_at(&state->levels, i)));
  barr_free(&state->levels);
}

// Fetch the pointer again after a level is opened or closed, as it then no longer names the
// innermost one.
ENT_LIST* bool_state_level(BOOL_STATE* state) {
  return state->levels.count > 0 ? static_cast<ENT_LIST*>(barr_at(&state->levels, state->levels.count - 1))
                                 : nullptr;
}

int bool_walk_enter(ENT_HEADER* object, OMOD_WALK* walk) {
  if (geo_user_break()) return 2;
  BOOL_STATE* s = state_of(walk);
  switch (walk->type) {
    case OT_POINT:
      return enter_point(object, walk, s);
    case OT_LINE:
    case OT_CIRCLE:
    case OT_ARC:
    case OT_SPLINE:
    case OT_FRAME:
      return enter_curve(object, walk, s);
    case OT_PANEL:
      // Panels are copied with their own data, which this walk cannot rebuild yet.
      msg_show(13001, txt_load(kTextPanelRefused), 0);
      return 0;
    case OT_PATH:
    // Each level opened here is closed by the leaving handler, so the containers named in the two
    // switches have to agree.
    case OT_GROUP: {
      ENT_LIST empty;
      lst_init(&empty);
      return barr_append(&s->levels, &empty) ? 1 : 0;
    }
    case OT_BREP:
      return enter_body(object, walk, s);
    // The copy takes the whole subtree, hence 3: walking on into the members would produce them
    // twice.
    default: {
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return 0;
      lst_append(bool_state_level(s), copy);
      return 3;
    }
  }
}

int bool_walk_leave(ENT_HEADER* object, OMOD_WALK* walk) {
  if (geo_user_break()) return 2;
  BOOL_STATE* s = state_of(walk);
  switch (walk->type) {
    case OT_PATH:
      return leave_path(object, walk, s);
    case OT_GROUP:
      return leave_group(object, walk, s);
    default:
      return 1;
  }
}

int bool_apply_to_object(ENT_HEADER* a, ENT_HEADER* b, std::int32_t operation, ENT_LIST* out) {
  // The switch is global, so its old value is put back on both ways out.
  const int report = solid_state.bool_report;
  solid_state.bool_report = 0;
  BOOL_STATE s;
  if (!bool_state_init(&s, b, operation)) {
    solid_state.bool_report = report;
    return 0;
  }
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &bool_walk_enter;
  w.post = &bool_walk_leave;
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  const int r = omod_walk_object(a, &w);
  // A failed or broken walk hands back nothing.
  if ((r == 1 || r == 3) && s.levels.count == 1) take_all(bool_state_level(&s), out);
  bool_state_free(&s);
  solid_state.bool_report = report;
  return r;
}

int bool_combine_set(ENT_LIST* set, ENT_LIST* out) {
  std::vector<ENT_HEADER*> work;
  auto drop_all = [&] {
    for (ENT_HEADER* e : work) obj_destroy(e, nullptr);
    return 0;
  };
  // The set is followed through slot 1, while the copies are later linked through slot 0.
  for (ENT_HEADER* e = set->first; e; e = e->links[1].next) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) return drop_all();
    copy->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
    work.push_back(copy);
  }
  // Each merge restarts the search, because a grown body may now reach one it missed before: if A
  // and B stay apart but A and C merge, the new body is tried against B again. A merge shortens
  // the array by one, so n bodies merge at most n - 1 times.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < work.size() && !merged; ++i) {
      if (work[i]->type != OT_BREP) continue;
      for (std::size_t j = i + 1; j < work.size() && !merged; ++j) {
        if (work[j]->type != OT_BREP) continue;
        ENT_LIST r;
        lst_init(&r);
        if (brep_boolean(work[i], work[j], BOOL_UNION, &r) != 1) {
          obj_destroy_list(&r);
          return drop_all();
        }
        // One resulting body means the pair merged. With any other count the results are dropped
        // and both operands stay in the array.
        if (r.count == 1) {
          obj_destroy(work[i], nullptr);
          obj_destroy(work[j], nullptr);
          work[i] = r.first;
          lst_remove(&r, r.first);
          // j is greater than i, so the erasure does not shift the merged body at i.
          work.erase(work.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        } else {
          obj_destroy_list(&r);
        }
      }
    }
  }
  for (ENT_HEADER* e : work) lst_append(out, e);
  return 1;
}
