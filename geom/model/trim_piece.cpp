/*
 * Keeps one piece of a picked line, circle or arc in trim_state and shortens it by splitting at
 * points. trim_begin must come first, as it loads the piece and the reference point that the other
 * calls work on. Cuts by an element or an object find the crossings and pass them to
 * trim_cut_at_points, while trim_piece_between cuts at two given points. trim_outside_parts comes
 * last and splits the original element at the ends of the piece that is left.
 */
#include "geom/model/trim_piece.h"

#include <cstring>

#include "geom/curves/curve_split.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

TRIM_STATE trim_state;

namespace {

// Any kind other than line or circle is taken as an arc.
std::size_t tp_size(int kind) {
  return kind == GEO_KIND_LINE ? sizeof(LINE_DATA) : kind == GEO_KIND_CIRCLE ? sizeof(CIRCLE_DATA) : sizeof(ARC_DATA);
}

int tp_on(const D_POINT* p, int kind, const void* element) { return elem_point_on(0, p, kind, element, 1); }

// Cuts the piece at P: a circle opens there, two parts keep the one the
// keep point lies on (the first when on_first, chosen by the caller).
void tp_cut(const D_POINT* p, const D_POINT* keep) {
  ARC_DATA a{}, b{};
  int ka = 0, kb = 0;
  const int n = curve_split_at(p, trim_state.kind, &trim_state.piece, &a, &ka, &b, &kb);
  if (n == 1) {
    trim_state.piece = a;
    trim_state.kind = static_cast<std::int16_t>(ka);
    trim_state.cut = 1;
  } else if (n == 2) {
    // Only the first part is tested; a keep point that lies on neither part therefore keeps the
    // second.
    const bool first = tp_on(keep, ka, &a) != 0;
    std::memcpy(&trim_state.piece, first ? &a : &b, tp_size(first ? ka : kb));
    trim_state.kind = static_cast<std::int16_t>(first ? ka : kb);
    trim_state.cut = 1;
  }
}

// The start and end of a line or arc piece.
void tp_ends(D_POINT* s, D_POINT* t) {
  if (trim_state.kind == GEO_KIND_LINE) {
    LINE_DATA l;  // the piece's bytes read as the line they hold
    std::memcpy(&l, &trim_state.piece, sizeof l);
    *s = l.start;
    *t = l.end;
  } else {
    *s = trim_state.piece.start;
    *t = trim_state.piece.end;
  }
}

}  // namespace

void trim_begin(int kind, const void* element, const D_POINT* reference) {
  trim_state = TRIM_STATE{};
  trim_state.kind = static_cast<std::int16_t>(kind);
  std::memcpy(&trim_state.piece, element, tp_size(kind));
  trim_state.reference = *reference;
}

void trim_cut_at_points(const D_POINT* points, int count) {
  for (int i = 0; i < count; ++i) {
    // The first cut may have dropped the part with the second point. On a line from 0 to 10 picked
    // at 5, points 3 and 8 leave 3 to 8, while points 3 and 2 leave 3 to 10.
    if (i == 1 && !tp_on(&points[1], trim_state.kind, &trim_state.piece)) return;
    tp_cut(&points[i], &trim_state.reference);
  }
}

int trim_cut_by_element(int kind, const void* element) {
  D_POINT cross[2];
  std::int16_t n = 0;
  if (!geo_intersect_pair(trim_state.kind, &trim_state.piece, 1, kind, element, 1, cross, &n)) return 0;
  if (n > 0) trim_cut_at_points(cross, n);
  return 1;
}

int trim_cut_by_object(const ENT_HEADER* object) {
  if (object->type != OT_LINE && object->type != OT_ARC && object->type != OT_CIRCLE) return 1;
  // The object type is passed on as the element kind, so the two numberings must agree for these
  // three types.
  return trim_cut_by_element(object->type, ent_data(object));
}

void trim_piece_between(const D_POINT* a, const D_POINT* b) {
  if (trim_state.kind == GEO_KIND_CIRCLE) {
    // The first point only opens the circle; at the second, the reference point decides which arc
    // stays.
    const D_POINT both[2] = {*a, *b};
    trim_cut_at_points(both, 2);
    return;
  }
  // Each point serves as the keep point for the other's cut, so their order does not matter: 3 and
  // 7 on a line from 0 to 10 leave 3 to 7 either way.
  tp_cut(a, b);
  tp_cut(b, a);
}

int trim_outside_parts(int kind, void* element, void* first, int* first_kind, void* second, int* second_kind) {
  if (trim_state.kind == GEO_KIND_CIRCLE) return 0;
  D_POINT s, t;
  tp_ends(&s, &t);
  int count = 0;
  ARC_DATA a{}, b{};
  int ka = 0, kb = 0;
  const int n = curve_split_at(&s, kind, element, &a, &ka, &b, &kb);
  if (n == 1) {
    // A circle opens into an arc at the piece's start, which is why the record needs room for an
    // ARC_DATA.
    std::memcpy(element, &a, sizeof(ARC_DATA));
    kind = ka;
  } else if (n == 2) {
    std::memcpy(first, &a, tp_size(ka));
    *first_kind = ka;
    std::memcpy(element, &b, tp_size(kb));
    kind = kb;
    count = 1;
  }
  // The rest is split at the piece's end: with a piece from 3 to 7 of 0 to 10, first holds 0 to 3,
  // the rest is 3 to 10 and second gets 7 to 10.
  if (curve_split_at(&t, kind, element, &a, &ka, &b, &kb) == 2) {
    std::memcpy(second, &b, tp_size(kb));
    *second_kind = kb;
    // A single part is reported in first, though second was written as well and needs the room.
    if (++count == 1) {
      std::memcpy(first, second, tp_size(kb));
      *first_kind = kb;
    }
  }
  return count;
}
