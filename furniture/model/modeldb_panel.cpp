/*
 * Builds the database rows of one panel from a scene object and writes them out. Read fills the
 * element part first, then takes one of two paths: a panel description goes through
 * PanelLoadFromDesc, while an object without one is read from its attributes and extents. Both
 * paths append to the same row vectors in the record, and Write sends these out after the TPanels
 * row. Contour, slot and cut rows point into the record's path_params, so the record must stay in
 * place while its rows are used. Many steps carry on after a failure, so false can mean a partly
 * filled record.
 */
#include "furniture/model/modeldb_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/frame/type_builtins.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/panels/panel_desc.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_query.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr double kPanelAngleTolerance = 1e-6;
// Lengths nearer to zero than this count as zero: such a slot length takes the diagonal instead,
// and such a side inset leaves a rectangle plain.
constexpr double kPanelLengthTolerance = 1e-7;
constexpr std::int32_t kPanelBendKind = 100;

double pnl_rec_round(double v) { return math_round_decimals(v, 3); }

std::int32_t pnl_rec_whole(double v) {
  // NaN and the infinities give 0. The clamp has to come before the cast, because casting a double
  // outside the int32 range is undefined: 3e9 gives 2147483647, and -2.7 gives -2.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

bool pnl_rec_type_begins(const ENT_HEADER* o, const char* prefix) {
  if (!elem_attr_present(o, "FurnType")) return false;
  char type[7];
  ReadFurnTypeAttr(o, type);
  return std::strncmp(type, prefix, std::strlen(prefix)) == 0;
}

std::vector<ENT_HEADER*> pnl_rec_children(ENT_HEADER* object) {
  std::vector<ENT_HEADER*> out;
  // A null object, a leaf or a composite without a member list gives an empty vector, so callers
  // can loop without checks. Members keep their list order, which the counting in fix_lookup_visit
  // depends on.
  if (!object || !omod_is_composite(object->type)) return out;
  ENT_LIST* members = omod_member_list(object);
  if (!members) return out;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) out.push_back(m);
  return out;
}

// --- geometry of the panel ---

// The frame an object is measured in: the inverse of the given placement,
// turned about z so that x runs along the texture.
MAT4 pnl_rec_measure_frame(const MAT4* placement, double dir) {
  MAT4 m;
  mat4_identity(&m);
  // The identity is set again after a failed inversion, so that the result does not depend on what
  // the failed call left in m.
  if (placement && !mat4_invert(placement, &m)) mat4_identity(&m);
  if (dir > 0) {
    MAT4 turn;
    mat4_identity(&turn);
    // The turn is by -dir, which brings a texture lying at dir onto the x axis. With dir 90, a
    // panel that spans 600 in x and 300 in y measures 300 long and 600 wide.
    mat4_rotate_axis(&turn, 3, -dir);
    mat4_premultiply(&m, &turn);
  }
  return m;
}

bool pnl_rec_sizes(ENT_HEADER* o, const MAT4& frame, double size[3]) {
  D_POINT lo{}, hi{};
  // An inverted box (lo.x above hi.x) counts as no extents. On false the sizes are left untouched,
  // so a caller that started with zeros keeps them.
  if (!o || !obj_extents_tr(o, &lo, &hi, &frame) || lo.x > hi.x) return false;
  size[0] = pnl_rec_round(hi.x - lo.x);
  size[1] = pnl_rec_round(hi.y - lo.y);
  size[2] = pnl_rec_round(hi.z - lo.z);
  return true;
}

// The base geometry (or the object) in its own frame turned by the direction.
bool pnl_rec_plane_sizes(ENT_HEADER* object, double dir, double size[3]) {
  ENT_HEADER* base = FindBaseGeometry(object);
  if (!base) base = object;
  MAT4 own;
  int mirror = 0;
  const bool framed = omod_object_frame(base, &own, &mirror) != 0;
  return pnl_rec_sizes(base, pnl_rec_measure_frame(framed ? &own : nullptr, dir), size);
}

// The outline of the description with its outline operations, built on a
// copy so that the description's own record stays as it is.
bool pnl_rec_desc_contour(PanelDesc* desc, CONTOUR* out) {
  *out = CONTOUR{};
  // A description without a base reference has no outline to build. After a true result the caller
  // holds the contour's points and must release them with cnt_free_points.
  if (desc->section.base_ref <= 0) return false;
  PNL_WORK copy;
  pnl_work_init(&copy);
  if (!pnl_work_copy(&desc->section, &copy)) return false;
  const int built = pnl_outline_build_simple(&copy, out);
  pnl_work_release(&copy);
  return built != 0;
}

// The works the panel's assignments bind to a side of an element (every side
// with -1); the bend is no machining.
void pnl_rec_bound_works(const void* context, std::int32_t edgeCode, std::vector<std::int32_t>* works) {
  const auto* w = static_cast<const PNL_WORK*>(context);
  const std::int32_t item = code_low3(edgeCode), side = code_high(edgeCode);
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    // Edge code 2005 names side 2 of element 5. Works come out in assignment order, and one that
    // is bound both to that side and to -1 is listed twice.
    if (a->item == item && (a->side == side || a->side == -1) && a->kind != kPanelBendKind && a->treatment > 0)
      works->push_back(a->treatment);
  }
}

double pnl_rec_distance(const D_POINT& a, const D_POINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The length of one piece of a contour.
double pnl_rec_piece_length(const CNT_PRIM& p) {
  switch (p.kind) {
    case CNTP_LINE: return pnl_rec_distance(p.g.line.start, p.g.line.end);
    case CNTP_ARC: {
      const D_POINT& a = p.g.arc[0];
      const D_POINT& m = p.g.arc[1];
      const D_POINT& b = p.g.arc[2];
      // Twice the cross product of the three arc points, and the divisor of the circumcentre
      // formula below. It goes to zero as the points fall on one line, where no circle exists; the
      // chord is returned then.
      const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
      if (std::fabs(d) < 1e-12) return pnl_rec_distance(a, b);
      const double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
      const D_POINT c{(a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d,
                      (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d, 0};
      const double r = pnl_rec_distance(c, a);
      const double t0 = std::atan2(a.y - c.y, a.x - c.x), t1 = std::atan2(m.y - c.y, m.x - c.x),
                   t2 = std::atan2(b.y - c.y, b.x - c.x);
      const double two_pi = 2 * std::acos(-1.0);
      // Brings the turn from one angle to the other into the range from 0 up to 2 pi. The second
      // fmod is needed because the first keeps the sign of a negative difference.
      auto ccw = [&](double from, double to) { return std::fmod(std::fmod(to - from, two_pi) + two_pi, two_pi); };
      // The way from start to end that passes the middle point.
      const double sweep = ccw(t0, t1) <= ccw(t0, t2) ? ccw(t0, t2) : two_pi - ccw(t0, t2);
      return r * sweep;
    }
    case CNTP_SPLINE: {
      double length = 0;
      const BARR* pieces = &p.g.spline.pieces;
      for (std::int32_t k = 0; k < pieces->count; ++k) {
        const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(pieces, k));
        // The length is taken along the control polygon, not the curve itself, so a strongly bowed
        // piece comes out longer than its curve. The second bound keeps j inside the points array
        // whatever degree the piece states.
        for (int j = 1; j <= piece->degree && j < BEZIER_MAX_POINTS; ++j)
          length += std::hypot(piece->points[j].x - piece->points[j - 1].x, piece->points[j].y - piece->points[j - 1].y);
      }
      return length;
    }
    default: return 0;
  }
}

// Visits the pieces of every loop: (loop from 1, segment from 1, piece).
template <typename Visit>
bool pnl_rec_each_piece(const CONTOUR* c, Visit visit) {
  for (std::int32_t loop = 0; loop < c->contour_count; ++loop) {
    std::int32_t cursor = 0, segment = 0;
    CNT_PRIM prim{};
    bool go = true;
    // The same prim is refilled for each piece and freed once after the loop. A visitor must
    // therefore copy what it wants to keep.
    while (go && cursor >= 0 && cnt_next_element(c, &prim, loop, &cursor, nullptr, nullptr)) {
      // Points are passed over before the segment number goes up, so segments count lines, arcs
      // and splines without gaps.
      if (prim.kind == CNTP_POINT) continue;
      go = visit(loop + 1, ++segment, prim);
    }
    cntprim_free(&prim);
    // A visitor that returns false ends the whole walk, not just its loop; FixLocateSegment uses
    // this to stop at the first match.
    if (!go) return false;
  }
  return true;
}

}  // namespace

// --- butts ---

void ButtRowClear(BUTT_ROW* row) { *row = BUTT_ROW{}; }
// Swapping with an empty temporary gives the memory back, whereas clear() may keep the capacity.
void ButtRowFreeParams(BUTT_ROW* row) { std::vector<PARAM_ROW>().swap(row->params); }
int ButtRowAddParam(BUTT_ROW* row, const PARAM_ROW& param) {
  row->params.push_back(param);
  return static_cast<int>(row->params.size());
}

bool ButtRowFromDesc(BUTT_ROW* row, const PanelButt& entry, std::int32_t buttPos, double begX, double length) {
  row->ButtPos = buttPos;
  row->WorkID = entry.body;
  row->FormID = entry.type;
  row->BegX = begX;
  row->Length = length;
  row->Map = entry.option;
  static const char* const kForms[3][3] = {{"Coeff", "W", "H"}, {"Coeff", "D", "Angle"}, {"Coeff", "rT", "rB"}};
  // Forms outside 1 to 3 have no names in the table and so get no parameters. Form 2 with sizes 1,
  // 8 and 45 gives Coeff 1, D 8 and Angle 45. The parameters are appended, so a row that is used
  // again must be cleared first.
  row->IsParametric = entry.type >= 1 && entry.type <= 3 ? 1 : 0;
  if (row->IsParametric)
    for (int i = 0; i < 3; ++i) {
      PARAM_ROW p;
      // The parameter is filed under this table name and buttPos, the two values ButtRowWrite
      // compares before writing. Changing ButtPos afterwards would leave the parameters out of the
      // database.
      ParamRowSet(&p, "TButts", buttPos, 0, 0, kForms[entry.type - 1][i], 0, entry.size[i], "");
      ButtRowAddParam(row, p);
    }
  return true;
}

bool ButtRowWrite(const BUTT_ROW& row, MODEL_DB* db, std::int32_t unitPos) {
  MdbRow r(db, MT_BUTTS);
  if (!r.added()) return false;
  r.i32("ButtPos", row.ButtPos).i32("UnitPos", unitPos).i32("FormID", row.FormID).i32("WorkID", row.WorkID);
  r.dbl("BegX", row.BegX).dbl("Length", row.Length).i32("Map", row.Map).flag("IsParametric", row.IsParametric != 0);
  bool ok = r.Done();
  // Parameters are written after their butt row has gone in, so a failed row leaves none behind
  // without an owner. Among the parameters, one failure does not stop the rest.
  if (!ok) return false;
  for (const PARAM_ROW& p : row.params)
    if (p.Hold1 == row.ButtPos && p.HoldTable == "TButts") ok = ParamRowWrite(p, db, unitPos) && ok;
  return ok;
}

// --- cut-outs ---

void CutRowClear(CUT_ROW* row) {
  // The pointer to the shared parameter list is carried across the reset. Without it the contour
  // would lose its link to the record's path_params.
  std::vector<PARAM_ROW>* params = row->contour.params;
  *row = CUT_ROW{};
  row->contour.params = params;
}

bool CutRowFromDesc(CUT_ROW* row, PNL_WORK* work, const PNL_OP& entry, std::int32_t cutPos, std::int32_t panelLoops) {
  row->CutPos = cutPos;
  const PNL_PLACE& p = entry.place;
  // The fourth value of the placement is the depth; the first three are the origin that
  // PanelSlotsFromCuts uses.
  row->Depth = pnl_rec_round(p.a[3]);
  row->ExtrX = pnl_rec_round(p.normal.x);
  row->ExtrY = pnl_rec_round(p.normal.y);
  row->ExtrZ = pnl_rec_round(p.normal.z);
  row->PX = pnl_rec_round(p.direction.x);
  row->PY = pnl_rec_round(p.direction.y);
  row->PZ = pnl_rec_round(p.direction.z);
  row->flCut = p.flags;
  // Map is the eight bits above the lowest four of the flags: 309 shifted right by 4 gives 19. The
  // full flags still go to flCut.
  row->Map = (p.flags >> 4) & 255;
  row->PanLineType = entry.cls;
  // Panel loops take PathIDs from 1 to panelLoops, so adding that count keeps cut contours clear
  // of them: with two loops, cut 1 gets PathID 3. The fields up to here are set before the outline
  // is tried, so they hold even when it fails.
  row->contour.PathID = cutPos + panelLoops;
  row->contour.IsTCuts = 1;
  CONTOUR outline{};
  if (!work || !pnl_op_outline_placed(work, entry.item, &outline, nullptr, nullptr)) return false;
  // Loop 0 of the placed outline is the one that becomes the cut's contour. The outline is
  // released whether or not the row could be filled.
  const bool filled = PathRowFromLoop(&row->contour, &outline, 0, cutPos + panelLoops, 1);
  cnt_free_points(&outline);
  return filled;
}

bool CutRowWrite(const CUT_ROW& row, MODEL_DB* db, std::int32_t unitPos) {
  MdbRow r(db, MT_CUTS);
  if (!r.added()) return false;
  // PathPos repeats the contour's PathID and is what ties the cut to the contour row written
  // below.
  r.i32("CutPos", row.CutPos).i32("UnitPos", unitPos).i32("PathPos", row.contour.PathID).dbl("Depth", row.Depth);
  r.dbl("ExtrX", row.ExtrX).dbl("ExtrY", row.ExtrY).dbl("ExtrZ", row.ExtrZ);
  r.dbl("PX", row.PX).dbl("PY", row.PY).dbl("PZ", row.PZ);
  r.i32("flCut", row.flCut).i32("Map", row.Map).i32("PanLineType", row.PanLineType);
  // The contour is written only once the cut row is in, so no contour is left pointing at a
  // missing cut.
  if (!r.Done()) return false;
  return PathRowWrite(row.contour, db, unitPos);
}

// --- decorations ---

void DecorRowClear(DECOR_ROW* row) { *row = DECOR_ROW{}; }
void DecorRowFreeParams(DECOR_ROW* row) { std::vector<PARAM_ROW>().swap(row->params); }

bool DecorRowFromDesc(DECOR_ROW* row, const PanelMark& entry, std::int32_t decoratePos) {
  row->DecoratePos = decoratePos;
  row->Map = entry.face;
  row->Order = entry.key;
  row->TypeID = entry.first;
  row->MaterialID = entry.reference;
  return true;
}

bool DecorRowWrite(const DECOR_ROW& row, MODEL_DB* db, std::int32_t unitPos) {
  MdbRow r(db, MT_DECORATES);
  if (!r.added()) return false;
  r.i32("DecoratePos", row.DecoratePos).i32("UnitPos", unitPos).i32("Map", row.Map).i32("Order", row.Order);
  r.i32("TypeID", row.TypeID).i32("MaterialID", row.MaterialID).flag("IsParametric", row.IsParametric != 0);
  bool ok = r.Done();
  // Both materials are registered before the row's result is tested, so they reach the database
  // even when the decoration row fails.
  ModelDbAddMaterial(db, row.TypeID);
  ModelDbAddMaterial(db, row.MaterialID);
  if (!ok) return false;
  for (const PARAM_ROW& p : row.params)
    if (p.Hold1 == row.DecoratePos && p.HoldTable == "TDecorates") ok = ParamRowWrite(p, db, unitPos) && ok;
  return ok;
}

// --- fixing lines ---

FIX_ENTRY FixEntryOf(const PanelFixing& fixing) {
  FIX_ENTRY e;
  e.TypeID = fixing.kind;
  e.FixMask = fixing.flags;
  e.BegX = fixing.first;
  e.Length = fixing.second;
  // Builds the code in the form that contour pieces carry in their link, so FixLocateSegment can
  // compare the two directly. Element 3 with contour 12 gives 3012.
  e.edgeCode = fixing.element * 1000 + fixing.contour;
  return e;
}

void FixRowClear(FIX_ROW* row) { *row = FIX_ROW{}; }

bool FixRowInit(FIX_ROW* row, const FIX_ENTRY& entry, std::int32_t fixPos, std::int32_t pathId, std::int32_t segmentId,
                std::int32_t unitPos) {
  row->UnitPos = unitPos;
  row->FixPos = fixPos;
  row->TypeID = entry.TypeID;
  row->BegX = entry.BegX;
  row->Length = entry.Length;
  row->FixMask = entry.FixMask;
  row->PathID = pathId;
  row->SegmentID = segmentId;
  return true;
}

bool FixRowWrite(const FIX_ROW& row, MODEL_DB* db, std::int32_t elemPos) {
  MdbRow r(db, MT_FIXES);
  if (!r.added()) return false;
  r.i32("UnitPos", row.UnitPos).i32("FixPos", row.FixPos).i32("ElemPos", elemPos).i32("TypeID", row.TypeID);
  r.dbl("BegX", row.BegX).dbl("Length", row.Length).i32("FixMask", row.FixMask).i32("PathID", row.PathID);
  r.i32("SegmentID", row.SegmentID);
  return r.Done();
}

// The first piece whose link equals the code wins. When none matches, pathId and segmentId keep
// their old values, so callers must look at the result before using them.
bool FixLocateSegment(const CONTOUR* contour, std::int32_t edgeCode, std::int32_t* pathId, std::int32_t* segmentId) {
  if (!contour) return false;
  bool found = false;
  pnl_rec_each_piece(contour, [&](std::int32_t loop, std::int32_t segment, const CNT_PRIM& prim) {
    if (static_cast<std::int32_t>(prim.link) != edgeCode) return true;
    *pathId = loop;
    *segmentId = segment;
    found = true;
    return false;
  });
  return found;
}

namespace {

// State of one lookup: after turns true at the element with the wanted unit position and stays
// true for the rest of the walk, counter numbers the fittings met from then on, and done stops the
// recursion.
struct FixLookupRun {
  std::int32_t unit, wanted;
  bool after = false;
  std::int32_t counter = 0, result = 0;
  bool done = false;
};

// Visits an object before its members. With unit positions 5, 6, 7 and 8 in walk order, where 6
// and 8 are fittings, asking for the second one after 5 gives 8. Objects that are not elements are
// not counted, but their members are still searched.
void fix_lookup_visit(ENT_HEADER* o, FixLookupRun* run) {
  if (run->done) return;
  double unit = 0;
  if (ModelDbIsElement(o) && elem_attr_get_number(o, "UnitPos", &unit)) {
    if (pnl_rec_whole(unit) == run->unit) run->after = true;
    // The counter goes up only when the tests before it hold, so their order matters. The starting
    // element itself is counted if it is a fitting.
    if (run->after && pnl_rec_type_begins(o, "8004") && ++run->counter == run->wanted) {
      run->result = pnl_rec_whole(unit);
      run->done = true;
      return;
    }
  }
  for (ENT_HEADER* c : pnl_rec_children(o)) fix_lookup_visit(c, run);
}

}  // namespace

std::int32_t FixUnitPosLookup(std::int32_t elemUnitPos, std::int32_t fixPos) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    // Each top-level object starts with a fresh run, so neither the found element nor the count
    // carries over to the next object. A fixPos below 1 matches nothing and gives 0.
    FixLookupRun run{elemUnitPos, fixPos};
    fix_lookup_visit(e, &run);
    if (run.done) return run.result;
  }
  return 0;
}

int FixAttrParse(const char* value, std::size_t size, std::vector<FIX_ROW>* out) {
  // A value has to begin with a byte of 1. Anything else counts as holding no lines and is
  // reported as success.
  if (!value || size < 1 || static_cast<unsigned char>(value[0]) != 1) return 1;
  std::size_t at = 1;
  // The next token; false at the end of the value.
  auto token = [&](std::string* t) {
    if (at >= size) return false;
    const char* start = value + at;
    const void* nul = std::memchr(start, 0, size - at);
    // A token must end in a zero byte inside the value. Without this test the copy could run past
    // size.
    if (!nul) return false;
    t->assign(start, static_cast<const char*>(nul));
    at += t->size() + 1;
    return true;
  };
  auto is_end = [](const std::string& t) { return !t.empty() && static_cast<unsigned char>(t[0]) == 1; };
  // The second item of a group, held to 1 to 4, picks from this table: 1 gives 7, 2 gives 3, 3
  // gives 1 and 4 gives 5. The outcome is used only to decide the face mask.
  static const std::int32_t kKinds[4] = {7, 3, 1, 5};
  for (std::int32_t group = 1; group <= 4; ++group) {
    // An end marker between groups is the regular end, while one inside a group gives 0 below.
    // Rows already added to out stay in both cases.
    if (at < size && static_cast<unsigned char>(value[at]) == 1) return 1;
    std::string t[4];
    if (!token(&t[0])) return 0;
    for (int k = 1; k < 4; ++k)
      if (!token(&t[k]) || is_end(t[k])) return 0;
    std::vector<std::string> items;
    text_split(t[3], ",", items, 0);
    if (items.size() != 3) return 1;
    const std::int32_t type = static_cast<std::int32_t>(std::strtol(items[0].c_str(), nullptr, 10));
    const long kind_item = std::clamp(std::strtol(items[1].c_str(), nullptr, 10), 1L, 4L);
    const std::int32_t kind = kKinds[kind_item - 1];
    const bool other_face = std::strtol(items[2].c_str(), nullptr, 10) == 1;
    // A group with type 0 adds no row but still uses up its segment number. If group 1 has type 0
    // and group 2 has type 12, the single row gets FixPos 1 and SegmentID 2.
    if (type == 0) continue;
    FIX_ROW row;
    row.FixPos = static_cast<std::int32_t>(out->size()) + 1;
    row.TypeID = type;
    // The mask is 2 only for kinds 3 and 1 with the face item set: "12,2,1" has kind 3 and gets 2,
    // while "12,1,1" has kind 7 and gets 0.
    row.FixMask = other_face && kind != 7 && kind != 5 ? 2 : 0;
    row.PathID = 1;
    row.SegmentID = group;
    out->push_back(row);
  }
  return 1;
}

bool PanelFixesFromAttr(PANEL_RECORD* record, ENT_HEADER* object) {
  const std::int32_t d = blk_find_by_name("Fix");
  if (d <= 0 || obj_attr_find(d, object) <= 0) return false;
  const ATTR_DEF* def = blk_lookup(d);
  if (!def || def->type != ATTR_LINES) return true;
  // One byte more than the length given to the parser, and zeroed, so bytes the attribute does not
  // fill read as empty tokens.
  std::vector<char> value(ATTR_VALUE_MAX + 1, 0);
  if (!obj_get_attr(d, object, value.data())) return false;
  return FixAttrParse(value.data(), ATTR_VALUE_MAX, &record->fixes) != 0;
}

bool PanelFixesFromDesc(PANEL_RECORD* record, PanelDesc* desc) {
  if (desc->fixings.empty()) return true;
  CONTOUR contour{};
  if (!pnl_rec_desc_contour(desc, &contour)) return false;
  bool ok = true;
  for (std::size_t i = 0; i < desc->fixings.size(); ++i) {
    const FIX_ENTRY entry = FixEntryOf(desc->fixings[i]);
    std::int32_t path = 0, segment = 0;
    // A fixing whose edge is not on the outline ends the run: rows before it stay, later ones are
    // not tried, and the result is false. The break still passes through the release of the
    // contour.
    if (!FixLocateSegment(&contour, entry.edgeCode, &path, &segment)) {
      ok = false;
      break;
    }
    const auto pos = static_cast<std::int32_t>(i + 1);
    FIX_ROW row;
    // The record's UnitPos must already be set, since it is where the search for the fitting
    // starts. The n-th fixing of the description is paired with the n-th fitting after the panel.
    FixRowInit(&row, entry, pos, path, segment, FixUnitPosLookup(record->UnitPos, pos));
    record->fixes.push_back(row);
  }
  cnt_free_points(&contour);
  return ok;
}

// --- contours, slots and butts of the description ---

bool PanelPathsFromDesc(PANEL_RECORD* record, PanelDesc* desc) {
  CONTOUR contour{};
  // A description whose outline cannot be built gives no contour rows and still counts as read.
  if (!pnl_rec_desc_contour(desc, &contour)) return true;
  const PATH_WORKS works{&pnl_rec_bound_works, &desc->section};
  bool ok = true;
  for (std::int32_t i = 0; i < contour.contour_count; ++i) {
    PATH_ROW row;
    row.params = &record->path_params;
    if (!PathRowFromLoop(&row, &contour, i, i + 1, 0, &works)) ok = false;
    // A row that could not be filled is kept all the same, so paths.size() equals the number of
    // loops. PanelLoadFromDesc uses that size to number the cut contours.
    record->paths.push_back(row);
  }
  cnt_free_points(&contour);
  return ok;
}

bool PanelSlotsFromCuts(PANEL_RECORD* record, PanelDesc* desc) {
  if (desc->section.base_ref <= 0) return false;
  // Stands in for slots without a length of their own, since no straight slot inside the unit's
  // rectangle can be longer. A 600 by 800 unit gives 1000.
  const double diagonal = std::hypot(record->XUnit, record->YUnit);
  for (std::int32_t i = 0; i < desc->section.ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(&desc->section, i);
    if (!op || op->item <= 0) continue;
    const auto slot = std::find_if(desc->slots.begin(), desc->slots.end(),
                                   [&](const PanelSlot& s) { return s.item == op->item; });
    if (slot == desc->slots.end()) continue;
    SLOT_CUT cut;
    cut.id = slot->item;
    cut.side = slot->face != 0 ? 1 : 0;
    cut.width = slot->width;
    cut.depth = slot->depth;
    cut.length = slot->length;
    cut.map = slot->passes;
    std::int32_t type = 0;
    // A positive length is kept with type 0. Zero becomes the diagonal with type 1, and a negative
    // length becomes the diagonal with type 2. The zero test comes first, so a tiny negative value
    // counts as zero.
    if (std::fabs(cut.length) < kPanelLengthTolerance) {
      cut.length = diagonal;
      type = 1;
    } else if (cut.length < 0) {
      cut.length = diagonal;
      type = 2;
    }
    const D_POINT origin{op->place.a[0], op->place.a[1], op->place.a[2]};
    SLOT_ROW row;
    row.params = &record->path_params;
    // The slot of the operation at position p of the list is numbered p + 1.
    if (SlotRowPlace(&row, cut, origin, op->place.direction, op->place.normal, i + 2, type))
      record->slots.push_back(row);
  }
  return true;
}

namespace {

bool pnl_rec_butts_from_contour(PANEL_RECORD* record, PanelDesc* desc) {
  if (desc->butts.empty()) return true;
  CONTOUR contour{};
  if (!pnl_rec_desc_contour(desc, &contour)) return false;
  std::int32_t position = 0;
  // Each match of a piece, a work bound to it and a butt with that machining gives one row, so a
  // butt used on two sides yields two. Positions run on across all loops, and each row covers its
  // piece from 0 to the full length.
  pnl_rec_each_piece(&contour, [&](std::int32_t, std::int32_t, const CNT_PRIM& prim) {
    std::vector<std::int32_t> works;
    pnl_rec_bound_works(&desc->section, static_cast<std::int32_t>(prim.link), &works);
    for (std::int32_t w : works)
      for (const PanelButt& b : desc->butts)
        if (b.body > 0 && b.body == w) {
          BUTT_ROW row;
          ButtRowFromDesc(&row, b, ++position, 0, pnl_rec_round(pnl_rec_piece_length(prim)));
          record->butts.push_back(std::move(row));
        }
    return true;
  });
  cnt_free_points(&contour);
  return true;
}

}  // namespace

bool PanelDescParamsAdd(PANEL_RECORD* record, PanelDesc* desc) {
  auto add = [&](const char* name, double value) {
    PARAM_ROW p;
    ParamRowSet(&p, "TPanels", 0, 0, 0, name, 0, value, "");
    record->AddParam(p);
  };
  const PanelBent& b = desc->bent;
  // An axis of 1 stays 1, and any other value is written as 2.
  const double bend_axis = b.axis == 1 ? 1 : 2;
  switch (desc->shape) {
    case PANEL_FREE:
      record->FormType = 0;
      record->IsParametric = 0;
      break;
    case PANEL_RECT:
    case PANEL_FOUR_POINTS: record->FormType = 0; break;
    case PANEL_BENT_ARC:
      record->FormType = 1;
      add("ArcChord.Chord", b.chord);
      add("ArcChord.Caving", b.rise);
      add("BendAxis", bend_axis);
      break;
    case PANEL_BENT_RUNS: {
      record->FormType = 2;
      // The arc between the runs through its chord and rise.
      double angle = 0, radius = 0;
      const double half = b.chord / 2, h = std::fabs(b.rise);
      // The radius comes from the half chord and the rise. A chord of 200 with a rise of 100 gives
      // radius 100 and 180 degrees. A flat or closed arc would divide by zero or mean nothing, so
      // angle and radius stay 0.
      if (h > 1e-9 && half > 1e-9) {
        radius = (half * half + h * h) / (2 * h);
        angle = 2 * std::asin(std::min(1.0, half / radius)) * 180 / std::acos(-1.0);
        // asin covers at most a half circle, so a rise above the radius needs the larger arc:
        // chord 120 and rise 180 give radius 100, and 73.74 degrees becomes 286.26.
        if (h > radius) angle = 360 - angle;
      }
      add("LinesArc.A", angle);
      add("LinesArc.L1", b.run1);
      add("LinesArc.L2", b.run2);
      add("LinesArc.R", radius);
      add("LinesArc.Sym", b.spare);
      add("BendAxis", bend_axis);
      break;
    }
    default: record->FormType = 99; break;
  }
  add("ProfileTypeEnum", desc->outline_kind);
  if (desc->shape == PANEL_RECT) {
    // A rectangle is marked as curved once it has an operation, a cut angle or a side inset. The
    // side loop stops at the first sign, and the result replaces the value Read took from the
    // attribute.
    bool shaped = desc->section.ops.count > 0;
    for (int side = 0; side < 4 && !shaped; ++side) {
      // The angle cut of each side (its type code) and the side's inset.
      const std::int32_t cut_type = static_cast<std::int32_t>(desc->outline[80 + 36 * side]) |
                                    static_cast<std::int32_t>(desc->outline[81 + 36 * side]) << 8 |
                                    static_cast<std::int32_t>(desc->outline[82 + 36 * side]) << 16 |
                                    static_cast<std::int32_t>(desc->outline[83 + 36 * side]) << 24;
      if (cut_type != 0 || std::fabs(panel_outline_get(desc, 256 + 8 * side)) > kPanelLengthTolerance) shaped = true;
    }
    record->CurvePath = shaped ? 1 : 0;
  } else {
    record->CurvePath = 1;
  }
  return true;
}

bool PanelLoadFromDesc(PANEL_RECORD* record, PanelDesc* desc) {
  record->Thickness = desc->thickness;
  record->Dir = desc->direction;
  record->FigurPiece.clear();
  bool ok = PanelDescParamsAdd(record, desc);
  // Each step comes before "&& ok", so it runs even after an earlier one failed and the record
  // gets as much as can be read.
  ok = PanelPathsFromDesc(record, desc) && ok;
  ok = PanelFixesFromDesc(record, desc) && ok;
  ok = pnl_rec_butts_from_contour(record, desc) && ok;
  std::int32_t decorate = 0;
  for (const PanelMark& m : desc->marks) {
    DECOR_ROW row;
    DecorRowFromDesc(&row, m, ++decorate);
    record->decors.push_back(std::move(row));
  }
  ok = PanelSlotsFromCuts(record, desc) && ok;
  // Has to be taken after PanelPathsFromDesc has run; with a lower count the cut contours would
  // take PathIDs that belong to panel loops.
  const auto loops = static_cast<std::int32_t>(record->paths.size());
  for (std::int32_t i = 0; i < desc->section.ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(&desc->section, i);
    if (!op) continue;
    CUT_ROW row;
    row.contour.params = &record->path_params;
    if (!CutRowFromDesc(&row, &desc->section, *op, i + 1, loops)) ok = false;
    record->cuts.push_back(row);
  }
  return ok;
}

// --- attribute panels ---

bool PanelPathFromFurnPath(PANEL_RECORD* record, ENT_HEADER* object) {
  if (blk_find_by_name("FurnPath") <= 0) return false;
  ENT_HEADER* found = nullptr;
  std::vector<ENT_HEADER*> pending = pnl_rec_children(object);
  // A search level by level, so the nearest object with the attribute wins; the panel itself is
  // not tested. The list grows during the loop, which is why it is walked by index: push_back can
  // invalidate iterators.
  for (std::size_t i = 0; i < pending.size() && !found; ++i) {
    if (elem_attr_present(pending[i], "FurnPath")) {
      found = pending[i];
      break;
    }
    for (ENT_HEADER* c : pnl_rec_children(pending[i])) pending.push_back(c);
  }
  // Having no contour is normal and gives true. An object that carries the attribute but is not a
  // path gives false.
  if (!found) return true;
  if (found->type != OT_PATH) return false;
  PATH_ROW row;
  row.params = &record->path_params;
  const bool ok = PathRowFromObject(&row, found, 1, 0);
  record->paths.push_back(row);
  return ok;
}

bool PanelButtsFromAttr(PANEL_RECORD* record, ENT_HEADER* object) {
  std::string text;
  if (!elem_attr_get_text(object, "FRZTRC", &text)) return true;
  std::vector<std::string> items;
  text_split(text, ",", items, 0);
  // Four sides of seven items make 28, and a shorter text is refused before the groups are
  // indexed. Side 2, counted from 0, starts at item 14.
  if (items.size() < 28) return false;
  static const char* const kFacers[4] = {"Facer_B", "Facer_C", "Facer_D", "Facer_E"};
  std::int32_t position = 0;
  for (int side = 0; side < 4; ++side) {
    const std::string* g = &items[7 * static_cast<std::size_t>(side)];
    const std::int32_t form = static_cast<std::int32_t>(std::strtol(g[0].c_str(), nullptr, 10));
    if (form == 0) continue;
    PanelButt entry;
    entry.type = form;
    // A negative number, from -1 to -4 by side, takes the place of a machining id and lands in
    // WorkID. Butts from a description have ids above 0, so the two do not mix.
    entry.body = -(side + 1);
    entry.element = side + 1;
    for (int k = 0; k < 3; ++k) entry.size[k] = std::strtod(g[1 + k].c_str(), nullptr);
    double length = 0;
    if (!elem_attr_get_number(object, kFacers[side], &length)) length = 0;
    BUTT_ROW row;
    ButtRowFromDesc(&row, entry, ++position, 0, length);
    record->butts.push_back(std::move(row));
  }
  return true;
}

// --- the record ---

PANEL_RECORD::PANEL_RECORD() = default;
PANEL_RECORD::~PANEL_RECORD() = default;

bool PANEL_RECORD::Read(ENT_HEADER* object) {
  // The element part comes first because later steps use its unit position and unit sizes. If it
  // fails, nothing of the panel is read.
  if (!ELEM_RECORD::Read(object)) return false;
  bool ok = true;
  double curve = 0;
  const bool has_curve = elem_attr_get_number(object, "CurvePath", &curve) != 0;
  CurvePath = has_curve && std::fabs(curve) >= kPanelAngleTolerance ? 1 : 0;
  double posit = 0;
  const std::int32_t place = elem_attr_get_number(object, "Posit", &posit) ? pnl_rec_whole(posit) : 0;
  // Place 14 is stored as 13; other values pass through.
  MajorPlace = static_cast<std::int16_t>(place == 14 ? 13 : place);
  PanelDesc desc;
  if (PanelDescFromObject(object, &desc, 1)) {
    ok = PanelLoadFromDesc(this, &desc) && ok;
    // A negative direction is measured as 0, while the record keeps the value as it was given.
    const double dir = Dir < 0 ? 0 : Dir;
    ENT_HEADER* geometry = FindPanelGeometry(object);
    double size[3] = {};
    // Length and Width are measured in the description's placement, the plane sizes below in the
    // base geometry's own frame. A measurement that fails leaves its pair of fields as they were.
    if (pnl_rec_sizes(geometry ? geometry : object, pnl_rec_measure_frame(&desc.placement, dir), size)) {
      Length = size[0];
      Width = size[1];
    }
    if (pnl_rec_plane_sizes(object, dir, size)) {
      PlaneLength = size[0];
      PlaneWidth = size[1];
    }
    PanelDescFree(&desc);
    return ok;
  }
  // A panel of the older kind, told by its attributes; one without
  // "CurvePath" is flat.
  double pandir = 0;
  // PanDir 2 turns the measuring frame by 90 degrees, which swaps length and width. Any other
  // value, or none, gives 0.
  Dir = elem_attr_get_number(object, "PanDir", &pandir) && pnl_rec_whole(pandir) == 2 ? 90 : 0;
  double size[3] = {};
  // One measurement serves both pairs of sizes here, and its z extent gives the thickness. It has
  // to come before the slots are read, because they need Thickness.
  if (pnl_rec_plane_sizes(object, Dir, size)) {
    PlaneLength = Length = size[0];
    PlaneWidth = Width = size[1];
    Thickness = size[2];
  }
  FormType = CurvePath ? 2 : 0;
  FigurPiece.clear();
  ok = PanelPathFromFurnPath(this, object) && ok;
  ok = PanelFixesFromAttr(this, object) && ok;
  ok = PanelButtsFromAttr(this, object) && ok;
  std::string propil;
  if (elem_attr_get_text(object, "CNPropil", &propil) &&
      !SlotsFromPropilText(propil, Thickness, std::hypot(XUnit, YUnit), &path_params, &slots))
    ok = false;
  return ok;
}

bool PANEL_RECORD::Write(MODEL_DB* db) {
  // A failure in the element part does not stop the panel's own row, but it does make the final
  // result false.
  const bool base = ELEM_RECORD::Write(db);
  MdbRow r(db, MT_PANELS);
  if (!r.added()) return false;
  r.i32("UnitPos", UnitPos).dbl("Length", Length).dbl("Width", Width).dbl("PlaneLength", PlaneLength);
  r.dbl("PlaneWidth", PlaneWidth).dbl("Dir", Dir).dbl("Thickness", Thickness).i16("MajorPlace", MajorPlace);
  r.flag("CurvePath", CurvePath != 0).i32("FormType", FormType).flag("IsParametric", IsParametric != 0);
  r.text("FigurPiece", FigurPiece);
  // Sub-rows refer to the panel by UnitPos, so none are written when the TPanels row fails. After
  // that each row is tried even if an earlier one failed.
  if (!r.Done()) return false;
  bool ok = base;
  for (const FIX_ROW& f : fixes) ok = FixRowWrite(f, db, UnitPos) && ok;
  for (const BUTT_ROW& b : butts) ok = ButtRowWrite(b, db, UnitPos) && ok;
  for (const PATH_ROW& p : paths) ok = PathRowWrite(p, db, UnitPos) && ok;
  for (const DECOR_ROW& d : decors) ok = DecorRowWrite(d, db, UnitPos) && ok;
  for (const SLOT_ROW& s : slots) ok = SlotRowWrite(s, db, UnitPos) && ok;
  for (const CUT_ROW& c : cuts) ok = CutRowWrite(c, db, UnitPos) && ok;
  return ok;
}
