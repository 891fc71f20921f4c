#include "furniture/panels/corner_joints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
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

int end_at_start(const ElemDesc* d, const D_POINT& m0) {
  return std::fabs(m0.x) > std::fabs(d->panel.sizes[0] - m0.x) ? 0 : 1;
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
  *at_start = end_at_start(d, m[0]);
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
  *at_start = end_at_start(d, m[0]);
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


int EuroJoint(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, double* p_shift,
              double* s_shift, int option) {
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
  } else {
    EuroJointEnd(p, m, 1, p_shift, &p_start);
    if (100 - *p_shift > p->panel.sizes[0]) return refuse(4), 0;
    EuroJointEnd(s, ms, 0, s_shift, &s_start);
    if (100 - *s_shift > s->panel.sizes[0]) return refuse(4), 0;
  }
  ClearJointEnd(s, 1, s_start);
  ClearJointEnd(p, 0, p_start);
  // The shaped cut-out (second panel, code 2) and the matching end of the
  // first (code 1) are not made yet: until then every euro joint stays the
  // shaped butt that the plain option gives.
  (void)option;
  return 1;
}
