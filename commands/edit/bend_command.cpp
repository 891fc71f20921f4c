/*
 * Bends selected objects round a circle fitted through three picked points. cmd_bend takes the
 * selection, the points and then the angle, asked for with the arc drawn live, and hands each
 * object to conv_walk. Results are held back until every object has converted, then join the scene
 * in one undo step. The preview callback receives only a mouse position, so the arc and its centre
 * reach it through bd_shown.
 */
#include "commands/edit/bend_command.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/arc_angle_prompt.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/sel_prompt.h"

// Starts at a quarter turn and is written only once the angle prompt is accepted, so a cancelled
// run leaves the default alone.
double bend_angle = GEO_PI / 2;

namespace {

constexpr std::int32_t kBend = 1079;

// Three points, each different from the ones before; 3 with them.
int bd_points(D_POINT p[3]) {
  static const int prompts[3] = {15594, 15595, 15691};
  for (int i = 0; i < 3; ++i) {
    for (;;) {
      const int r = inp_get_point(0, 0, nullptr, nullptr, txt_load(prompts[i]), nullptr);
      if (r != REQ_LABEL) return r;
      p[i] = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      bool same = false;
      // Tests only the points already taken: none for the first, p[0] and p[1] for the third.
      // Three distinct points on one line still pass here and are left to the circle fit.
      for (int k = 0; k < i; ++k) same = same || vec3_equal_tol(&p[i], &p[k], geo_tolerance);
      if (!same) break;
      msg_show(12582, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
    }
  }
  return REQ_LABEL;
}

// The arc the angle prompt shows: from the first point round the centre.
void bd_arc_setup(const ARC3_RECORD* three, ARC_RECORD* arc) {
  // Slot p[3] holds the centre, so the radius is its distance from p[0].
  arc_record_init(arc, vec3_distance(&three->p[3], &three->p[0]));
  arc->start = three->p[0];
  arc->angle = bend_angle;
}

// Borrowed pointers to locals of cmd_bend; they are cleared as soon as the prompt returns, and a
// null arc draws nothing.
struct BdShown {
  const ARC_RECORD* arc = nullptr;
  const D_POINT* centre = nullptr;
};
BdShown bd_shown;

int bd_arc_preview(int, int) {
  if (!bd_shown.arc) return 1;
  const double centre[3] = {bd_shown.centre->x, bd_shown.centre->y, bd_shown.centre->z};
  arc_preview_draw(bd_shown.arc, centre);
  return 1;
}

}  // namespace

int arc_preview_draw(const ARC_RECORD* arc, const double centre[3]) {
  const int n = arc_preview_segments(arc->angle);
  const double step = arc->angle / n, c = std::cos(step), s = std::sin(step);
  double x = arc->start.x - centre[0], y = arc->start.y - centre[1];
  D_POINT prev = arc->start;
  for (int i = 0; i < n; ++i) {
    // Both new coordinates need the old x and y, so neither may be overwritten first. From (10, 0)
    // about the origin, a quarter turn in two segments gives (7.07, 7.07), then (0, 10).
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx, y = ny;
    const D_POINT at{x + centre[0], y + centre[1], arc->start.z};
    inp_rubber_segment(1, &prev, &at);
    prev = at;
  }
  return n;
}

int cmd_bend() {
  const std::string prompt = text_field_of(txt_load(15760), 0);
  sel_reset_request();
  int r = sel_select_objects_simple(0, nullptr, prompt.c_str());
  if (r != REQ_LABEL) return r;
  std::vector<ENT_HEADER*> picked;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) picked.push_back(e);
  ARC3_RECORD three{};
  D_POINT p[3];
  r = bd_points(p);
  if (r != REQ_LABEL) {
    sel_unhighlight_all();
    return r;
  }
  // The step is open from here on, so each early return below has to cancel it and drop the
  // highlight.
  undo_begin_step(kBend);
  if (!conv_seams.transform_record) {
    // The conversions of curves and bodies are not built yet.
    msg_show(5367, nullptr, 0);
    undo_cancel_step();
    sel_unhighlight_all();
    return 0;
  }
  if (!arc3_fit_circle(p, &three)) {
    msg_show(12710, nullptr, 0);
    undo_cancel_step();
    sel_unhighlight_all();
    return 0;
  }
  ARC_RECORD arc{};
  bd_arc_setup(&three, &arc);
  double angle = bend_angle;
  for (;;) {
    bd_shown = {&arc, &three.p[3]};
    r = arc_angle_prompt(&arc, &angle, &bd_arc_preview);
    bd_shown = {};
    if (r != REQ_POINT) break;
    // A picked point re-centres the arc: it becomes the first point.
    ARC3_RECORD moved = three;
    moved.p[2] = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    D_POINT centre;
    double radius = 0;
    // Works on the copy, so a point that gives no circle leaves the current arc as it was and the
    // prompt comes back.
    if (!arc3_rotate_and_center(&moved, &centre, &radius)) {
      msg_show(12710, nullptr, 0);
      continue;
    }
    moved.p[3] = centre;
    three = moved;
    bd_arc_setup(&three, &arc);
  }
  if (r != REQ_LABEL) {
    undo_cancel_step();
    sel_unhighlight_all();
    return r;
  }
  // The prompt answers radians: the next default and the conversions' unit.
  bend_angle = angle;
  std::vector<ENT_HEADER*> made;
  for (ENT_HEADER* source : picked) {
    CONV_RESULT result;
    if (!conv_walk(source, three.p, vec3_distance(&three.p[3], &three.p[0]), bend_angle, 0, &result)) {
      for (ENT_HEADER* m : made) obj_destroy(m, nullptr);
      undo_cancel_step();
      sel_unhighlight_all();
      return 0;
    }
    auto* top = static_cast<CONV_ENTRY*>(barr_at(&result.entries, 0));
    // Unhooks the new objects before conv_result_free runs; from then on the made list is what
    // keeps track of them, and a later failure destroys them through it.
    while (ENT_HEADER* m = top->objects.first) {
      lst_remove_in_slot(0, &top->objects, m);
      made.push_back(m);
    }
    conv_result_free(&result);
  }
  for (ENT_HEADER* m : made) {
    obj_set_modified(m);
    obj_add_to_scene(m);
    undo_note_added(m);
  }
  undo_commit_step();
  sel_unhighlight_all();
  return 3;
}

void bend_set_handlers() { cmd_set_handler(kBend, &cmd_bend); }
