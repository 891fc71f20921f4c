// The room contour, wall footprint pieces and band bodies, floor and ceiling.
#include "furniture/room/room_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/alloc/alloc.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/state/module_state.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/contour_builder.h"
#include "geom/model/o_record.h"
#include "geom/surface/extrude_prism.h"

// Turns a room's contour into plan outlines and bodies. Adding walls merges nearby points and
// numbers the edges; deleting renumbers the references to points. A wall's plan rectangle is cut
// by the walls of lower edges, and each piece left is extruded in up to three bands, one above the
// other. Floor and ceiling cover the box around the footprints, so the walls must be there first.
// Positions come from the contour, but thickness, side and height come from the wall objects,
// joined by wall number.
double RoomPointTolerance() {
  return furn_module_state.furn_state ? furn_module_state.furn_state->tolerance : 10.0;
}

// Returns the number of the first point nearer than the tolerance, so walls that nearly meet share
// a point, which is how EdgesAtPoint sees them as neighbours. The stored point does not move: with
// tolerance 10 and a point at x = 0, a request at x = 6 gets that point, one at x = 10 a new one.
int AddPlanVertex(ENT_HEADER* room, const D_POINT* point) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return 0;
  const double tol = RoomPointTolerance();
  for (std::size_t i = 0; i < c->points.size(); ++i) {
    const D_POINT p{c->points[i].x, c->points[i].y, c->points[i].z};
    if (vec3_distance(&p, point) < tol) return static_cast<int>(i) + 1;
  }
  c->points.push_back({point->x, point->y, point->z, 0, 0});
  return static_cast<int>(c->points.size());
}

int DeletePlanVertex(ENT_HEADER* room, int number) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return 0;
  // A number out of range deletes nothing, and the answer is still the point count.
  if (number < 1 || static_cast<std::size_t>(number) > c->points.size()) return static_cast<int>(c->points.size());
  c->points.erase(c->points.begin() + (number - 1));
  // References above the deleted number move down by one: after point 2 goes, an edge from 1 to 3
  // runs from 1 to 2. A reference to the deleted point itself is not corrected, so no edge may
  // still use it.
  for (ROOM_EDGE& e : c->edges)
    for (std::int32_t* ref : {&e.first, &e.middle, &e.second})
      if (*ref > number) --*ref;
  return static_cast<int>(c->points.size());
}

void PurgePlanVertices(ENT_HEADER* room) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return;
  int i = 1;
  while (static_cast<std::size_t>(i) <= c->points.size()) {
    const bool used = std::any_of(c->edges.begin(), c->edges.end(), [i](const ROOM_EDGE& e) {
      return e.first == i || e.middle == i || e.second == i;
    });
    // After a deletion the number is not advanced, because the next point has moved into its
    // place.
    if (used)
      ++i;
    else
      DeletePlanVertex(room, i);
  }
}

// The answer is the edge's position, not its wall number, and the two drift apart: when walls 1, 2
// and 3 lose wall 2, the next one added is edge 3 with wall number 4.
int AddPlanEdge(ENT_HEADER* room, int first, int middle, int second, int hidden) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return 0;
  c->edges.push_back({first, middle, second, c->next_wall++, 0, hidden});
  return static_cast<int>(c->edges.size());
}

int DeletePlanEdge(ENT_HEADER* room, std::int32_t wall_no) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return 0;
  for (const ROOM_EDGE& gone : c->edges) {
    if (gone.wall_no != wall_no) continue;
    // Edges sharing an end point with the deleted one are marked as changed. This has to come
    // before the erase, since gone refers to an element of the same vector.
    for (ROOM_EDGE& e : c->edges)
      if (e.first == gone.first || e.second == gone.first || e.first == gone.second || e.second == gone.second)
        e.changed = 1;
    break;
  }
  c->edges.erase(std::remove_if(c->edges.begin(), c->edges.end(),
                                [wall_no](const ROOM_EDGE& e) { return e.wall_no == wall_no; }),
                 c->edges.end());
  // The end points stay in the contour; PurgePlanVertices removes those no edge uses any more. An
  // answer of 0 means either no edges left or no room.
  return static_cast<int>(c->edges.size());
}

void MarkEdgesAtVertex(ENT_HEADER* room, int point) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c) return;
  for (ROOM_EDGE& e : c->edges)
    if (e.first == point || e.second == point) e.changed = 1;
}

// Moves the points themselves, so every edge that shares one moves with it. Numbers the room does
// not have are passed over.
void SetEdgeEnds(ENT_HEADER* room, int first, int second, const D_POINT* first_position,
                 const D_POINT* second_position) {
  for (const auto& [number, at] : {std::pair{first, first_position}, std::pair{second, second_position}})
    if (ROOM_POINT* p = RoomPoint(room, number)) {
      p->x = at->x;
      p->y = at->y;
      p->z = at->z;
    }
}

namespace {

// The number must be a valid one, as the edge is used without a test. The third point is the
// middle of the straight line between the ends, for an arc edge too.
int edge_answer(ENT_HEADER* room, int number, int* edge, int* first, int* second, D_POINT points[3]) {
  const ROOM_EDGE* e = RoomEdge(room, number);
  *edge = number;
  *first = e->first;
  *second = e->second;
  EdgeEndPoints(room, number, &points[0], &points[1]);
  vec3_lerp(&points[0], &points[1], 0.5, &points[2]);
  return 1;
}

}  // namespace

int FindEdgeByWallNo(ENT_HEADER* room, std::int32_t wall_no, int* edge, int* first, int* second, D_POINT points[3]) {
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i)
    if (RoomEdge(room, i)->wall_no == wall_no) return edge_answer(room, i, edge, first, second, points);
  return 0;
}

// Where several edges meet, the lowest one is given. The outputs are untouched when there is none.
int FindEdgeAtVertex(ENT_HEADER* room, int point, int* edge, int* first, int* second, D_POINT points[3]) {
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    const ROOM_EDGE* e = RoomEdge(room, i);
    if (e->first == point || e->second == point) return edge_answer(room, i, edge, first, second, points);
  }
  return 0;
}

// Goes by wall number and not by pointer, so a wall taken from one copy of a room finds its edge
// in another.
int EdgeOfWall(ENT_HEADER* room, ENT_HEADER* wall, int* edge, int* first, int* second, D_POINT points[3]) {
  ParamSet record;
  ParamSetFromWall(wall, &record, 0);
  return FindEdgeByWallNo(room, record.WallNo, edge, first, second, points);
}

void EdgeNeighbours(ENT_HEADER* room, int edge, int first, int second, int neighbours[2], D_POINT first_line[2],
                    D_POINT second_line[2]) {
  D_POINT* lines[2] = {first_line, second_line};
  const int ends[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    neighbours[k] = 0;
    // Zeroed first so that the outputs are defined at a free end; a neighbour of 0 tells
    // FitMovedWallEnds to ignore the line.
    lines[k][0] = lines[k][1] = D_POINT{0, 0, 0};
    int other = 0;
    if (EdgesAtPoint(room, edge, ends[k], &other) == 1 && EdgeEndPoints(room, other, &lines[k][0], &lines[k][1]))
      neighbours[k] = other;
  }
}

// Slides the ends of a moved wall along its own line to where it meets its neighbours. A wall
// moved to y = 50 that starts at x = 0, with a neighbour from (0,0) to (20,100), then starts at
// (10,50). Heights are kept, and an end without a neighbour stays.
int FitMovedWallEnds(D_POINT* first, D_POINT* second, int first_neighbour, int second_neighbour,
                     const D_POINT first_line[2], const D_POINT second_line[2]) {
  D_POINT a = *first, b = *second;
  if (first_neighbour > 0) {
    D_POINT x;
    if (!seg2_line_intersection(first, second, &first_line[0], &first_line[1], &x)) return 0;
    a.x = x.x;
    a.y = x.y;
  }
  if (second_neighbour > 0) {
    D_POINT x;
    // Uses the ends as passed in, not the fitted one. Both results are stored at the very end, so
    // a failure here leaves the wall unchanged.
    if (!seg2_line_intersection(first, second, &second_line[0], &second_line[1], &x)) return 0;
    b.x = x.x;
    b.y = x.y;
  }
  *first = a;
  *second = b;
  return 1;
}

int FindRoomWall(std::int32_t wall_no, ENT_HEADER* room, ENT_HEADER** out) {
  *out = FindWallByNumber(room, wall_no);
  return *out ? 1 : 0;
}

int FindWallOpening(ENT_HEADER* wall, std::int32_t number, ENT_HEADER** out) {
  *out = nullptr;
  const ENT_LIST* members = omod_member_list(wall);
  for (ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next) {
    // The wall's own pieces are in the same member list and hold no opening data.
    if (RoomPartKind(m) == RK_WALL_PIECE) continue;
    WALL_OPENING item{};
    const int ok = OpeningDataRead(m, &item);
    // The comparison is made before the item is freed. The free also runs after a failed read,
    // which is why the item starts zeroed.
    const bool match = ok && item.number == number;
    WallOpeningFree(&item);
    if (match) {
      *out = m;
      return 1;
    }
  }
  return 0;
}

ENT_HEADER* FindRoomPart(ENT_HEADER* room, int kind) {
  ENT_HEADER* part = nullptr;
  return CollectRoomParts(room, kind, &part, 1) ? part : nullptr;
}

// Stops at max without saying whether more parts of the kind follow.
int CollectRoomParts(ENT_HEADER* room, int kind, ENT_HEADER** parts, int max) {
  ENT_LIST* members = RoomMembers(room);
  int n = 0;
  for (ENT_HEADER* m = members ? members->first : nullptr; m && n < max; m = m->links[0].next)
    if (RoomPartKind(m) == kind) parts[n++] = m;
  return n;
}

// Goes through the edges, so a wall object without an edge does not count. AddRoomSlab puts the
// ceiling at this height; without walls it is 0.
double MaxWallHeight(ENT_HEADER* room) {
  double h = 0;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i)
    if (ENT_HEADER* wall = FindWallByNumber(room, RoomEdge(room, i)->wall_no)) {
      ParamSet record;
      ParamSetFromWall(wall, &record, 0);
      h = std::max(h, record.HWall);
    }
  return h;
}

void WallsPlanBox(ENT_HEADER* room, double box[4]) {
  // The box starts inside out so that the first footprint sets all four sides. If no edge has a
  // usable wall it stays that way, which AddRoomSlab tests for.
  box[0] = box[1] = GEO_BOX_EMPTY_MIN;
  box[2] = box[3] = GEO_BOX_EMPTY_MAX;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    double thickness;
    int side;
    D_POINT b[2];
    if (!WallThicknessAndSide(room, i, &thickness, &side) || !WallFootprintBox(room, i, thickness, side, b)) continue;
    box[0] = std::min(box[0], b[0].x);
    box[1] = std::min(box[1], b[0].y);
    box[2] = std::max(box[2], b[1].x);
    box[3] = std::max(box[3], b[1].y);
  }
}

void WallsPlanCorners(ENT_HEADER* room, D_POINT corners[4]) {
  double b[4];
  WallsPlanBox(room, b);
  corners[0] = {b[0], b[1], 0};
  corners[1] = {b[2], b[1], 0};
  corners[2] = {b[2], b[3], 0};
  corners[3] = {b[0], b[3], 0};
}

namespace {

// A closed polygon through the corners, each edge's byte from codes (null:
// 0); 1 with the record in out.
int polygon_contour(const D_POINT* corners, int count, const std::uint8_t* codes, CONTOUR* out) {
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  for (int i = 0; i < count; ++i) {
    CNT_PRIM line{};
    line.kind = CNTP_LINE;
    line.g.line = {corners[i], corners[(i + 1) % count]};
    line.attribute = codes ? codes[i] : 0;
    if (!cntb_add_primitive(&b, &line, geo_tolerance, 0)) {
      cntb_take(&b, nullptr, 0);
      return 0;
    }
  }
  if (!cntb_close(&b, 1, geo_tolerance, 0)) {
    cntb_take(&b, nullptr, 0);
    return 0;
  }
  *out = CONTOUR{};
  if (!cntb_take(&b, out, 1)) return 0;
  out->flags |= CNT_REGION | CNT_LINES_ONLY;
  return 1;
}

}  // namespace

int WallFootprintContour(ENT_HEADER* room, const ParamSet* record, int edge, CONTOUR* out) {
  D_POINT c[4];
  if (!WallFootprint(room, edge, record->Thickness, record->SidePlace, c)) return 0;
  // The first two sides carry 4 and the last two 7. BuildWallPiece derives the face codes of each
  // band from these bytes.
  static const std::uint8_t kCodes[4] = {4, 4, 7, 7};
  return polygon_contour(c, 4, kCodes, out);
}

int CutWallFootprints(ENT_HEADER* room, const ParamSet* record, int edge, BARR* contours) {
  // A list that is already set up is added to, and the cuts below then apply to the pieces it
  // already had as well.
  if (!contours->element_size) barr_init(contours, sizeof(CONTOUR));
  CONTOUR own{};
  if (!WallFootprintContour(room, record, edge, &own)) return 0;
  // The contour's points pass to the list, so own is not freed here; the caller frees them with
  // the list.
  barr_append(contours, &own);
  const WallValuesScope values(room);
  // The earlier walls' records by wall number, read once (the first wall of
  // a number among the children, as FindWallByNumber finds it): a search a
  // wall would make the room's rebuild grow with the fourth power of its walls.
  std::unordered_map<std::int32_t, ParamSet> walls;
  if (ENT_LIST* members = edge > 1 ? RoomMembers(room) : nullptr) {
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
      const int kind = RoomPartKind(m);
      if (kind != RK_WALL && kind != RK_WALL_PIECE) continue;
      ParamSet read;
      ParamSetFromWall(m, &read, 0);
      if (!walls.count(read.WallNo)) ParamSetCopy(&walls[read.WallNo], &read);
    }
  }
  // Only lower edges cut, so an overlap stays with the earlier wall. Where walls 1 and 2 overlap
  // at a corner, 1 keeps it and 2 loses it; if both were cut, the corner would be a hole.
  for (int i = 1; i < edge; ++i) {
    const auto found = walls.find(RoomEdge(room, i)->wall_no);
    // An edge whose wall object is not there cuts nothing.
    if (found == walls.end()) continue;
    const ParamSet& earlier = found->second;
    if (!WallFootprintsOverlap(room, edge, record->Thickness, record->SidePlace, i, earlier.Thickness,
                               earlier.SidePlace))
      continue;
    CONTOUR cut{};
    if (!WallFootprintContour(room, &earlier, i, &cut)) continue;
    for (std::int32_t k = 0; k < contours->count;) {
      BARR result{};
      CONTOUR* piece = static_cast<CONTOUR*>(barr_at(contours, k));
      CONTOUR cutter{};
      // Each piece gets a copy of the cutter, which leaves cut as built for the inside test below
      // and for the next piece.
      cnt_copy(&cut, &cutter);
      const int r = cnt_boolean(piece, &cutter, &result, CNT_BOOL_DIFFERENCE, 0, 0);
      cnt_free_points(&cutter);
      if (r == CNT_BOOL_DONE && result.count > 0) {
        const std::int32_t made = result.count;
        cnt_list_replace_at(contours, &result, k);
        // An empty answer alone is not enough to drop a piece: the inside test must confirm that
        // it is covered. Otherwise it is kept uncut in the last branch.
        k += made;
      } else if ((r == CNT_BOOL_EMPTY || r == CNT_BOOL_DONE) && cnt_inside_region(piece, &cut) >= 0) {
        // Nothing left: the earlier wall covers the whole piece.
        if (result.element_size) {
          cnt_list_free_points(&result);
          barr_free(&result);
        }
        cnt_free_points(piece);
        // The index stays, because the next piece has moved into this place. After a split it
        // moves past all the new parts instead, as this wall has already cut them.
        barr_delete_at(contours, k);
      } else {
        if (result.element_size) {
          cnt_list_free_points(&result);
          barr_free(&result);
        }
        ++k;
      }
    }
    cnt_free_points(&cut);
  }
  // Also 1 when the earlier walls cover everything and no piece is left.
  return 1;
}

int BuildWallPiece(ENT_HEADER*, const ParamSet* record, int, CONTOUR* piece, ENT_HEADER** result, int band) {
  *result = nullptr;
  if (band < 0 || band > 2) return 0;
  ParamSet r;
  ParamSetCopy(&r, record);
  ClampBorder(&r);
  double height, raise;
  // With a wall height of 2700 and a border 100 high at 900, the bands run from 0 to 900, 900 to
  // 1000 and 1000 to 2700. A hidden wall keeps just a lower band of height 1.
  switch (band) {
    case 0: height = r.Hidden ? 1 : r.BorderPlace, raise = 0; break;
    case 1: height = r.BorderHeight, raise = r.BorderPlace; break;
    default: height = r.HWall - r.BorderPlace - r.BorderHeight, raise = r.BorderPlace + r.BorderHeight; break;
  }
  // Success without a body: the caller must test the result for null as well as the answer.
  if (band > 0 && r.Hidden) return 1;
  // The edge bytes become the band's face codes: 4 and 7 in the lower band,
  // 3 and 6 in the border, 2 and 5 in the upper one, 1 elsewhere.
  for (std::int32_t i = 0; i < piece->point_count; ++i) {
    // The codes are changed in the piece itself, each band starting from what the one before left:
    // 4 becomes 3 and then 2, 7 becomes 6 and then 5. The bands must therefore be built in the
    // order 0, 1, 2 on the same piece; without band 1, band 2 would turn a 4 into 1.
    std::uint8_t& a = piece->points[i].attribute;
    switch (band) {
      case 0: if (a == 0) a = 1; break;
      case 1: a = a == 1 ? 1 : a == 4 ? 3 : a == 7 ? 6 : 1; break;
      default: a = a == 1 ? 1 : a == 3 ? 2 : a == 6 ? 5 : 1; break;
    }
  }
  // Tested after the recoding, so that a border of no height still prepares the codes for the
  // upper band.
  if (height <= geo_tolerance) return 1;
  // A copy is raised, which leaves the piece's own placement at the base for the next band.
  MAT4 place = piece->placement;
  const D_POINT up{0, 0, raise};
  mat4_translate(&place, &up);
  D_POINT along{0, 0, height};
  static const std::uint8_t kCaps[2] = {1, 1};
  return cntr_extrude_prism(piece, &place, &along, 1.0, 1, result, kCaps);
}

int RoomSlabRead(const ENT_HEADER* object, ROOM_SLAB* slab) {
  const std::uint8_t* b = object ? object->blob : nullptr;
  // Needs both words after the length, so the shorter block from RoomSetKindBlock is refused.
  if (!b || (b[0] | b[1] << 8) < 4) return 0;
  slab->kind = b[2] | b[3] << 8;
  slab->shown = b[4] | b[5] << 8;
  return 1;
}

void RoomSlabWrite(ENT_HEADER* object, const ROOM_SLAB* slab) {
  auto* b = static_cast<std::uint8_t*>(VMalloc(6));
  // The leading 4 counts the bytes after it. Kind 114, shown, becomes 04 00 72 00 01 00, with the
  // kind where RoomPartKind looks for it.
  const std::uint16_t words[3] = {4, static_cast<std::uint16_t>(slab->kind), static_cast<std::uint16_t>(slab->shown)};
  for (int i = 0; i < 3; ++i) {
    b[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
    b[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  if (object->blob) VFree(object->blob);
  object->blob = b;
}

ENT_HEADER* AddRoomSlab(ENT_HEADER* room, const ROOM_SLAB* slab, const MAPSET* looks) {
  ENT_LIST* members = RoomMembers(room);
  double box[4];
  WallsPlanBox(room, box);
  if (!members || box[0] > box[2] || box[1] > box[3]) return nullptr;  // no walls: no rectangle
  const bool floor = slab->kind == RK_FLOOR || slab->kind == 115;
  double thickness = floor ? 60 : slab->kind == RK_CEILING ? 30 : 1;
  D_POINT c[4] = {{box[0], box[1], 0}, {box[2], box[1], 0}, {box[2], box[3], 0}, {box[0], box[3], 0}};
  // A hidden slab still gets a body, a cube of side 1 at the box's lowest corner, so that the room
  // keeps a member carrying its kind and state.
  if (!slab->shown) {
    c[1] = {c[0].x + 1, c[0].y, 0};
    c[2] = {c[0].x + 1, c[0].y + 1, 0};
    c[3] = {c[0].x, c[0].y + 1, 0};
    thickness = 1;
  }
  CONTOUR outline{};
  if (!polygon_contour(c, 4, nullptr, &outline)) return nullptr;
  MAT4 place = outline.placement;
  if (!floor) {
    const D_POINT up{0, 0, MaxWallHeight(room)};
    mat4_translate(&place, &up);
  }
  // The floor goes down from height 0, so its thickness stays out of the room, and the ceiling
  // goes up from the highest wall: 2700 to 2730 for a shown one.
  D_POINT along{0, 0, floor ? -thickness : thickness};
  ENT_HEADER* body = nullptr;
  // Top cap (the moved copy) away from the room, bottom cap (the outline) towards it.
  static const std::uint8_t caps[2] = {1, 2};
  const int ok = cntr_extrude_prism(&outline, &place, &along, 1.0, 1, &body, caps);
  // Freed before the result is tested, so the failing return does not leak it.
  cnt_free_points(&outline);
  if (!ok || !body) return nullptr;
  if (looks) mapset_write_object(looks, body);
  RoomSlabWrite(body, slab);
  body->flags |= 0x8000;
  // The pick filters climb through the owner to reach the room. No existing slab of the kind is
  // looked for or replaced here.
  body->owner = room;
  lst_append_in_slot(0, members, body);
  return body;
}

ENT_HEADER* BuildOpeningModel(const WALL_OPENING* opening, int height_one, int mode) {
  // Without a prototype number or an installed model builder the answer is null, which callers
  // must expect.
  if (opening->proto_id < 1 || !room_seams.opening_model) return nullptr;
  const char* library = furn_opening_defaults[OpeningDefaultsIndex(opening->kind)].name;
  WALL_OPENING loaded = *opening;  // a value copy; the text stays the opening's
  // Height 1 is what BuildWallPiece gives a hidden wall. The change stays in the local copy, which
  // must not be freed because its text belongs to the opening.
  if (height_one) loaded.height = 1;
  return room_seams.opening_model(&loaded, library, mode);
}
