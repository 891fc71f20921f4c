/*
 * Sums the surface area and the volume integrals of one polygon record by fanning every usable
 * ring from its first vertex. Both sums walk the faces, then the linked rings of each face, and
 * take the ring's points from one shared helper that turns down broken rings and rings of fewer
 * than three points. The results are only added to, so the caller sets the sums, density,
 * reference point and request flags before the first call and can total several records in one
 * accumulator. Area is added without looking at the request flags; the volume terms obey them.
 */
#include "geom/solid/mass_props.h"

#include <cmath>
#include <vector>

#include "geom/solid/cntr.h"

// With r at the origin and p0, p1, p2 at 1 on the x, y and z axes, det is 1 and the volume 1/6;
// swapping p1 and p2 gives -1/6.
double mass_props_tetra_volume(const D_POINT* p0, const D_POINT* r, const D_POINT* p1, const D_POINT* p2) {
  const D_POINT u{p0->x - r->x, p0->y - r->y, p0->z - r->z};
  const D_POINT v{p1->x - r->x, p1->y - r->y, p1->z - r->z};
  const D_POINT w{p2->x - r->x, p2->y - r->y, p2->z - r->z};
  const double det = u.x * (v.y * w.z - v.z * w.y) + u.y * (v.z * w.x - v.x * w.z) + u.z * (v.x * w.y - v.y * w.x);
  return det / 6.0;
}

namespace {

// The start vertices of the uses of the ring from its first edge; empty for
// a ring that is broken (the polygon check reports those).
bool ring_vertices(const CNTR* r, int ring, std::vector<const D_POINT*>* out) {
  out->clear();
  std::vector<int> uses;
  const int first = r->rings[ring].edge;
  if (!cntr_edge_valid(r, first) || !cntr_loop_uses(r, first, &uses)) return false;
  for (const int u : uses) out->push_back(&r->verts[cntr_use_start(r, u)]);
  return out->size() >= 3;
}

}  // namespace

void mass_props_area(const CNTR* r, MASS_PROPS_ACC* acc) {
  if (!r->faces || !r->rings) return;
  std::vector<const D_POINT*> v;
  for (int f = 1; f <= r->nf; ++f) {
    D_POINT a{0, 0, 0};
    // The range test and the counter n end the walk even when the next links are out of range or
    // run in a circle.
    for (int ring = r->faces[f].ring, n = 0; ring > 0 && ring <= r->nr && n++ < r->nr; ring = r->rings[ring].next) {
      if (!ring_vertices(r, ring, &v)) continue;
      const D_POINT& o = *v[0];
      for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        const D_POINT p{v[k]->x - o.x, v[k]->y - o.y, v[k]->z - o.z};
        const D_POINT q{v[k + 1]->x - o.x, v[k + 1]->y - o.y, v[k + 1]->z - o.z};
        a.x += p.y * q.z - p.z * q.y;
        a.y += p.z * q.x - p.x * q.z;
        a.z += p.x * q.y - p.y * q.x;
      }
    }
    // The length is taken once per face, after all its rings: a 2 by 2 square sums to (0, 0, 8), a
    // reversed unit hole adds (0, 0, -2), and half of 6 gives the area 3.
    acc->result[MP_AREA] += 0.5 * std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  }
}

void mass_props_volume_integrals(MASS_PROPS_ACC* acc, const CNTR* r) {
  if (!r->faces || !r->rings) return;
  const int* q = acc->request;
  double* s = acc->result;
  // One request among indices 7 to 15 fills all nine of these sums.
  const bool inertia = q[7] || q[8] || q[9] || q[10] || q[11] || q[12] || q[13] || q[14] || q[15];
  std::vector<const D_POINT*> v;
  for (int f = 1; f <= r->nf; ++f) {
    for (int ring = r->faces[f].ring, n = 0; ring > 0 && ring <= r->nr && n++ < r->nr; ring = r->rings[ring].next) {
      if (!ring_vertices(r, ring, &v)) continue;
      const D_POINT& p0 = *v[0];
      for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        const D_POINT& p1 = *v[k];
        const D_POINT& p2 = *v[k + 1];
        const double vol = mass_props_tetra_volume(&p0, &acc->ref, &p1, &p2);
        if (q[MP_VOLUME]) s[MP_VOLUME] += vol;
        const double m = vol * acc->density;
        const double cx = 0.25 * (p0.x + p1.x + p2.x + acc->ref.x);
        const double cy = 0.25 * (p0.y + p1.y + p2.y + acc->ref.y);
        const double cz = 0.25 * (p0.z + p1.z + p2.z + acc->ref.z);
        if (q[MP_STATIC_Z]) s[MP_STATIC_Z] += m * cz;
        if (q[MP_STATIC_X]) s[MP_STATIC_X] += m * cx;
        if (q[MP_STATIC_Y]) s[MP_STATIC_Y] += m * cy;
        // A request for weight gathers mass here; nothing is written to MP_WEIGHT.
        if (q[MP_MASS] || q[MP_WEIGHT]) s[MP_MASS] += m;
        if (q[MP_CENTRE_X]) {
          s[MP_CENTRE_X] += m * cx;
          s[MP_CENTRE_Y] += m * cy;
          s[MP_CENTRE_Z] += m * cz;
        }
        // The second moments of the solid tetrahedron, exactly: the
        // integral of x y over it is V / 20 (sum of x_k y_k + sum x_k · sum y_k)
        // over its four corners. (Its mass at its centroid alone would leave
        // out its own spread, a share that no refinement of the faces makes
        // vanish.)
        if (inertia) {
          const D_POINT* k[4] = {&p0, &p1, &p2, &acc->ref};
          double xx = 0, yy = 0, zz = 0, xy = 0, yz = 0, zx = 0;
          for (const D_POINT* c : k) {
            xx += c->x * c->x, yy += c->y * c->y, zz += c->z * c->z;
            xy += c->x * c->y, yz += c->y * c->z, zx += c->z * c->x;
          }
          // Four times the centroid gives back the sum over the corners. For the unit corner
          // tetrahedron at density 1, w is 1/120, xx and sx are 1, and mxx is 1/60.
          const double w = m / 20, sx = 4 * cx, sy = 4 * cy, sz = 4 * cz;
          const double mxx = w * (xx + sx * sx), myy = w * (yy + sy * sy), mzz = w * (zz + sz * sz);
          // Corner coordinates are used as they stand, not relative to ref, so these moments are
          // about the coordinate axes.
          s[MP_INERTIA_X] += myy + mzz;
          s[MP_INERTIA_Y] += mzz + mxx;
          s[MP_INERTIA_Z] += mxx + myy;
          s[MP_ZZ] += mzz;
          s[MP_XX] += mxx;
          s[MP_YY] += myy;
          s[MP_XY] += w * (xy + sx * sy);
          s[MP_YZ] += w * (yz + sy * sz);
          s[MP_ZX] += w * (zx + sz * sx);
        }
      }
    }
  }
}
