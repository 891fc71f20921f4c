#include "furniture/model/modeldb_paths.h"

#include <cmath>
#include <cstdlib>

#include "core/text/textutil.h"
#include "furniture/model/modeldb_params.h"
#include "geom/curves/arc_construct.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"

namespace {

constexpr double kSlotTinyLength = 1e-7;

struct PathSink {
  PATH_ROW* row;
  std::int32_t kind = 0, segment = 0;
  void add(const char* name, double v) {
    PARAM_ROW p;
    ParamRowSet(&p, "TPaths", row->PathID, kind, segment, name, 0, v, "");
    PathRowAddParam(row, p);
  }
};

std::vector<std::string> paths_split_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return items;
}

}  // namespace

void PathRowClear(PATH_ROW* row) {
  std::vector<PARAM_ROW>* params = row->params;
  *row = PATH_ROW{};
  row->params = params;
}

int PathRowAddParam(PATH_ROW* row, const PARAM_ROW& param) {
  if (!row->params) return 0;
  row->params->push_back(param);
  return static_cast<int>(row->params->size());
}

bool PathRowFromLoop(PATH_ROW* row, const CONTOUR* contour, std::int32_t loop, std::int32_t pathId, int isTCuts) {
  row->IsTCuts = isTCuts ? 1 : 0;
  row->PathID = pathId;
  row->IsParametric = 1;
  CONTOUR one{};
  if (!contour || !cnt_extract(contour, &one, loop)) return false;
  D_POINT centre{};
  double radius = 0;
  const bool circle = cnt_single_circle(&one, &centre, &radius) != 0;
  PathSink sink{row};
  bool any = false, ok = true;
  double last_c[3] = {0, 0, 0};
  std::int32_t cursor = 0;
  CNT_PRIM prim{};
  while (ok && cursor >= 0 && cnt_next_element(&one, &prim, 0, &cursor, nullptr, nullptr)) {
    if (prim.kind == CNTP_POINT) continue;
    sink.segment++;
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
          for (int j = k ? 1 : 0; j <= piece->degree && j < BEZIER_MAX_POINTS; ++j)
            knots.push_back({piece->points[j].x, piece->points[j].y, 0});
        }
        sink.add("NumKnots", static_cast<double>(knots.size()));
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
  return ok && measured && any;
}

bool PathRowWrite(const PATH_ROW& row, MODEL_DB* db, std::int32_t panelPos) {
  MdbRow r(db, MT_PATHS);
  if (!r.added()) return false;
  r.i32("PathID", row.PathID).i32("PanelPos", panelPos).flag("IsParametric", row.IsParametric != 0);
  r.flag("IsTCuts", row.IsTCuts != 0).dbl("Length", row.Length).dbl("Square", row.Square);
  if (!r.Done()) return false;
  bool ok = true;
  if (row.params)
    for (const PARAM_ROW& p : *row.params)
      if (p.Hold1 == row.PathID) ok = ParamRowWrite(p, db, panelPos) && ok;
  return ok;
}

void SlotRowClear(SLOT_ROW* row) {
  std::vector<PARAM_ROW>* params = row->params;
  *row = SLOT_ROW{};
  row->params = params;
}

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
  if (lx < 1e-9 || ly < 1e-9) return false;
  const D_POINT ex{direction.x / lx, direction.y / lx, direction.z / lx};
  const D_POINT ey{side.x / ly, side.y / ly, side.z / ly};
  const double s = std::fabs(normal.z) < 1e-6 ? 0.0 : (normal.z > 0 ? 1.0 : -1.0);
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
  const std::vector<std::string> items = paths_split_items(text);
  if (items.size() < 2) return false;
  const long n = std::strtol(items[0].c_str(), nullptr, 10);
  if (n < 1) return true;
  if (items.size() < 1 + 7 * static_cast<std::size_t>(n)) return false;
  for (long k = 0; k < n; ++k) {
    const std::size_t at = 1 + 7 * static_cast<std::size_t>(k);
    auto num = [&](std::size_t i) { return std::strtod(items[at + i].c_str(), nullptr); };
    const bool face_a = std::strtol(items[at].c_str(), nullptr, 10) == 1;
    const bool along_y = std::strtol(items[at + 1].c_str(), nullptr, 10) == 1;
    const double p = num(2), w = num(3), d = num(4), q = num(5);
    double len = num(6);
    std::int32_t slot_type = 0;
    if (std::fabs(len) < kSlotTinyLength) {
      len = diagonal;
      slot_type = 1;
    }
    const double z = face_a ? thickness : 0;
    const D_POINT origin = along_y ? D_POINT{p, q, z} : D_POINT{q, w + p, z};
    const D_POINT direction = along_y ? D_POINT{0, 1, 0} : D_POINT{1, 0, 0};
    const D_POINT normal{0, 0, face_a ? -1.0 : 1.0};
    SLOT_CUT cut;
    cut.side = face_a ? 1 : 0;
    cut.width = w;
    cut.depth = d;
    cut.length = len;
    SLOT_ROW row;
    row.params = params;
    if (SlotRowPlace(&row, cut, origin, direction, normal, static_cast<std::int32_t>(k + 1), slot_type)) out->push_back(row);
  }
  return true;
}
