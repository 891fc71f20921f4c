/*
 * Fills and maintains a placement record: the eight box corners, the six face planes derived from
 * them and the contact list it owns. Corners must be set before PlaceBoxPlanes runs, and
 * PlaceDescContacts must have made a list before AddContactItem can append to it.
 */
#include "furniture/room/placement/place_record.h"

#include <cmath>
#include <cstdlib>

#include "furniture/room/placement/place_math.h"

namespace {

// Points closer than this coincide.
constexpr double kCoincident = 1e-7;

}  // namespace

void PlaceDescFree(PLACE_DESC* desc) {
  std::free(desc->contacts);
  desc->contacts = nullptr;
  desc->contact_capacity = 0;
  desc->contact_count = 0;
}

// A list that already exists is kept and just its count is reset; stale items do no harm, since
// AddContactItem clears a slot before filling it.
int PlaceDescContacts(PLACE_DESC* desc, int want) {
  desc->contact_count = 0;
  if (!want) {
    PlaceDescFree(desc);
    return 1;
  }
  if (!desc->contacts) {
    desc->contacts = static_cast<PLACE_CONTACT*>(std::calloc(PLACE_CONTACT_CAPACITY, sizeof(PLACE_CONTACT)));
    if (!desc->contacts) return 0;
    desc->contact_capacity = PLACE_CONTACT_CAPACITY;
  }
  return 1;
}

int AddContactItem(PLACE_DESC* desc, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, const D_POINT* vector,
                   std::int32_t kind, int third) {
  if (!desc->contacts || desc->contact_count >= desc->contact_capacity) return 0;
  PLACE_CONTACT& c = desc->contacts[desc->contact_count];
  c = PLACE_CONTACT{};
  c.p1 = *p1;
  c.p2 = *p2;
  if (p3) c.p3 = *p3;
  if (vector) c.vector = *vector;
  c.kind = kind;
  c.third = static_cast<std::int16_t>(third);
  if (kind == 0x2000 || kind == 0x4000) {
    // Runs before the count is raised, so the new item is not compared with itself. Earlier items
    // are flagged whatever their own kind.
    for (int i = 0; i < desc->contact_count; ++i) {
      const D_POINT d = place_math::sub(desc->contacts[i].p1, c.p1);
      if (place_math::length(d) < kCoincident) desc->contacts[i].coincident = c.coincident = 1;
    }
  }
  ++desc->contact_count;
  return 1;
}

void PlaceBoxCorners(PLACE_DESC* d, const D_POINT* lo, const D_POINT* hi) {
  for (int k = 0; k < 2; ++k) {
    const double z = k ? hi->z : lo->z;
    d->corners[4 * k + 0] = {lo->x, lo->y, z};
    d->corners[4 * k + 1] = {hi->x, lo->y, z};
    d->corners[4 * k + 2] = {hi->x, hi->y, z};
    d->corners[4 * k + 3] = {lo->x, hi->y, z};
  }
}

// A point p lies outside a face when dot(normal, p) + offset is positive: a top face at z = 2 gets
// normal (0, 0, 1) and offset -2.
void PlaceBoxPlanes(PLACE_DESC* d) {
  // Three corners of each face in an order whose normal points outwards.
  static const int faces[6][3] = {{0, 3, 2}, {0, 1, 5}, {0, 4, 7}, {2, 3, 7}, {1, 2, 6}, {4, 5, 6}};
  for (int f = 0; f < 6; ++f) {
    const D_POINT& a = d->corners[faces[f][0]];
    D_POINT n = place_math::cross(place_math::sub(d->corners[faces[f][1]], a), place_math::sub(d->corners[faces[f][2]], a));
    const double len = place_math::length(n);
    // A box flattened in one direction has faces without area; their normal stays zero instead of
    // being divided by 0.
    if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    d->planes[f] = PLACE_PLANE{n, -place_math::dot(n, a)};
  }
}

