/*
 * Runs two interactive commands that turn entered points into a spline or a mesh surface.
 * cmd_spline loops on its first-point prompt: keywords change the kept settings or branch to
 * conversion, continuation or editing, while a point starts a record that goes through point entry
 * into a scene object. cmd_mesh fills a grid row by row, redraws a preview after each point and
 * hands the grid to the surface builder. Both open an undo step before the first prompt, and their
 * end lambdas cancel it for any result but 3, so the step must be committed before 3 is returned.
 */
#include "commands/modelling/spline_mesh_commands.h"

#include <cstdio>
#include <string>
#include <utility>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_edit.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/path_joints.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/mesh_surface.h"
#include "geom/surface/surf_record.h"
#include "input/drawq.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/editors/spl_edit.h"
#include "ui/editors/spl_pick.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

SPLINE_MESH_SETTINGS spline_mesh_settings;

namespace {

constexpr std::int32_t kSplineCmd = 1003, kMeshCmd = 1012;
constexpr std::int32_t kKwContinue = 17504, kKwConvert = 17340, kKwDegree = 17316, kKwThrough = 17469,
                       kKwControl = 17470, kKwEdit = 17200, kKwFinish = 17002, kKwBack = 17007;
constexpr int kSmFirstPoint = 15748, kSmDegree = 15749, kSmConvert = 15819, kSmContinue = 16060;
constexpr int kSmMsg = 13001, kSmNoMemory = 13012, kSmDegreeRange = 5986;
constexpr int kSmRows = 16340, kSmCols = 16341, kSmPointText = 5084, kSmEarly = 5085, kSmTooFew = 5086,
              kSmSizeSmall = 5087;
// sm_mesh_preview draws into this slot and mesh_preview_clear empties it, so both must use the
// same one.
constexpr int kSmPreviewSlot = 1;

// The plane and one-chain marks of a new curve, computed afresh.
void sm_mark_curve(ENT_HEADER* e) {
  // Both outputs are null because the call is made for the CURVE_FLAT mark in flags2, which the
  // next test reads; it has to come first.
  obj_plane_get(e, nullptr, nullptr);
  if ((e->flags2 & CURVE_FLAT) && cntr_from_curves(e, nullptr) == 1)
    e->flags2 = static_cast<std::uint16_t>(e->flags2 | CURVE_SIMPLE);
}

void sm_marks_clear() {
  for (std::int32_t id : {kKwContinue, kKwConvert, kKwDegree, kKwThrough, kKwControl, kKwEdit})
    keyword_set_checked(id, 0);
}

// The bounds are exclusive, so the whole degrees 2 to 9 pass, while 1 and 10 bring the message and
// a 0 that refuses the answer.
int sm_degree_check(double v) {
  if (v > 1 && v < 10) return 1;
  msg_show(kSmMsg, txt_res_field(kSmDegreeRange, 0), 0);
  return 0;
}

// The Spline object of a finished record in the scene, in the open step;
// outside continuation its ends become the last curve's ends (its end the near one).
int sm_spline_to_scene(SPLINE* s, bool continuation) {
  SPLINE_DATA data{};
  if (!spline_to_object_data(s, &data)) return 0;
  ENT_HEADER* e = ent_create_in_scene(OT_SPLINE, &data);
  // When the creation fails, nothing has taken over the arrays in data, so they are freed here;
  // after a success they are left alone.
  if (!e) {
    spline_data_free(&data);
    return 0;
  }
  if (s->flags & SPL_CLOSED) e->flags2 |= CURVE_CLOSED;
  sm_mark_curve(e);
  // A continuation is skipped because sm_continue has already set and swapped the pair itself.
  if (!continuation) path_end_pair_set(OT_SPLINE, ent_data(e), 0);
  // The object has to be noted while the step is open, since the commit closes it.
  undo_note_added(e);
  undo_commit_step();
  obj_store_output(e);
  return 1;
}

// The point loop from a record holding its first point (and tangent).
int sm_enter(SPLINE* s, bool continuation) {
  // Results 2 and 3 end the entry with a curve to keep, provided it has more points than its
  // degree: degree 3 needs at least 4. A rational record is measured by its control points, any
  // other by its fit points. Too few points give 0, and any other result is passed on unchanged.
  const int r = spl_enter_points(s);
  int result = r;
  if ((r == 2 || r == 3) && s->degree < (s->flags & SPL_RATIONAL ? s->ctrl_count : s->fit_count))
    result = sm_spline_to_scene(s, continuation) ? 3 : 0;
  else if (r == 2 || r == 3)
    result = 0;
  return result;
}

int sm_record(SPLINE* s) {
  const SPLINE_MESH_SETTINGS& k = spline_mesh_settings;
  // What an earlier edit left in the preview state must not reach this spline.
  spline_preview_reset(&spl_edit_state, s);
  // Point mode 0x100 makes the record rational, and sm_enter and sm_continue later test that flag
  // to know whether the points are control points.
  if (spline_init(k.degree, k.point_mode & 0x100 ? SPL_RATIONAL : 0, s, 35)) return 1;
  msg_show(kSmNoMemory, nullptr, 0);
  return 0;
}

// One picked object of the types; 3 with it.
int sm_pick(int prompt, std::initializer_list<int> types, ENT_HEADER** out) {
  // The request is shared by all picks, so it is reset before the types are added; otherwise types
  // allowed earlier could still be accepted.
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, types);
  int type = 0, picked = 0;
  ENT_HEADER* object = nullptr;
  const int r = inp_pick_object(0, txt_load(prompt), nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked);
  *out = object;
  // A label answer without an object becomes 0, so callers that see REQ_LABEL can use the object
  // without a null test.
  return r == REQ_LABEL && !object ? 0 : r;
}

// A picked Line, Arc or Circle as a new Spline.
int sm_convert() {
  ENT_HEADER* curve = nullptr;
  const int r = sm_pick(kSmConvert, {OT_LINE, OT_ARC, OT_CIRCLE}, &curve);
  if (r != REQ_LABEL) return r;
  obj_unhighlight_redraw(curve);
  std::vector<ENT_HEADER*> made;
  if (!curves_to_splines(&curve, 1, &made)) return 0;
  ENT_HEADER* e = made.front();
  const auto* d = ent_data_as<SPLINE_DATA>(e);
  // The marks are dropped first because sm_mark_curve only adds CURVE_SIMPLE and would let an
  // outdated one stand.
  e->flags2 &= static_cast<std::uint16_t>(~(CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE));
  D_POINT ends[2], dirs[2];
  // A spline without the closed mark still counts as closed when its two ends coincide within
  // geo_tolerance.
  const bool ends_meet = get_geo_endpoints_and_vectors(OT_SPLINE, d, ends, dirs) &&
                         vec3_equal_tol(&ends[0], &ends[1], geo_tolerance);
  if ((d->kind & SPL_DATA_CLOSED) || ends_meet) e->flags2 |= CURVE_CLOSED;
  sm_mark_curve(e);
  obj_set_modified(e);
  obj_add_to_scene(e);
  undo_note_added(e);
  undo_commit_step();
  obj_store_output(e);
  return 3;
}

// Continues from the end of a picked curve nearer the pick, along its tangent.
int sm_continue() {
  ENT_HEADER* curve = nullptr;
  int r = sm_pick(kSmContinue, {OT_LINE, OT_ARC, OT_SPLINE}, &curve);
  if (r != REQ_LABEL) return r == REQ_DONE ? REQ_DONE : 0;
  obj_unhighlight_redraw(curve);
  D_POINT ends[2], dirs[2];
  if (!get_geo_endpoints_and_vectors(curve->type, ent_data(curve), ends, dirs)) return 0;
  // The end nearer the pick becomes the last curve's near end; its guide
  // point lies beyond it along the curve's tangent.
  const D_POINT near = inp_point_state.last_point;
  // For a line from (0,0,0) to (10,0,0) picked at (3,0,0), the distances are 3 and 7, so it
  // continues from the start. The test is strict, so a pick equally far from both takes the second
  // end.
  const bool from_start = vec3_distance(&near, &ends[0]) < vec3_distance(&near, &ends[1]);
  if (!path_end_pair_set(curve->type, ent_data(curve), from_start ? 1 : 0)) return 0;
  const D_POINT first = path_end_pair.near_end;
  D_POINT t;
  // The vector from the near end to its guide point, so it leads out of the picked curve. With the
  // end at (10,0,0) and the guide at (11,0,0), t is (1,0,0).
  vec3_sub(&path_end_pair.near_guide, &path_end_pair.near_end, &t);
  SPLINE s{};
  if (!sm_record(&s)) return 0;
  bool ok = nurbs_append_point(&s, &first, 0) != 0;
  // The starting direction is fixed in one of two ways: with control points, by a second one at
  // first + t; with fit points, by a tangent set on point 0.
  if (ok && (s.flags & SPL_RATIONAL)) {
    D_POINT second;
    vec3_add(&first, &t, &second);
    ok = nurbs_append_point(&s, &second, 1) != 0;
  } else if (ok) {
    ok = spline_set_tangent(&s, 0, &t) != 0;
  }
  inp_set_last_point(&first);
  // The end continued from becomes the far one. sm_spline_to_scene leaves the pair alone for a
  // continuation, and cmd_spline puts the saved pair back if no curve results.
  std::swap(path_end_pair.near_end, path_end_pair.far_end);
  std::swap(path_end_pair.near_guide, path_end_pair.far_guide);
  r = ok ? sm_enter(&s, true) : 0;
  spline_free(&s);
  return r;
}

}  // namespace

// The Through, Control and Degree keywords change the settings and ask again; every other answer
// leaves the loop.
int cmd_spline() {
  static const std::int32_t options[] = {kKwContinue, kKwConvert, kKwDegree, kKwThrough, kKwControl, kKwEdit,
                                         IDLIST_END};
  SPLINE_MESH_SETTINGS& k = spline_mesh_settings;
  sm_marks_clear();
  undo_begin_step(kSplineCmd);
  // The last curve's ends come back whenever the command does not end with a curve.
  const PATH_END_PAIR saved_ends = path_end_pair;
  const auto end = [&saved_ends](int r) {
    sm_marks_clear();
    // The record the preview drew was the command's own.
    spl_edit_state.rec = nullptr;
    // A result of 3 means the step is already committed. Otherwise the step is dropped and the end
    // pair restored, since sm_continue may have changed it before failing.
    if (r != 3) {
      undo_cancel_step();
      path_end_pair = saved_ends;
    }
    return r;
  };
  for (;;) {
    // Set again on each pass, because the keyword just answered may have switched the point mode.
    keyword_set_checked(kKwThrough, (k.point_mode & 0x100) ? 0 : 1);
    keyword_set_checked(kKwControl, (k.point_mode & 0x100) ? 1 : 0);
    const int r = inp_get_point(0, 1, options, options, txt_load(kSmFirstPoint), nullptr);
    if (r == REQ_LABEL || r == REQ_EMPTY) {
      // An empty answer starts the spline at the last point.
      const D_POINT p = r == REQ_LABEL ? D_POINT{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}
                                       : inp_point_state.last_point;
      SPLINE s{};
      if (!sm_record(&s)) return end(0);
      int entered = nurbs_append_point(&s, &p, 0) ? 1 : 0;
      if (entered) {
        inp_set_last_point(&p);
        entered = sm_enter(&s, false);
      }
      spline_free(&s);
      return end(entered);
    }
    if (r != REQ_KEYWORD) return end(r == REQ_DONE ? REQ_DONE : 0);
    switch (inp_answer.chosen_id) {
      case kKwThrough: k.point_mode = 0; break;
      case kKwControl: k.point_mode = 0x100; break;
      case kKwDegree: {
        // The prompt works on a copy, so a cancelled question leaves the kept degree as it was.
        std::int16_t degree = k.degree;
        const int d = req_ask_short_simple(0, &degree, txt_load(kSmDegree), &sm_degree_check);
        if (d == REQ_LABEL) k.degree = degree;
        break;
      }
      case kKwEdit:
        // This branch does its own clean-up instead of calling end, because the step must be
        // closed and the end pair restored before the editor runs.
        sm_marks_clear();
        undo_cancel_step();
        path_end_pair = saved_ends;
        return spl_pick_and_edit();
      case kKwConvert: return end(sm_convert());
      case kKwContinue: return end(sm_continue());
      default: return end(0);
    }
  }
}

void spline_preview_reset(SPL_EDIT_STATE* slot, SPLINE* s) {
  *s = SPLINE{};
  *slot = SPL_EDIT_STATE{};
  // These fields are set after the slot is emptied, which would wipe them.
  slot->rec = s;
  slot->sel[4] = 0;
  slot->sel[5] = -1;
  slot->sel[6] = 0;
}

int mesh_grid_neighbours(const std::vector<D_POINT>& grid, int cols, int i, int j, int only_neighbours,
                         D_POINT* out) {
  // With cols 3 and five points held, point (1,1) has index 4; above it is index 0*3+1 = 1 and to
  // its left 1*3+0 = 3, so with only_neighbours the count is 2. The first point then gives 0 as
  // well, having no neighbours. Without only_neighbours, out needs room for three points.
  int n = 0;
  const auto at = [&](int r, int c, D_POINT* p) {
    const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
    if (k >= grid.size()) return false;
    *p = grid[k];
    return true;
  };
  if (!only_neighbours && !at(i, j, &out[n++])) return 0;
  if (i > 0 && !at(i - 1, j, &out[n++])) return 0;
  if (j > 0 && !at(i, j - 1, &out[n++])) return 0;
  return n;
}

void mesh_preview_clear(int* drawn) {
  // The flag makes repeated calls harmless, which the end lambda of cmd_mesh relies on.
  if (!*drawn) return;
  drawq_clear(kSmPreviewSlot);
  *drawn = 0;
}

namespace {

int sm_size_check(double v) {
  // The smallest size accepted is 2, as a single row or column of points spans no surface.
  if (v > 1) return 1;
  msg_show(kSmMsg, txt_load(kSmSizeSmall), 0);
  return 0;
}

// The preview of the grid up to point (i, j): a segment from each point to its neighbours.
void sm_mesh_preview(const std::vector<D_POINT>& grid, int cols, int* drawn) {
  mesh_preview_clear(drawn);
  // Each point is joined only to the one above and the one to the left, so no segment is drawn
  // twice: five points in rows of 3 give five segments.
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const int i = static_cast<int>(k) / cols, j = static_cast<int>(k) % cols;
    D_POINT around[3];
    const int n = mesh_grid_neighbours(grid, cols, i, j, 1, around);
    for (int m = 0; m < n; ++m) inp_rubber_segment(kSmPreviewSlot, &grid[k], &around[m]);
    *drawn = 1;
  }
}

}  // namespace

int cmd_mesh() {
  SPLINE_MESH_SETTINGS& k = spline_mesh_settings;
  // Kept for Back: once the first point is taken away, the last point returns to what it was
  // before the command.
  const D_POINT last = inp_point_state.last_point;
  int drawn = 0;
  undo_begin_step(kMeshCmd);
  const auto end = [&](int r) {
    mesh_preview_clear(&drawn);
    if (r != 3) undo_cancel_step();
    return r;
  };
  int rows = k.mesh_rows, cols = k.mesh_cols;
  int r = req_ask_int(0, nullptr, nullptr, &rows, txt_load(kSmRows), &sm_size_check, 0, nullptr);
  if (r != REQ_LABEL) return end(r);
  r = req_ask_int(0, nullptr, nullptr, &cols, txt_load(kSmCols), &sm_size_check, 0, nullptr);
  if (r != REQ_LABEL) return end(r);
  // Stored only after both questions are answered, so a cancel at the second keeps the old size.
  k.mesh_rows = rows;
  k.mesh_cols = cols;
  std::vector<D_POINT> grid;
  // Widened before multiplying, so that large sizes do not overflow an int.
  const std::size_t total = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  while (grid.size() < total) {
    // The number of points held gives the place of the next one: with cols 4 and nine points, i is
    // 2 and j is 1, and the prompt shows 3,2.
    const int i = static_cast<int>(grid.size()) / cols, j = static_cast<int>(grid.size()) % cols;
    // Finish has its positive id from the third row on and Back once a point is held. The pop_back
    // below needs a grid that is not empty.
    const std::int32_t list[] = {i >= 2 ? kKwFinish : -kKwFinish, grid.empty() ? -kKwBack : kKwBack, IDLIST_END};
    char label[64];
    std::snprintf(label, sizeof label, "%d,%d)", i + 1, j + 1);
    const std::string prompt = std::string(txt_load(kSmPointText)) + label;
    r = inp_get_point(0, 1, list, list, prompt.c_str(), nullptr);
    if (r == REQ_LABEL) {
      grid.push_back({inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]});
      inp_set_last_point(&grid.back());
      sm_mesh_preview(grid, cols, &drawn);
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwBack) {
      grid.pop_back();
      if (grid.empty()) {
        inp_point_state.last_point = last;
        mesh_preview_clear(&drawn);
      } else {
        inp_set_last_point(&grid.back());
        sm_mesh_preview(grid, cols, &drawn);
      }
      continue;
    }
    if (r == REQ_DONE || r == REQ_EMPTY || (r == REQ_KEYWORD && inp_answer.chosen_id == kKwFinish)) {
      // i counts the complete rows, and fewer than two cannot form a surface, so the command ends
      // here.
      if (i < 2) {
        msg_show(kSmMsg, txt_load(kSmTooFew), 0);
        return end(REQ_DONE);
      }
      // Points of an unfinished row are dropped: nine points with cols 4 become 2 rows and 8
      // points.
      rows = i;
      grid.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
      char size[64];
      std::snprintf(size, sizeof size, "%dx%d", rows, cols);
      msg_show(kSmMsg, (std::string(txt_load(kSmEarly)) + size).c_str(), 1);
      break;
    }
    return end(r);
  }
  // The builder gets exactly rows * cols points, row after row, whether the grid was filled or
  // finished early.
  ENT_HEADER* body = mesh_surface_build(grid.data(), rows, cols);
  if (!body) return end(0);
  mesh_preview_clear(&drawn);
  obj_set_modified(body);
  obj_add_to_scene(body);
  undo_note_added(body);
  undo_commit_step();
  obj_store_output(body);
  return end(3);
}

void spline_mesh_commands_set_handlers() {
  // The same numbers name the undo steps the two commands open.
  cmd_set_handler(kSplineCmd, &cmd_spline);
  cmd_set_handler(kMeshCmd, &cmd_mesh);
}
