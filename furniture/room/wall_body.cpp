/*
 * Builds the solid group of a room wall from a plan edge, cuts its openings, and answers questions
 * about the result. BuildWallFromEdge extrudes the wall's footprints in three height bands (below,
 * within and above the border strip) and hands the pieces to CutOpenings, which applies the body
 * of each opening and adds one group per opening. Both sides of that cut rely on the same record:
 * BayLugBandHeight and OpeningBodyPosition place the bodies, PieceBand finds a piece's band again
 * from its box. The later functions pick face codes for points on finished walls, floors and
 * ceilings, switch the visibility of opening bodies, and write an opening's prototype parameters
 * as framed text.
 */
#include "furniture/room/wall_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/files/filetest.h"
#include "core/records/proto_params.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/room/room_seams.h"

#include "furniture/room/room_plan.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "geom/curves/contour_builder.h"
#include "geom/kernel/vec.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/solid_state.h"
#include "geom/surface/extrude_prism.h"
#include "scene/undo/undo.h"

namespace {

// A band's body of an opening, made in place: the rectangle (0, 0)-(width,
// depth) of the opening's frame, mapped by place, swept up by height.
ENT_HEADER* opening_prism(double width, double depth, double height, const std::uint8_t codes[4], const MAT4* place) {
  // The corners run round from the origin, so codes[0] belongs to the side at y = 0, codes[1] to x
  // = width, codes[2] to y = depth and codes[3] to x = 0.
  const D_POINT c[4] = {{0, 0, 0}, {width, 0, 0}, {width, depth, 0}, {0, depth, 0}};
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  for (int i = 0; i < 4; ++i) {
    CNT_PRIM line{};
    line.kind = CNTP_LINE;
    line.g.line = {c[i], c[(i + 1) % 4]};
    line.attribute = codes[i];
    if (!cntb_add_primitive(&b, &line, geo_tolerance, 0)) {
      // The failing exits up to the finished outline call cntb_take without a target before
      // returning; an exit added here needs the same call.
      cntb_take(&b, nullptr, 0);
      return nullptr;
    }
  }
  CONTOUR outline{};
  if (!cntb_close(&b, 1, geo_tolerance, 0) || !cntb_take(&b, &outline, 1)) {
    cntb_take(&b, nullptr, 0);
    return nullptr;
  }
  outline.flags |= CNT_REGION | CNT_LINES_ONLY;
  if (cnt_validate(&outline, 1, 0)) outline.flags |= CNT_CHECKED;
  D_POINT along{0, 0, height};
  static const std::uint8_t kCaps[2] = {1, 1};
  ENT_HEADER* body = nullptr;
  // A failed extrusion is turned into null, so callers need only test the pointer. The outline's
  // points are freed in either case.
  if (!cntr_extrude_prism(&outline, place, &along, 1.0, 1, &body, kCaps)) body = nullptr;
  cnt_free_points(&outline);
  return body;
}

bool is_through(int kind) { return kind == RK_WINDOW || kind == RK_DOOR; }
bool is_bay_or_lug(int kind) { return kind == RK_BAY || kind == RK_LUG; }

int opening_body_kind(int kind) {
  switch (kind) {
    case RK_WINDOW: return RK_WINDOW_BODY;
    case RK_DOOR: return RK_DOOR_BODY;
    case RK_BAY: return RK_BAY_BODY;
    default: return RK_LUG_BODY;
  }
}

// The body of a band placed by the wall's matrix and the band's position.
ENT_HEADER* opening_body_at(const ParamSet* record, const WALL_OPENING* item, int band, const MAT4* wall) {
  double height;
  std::uint8_t codes[4] = {1, 1, 1, 1};
  if (is_through(item->kind)) {
    // Windows and doors are not split by the border: band 1 carries the full height and the other
    // bands give no body.
    if (band != 1) return nullptr;
    height = record->Hidden ? 1 : item->height;
  } else if (is_bay_or_lug(item->kind)) {
    height = BayLugBandHeight(record, item, band);
    codes[0] = codes[1] = codes[2] = static_cast<std::uint8_t>(BayLugFaceCode(record, item, band));
  } else {
    return nullptr;
  }
  // A band the opening does not reach has height 0 and so yields null, which CutOpenings accepts.
  if (height <= 0) return nullptr;
  D_POINT at;
  OpeningBodyPosition(record, item, band, &at);
  MAT4 place;
  mat4_identity(&place);
  mat4_translate(&place, &at);
  // The band's shift is applied first and the wall's matrix after it, so position, offset and
  // height are measured along the wall. Without a wall the body stays in the wall's own frame.
  if (wall) mat4_premultiply(&place, wall);
  ENT_HEADER* body = opening_prism(item->width, item->depth, height, codes, &place);
  if (!body) return nullptr;
  body->flags |= ENT_HIDDEN | ENT_EDGES_ONLY;
  RoomSetKindBlock(body, opening_body_kind(item->kind));
  return body;
}

// The box of an object, hidden members and all (opening bodies are hidden).
int extents_all(ENT_HEADER* e, D_POINT* lo, D_POINT* hi) { return obj_extents_ex(e, lo, hi, nullptr, 0); }

// Whether two objects' boxes meet (touching counts).
bool boxes_meet(ENT_HEADER* a, ENT_HEADER* b) {
  D_POINT alo, ahi, blo, bhi;
  // When a box can't be measured the answer is yes, so the caller still tries the solid operation
  // instead of silently leaving the piece uncut.
  if (!extents_all(a, &alo, &ahi) || !extents_all(b, &blo, &bhi)) return true;
  const double t = 1e-6;
  return alo.x <= bhi.x + t && blo.x <= ahi.x + t && alo.y <= bhi.y + t && blo.y <= ahi.y + t &&
         alo.z <= bhi.z + t && blo.z <= ahi.z + t;
}

// The tolerance of the band tests: pieces lie on the band heights up to
// what the solid operations leave.
constexpr double kBandTolerance = 1e-3;

}  // namespace

// The part of a bay's or lug's height that falls in one band, 0 when it does not reach it. With
// BorderPlace 900, BorderHeight 100, elevation 950 and height 2000, the top is 2950: band 1 gives
// 0, band 2 gives 100 - 50 = 50, band 3 gives 2950 - 1000 = 1950, which together make up the 2000
// again.
double BayLugBandHeight(const ParamSet* r, const WALL_OPENING* item, int band) {
  const double t = geo_tolerance;
  const double elevation = item->elevation;
  double top = elevation + item->height;
  const double bp = r->BorderPlace, bh = r->BorderHeight;
  double s = 0;
  switch (band) {
    case 1:
      if (bp < elevation) return 0;
      if (top > bp - t) top = bp;
      s = std::min(top, bp) - elevation;
      break;
    case 2:
      if (top < bp + t || bp + bh - t < elevation) return 0;
      if (top >= bp + bh)
        s = bh;
      else if (top < bp + bh + t)
        s = top - bp;
      // An opening that starts inside the border strip loses the part of the strip below its
      // elevation.
      if (elevation > bp - t) s -= elevation - bp;
      break;
    case 3:
      if (top <= bp + bh + t) return 0;
      s = elevation > bp + bh - t ? top - elevation : top - bp - bh;
      break;
    default: return 0;
  }
  // This comes after the early returns, so a band that is not reached stays 0 even when Hidden
  // asks for the flat height 1.
  if (r->Hidden) s = 1;
  return s > 0 ? s : 0;
}

// Must agree with BayLugBandHeight: each band starts at its own lower edge or at the elevation,
// whichever is higher. With the border from 900 to 1000 and elevation 950, band 2 starts at 950
// and band 3 at 1000. Hidden puts them all at 0.
void OpeningBodyPosition(const ParamSet* r, const WALL_OPENING* item, int band, D_POINT* out) {
  double z = item->elevation;
  if (band == 2) z = std::max(r->BorderPlace, item->elevation);
  if (band == 3) z = std::max(r->BorderPlace + r->BorderHeight, item->elevation);
  if (r->Hidden) z = 0;
  *out = {item->position, item->offset, z};
}

ENT_HEADER* OpeningBody(const ParamSet* record, const WALL_OPENING* item, int band) {
  // In the opening's own frame: the band's position taken back out.
  D_POINT at;
  OpeningBodyPosition(record, item, band, &at);
  MAT4 back;
  mat4_identity(&back);
  const D_POINT minus{-at.x, -at.y, -at.z};
  mat4_translate(&back, &minus);
  // The inverse shift is passed in place of the wall's matrix, so the two translations cancel and
  // the prism's corner lies at the origin.
  return opening_body_at(record, item, band, &back);
}

// Gives null for bays and lugs. A placed model has its placement reset to identity. The caller
// owns the result; CutOpenings puts it into the opening's group.
ENT_HEADER* OpeningSecondBody(const ParamSet* record, const WALL_OPENING* item, int arg) {
  if (!is_through(item->kind)) return nullptr;
  ENT_HEADER* model = BuildOpeningModel(item, record->Hidden, arg);
  if (!model) return nullptr;
  if (auto* placed = omod_is_placed(model->type) ? ent_data_as<PLACED_DATA>(model) : nullptr)
    mat4_identity(&placed->placement);
  RoomSetKindBlock(model, item->kind == RK_WINDOW ? RK_WINDOW_BODY2 : RK_DOOR_BODY2);
  return model;
}

// The list is both input and output: cut pieces take the place of the originals, and the opening
// groups are appended at the end. Without a wall matrix the list is left as it was.
void CutOpenings(ENT_LIST* pieces, ParamSet* record, ENT_HEADER* room, int edge) {
  MAT4 wall;
  if (!WallPlacementMatrix(&wall, room, edge)) return;
  ENT_LIST made;
  // Finished openings wait here until all cutting is done, so that later openings don't meet them
  // while walking the pieces.
  lst_init(&made);
  for (int i = 0; i < record->opening_count(); ++i) {
    const WALL_OPENING* item = record->opening(i);
    if (item->kind == -1) continue;
    const bool lug = item->kind == RK_LUG;
    // With Hidden set there is a single flat body, and it serves the pieces of every band.
    const bool banded = !record->Hidden && is_bay_or_lug(item->kind);
    ENT_HEADER* bodies[3] = {opening_body_at(record, item, 1, &wall), nullptr, nullptr};
    if (banded) {
      bodies[1] = opening_body_at(record, item, 2, &wall);
      bodies[2] = opening_body_at(record, item, 3, &wall);
    }
    for (ENT_HEADER* piece = pieces->first; piece;) {
      // Read before the cut, because the piece may be destroyed. It also keeps the new results,
      // inserted before the piece, from being cut again by the same opening.
      ENT_HEADER* next = piece->links[0].next;
      // The record is passed in because the pieces have no owning wall to read it from yet;
      // BuildWallFromEdge sets the owner after the cut.
      const int band = PieceBand(piece, record, 1);
      ENT_HEADER* operand = banded && band == 2 ? bodies[1] : banded && band == 3 ? bodies[2] : bodies[0];
      ENT_LIST result;
      lst_init(&result);
      if (operand && piece->type == OT_BREP && boxes_meet(piece, operand) &&
          brep_boolean(piece, operand, lug ? 0 : 2, &result) == 1) {
        while (ENT_HEADER* r = result.first) {
          lst_remove_in_slot(0, &result, r);
          // The kind has to be set again, since PieceBand returns 0 for anything but a wall piece
          // and the next opening would then choose the wrong body. The looks are written again for
          // the new object.
          RoomSetKindBlock(r, RK_WALL_PIECE);
          mapset_write_object(&record->looks, r);
          lst_insert_before_in_slot(0, pieces, piece, r);
        }
        // Runs even when the result list was empty, so a piece wholly consumed by the opening
        // disappears.
        obj_destroy(piece, pieces);
      } else {
        obj_destroy_list(&result);
      }
      piece = next;
    }
    ENT_LIST parts;
    lst_init(&parts);
    // The bodies used for cutting are not thrown away: they live on, hidden, as members of the
    // opening's group.
    for (ENT_HEADER* b : bodies)
      if (b) lst_append_in_slot(0, &parts, b);
    if (ENT_HEADER* second = is_through(item->kind) ? OpeningSecondBody(record, item, 0) : nullptr)
      lst_append_in_slot(0, &parts, second);
    ENT_HEADER* opening = omod_group_take(&parts);
    for (ENT_HEADER* m = ent_data_as<GROUP_DATA>(opening)->members.first; m; m = m->links[0].next) m->owner = opening;
    OpeningDataWrite(opening, item);
    D_POINT lo, hi;
    if (!extents_all(opening, &lo, &hi)) {
      obj_destroy(opening, nullptr);
      break;
    }
    ent_data_as<GROUP_DATA>(opening)->box[0] = lo;
    ent_data_as<GROUP_DATA>(opening)->box[1] = hi;
    lst_append_in_slot(0, &made, opening);
  }
  while (ENT_HEADER* o = made.first) {
    lst_remove_in_slot(0, &made, o);
    lst_append_in_slot(0, pieces, o);
  }
}

// Returns the new wall group, or null for a missing edge, one with a positive middle, one shorter
// than geo_tolerance, or a wall that ends up without members or extents. The record is changed on
// the way: length is measured from the edge's end points and WallNo is taken from the edge.
ENT_HEADER* BuildWallFromEdge(ENT_HEADER* room, ParamSet* record, int edge) {
  // Failed cuts are expected here (a piece stays whole): no message for them.
  struct ReportOff {
    // The destructor puts the saved value back, so the early returns below restore it as well.
    int saved = solid_state.bool_report;
    ReportOff() { solid_state.bool_report = 0; }
    ~ReportOff() { solid_state.bool_report = saved; }
  } report_off;
  ROOM_EDGE* e = RoomEdge(room, edge);
  D_POINT a, b;
  if (!e || e->middle > 0 || !EdgeEndPoints(room, edge, &a, &b)) return nullptr;
  record->length = vec3_distance(&a, &b);
  if (record->length < geo_tolerance) return nullptr;
  ENT_LIST list;
  lst_init(&list);
  BARR contours{};
  CutWallFootprints(room, record, edge, &contours);
  for (std::int32_t i = 0; i < contours.count; ++i) {
    auto* piece = static_cast<CONTOUR*>(barr_at(&contours, i));
    // Bands count from 0 here, but from 1 in PieceBand, BayLugBandHeight and OpeningBodyPosition.
    // A band that yields no body is passed over.
    for (int band = 0; band < 3; ++band) {
      ENT_HEADER* body = nullptr;
      if (!BuildWallPiece(room, record, edge, piece, &body, band) || !body) continue;
      RoomSetKindBlock(body, RK_WALL_PIECE);
      mapset_write_object(&record->looks, body);
      lst_append_in_slot(0, &list, body);
    }
  }
  // An element size of 0 means the array was never set up, so there is nothing to free.
  if (contours.element_size) {
    cnt_list_free_points(&contours);
    barr_free(&contours);
  }
  e->changed = 0;
  if (record->opening_count()) CutOpenings(&list, record, room, edge);
  ENT_HEADER* wall = omod_group_take(&list);
  auto* d = ent_data_as<GROUP_DATA>(wall);
  // PieceBand and SurfaceFaceCode reach the wall's data through this owner link.
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) m->owner = wall;
  // Set before WallDataWrite so that the number is part of the data stored on the wall.
  record->WallNo = e->wall_no;
  WallDataWrite(wall, record);
  mapset_write_object(&record->looks, wall);
  D_POINT lo, hi;
  if (!d->members.first || !extents_all(wall, &lo, &hi)) {
    obj_destroy(wall, nullptr);
    return nullptr;
  }
  d->box[0] = lo;
  d->box[1] = hi;
  // The opening bodies already have this matrix worked into their position; here it is stored on
  // the group, after the box was measured.
  WallPlacementMatrix(&d->placement, room, edge);
  return wall;
}

// The band (1 to 3) is read from the height of the piece's box. With the border from 900 to 1000,
// a box from 0 to 900 is band 1, 900 to 1000 is band 2, and 1000 upwards is band 3. A box from 0
// to 1000 fits none and gives 0, as do other kinds of object and pieces without an owner when no
// record is used.
int PieceBand(ENT_HEADER* object, const ParamSet* record, int useRecord) {
  if (RoomPartKind(object) != RK_WALL_PIECE) return 0;
  // Declared outside the branch because record may point at it until the end of the function.
  ParamSet owner;
  if (!useRecord || !record) {
    if (!object->owner) return 0;
    ParamSetFromWall(object->owner, &owner, 0);
    record = &owner;
  }
  D_POINT lo, hi;
  if (!obj_extents(object, &lo, &hi)) return 0;
  const double t = kBandTolerance, bp = record->BorderPlace, top = bp + record->BorderHeight;
  if (lo.z > -t && hi.z < bp + t) return 1;
  if (lo.z > bp - t && hi.z < top + t) return 2;
  if (lo.z > top - t) return 3;
  return 0;
}

int WallFaceCode(ENT_HEADER* room, ENT_HEADER* wall, const D_POINT* point, int band) {
  ParamSet r;
  ParamSetFromWall(wall, &r, 0);
  D_POINT c[8], banded[8];
  if (!WallBandCorners(room, &r, 0, c) || !WallBandCorners(room, &r, band, banded)) return 1;
  const double t = kBandTolerance;
  // Points at the base or top height get code 1 before the sides are tested, so the edges between
  // them count as horizontal faces.
  if (std::fabs(point->z - c[0].z) < t || std::fabs(point->z - c[4].z) < t) return 1;
  // The distance of the point from the vertical plane through a and b.
  const auto off = [&](const D_POINT& a, const D_POINT& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // The cross product divided by the length, seen from above: for a = (0, 0), b = (4, 0) and the
    // point (2, 3) it is 12 / 4 = 3. Two coinciding corners give a huge distance, so that side
    // never matches.
    return len > 0 ? std::fabs((point->x - a.x) * dy - (point->y - a.y) * dx) / len : 1e300;
  };
  const double bp = r.BorderPlace, top = bp + r.BorderHeight;
  const int by_height = point->z <= bp ? 0 : point->z <= top ? 1 : 2;
  // One pair of sides gets 4, 3, 2 from the bottom band upwards, the other 7, 6, 5. With the
  // border from 900 to 1000, a point at height 950 gets 3 or 6. A point on an edge shared by both
  // pairs goes to this first one.
  if (off(c[1], c[2]) < t || off(c[0], c[1]) < t) return 4 - by_height;
  if (off(c[2], c[3]) < t || off(c[3], c[0]) < t) return 7 - by_height;
  return 1;
}

// Code 2 marks the face turned towards the room: the floor above height 0, the ceiling up to the
// tallest wall. With walls of 2500, a ceiling point at 2500 gets 2 and one at 2600 gets 1.
int FloorCeilingFaceCode(ENT_HEADER* room, const D_POINT* point, int kind) {
  if (kind == RK_FLOOR) return point->z > 0 ? 2 : 1;
  if (kind == RK_CEILING) return point->z <= MaxWallHeight(room) + kBandTolerance ? 2 : 1;
  return 1;
}

int SurfaceFaceCode(ENT_HEADER* room, ENT_HEADER* object, const D_POINT* point) {
  switch (RoomPartKind(object)) {
    case RK_WALL: return WallFaceCode(room, object, point, 0);
    case RK_WALL_PIECE:
      // A loose piece has no wall data to compare against, so it gets code 1.
      return object->owner ? WallFaceCode(room, object->owner, point, PieceBand(object, nullptr, 0)) : 1;
    case RK_FLOOR:
    case RK_CEILING: return FloorCeilingFaceCode(room, point, RoomPartKind(object));
    default: return 1;
  }
}

// A walk callback: a non-zero user[0] shows the opening bodies, zero hides them. The second bodies
// made by OpeningSecondBody are of other kinds and stay untouched.
int MarkOpeningBody(ENT_HEADER* object, OMOD_WALK* walk) {
  const int kind = RoomPartKind(object);
  if (kind != RK_WINDOW_BODY && kind != RK_DOOR_BODY && kind != RK_BAY_BODY && kind != RK_LUG_BODY) return 1;
  if (walk->user[0])
    object->flags = ENT_EDGES_ONLY;
  else
    object->flags |= ENT_HIDDEN;
  undo_note_changed(object);
  return 1;
}

int LookupProtoParamId(const char* name, const char* library_path, std::int32_t id) {
  if (!name || !library_path || !*library_path) return 0;
  // The library's parameter file: its path with the extension of file kind 12.
  std::string table = library_path;
  const std::size_t slash = table.find_last_of("/\\");
  const std::size_t dot = table.find_last_of('.');
  // The dot counts only after the last slash; in "lib.v2/doors" it belongs to the folder, so
  // nothing is cut off and the extension is simply appended.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) table.erase(dot);
  table += ftype_ext(12);
  if (!file_exists(table.c_str(), 0)) return 0;
  BARR rows{};
  barr_init(&rows, sizeof(PROTO_PARAM));
  proto_params_load(&rows, table.c_str(), id);
  int found = 0;
  // Stops at the first name that matches regardless of case. 0 means not found.
  for (std::int32_t i = 0; i < rows.count && !found; ++i) {
    const auto* p = static_cast<const PROTO_PARAM*>(barr_at(&rows, i));
    if (text_cmp_nocase(p->name, name) == 0) found = p->par_id;
  }
  barr_free(&rows);
  return found;
}

namespace {

// The byte-1 framed list of zero-terminated fields.
void text_field(std::string* text, const char* field) {
  text->append(field);
  text->push_back('\0');
}

}  // namespace

// Rebuilds the opening's text: byte 1, the library, the prototype id, pairs of parameter id and
// value, a "0" field and a closing byte 1. Returns 0 and leaves the old text alone for bays and
// lugs, or when no library is known.
int OpeningProtoInfo(WALL_OPENING* item) {
  if (!is_through(item->kind)) return 0;
  const char* library = room_seams.proto_current_library ? room_seams.proto_current_library() : nullptr;
  std::string text;
  const char* old = item->proto_info;
  if (old && old[0] == 1) {
    // The old text is kept up to its closing "0" field when its library is
    // the current one or one of the history (which then becomes current).
    // Field by field up to the closing byte 1; an empty field ends a damaged text.
    std::size_t end = 0;
    for (std::size_t i = 1; i < 63530;) {
      if (old[i] == 1) {
        end = i;
        break;
      }
      const std::size_t n = std::strlen(old + i);
      if (n == 0) break;
      i += n + 1;
    }
    const char* first_field = old + 1;
    bool known = false;
    // end is still 0 when no closing byte was found, so a damaged text is not kept and a fresh one
    // is started below.
    if (end > 4) {
      if (library && text_cmp_nocase(first_field, library) == 0) {
        known = true;
      } else if (room_seams.proto_library_known && room_seams.proto_library_known(first_field)) {
        known = true;
        // Asked for again because the history check may have changed the current library.
        library = room_seams.proto_current_library ? room_seams.proto_current_library() : first_field;
      }
    }
    // Drops the closing "0" and its zero byte. For byte 1, "lib", "7", "0", byte 1, the closing
    // byte is at index 9, and the 7 bytes kept end after the "7" field.
    if (known) text.assign(old, end - 2);
  }
  if (text.empty()) {
    if (!library) return 0;
    text.push_back('\1');
    text_field(&text, library);
    text_field(&text, text_int_slot(item->proto_id, 0, 10, 1, 0));
  }
  // The order must match the names in resource 13949, since both are indexed by k. The fourth
  // value is 0 when the height is exactly 1, otherwise 1. The elevation is fifth and is written
  // for windows but not for doors.
  const double values[5] = {item->height, item->width, item->depth, item->height != 1 ? 1.0 : 0.0,
                            item->elevation};
  const int names = item->kind == RK_WINDOW ? 5 : 4;
  for (int k = 0; k < names; ++k) {
    const int par = LookupProtoParamId(txt_res_field(13949, k), library, item->proto_id);
    // A parameter the library lacks is left out whole, so ids and values stay paired.
    if (!par) continue;
    text_field(&text, text_int_slot(par, 0, 10, 1, 0));
    text_field(&text, text_number_slot(values[k], 1, 3));
  }
  text_field(&text, "0");
  text.push_back('\1');
  // Freed only now: library may point into the old text, and the lookups above still read it.
  if (item->proto_info) VFree(item->proto_info);
  item->proto_info = static_cast<char*>(VMalloc(static_cast<std::int32_t>(text.size() + 1)));
  // Copied by size, because the zeros between the fields would end a string copy after the first
  // one.
  std::memcpy(item->proto_info, text.data(), text.size());
  item->proto_info[text.size()] = '\0';
  return 1;
}
