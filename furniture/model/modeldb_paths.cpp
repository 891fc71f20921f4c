/*
 * Turns contour loops, path objects and slot cuts into TPaths and TSlots rows and writes them.
 * Coordinates, work ids and slot types do not fit the row itself, so they are appended as
 * PARAM_ROW entries to a list that the owner supplies and several rows may share. Each entry
 * carries its table name and row number, and the writers use these to pick out their own entries
 * after the main row is stored. The row number must therefore be set before anything is added, and
 * the list must outlive the rows pointing to it.
 */
#include "furniture/model/modeldb_paths.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/model/modeldb_params.h"
#include "geom/curves/arc_construct.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/plane2.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "furniture/elements/elem_attr.h"

namespace {

// Lengths below this are taken as zero, which in the slot text asks for the panel diagonal.
constexpr double kSlotTinyLength = 1e-7;

// Tags parameters for one path: Hold1 is the path number, Hold2 the kind and Hold3 the segment.
// PathID is read at each add, so set it first; without a list the values are dropped.
struct PathSink {
  PATH_ROW* row;
  std::int32_t kind = 0, segment = 0;
  void add(const char* name, double v) {
    PARAM_ROW p;
    ParamRowSet(&p, "TPaths", row->PathID, kind, segment, name, 0, v, "");
    PathRowAddParam(row, p);
  }
};

}  // namespace

// The list belongs to the owner, so its pointer survives the reset and the parameters already in
// it stay.
void PathRowClear(PATH_ROW* row) {
  std::vector<PARAM_ROW>* params = row->params;
  *row = PATH_ROW{};
  row->params = params;
}

// Returns the list's new size, or 0 when the row has no list.
int PathRowAddParam(PATH_ROW* row, const PARAM_ROW& param) {
  if (!row->params) return 0;
  row->params->push_back(param);
  return static_cast<int>(row->params->size());
}

bool PathRowFromLoop(PATH_ROW* row, const CONTOUR* contour, std::int32_t loop, std::int32_t pathId, int isTCuts,
                     const PATH_WORKS* works) {
  row->IsTCuts = isTCuts ? 1 : 0;
  row->PathID = pathId;
  row->IsParametric = 1;
  CONTOUR one{};
  // The loop is extracted into a contour of its own, whose points are released at the end; from
  // here on a failure must leave through that cleanup.
  if (!contour || !cnt_extract(contour, &one, loop)) return false;
  D_POINT centre{};
  double radius = 0;
  // The test covers the whole loop, so when it holds, each of its pieces is treated as the circle
  // below, whatever kind the piece has.
  const bool circle = cnt_single_circle(&one, &centre, &radius) != 0;
  PathSink sink{row};
  bool any = false, ok = true;
  double last_c[3] = {0, 0, 0};
  std::int32_t cursor = 0;
  CNT_PRIM prim{};
  while (ok && cursor >= 0 && cnt_next_element(&one, &prim, 0, &cursor, nullptr, nullptr)) {
    // Points are skipped before the counter moves, so they take no segment number.
    if (prim.kind == CNTP_POINT) continue;
    sink.segment++;
    if (works && works->bound) {
      std::vector<std::int32_t> ids;
      works->bound(works->context, static_cast<std::int32_t>(prim.link), &ids);
      // Works share the piece's segment number but use kind 0; the geometry kind is set again
      // right after.
      sink.kind = 0;
      for (std::int32_t id : ids) sink.add("WorkID", id);
    }
    sink.kind = circle ? 3 : prim.kind;
    switch (sink.kind) {
      case CNTP_LINE:
        sink.add("X1", prim.g.line.start.x), sink.add("Y1", prim.g.line.start.y);
        sink.add("X2", prim.g.line.end.x), sink.add("Y2", prim.g.line.end.y);
        any = true;
        break;
      case CNTP_ARC: {
        D_POINT mid{};
        if (!g2_arc3_midpoint(&prim.g.arc[0], &prim.g.arc[2], &prim.g.arc[1], &mid)) {
          // The break leaves just the switch. Clearing ok is what ends the loop, and the cleanup
          // below still runs.
          ok = false;
          break;
        }
        sink.add("X1", prim.g.arc[0].x), sink.add("Y1", prim.g.arc[0].y);
        sink.add("X2", prim.g.arc[2].x), sink.add("Y2", prim.g.arc[2].y);
        sink.add("XM", mid.x), sink.add("YM", mid.y);
        any = true;
        break;
      }
      case CNTP_CIRCLE: {
        // A circle split into several segments is written once.
        const double c[3] = {math_round_decimals(centre.x, 3), math_round_decimals(centre.y, 3),
                             math_round_decimals(radius, 3)};
        // Comparison uses the rounded values, the same 3 decimals a parameter keeps. A circle in
        // two halves gives one XC, YC, R set: the second half finds last_c equal and adds nothing.
        if (c[0] != last_c[0] || c[1] != last_c[1] || c[2] != last_c[2]) {
          sink.add("XC", centre.x), sink.add("YC", centre.y), sink.add("R", radius);
          for (int i = 0; i < 3; ++i) last_c[i] = c[i];
        }
        any = true;
        break;
      }
      case CNTP_SPLINE: {
        // The run's control points, shared ends once.
        std::vector<D_POINT> knots;
        const BARR* pieces = &prim.g.spline.pieces;
        for (std::int32_t k = 0; k < pieces->count; ++k) {
          const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(pieces, k));
          // Later pieces start at point 1 because their point 0 repeats the previous end. Two
          // pieces of degree 3 give 4 + 3 = 7 points.
          for (int j = k ? 1 : 0; j <= piece->degree && j < BEZIER_MAX_POINTS; ++j)
            knots.push_back({piece->points[j].x, piece->points[j].y, 0});
        }
        sink.add("NumKnots", static_cast<double>(knots.size()));
        // All these entries share the same names and tags, so their order in the list is what
        // pairs X with Y and keeps the points in sequence.
        for (const D_POINT& k : knots) sink.add("X", k.x), sink.add("Y", k.y);
        any = true;
        break;
      }
      default: break;
    }
  }
  cntprim_free(&prim);
  double length = 0;
  const bool measured = cnt_contour_length(&one, 1, &length) != nullptr;
  row->Length = length;
  row->Square = cnt_area(&one);
  cnt_free_points(&one);
  // Length and Square are filled in even when the result is false. A loop that gave no geometry
  // also returns false.
  return ok && measured && any;
}

namespace {

D_POINT paths_xform(const MAT4& m, const D_POINT& p) {
  D_POINT out{};
  mat4_xform_point(&m, &p, &out);
  return out;
}

// The point of the arc halfway through its sweep: its start turned about the
// normal by half the sweep.
D_POINT paths_arc_middle(const ARC_DATA& a) {
  D_POINT n = a.normal;
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A normal of almost no length gives no axis to turn about, so the start stands in and the
  // division below is avoided.
  if (len < 1e-12) return a.start;
  n = {n.x / len, n.y / len, n.z / len};
  const D_POINT v{a.start.x - a.centre.x, a.start.y - a.centre.y, a.start.z - a.centre.z};
  const double t = a.sweep / 2, c = std::cos(t), s = std::sin(t);
  const double dot = n.x * v.x + n.y * v.y + n.z * v.z;
  const D_POINT cross{n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x};
  // Rodrigues' rotation formula. With centre (0,0,0), start (1,0,0), normal +z and a sweep of pi,
  // t is pi/2 and cross is (0,1,0), so the middle is (0,1,0).
  return {a.centre.x + v.x * c + cross.x * s + n.x * dot * (1 - c),
          a.centre.y + v.y * c + cross.y * s + n.y * dot * (1 - c),
          a.centre.z + v.z * c + cross.z * s + n.z * dot * (1 - c)};
}

// Length of the member's collected points, and those points into the outline.
double paths_collected(ENT_HEADER* member, const MAT4& to_plane, std::vector<D_POINT>* outline) {
  BARR pts;
  // On failure the outline stays as it was; the spline case relies on this to notice that nothing
  // was collected.
  if (!obj_collect_curves(&pts, member, 0)) return 0;
  double length = 0;
  for (std::int32_t i = 0; i < pts.count; ++i) {
    // Length is summed on the points as collected, while the outline gets them moved into the
    // path's plane.
    const D_POINT p = curve_pt_at(&pts, i).p;
    if (i) {
      const D_POINT q = curve_pt_at(&pts, i - 1).p;
      length += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    outline->push_back(paths_xform(to_plane, p));
  }
  barr_free(&pts);
  return length;
}

}  // namespace

bool PathRowFromObject(PATH_ROW* row, ENT_HEADER* object, std::int32_t pathId, int isTCuts) {
  row->IsTCuts = isTCuts ? 1 : 0;
  row->PathID = pathId;
  row->IsParametric = 1;
  if (!object || object->type != OT_PATH) return false;
  MAT4 to_plane;
  mat4_identity(&to_plane);
  MAT4 frame;
  int mirror = 0;
  // to_plane is the inverse of the object's frame. It falls back to identity when there is no
  // frame or the frame can't be inverted, and coordinates then pass through unchanged.
  if (omod_object_frame(object, &frame, &mirror) && !mat4_invert(&frame, &to_plane)) mat4_identity(&to_plane);
  const ENT_LIST& members = ent_data_as<PATH_DATA>(object)->members;
  const bool backwards = (object->flags2 & ENT2_REVERSED_PATH) != 0;
  PathSink sink{row};
  double length = 0;
  bool measured = true;
  std::vector<D_POINT> outline;
  for (ENT_HEADER* m = backwards ? members.last : members.first; m; m = backwards ? m->links[0].prev : m->links[0].next) {
    // The two flags cancel: a reversed member inside a reversed path runs forward again. The walk
    // order follows the path's flag alone.
    const bool reversed = backwards != ((m->flags2 & ENT2_REVERSED_PATH) != 0);
    double side = 0;
    // A missing or non-finite "PathSide" gives segment 0, so several members may carry the same
    // number.
    sink.segment = elem_attr_get_number(m, "PathSide", &side) && std::isfinite(side) ? static_cast<std::int32_t>(side) : 0;
    switch (m->type) {
      case OT_LINE: {
        const LINE_DATA& l = *ent_data_as<LINE_DATA>(m);
        D_POINT a = paths_xform(to_plane, l.start), b = paths_xform(to_plane, l.end);
        if (reversed) std::swap(a, b);
        sink.kind = 1;
        sink.add("X1", a.x), sink.add("Y1", a.y), sink.add("X2", b.x), sink.add("Y2", b.y);
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        outline.push_back(a);
        outline.push_back(b);
        break;
      }
      case OT_ARC: {
        const ARC_DATA& arc = *ent_data_as<ARC_DATA>(m);
        D_POINT a = paths_xform(to_plane, arc.start), b = paths_xform(to_plane, arc.end);
        // The halfway point is the same from either end, so reversing swaps the ends and leaves it
        // alone.
        const D_POINT mid = paths_xform(to_plane, paths_arc_middle(arc));
        if (reversed) std::swap(a, b);
        sink.kind = 2;
        sink.add("X1", a.x), sink.add("Y1", a.y), sink.add("X2", b.x), sink.add("Y2", b.y);
        sink.add("XM", mid.x), sink.add("YM", mid.y);
        // The exact arc length, radius times sweep; the collected points below serve the outline,
        // and their summed length is ignored.
        length += std::fabs(arc.radius * arc.sweep);
        std::vector<D_POINT> pts;
        paths_collected(m, to_plane, &pts);
        if (reversed) std::reverse(pts.begin(), pts.end());
        outline.insert(outline.end(), pts.begin(), pts.end());
        break;
      }
      case OT_SPLINE: {
        const SPLINE_DATA& sp = *ent_data_as<SPLINE_DATA>(m);
        sink.kind = 4;
        sink.add("NumKnots", sp.point_count);
        for (int k = 0; k < sp.point_count && sp.points; ++k) sink.add("X", sp.points[k].x), sink.add("Y", sp.points[k].y);
        std::vector<D_POINT> pts;
        const double l = paths_collected(m, to_plane, &pts);
        // A spline has no closed length formula here, so without collected points the whole path
        // counts as unmeasured.
        if (pts.empty()) measured = false;
        length += l;
        if (reversed) std::reverse(pts.begin(), pts.end());
        outline.insert(outline.end(), pts.begin(), pts.end());
        break;
      }
      default: break;
    }
  }
  row->Length = length;
  // The area of the outline through its points, when it closes.
  row->Square = -1;
  // Shoelace sum over x and y; -1 remains when the outline is open or has under three points. The
  // rectangle (0,0), (2,0), (2,3), (0,3), (0,0) sums to 12, giving 6. Joints pushed twice by
  // neighbouring lines add 0, and fabs removes the sign of the direction.
  if (outline.size() >= 3) {
    const D_POINT& f = outline.front();
    const D_POINT& l = outline.back();
    if (std::fabs(f.x - l.x) < 1e-6 && std::fabs(f.y - l.y) < 1e-6) {
      double twice = 0;
      for (std::size_t i = 1; i < outline.size(); ++i)
        twice += outline[i - 1].x * outline[i].y - outline[i].x * outline[i - 1].y;
      row->Square = std::fabs(twice) / 2;
    }
  }
  return measured && members.first != nullptr;
}

bool PathRowWrite(const PATH_ROW& row, MODEL_DB* db, std::int32_t panelPos) {
  MdbRow r(db, MT_PATHS);
  if (!r.added()) return false;
  r.i32("PathID", row.PathID).i32("PanelPos", panelPos).flag("IsParametric", row.IsParametric != 0);
  r.flag("IsTCuts", row.IsTCuts != 0).dbl("Length", row.Length).dbl("Square", row.Square);
  // The parameters refer to this row, so they are not written if it fails.
  if (!r.Done()) return false;
  bool ok = true;
  if (row.params)
    for (const PARAM_ROW& p : *row.params)
      if (p.Hold1 == row.PathID && p.HoldTable == "TPaths") ok = ParamRowWrite(p, db, panelPos) && ok;
  return ok;
}

void SlotRowClear(SLOT_ROW* row) {
  std::vector<PARAM_ROW>* params = row->params;
  *row = SLOT_ROW{};
  row->params = params;
}

// The entry is tagged with the current SlotPos, so that must be set first. Calling it again
// appends another entry.
bool SlotRowAddType(SLOT_ROW* row, std::int32_t slotType) {
  if (!row->params) return false;
  PARAM_ROW p;
  ParamRowSet(&p, "TSlots", row->SlotPos, 0, 0, "SlotType", 0, slotType, "");
  row->params->push_back(p);
  return true;
}

bool SlotRowPlace(SLOT_ROW* row, const SLOT_CUT& cut, const D_POINT& origin, const D_POINT& direction,
                  const D_POINT& normal, std::int32_t slotPos, std::int32_t slotType) {
  row->SlotPos = slotPos;
  // Comes after SlotPos is set, because the type entry copies that number. The flag is 1 when a
  // list was there to take the entry.
  row->IsParametric = SlotRowAddType(row, slotType) ? 1 : 0;
  row->Plane = cut.side ? 1 : 0;
  row->Width = cut.width;
  row->Depth = cut.depth;
  row->Map = cut.map;
  // The frame: x along the direction, y along normal x direction.
  const D_POINT side{normal.y * direction.z - normal.z * direction.y, normal.z * direction.x - normal.x * direction.z,
                     normal.x * direction.y - normal.y * direction.x};
  const double lx = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  const double ly = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
  // A zero direction, or a normal parallel to it, gives no usable axes and would divide by almost
  // zero below.
  if (lx < 1e-9 || ly < 1e-9) return false;
  const D_POINT ex{direction.x / lx, direction.y / lx, direction.z / lx};
  const D_POINT ey{side.x / ly, side.y / ly, side.z / ly};
  const double s = std::fabs(normal.z) < 1e-6 ? 0.0 : (normal.z > 0 ? 1.0 : -1.0);
  // For a normal along z, flipping it flips both ey and this sign, so the shift is the same on
  // either face. Origin (10,20), direction +x, width 4 and length 100 give (10,22) to (110,22) for
  // both. A normal lying in the plane gives no shift.
  const double off = s * cut.width / 2;
  auto at = [&](double x, double y) { return D_POINT{origin.x + ex.x * x + ey.x * y, origin.y + ex.y * x + ey.y * y, 0}; };
  const D_POINT beg = at(0, off), end = at(cut.length, off);
  row->BegX = math_round_decimals(beg.x, 3);
  row->BegY = math_round_decimals(beg.y, 3);
  row->EndX = math_round_decimals(end.x, 3);
  row->EndY = math_round_decimals(end.y, 3);
  return true;
}

bool SlotRowWrite(const SLOT_ROW& row, MODEL_DB* db, std::int32_t panelPos) {
  MdbRow r(db, MT_SLOTS);
  if (!r.added()) return false;
  r.i32("SlotPos", row.SlotPos).i32("PanelPos", panelPos).flag("Plane", row.Plane != 0);
  r.dbl("BegX", row.BegX).dbl("BegY", row.BegY).dbl("EndX", row.EndX).dbl("EndY", row.EndY);
  r.dbl("Width", row.Width).dbl("Depth", row.Depth).i32("Map", row.Map).flag("IsParametric", row.IsParametric != 0);
  if (!r.Done()) return false;
  bool ok = true;
  if (row.params)
    for (const PARAM_ROW& p : *row.params)
      if (p.Hold1 == row.SlotPos && p.HoldTable == "TSlots") ok = ParamRowWrite(p, db, panelPos) && ok;
  return ok;
}

bool SlotsFromPropilText(const std::string& text, double thickness, double diagonal, std::vector<PARAM_ROW>* params,
                         std::vector<SLOT_ROW>* out) {
  std::vector<std::string> items;
  text_split(text, ",", items, 0);
  if (items.size() < 2) return false;
  const long n = std::strtol(items[0].c_str(), nullptr, 10);
  // A count below 1 is a valid text with no slots, unlike a text of fewer than two items, which is
  // malformed.
  if (n < 1) return true;
  // Checked before any slot is read, so a short text adds nothing. Two slots need 1 + 14 = 15
  // items; items beyond that are ignored.
  if (items.size() < 1 + 7 * static_cast<std::size_t>(n)) return false;
  for (long k = 0; k < n; ++k) {
    // Item 0 is the count, so slot 0 starts at item 1 and slot 1 at item 8.
    const std::size_t at = 1 + 7 * static_cast<std::size_t>(k);
    auto num = [&](std::size_t i) { return std::strtod(items[at + i].c_str(), nullptr); };
    const bool face_a = std::strtol(items[at].c_str(), nullptr, 10) == 1;
    const bool along_y = std::strtol(items[at + 1].c_str(), nullptr, 10) == 1;
    const double p = num(2), w = num(3), d = num(4), q = num(5);
    double len = num(6);
    std::int32_t slot_type = 0;
    // Slot type 1 records that the length came from the diagonal; a slot with its own length keeps
    // type 0.
    if (std::fabs(len) < kSlotTinyLength) {
      len = diagonal;
      slot_type = 1;
    }
    const double z = face_a ? thickness : 0;
    // q is the start along the slot's run and p places it across, so the two swap between x and y
    // with the direction.
    const D_POINT origin = along_y ? D_POINT{p, q, z} : D_POINT{q, w + p, z};
    const D_POINT direction = along_y ? D_POINT{0, 1, 0} : D_POINT{1, 0, 0};
    // The face shows in the sign of the normal and in cut.side; z itself does not reach the row,
    // which stores x and y.
    const D_POINT normal{0, 0, face_a ? -1.0 : 1.0};
    SLOT_CUT cut;
    cut.side = face_a ? 1 : 0;
    cut.width = w;
    cut.depth = d;
    cut.length = len;
    SLOT_ROW row;
    row.params = params;
    // Slots are numbered from 1 in each call, so two texts sharing one parameter list would give
    // entries with equal numbers.
    if (SlotRowPlace(&row, cut, origin, direction, normal, static_cast<std::int32_t>(k + 1), slot_type)) out->push_back(row);
  }
  return true;
}
