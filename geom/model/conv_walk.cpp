/*
 * Converts an object tree by walking it with a stack of entries, one for each open Path or Group
 * above a bottom entry that has no source. Entering a composite pushes an entry, each element's
 * converted objects go into the top entry, and leaving the composite pops it and packs its objects
 * into a new composite for the entry below. The callbacks share the result through the walk's
 * user[0], which conv_walk must set before the walk starts. Beside this stand small helpers for
 * circles through three points and for arc previews.
 */
#include "geom/model/conv_walk.h"

#include <cmath>
#include <cstring>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"

CONV_SEAMS conv_seams;

int arc3_center(const ARC3_RECORD* r, D_POINT* out) {
  // In the plane of the points: the centre is equidistant from all three.
  D_POINT u, v, n;
  vec3_sub(&r->p[1], &r->p[0], &u);
  vec3_sub(&r->p[2], &r->p[0], &v);
  vec3_cross(&u, &v, &n);
  const double nn = vec3_dot(&n, &n);
  // nn equals |u|²|v|² times the squared sine of the angle between the chords, so the test is
  // relative and does not depend on the size of the triangle. The separate zero test catches
  // coincident points, where both sides are 0.
  if (nn < geo_tolerance * geo_tolerance * vec3_dot(&u, &u) * vec3_dot(&v, &v) || nn == 0) return 0;
  // For the points (0,0,0), (2,0,0), (0,2,0), n is (0,0,4) and nn 16; a becomes (0,32,0), b
  // (32,0,0), and their sum divided by 32 gives the offset (1,1,0) from the first point.
  D_POINT a, b, t;
  vec3_cross(&n, &u, &a);
  vec3_scale(&a, vec3_dot(&v, &v), &a);
  vec3_cross(&v, &n, &b);
  vec3_scale(&b, vec3_dot(&u, &u), &b);
  vec3_add(&a, &b, &t);
  vec3_scale(&t, 1 / (2 * nn), &t);
  vec3_add(&r->p[0], &t, out);
  return 1;
}

double arc3_midpoints(const ARC3_RECORD* r, const D_POINT* a, const D_POINT* b, D_POINT out[2]) {
  vec3_lerp(a, b, 0.5, &out[0]);
  vec3_lerp(&r->p[0], &r->p[1], 0.5, &out[1]);
  return vec3_distance(&out[0], &out[1]);
}

int arc3_rotate_and_center(ARC3_RECORD* r, D_POINT* centre, double* radius) {
  const D_POINT last = r->p[2];
  r->p[2] = r->p[1];
  r->p[1] = r->p[0];
  r->p[0] = last;
  // On failure the points stay rotated and the radius is not written.
  if (!arc3_center(r, centre)) return 0;
  *radius = vec3_distance(centre, &r->p[0]);
  return 1;
}

int arc3_fit_circle(const D_POINT points[3], ARC3_RECORD* out) {
  for (int i = 0; i < 3; ++i) out->p[i] = points[i];
  return arc3_center(out, &out->p[3]);
}

void arc_record_init(ARC_RECORD* r, double radius) {
  r->radius = radius;
  r->start = {radius, 0, 0};
  r->unit = 1.0;
  r->angle = 6.283185307179586;
  r->radius2 = radius;
}

int arc_preview_segments(double angle) {
  // Half a turn gives 12 segments; an eighth of π gives 1.5, cut to 1 and then raised to 3.
  const int n = static_cast<int>(std::floor(std::fabs(angle) / (2 * GEO_PI) * 24));
  return n < 3 ? 3 : n;
}

int cmp_int16(const void* a, const void* b) {
  const auto x = *static_cast<const std::int16_t*>(a), y = *static_cast<const std::int16_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

CONV_RESULT* cw_result(OMOD_WALK* walk) { return reinterpret_cast<CONV_RESULT*>(walk->user[0]); }

CONV_ENTRY* cw_top(CONV_RESULT* r) {
  return r->entries.count ? static_cast<CONV_ENTRY*>(barr_at(&r->entries, r->entries.count - 1)) : nullptr;
}

bool cw_collects(const ENT_HEADER* e) { return e->type == OT_PATH || e->type == OT_GROUP; }

// A new entry for each composite the walk enters.
int cw_pre(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!cw_collects(object)) return 1;
  CONV_ENTRY e{};
  e.source = object;
  return barr_append(&cw_result(walk)->entries, &e) ? 1 : 0;
}

void cw_destroy_entries(CONV_RESULT* r) {
  for (std::int32_t i = 0; i < r->entries.count; ++i)
    obj_destroy_list(&static_cast<CONV_ENTRY*>(barr_at(&r->entries, i))->objects);
}

}  // namespace

// Ownership passes to the entry: the object is detached from its old owner and linked through slot
// 0, and the count goes up by one for each object linked.
void conv_element_move(CONV_ENTRY* entry, ENT_HEADER* made) {
  if (made->type != OT_PATH) {
    made->owner = nullptr;
    lst_append_in_slot(0, &entry->objects, made);
    ++entry->count;
    return;
  }
  auto* pd = ent_data_as<PATH_DATA>(made);
  // Removing the head makes the next member the first, so the loop ends when the path is empty.
  while (ENT_HEADER* m = pd->members.first) {
    lst_remove_in_slot(0, &pd->members, m);
    if (entry->counter)
      m->flags2 |= ENT2_REVERSED_PATH;
    else
      m->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED_PATH);
    m->owner = nullptr;
    lst_append_in_slot(0, &entry->objects, m);
    ++entry->count;
  }
  obj_destroy(made, nullptr);
}

int conv_element(ENT_HEADER* element, OMOD_WALK* walk) {
  CONV_RESULT* r = cw_result(walk);
  CONV_ENTRY* top = cw_top(r);
  if (!top || !conv_seams.convert_element) return 1;
  ENT_LIST made{};
  // A failed conversion may already have appended objects, so the local list is destroyed before
  // the walk is stopped with 0.
  if (!conv_seams.convert_element(r->record, element, walk->transform, &made)) {
    obj_destroy_list(&made);
    return 0;
  }
  while (ENT_HEADER* m = made.first) {
    lst_remove_in_slot(0, &made, m);
    conv_element_move(top, m);
  }
  return 1;
}

// A composite made from the entry's objects, placed into `into`.
static ENT_HEADER* cw_composite(CONV_ENTRY* entry, int type) {
  ENT_HEADER* c = obj_alloc(type);
  if (!c) return nullptr;
  auto* cd = ent_data_as<COMPOSITE_DATA>(c);
  mat4_identity(&cd->placement);
  if (entry->source) omod_inherit_attrs(entry->source, c);
  // The box starts inverted, so the first member with extents sets both corners; a member without
  // extents leaves it unchanged.
  D_POINT box[2] = {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
  while (ENT_HEADER* m = entry->objects.first) {
    lst_remove_in_slot(0, &entry->objects, m);
    m->owner = c;
    lst_append_in_slot(0, &cd->members, m);
    D_POINT lo, hi;
    if (obj_extents(m, &lo, &hi)) {
      box_extend(&lo, box);
      box_extend(&hi, box);
    }
  }
  entry->count = 0;
  cd->box[0] = box[0];
  cd->box[1] = box[1];
  return c;
}

int conv_end_as_path(CONV_ENTRY* entry, ENT_LIST* into) {
  if (!entry->objects.first) return 1;
  ENT_HEADER* path = cw_composite(entry, OT_PATH);
  if (!path) return 0;
  if (!path_check_contour(path)) {
    obj_destroy(path, nullptr);
    return 0;
  }
  lst_append_in_slot(0, into, path);
  return 1;
}

int conv_end_as_group(CONV_ENTRY* entry, ENT_LIST* into, int attributes) {
  if (!entry->objects.first) return 1;
  ENT_HEADER* group = cw_composite(entry, OT_GROUP);
  if (!group) return 0;
  if (!attributes) group->attr_set = 0;
  lst_append_in_slot(0, into, group);
  return 1;
}

int conv_group_end(ENT_HEADER* group, OMOD_WALK* walk) {
  if (!cw_collects(group)) return 1;
  CONV_RESULT* r = cw_result(walk);
  if (r->entries.count < 2) return 1;  // the top entry stays for the caller
  // The entry is copied before the array is cut, because cw_top must then give the enclosing
  // entry, which receives the new composite.
  CONV_ENTRY done = *cw_top(r);
  barr_truncate(&r->entries, r->entries.count - 1);
  CONV_ENTRY* into = cw_top(r);
  ENT_LIST made{};
  const int ok = group->type == OT_PATH ? conv_end_as_path(&done, &made)
                                        : conv_end_as_group(&done, &made, r->attributes);
  // Objects remain here only when no composite could be allocated; otherwise the list was emptied
  // into it.
  obj_destroy_list(&done.objects);
  if (!ok) return 0;
  while (ENT_HEADER* m = made.first) {
    lst_remove_in_slot(0, &made, m);
    lst_append_in_slot(0, &into->objects, m);
    ++into->count;
  }
  return 1;
}

int conv_walk(ENT_HEADER* object, const D_POINT points[4], double value1, double value2, int flag,
              CONV_RESULT* result) {
  // Clearing must come before barr_init, which sets up the entries array inside the same record.
  std::memset(static_cast<void*>(result), 0, sizeof *result);
  barr_init(&result->entries, sizeof(CONV_ENTRY));
  result->attributes = flag;
  if (!conv_seams.transform_record || !conv_seams.transform_record(points, value1, value2, result->record)) {
    barr_free(&result->entries);
    return 0;
  }
  // This bottom entry collects converted elements that lie outside a composite as well as the
  // finished outermost composites; conv_group_end never pops it.
  CONV_ENTRY top{};
  barr_append(&result->entries, &top);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.user[0] = reinterpret_cast<std::intptr_t>(result);
  w.pre = &cw_pre;
  w.element = &conv_element;
  w.post = &conv_group_end;
  const int r = omod_walk_object(object, &w);
  if (r < 1 || r > 3 || result->entries.count < 1) {
    // The objects of all entries still on the stack are destroyed before the array that holds
    // their lists is freed.
    cw_destroy_entries(result);
    barr_free(&result->entries);
    return 0;
  }
  return 1;
}

void conv_result_free(CONV_RESULT* result) {
  cw_destroy_entries(result);
  barr_free(&result->entries);
}

int conv_break_check(ENT_HEADER*, OMOD_WALK*) {
  if (user_break_check()) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  return 1;
}

int conv_box_element(const OMOD_WALK* walk, ENT_HEADER*) {
  switch (walk->type) {
    case 1: case 2: case 3: case 4: case 7: case 10: case 11: case 12: case 14: return 1;
    case 6: return 1;
    default: return 3;
  }
}
