// Spline records handed to Open CASCADE's B-spline curves, the oracle of the
// spline tests: the same poles, weights and knots (gathered into distinct
// values with multiplicities), in 3D or in the xy plane.
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <cmath>
#include <vector>

#include "geom/curves/spline.h"

namespace occt_spline {

// The two vectors run in parallel: mults[i] tells how often values[i] occurs, and the
// multiplicities add up to the spline's knot_count.
struct KnotSet {
  std::vector<double> values;
  std::vector<int> mults;
};

inline KnotSet distinct_knots(const SPLINE* s) {
  KnotSet k;
  for (int i = 0; i < s->knot_count; ++i) {
    // Each knot is compared with the first of its run, so slow drift cannot stretch a run beyond
    // 1e-12. Only neighbours are gathered, which needs knots in ascending order: 0, 0, 0, 1, 1, 1
    // becomes values {0, 1} with multiplicities {3, 3}.
    if (!k.values.empty() && std::fabs(s->knots[i] - k.values.back()) <= 1e-12) {
      ++k.mults.back();
    } else {
      k.values.push_back(s->knots[i]);
      k.mults.push_back(1);
    }
  }
  return k;
}

inline Handle(Geom_BSplineCurve) curve3d(const SPLINE* s) {
  const int n = s->ctrl_count;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    D_POINT p;
    double w;
    // Open CASCADE takes poles and weights apart, so the homogeneous control point is split first.
    hpoint_to_point(&s->ctrl[i], &p, &w);
    // The arrays were declared with bounds 1 to n, hence the shift by one.
    poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
    weights.SetValue(i + 1, w);
  }
  const KnotSet k = distinct_knots(s);
  const int m = static_cast<int>(k.values.size());
  TColStd_Array1OfReal knots(1, m);
  TColStd_Array1OfInteger mults(1, m);
  for (int i = 0; i < m; ++i) {
    knots.SetValue(i + 1, k.values[static_cast<std::size_t>(i)]);
    mults.SetValue(i + 1, k.mults[static_cast<std::size_t>(i)]);
  }
  // The constructor throws when poles, multiplicities and degree do not fit together; the returned
  // handle counts references, so the caller deletes nothing.
  return new Geom_BSplineCurve(poles, weights, knots, mults, s->degree);
}

inline Handle(Geom2d_BSplineCurve) curve2d(const SPLINE* s) {
  const int n = s->ctrl_count;
  TColgp_Array1OfPnt2d poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    D_POINT p;
    double w;
    hpoint_to_point(&s->ctrl[i], &p, &w);
    // z is dropped, so this agrees with curve3d only for splines lying in the xy plane.
    poles.SetValue(i + 1, gp_Pnt2d(p.x, p.y));
    weights.SetValue(i + 1, w);
  }
  const KnotSet k = distinct_knots(s);
  const int m = static_cast<int>(k.values.size());
  TColStd_Array1OfReal knots(1, m);
  TColStd_Array1OfInteger mults(1, m);
  for (int i = 0; i < m; ++i) {
    knots.SetValue(i + 1, k.values[static_cast<std::size_t>(i)]);
    mults.SetValue(i + 1, k.mults[static_cast<std::size_t>(i)]);
  }
  return new Geom2d_BSplineCurve(poles, weights, knots, mults, s->degree);
}

inline D_POINT value(const Handle(Geom_BSplineCurve) & c, double t) {
  const gp_Pnt p = c->Value(t);
  return {p.X(), p.Y(), p.Z()};
}

}  // namespace occt_spline
