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
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/sel_prompt.h"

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
      for (int k = 0; k < i; ++k) same = same || vec3_equal_tol(&p[i], &p[k], geo_tolerance);
      if (!same) break;
      msg_show(12582, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
    }
  }
  return REQ_LABEL;
}

}  // namespace

int arc_preview_draw(const ARC_RECORD* arc, const double centre[3]) {
  const int n = arc_preview_segments(arc->angle);
  const double step = arc->angle / n, c = std::cos(step), s = std::sin(step);
  double x = arc->start.x - centre[0], y = arc->start.y - centre[1];
  D_POINT prev = arc->start;
  for (int i = 0; i < n; ++i) {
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
  double angle = bend_angle * 180 / GEO_PI;
  r = req_get_point_ex(1, nullptr, nullptr, txt_load(15858), 0x20, nullptr, nullptr, nullptr, &angle);
  if (r != REQ_LABEL) {
    undo_cancel_step();
    sel_unhighlight_all();
    return r;
  }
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
