/*
 * Splits a polyline into separate objects along one of two routes: whole contours for a region,
 * single elements for any other record. Each route hands back one new object at a time, which is
 * kept in a local vector. The caller's list is touched only after every object has been made, so a
 * failure leaves it as it was.
 */
#include "geom/model/contour_explode.h"

#include <charconv>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"

namespace {

constexpr std::uint16_t kExplodedContour = 0x1018;
constexpr char kTagAttribute[] = "$PolyAttr";

// The tag as the value of the tag attribute; 1 also when no such attribute
// is defined (there is nowhere to keep it).
int store_tag(ENT_HEADER* object, std::uint32_t tag) {
  std::int32_t definition = 0;
  if (!model_seams.attr_def_by_name || !model_seams.attr_def_by_name(kTagAttribute, &definition)) return 1;
  char text[16] = {};
  // An unsigned 32-bit value has at most 10 digits, so it fits, and the zeroed buffer keeps the
  // text terminated.
  std::to_chars(text, text + sizeof text - 1, tag);
  return obj_set_attr(definition, object, text);
}

// The PolyLine of contour i.
ENT_HEADER* contour_object(ENT_HEADER* polyline, const CONTOUR* c, std::int32_t i) {
  CONTOUR part{};
  if (!cnt_extract(c, &part, i)) return nullptr;
  ENT_HEADER* e = ent_create_like(polyline, OT_POLYLINE, &part);
  if (!e) {
    // The extracted points are released here only because no object was made to take them over.
    cnt_free_points(&part);
    return nullptr;
  }
  obj_set_modified(e);
  e->flags2 |= kExplodedContour;
  return e;
}

// The object of the next piece, or null with *failed set.
ENT_HEADER* piece_object(ENT_HEADER* polyline, const CONTOUR* c, std::int32_t* cursor, bool* failed) {
  CNT_PRIM p{};
  GEO_ELEM elem;
  geo_elem_clear(&elem);
  const int read = cnt_next_element0(c, &p, cursor) && cntprim_to_elem(&p, &elem);
  // The tag is copied out before the primitive is freed, as it is stored only once the object
  // exists.
  const std::uint32_t tag = p.link;
  cntprim_free(&p);
  ENT_HEADER* e = read ? ent_create_like(polyline, elem.type, &elem.data) : nullptr;
  if (!e) {
    geo_elem_free(&elem);
    *failed = true;
    return nullptr;
  }
  // The object owns what the record owned (a spline's arrays).
  if (elem.type == OT_ARC && (polyline->flags2 & ENT2_REVERSED)) ent_data_as<ARC_DATA>(e)->sweep *= -1;
  omod_call_transform(elem.type, ent_data(e), &c->placement);
  e->flags2 = 0;
  obj_set_modified(e);
  if (!store_tag(e, tag)) {
    obj_destroy(e, nullptr);
    *failed = true;
    return nullptr;
  }
  return e;
}

}  // namespace

int cnt_explode_polyline(ENT_HEADER* polyline, ENT_LIST* list) {
  if (!polyline || polyline->type != OT_POLYLINE) return 0;
  const auto* c = ent_data_as<CONTOUR>(polyline);
  std::vector<ENT_HEADER*> made;
  bool failed = false;
  if (c->flags & CNT_REGION) {
    for (std::int32_t i = 0; i < c->contour_count && !failed; ++i) {
      ENT_HEADER* e = contour_object(polyline, c, i);
      failed = e == nullptr;
      if (e) made.push_back(e);
    }
  } else {
    std::int32_t cursor = 0;
    // The cursor is both position and end mark: cnt_next_element0 moves it on, and a negative
    // value ends the loop after that piece.
    do {
      ENT_HEADER* e = piece_object(polyline, c, &cursor, &failed);
      if (e) made.push_back(e);
    } while (!failed && cursor >= 0);
  }
  if (failed || made.empty()) {
    for (ENT_HEADER* e : made) obj_destroy(e, nullptr);
    return 0;
  }
  for (ENT_HEADER* e : made) lst_append(list, e);
  return 1;
}
