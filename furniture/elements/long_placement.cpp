/*
 * Places long elements along cabinets, between two cabinet sides or through two points, and queues
 * each run as a pending element made from the template CurElemDesc. The questions carry option
 * lists; take_option either changes a setting and has the question asked again, or passes
 * REQ_KEYWORD up so that another way of placing can start. The ways that follow cabinets build
 * LONG_PLACE_REC records, trim them against long elements already in the scene through the shared
 * boxes list, and queue them with add_pending. Running along all cabinets also merges touching
 * records before queueing.
 */
#include "furniture/elements/long_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/long_rebuild.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/side_pick.h"
#include "furniture/elements/templates.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_desc.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

namespace long_placement_work {

constexpr int kSamePoint = 12625, kBetween = 29232, kPickPrompt = 15686;
constexpr int kOffsetPrompt = 38600, kStartPrompt = 38601, kEndPrompt = 38602;
constexpr std::int32_t kBackOffset = 28658;
// kTouch is the gap within which two run ends count as joined, kAcross the sideways step still
// accepted between them, and kParallel the greatest length of the difference of two unit
// directions, which at 0.1 is about 5.7 degrees.
constexpr double kTol = 1e-6, kTouch = 3, kAcross = 600, kParallel = 0.1;

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT mul(const D_POINT& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(const D_POINT& a) { return std::sqrt(dot(a, a)); }
// A vector no longer than kTol gives the zero vector instead of a division by almost nothing;
// LongMergeRecords tests for that result.
D_POINT unit(const D_POINT& a) {
  const double l = len(a);
  return l > kTol ? mul(a, 1 / l) : D_POINT{};
}

// Filled by CollectLongBoxes, read by TrimRunByLongs and emptied by the functions that call them.
// It holds plain pointers to scene objects, so its contents must not outlive the step that
// collected them.
std::vector<LONG_BOX> boxes;

const char* txt_res_field0(int id) { return txt_res_field(id, 0); }

// The option list of the placing steps; the current option checked by the
// request's own marking.
std::int32_t options_plain[] = {LONG_OPT_AUTO,       LONG_OPT_PICK_CABINETS, LONG_OPT_BETWEEN_CABINETS,
                                LONG_OPT_BY_POINTS,  LONG_OPT_PARAMETERS,    LONG_OPT_SEPARATOR,
                                LONG_OPT_LOWER,      LONG_OPT_UPPER,         LONG_OPT_END};
// The same list with the offset entry, for the two ways that apply furn_long_state.offset: by
// points and between cabinets.
std::int32_t options_offset[] = {LONG_OPT_AUTO,       LONG_OPT_PICK_CABINETS, LONG_OPT_BETWEEN_CABINETS,
                                 LONG_OPT_BY_POINTS,  LONG_OPT_PARAMETERS,    LONG_OPT_SEPARATOR,
                                 LONG_OPT_LOWER,      LONG_OPT_UPPER,         LONG_OPT_OFFSET,
                                 LONG_OPT_END};

// A chosen option: -1 to ask again, else the step's result (6 dispatches).
int take_option(std::int32_t id) {
  // Settings go straight into the shared state and answer -1, so the caller's loop repeats its
  // question. The placing ways are not started here: REQ_KEYWORD goes up, and the dispatcher finds
  // the choice in inp_answer.chosen_id.
  switch (id) {
    case LONG_OPT_LOWER: furn_long_state.upper = 0; return -1;
    case LONG_OPT_UPPER: furn_long_state.upper = 1; return -1;
    case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 0, 0); return -1;
    case LONG_OPT_OFFSET: {
      const int r = LongOffsetPrompt(&furn_long_state.offset);
      // A stored offset or a plain finish returns to the question that was open; other results end
      // the step.
      return r == 3 || r == REQ_DONE ? -1 : r;
    }
    case LONG_OPT_AUTO:
    case LONG_OPT_BY_POINTS:
    case LONG_OPT_PICK_CABINETS:
    case LONG_OPT_BETWEEN_CABINETS: return REQ_KEYWORD;
    default: return -1;
  }
}

// The typed keywords an option list offers: its ids less the separator and
// the greyed ones. Without them a macro's or answer file's keyword is refused.
std::vector<std::int32_t> keywords_of(const std::int32_t* options) {
  std::vector<std::int32_t> out;
  // The result carries its own end mark. Callers keep it in a local because the request receives
  // only a pointer to its data.
  for (const std::int32_t* p = options; p && *p != LONG_OPT_END; ++p)
    if (*p > 0 && *p != LONG_OPT_SEPARATOR) out.push_back(*p);
  out.push_back(LONG_OPT_END);
  return out;
}

// One point question through the point prompt, so that typed coordinates
// and the run's keywords are read: REQ_POINT with the point, or the result.
int ask_point(const char* prompt, std::int32_t* options, ReqPointFn draw, D_POINT* out) {
  const std::vector<std::int32_t> keywords = keywords_of(options);
  const int r = inp_get_point(0, 0, keywords.data(), options, prompt ? prompt : "", draw);
  // Both answers leave their coordinates in inp_answer and are reported as REQ_POINT, so callers
  // test a single value.
  if (r != REQ_LABEL && r != REQ_POINT) return r;
  *out = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  return REQ_POINT;
}

// A point with the options handled: REQ_POINT, or the step's result.
int ask_point_with_options(const char* prompt, std::int32_t* options, ReqPointFn draw, D_POINT* out) {
  for (;;) {
    // Choosing the lower level, for example, sets upper to 0, gives -1 and asks for the same point
    // again.
    const int r = ask_point(prompt, options, draw, out);
    if (r != REQ_KEYWORD) return r;
    const int o = take_option(inp_answer.chosen_id);
    if (o != -1) return o;
  }
}

// The current item made from CurElemDesc and the record, placed by its
// frame after `before`, and built.
int add_pending(const LONG_PLACE_REC& r, int sub_kind, const MAT4* before) {
  // The builder's current item is reused from run to run, so its old description is freed before
  // the template is copied in. Kind, sub-kind and sizes are set after the copy, which would
  // otherwise overwrite them.
  ELEM_RUN_ITEM& item = elem_run_builder().current;
  ElemDescFree(&item.desc);
  ElemDescFromTemplate(&item.desc, CurElemDesc, 0);
  item.desc.kind = ELEM_PANEL;
  item.desc.sub_kind = sub_kind;
  LongRecordToDesc(r, &item.desc);
  item.place = LongRecordPlacement(r);
  // The extra matrix acts in the run's own frame: a translation of (0, 50, 0) moves the element 50
  // along the run's y axis, whichever way the run points in the room.
  if (before) mat4_premultiply(&item.place, before);
  item.pt_a = r.a, item.pt_b = r.b;
  return PendingElementAdd();
}

// The x extent [x0, x1] clips the run a->b (box frame): 1 kept, 0 gone.
int clip_along(D_POINT* a, D_POINT* b, double x0, double x1) {
  // Only x is compared, so the caller must first make sure that the run lies along x and overlaps
  // the box. An end within kTol of a limit counts as inside.
  const auto inside = [&](double x) { return x >= x0 - kTol && x <= x1 + kTol; };
  const bool ia = inside(a->x), ib = inside(b->x);
  if (ia && ib) return 0;
  // With one end inside, that end moves to the limit the run leaves by: with limits 0 and 600, a
  // run from 400 to 1000 becomes 600 to 1000. A run from -200 to 900 keeps only A's part, -200 to
  // 0. A run wholly to one side is not changed.
  if (ia) a->x = b->x > a->x ? x1 : x0;
  else if (ib) b->x = a->x < b->x ? x0 : x1;
  else if ((a->x < x0) != (b->x < x0)) b->x = a->x < x0 ? x0 : x1;  // crossing: A's side stays
  return 1;
}

bool pick_filter_top(ENT_HEADER* root, double low, double high) {
  D_POINT mn, mx;
  // An object whose extents cannot be found is accepted rather than refused.
  if (!obj_extents(root, &mn, &mx)) return true;
  return mx.z >= low && mx.z <= high;
}

ENT_HEADER* cabinet_filter(ENT_HEADER* picked, int upper) {
  ENT_HEADER* root = picked ? obj_root(picked) : nullptr;
  if (!root) return nullptr;
  const int type = GetObjType(root);
  // Judged by the height of its top: 850 passes only as lower, 2100 only as upper, and anything
  // from 1000 to 1700 passes as both.
  if (type == 0) return pick_filter_top(root, upper ? 1000 : -1e300, upper ? 3000 : 1700) ? root : nullptr;
  // An existing long element can be followed too, provided its longs type matches the level: 1 for
  // upper, 0 for lower.
  if (type == 1 || type == 2) return GetLongsType(root) == (upper ? 1 : 0) ? root : nullptr;
  return nullptr;
}

int pick_cabinet(ENT_HEADER** object) {
  // The hook slot is shared, so the earlier handler is kept and put back right after the pick,
  // before the result is looked at. A return added in between would leave this filter active for
  // later picks.
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  const auto filter = furn_long_state.upper ? &PickUpperCabinet : &PickLowerCabinet;
  hook_set(HOOK_RESOLVE_PICK, filter);
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  int type = 0, picked = 0;
  const std::vector<std::int32_t> keywords = keywords_of(options_plain);
  const int r = inp_pick_object(0, txt_res_field0(kPickPrompt), options_plain, keywords.data(), 0, PICK_HIGHLIGHT, nullptr, &type,
                                object, &picked);
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  // Filtering the answer itself replaces a picked part by its root object and turns an unsuitable
  // pick into null, on which LongPickCabinets asks again.
  if (r == 3) *object = filter(*object);
  return r;
}

// Sub-kinds other than 1 lie at the bottom.
void lower_unless_cornice() {
  if (CurElemDesc.sub_kind != 1) furn_long_state.upper = 0;
}

}  // namespace long_placement_work

using namespace long_placement_work;

std::vector<LONG_BOX>& long_boxes() { return boxes; }

double LongCurWidth() {
  double w = 0, t = 0;
  // The default covers a failed lookup as well as a size of zero or less.
  return LongDescResolveCatalogue(&CurElemDesc, &w, &t) && w > 0 ? w : LONG_DEFAULT_WIDTH;
}
double LongCurThickness() {
  double w = 0, t = 0;
  return LongDescResolveCatalogue(&CurElemDesc, &w, &t) && t > 0 ? t : LONG_DEFAULT_THICKNESS;
}
double LongCurLimit() {
  double l = 0;
  // LongDescMaxLength also answers 1 for a material that is not a sheet and leaves l at 0; the
  // test on l turns that into the default limit.
  return LongDescMaxLength(&CurElemDesc, &l) && l > 0 ? l : LONG_DEFAULT_LIMIT;
}

void LongRecordToDesc(const LONG_PLACE_REC& r, ElemDesc* d) {
  double length = len(sub(r.b, r.a));
  // A negative end value lengthens the panel: points 2000 apart with -50 at A and -30 at B give
  // 2080. Positive values leave the length alone.
  if (r.end_a.value < 0) length -= r.end_a.value;
  if (r.end_b.value < 0) length -= r.end_b.value;
  d->panel.sizes[0] = length;
  // The corner cuts come wholly from the record, and the side values brought in by the template
  // are cleared.
  for (int i = 0; i < 4; ++i) {
    ElemCornerCut& c = d->panel.corners[i].cut;
    c.type = r.corners[i].kind;
    for (int k = 0; k < 3; ++k) c.v[k] = r.corners[i].values[k];
    d->panel.sides[i].value = 0;
  }
}

MAT4 LongRecordPlacement(const LONG_PLACE_REC& r) {
  D_POINT a = r.a;
  // Counterpart of the lengthening in LongRecordToDesc: a value of -50 moves the origin 50 back
  // from A, away from B. The two must agree, or the panel would have the right length in the wrong
  // place. Lengthening at B needs no shift, since the origin is at A.
  if (r.end_a.value < 0) a = add(a, mul(unit(sub(r.b, r.a)), r.end_a.value));
  MAT4 m;
  MatrixFromOriginAndDir(&m, &a, &r.b);
  return m;
}

void LongRecordFromInfo(const PLACE_DESC& info, int upper, double thickness, LONG_PLACE_REC* r) {
  *r = LONG_PLACE_REC{};
  if (upper) {
    // Upper runs follow corners 4 and 5, lowered by one thickness; lower runs take corners 0 and 1
    // as they are.
    r->a = info.corners[4], r->b = info.corners[5];
    r->a.z -= thickness, r->b.z -= thickness;
  } else {
    r->a = info.corners[0], r->b = info.corners[1];
  }
  r->end_a = info.cut_a, r->end_b = info.cut_b;
  for (int i = 0; i < 4; ++i) r->corners[i] = info.cut[i];
}

void LongMergeRecords(std::vector<LONG_PLACE_REC>* records, int sub_kind, double level, double limit) {
  auto& rs = *records;
  std::stable_sort(rs.begin(), rs.end(), [](const LONG_PLACE_REC& p, const LONG_PLACE_REC& q) {
    if (std::fabs(p.a.x - q.a.x) >= 0.1) return p.a.x < q.a.x;
    return p.a.y < q.a.y;
  });
  const auto put_level = [&](LONG_PLACE_REC& r) {
    if (sub_kind != 0) r.a.z = r.b.z = level;
  };
  for (std::size_t i = 0; i < rs.size(); ++i) {
    LONG_PLACE_REC& ri = rs[i];
    // A merged record lives on only inside the one that absorbed it, so it must not absorb others.
    if (ri.merged) continue;
    put_level(ri);
    for (std::size_t k = i + 1; k < rs.size(); ++k) {
      LONG_PLACE_REC& rk = rs[k];
      if (rk.merged) continue;
      put_level(rk);
      // Sub-kind 0 keeps the heights of its records, so only those within 1 of each other may
      // join. Records of other sub-kinds have just been put on one level.
      if (sub_kind == 0 && std::fabs(rk.a.z - ri.a.z) > 1) continue;
      const D_POINT di = unit(sub(ri.b, ri.a)), dk = unit(sub(rk.b, rk.a));
      // Directions are compared as vectors, so two runs pointing opposite ways do not join even on
      // the same line. A run without length is left out as well.
      if (len(di) < kTol || len(sub(di, dk)) > kParallel) continue;
      // Along and across i's line.
      const D_POINT across{-di.y, di.x, 0};
      const auto x_of = [&](const D_POINT& p) { return dot(sub(p, ri.a), di); };
      if (std::fabs(dot(sub(rk.a, ri.a), across)) > kAcross) continue;
      // Positions along i's line, with its start at 0. They are measured again for each k, because
      // an earlier merge may have moved an end of i.
      const double ia = 0, ib = x_of(ri.b), ka = x_of(rk.a), kb = x_of(rk.b);
      const auto on_line = [&](double x) { return add(ri.a, mul(di, x)); };
      // Here k continues at i's B end. Runs 0 to 600 and 602 to 1200 have a gap of 2 and become 0
      // to 1200 if the limit allows 1200; otherwise both stay. Corners 1 and 2 go with the B end,
      // 0 and 3 with the A end.
      if (std::fabs(ka - ib) < kTouch && kb - ia <= limit) {
        ri.end_b = rk.end_b;
        ri.corners[1] = rk.corners[1], ri.corners[2] = rk.corners[2];
        // The new end is projected onto i's line, so the merged run stays straight even when k
        // stood a little to the side.
        ri.b = on_line(kb);
      } else if (std::fabs(kb - ia) < kTouch && ib - ka <= limit) {
        ri.end_a = rk.end_a;
        ri.corners[0] = rk.corners[0], ri.corners[3] = rk.corners[3];
        const D_POINT b = ri.b;
        ri.a = on_line(ka);
        ri.b = b;
      } else {
        continue;
      }
      rk.merged = 1;
    }
  }
}

D_POINT LongPointsEnd(const D_POINT& s, const D_POINT& e, double limit, int* vertical) {
  return RunEndForCursor(s, e, limit, vertical);
}

double LongBetweenLength(double f, double limit) {
  // Less than 0.00001 counts as no run, and the 0 makes the caller ask again. The sign survives
  // the limit: -4000 with a limit of 3000 gives -3000.
  if (std::fabs(f) < 10 * kTol) return 0;
  return std::fabs(f) > limit ? std::copysign(limit, f) : f;
}

void CollectLongBoxes(int sub_kind) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (!IsFurnitureObject(e)) continue;
    const int type = GetObjType(e);
    if ((type != 1 && type != 2) || GetLongsType(e) != sub_kind) continue;
    LONG_BOX box;
    box.placement = ent_data_as<PLACED_DATA>(e)->placement;
    MAT4 inv;
    // The extents are taken in the element's own frame, so the box stays tight for an element
    // standing at an angle. An element whose placement cannot be inverted is skipped.
    if (!mat4_invert(&box.placement, &inv) || !obj_extents_tr(e, &box.min, &box.max, &inv)) continue;
    box.object = e;
    boxes.push_back(box);
  }
}

// Each box meets the run as the boxes before it have left it. The answer is 0 as soon as one box
// covers what remains, and the caller then drops the run.
int TrimRunByLongs(LONG_PLACE_REC* r) {
  double width = 0, thickness = 0;
  if (!LongDescResolveCatalogue(&CurElemDesc, &width, &thickness)) width = 1000;
  // Without a catalogue thickness the window uses the usual sheet.
  if (thickness <= 0) thickness = LONG_DEFAULT_THICKNESS;
  for (const LONG_BOX& box : boxes) {
    D_POINT wmin;
    mat4_xform_point(&box.placement, &box.min, &wmin);
    // Only elements at about the run's level matter: with a thickness of 28, the box's minimum
    // corner may lie up to 56 above or below A.
    if (std::fabs(wmin.z - r->a.z) > 2 * thickness) continue;
    MAT4 inv;
    if (!mat4_invert(&box.placement, &inv)) continue;
    ElemDesc d;
    const int kind = ElemDescFromObject(box.object, &d, 1) ? d.kind : 0;
    if (kind == ELEM_BENT_PROFILE || kind == ELEM_BALUSTRADE) return 1;
    D_POINT a, b;
    // In the box's frame clipping is a plain comparison of x values; the shortened run goes back
    // to room coordinates at the end of the pass.
    mat4_xform_point(&inv, &r->a, &a);
    mat4_xform_point(&inv, &r->b, &b);
    if (len(sub(b, a)) < 1) continue;
    // Only a run along the box's x axis is clipped.
    if (std::fabs(a.y - b.y) > 1 || std::fabs(a.z - b.z) > 1) continue;
    if (kind == ELEM_PROFILE) {
      // For a profile the run's line itself must pass through the box in y and z; the run's width
      // plays no part.
      const bool beside = a.y < box.min.y - kTol || a.y > box.max.y + kTol || a.z < box.min.z - kTol ||
                          a.z > box.max.z + kTol;
      if (beside) continue;
    } else {
      // The run's strip (its width to the right) against the box outline.
      const double y0 = a.y - width, y1 = a.y;
      // With a width of 600 and A at y 500, the strip covers -100 to 500 and overlaps a box from 0
      // to 600. With A at y 0 it only touches that box, and the run stays whole.
      if (y1 < box.min.y - kTol || y0 > box.max.y + kTol) continue;
      // A run only touching the outline's edge keeps its length.
      if (y1 <= box.min.y + kTol || y0 >= box.max.y - kTol) continue;
    }
    if (!clip_along(&a, &b, box.min.x, box.max.x)) return 0;
    mat4_xform_point(&box.placement, &a, &r->a);
    mat4_xform_point(&box.placement, &b, &r->b);
  }
  return 1;
}

ENT_HEADER* PickUpperCabinet(ENT_HEADER* picked) { return cabinet_filter(picked, 1); }
ENT_HEADER* PickLowerCabinet(ENT_HEADER* picked) { return cabinet_filter(picked, 0); }

int LongOffsetPrompt(double* offset) {
  static const std::int32_t options[] = {kBackOffset, LONG_OPT_END};
  char current[64];
  std::snprintf(current, sizeof current, "%g", *offset);
  std::string prompt = txt_res_field0(kOffsetPrompt) ? txt_res_field0(kOffsetPrompt) : "";
  prompt += ":?";
  req_reset();
  req_set_prompt(prompt.c_str());
  req_set_default_text(current);
  req_set_option_list(options);
  req_set_keyword_list(options);
  req_set_flags(1094);
  const int r = req_run();
  // This choice sets the offset to minus the template panel's third size, as it is at this moment.
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kBackOffset) {
    *offset = -CurElemDesc.panel.sizes[2];
    return 3;
  }
  if (r == REQ_REAL || r == REQ_INTEGER) {
    *offset = req_answer_number();
    return 3;
  }
  return r;
}

int LongByPoints() {
  const int sub_kind = CurElemDesc.sub_kind;
  D_POINT s{};
  int r = ask_point_with_options(txt_res_field0(kStartPrompt), options_offset, nullptr, &s);
  if (r != REQ_POINT) return r == REQ_BREAK || r == REQ_DONE ? 0 : r;
  const double offset = furn_long_state.offset;
  // Filled before the end point is asked, since that question runs with RunPreviewDraw; the limit
  // stored here also bounds the final end.
  side_pick_state.start = s;
  side_pick_state.width = LongCurWidth() + offset;
  double w = 0, t = 0;
  side_pick_state.height = LongDescResolveCatalogue(&CurElemDesc, &w, &t) && t > 0 ? t : LONG_PREVIEW_HEIGHT;
  side_pick_state.limit = LongCurLimit();
  D_POINT e{};
  for (;;) {
    r = ask_point_with_options(txt_res_field0(kEndPrompt), options_offset, &RunPreviewDraw, &e);
    if (r != REQ_POINT) return r == REQ_BREAK || r == REQ_DONE ? 0 : r;
    // A run without length has no direction to build a frame from, so the point is refused and
    // only the end is asked again.
    if (len(sub(e, s)) > kTol) break;
    msg_show(kSamePoint, nullptr, 0);
  }
  int vertical = 0;
  // The picked end is replaced by the adjusted one, and the length and frame below must use that.
  e = LongPointsEnd(s, e, side_pick_state.limit, &vertical);
  LONG_PLACE_REC rec;
  rec.a = e, rec.b = s;
  MAT4 shift;
  mat4_identity(&shift);
  const D_POINT across{0, offset, 0};
  mat4_translate(&shift, &across);
  ELEM_RUN_ITEM& item = elem_run_builder().current;
  ElemDescFree(&item.desc);
  ElemDescFromTemplate(&item.desc, CurElemDesc, 1);
  item.desc.sub_kind = sub_kind;
  RunSetLength(&item.desc, len(sub(e, s)));
  if (vertical) {
    // An upright run has no direction in plan, so a third point beside the start fixes how its
    // frame is turned.
    const D_POINT side = add(s, D_POINT{1, 0, 0});
    MatrixFromThreePoints(&item.place, &e, &s, &side);
  } else {
    // The frame has its origin at the end point and looks back towards the start.
    MatrixFromOriginAndDir(&item.place, &e, &s);
  }
  if (offset != 0) mat4_premultiply(&item.place, &shift);
  item.pt_a = s, item.pt_b = e;
  return PendingElementAdd() ? 3 : 0;
}

int LongAlongCabinet(ENT_HEADER* cabinet) {
  PLACE_DESC info{};
  if (!cabinet || !GetPlacementInfoByMode(cabinet, &info, 0, 0)) return 0;
  const int upper = furn_long_state.upper;
  const double thickness = LongCurThickness();
  LONG_PLACE_REC rec;
  LongRecordFromInfo(info, upper, thickness, &rec);
  PlaceDescFree(&info);
  const int sub_kind = CurElemDesc.sub_kind;
  const double bottom = info.corners[0].z;
  if (sub_kind == 1 ? bottom < 1700 : bottom > 1700) return 0;
  // Emptied before and after use, because CollectLongBoxes only appends: leftovers from another
  // step would clip this run too.
  boxes.clear();
  CollectLongBoxes(sub_kind);
  const int kept = TrimRunByLongs(&rec);
  boxes.clear();
  if (!kept) return 0;
  return add_pending(rec, sub_kind, nullptr) ? 3 : 0;
}

int LongPickCabinets() {
  lower_unless_cornice();
  for (;;) {
    ENT_HEADER* cabinet = nullptr;
    const int r = pick_cabinet(&cabinet);
    if (r == REQ_KEYWORD) {
      const int o = take_option(inp_answer.chosen_id);
      if (o != -1) return o;
      continue;
    }
    if (r != 3) return 0;
    // A pick the filter refused arrives as null and the question is repeated; the first accepted
    // object ends the step with its own result.
    if (cabinet) return LongAlongCabinet(cabinet);
  }
}

int LongAlongAllWalls(int sub_kind) {
  const int upper = furn_long_state.upper;
  double z0 = upper ? 3000 : 200;
  const double offset = upper ? -LongCurThickness() : 0;
  const double limit = LongCurLimit();
  boxes.clear();
  CollectLongBoxes(sub_kind);
  std::vector<LONG_PLACE_REC> records;
  // Each cabinet standing in the room is a run of its own.
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (GetObjType(e) != 0) continue;
    PLACE_DESC info{};
    if (!GetPlacementInfoByMode(e, &info, 0, 0)) continue;
    LONG_PLACE_REC rec;
    LongRecordFromInfo(info, upper, -offset, &rec);
    const double bottom = info.corners[0].z;
    PlaceDescFree(&info);
    if (sub_kind == 0 ? bottom > 1700 : bottom < 1700) continue;
    if (!TrimRunByLongs(&rec)) continue;
    // The level follows the highest of the lower runs or the lowest of the upper ones: lower runs
    // at 820 and 850 give 850. Runs that trimming has removed were skipped above and do not count.
    z0 = upper ? std::min(z0, rec.a.z) : std::max(z0, rec.a.z);
    records.push_back(rec);
  }
  boxes.clear();
  if (records.empty()) return 0;
  LongMergeRecords(&records, sub_kind, z0 + offset, limit);
  // Merged records are already part of another run, and queueing them as well would lay two
  // elements over each other.
  int made = 0;
  for (const LONG_PLACE_REC& rec : records)
    if (!rec.merged) made += add_pending(rec, sub_kind, nullptr);
  return made ? 3 : 0;
}

int LongAutoMenu() {
  static std::int32_t options[] = {LONG_OPT_ALL_WALLS, LONG_OPT_AUTO,   LONG_OPT_PICK_CABINETS, LONG_OPT_BETWEEN_CABINETS,
                                   LONG_OPT_BY_POINTS, LONG_OPT_PARAMETERS, LONG_OPT_SEPARATOR, LONG_OPT_LOWER,
                                   LONG_OPT_UPPER,     LONG_OPT_END};
  lower_unless_cornice();
  for (;;) {
    D_POINT unused;
    const int r = ask_point(txt_res_field0(kPickPrompt), options, nullptr, &unused);
    // The point request serves only to offer the options, so a picked point is ignored.
    if (r == REQ_POINT) continue;
    if (r != REQ_KEYWORD) return r;
    if (inp_answer.chosen_id == LONG_OPT_ALL_WALLS) {
      LongAlongAllWalls(CurElemDesc.sub_kind);
      return 3;
    }
    // This menu is already the automatic way, so it just asks again; take_option would leave it
    // with REQ_KEYWORD.
    if (inp_answer.chosen_id == LONG_OPT_AUTO) continue;
    const int o = take_option(inp_answer.chosen_id);
    if (o != -1) return o;
  }
}

int LongBetweenCabinets(int sub_kind) {
  // Sub-kinds 0 and 9 fix the level themselves; the others keep the one last chosen.
  if (sub_kind == 0) furn_long_state.upper = 0;
  if (sub_kind == 9) furn_long_state.upper = 1;
  const int upper = furn_long_state.upper;
  side_pick_state.upper = upper;
  ENT_HEADER* first = nullptr;
  ELEM_EDGE e1{};
  const std::vector<std::int32_t> keywords = keywords_of(options_offset);
  for (;;) {
    const int r = PickCabinetSideAsk(0, txt_res_field(kBetween, 0), keywords.data(), options_offset, &SidePreviewDraw, &first,
                                     &e1);
    if (r == REQ_KEYWORD) {
      const int o = take_option(inp_answer.chosen_id);
      if (o != -1) return o;
      continue;
    }
    if (r != 3) return 0;
    // The type is read from the root object, since the picked side may belong to a part inside it.
    // Type 0 passes, and types 1 and 2 only with the sub-kind being placed; anything else brings a
    // message and another try.
    const int type = first ? GetObjType(obj_root(first)) : -1;
    if (type == 0 || ((type == 1 || type == 2) && GetLongsType(obj_root(first)) == sub_kind)) break;
    msg_show(kBetween, txt_res_field(kBetween, 5), 0);
  }
  const double limit = LongCurLimit();
  side_pick_state.start = e1.b;
  side_pick_state.width = LongCurWidth() + furn_long_state.offset;
  side_pick_state.height = LONG_PREVIEW_HEIGHT;
  side_pick_state.limit = limit;
  // The run leaves the first side square to it, level with its end.
  const D_POINT side_dir = unit(sub(e1.b, e1.a));
  // The side's direction turned a quarter clockwise in plan: a side running along +y gives a run
  // along +x.
  const D_POINT run_dir{side_dir.y, -side_dir.x, 0};
  double f = 0;
  for (;;) {
    ENT_HEADER* second = nullptr;
    ELEM_EDGE e2{};
    const int r = PickCabinetSideAsk(1, txt_res_field(kBetween, upper ? 1 : 0), keywords.data(), options_offset,
                                     &SidePreviewDraw, &second, &e2);
    if (r == REQ_KEYWORD) {
      const int o = take_option(inp_answer.chosen_id);
      if (o != -1) return o;
      continue;
    }
    if (r != 3) return 0;
    // Only the distance along run_dir counts. From (0, 600) with the run along +x, a second side
    // ending at (1800, 550) gives 1800, and the 50 sideways is ignored.
    f = LongBetweenLength(dot(sub(e2.b, e1.b), run_dir), limit);
    if (f != 0) break;
    msg_show(kBetween, txt_res_field(kBetween, 7), 0);
  }
  LONG_PLACE_REC rec;
  // A negative length means that the second side lies behind the first. The start moves back
  // instead of the run being reversed, so B still lies along run_dir from A: with -900, A is 900
  // back and B falls on the first side's end.
  rec.a = f < 0 ? add(e1.b, mul(run_dir, f)) : e1.b;
  rec.b = add(rec.a, mul(run_dir, std::fabs(f)));
  if (upper) rec.a.z -= LongCurThickness(), rec.b.z -= LongCurThickness();
  MAT4 across;
  mat4_identity(&across);
  // The offset is handed over as a shift in the run's own frame, so the end points stored with the
  // item stay on the unshifted line.
  const D_POINT shift{0, furn_long_state.offset, 0};
  mat4_translate(&across, &shift);
  return add_pending(rec, sub_kind, furn_long_state.offset != 0 ? &across : nullptr) ? 3 : 0;
}

// Of the placing steps here, only the four entry points are registered. LongAlongAllWalls is
// reached through the automatic menu and LongAlongCabinet through the cabinet pick.
void long_placement_install() {
  furn_elem_seams.placing.between_cabinets = &LongBetweenCabinets;
  furn_elem_seams.placing.auto_menu = &LongAutoMenu;
  furn_elem_seams.placing.by_points = &LongByPoints;
  furn_elem_seams.placing.pick_cabinets = &LongPickCabinets;
}
