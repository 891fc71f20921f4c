/*
 * Edits and previews a run of elements: straight or bent pieces kept in one shared builder, whose
 * list the Run functions work on in place. Parallel pieces that touch are merged or aligned,
 * corners are brought to a common point, neighbours are recorded and starts are shifted by the
 * thickness. An absorbed piece is only flagged deleted, so indexes and references into the list
 * stay valid during the passes, and later passes must skip flagged pieces. The previews draw the
 * remaining pieces as rubber segments in one slot.
 */
#include "furniture/elements/runs.h"

#include <cmath>
#include <utility>

#include "furniture/elements/balustrade.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/state/long_state.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "geom/model/o_record.h"
#include "input/rubber.h"

namespace runs_work {

constexpr double kSamePoint = 0.1;
// Much wider than kSamePoint: ends 5 apart are joined by RunJoinItems, yet RunLinkNeighbours does
// not see them as touching.
constexpr double kJoinDistance = 65;
constexpr int kPreviewSlot = 1;
constexpr int kFilletSteps = 16;

bool same_point(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b) < kSamePoint; }
bool near_point(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b) < kJoinDistance; }
bool straight(const ELEM_RUN_ITEM& it) { return !it.deleted && !it.bend; }

D_POINT minus(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT along(const D_POINT& p, const D_POINT& unit, double t) {
  return {p.x + unit.x * t, p.y + unit.y * t, p.z + unit.z * t};
}
D_POINT unit_from(const D_POINT& from, const D_POINT& to) {
  D_POINT u = minus(to, from);
  vec3_normalize(&u);
  return u;
}

// The foot of p on the line of the piece.
D_POINT project_on(const ELEM_RUN_ITEM& it, const D_POINT& p) {
  // The dot product with the unit direction is the distance along the line, and it may fall
  // outside the piece. With a piece from (0,0) to (100,0), the point (130,4) gives (130,0).
  const D_POINT u = unit_from(it.pt_a, it.pt_b);
  const D_POINT w = minus(p, it.pt_a);
  return along(it.pt_a, u, vec3_dot(&w, &u));
}

// Where the lines of two pieces cross in the plan, at the height of a's start.
bool lines_cross(const ELEM_RUN_ITEM& a, const ELEM_RUN_ITEM& b, D_POINT* out) {
  const D_POINT da = minus(a.pt_b, a.pt_a), db = minus(b.pt_b, b.pt_a);
  D_POINT x{};
  if (!g2_lines_intersect(&da, &a.pt_a, nullptr, &db, &b.pt_a, nullptr, &x)) return false;
  *out = {x.x, x.y, a.pt_a.z};
  return true;
}

void set_piece_length(ELEM_RUN_ITEM* it) { RunSetLength(&it->desc, vec3_distance(&it->pt_a, &it->pt_b)); }

// The descriptor goes through ElemDescCopy because Reset frees each item's descriptor separately.
// A field added to ELEM_RUN_ITEM must be added here too, or AppendCurrent and TakeBackLast lose
// it.
void copy_item(ELEM_RUN_ITEM* to, const ELEM_RUN_ITEM& from) {
  ElemDescCopy(&to->desc, from.desc);
  to->place = from.place;
  to->pt_a = from.pt_a, to->pt_b = from.pt_b, to->pt_c = from.pt_c;
  to->bend_radius = from.bend_radius;
  to->prev_far = from.prev_far, to->next_far = from.next_far;
  to->has_prev = from.has_prev, to->has_next = from.has_next;
  to->bend = from.bend, to->deleted = from.deleted;
}

// Pieces i and j (j after i) when their directions differ: with the corner
// option on, the touching ends meet where the lines cross.
void join_corner(ELEM_RUN_ITEM& a, ELEM_RUN_ITEM& b) {
  // Both ends receive the same point, so b's end also takes the height of a's start. Ends too far
  // apart, or lines without a crossing, leave both pieces unchanged.
  if (!furn_long_state.join_corners) return;
  D_POINT x{};
  if (near_point(a.pt_a, b.pt_b)) {
    if (lines_cross(a, b, &x)) a.pt_a = b.pt_b = x;
  } else if (near_point(b.pt_a, a.pt_b) && lines_cross(a, b, &x)) {
    a.pt_b = b.pt_a = x;
  }
}

enum class Collinear { none, aligned, merged };

// Parallel pieces touching end to start: j aligned onto i's line when the
// whole would reach the limit, else merged into i.
Collinear join_collinear(ELEM_RUN_ITEM& a, ELEM_RUN_ITEM& b, double limit) {
  // Take a from x = 100 to 200 and b from 0 to 98. With a limit of 150 the whole of 200 is too
  // long, so b is kept and stretched to end at 100. With a limit of 3000, a starts at 0 and b is
  // deleted.
  if (near_point(a.pt_a, b.pt_b)) {
    if (vec3_distance(&b.pt_a, &a.pt_b) >= limit) {
      b.pt_a = project_on(a, b.pt_a);
      b.pt_b = a.pt_a;
      set_piece_length(&b);
      return Collinear::aligned;
    }
    a.pt_a = project_on(a, b.pt_a);
    b.deleted = 1;
    return Collinear::merged;
  }
  if (near_point(b.pt_a, a.pt_b)) {
    if (vec3_distance(&a.pt_a, &b.pt_b) >= limit) {
      b.pt_a = a.pt_b;
      b.pt_b = project_on(a, b.pt_b);
      set_piece_length(&b);
      return Collinear::aligned;
    }
    a.pt_b = project_on(a, b.pt_b);
    b.deleted = 1;
    return Collinear::merged;
  }
  return Collinear::none;
}

// One end of piece i against piece j: j's end at i's end `end`, j's far end
// `far`; i absorbs j when j runs on beyond that end within the limit
// (`other` is i's other end), else j is that end's neighbour. True when j
// was absorbed.
bool link_end(ELEM_RUN_ITEM& j, D_POINT& end, const D_POINT& other, const D_POINT& far, double limit, D_POINT* far_out,
              std::int32_t* has) {
  // With other at x = 0, end at 1000 and far at 1500, the far point lies opposite to other as seen
  // from end. A limit of 1500 or more moves end to 1500; a smaller one records 1500 as the
  // neighbour's far point.
  if (RunTurnRelation(&end, &other, &far) == -1 && vec3_distance(&far, &other) <= limit) {
    end = far;
    j.deleted = 1;
    return true;
  }
  *far_out = far;
  *has = 1;
  return false;
}

void segment(const D_POINT& a, const D_POINT& b) { inp_rubber_segment(kPreviewSlot, &a, &b); }

// A bent piece: its two legs stopped at the radius from the corner and the
// arc tangent to both there, drawn in the plan at the corner's height.
void preview_bent(const ELEM_RUN_ITEM& it) {
  // The bend radius is used here as the distance from the corner to the tangent points, not as the
  // radius of the arc.
  const double r = it.bend_radius;
  const D_POINT u1 = unit_from(it.pt_b, it.pt_a), u2 = unit_from(it.pt_b, it.pt_c);
  const D_POINT t1 = along(it.pt_b, u1, r), t2 = along(it.pt_b, u2, r);
  segment(it.pt_a, t1);
  segment(t2, it.pt_c);
  D_POINT p1{u1.x, u1.y, 0}, p2{u2.x, u2.y, 0};
  const double turn = std::fabs(vec2_signed_angle(&p1, &p2));
  // Legs in one straight line have no bisector and a cosine near 0 below, so the tangent points
  // are simply connected.
  if (r <= 0 || turn < geo_angle_tolerance || GEO_PI - turn < geo_angle_tolerance) {
    segment(t1, t2);
    return;
  }
  g2_normalize(&p1), g2_normalize(&p2);
  D_POINT bis{p1.x + p2.x, p1.y + p2.y, 0};
  g2_normalize(&bis);
  // For legs at 90 degrees and r = 100 the centre lies 141.4 from the corner and the arc radius is
  // 100; at 120 degrees they are 200 and 173.2.
  const double reach = r / std::cos(turn / 2), radius = r * std::tan(turn / 2);
  const D_POINT c{it.pt_b.x + bis.x * reach, it.pt_b.y + bis.y * reach, it.pt_b.z};
  const double start = std::atan2(t1.y - c.y, t1.x - c.x);
  double sweep = std::atan2(t2.y - c.y, t2.x - c.x) - start;
  // Keeps the arc on its short side: from 170 to -170 degrees the raw sweep is -340, which becomes
  // 20.
  if (sweep > GEO_PI) sweep -= GEO_TWO_PI;
  if (sweep < -GEO_PI) sweep += GEO_TWO_PI;
  D_POINT prev{t1.x, t1.y, it.pt_b.z};
  for (int k = 1; k <= kFilletSteps; ++k) {
    const double a = start + sweep * k / kFilletSteps;
    const D_POINT next{c.x + radius * std::cos(a), c.y + radius * std::sin(a), it.pt_b.z};
    segment(prev, next);
    prev = next;
  }
}

}  // namespace runs_work

// Destroys the objects still in the list, so a caller that wants to keep them must call
// TakeObjects first.
void ElemRunBuilder::Reset() {
  for (ELEM_RUN_ITEM& it : items) ElemDescFree(&it.desc);
  items.clear();
  for (ENT_HEADER* e : objects) obj_destroy(e, nullptr);
  objects.clear();
  ElemDescFree(&current.desc);
  current = ELEM_RUN_ITEM{};
  wall_segs.clear();
}

void ElemRunBuilder::AppendCurrent() {
  ELEM_RUN_ITEM copy;
  runs_work::copy_item(&copy, current);
  items.push_back(std::move(copy));
}

// The start handed back is the corner of a bent piece or the first point of a straight one. On an
// empty list neither start nor current is touched. The copy must precede pop_back, since last
// refers into the list.
bool ElemRunBuilder::TakeBackLast(D_POINT* start) {
  if (items.empty()) return false;
  const ELEM_RUN_ITEM& last = items.back();
  *start = last.bend ? last.pt_b : last.pt_a;
  runs_work::copy_item(&current, last);
  items.pop_back();
  return true;
}

// Ownership passes to the caller and the list is left empty, so a later Reset does not destroy
// these objects.
std::vector<ENT_HEADER*> ElemRunBuilder::TakeObjects() { return std::exchange(objects, {}); }

ElemRunBuilder& elem_run_builder() {
  static ElemRunBuilder builder;
  return builder;
}

// A failed lookup and a length of 0 or less both fall back to the general maximum.
double RunMergeLimit(const ElemDesc& d) {
  double length = 0;
  return LongDescMaxLength(&d, &length) && length > 0 ? length : ELEM_RUN_MAX_LENGTH;
}

// Must write the same field that RunGetLength reads for each kind; other kinds are left unchanged
// here and read as 0 there.
void RunSetLength(ElemDesc* d, double length) {
  switch (d->kind) {
    case ELEM_PANEL: d->panel.sizes[0] = length; break;
    case ELEM_PROFILE: d->profile.length = length; break;
    case ELEM_BENT_PROFILE: d->profile.arc[0] = length; break;
    case ELEM_BALUSTRADE: d->rail.dims[RAIL_LENGTH] = length; break;
    default: break;
  }
}

double RunGetLength(const ElemDesc& d) {
  switch (d.kind) {
    case ELEM_PANEL: return d.panel.sizes[0];
    case ELEM_PROFILE: return d.profile.length;
    case ELEM_BENT_PROFILE: return d.profile.arc[0];
    case ELEM_BALUSTRADE: return d.rail.dims[RAIL_LENGTH];
    default: return 0;
  }
}

void RunJoinItems() {
  using namespace runs_work;
  std::vector<ELEM_RUN_ITEM>& v = elem_run_builder().items;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!straight(v[i])) continue;
    const double limit = RunMergeLimit(v[i].desc);
    for (std::size_t j = i + 1; j < v.size(); ++j) {
      ELEM_RUN_ITEM &a = v[i], &b = v[j];
      if (!straight(b)) continue;
      D_POINT da = minus(a.pt_b, a.pt_a), db = minus(b.pt_b, b.pt_a);
      // Only pieces running the same way pass as parallel; a piece drawn in the opposite direction
      // goes to the corner branch.
      if (std::fabs(vec2_signed_angle(&db, &da)) >= geo_angle_tolerance) {
        join_corner(a, b);
        continue;
      }
      const Collinear done = join_collinear(a, b, limit);
      // The aligned piece now carries the line on, and its own later turn as i joins what follows
      // it.
      if (done == Collinear::aligned) break;
      // The loop's increment makes this i + 1. The restarts end because each merge deletes a
      // piece.
      if (done == Collinear::merged) j = i;  // i changed: look at every later piece again
    }
  }
}

void RunLinkNeighbours() {
  using namespace runs_work;
  std::vector<ELEM_RUN_ITEM>& v = elem_run_builder().items;
  for (std::size_t i = 0; i < v.size(); ++i) {
    ELEM_RUN_ITEM& a = v[i];
    if (a.deleted) continue;
    // Clears links left by an earlier pass; a bent piece then stays without neighbours.
    a.has_prev = a.has_next = 0;
    if (a.bend) continue;
    const double limit = RunMergeLimit(a.desc);
    for (std::size_t j = 0; j < v.size(); ++j) {
      ELEM_RUN_ITEM& b = v[j];
      if (j == i || !straight(b)) continue;
      bool absorbed = false;
      if (same_point(b.pt_a, a.pt_a))
        absorbed = link_end(b, a.pt_a, a.pt_b, b.pt_b, limit, &a.prev_far, &a.has_prev);
      else if (same_point(b.pt_b, a.pt_a))
        absorbed = link_end(b, a.pt_a, a.pt_b, b.pt_a, limit, &a.prev_far, &a.has_prev);
      // An absorbed piece must not also be tested against the other end. If several pieces touch
      // one end without being absorbed, the last one found is recorded.
      if (absorbed) continue;
      if (same_point(b.pt_a, a.pt_b))
        link_end(b, a.pt_b, a.pt_a, b.pt_b, limit, &a.next_far, &a.has_next);
      else if (same_point(b.pt_b, a.pt_b))
        link_end(b, a.pt_b, a.pt_a, b.pt_a, limit, &a.next_far, &a.has_next);
    }
  }
}

void RunShiftStartsAtCorners() {
  using namespace runs_work;
  const ELEM_RUN_ITEM* prev = nullptr;
  for (ELEM_RUN_ITEM& q : elem_run_builder().items) {
    if (q.deleted) continue;
    // prev advances before the checks, so a piece skipped below still serves as predecessor of the
    // next one.
    const ELEM_RUN_ITEM* p = std::exchange(prev, &q);
    if (!p || vec3_equal_tol(&q.pt_a, &q.pt_b, geo_tolerance)) continue;
    double width = 0, thickness = 10;
    if (!LongDescResolveCatalogue(&q.desc, &width, &thickness)) thickness = 10;
    D_POINT dp = minus(p->pt_b, p->pt_a), dq = minus(q.pt_b, q.pt_a);
    const double a = vec2_signed_angle(&dp, &dq), tol = geo_angle_tolerance;
    double move = 0;
    if (std::fabs(a) < tol) continue;
    // With a thickness of 18, a turn of +90 degrees moves the start 18 towards the end, so a
    // length of 600 becomes 582. At -90 degrees it moves back and gives 618. A turn of 30 degrees
    // moves it 9, and other negative turns move nothing.
    if (std::fabs(a - GEO_HALF_PI) < tol) move = thickness;
    else if (std::fabs(a + GEO_HALF_PI) < tol) move = -thickness;
    else if (a > 0) move = thickness * std::sin(a);
    else continue;
    q.pt_a = along(q.pt_a, unit_from(q.pt_a, q.pt_b), move);
    // Writes the panel field directly instead of using RunSetLength, so this pass is meant for
    // runs of panels.
    q.desc.panel.sizes[0] = vec3_distance(&q.pt_a, &q.pt_b);
  }
}

int RunTurnRelation(const D_POINT* p, const D_POINT* q, const D_POINT* r) {
  using namespace runs_work;
  // Returns 2 when r lies on q and -99 when q or r lies on p, where no direction exists; otherwise
  // the comparison of the directions from p. The length test has to come before the normalizing.
  if (same_point(*r, *q)) return 2;
  D_POINT to_r = minus(*r, *p), to_q = minus(*q, *p);
  if (vec3_length(&to_r) <= geo_tolerance || vec3_length(&to_q) <= geo_tolerance) return -99;
  vec3_normalize(&to_r), vec3_normalize(&to_q);
  return vec3_direction_compare(&to_r, 1, &to_q, 1);
}

void RunPreviewProfiles() {
  for (const ELEM_RUN_ITEM& it : elem_run_builder().items) {
    if (it.deleted) continue;
    double depth = 30, height = 50;
    // Both sizes are reset on failure, so a partly filled result is not used.
    if (!LongDescResolveCatalogue(&it.desc, &depth, &height)) depth = 30, height = 50;
    if (it.bend) runs_work::preview_bent(it);
    else PreviewElementBox(&it.pt_a, &it.pt_b, depth, height, 2, 0, 0);
  }
}

void RunPreviewPanels() {
  for (const ELEM_RUN_ITEM& it : elem_run_builder().items) {
    if (it.deleted) continue;
    double width = 600, thickness = 10;
    if (!LongDescResolveCatalogue(&it.desc, &width, &thickness)) width = 600, thickness = 10;
    // The ends come from the placement matrix and the panel's length along local x, not from pt_a
    // and pt_b, so both must be current before the preview.
    const D_POINT local[2] = {{0, 0, 0}, {it.desc.panel.sizes[0], 0, 0}};
    D_POINT world[2];
    for (int k = 0; k < 2; ++k) mat4_xform_point(&it.place, &local[k], &world[k]);
    PreviewElementBox(&world[0], &world[1], thickness, width, 2, 0, 0);
  }
}

void PreviewElementBox(const D_POINT* start, const D_POINT* end, double depth, double height, int side, double offset,
                       double lift) {
  using runs_work::segment;
  D_POINT low[4], top[4];
  WallFaceLines(start, end, depth, side, low, offset);
  // Corners 0 and 3 take the start's height and 1 and 2 the end's, so a sloping piece gives a
  // sloping box. The lift raises only the top: ends at 0 and 100 with height 50 and lift 5 have
  // tops at 55 and 155.
  low[0].z = low[3].z = start->z;
  low[1].z = low[2].z = end->z;
  for (int k = 0; k < 4; ++k) top[k] = {low[k].x, low[k].y, low[k].z + height + lift};
  for (int k = 0; k < 4; ++k) {
    segment(low[k], low[(k + 1) % 4]);
    segment(top[k], top[(k + 1) % 4]);
    segment(low[k], top[k]);
  }
  segment(*start, *end);
}
