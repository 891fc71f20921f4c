// An outline fed piece by piece (lines, three-point arcs, arcs by radius)
// into a builder of its own; the first failure sticks and take() gives null.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "geom/curves/contour_builder.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"

// The point halfway along the counter-clockwise arc of radius r from a to b
// whose centre lies left of the chord; 0 when half the chord exceeds r.
int arc_mid_point(const D_POINT* a, const D_POINT* b, double r, D_POINT* out);

struct OutlineSteps {
  CNT_BUILDER b{};
  double t;
  std::uint8_t attribute;
  std::uint32_t link = 0;  // the tag of the pieces fed next
  bool ok = true;
  D_POINT at{};

  OutlineSteps(double tol, std::uint8_t attr, int region) : t(tol), attribute(attr) { cntb_init(&b, region, nullptr, 0); }

  void add(CNT_PRIM* p, const D_POINT& end) {
    p->attribute = attribute;
    p->link = link;
    if (ok && !cntb_add_primitive(&b, p, t, 0)) ok = false;
    at = end;
  }
  void move(double x, double y) { at = {x, y, 0}; }
  void line(double x, double y) {
    const D_POINT q{x, y, 0};
    if (pt2_equal_tol(&at, &q, t)) return;
    CNT_PRIM p{};
    p.kind = CNTP_LINE;
    p.g.line = {at, q};
    add(&p, q);
  }
  void arc(double mx, double my, double x, double y) {
    CNT_PRIM p{};
    p.kind = CNTP_ARC;
    p.g.arc[0] = at;
    p.g.arc[1] = {mx, my, 0};
    p.g.arc[2] = {x, y, 0};
    add(&p, p.g.arc[2]);
  }
  // The counter-clockwise arc of radius r to the point.
  void arc_r(double r, double x, double y) {
    const D_POINT q{x, y, 0};
    D_POINT m{};
    if (!arc_mid_point(&at, &q, r, &m)) {
      ok = false;
      return;
    }
    arc(m.x, m.y, x, y);
  }
  void polygon(std::initializer_list<D_POINT> pts) {
    bool first = true;
    for (const D_POINT& p : pts) {
      if (first)
        move(p.x, p.y);
      else
        line(p.x, p.y);
      first = false;
    }
  }
  void close() {
    if (ok && !cntb_close(&b, 1, t, 0)) ok = false;
  }
  CONTOUR* take(CONTOUR* out) {
    close();
    return cntb_take(&b, out, ok ? 1 : 0);
  }
  CONTOUR* take_closed(CONTOUR* out) { return cntb_take(&b, out, ok ? 1 : 0); }
};
