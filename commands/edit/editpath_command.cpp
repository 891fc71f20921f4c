/*
 * Copies the lines and arcs of one picked path into a flat list, edits that list through nested
 * prompts and leaves the scene alone until the user finishes. cmd_editpath collects the list and
 * the path's plane, ep_main and ep_vertex_edits run the menus, and the edits change elements and
 * set the modified flag. Piece boundaries live in the elements as PATHED_STARTS and PATHED_ENDS
 * bits, from which ep_finish builds the new paths. An edit must keep an element's end points and
 * its curve data in step, because later steps read both.
 */
#include "commands/edit/editpath_command.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/curve_split.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_elems.h"
#include "geom/model/path_joints.h"
#include "input/anchors.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/path_vertex_prompt.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

std::int16_t editpath_arc_mode = 0;

namespace {

constexpr std::int32_t kEditpath = 1066;
enum : std::int32_t {
  kKwDone = 17002, kKwAll = 17003, kKwByCoord = 17211, kKwReverse1 = 17263, kKwReverse2 = 17433,
  kKwFillet = 17324, kKwArc1 = 17323, kKwArc2 = 17438, kKwMove = 17337, kKwBreak = 17338, kKwInsert = 17379,
  kKwArcsToLines = 17339, kKwChord = 17377, kKwTwoLines = 17378,
};

// State of one run, shared by the menus and the edits. The elements lie in the space the placement
// matrix maps into, which is why ep_member applies the inverse. The list is freed explicitly by
// the end lambda of cmd_editpath, so a way out that bypasses it would skip that.
struct EditRun {
  ENT_HEADER* path = nullptr;
  MAT4 matrix{}, inverse{};
  bool closed = false;
  D_POINT normal{0, 0, 1};  // the path plane's
  int reversed = 0;
  int modified = 0;
  BARR list{};
};

PATH_ELEM* ep_at(BARR* list, std::int32_t i) { return static_cast<PATH_ELEM*>(barr_at(list, i)); }

bool ep_is_keyword(std::int32_t id, std::initializer_list<std::int32_t> ids) {
  for (std::int32_t k : ids)
    if (k == id) return true;
  return false;
}

// The elements keep their order and end points; the change is in the normal and in a flag that
// ep_finish turns into ENT2_REVERSED_PATH. Flipping the normal also swaps the way round in which
// ep_arc_vertex draws its arc. Two reversals cancel in the flag, yet modified stays 1, so the path
// is still replaced.
void ep_reverse(EditRun& run) {
  vec3_negate(&run.normal, &run.normal);
  run.reversed = !run.reversed;
  run.modified = 1;
}

// The corner at a vertex: A ends there, B starts there (-1 none).
void ep_corner(const EditRun& run, std::int32_t vertex, std::int32_t* a, std::int32_t* b) {
  // Vertices count from 1 to n + 1, elements from 0. With n = 4, vertex 3 gives a = 1 and b = 2.
  // On an open path vertex 1 gives -1 and 0, and vertex 5 gives 3 and -1; on a closed path both
  // give 3 and 0, the same corner.
  const std::int32_t n = run.list.count;
  *a = vertex - 2;
  *b = vertex - 1;
  if (vertex == 1) *a = run.closed ? n - 1 : -1;
  if (vertex == n + 1) {
    *b = run.closed ? 0 : -1;
    *a = n - 1;
  }
  if (*b >= n) *b = run.closed ? 0 : -1;
}

// One fillet at the vertex; 1 made, 0 refused (message shown), -code the prompt's end.
int ep_fillet_vertex(EditRun& run, std::int32_t vertex) {
  std::int32_t a, b;
  ep_corner(run, vertex, &a, &b);
  // The end vertex of an open path has a single neighbour, so there is no corner to round.
  if (a < 0 || b < 0) {
    msg_show(12655, nullptr, 0);
    return 0;
  }
  for (;;) {
    double r = pathed_prompt_state.last_radius;
    const int asked = pathed_ask_corner_radius(ep_at(&run.list, a), ep_at(&run.list, b), &r, 0);
    if (asked != REQ_LABEL) return -asked;
    pathed_prompt_state.last_radius = r;
    // pathed_fillet takes both indices by address, so each try starts from fresh copies of the
    // corner's own. The radius is remembered before the try, so after a refusal the next prompt
    // starts from the value just entered.
    std::int32_t ia = a, ib = b;
    PATHED_FILLET f;
    const int code = pathed_fillet(&run.list, &ia, r, &ib, &f);
    if (code == 0) {
      pathed_fillet_apply(&run.list, ia, ib, &f);
      run.modified = 1;
      return 1;
    }
    msg_show_number(12657, code);
    if (cmd_check_break()) return 0;
  }
}

int ep_fillet_all(EditRun& run) {
  double r = pathed_prompt_state.last_radius;
  std::int32_t count = run.list.count;
  const int result = pathed_fillet_all(&r, &run.modified, &run.list, &count, run.closed ? PATHED_PATH_CLOSED : 0);
  pathed_prompt_state.last_radius = r;
  return result;
}

// Where the circle about the vertex crosses element e (bounded), the
// crossing nearer to the vertex; false when it does not.
bool ep_cross(const PATH_ELEM* e, const CIRCLE_DATA* circle, D_POINT* out) {
  D_POINT found[2];
  std::int16_t n = 0;
  if (!geo_intersect_pair(3, circle, 0, e->kind, &e->data, 1, found, &n) || n < 1) return false;
  *out = found[0];
  if (n > 1 && vec3_distance(&found[1], &circle->centre) < vec3_distance(&found[0], &circle->centre)) *out = found[1];
  return true;
}

// The corner at the vertex cut by an arc about it; 1 made, 0 refused, -code the prompt's end.
int ep_arc_vertex(EditRun& run, std::int32_t vertex) {
  std::int32_t a0, b0;
  ep_corner(run, vertex, &a0, &b0);
  if (a0 < 0 || b0 < 0) {
    msg_show(12655, nullptr, 0);
    return 0;
  }
  const D_POINT v = ep_at(&run.list, b0)->p0;
  const std::int32_t n = run.list.count;
  for (;;) {
    double r = pathed_prompt_state.last_radius;
    const int asked = pathed_ask_corner_radius(ep_at(&run.list, a0), ep_at(&run.list, b0), &r, 1);
    if (asked != REQ_LABEL) return -asked;
    pathed_prompt_state.last_radius = r;
    const CIRCLE_DATA circle{std::fabs(r), run.normal, v};
    // B forward and A backward until each meets the circle.
    std::int32_t b = b0, a = a0;
    D_POINT pb{}, pa{};
    bool found_b = false, found_a = false;
    // At most n elements are tried, and the index moves on only while a try remains. On an open
    // path a wrapped index means the end was passed, so the scan gives up: with n = 4 and vertex
    // 3, B tries 2 and 3 and stops on reaching 0, while A tries 1 and 0 and stops on reaching 3.
    for (std::int32_t k = 0; k < n && !found_b; ++k) {
      if (ep_cross(ep_at(&run.list, b), &circle, &pb)) found_b = true;
      else if (k + 1 < n) b = (b + 1) % n;
      if (!run.closed && b == 0 && k + 1 < n && !found_b) break;
    }
    for (std::int32_t k = 0; k < n && !found_a; ++k) {
      if (ep_cross(ep_at(&run.list, a), &circle, &pa)) found_a = true;
      else if (k + 1 < n) a = (a + n - 1) % n;
      if (!run.closed && a == n - 1 && k + 1 < n && !found_a) break;
    }
    // Both scans ending on the same element is refused too: one record cannot become both the
    // trimmed A and the trimmed B.
    if (!found_a || !found_b || a == b) {
      msg_show(12659, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    // Trimming works on copies, so the list is untouched until pathed_fillet_apply receives the
    // complete result.
    PATH_ELEM ea = *ep_at(&run.list, a), eb = *ep_at(&run.list, b);
    ARC_DATA arc{};
    arc.radius = std::fabs(r);
    arc.normal = run.normal;
    arc.centre = v;
    arc.start = pa;
    arc.end = pb;
    arc_update_end_angle(&arc);
    // The arc must run in the negative sense about the normal. A sweep of pi/2 becomes -3 pi/2:
    // the same two ends, joined the other way round the vertex.
    if (arc.sweep > geo_angle_tolerance) arc.sweep -= 2 * GEO_PI;
    PATHED_FILLET f{};
    f.arc = arc;
    f.a = ea;
    f.b = eb;
    // If A is cut at its own start, or B at its own end, nothing of that element would be left.
    f.a_vanishes = vec3_equal_tol(&pa, &ea.p0, geo_tolerance);
    f.b_vanishes = vec3_equal_tol(&pb, &eb.p1, geo_tolerance);
    pathed_trim_elem(&f.a, pa, true);
    pathed_trim_elem(&f.b, pb, false);
    pathed_fillet_apply(&run.list, a, b, &f);
    run.modified = 1;
    return 1;
  }
}

// A vertex where two lines meet moved; 1 moved, 0 refused, -code the prompt's end.
int ep_move_vertex(EditRun& run, std::int32_t vertex) {
  std::int32_t a, b;
  ep_corner(run, vertex, &a, &b);
  PATH_ELEM* ea = a >= 0 ? ep_at(&run.list, a) : nullptr;
  PATH_ELEM* eb = b >= 0 ? ep_at(&run.list, b) : nullptr;
  // A line can follow a moved end by changing one point, whereas an arc would need a new centre or
  // radius. A missing neighbour passes this test, so the end vertex of an open path can be moved
  // although it cannot be filleted.
  if ((ea && ea->kind != OT_LINE) || (eb && eb->kind != OT_LINE)) {
    msg_show(12664, nullptr, 0);
    return 0;
  }
  // Rubber lines from the far ends of both lines, one at an end vertex.
  view_slot_set(0, ea ? &ea->p0 : &eb->p1);
  if (ea && eb) view_slot_set(1, &eb->p1);
  const int r =
      inp_get_point(0, 0, nullptr, nullptr, txt_load(15775), ea && eb ? &pathed_corner_rubber_cb : &rubber_cb_line);
  if (r != REQ_LABEL && r != REQ_EMPTY) return -r;
  const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  // The point goes into both the record's end and its line data: ep_member builds lines from p0
  // and p1, while the crossing and point-on tests read the data.
  if (ea) {
    ea->p1 = at;
    ea->data.line.end = at;
  }
  if (eb) {
    eb->p0 = at;
    eb->data.line.start = at;
  }
  run.modified = 1;
  return 1;
}

// Break (insert 0) or insert a vertex at points the user gives; the code
// that ended the prompt.
int ep_break_or_insert(EditRun& run, bool insert) {
  static const std::int32_t options[] = {kKwDone, IDLIST_END};
  for (;;) {
    pathed_preview(&run.list, run.list.count, 0, run.reversed);
    const int r = inp_get_point(0, 1, options, options, txt_load(insert ? 15891 : 15792), nullptr);
    if (r != REQ_LABEL) return r;
    const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // The first element touching the point wins, so a vertex shared by elements 1 and 2 is
    // normally found as the end of element 1.
    std::int32_t i = -1;
    for (std::int32_t k = 0; k < run.list.count && i < 0; ++k) {
      const PATH_ELEM* e = ep_at(&run.list, k);
      if (vec3_equal_tol(&at, &e->p0, geo_tolerance) || vec3_equal_tol(&at, &e->p1, geo_tolerance) ||
          elem_point_on(0, &at, e->kind, &e->data, 1))
        i = k;
    }
    if (i < 0) {
      msg_show(13159, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    PATH_ELEM* e = ep_at(&run.list, i);
    const std::int32_t n = run.list.count;
    const bool at_start = vec3_equal_tol(&at, &e->p0, geo_tolerance);
    const bool at_end = vec3_equal_tol(&at, &e->p1, geo_tolerance);
    // Inserting at an existing vertex would create an element of no length, so it is refused. A
    // break there needs no split, just marks on the two neighbours.
    if ((at_start || at_end) && insert) {
      msg_show(12709, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    // The start of element 0 has no element before it in the list; on a closed path its neighbour
    // is the last one, which must end there.
    if (at_start && i == 0) {
      e->flags |= PATHED_STARTS;
      if (run.closed) ep_at(&run.list, n - 1)->flags |= PATHED_ENDS;
    } else if (at_start || at_end) {
      // Element k ends at the break and k + 1 starts there. With n = 4, a break at the end of
      // element 1 marks 1 as ending and 2 as starting; for k = 3 a closed path wraps to element 0,
      // and an open one has nothing more to mark.
      const std::int32_t k = at_start ? i - 1 : i;
      ep_at(&run.list, k)->flags |= PATHED_ENDS;
      if (k + 1 < n)
        ep_at(&run.list, k + 1)->flags |= PATHED_STARTS;
      else if (run.closed)
        ep_at(&run.list, 0)->flags |= PATHED_STARTS;
    } else {
      // Copying the record hands the second half the same colour, layer and other attributes. The
      // separate whole is needed because the split writes its first half into e->data, which would
      // otherwise also be its input.
      PATH_ELEM second = *e;
      const PATH_ELEM whole = *e;
      int k1 = 0, k2 = 0;
      if (curve_split_at(&at, whole.kind, &whole.data, &e->data, &k1, &second.data, &k2) != 2) {
        msg_show(13162, nullptr, 0);
        return REQ_BREAK;
      }
      e->p1 = at;
      second.p0 = at;
      second.source = e->source;
      // An inserted vertex keeps the halves joined, so the inner marks are cleared and those at
      // the outer ends survive.
      if (insert) {
        e->flags &= static_cast<std::uint16_t>(~PATHED_ENDS);
        second.flags &= static_cast<std::uint16_t>(~PATHED_STARTS);
      } else {
        // The second half's flags are worked out first, because the next statement overwrites
        // e->flags. An element with both marks becomes two elements with both marks, each a piece
        // of its own.
        second.flags = static_cast<std::uint16_t>((e->flags & PATHED_ENDS) | PATHED_STARTS);
        e->flags = static_cast<std::uint16_t>((e->flags & PATHED_STARTS) | PATHED_ENDS);
      }
      // Both halves must be complete by now: e points into the list's storage and should not be
      // used after an insertion.
      barr_insert_at(&run.list, i + 1, &second);
    }
    run.modified = 1;
  }
}

// A member made from a record, in the edited path's own coordinates.
ENT_HEADER* ep_member(const PATH_ELEM* e, const MAT4* inverse, ENT_HEADER* owner) {
  ENT_HEADER* m = obj_alloc(e->kind);
  if (!m) return nullptr;
  if (e->kind == OT_LINE) {
    auto* l = ent_data_as<LINE_DATA>(m);
    mat4_xform_point(inverse, &e->p0, &l->start);
    mat4_xform_point(inverse, &e->p1, &l->end);
  } else {
    ARC_DATA a = e->data.arc;
    // The new member is not linked to any path yet, so it is destroyed here; the paths already
    // begun are left to fail in ep_finish.
    if (!arc_record_transform(&a, inverse, 1)) {
      obj_destroy(m, nullptr);
      return nullptr;
    }
    *ent_data_as<ARC_DATA>(m) = a;
  }
  m->colour = e->colour;
  m->layer = e->layer;
  m->line_type = e->ltype;
  m->line_scale = e->width;
  m->line_width = e->extra_byte;
  m->flags2 = e->hflags;
  m->owner = owner;
  return m;
}

// The pieces of the list as new paths in the scene, the edited one deleted,
// all in the step; 3, or 0 with nothing changed.
int ep_finish(EditRun& run) {
  const std::int32_t n = run.list.count;
  // The walk starts at a marked element and wraps round. On a closed path of 4 broken between
  // elements 1 and 2, first is 2 and the order 2, 3, 0, 1 gives one open path; starting at 0 would
  // cut it in two. Without marks it starts at 0.
  std::int32_t first = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (ep_at(&run.list, i)->flags & PATHED_STARTS) {
      first = i;
      break;
    }
  std::vector<ENT_HEADER*> made;
  ENT_HEADER* current = nullptr;
  // A path enters made as soon as it is allocated, so this reaches a half-built one too. It may
  // not be called once the pieces are being added to the scene.
  const auto fail = [&] {
    for (ENT_HEADER* p : made) obj_destroy(p, nullptr);
    return 0;
  };
  for (std::int32_t k = 0; k < n; ++k) {
    const PATH_ELEM* e = ep_at(&run.list, (first + k) % n);
    if (!current) {
      current = obj_alloc(OT_PATH);
      if (!current) return fail();
      omod_inherit_attrs(run.path, current);
      mat4_identity(&ent_data_as<PATH_DATA>(current)->placement);
      made.push_back(current);
    }
    ENT_HEADER* m = ep_member(e, &run.inverse, current);
    if (!m) return fail();
    lst_append_in_slot(0, &ent_data_as<PATH_DATA>(current)->members, m);
    // The next element then opens a new path. A piece still open when the loop ends, as with an
    // unbroken closed path, is already in made.
    if (e->flags & PATHED_ENDS) current = nullptr;
  }
  for (ENT_HEADER* p : made) {
    auto* pd = ent_data_as<PATH_DATA>(p);
    pd->placement = run.matrix;
    // The box starts inside out so that the first extents replace both corners. It is measured on
    // the members, hence in the path's own coordinates.
    D_POINT box[2] = {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    for (ENT_HEADER* m = pd->members.first; m; m = m->links[0].next) {
      D_POINT lo, hi;
      if (obj_extents(m, &lo, &hi)) {
        box_extend(&lo, box);
        box_extend(&hi, box);
      }
    }
    pd->box[0] = box[0];
    pd->box[1] = box[1];
    p->flags2 = run.reversed ? ENT2_REVERSED_PATH : 0;
    if (!path_check_contour(p)) return fail();
  }
  // The old path is deleted only after each piece has been built and has passed its contour check;
  // after this line no step can return a failure.
  if (!obj_delete_from_scene(run.path)) return fail();
  for (ENT_HEADER* p : made) {
    obj_set_modified(p);
    obj_add_to_scene(p);
    undo_note_added(p);
  }
  if (!made.empty()) obj_store_output(made.front());
  undo_commit_step();
  return 3;
}

// The vertex edits in a mode; 2 finish, -1 back to the main menu, else the code.
int ep_vertex_edits(EditRun& run, int mode) {
  for (;;) {
    // One row per mode, with the keyword of the active mode negated. The fill-all keyword is
    // positive in the fillet row alone, and reversal in the arc row alone, where the normal
    // decides the arc's way round.
    static const std::int32_t keys[3][10] = {
        {kKwDone, -kKwFillet, kKwArc1, kKwArc2, kKwMove, kKwAll, -kKwReverse1, -kKwReverse2, kKwByCoord, IDLIST_END},
        {kKwDone, kKwFillet, -kKwArc1, -kKwArc2, kKwMove, -kKwAll, kKwReverse1, kKwReverse2, kKwByCoord, IDLIST_END},
        {kKwDone, kKwFillet, kKwArc1, kKwArc2, -kKwMove, -kKwAll, -kKwReverse1, -kKwReverse2, kKwByCoord, IDLIST_END},
    };
    static const std::int32_t opts[3][8] = {
        {kKwDone, -kKwFillet, kKwArc2, kKwMove, kKwAll, -kKwReverse2, kKwByCoord, IDLIST_END},
        {kKwDone, kKwFillet, -kKwArc2, kKwMove, -kKwAll, kKwReverse2, kKwByCoord, IDLIST_END},
        {kKwDone, kKwFillet, kKwArc2, -kKwMove, -kKwAll, -kKwReverse2, kKwByCoord, IDLIST_END},
    };
    static const int texts[3] = {15718, 15786, 15774};
    pathed_preview(&run.list, run.list.count, 1, run.reversed);
    const std::string prompt = std::string(txt_load(15880)) + " " + txt_load(texts[mode]);
    std::int32_t element = 0, vertex = 0;
    const int r = pathed_pick_vertex(&element, &run.list, run.list.count, keys[mode], opts[mode], prompt.c_str(),
                                     text_field_of(txt_load(5986), 4), &vertex);
    if (r == REQ_DONE || r == REQ_EMPTY) return REQ_DONE;
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kKwFillet) mode = 0;
      else if (id == kKwArc1 || id == kKwArc2) mode = 1;
      else if (id == kKwMove) mode = 2;
      else if (id == kKwReverse1 || id == kKwReverse2) ep_reverse(run);
      else if (id == kKwAll) {
        // A finished pass goes back to the main menu as -1. REQ_DONE from the radius prompt is
        // handed on and so finishes the command with the edits made so far.
        const int all = ep_fillet_all(run);
        return all == 3 ? -1 : all;
      } else {
        return -1;
      }
      continue;
    }
    if (r != REQ_LABEL) return r;
    int done = 0;
    if (mode == 0) {
      done = ep_fillet_vertex(run, vertex);
    } else if (mode == 2) {
      done = ep_move_vertex(run, vertex);
    } else {
      done = ep_arc_vertex(run, vertex);
    }
    // A negative value carries the code that ended the inner prompt and leaves this menu. Zero is
    // a refusal, after which another vertex can be picked unless the user has broken off.
    if (done < 0) return -done == REQ_DONE ? REQ_DONE : -done;
    if (!done && cmd_check_break()) return 0;
  }
}

// REQ_DONE is the one result that keeps the edits; with another code cmd_editpath discards them. A
// submenu answers -1 to come back to this loop.
int ep_main(EditRun& run) {
  static const std::int32_t keys[] = {kKwDone, kKwFillet, kKwArc1, kKwArc2, kKwMove, kKwBreak, kKwInsert,
                                      kKwArcsToLines, -kKwAll, kKwReverse1, kKwReverse2, IDLIST_END};
  static const std::int32_t opts[] = {kKwDone, kKwFillet, kKwArc2, kKwMove, kKwBreak, kKwInsert,
                                      kKwArcsToLines, -kKwAll, kKwReverse2, IDLIST_END};
  for (;;) {
    pathed_preview(&run.list, run.list.count, 1, run.reversed);
    req_reset();
    req_set_prompt(txt_load(15791));
    req_set_keyword_list(keys);
    req_set_option_list(opts);
    req_set_flags(3072);
    const int r = req_run();
    if (r == REQ_DONE || r == REQ_EMPTY) return REQ_DONE;
    if (r != REQ_KEYWORD) return r;
    const std::int32_t id = inp_answer.chosen_id;
    int next = -1;
    if (ep_is_keyword(id, {kKwReverse1, kKwReverse2})) {
      ep_reverse(run);
      continue;
    }
    if (id == kKwFillet) next = ep_vertex_edits(run, 0);
    else if (id == kKwArc1 || id == kKwArc2) next = ep_vertex_edits(run, 1);
    else if (id == kKwMove) next = ep_vertex_edits(run, 2);
    else if (id == kKwBreak) next = ep_break_or_insert(run, false);
    else if (id == kKwInsert) {
      next = ep_break_or_insert(run, true);
      // Ending an insertion returns to the menu, whereas the same answer while breaking runs on to
      // the end of the loop and finishes the command.
      if (next == REQ_DONE || next == REQ_EMPTY) next = -1;
    } else if (id == kKwArcsToLines) {
      next = pathed_arcs_to_lines(&run.modified, &run.list);
      if (next == 3) next = -1;
    } else {
      return 0;
    }
    if (next == -1) continue;
    if (next == REQ_EMPTY) next = REQ_DONE;
    return next;
  }
}

}  // namespace

int pathed_arcs_to_lines(int* modified, BARR* list) {
  for (;;) {
    // The lists are rebuilt on each round because the keyword of the current mode is negated, and
    // a keyword answer below can change that mode.
    const std::int32_t keys[] = {kKwDone, editpath_arc_mode == 1 ? -kKwChord : kKwChord,
                                 editpath_arc_mode == 0 ? -kKwTwoLines : kKwTwoLines, kKwByCoord, IDLIST_END};
    pathed_preview(list, list->count, 0, 0);
    std::int32_t element = 0, vertex = 0;
    const int r = pathed_pick_vertex(&element, list, list->count, keys, keys, txt_load(15793),
                                     text_field_of(txt_load(5986), 4), &vertex);
    if (r == REQ_DONE || r == REQ_EMPTY) return 3;
    if (r == REQ_KEYWORD && (inp_answer.chosen_id == kKwChord || inp_answer.chosen_id == kKwTwoLines)) {
      editpath_arc_mode = inp_answer.chosen_id == kKwChord ? 1 : 0;
      continue;
    }
    if (r != REQ_LABEL) return r;
    // The picked element counts from 1: a pick of 3 is index 2, and inserting at 3 below puts the
    // second line directly behind it.
    PATH_ELEM* e = static_cast<PATH_ELEM*>(barr_at(list, element - 1));
    if (e->kind != OT_ARC) {
      msg_show(13001, text_field_of(txt_load(5986), 3), 0);
      continue;
    }
    // The centre is read while the record still describes an arc; the two-line case needs it after
    // the kind has changed.
    const D_POINT centre = e->data.arc.centre;
    e->kind = OT_LINE;
    if (editpath_arc_mode == 1) {
      e->data.line = LINE_DATA{e->p0, e->p1};
    } else {
      // The copy is taken before e->p1 moves to the centre, so the second line still ends where
      // the arc did. Clearing the marks at the centre keeps both lines in one piece, with any
      // break at the arc's outer ends preserved.
      PATH_ELEM second = *e;
      second.p0 = centre;
      second.data.line = LINE_DATA{centre, e->p1};
      second.flags &= static_cast<std::uint16_t>(~PATHED_STARTS);
      e->p1 = centre;
      e->data.line = LINE_DATA{e->p0, centre};
      e->flags &= static_cast<std::uint16_t>(~PATHED_ENDS);
      barr_insert_at(list, element, &second);
    }
    *modified = 1;
  }
}

int cmd_editpath() {
  undo_begin_step(kEditpath);
  EditRun run;
  barr_init(&run.list, sizeof(PATH_ELEM));
  // Each return after barr_init goes through here. A result of 3 leaves the undo step alone
  // because ep_finish has already committed it; any other cancels the step begun above.
  const auto end = [&](int result) {
    pathed_preview_erase();
    barr_free(&run.list);
    if (result != 3) undo_cancel_step();
    return result;
  };
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_PATH);
  int type = 0, picked = 0;
  const std::string prompt = txt_load(15717);
  const int r = inp_pick_object(0, prompt.c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &run.path,
                                &picked);
  if (r != REQ_LABEL || !run.path || run.path->type != OT_PATH) return end(r == REQ_LABEL ? 0 : r);
  obj_unhighlight_redraw(run.path);
  run.matrix = ent_data_as<PATH_DATA>(run.path)->placement;
  // Without an inverse the edited elements could not be brought back into the path's own
  // coordinates, so the command ends before any prompt for edits.
  if (!mat4_invert(&run.matrix, &run.inverse)) return end(0);
  run.closed = (run.path->flags2 & ENT2_PATH_CLOSED) != 0;
  double plane[4], line[6];
  const int planar = obj_plane_get(run.path, plane, line);
  if (planar == 0) return end(0);
  // With any other nonzero answer the normal stays at its default of (0, 0, 1).
  if (planar == 1) run.normal = {plane[0], plane[1], plane[2]};
  const int collected = path_elem_collect(run.path, &run.list);
  if (collected == 2) msg_show(12698, nullptr, 0);
  if (collected != 1 || run.list.count == 0) return end(0);
  // An open path is bounded from the outset by its first and last elements. A closed one gets no
  // marks here, so it stays one piece until a break adds them.
  if (!run.closed) {
    ep_at(&run.list, 0)->flags |= PATHED_STARTS;
    ep_at(&run.list, run.list.count - 1)->flags |= PATHED_ENDS;
  }
  const int answer = ep_main(run);
  if (answer != REQ_DONE) return end(answer);
  if (!run.modified) return end(2);
  return end(ep_finish(run));
}

void editpath_set_handlers() { cmd_set_handler(kEditpath, &cmd_editpath); }

int pathed_fillet_all(double* radius, int* modified, BARR* list, std::int32_t* count, int path_flags) {
  // A single element has no corner, so the call succeeds without asking. This and the other early
  // returns leave *count as the caller set it.
  if (list->count < 2) return 3;
  const int asked = pathed_ask_corner_radius(ep_at(list, 0), ep_at(list, 1), radius, 0);
  if (asked == REQ_DONE) return REQ_DONE;
  if (asked == REQ_KEYWORD) return 3;
  if (asked != REQ_LABEL) {
    msg_show(12663, nullptr, 0);
    return 0;
  }
  const std::int32_t made = pathed_fillet_every(list, *radius, (path_flags & PATHED_PATH_CLOSED) != 0);
  // The flag is set but not cleared, so a pass that makes no fillet does not hide earlier edits.
  if (made) *modified = 1;
  *count = list->count;
  msg_show(12703, std::to_string(made).c_str(), 1);
  return 3;
}
