/*
 * Keeps a bounded list of candidate placements, places the moved box's description at a given
 * matrix, and tells whether two boxes overlap. The overlap test goes from cheap to costly: axis
 * ranges first, then nudged corners, then edges clipped by the other box's planes. The candidates
 * and the placed description live in shared globals, so a later call changes what an earlier one
 * left there.
 */
#include "furniture/room/placement/place_candidates.h"

#include <cstdlib>
#include <cstring>

#include "furniture/room/placement/place_helpers.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_table.h"

PLACE_CANDIDATES place_candidates{};

namespace {

using place_math::dot;
using place_math::length;
using place_math::sub;

// Boxes that merely touch, or overlap by less than this, are not meant to count as overlapping.
constexpr double kMargin = 0.01;

double signed_distance(const PLACE_PLANE& p, const D_POINT& x) { return dot(p.normal, x) + p.offset; }

// The point must lie at least the margin behind every plane, so one on a face is not inside.
bool point_deep_inside(const PLACE_DESC* box, const D_POINT& p) {
  for (const PLACE_PLANE& pl : box->planes)
    if (signed_distance(pl, p) > -kMargin) return false;
  return true;
}

// A corner nudged half a unit towards its opposite corner, inside the other box.
bool corners_inside(const PLACE_DESC* a, const PLACE_DESC* b) {
  static const int opposite[8] = {6, 7, 4, 5, 2, 3, 0, 1};
  // An unmoved corner of two equal boxes would lie on the planes and fail the test. With the
  // opposite corner at (30, 40, 0) from the origin, the length is 50 and the probe is (0.3, 0.4,
  // 0).
  for (int k = 0; k < 8; ++k) {
    const D_POINT d = sub(b->corners[opposite[k]], b->corners[k]);
    const double len = length(d);
    if (len < 1e-7) continue;
    const D_POINT p{b->corners[k].x + 0.5 * d.x / len, b->corners[k].y + 0.5 * d.y / len,
                    b->corners[k].z + 0.5 * d.z / len};
    if (point_deep_inside(a, p)) return true;
  }
  return false;
}

// Gives -1 inside, 1 outside and 0 on the plane within the margin: -0.005 counts as 0.
int classify(double d) { return d < -kMargin ? -1 : d > kMargin ? 1 : 0; }

// The edges of a clipped by the planes of b.
bool edges_cross(const PLACE_DESC* a, const PLACE_DESC* b) {
  static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                   {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  for (const auto& e : edges) {
    D_POINT p = a->corners[e[0]], q = a->corners[e[1]];
    int cp = 0, cq = 0;
    bool alive = true;
    for (const PLACE_PLANE& pl : b->planes) {
      // Measured anew for each plane, since earlier planes may have shortened the edge.
      const double dp = signed_distance(pl, p), dq = signed_distance(pl, q);
      cp = classify(dp);
      cq = classify(dq);
      // An edge wholly outside one plane cannot enter the box, and one lying in a face only
      // touches it.
      if ((cp == 1 && cq == 1) || (cp == 0 && cq == 0)) {
        alive = false;
        break;
      }
      if (cp == 1 || cq == 1) {
        D_POINT x;
        PointAtZeroCrossing(&p, &q, dp, dq, &x);
        if (cp == 1) {
          p = x;
          cp = 0;
        } else {
          q = x;
          cq = 0;
        }
        // What is left after the cut is too short to count as a crossing.
        if (length(sub(q, p)) < kMargin) {
          alive = false;
          break;
        }
      }
    }
    // Rejects the case the loop lets through: one end on the last plane and the other cut back to
    // it, leaving both classes 0.
    if (alive && ((cp == -1 && cq <= 0) || (cq == -1 && cp <= 0))) return true;
  }
  return false;
}

}  // namespace

void PlaceBoxRange(const PLACE_DESC* d, PLACE_RANGE* out) {
  // The limits start reversed, so the first corner replaces both.
  for (int i = 0; i < 3; ++i) {
    out->lo[i] = 1e300;
    out->hi[i] = -1e300;
  }
  for (const D_POINT& c : d->corners) {
    const double v[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
      if (v[i] < out->lo[i]) out->lo[i] = v[i];
      if (v[i] > out->hi[i]) out->hi[i] = v[i];
    }
  }
}

// Axis by axis, so that most far boxes are left after their x.
int PlaceBoxApartFromRange(const PLACE_DESC* d, const PLACE_RANGE* r) {
  for (int i = 0; i < 3; ++i) {
    double lo = 1e300, hi = -1e300;
    for (const D_POINT& c : d->corners) {
      const double v = i == 0 ? c.x : i == 1 ? c.y : c.z;
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    // The gap must exceed the margin: against a range ending at 600, a box starting at 600.005
    // stays in the test and one at 600.02 is apart.
    if (hi < r->lo[i] - kMargin || r->hi[i] < lo - kMargin) return 1;
  }
  return 0;
}

// A full list is left unchanged and gives 0. The slot is cleared before the matrix is copied, so
// the matrix must not point into that slot.
int PushPlaceCandidate(const MAT4* matrix, int kind, int value, const char* label) {
  if (place_candidates.count >= PLACE_CANDIDATE_MAX) return 0;
  PLACE_CANDIDATE& c = place_candidates.items[place_candidates.count++];
  c = PLACE_CANDIDATE{};
  c.matrix = *matrix;
  c.apply = *matrix;
  c.in_use = 1;
  c.kind = kind;
  c.value = value;
  if (label) {
    std::strncpy(c.label, label, PLACE_LABEL_SIZE - 1);
    c.label[PLACE_LABEL_SIZE - 1] = '\0';
  }
  return 1;
}

int LastPlaceCandidate(MAT4* out) {
  if (place_candidates.count < 1) return 0;
  *out = place_candidates.items[place_candidates.count - 1].matrix;
  return 1;
}

int PlaceBoxesOverlap(const PLACE_DESC* a, const PLACE_DESC* b) {
  PLACE_RANGE range;
  PlaceBoxRange(a, &range);
  if (PlaceBoxApartFromRange(b, &range)) return 0;
  // Both directions are needed: a small box inside a large one shows its corners only one way. Two
  // crossed bars may have no corner inside each other, and then the edges decide.
  return corners_inside(a, b) || corners_inside(b, a) || edges_cross(a, b) || edges_cross(b, a) ? 1 : 0;
}

int PlaceCurrentAt(const MAT4* placement) {
  PLACE_DESC& out = place_run.current_desc;
  PLACE_CONTACT* list = out.contacts;
  const int capacity = out.contact_capacity;
  const PLACE_DESC& src = place_run.moved_desc;
  out = src;
  // The assignment also copied the source's contact pointer. Putting the own buffer back keeps the
  // two descriptions from sharing one, which the free below would release for both.
  out.contacts = list;
  out.contact_capacity = capacity;
  // Stays 0 until the contacts are copied, so a failed allocation leaves an empty list.
  out.contact_count = 0;
  if (src.contact_count > 0 && (!list || capacity < src.contact_count)) {
    std::free(list);
    out.contacts = static_cast<PLACE_CONTACT*>(std::calloc(static_cast<std::size_t>(src.contact_capacity), sizeof(PLACE_CONTACT)));
    out.contact_capacity = out.contacts ? src.contact_capacity : 0;
    if (!out.contacts) return 0;
  }
  if (src.contact_count > 0)
    std::memcpy(out.contacts, src.contacts, static_cast<std::size_t>(src.contact_count) * sizeof(PLACE_CONTACT));
  out.contact_count = src.contact_count;
  for (D_POINT& c : out.corners) c = place_math::xf(placement, c);
  for (int i = 0; i < out.contact_count; ++i) {
    PLACE_CONTACT& c = out.contacts[i];
    c.p1 = place_math::xf(placement, c.p1);
    c.p2 = place_math::xf(placement, c.p2);
    // The third point is transformed only when the contact says it has one.
    if (c.third) c.p3 = place_math::xf(placement, c.p3);
  }
  // Comes after the corners are moved, because the copied planes still belong to the box before
  // placement.
  PlaceBoxPlanes(&out);
  return 1;
}

