/*
 * Runs pline through an installable creator and draws what the contour editor shows while its
 * cursor moves. The preview turns the pixel into a model point, may slide it along a direction
 * onto the working plane, then draws a straight rubber line or an arc, as edit_work.mode[0] asks.
 * Arcs are built flat, from points taken through edit_work.frame, and drawn back through
 * edit_work.inverse. The modes read edit_work.points, so the points a mode uses must be filled
 * before its preview is asked for.
 */
#include "commands/edit/pline_command.h"

#include <cmath>
#include <cstdint>

#include "commands/edit/edit_seams.h"
#include "commands/edit/edit_work.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/arc_construct.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "core/text/numbers/numtext.h"
#include "input/numtext.h"
#include "input/rubber.h"
#include "ui/prompts/rubber_draw.h"

EDIT_SEAMS edit_seams;
EDIT_WORK edit_work;

namespace {

constexpr std::int32_t kPline = 1024;
constexpr int kRubberSlot = 1;

// World point to drawing-plane coordinates. Dropping z keeps the arc construction flat even when
// the cursor lies off the plane.
D_POINT pl_to_plane(const D_POINT* p) {
  D_POINT out;
  mat4_xform_point(&edit_work.frame, p, &out);
  out.z = 0;
  return out;
}

// The arc's record reversed: from its end to its start.
void pl_reverse(ARC_DATA* arc) {
  const D_POINT s = arc->start;
  arc->start = arc->end;
  arc->end = s;
  // Uses the old sweep, so it has to come before the sign change: start 1, sweep 2 becomes start
  // 3, sweep -2.
  arc->start_angle += arc->sweep;
  arc->sweep = -arc->sweep;
}

}  // namespace

int cmd_pline() {
  if (!edit_seams.pdomain_create_new) {
    msg_show(5367, nullptr, 0);
    return 0;
  }
  std::uint8_t data[146] = {};
  return edit_seams.pdomain_create_new(data);
}

int pline_preview_arc(const D_POINT* cursor, ARC_DATA* arc) {
  const D_POINT p0 = pl_to_plane(&edit_work.points[0]);
  const D_POINT c = pl_to_plane(cursor);
  ARC_DATA made{};
  made.normal = {0, 0, 1};
  int ok = 0;
  switch (edit_work.mode[0]) {
    case 1: {
      inp_rubber_segment(kRubberSlot, &edit_work.points[0], &edit_work.points[1]);
      D_POINT p1 = pl_to_plane(&edit_work.points[1]);
      // A tangent needs a direction: a second point on the first is moved off it.
      if (vec3_equal_tol(&p1, &p0, geo_tolerance)) p1.x += 10;
      ok = arc_from_ends_tangent(&p0, &c, &p1, 0, &made);
      break;
    }
    case 4: {
      const D_POINT p2 = pl_to_plane(&edit_work.points[2]);
      D_POINT centre{};
      double radius = 0;
      std::int32_t dir = 0;
      // The cursor is the middle point: three points give the centre and the turning direction,
      // then the arc is built about that centre from the first point to the last. When that fails,
      // a straight line to the cursor is drawn instead.
      ok = g2_arc_3points(&p0, &c, &p2, &centre, &radius, &dir, nullptr, nullptr) &&
           arc_from_centre(&p0, &p2, &centre, 1, 0, dir ? 0 : 1, &made);
      if (!ok) inp_rubber_segment(kRubberSlot, &edit_work.points[0], cursor);
      break;
    }
    case 5: {
      inp_rubber_segment(kRubberSlot, &edit_work.points[0], cursor);
      const D_POINT p1 = pl_to_plane(&edit_work.points[1]);
      ok = !vec3_equal_tol(&p0, &p1, geo_tolerance) && arc_from_ends_tangent(&p0, &p1, &c, 0, &made);
      break;
    }
    case 6: {
      inp_rubber_segment(kRubberSlot, &edit_work.points[1], cursor);
      const D_POINT p1 = pl_to_plane(&edit_work.points[1]);
      // The tangent is given at the end point, so the arc is built backwards from points[1] and
      // then reversed to run from points[0] again.
      ok = !vec3_equal_tol(&p0, &p1, geo_tolerance) && arc_from_ends_tangent(&p1, &p0, &c, 0, &made);
      if (ok) pl_reverse(&made);
      break;
    }
    default:
      break;
  }
  // On failure neither *arc nor edit_work.arc is touched, so the last good arc stays there.
  if (!ok) return 0;
  made.normal = {0, 0, 1};
  edit_work.arc = made;
  *arc = made;
  return 1;
}

int pline_preview(int x, int y) {
  D_POINT at;
  cursor_model_point(x, y, &at);
  if (edit_work.mode[1] == 1) {
    D_POINT on;
    if (line_plane_intersect(&edit_work.plane_normal, edit_work.plane_d, &at, &edit_work.direction, &on) != 1)
      return 1;
    at = on;
  }
  inp_rubber_marker(kRubberSlot, &at, 1);
  switch (edit_work.mode[0]) {
    case 0: {
      // The distance from the first point, boxed at the middle of the rubber line.
      char number[TEXT_NUMBER_SIZE];
      text_format_number_trim(vec3_distance(&edit_work.points[0], &at), 0, num_length_decimals, 1, 0, number);
      const D_POINT mid{(edit_work.points[0].x + at.x) / 2, (edit_work.points[0].y + at.y) / 2,
                        (edit_work.points[0].z + at.z) / 2};
      inp_rubber_box_view(kRubberSlot, &mid, number, 0);
      return inp_rubber_segment(kRubberSlot, &edit_work.points[0], &at);
    }
    case 2:
    case 3:
      return inp_rubber_segment(kRubberSlot, &edit_work.points[0], &at);
    default: {
      ARC_DATA arc;
      if (!pline_preview_arc(&at, &arc)) return 1;
      return inp_rubber_arc_segments(&edit_work.inverse, &arc, 0);
    }
  }
}

void pline_set_handlers() { cmd_set_handler(kPline, &cmd_pline); }
