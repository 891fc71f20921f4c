#include "furniture/panels/corner_joints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/options/option_records.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"
#include "scene/panel/pnl_work.h"

int euro_cut_slots[2] = {0, 0};

namespace {

constexpr int kJointTexts = 29406;

void refuse(int field) {
  const std::string text = std::string(txt_res_field(kJointTexts, 1)) + " " + txt_res_field(kJointTexts, field);
  msg_show(13001, text.c_str(), 0);
}

int slot_code(ENT_HEADER* object) {
  double v = 0;
  if (!object || !elem_attr_get_number(object, "EuroCut", &v)) return 0;
  return static_cast<int>(std::lround(v));
}

void set_cut(ElemDesc* d, int corner, double dx, double dy) {
  ElemCornerCut& c = d->panel.corners[corner].cut;
  c = ElemCornerCut{};
  c.type = 1;
  c.v[0] = dx;
  c.v[1] = dy;
}

void clear_cut(ElemDesc* d, int corner) { d->panel.corners[corner].cut = ElemCornerCut{}; }

// The euro variant cuts only a corner with two real legs.
void set_cut_if_legs(ElemDesc* d, int corner, double dx, double dy) {
  if (std::fabs(dx) > geo_tolerance && std::fabs(dy) > geo_tolerance)
    set_cut(d, corner, dx, dy);
  else
    clear_cut(d, corner);
}

// A panel's front and back edges from x = 0 to its length.
void panel_edges(const ElemDesc* d, D_POINT front[2], D_POINT back[2]) {
  const double* z = d->panel.sizes;
  const double fy = z[2] > 0 ? z[2] : 0, by = z[3] > 0 ? z[1] - z[3] : z[1];
  front[0] = {0, fy, 0}, front[1] = {z[0], fy, 0};
  back[0] = {0, by, 0}, back[1] = {z[0], by, 0};
}

int cross(const D_POINT a[2], const D_POINT b[2], D_POINT* out) {
  double a1, b1, c1, a2, b2, c2;
  if (!line2_from_points(&a[0], &a[1], &a1, &b1, &c1) || !line2_from_points(&b[0], &b[1], &a2, &b2, &c2)) return 0;
  return line2_intersect(a1, b1, c1, a2, b2, c2, out);
}

// The points as one panel sees them: the second exchanges m1 and m2.
void seen(const D_POINT in[4], int side, D_POINT m[4]) {
  std::copy(in, in + 4, m);
  if (!side) std::swap(m[1], m[2]);
}

// Which end the joint lies at: the one nearer the middle of the four
// crossings (the front crossing alone misleads when the front edges meet
// at the inner corner of a short panel).
int end_at_start(const ElemDesc* d, const D_POINT m[4]) {
  const double mid = (m[0].x + m[1].x + m[2].x + m[3].x) / 4;
  return std::fabs(mid) > std::fabs(d->panel.sizes[0] - mid) ? 0 : 1;
}

}  // namespace

void EuroCutLoad(ENT_HEADER* first, ENT_HEADER* second) {
  euro_cut_slots[0] = slot_code(first);
  euro_cut_slots[1] = slot_code(second);
}

void EuroCutSetDigit(int slot, int digit, int at_start) {
  int& v = euro_cut_slots[slot];
  v = at_start ? digit + (v / 10) * 10 : v % 10 + digit * 10;
}

int EuroCutStore(int slot, ENT_HEADER* object) {
  return elem_attr_set_number(object, "EuroCut", euro_cut_slots[slot]);
}

int CornerPointsCarry(const D_POINT in[4], const MAT4* from, const MAT4* to, D_POINT out[4]) {
  MAT4 back{};
  if (!mat4_invert(to, &back)) return 0;
  for (int i = 0; i < 4; ++i) {
    D_POINT w{};
    mat4_xform_point(from, &in[i], &w);
    mat4_xform_point(&back, &w, &out[i]);
    out[i].z = 0;
  }
  return 1;
}

int CornerCrossings(const ElemDesc* first, const ElemDesc* second, const MAT4* first_place,
                    const MAT4* second_place, D_POINT m[4]) {
  D_POINT pf[2], pb[2], s[4], sf[2], sb[2];
  panel_edges(first, pf, pb);
  panel_edges(second, &s[0], &s[2]);
  D_POINT carried[4];
  if (!CornerPointsCarry(s, second_place, first_place, carried)) return 0;
  sf[0] = carried[0], sf[1] = carried[1], sb[0] = carried[2], sb[1] = carried[3];
  return cross(pf, sf, &m[0]) && cross(pf, sb, &m[1]) && cross(pb, sf, &m[2]) && cross(pb, sb, &m[3]);
}

void CornerJointEnd(ElemDesc* d, const D_POINT in[4], int side, double* shift, int* at_start) {
  D_POINT m[4];
  seen(in, side, m);
  *shift = 0;
  *at_start = end_at_start(d, m);
  double& len = d->panel.sizes[0];
  if (!*at_start) {
    if (m[1].x > m[0].x && m[0].x < m[3].x) {
      len = m[3].x;
      clear_cut(d, 2);
      set_cut(d, 1, m[3].x - m[0].x, m[3].y - m[0].y);
    } else if (m[1].x > m[0].x) {
      len = m[1].x;
      clear_cut(d, 1);
      set_cut(d, 2, m[1].x - m[3].x, m[3].y - m[1].y);
    } else {
      const D_POINT& n = m[0].x > m[3].x ? m[3] : m[2];
      len = m[0].x;
      clear_cut(d, 1);
      set_cut(d, 2, m[0].x - n.x, n.y - m[0].y);
    }
    return;
  }
  const bool ahead = m[1].x > m[0].x;
  const D_POINT& p = ahead ? m[2] : m[3];
  const D_POINT& q = ahead ? m[0] : m[1];
  if (m[0].x < m[3].x) {
    *shift = -q.x;
    clear_cut(d, 0);
    set_cut(d, 3, m[3].x - q.x, m[3].y - q.y);
  } else {
    *shift = -p.x;
    clear_cut(d, 3);
    set_cut(d, 0, m[0].x - p.x, p.y - m[0].y);
  }
}

void EuroJointEnd(ElemDesc* d, const D_POINT in[4], int side, double* shift, int* at_start) {
  D_POINT m[4];
  seen(in, side, m);
  *shift = 0;
  *at_start = end_at_start(d, m);
  const bool ahead = m[1].x > m[0].x;
  if (!*at_start) {
    const bool first = (side != 0) == ahead;
    const D_POINT& p = first ? m[1] : m[0];
    const D_POINT& r = first ? m[3] : m[2];
    if (p.x < r.x) {
      d->panel.sizes[0] = r.x;
      clear_cut(d, 2);
      set_cut_if_legs(d, 1, r.x - p.x, r.y - p.y);
    } else {
      d->panel.sizes[0] = p.x;
      clear_cut(d, 1);
      set_cut_if_legs(d, 2, p.x - r.x, r.y - p.y);
    }
    return;
  }
  const bool differs = (side != 0) != ahead;
  const D_POINT& f = differs ? m[3] : m[2];
  const D_POINT& p = differs ? m[1] : m[0];
  if (p.x < f.x) {
    *shift = -p.x;
    clear_cut(d, 0);
    set_cut_if_legs(d, 3, f.x - p.x, f.y - p.y);
  } else {
    *shift = -f.x;
    clear_cut(d, 3);
    set_cut_if_legs(d, 0, p.x - f.x, f.y - p.y);
  }
}

int JointCutoutKey(int at_start) { return at_start ? 4 : 3; }

int JointCutoutCount(const ElemDesc* d, int at_start) {
  const PNL_WORK* w = &d->panel_part.section;
  int n = 0;
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(w, i);
    n += op->place.mode == 9 && op->place.extra == JointCutoutKey(at_start);
  }
  return n;
}

void ClearJointEnd(ElemDesc* d, int slot, int at_start) {
  EuroCutSetDigit(slot, 0, at_start);
  PNL_WORK* w = &d->panel_part.section;
  std::vector<std::int32_t> items;
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(w, i);
    if (op->place.mode == 9 && op->place.extra == JointCutoutKey(at_start)) items.push_back(op->item);
  }
  for (std::int32_t item : items) pnl_op_remove_item(w, item);
}


namespace {

// Work option fields (group 2) the joints read.
constexpr std::int32_t kOptionR1 = 12, kOptionR2 = 13;
constexpr std::int32_t kOptionPanelJoint = 1, kOptionKind5Joint = 10;

D_POINT at(const D_POINT& a, double k, const D_POINT& d) { return {a.x + k * d.x, a.y + k * d.y, 0}; }

D_POINT unit_to(const D_POINT& a, const D_POINT& b) {
  const double n = pt2_distance(&a, &b);
  return n > 0 ? D_POINT{(b.x - a.x) / n, (b.y - a.y) / n, 0} : D_POINT{0, 0, 0};
}

// The joint line in s's frame: from the inner corner k along the mitre to
// o, the arc o-x-v of radius r2, then along p's edge r1 inside it to l
// (across s's far side). h is how far s reaches past p's edge along its axis.
struct EuroLine {
  D_POINT k, o, x, v, l;
  double h;
};

// 0 when the turn leaves no joint line inside s (its arc would lie beyond
// s's inner side) or the panels run parallel.
int euro_line(const D_POINT ms[4], double turn, int s_start, double r1, double r2, EuroLine* e) {
  const double sf = std::sin(turn);
  const double half = s_start ? -(turn + std::numbers::pi) / 2 : (std::numbers::pi - turn) / 2;
  const double ss = std::sin(half), cs = std::cos(half);
  if (std::fabs(sf) <= geo_angle_tolerance || std::fabs(ss) <= geo_angle_tolerance) return 0;
  e->k = ms[3];
  e->h = r1 / sf;
  const double q = (r1 - (1 - cs) * r2) / ss;
  e->o = at(e->k, q, {cs, -ss, 0});
  const D_POINT c = at(e->o, -r2, {ss, cs, 0});
  if (e->k.y < c.y) return 0;
  e->v = at(c, r2, {std::sin(2 * half), std::cos(2 * half), 0});
  e->x = at(c, r2, {std::sin(1.5 * half), std::cos(1.5 * half), 0});
  e->l = {ms[1].x + e->h, ms[1].y, 0};
  return 1;
}

// The region on one side of the joint line: the line lengthened by 50 at
// both ends, closed by a band reaching `reach` along `away`. Points are
// carried by `to` when given.
int euro_region(const EuroLine& e, const D_POINT& away, double reach, const MAT4* to, CONTOUR* out) {
  const D_POINT k = at(e.k, -50, unit_to(e.k, e.o)), l = at(e.l, 50, unit_to(e.v, e.l));
  D_POINT pts[7] = {k, e.o, e.x, e.v, l, at(l, reach, away), at(k, reach, away)};
  if (to)
    for (D_POINT& q : pts) {
      D_POINT w{};
      mat4_xform_point(to, &q, &w);
      q = {w.x, w.y, 0};
    }
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  CNT_PRIM piece{};
  bool ok = cntb_add_primitive(&b, seg2d_set_line(&piece, pts[0].x, pts[0].y, pts[1].x, pts[1].y), geo_tolerance, 0);
  // Without a radius the mitre meets the edge line at a sharp corner.
  if (pt2_distance(&pts[1], &pts[3]) > geo_tolerance)
    ok = ok && cntb_add_primitive(
                   &b, seg2d_set_arc(&piece, pts[1].x, pts[1].y, pts[3].x, pts[3].y, pts[2].x, pts[2].y),
                   geo_tolerance, 0);
  for (int i = 3; ok && i < 6; ++i)
    ok = cntb_add_primitive(&b, seg2d_set_line(&piece, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y),
                            geo_tolerance, 0);
  ok = ok && cntb_close(&b, 1, geo_tolerance, 0) && (b.flags & CNT_CLOSED);
  if (!ok || !cntb_take(&b, out, 1)) {
    cntb_take(&b, nullptr, 0);
    return 0;
  }
  return 1;
}

// A joint cut-out through the panel at the end's key.
int add_joint_cutout(ElemDesc* d, const CONTOUR* region, int at_start) {
  PNL_PLACE place{};
  place.mode = 9;
  place.normal = {0, 0, 1};
  place.direction = {1, 0, 0};
  place.flags = PNL_CUT;
  place.extra = JointCutoutKey(at_start);
  return pnl_op_add(&d->panel_part.section, &place, PNL_FROM_PARAMS, 1, 0, region, 0, nullptr) > 0;
}

// The signed turn from s's direction to p's, in s's frame.
double turn_s_to_p(const MAT4* p_place, const MAT4* s_place) {
  MAT4 back{};
  if (!mat4_invert(s_place, &back)) return 0;
  const D_POINT x{1, 0, 0};
  D_POINT w{}, d{};
  mat4_xform_vector(p_place, &x, &w);
  mat4_xform_vector(&back, &w, &d);
  return std::atan2(d.y, d.x);
}

// Whether `other`'s middle lies on the back side of `d` (beyond its middle
// line, in its frame): the joint line starts where both back edges meet.
bool behind(const ElemDesc* d, const MAT4* place, const ElemDesc* other, const MAT4* other_place) {
  const D_POINT mid{other->panel.sizes[0] / 2, other->panel.sizes[1] / 2, 0};
  D_POINT w{}, in{};
  MAT4 back{};
  if (!mat4_invert(place, &back)) return false;
  mat4_xform_point(other_place, &mid, &w);
  mat4_xform_point(&back, &w, &in);
  return in.y > d->panel.sizes[1] / 2;
}

// The joint line's two regions: s loses what lies past it, p gets the
// recess. 0 when a region does not close.
int euro_cutouts(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, const EuroLine& e,
                 int p_start, int s_start) {
  MAT4 to_p{}, back{};
  if (!mat4_invert(p_place, &back)) return 0;
  to_p = *s_place;
  mat4_premultiply(&to_p, &back);
  const D_POINT into_p{s_start ? -1.0 : 1.0, 0, 0}, into_s{-into_p.x, 0, 0};
  const double reach = 2 * (p->panel.sizes[1] + s->panel.sizes[1]) + 100;
  CONTOUR past{}, recess{};
  int ok = euro_region(e, into_p, reach, nullptr, &past) && euro_region(e, into_s, reach, &to_p, &recess);
  ok = ok && add_joint_cutout(s, &past, s_start) && add_joint_cutout(p, &recess, p_start);
  cnt_free_points(&past);
  cnt_free_points(&recess);
  if (!ok) return 0;
  EuroCutSetDigit(1, 2, s_start);
  EuroCutSetDigit(0, 1, p_start);
  return 1;
}

}  // namespace

void EuroJointRadii(double* r1, double* r2) {
  *r1 = 20, *r2 = 10;
  if (const FURN_OPTIONS* o = furn_options_session()) {
    *r1 = o->work.Get(2, kOptionR1);
    *r2 = o->work.Get(2, kOptionR2);
  }
}

int JointDefaultOption(int long_kind) {
  std::int32_t code = 0;
  double fallback = 0;
  if (long_kind == 0 || long_kind == 1) {
    code = kOptionPanelJoint, fallback = 1;
  } else if (long_kind == 5) {
    code = kOptionKind5Joint, fallback = 0;
  } else {
    return 0;
  }
  const FURN_OPTIONS* o = furn_options_session();
  const double v = o ? o->work.Get(2, code) : fallback;
  return std::lround(v) == 1 ? EURO_JOINT_SHAPED : EURO_JOINT_PLAIN;
}

int EuroJoint(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, double* p_shift,
              double* s_shift, int option) {
  double r1 = 0, r2 = 0;
  EuroJointRadii(&r1, &r2);
  return EuroJointSized(p, s, p_place, s_place, p_shift, s_shift, option, r1, r2);
}

int EuroJointSized(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, double* p_shift,
                   double* s_shift, int option, double r1, double r2) {
  *p_shift = *s_shift = 0;
  D_POINT m[4], ms[4];
  if (!CornerCrossings(p, s, p_place, s_place, m) || !CornerPointsCarry(m, p_place, s_place, ms)) {
    msg_show(13001, txt_res_field(kJointTexts, 0), 0);
    return 0;
  }
  const double* z = p->panel.sizes;
  const double depth = z[3] > 0 ? z[1] - z[3] : z[1];
  const double t = pt2_distance(&m[0], &m[3]), u = pt2_distance(&m[0], &m[1]), v = pt2_distance(&m[1], &m[2]);
  if (t > 4 * depth) return refuse(2), 0;
  if (std::fabs(t - depth) < 1) return refuse(3), 0;
  int p_start = 0, s_start = 0;
  if (u > std::min(t, v)) {
    CornerJointEnd(p, m, 1, p_shift, &p_start);
    CornerJointEnd(s, ms, 0, s_shift, &s_start);
    ClearJointEnd(s, 1, s_start);
    ClearJointEnd(p, 0, p_start);
    return 1;
  }
  EuroJointEnd(p, m, 1, p_shift, &p_start);
  if (100 - *p_shift > p->panel.sizes[0]) return refuse(4), 0;
  EuroJointEnd(s, ms, 0, s_shift, &s_start);
  if (100 - *s_shift > s->panel.sizes[0]) return refuse(4), 0;
  ClearJointEnd(s, 1, s_start);
  ClearJointEnd(p, 0, p_start);
  if (option == EURO_JOINT_PLAIN || p_start == s_start) return 1;
  // The joint line starts where the back edges meet at the inner corner;
  // panels whose front edges meet there are worked out as seen from below
  // (y turned over, front and back changing places). One of each stays
  // butted: no line follows both.
  const bool s_behind = behind(p, p_place, s, s_place), p_behind = behind(s, s_place, p, p_place);
  if (s_behind != p_behind) return 1;
  D_POINT raw[4], seen_s[4];
  for (int k = 0; k < 4; ++k) raw[k] = s_behind ? ms[k] : D_POINT{ms[3 - k].x, -ms[3 - k].y, 0};
  seen(raw, 0, seen_s);
  const double turn = turn_s_to_p(p_place, s_place);
  EuroLine e{};
  if (!euro_line(seen_s, s_behind ? turn : -turn, s_start, r1, r2, &e)) return 1;
  if (!s_behind)
    for (D_POINT* q : {&e.k, &e.o, &e.x, &e.v, &e.l}) q->y = -q->y;
  // s reaches r1 past p's edge; one more at its end keeps the cut-out
  // overlapping the end it trims.
  if (s_start)
    *s_shift -= e.h;
  else
    s->panel.sizes[0] += std::fabs(e.h) + 1;
  if (!euro_cutouts(p, s, p_place, s_place, e, p_start, s_start)) {
    msg_show(13001, txt_res_field(kJointTexts, 0), 0);
    return 0;
  }
  return 1;
}
