/*
 * Turns a scene object into a placement description. Both public entry points go through
 * build_desc, which reads the object's attributes, walks its parts with CollectPlacementGeometry
 * and sorts each part into a contact item or one of the two boxes in Walk. The chosen box is
 * widened by the gaps and made into corners, which are mapped to the wanted axes before the face
 * planes are computed from them. The attributes must be read before the walk, because the group
 * and body steps branch on them.
 */
#include "furniture/room/placement/place_desc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/text/numbers/numtext.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/placement_seams.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_room.h"
#include "furniture/room/room_object.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"

// Cleared and set only by an own-axes build of something other than a room element; a world-axes
// build leaves the earlier value standing.
double placement_hanging_height = 0;

namespace {

// 1e35 as a single-precision value: what an empty box starts from.
constexpr double kEmptyBox = 1.0000000409184788e+35;
// Compared with 1 minus the cosine of the tilt, so 1e-7 is an angle of about 0.00045 radians, or
// 0.026 degrees.
constexpr double kTiltTolerance = 1e-7;

// Starts inside out, so the first take sets both ends, and valid stays false until something has
// been taken.
struct Box {
  D_POINT min{kEmptyBox, kEmptyBox, kEmptyBox};
  D_POINT max{-kEmptyBox, -kEmptyBox, -kEmptyBox};
  bool valid() const { return max.x >= min.x && max.y >= min.y && max.z >= min.z; }
  void take(const D_POINT& a, const D_POINT& b) {
    min = {std::fmin(min.x, a.x), std::fmin(min.y, a.y), std::fmin(min.z, a.z)};
    max = {std::fmax(max.x, b.x), std::fmax(max.y, b.y), std::fmax(max.z, b.z)};
  }
};

// The walk's state: the two boxes, the described object's obj type and place
// type, and whether it asked for place type 6.
struct Walk {
  PLACE_DESC* desc = nullptr;
  Box a, b;
  // Only noted during the walk; build_desc writes the attribute once the walk is over.
  bool place_six = false;
};

using place_math::cross;
using place_math::dot;
using place_math::sub;
D_POINT xf(const MAT4& m, const D_POINT& p) { return place_math::xf(&m, p); }

// Null for types other than group and body; build_desc rules those out before it dereferences the
// result.
const MAT4* own_matrix(const ENT_HEADER* e) {
  if (e->type == OT_GROUP) return &ent_data_as<COMPOSITE_DATA>(e)->placement;
  if (e->type == OT_BREP) return &ent_data_as<BREP_DATA>(e)->xform;
  return nullptr;
}

void add_extents(Walk* w, ENT_HEADER* e, const MAT4& m, bool second) {
  D_POINT lo, hi;
  // Empty extents come back with lo above hi and must not reach the box.
  if (!obj_extents_tr(e, &lo, &hi, &m) || lo.x > hi.x) return;
  (second ? w->b : w->a).take(lo, hi);
}

// Tells presence apart from value: a stored contact of 0 still returns 1, and a missing one leaves
// *kind as it was.
int contact_of(const ENT_HEADER* e, std::int32_t* kind) {
  double v = 0;
  if (!furn_attr_number(e, FA_Contact, &v)) return 0;
  *kind = static_cast<std::int32_t>(v);
  return 1;
}

bool has_attr(const ENT_HEADER* e, int attr) {
  char text[4];
  double v = 0;
  return furn_attr_number(e, attr, &v) || furn_attr_text(e, attr, text, sizeof text);
}

// The origin and the point one unit along the part's Y axis (minus: -1).
void part_axis(const MAT4& m, const MAT4& own, double y, D_POINT* p1, D_POINT* p2) {
  // The part's own matrix acts first, then m. For the described body itself, walked under the
  // inverse of its own matrix, the two cancel and p1 is the origin.
  MAT4 full = own;
  mat4_premultiply(&full, &m);
  *p1 = xf(full, D_POINT{0, 0, 0});
  *p2 = xf(full, D_POINT{0, y, 0});
}

void CollectPlacementGeometry(ENT_HEADER* e, const MAT4& m, Walk* w, bool second);

// Members are stored where they stand: the group's placement is its frame,
// not a transform of its members.
void visit_members(ENT_HEADER* group, const MAT4& m, Walk* w, bool second) {
  for (ENT_HEADER* p = ent_data_as<COMPOSITE_DATA>(group)->members.first; p; p = p->links[0].next)
    CollectPlacementGeometry(p, m, w, second);
}

// The order of the tests decides the outcome. For obj_type 0 the flags come first: a third byte of
// 3 puts the whole group into box A and still visits its members, exactly 18 or 20 drops the
// group, and a top byte of 2 or 3 sends the members to box B. For obj_type 3 the members are
// always visited, so the contact test below is not reached.
void collect_group(ENT_HEADER* e, const MAT4& m, Walk* w, bool second) {
  PLACE_DESC* d = w->desc;
  const std::uint32_t f = TObjTypePlacementFlags(e);
  const std::int32_t t = d->obj_type;
  if (t == 0 && ((f >> 16) & 0xFF) == 3) {
    add_extents(w, e, m, false);
    return visit_members(e, m, w, second);
  }
  if (t == 0 && (f == 18 || f == 20)) return;
  if (t == 0 && ((f >> 24) == 2 || (f >> 24) == 3)) return visit_members(e, m, w, true);
  if (t == 3) return visit_members(e, m, w, second);
  std::int32_t contact = -1;
  // The contact must be present and 0. Such a group becomes one item and its members are not
  // walked, so they do not widen the box. The kinds 0x2000 and 0x4000 are the two halves that
  // ContactPointsMatch pairs up.
  if (contact_of(e, &contact) && contact == 0) {
    const bool six = d->place_type == 6;
    D_POINT p1, p2;
    part_axis(m, ent_data_as<COMPOSITE_DATA>(e)->placement, six ? 1.0 : -1.0, &p1, &p2);
    const D_POINT zero{0, 0, 0};
    AddContactItem(d, &p1, &p2, nullptr, &zero, six ? 0x4000 : 0x2000, 0);
    if (six) w->place_six = true;
    return;
  }
  visit_members(e, m, w, second);
}

void collect_body(ENT_HEADER* e, const MAT4& m, Walk* w, bool second) {
  PLACE_DESC* d = w->desc;
  std::int32_t contact = 0;
  // With no contact list, or a full one, the body falls through to the box instead of being lost.
  if (d->contacts && d->contact_count < d->contact_capacity && contact_of(e, &contact)) {
    D_POINT reference{};
    const bool has_reference = GetInbuiltPoint(e, &reference) ||
                               (placement_seams.body_reference_point && placement_seams.body_reference_point(e, &reference));
    if (has_reference) {
      D_POINT p1, p2;
      // Bit 0x1000 turns the axis round: contact 4096 gives the point at +1 on Y, contact 2048 the
      // point at -1.
      part_axis(m, ent_data_as<BREP_DATA>(e)->xform, (contact & 0x1000) ? 1.0 : -1.0, &p1, &p2);
      AddContactItem(d, &p1, &p2, nullptr, &reference, contact, 0);
      return;
    }
  }
  add_extents(w, e, m, second);
}

// The walk over the object and its parts, each under m (the object's own
// axes): contact items from parts that carry them, the rest into the box
// (box B in the second mode, which class 2 and 3 groups switch on).
void CollectPlacementGeometry(ENT_HEADER* e, const MAT4& m, Walk* w, bool second) {
  PLACE_DESC* d = w->desc;
  const D_POINT zero{0, 0, 0};
  std::int32_t contact = 0;
  switch (e->type) {
    case OT_LINE: {
      if (contact_of(e, &contact)) {
        const auto* l = ent_data_as<LINE_DATA>(e);
        const D_POINT a = xf(m, l->start), b = xf(m, l->end);
        AddContactItem(d, &a, &b, nullptr, &zero, contact, 0);
      } else if (!second) {
        add_extents(w, e, m, false);
      }
      return;
    }
    case OT_CIRCLE:
    case OT_PATH: {
      if (has_attr(e, FA_CutLine)) {
        D_POINT lo, hi;
        // The item runs between the low and high corners of the extents; its kind 512 is what
        // build_desc looks for when it fills the ignored faces.
        if (obj_extents_tr(e, &lo, &hi, &m) && lo.x <= hi.x) AddContactItem(d, &lo, &hi, nullptr, &zero, 512, 0);
      } else if (!second) {
        add_extents(w, e, m, false);
      }
      return;
    }
    case OT_ARC: {
      if (contact_of(e, &contact)) {
        const auto* a = ent_data_as<ARC_DATA>(e);
        D_POINT c = xf(m, a->centre), e1 = xf(m, a->start), e2 = xf(m, a->end);
        // Snapped after mapping, so the quadrants lie along the axes of the walk and not along
        // those the arc was stored in.
        SnapArcEndsToQuadrants(&c, &e1, &e2);
        AddContactItem(d, &e1, &e2, &c, &zero, contact, 1);
      } else if (!second) {
        add_extents(w, e, m, false);
      }
      return;
    }
    case OT_BREP:
      return collect_body(e, m, w, second);
    case OT_GROUP:
      return collect_group(e, m, w, second);
    default:
      add_extents(w, e, m, second);
      return;
  }
}


// Moves the points only. The planes are not touched, so PlaceBoxPlanes has to run after it.
void map_desc(PLACE_DESC* d, const MAT4& m) {
  for (D_POINT& c : d->corners) c = xf(m, c);
  for (int i = 0; i < d->contact_count; ++i) {
    PLACE_CONTACT& c = d->contacts[i];
    c.p1 = xf(m, c.p1);
    c.p2 = xf(m, c.p2);
    if (c.third) c.p3 = xf(m, c.p3);
  }
}

// The shared build; own_axes: GetPlacementInfo.
int build_desc(ENT_HEADER* object, PLACE_DESC* desc, int want, int allow_tilted, bool own_axes) {
  if (!object || (object->type != OT_GROUP && object->type != OT_BREP)) return 0;
  const MAT4 m = *own_matrix(object);
  MAT4 inverse;
  // Up to here nothing has been written to desc, so a failed call leaves it unchanged.
  if (!mat4_invert(&m, &inverse)) return 0;
  const bool left_tilted = allow_tilted && IsTiltedTransform(&m);
  // The walk runs in the object's own axes (its own matrix undone), or in
  // the world for an object left tilted; the object itself never moves.
  MAT4 walk_start;
  mat4_identity(&walk_start);
  if (!left_tilted) walk_start = inverse;
  if (own_axes && IsRoomElementObject(object)) {
    PlaceDescribeRoomElement(object, desc);
    return 1;
  }
  Walk w;
  w.desc = desc;
  PlaceDescContacts(desc, want);
  // collect_group reads obj_type and place_type during the walk, so both must be set before it.
  desc->obj_type = GetObjType(object);
  desc->place_type = GetPlaceTypeAttr(object);
  desc->longs_type = GetLongsType(object);
  desc->angle_type = GetAngleTypeAttr(object);
  desc->position = GetPositionAttr(object);
  desc->unic_id = GetUnicIDAttr(object);
  CollectPlacementGeometry(object, walk_start, &w, false);
  // Box B counts only when nothing reached box A. If both are empty, as for an object made of
  // contact items alone, a unit cube stands in.
  Box box = w.a.valid() ? w.a : w.b;
  if (!box.valid()) {
    box.min = {0, 0, 0};
    box.max = {1, 1, 1};
  }
  // This changes the scene object itself, not just its description.
  if (w.place_six) furn_attr_set_number(object, FA_PlaceType, 6);
  double g[6];
  ParseGapValue(object, g);
  // The gaps come in pairs, low side then high side, for x, y and z. With gaps 10 20 0 0 0 5 a box
  // from 0 to 100 in x becomes -10 to 120, and its top rises by 5.
  box.min = {box.min.x - g[0], box.min.y - g[2], box.min.z - g[4]};
  box.max = {box.max.x + g[1], box.max.y + g[3], box.max.z + g[5]};
  PlaceBoxCorners(desc, &box.min, &box.max);
  // An upright object was boxed in its own axes and is now carried into the world, so a 1000
  // square turned by 45 degrees keeps its 1000 sides rather than growing to a 1414 world box. A
  // tilted one was boxed in the world, and goes back through the inverse only when own axes are
  // wanted.
  if (!own_axes && !left_tilted) map_desc(desc, m);
  if (own_axes && left_tilted) map_desc(desc, inverse);
  PlaceBoxPlanes(desc);
  for (std::int32_t& s : desc->ignored) s = -1;
  if (own_axes) placement_hanging_height = 0;
  for (int i = 0; i < desc->contact_count; ++i) {
    const PLACE_CONTACT& c = desc->contacts[i];
    if (own_axes && (c.kind & 0x40)) placement_hanging_height = c.p1.z - desc->corners[0].z;
    if (c.kind == 512) {
      desc->ignored[0] = 0;
      desc->ignored[1] = 1;
      desc->ignored[2] = 2;
    }
  }
  // Slot 0 is settled last and replaces what a cut line put there; other object types keep the
  // value from the loop.
  if (desc->obj_type == 1 || desc->obj_type == 2) desc->ignored[0] = 0;
  else if (desc->obj_type == 0) desc->ignored[0] = 1;
  char cut[256];
  if (furn_attr_text(object, FA_CutType, cut, sizeof cut)) ParseCutType(desc->cut, &desc->cut_a, &desc->cut_b, cut);
  return 1;
}

}  // namespace

// On failure *text stays where it was, so a caller that tries again fails at the same place.
int ParsePlaceNumber(const char** text, double* value) {
  const char* p = *text;
  while (*p == ' ' || *p == ',' || *p == '\t') ++p;
  if (!*p) return 0;
  const char* end = text_parse_number(p, value, 0);
  if (!end) return 0;
  *text = end;
  return 1;
}

int ParseGapValue(const ENT_HEADER* object, double gaps[6]) {
  for (int i = 0; i < 6; ++i) gaps[i] = 0;
  char text[256];
  if (!furn_attr_text(object, FA_GapValue, text, sizeof text)) return 1;
  const char* p = text;
  // A word that is not a number zeroes its own gap and all later ones, since p does not move past
  // it: "10, x, 5" gives 10 0 0 0 0 0.
  for (int i = 0; i < 6; ++i)
    if (!ParsePlaceNumber(&p, &gaps[i])) gaps[i] = 0;
  return 1;
}

// The first group fills cut[3] and part B, the second cut[2] and part A; cut[0] and cut[1] stay
// zero. Text that ends early keeps what was read so far. For example "-5 2 10.7 20 30" sets part B
// to value -5 with flag 1, and cut[3] to kind 4 with values 10, 20, 30.
void ParseCutType(CUT_ITEM cut[4], CUT_PART* part_a, CUT_PART* part_b, const char* text) {
  std::memset(cut, 0, 4 * sizeof(CUT_ITEM));
  *part_a = CUT_PART{};
  *part_b = CUT_PART{};
  const char* p = text ? text : "";
  double v = 0;
  auto exchanged = [](double k) {
    const int i = static_cast<int>(k);
    return i == 2 ? 4 : i == 4 ? 2 : i;
  };
  // Two groups of five: cut value, kind (2 and 4 exchanged), three values.
  for (int group = 0; group < 2; ++group) {
    CUT_PART* part = group == 0 ? part_b : part_a;
    CUT_ITEM& item = cut[group == 0 ? 3 : 2];
    if (!ParsePlaceNumber(&p, &v)) return;
    // A cut value of zero or more is read past but not stored.
    if (v < 0) {
      part->value = v;
      part->flag = 1;
    }
    if (!ParsePlaceNumber(&p, &v)) return;
    item.kind = exchanged(v);
    for (double& value : item.values) {
      if (!ParsePlaceNumber(&p, &v)) return;
      value = static_cast<double>(static_cast<long long>(v));
    }
  }
}

void SnapArcEndsToQuadrants(const D_POINT* c, D_POINT* e1, D_POINT* e2) {
  const D_POINT d = sub(*e1, *c);
  const double r = std::sqrt(dot(d, d));
  // Computed before the loop, because end 1 is overwritten there. With centre (0,0) and end 1 at
  // (3,4) the radius is 5, and (0,5) wins over (5,0) with squared distance 10 against 20.
  const D_POINT q[4] = {{c->x - r, c->y, c->z}, {c->x, c->y - r, c->z}, {c->x + r, c->y, c->z}, {c->x, c->y + r, c->z}};
  for (D_POINT* e : {e1, e2}) {
    int best = 0;
    double best_d = 0;
    for (int i = 0; i < 4; ++i) {
      const D_POINT s = sub(q[i], *e);
      const double dist = dot(s, s);
      if (i == 0 || dist < best_d) {
        best = i;
        best_d = dist;
      }
    }
    *e = q[best];
  }
}

// Takes the first 19 matching items at most and measures from the middle of a and b to each whole
// segment, not to its ends. On a tie the earlier item wins; when nothing matches the outputs are
// not written.
int FindNearestContact(const PLACE_DESC* d, const D_POINT* a, const D_POINT* b, std::int32_t mask, D_POINT* p1,
                       D_POINT* p2, D_POINT* p3, std::int16_t* third) {
  struct Candidate { D_POINT a, b, c; std::int16_t third; };
  Candidate list[19];
  int n = 0;
  for (int i = 0; i < d->contact_count && n < 19; ++i) {
    const PLACE_CONTACT& c = d->contacts[i];
    if (c.kind & mask) list[n++] = Candidate{c.p1, c.p2, c.p3, c.third};
  }
  if (n == 0 && mask == 16) {
    for (int i = 0; i < 4; ++i) list[n++] = Candidate{d->corners[i], d->corners[(i + 1) % 4], D_POINT{}, 0};
  }
  if (n == 0) return 0;
  const D_POINT mid{(a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2};
  int best = 0;
  double best_d = 0;
  for (int i = 0; i < n; ++i) {
    const double dist = vec3_segment_distance(&mid, &list[i].a, &list[i].b);
    if (i == 0 || dist < best_d) {
      best = i;
      best_d = dist;
    }
  }
  *p1 = list[best].a;
  *p2 = list[best].b;
  *p3 = list[best].c;
  *third = list[best].third;
  return 1;
}

int IsTiltedTransform(const MAT4* m) {
  D_POINT z;
  const D_POINT up{0, 0, 1};
  mat4_xform_vector(m, &up, &z);
  const double len = std::sqrt(dot(z, z));
  // A matrix that flattens the z axis to nothing counts as tilted.
  if (len <= 0) return 1;
  // A turn about the vertical gives 0 here and an upside-down object gives 2, so the latter is
  // tilted too.
  return 1 - z.z / len >= kTiltTolerance ? 1 : 0;
}

int GetPlacementInfoByMode(ENT_HEADER* object, PLACE_DESC* desc, int want_contacts, int allow_tilted) {
  return build_desc(object, desc, want_contacts, allow_tilted, false);
}

// Tilted objects are always allowed here: their box is taken in world axes and brought back
// through the inverse matrix.
int GetPlacementInfo(ENT_HEADER* object, PLACE_DESC* desc, int want_contacts) {
  return build_desc(object, desc, want_contacts, 1, true);
}
