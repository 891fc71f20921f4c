#include "furniture/elements/long_catalogue.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"

namespace long_catalogue_work {

// The long element and its material (asked as kind 1), and the id of the
// material's kind-specific record: its type-parameter id when it has one,
// else its own. False when either is missing.
bool element_and_material(const ElemDesc* d, DB_LONG_INFO* l, DB_MATERIAL_INFO* m, OID* specific) {
  const ObjId* id = LongDescMaterial(d);
  if (!id) return false;
  const OID element = oid_of(d->element), material = oid_of(*id);
  if (!DbBridgeGetLongById(l, &element) || !DbBridgeGetMaterial(m, &material, 1)) return false;
  const OID zero{};
  *specific = std::memcmp(&m->fourth_id, &zero, sizeof zero) != 0 ? m->fourth_id : material;
  return true;
}

}  // namespace long_catalogue_work

const ObjId* LongDescMaterial(const ElemDesc* d) {
  switch (d->kind) {
    case ELEM_PANEL:
      return &d->panel.material;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE:
      return &d->profile.profile;
    case ELEM_BALUSTRADE:
      return &d->rail.material;
    default:
      return nullptr;
  }
}

int LongDescResolveCatalogue(const ElemDesc* d, double* first, double* second) {
  using namespace long_catalogue_work;
  DB_LONG_INFO l{};
  DB_MATERIAL_INFO m{};
  OID id{};
  if (!element_and_material(d, &l, &m, &id)) return 0;
  switch (m.kind) {
    case 1: {
      DB_SHEET_DETAILS s{};
      if (!DbBridgeGetSheetMaterial(&s, &id)) return 0;
      *first = l.default_width, *second = s.d2;
      return 1;
    }
    case 2: {
      DB_PROFILE_DETAILS p{};
      if (!DbBridgeGetProfile(&p, &id)) return 0;
      *first = p.sizes[0], *second = p.sizes[1];
      return 1;
    }
    case 4: {
      DB_BALUSTER_DETAILS b{};
      if (!DbBridgeGetBalusterMaterial(&b, &id)) return 0;
      *first = b.values[0], *second = b.values[1];
      return 1;
    }
    default:
      return 0;
  }
}

int LongDescMaxLength(const ElemDesc* d, double* length) {
  using namespace long_catalogue_work;
  DB_LONG_INFO l{};
  DB_MATERIAL_INFO m{};
  OID id{};
  if (!element_and_material(d, &l, &m, &id)) return 0;
  // Only a sheet has a greatest piece length; a back end may answer the
  // sheet request for any material.
  DB_SHEET_DETAILS s{};
  if (m.kind == 1 && DbBridgeGetSheetMaterial(&s, &id)) *length = s.d3;
  return 1;
}

int LongEndCutReductions(const ElemDesc* d, double* start, double* finish) {
  *start = *finish = 0;
  double width = 0, height = 0;
  if (d->kind != ELEM_PROFILE || !LongDescResolveCatalogue(d, &width, &height)) return 0;
  // The cut turns about the vertical through the section's edge: the other
  // edge of the section loses the width times the tangent.
  const auto taken = [width](const ElemEnd& e) {
    const double a = std::fabs(e.angle);
    if (e.mitre != 1 || a < 1e-9 || a >= std::numbers::pi / 2 - 1e-9) return 0.0;
    return std::fabs(width) * std::tan(a);
  };
  *start = taken(d->profile.start);
  *finish = taken(d->profile.finish);
  return 1;
}
