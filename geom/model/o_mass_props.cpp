/*
 * Integrates an object's body pieces in two walks: sum_vertices finds the mean vertex, which
 * becomes the reference point, and accumulate then adds the area and volume integrals of the
 * pieces to the same MASS_PROPS_ACC. The visitors reach that accumulator through walk->user[0] and
 * the current piece through the shared work record solid_state.cntr_work. mass_props_object scales
 * the totals; mass_props_sum adds them over a chain of objects and turns the first moments into a
 * centre.
 */
#include "geom/model/o_mass_props.h"

#include <cmath>
#include <cstring>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"

namespace {

MASS_PROPS_ACC* acc_of(const OMOD_WALK* walk) { return reinterpret_cast<MASS_PROPS_ACC*>(walk->user[0]); }

// The piece in walk coordinates. The work record is reloaded for every
// piece, so moving its vertices in place disturbs nothing.
void place_piece(const OMOD_WALK* walk) {
  // Without a transform the vertices stay as loaded. They are counted from 1, so the loops run to
  // nv inclusive.
  if (!walk->transform) return;
  D_POINT* v = solid_state.cntr_work->verts;
  for (int i = 1; i <= solid_state.cntr_work->nv; ++i) mat4_xform_point(walk->transform, &v[i], &v[i]);
}

// Every body piece counts, a wire piece too: its vertices move the reference
// point, and it adds nothing else.
bool face_set(const OMOD_WALK* walk) { return walk->type == OT_BREP && solid_state.cntr_work; }

int sum_vertices(ENT_HEADER*, OMOD_WALK* walk) {
  if (!face_set(walk)) return 1;
  MASS_PROPS_ACC* acc = acc_of(walk);
  place_piece(walk);
  for (int i = 1; i <= solid_state.cntr_work->nv; ++i) {
    acc->ref.x += solid_state.cntr_work->verts[i].x;
    acc->ref.y += solid_state.cntr_work->verts[i].y;
    acc->ref.z += solid_state.cntr_work->verts[i].z;
  }
  acc->result[MP_AREA] += solid_state.cntr_work->nv;  // the vertex count until the mean is taken
  return 1;
}

int accumulate(ENT_HEADER*, OMOD_WALK* walk) {
  if (!face_set(walk)) return 1;
  MASS_PROPS_ACC* acc = acc_of(walk);
  place_piece(walk);
  if (acc->request[MP_AREA]) mass_props_area(solid_state.cntr_work, acc);
  // One call serves all the requests beyond the area. Without the break, three such requests would
  // integrate the same piece three times.
  for (int i = 1; i < MP_COUNT; ++i) {
    if (acc->request[i]) {
      mass_props_volume_integrals(acc, solid_state.cntr_work);
      break;
    }
  }
  return 1;
}

// 0 when the walk failed; a hidden object (3) is no failure.
bool walk_with(ENT_HEADER* object, MASS_PROPS_ACC* acc, OmodVisitFn element) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(acc);
  walk.element = element;
  return omod_walk_object(object, &walk) != 0;
}

}  // namespace

int mass_props_object(ENT_HEADER* object, double density, double scale, const int request[MP_COUNT],
                      double out[MP_COUNT]) {
  for (int i = 0; i < MP_COUNT; ++i) out[i] = 0;
  MASS_PROPS_ACC acc{};
  acc.density = density;
  std::memcpy(acc.request, request, sizeof acc.request);
  // mass_props_sum divides the first moments by the mass, so the mass is needed even when not
  // asked for. Only the local copy of the requests changes.
  if (acc.request[MP_CENTRE_X]) acc.request[MP_MASS] = 1;

  if (!walk_with(object, &acc, &sum_vertices)) return 0;
  const double n = acc.result[MP_AREA];
  // An object without vertices has n = 0 and keeps the reference point at the origin.
  if (std::fabs(n) > geo_angle_tolerance) acc.ref = {acc.ref.x / n, acc.ref.y / n, acc.ref.z / n};
  // The slot held the vertex count, which would otherwise be added to the area.
  acc.result[MP_AREA] = 0;
  if (!walk_with(object, &acc, &accumulate)) return 0;

  double* s = acc.result;
  // Taken from the unscaled mass; the s³ loop below then scales both alike.
  if (acc.request[MP_WEIGHT]) s[MP_WEIGHT] = s[MP_MASS] * MP_GRAVITY;
  const double s2 = scale * scale, s3 = s2 * scale, s4 = s3 * scale, s5 = s4 * scale;
  // First moments get the same s³ as the mass, so the scale cancels in the division of
  // mass_props_sum. With scale 0.1, mass 2 and moment 10 become 0.002 and 0.01, and the centre is
  // 5, in unscaled lengths.
  if (acc.request[MP_CENTRE_X])
    for (int i = MP_CENTRE_X; i <= MP_CENTRE_Z; ++i) s[i] *= s3;
  out[MP_AREA] = s[MP_AREA] * s2;
  for (int i = MP_VOLUME; i <= MP_WEIGHT; ++i) out[i] = s[i] * s3;
  for (int i = MP_STATIC_Z; i <= MP_STATIC_Y; ++i) out[i] = s[i] * s4;
  for (int i = MP_INERTIA_X; i <= MP_ZX; ++i) out[i] = s[i] * s5;
  for (int i = MP_CENTRE_X; i <= MP_CENTRE_Z; ++i) out[i] = s[i];
  return 1;
}

int mass_props_sum(ENT_HEADER* first, const double* densities, double scale, const int request[MP_COUNT],
                   double out[MP_COUNT]) {
  for (int i = 0; i < MP_COUNT; ++i) out[i] = 0;
  int k = 0;
  // densities needs one entry for each linked object. A null first gives zeros and the answer 1.
  for (ENT_HEADER* e = first; e; lst_next_in_slot(1, e, &e), ++k) {
    double one[MP_COUNT];
    if (!mass_props_object(e, densities[k], scale, request, one)) {
      for (int i = 0; i < MP_COUNT; ++i) out[i] = 0;
      return 0;
    }
    for (int i = 0; i < MP_COUNT; ++i) out[i] += one[i];
  }
  // With a total mass near zero the first moments stay undivided.
  if (request[MP_CENTRE_X] && std::fabs(out[MP_MASS]) > geo_angle_tolerance)
    for (int i = MP_CENTRE_X; i <= MP_CENTRE_Z; ++i) out[i] /= out[MP_MASS];
  return 1;
}
