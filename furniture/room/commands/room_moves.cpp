/*
 * Moves walls and corners of the room plan through interactive requests. The handlers work on a
 * copy of the room: they settle which wall or corner is meant, put its geometry into the shared
 * g_move and ask for a target through ask_previewed, whose point callback draws the outcome at the
 * pointer. The answer becomes new point positions, the edges at those points are marked, and the
 * room is rebuilt with its extents refreshed. g_move must be filled before the request runs,
 * because the callback receives only screen coordinates. finish settles who owns the copy at the
 * end.
 */
#include "furniture/room/commands/room_moves.h"

#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_record.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

// The reach for catching corners and walls, and for snapping a dragged corner to a wall face.
// Previews and final answers share it, so both catch the same things.
double room_capture_distance = 300;
int room_axis_snapping = 1;

// Drops a point onto the user plane by going into user coordinates, clearing z and coming back. If
// the way back gives a value that is not finite, the original point is returned.
D_POINT on_user_plane(const D_POINT& p) {
  D_POINT u, w;
  ucs_point_by_global_inverse(&p, &u);
  u.z = 0;
  ucs_point_by_global(&u, &w);
  return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) ? w : p;
}

void DrawWallBox(const ParamSet& record, const D_POINT& a, const D_POINT& b) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Two ends at the same plan position give no direction for the frame, so nothing is drawn.
  if (length <= 0) return;
  MAT4 frame;
  MatrixFromOriginAndDir(&frame, &a, &b);
  const double t = record.Thickness;
  // The box runs along x from a to b, and the side decides where the thickness lies in y. With a
  // thickness of 300, side 1 spans -150 to 150, side 2 spans -300 to 0, and any other side 0 to
  // 300.
  const double y0 = record.SidePlace == 1 ? -t / 2 : 0;
  const double y1 = record.SidePlace == 2 ? -t : record.SidePlace == 1 ? t / 2 : t;
  const D_POINT lo{0, y0, 0}, hi{length, y1, record.HWall};
  view_draw_box(-1, &lo, &hi, &frame, 1, 0, 0, 7, 0);
}

namespace {

constexpr std::uint32_t kPointOrNumber = REQ_F_POINT | REQ_F_REAL | REQ_F_LINE_EMPTY;

// Message 13001 with a field of text 29489.
void tell(int field) { msg_show(13001, txt_res_field(29489, field), 0); }

D_POINT moves_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The unit normal to the right of a->b in the plan; zero for a point.
D_POINT right_of(const D_POINT& a, const D_POINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len <= 0) return {0, 0, 0};
  // For a wall running along +x, dx is positive and dy is 0, which gives (0, -1): right is towards
  // -y.
  return {dy / len, -dx / len, 0};
}

// The point number at a position (within the plan's tolerance); 0 none.
int vertex_at(ENT_HEADER* room, const D_POINT& at) {
  // Point numbers start at 1, which leaves 0 free for none. If several points lie within the
  // tolerance, the lowest number wins.
  for (int k = 1, n = RoomPointCount(room); k <= n; ++k) {
    const ROOM_POINT* p = RoomPoint(room, k);
    if (std::hypot(p->x - at.x, p->y - at.y) <= RoomPointTolerance()) return k;
  }
  return 0;
}

// Only x and y change; the point keeps its height. Edges refer to points by number, so all walls
// meeting here follow, and they are marked for the rebuild.
void move_vertex(ENT_HEADER* room, int vertex, const D_POINT& to) {
  ROOM_POINT* p = RoomPoint(room, vertex);
  p->x = to.x;
  p->y = to.y;
  MarkEdgesAtVertex(room, vertex);
}

// The edges that start or end at the point.
std::vector<int> edges_at(ENT_HEADER* room, int vertex) {
  std::vector<int> out;
  for (int i = 1, n = RoomEdgeCount(room); i <= n; ++i) {
    const ROOM_EDGE* e = RoomEdge(room, i);
    if (e->first == vertex || e->second == vertex) out.push_back(i);
  }
  return out;
}


// ---- Previews ----

// What the running request of a move previews; kind 0 nothing.
enum : int { kNoPreview, kParallel, kCornerPick, kAlongWall, kDragPick, kDragWall, kDragCorner };
struct MovePreview {
  int kind = kNoPreview;
  ENT_HEADER* room = nullptr;
  D_POINT ends[3]{};      // the wall's start, end and midpoint (parallel, dragged wall)
  D_POINT normal{};       // to the wall's right (parallel); along the wall from the corner (along)
  D_POINT corner{}, fixed{};
  int vertex = 0, first = 0, second = 0, edge = 0;
  double thickness = 0, height = 0;
  int side = 0;
};
// Lent to the point callback while a request runs. The room pointer is borrowed and may outlive
// its room, but kind goes back to kNoPreview after the request, and RoomMovePreview then leaves
// the pointer alone.
MovePreview g_move;

constexpr std::uint8_t kMoveColours[3] = {7, 0, 0};

D_POINT point_of(ENT_HEADER* room, int vertex) {
  const ROOM_POINT* p = RoomPoint(room, vertex);
  return {p->x, p->y, p->z};
}

// The record's values of the wall of an edge, for its box.
void take_wall_values(ENT_HEADER* room, int edge) {
  // These stand in when the edge's wall cannot be read. Thickness and side are replaced together,
  // the height on its own, so a preview box can be drawn in any case.
  g_move.thickness = 300, g_move.height = 2700, g_move.side = 0;
  double t = 0;
  int side = 0;
  if (WallThicknessAndSide(room, edge, &t, &side)) g_move.thickness = t, g_move.side = side;
  if (ENT_HEADER* wall = FindWallByNumber(room, RoomEdge(room, edge)->wall_no)) {
    ParamSet record;
    ParamSetFromWall(wall, &record, 0);
    g_move.height = record.HWall;
  }
}

void wall_box(const D_POINT& a, const D_POINT& b) {
  ParamSet record;
  record.Thickness = g_move.thickness;
  record.HWall = g_move.height;
  record.SidePlace = static_cast<std::int16_t>(g_move.side);
  DrawWallBox(record, a, b);
}

void draw_plan(ENT_HEADER* room) {
  for (int i = 1, n = RoomEdgeCount(room); i <= n; ++i) {
    const D_POINT a = point_of(room, RoomEdge(room, i)->first), b = point_of(room, RoomEdge(room, i)->second);
    view_draw_segment(&a, &b, -1, 1, 0, 0, 7, 0);
  }
}

// The far ends of the walls at a corner but the one given (0 none).
std::vector<D_POINT> far_ends(ENT_HEADER* room, int vertex, int except) {
  std::vector<D_POINT> out;
  for (int e : edges_at(room, vertex)) {
    // Edge numbers start at 1, so an except of 0 leaves no wall out.
    if (e == except) continue;
    const ROOM_EDGE* edge = RoomEdge(room, e);
    out.push_back(point_of(room, edge->first == vertex ? edge->second : edge->first));
  }
  return out;
}

int move_preview(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  double offered = 0;
  // The offered number can be dropped here, as RoomMovePreview has already set it as the request's
  // default.
  RoomMovePreview(p, 1, &offered);
  return 1;
}

// A request of a move with its preview.
int ask_previewed(int kind, const std::int32_t* options, const char* prompt, std::uint32_t flags) {
  g_move.kind = kind;
  // The reset comes first so that nothing of an earlier request remains; whatever is set before it
  // would be lost.
  req_reset();
  req_set_prompt(prompt);
  req_set_option_list(options);
  req_set_flags(flags);
  // The label reuses the prompt held by the request, so the prompt must already be set.
  if (flags & REQ_F_REAL) req_set_value_labels(1, inp_req.prompt, nullptr, nullptr);
  req_set_point_callback(&move_preview);
  const int r = req_run();
  g_move.kind = kNoPreview;
  return r;
}

// The handler's ending: the copy handed out on 3, destroyed otherwise.
int finish(ENT_HEADER* copy, int r, ENT_HEADER** out) {
  if (r == 3) {
    *out = copy;
  } else {
    obj_destroy(copy, nullptr);
  }
  return r;
}

// A point asked until it lies at a corner (within the capture distance):
// REQ_POINT with the corner's point number, or the request's result.
int ask_corner(ENT_HEADER* copy, int* vertex) {
  for (;;) {
    g_move.room = copy;
    const int r = ask_previewed(kCornerPick, nullptr, txt_load(28804), REQ_F_POINT);
    if (r != REQ_POINT) return r;
    const D_POINT p = moves_answer_point();
    D_POINT foot{};
    // A negative hit means a corner, a positive one is an edge number and 0 means nothing within
    // reach. Only a corner that matches a point of the plan ends the loop; otherwise the user is
    // told and asked again.
    if (NearestEdgeSnapped(&p, copy, room_capture_distance, &foot) < 0 && (*vertex = vertex_at(copy, foot))) return r;
    tell(0);
  }
}

}  // namespace

// Gives the position that the pointer stands for in the running move, and draws it if asked.
// *offered stays 0 except for the parallel and along-wall moves, which have a distance to offer.
D_POINT RoomMovePreview(const D_POINT& cursor, int draw, double* offered) {
  *offered = 0;
  MovePreview& m = g_move;
  ENT_HEADER* room = m.room;
  if (m.kind == kNoPreview || !room) return cursor;
  const D_POINT p = on_user_plane(cursor);
  switch (m.kind) {
    case kParallel: {
      // The signed distance from the midpoint along the wall's right-hand normal. With the
      // midpoint at (500, 0), the normal (0, -1) and the pointer at (700, -250) it is 250; the
      // sideways 200 has no effect.
      const double along = (p.x - m.ends[2].x) * m.normal.x + (p.y - m.ends[2].y) * m.normal.y;
      const D_POINT shift{m.normal.x * along, m.normal.y * along, 0};
      const D_POINT a{m.ends[0].x + shift.x, m.ends[0].y + shift.y, m.ends[0].z};
      const D_POINT b{m.ends[1].x + shift.x, m.ends[1].y + shift.y, m.ends[1].z};
      const D_POINT mid{m.ends[2].x + shift.x, m.ends[2].y + shift.y, m.ends[2].z};
      *offered = std::trunc(along);
      // The offered default is cut towards zero, 250.8 to 250 and -12.7 to -12, while the drawing
      // uses the uncut distance.
      req_set_default_numbers(1, offered);
      if (draw) {
        draw_plan(room);
        inp_rubber_line_default(-1, &m.ends[2], &mid, 7, 7);
        wall_box(a, b);
      }
      return mid;
    }
    case kCornerPick:
    case kDragPick: {
      D_POINT foot{};
      const int hit = NearestEdgeSnapped(&p, room, room_capture_distance, &foot);
      if (draw && hit < 0) view_draw_marker_all(-1, &foot, 7, 5, kMoveColours);
      if (draw && hit > 0 && m.kind == kDragPick) {
        const D_POINT a = point_of(room, RoomEdge(room, hit)->first), b = point_of(room, RoomEdge(room, hit)->second);
        view_draw_segment(&a, &b, -1, 3, 0, 0, 7, 0);
      }
      // With nothing in reach the pointer's own position on the user plane is returned.
      return hit ? foot : p;
    }
    case kAlongWall: {
      // Here the normal runs from the moving corner to the fixed end, so a pointer on the wall
      // side of the corner gives a positive distance and a shorter wall.
      const double along = (p.x - m.corner.x) * m.normal.x + (p.y - m.corner.y) * m.normal.y;
      const D_POINT to{m.corner.x + m.normal.x * along, m.corner.y + m.normal.y * along, m.corner.z};
      *offered = std::trunc(along);
      req_set_default_numbers(1, offered);
      if (draw) {
        inp_rubber_line_default(-1, &m.fixed, &to, 7, 7);
        wall_box(m.fixed, to);
      }
      return to;
    }
    case kDragWall: {
      // Half the wall's vector, taken off and added at the pointer, keeps length and direction
      // with the pointer at the midpoint. The lines from the far ends show how the adjoining walls
      // will stretch.
      const D_POINT h{(m.ends[1].x - m.ends[0].x) / 2, (m.ends[1].y - m.ends[0].y) / 2, 0};
      const D_POINT s{p.x - h.x, p.y - h.y, m.ends[0].z}, t{p.x + h.x, p.y + h.y, m.ends[1].z};
      if (draw) {
        wall_box(s, t);
        for (const D_POINT& f : far_ends(room, m.first, m.edge)) inp_rubber_line_default(-1, &f, &s, 7, 7);
        for (const D_POINT& f : far_ends(room, m.second, m.edge)) inp_rubber_line_default(-1, &f, &t, 7, 7);
      }
      return p;
    }
    case kDragCorner: {
      D_POINT to = p, on_face{}, face[2], other[2];
      // A wall face within reach takes precedence over the pointer itself.
      if (NearestWallFace(&to, room, room_capture_distance, &on_face, face, other)) to = on_face;
      if (draw)
        for (const D_POINT& f : far_ends(room, m.vertex, 0)) {
          inp_rubber_line_default(-1, &f, &to, 7, 7);
          wall_box(f, to);
        }
      return to;
    }
    default: return cursor;
  }
}

int MoveWallParallelAsk(ENT_HEADER* copy, std::int32_t wall_number) {
  int edge = 0, first = 0, second = 0;
  D_POINT ends[3];
  if (!FindEdgeByWallNo(copy, wall_number, &edge, &first, &second, ends)) return 0;
  int neighbours[2];
  D_POINT first_line[2], second_line[2];
  EdgeNeighbours(copy, edge, first, second, neighbours, first_line, second_line);
  const D_POINT n = right_of(ends[0], ends[1]);
  g_move.room = copy;
  g_move.ends[0] = ends[0], g_move.ends[1] = ends[1], g_move.ends[2] = ends[2];
  g_move.normal = n;
  take_wall_values(copy, edge);
  const int r = ask_previewed(kParallel, nullptr, txt_load(28712), kPointOrNumber);
  // Ending the request or answering with nothing is a success that leaves the copy unchanged.
  if (r == REQ_DONE || r == REQ_EMPTY) return 3;
  D_POINT shift{};
  if (r == REQ_REAL) {
    // A typed number is a signed distance to the wall's right: 500 on a wall running along +x
    // shifts it by (0, -500), and -500 goes the other way.
    const double d = req_answer_number();
    shift = {n.x * d, n.y * d, 0};
  } else if (r == REQ_POINT) {
    // The foot on the wall's perpendicular through its midpoint.
    const D_POINT p = on_user_plane(moves_answer_point());
    const double along = (p.x - ends[2].x) * n.x + (p.y - ends[2].y) * n.y;
    shift = {n.x * along, n.y * along, 0};
  } else {
    return r;
  }
  D_POINT a{ends[0].x + shift.x, ends[0].y + shift.y, ends[0].z};
  D_POINT b{ends[1].x + shift.x, ends[1].y + shift.y, ends[1].z};
  // The shifted ends are adjusted in place to the lines of the neighbouring walls. This comes
  // before the copy is written, so a failed fit returns 0 with the plan untouched.
  if (!FitMovedWallEnds(&a, &b, neighbours[0], neighbours[1], first_line, second_line)) return 0;
  SetEdgeEnds(copy, first, second, &a, &b);
  MarkEdgesAtVertex(copy, first);
  MarkEdgesAtVertex(copy, second);
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int MoveWallEndAsk(ENT_HEADER* copy, int vertex, int edge) {
  const ROOM_EDGE* e = RoomEdge(copy, edge);
  // The edge has to start or end at the vertex, otherwise there would be no fixed end to measure
  // from.
  if (!e || (e->first != vertex && e->second != vertex)) return 0;
  const ROOM_POINT* c = RoomPoint(copy, vertex);
  const ROOM_POINT* f = RoomPoint(copy, e->first == vertex ? e->second : e->first);
  const D_POINT corner{c->x, c->y, c->z}, fixed{f->x, f->y, f->z};
  const double len = std::hypot(fixed.x - corner.x, fixed.y - corner.y);
  // A wall without length has no direction to move its end along, and the division below needs a
  // nonzero length.
  if (len <= 0) return 0;
  const D_POINT u{(fixed.x - corner.x) / len, (fixed.y - corner.y) / len, 0};
  g_move.room = copy;
  g_move.corner = corner, g_move.fixed = fixed, g_move.normal = u;
  take_wall_values(copy, edge);
  const int r = ask_previewed(kAlongWall, nullptr, txt_load(28710), kPointOrNumber);
  if (r == REQ_DONE || r == REQ_EMPTY) return 3;
  double along = 0;
  if (r == REQ_REAL) {
    along = req_answer_number();  // towards the fixed end: a positive one shortens the wall
  } else if (r == REQ_POINT) {
    const D_POINT p = on_user_plane(moves_answer_point());
    along = (p.x - corner.x) * u.x + (p.y - corner.y) * u.y;
  } else {
    return r;
  }
  // With the corner at (0, 0) and the fixed end at (4000, 0), a distance of 500 puts the corner at
  // (500, 0) and leaves 3500, while -500 lengthens the wall to 4500.
  move_vertex(copy, vertex, {corner.x + u.x * along, corner.y + u.y * along, corner.z});
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int MoveWallParallel(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  std::int32_t number = 0;
  // The pick runs on the scene's room, and the wall number it gives is then looked up in the copy.
  const int r = RoomPickWall(room, &number);
  if (r == REQ_DONE) return finish(copy, 3, out);
  if (r != 3 && r != REQ_OBJECT) return finish(copy, r, out);
  return finish(copy, MoveWallParallelAsk(copy, number), out);
}

int MoveWallEnd(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  int vertex = 0;
  const int r = ask_corner(copy, &vertex);
  if (r != REQ_POINT) return finish(copy, r, out);
  const std::vector<int> edges = edges_at(copy, vertex);
  if (edges.empty()) {
    tell(0);
    return finish(copy, 0, out);
  }
  // A single wall at the corner is taken without asking.
  int edge = edges.front();
  if (edges.size() > 1) {
    // Several walls meet there: the user says which.
    for (;;) {
      std::int32_t number = 0;
      const int picked = RoomPickWall(room, &number);
      if (picked != 3 && picked != REQ_OBJECT) return finish(copy, 0, out);
      int e = 0, first = 0, second = 0;
      D_POINT ends[3];
      // Only a wall that has an end at the chosen corner is accepted; for another one the message
      // appears and the pick starts again.
      if (FindEdgeByWallNo(copy, number, &e, &first, &second, ends) && (first == vertex || second == vertex)) {
        edge = e;
        break;
      }
      tell(1);
    }
  }
  return finish(copy, MoveWallEndAsk(copy, vertex, edge), out);
}

int DragPlanElement(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  static const std::int32_t options[] = {17002, IDLIST_END};
  int hit = 0;
  D_POINT foot{};
  for (;;) {
    g_move.room = copy;
    const int r = ask_previewed(kDragPick, options, txt_load(28709), REQ_F_POINT);
    if (r != REQ_POINT) return finish(copy, r, out);
    const D_POINT p = moves_answer_point();
    // Zero means nothing was caught, so the user is asked again. The sign then decides what is
    // dragged: positive a wall, negative a corner.
    if ((hit = NearestEdgeSnapped(&p, copy, room_capture_distance, &foot)) != 0) break;
    tell(2);
  }
  if (hit > 0) {
    // The wall keeps its length and direction; its midpoint goes to the point.
    const ROOM_EDGE* e = RoomEdge(copy, hit);
    const int first = e->first, second = e->second;
    const ROOM_POINT* a = RoomPoint(copy, first);
    const ROOM_POINT* b = RoomPoint(copy, second);
    const D_POINT h{(b->x - a->x) / 2, (b->y - a->y) / 2, 0};
    g_move.ends[0] = {a->x, a->y, a->z}, g_move.ends[1] = {b->x, b->y, b->z};
    g_move.first = first, g_move.second = second, g_move.edge = hit;
    take_wall_values(copy, hit);
    const int r = ask_previewed(kDragWall, nullptr, txt_load(28711), REQ_F_POINT);
    if (r != REQ_POINT) return finish(copy, r, out);
    const D_POINT p = moves_answer_point();
    // A wall from (0, 0) to (2000, 0) has h (1000, 0); dropped at (3000, 500) it runs from (2000,
    // 500) to (4000, 500). The ends are not fitted to the neighbours' lines as in the parallel
    // move, so adjoining walls may turn.
    const D_POINT s{p.x - h.x, p.y - h.y, a->z}, t{p.x + h.x, p.y + h.y, b->z};
    SetEdgeEnds(copy, first, second, &s, &t);
    MarkEdgesAtVertex(copy, first);
    MarkEdgesAtVertex(copy, second);
  } else {
    const int vertex = vertex_at(copy, foot);
    if (!vertex) return finish(copy, 0, out);
    g_move.vertex = vertex;
    g_move.corner = point_of(copy, vertex);
    const int r = ask_previewed(kDragCorner, nullptr, txt_load(28710), REQ_F_POINT);
    if (r != REQ_POINT) return finish(copy, r, out);
    D_POINT p = moves_answer_point();
    D_POINT on_face{}, face[2], other[2];
    // The same snapping to a wall face as in the preview, with the same reach.
    if (NearestWallFace(&p, copy, room_capture_distance, &on_face, face, other)) p = on_face;
    move_vertex(copy, vertex, p);
  }
  RebuildRoom(copy);
  // The move counts only if the extents can be refreshed; otherwise 0 makes finish destroy the
  // copy.
  return finish(copy, RoomRefreshExtents(copy) ? 3 : 0, out);
}
