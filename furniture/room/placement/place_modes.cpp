#include "furniture/room/placement/place_modes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app/break_check.h"
#include "furniture/options/option_records.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/placement/place_helpers.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_candidates.h"
#include "furniture/room/placement/place_table.h"

namespace {

using place_math::sub;

const char* const kAtWall = "У стены";
const char* const kInCorner = "В углу";
const char* const kSoftContact = "Мягкий контакт";
const char* const kContact = "Контакт";
const char* const kOutline = "Габарит";
const char* const kOutlineOnWall = "Габарит на стене";
const char* const kHangLine = " - Линия навески ";
const char* const kWidthMismatch = "Габариты по ширине не подходят";
const char* const kHeightMismatch = "Габариты по высоте не подходят";
const char* const kDepthMismatch = "Габариты по глубине не подходят";

D_POINT midpoint_of(const D_POINT& a, const D_POINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
double plan(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double plan_angle(const D_POINT& from, const D_POINT& to) { return angle_of_xy(to.x - from.x, to.y - from.y); }

MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}
void turn_about(MAT4* m, const D_POINT& at, double angle) {
  const D_POINT up{0, 0, 1};
  mat4_rotate_about_line(m, &at, &up, angle);
}
void shift(MAT4* m, double x, double y, double z) {
  const D_POINT v{x, y, z};
  mat4_translate(m, &v);
}

// The current description at the last candidate; false without one.
bool start(MAT4* last) { return LastPlaceCandidate(last) && PlaceCurrentAt(last); }

// Pushes the move W applied after L.
void push(const MAT4& w, const MAT4& last, int kind, int value, const char* label) {
  MAT4 m = last;
  mat4_premultiply(&m, &w);
  PushPlaceCandidate(&m, kind, value, label);
}

const PlacementOptions& options() { return furn_placement_options(); }

bool item_base(const PLACE_DESC& d, double* z) {
  bool found = false;
  for (int i = 0; i < d.contact_count; ++i)
    if (d.contacts[i].kind == 512) {
      *z = d.contacts[i].p1.z;
      found = true;
    }
  return found;
}

// The contact rule against neighbour n; false when no pair of items is found.
bool contact_rule(const PLACE_DESC& cur, const PLACE_DESC& n, const MAT4& last) {
  const D_POINT centre = midpoint_of(cur.corners[0], cur.corners[2]);
  const PLACE_CONTACT* ni = nullptr;
  for (int i = 0; i < n.contact_count; ++i) {
    const PLACE_CONTACT& c = n.contacts[i];
    if ((c.kind & 3) && (!ni || plan(c.p1, centre) < plan(ni->p1, centre))) ni = &c;
  }
  if (!ni) return false;
  const PLACE_CONTACT* oi = nullptr;
  for (int i = 0; i < cur.contact_count; ++i) {
    const PLACE_CONTACT& c = cur.contacts[i];
    const bool fits = ((ni->kind & 2) && (c.kind & 4)) || ((ni->kind & 1) && (c.kind & 8));
    if (fits && (!oi || plan(c.p1, ni->p1) < plan(oi->p1, ni->p1))) oi = &c;
  }
  if (!oi) return false;
  const bool variant = place_run.contact_variant != 0;
  const double n_angle = variant ? plan_angle(ni->p2, ni->p1) : plan_angle(ni->p1, ni->p2);
  MAT4 w = identity();
  turn_about(&w, centre, n_angle - plan_angle(oi->p1, oi->p2) - M_PI);
  D_POINT p;
  mat4_xform_point(&w, &oi->p1, &p);
  D_POINT dir{ni->p2.x - ni->p1.x, ni->p2.y - ni->p1.y, 0};
  const double len = std::hypot(dir.x, dir.y);
  if (len > 0) dir = {dir.x / len, dir.y / len, 0};
  const D_POINT r{p.x - ni->p1.x, p.y - ni->p1.y, 0};
  const double along = r.x * dir.x + r.y * dir.y;
  // Variant on: onto the line along n's segment; off: onto the square line through its point 1.
  const D_POINT move = variant ? D_POINT{-(r.x - along * dir.x), -(r.y - along * dir.y), 0}
                               : D_POINT{-along * dir.x, -along * dir.y, 0};
  shift(&w, move.x, move.y, 0);
  push(w, last, 3, -1, kSoftContact);
  const D_POINT moved{p.x + move.x, p.y + move.y, p.z};
  const double snap = options().snap;
  const int place_type = cur.place_type;
  MAT4 extra = w;
  const char* label = nullptr;
  if (!variant && place_type == 1) {
    if (std::fabs(cur.corners[0].z - n.corners[0].z) < snap) {
      shift(&extra, 0, 0, n.corners[0].z - cur.corners[0].z);
      label = kOutlineOnWall;
    } else if (std::fabs(cur.corners[4].z - n.corners[4].z) < snap) {
      shift(&extra, 0, 0, n.corners[4].z - cur.corners[4].z);
      label = kOutlineOnWall;
    }
  } else if (plan(moved, ni->p1) < snap) {
    shift(&extra, ni->p1.x - moved.x, ni->p1.y - moved.y, 0);
    label = kContact;
  } else if (place_type == 0) {
    D_POINT c2, c3;
    mat4_xform_point(&w, &cur.corners[2], &c2);
    mat4_xform_point(&w, &cur.corners[3], &c3);
    if (plan(c2, n.corners[3]) < snap) {
      shift(&extra, n.corners[3].x - c2.x, n.corners[3].y - c2.y, 0);
      label = kOutline;
    } else if (plan(c3, n.corners[2]) < snap) {
      shift(&extra, n.corners[2].x - c3.x, n.corners[2].y - c3.y, 0);
      label = kOutline;
    }
  }
  if (label) push(extra, last, 3, -1, label);
  return true;
}

}  // namespace

int PlaceAtWall(const PLACE_DESC* cur, const PLACE_DESC* el, MAT4* out, char* label) {
  label[0] = '\0';
  const int p = cur->place_type;
  D_POINT c0 = cur->corners[0], c1 = cur->corners[1];
  if (p == 0 || p == 1) c0.z = c1.z = 0;
  const D_POINT q = midpoint_of(c0, c1);
  int best = -1;
  double best_d = 0;
  D_POINT at{};
  for (int i = 0; i < 4; ++i) {
    const D_POINT& a = el->corners[i];
    const D_POINT& b = el->corners[(i + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 <= 0) continue;
    const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
    if (t < 0 || t > 1) continue;
    const D_POINT pp{a.x + t * dx, a.y + t * dy, a.z};
    const double d = plan(q, pp);
    if (d < options().value2 && (best < 0 || d < best_d)) {
      best = i;
      best_d = d;
      at = pp;
    }
  }
  if (best < 0) return 0;
  if (el->obj_type == 109) {
    best = (best + 2) % 4;
    const D_POINT& a = el->corners[best];
    const D_POINT& b = el->corners[(best + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    at = {a.x + t * dx, a.y + t * dy, a.z};
  }
  double f = 0;
  {
    D_POINT p1, p2, p3;
    std::int16_t third = 0;
    if (FindNearestContact(cur, &cur->corners[4], &cur->corners[5], 64, &p1, &p2, &p3, &third))
      f = p1.z - cur->corners[0].z;
  }
  const D_POINT& ea = el->corners[best];
  const D_POINT& eb = el->corners[(best + 1) % 4];
  MAT4 w = identity();
  turn_about(&w, q, plan_angle(ea, eb) - plan_angle(c0, c1) - M_PI);
  const double bottom = cur->corners[0].z;
  double z = p == 0 ? ea.z : bottom;
  if (p == 0) std::snprintf(label, PLACE_LABEL_SIZE, "%s", kAtWall);
  if (p == 1) {
    if (place_run.hanging_line) {
      z = place_run.hang_level - f;
      std::snprintf(label, PLACE_LABEL_SIZE, "%d%s", static_cast<int>(std::lround(place_run.hang_level)), kHangLine);
    } else if (furn_defaults) {
      const ROOM_PARAMS& room = furn_defaults->room;
      for (int i = 0; i < room.hang_count && room.hang_levels; ++i) {
        const double h = room.hang_levels[i];
        if (std::fabs(bottom + f - h) < 50) {
          z = h - f;
          break;
        }
      }
    }
  }
  shift(&w, at.x - q.x, at.y - q.y, z - bottom);
  *out = w;
  return 1;
}

void PlaceModeRememberedWall() {
  const int r = place_run.remembered_wall;
  if (r < 0 || !place_table || r >= static_cast<int>(place_table->room.size())) {
    place_run.remembered_wall = -1;
    return;
  }
  MAT4 last, w;
  char label[PLACE_LABEL_SIZE];
  if (!start(&last)) return;
  if (PlaceAtWall(&place_run.current_desc, &place_table->room[static_cast<std::size_t>(r)], &w, label))
    push(w, last, 2, r, label);
  else
    place_run.remembered_wall = -1;
}

int PlaceModeAtWall() {
  MAT4 last, w;
  char label[PLACE_LABEL_SIZE];
  if (!place_table || !start(&last)) return 1;
  const int r = place_run.remembered_wall;
  for (std::size_t i = 0; i < place_table->room.size(); ++i) {
    const PLACE_DESC& e = place_table->room[i];
    if (static_cast<int>(i) == r || e.obj_type == 114) continue;
    if (r >= 0 && e.obj_type != 109) continue;
    if (PlaceAtWall(&place_run.current_desc, &e, &w, label)) push(w, last, 1, static_cast<int>(i), label);
    if (user_break_check()) return 0;
  }
  return 1;
}

void PlaceModeCorner() {
  MAT4 last;
  if (!place_table || !start(&last)) return;
  const PLACE_DESC cur = place_run.current_desc;
  const int r = place_run.remembered_wall;
  for (std::size_t i = 0; i < place_table->room.size(); ++i) {
    const PLACE_DESC& e = place_table->room[i];
    if (static_cast<int>(i) == r || e.obj_type == 114) continue;
    double best = -1;
    D_POINT move{};
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        const double d = plan(cur.corners[a], e.corners[b]);
        if (best < 0 || d < best) {
          best = d;
          move = {e.corners[b].x - cur.corners[a].x, e.corners[b].y - cur.corners[a].y, 0};
        }
      }
    if (best < 0 || best > options().snap - 0.1) continue;
    MAT4 w = identity();
    shift(&w, move.x, move.y, 0);
    push(w, last, 1, r, kInCorner);
  }
}

int PlaceModeSoftContact() {
  MAT4 last;
  if (!place_table || !start(&last)) return 1;
  const PLACE_DESC& cur = place_run.current_desc;
  for (const PLACE_DESC& n : place_table->objects) {
    if (n.unic_id == cur.unic_id) continue;
    if (cur.obj_type == 0 && (n.obj_type == 1 || n.obj_type == 2)) continue;
    if (!PlaceBoxesOverlap(&cur, &n)) continue;
    if (!contact_rule(cur, n, last)) {
      MAT4 w;
      if (PushOutMatrix(n.corners, cur.corners, &w)) push(w, last, 3, -1, nullptr);
    }
    break;
  }
  return user_break_check() ? 0 : 1;
}

void PlaceModeStackOnTop() {
  MAT4 last;
  if (!place_table || !start(&last)) return;
  const PLACE_DESC& cur = place_run.current_desc;
  double top = 0;
  bool found = false;
  for (const PLACE_DESC& n : place_table->objects) {
    if (n.obj_type == 0 && n.place_type != 0) continue;
    if (n.obj_type == 1 && n.longs_type != 0) continue;
    if (n.obj_type == cur.obj_type && n.place_type == cur.place_type && n.position == cur.position) continue;
    if (!BoxesOverlapInPlan(&cur, &n)) continue;
    const double t = n.corners[4].z;
    if (t < 1700 && (!found || t > top)) {
      top = t;
      found = true;
    }
  }
  if (!found) return;
  double base = cur.corners[0].z;
  item_base(cur, &base);
  MAT4 w = identity();
  shift(&w, 0, 0, top - base);
  push(w, last, 3, -1, nullptr);
}

void PlaceModeHangBelow() {
  MAT4 last;
  if (!place_table || !start(&last)) return;
  const PLACE_DESC& cur = place_run.current_desc;
  double bottom = 5000;
  for (const PLACE_DESC& n : place_table->objects) {
    if (!BoxesOverlapInPlan(&cur, &n)) continue;
    const double b = n.corners[0].z;
    if (b > 1000 && b < bottom) bottom = b;
  }
  if (bottom >= 5000) return;
  double base = 0;
  item_base(cur, &base);
  MAT4 w = identity();
  shift(&w, 0, 0, bottom - base);
  push(w, last, 3, -1, nullptr);
}

const char* EmbeddingSizeMismatch(const D_POINT& item, const D_POINT& opening) {
  const double dw = opening.x - item.x, dd = opening.y - item.y, dh = opening.z - item.z;
  if (dw < -0.1 || dw > PlacementTolerance(&options(), 0)) return kWidthMismatch;
  if (dh < -0.1 || dh > PlacementTolerance(&options(), 2)) return kHeightMismatch;
  if (dd < -0.1 || dd < PlacementTolerance(&options(), 1)) return kDepthMismatch;
  return nullptr;
}

void PlaceModeEmbedding() {
  MAT4 last;
  if (!place_table || !start(&last)) return;
  const PLACE_DESC& cur = place_run.current_desc;
  const PLACE_CONTACT* best_o = nullptr;
  const PLACE_CONTACT* best_n = nullptr;
  const PLACE_DESC* best_desc = nullptr;
  double best_d = 0;
  place_run.message[0] = '\0';
  for (const PLACE_DESC& n : place_table->objects) {
    if (!PlaceBoxesOverlap(&cur, &n)) continue;
    const PLACE_CONTACT* po = nullptr;
    const PLACE_CONTACT* pn = nullptr;
    double pd = 0;
    for (int i = 0; i < cur.contact_count; ++i) {
      if (!(cur.contacts[i].kind & 0x1000)) continue;
      for (int k = 0; k < n.contact_count; ++k) {
        if (!(n.contacts[k].kind & 0x800)) continue;
        const double d = place_math::length(sub(cur.contacts[i].p1, n.contacts[k].p1));
        if (!po || d < pd) {
          po = &cur.contacts[i];
          pn = &n.contacts[k];
          pd = d;
        }
      }
    }
    if (!po) continue;
    if (const char* message = EmbeddingSizeMismatch(po->vector, pn->vector)) {
      std::snprintf(place_run.message, sizeof place_run.message, "%s", message);
      ViewTextMarker(-1, &n.corners[5], message);
      continue;
    }
    if (!best_o || pd < best_d) {
      best_o = po;
      best_n = pn;
      best_desc = &n;
      best_d = pd;
    }
  }
  if (!best_o) return;
  MAT4 w;
  AlignSegments(&best_o->p1, &best_o->p2, &best_n->p1, &best_n->p2, best_n->vector.y - best_o->vector.y, &w);
  place_run.owner_group = best_desc->owner;
  push(w, last, 5, -1, nullptr);
}

void PlaceModePairing() {
  MAT4 last;
  if (!place_table || !start(&last)) return;
  const PLACE_DESC& cur = place_run.current_desc;
  const PLACE_CONTACT* best_o = nullptr;
  const PLACE_CONTACT* best_n = nullptr;
  const PLACE_DESC* best_desc = nullptr;
  double best_d = 0;
  for (const PLACE_DESC& n : place_table->objects) {
    for (int i = 0; i < cur.contact_count; ++i) {
      if (!(cur.contacts[i].kind & 0x4000)) continue;
      for (int k = 0; k < n.contact_count; ++k) {
        if (!(n.contacts[k].kind & 0x2000) || n.contacts[k].coincident) continue;
        const double d = PlanDistance(&cur.contacts[i].p1, &n.contacts[k].p1);
        if (!best_o || d < best_d) {
          best_o = &cur.contacts[i];
          best_n = &n.contacts[k];
          best_desc = &n;
          best_d = d;
        }
      }
    }
  }
  if (!best_o) return;
  MAT4 w;
  AlignSegments(&best_o->p1, &best_o->p2, &best_n->p1, &best_n->p2, 0, &w);
  if (!ContactPointsMatch(best_desc, &cur, &w)) return;
  place_run.owner_group = best_desc->owner;
  push(w, last, 6, -1, nullptr);
}
