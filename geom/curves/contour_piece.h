// Inside the contour code: reading one piece out of a run of contour points
// (a record's array or a builder's block array), and the points of a piece
// at the curve sampling step.
#pragma once

#include <cstdint>

#include "geom/curves/contour_points.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_sample.h"

namespace contour_detail {

// Bytes of the points of a record, rounded up so that the starts behind them
// are aligned.
std::int64_t points_bytes(std::int64_t point_count);
// One allocation for the points and the starts; 0 for counts below 1 or a
// block beyond 2 GiB.
int alloc_arrays(std::int64_t point_count, std::int64_t contour_count, CNT_PT** points, std::int32_t** starts);

// The piece starting at s of count points read through at(i): the primitive
// (cleared first; the caller frees it) and the index of its end point. A
// vertex that starts no piece gives a point primitive. 0 when s is not below
// count - 1, is no vertex or ends a contour, or the piece runs past the points.
template <class At>
int read_piece(At at, std::int32_t count, std::int32_t s, CNT_PRIM* p, std::int32_t* next) {
  cntprim_clear(p);
  if (s < 0 || s >= count - 1) return 0;
  const CNT_PT& first = at(s);
  if (!(first.flags & CNT_PT_VERTEX) || (first.flags & CNT_PT_LAST)) return 0;
  p->link = first.tag;
  p->attribute = first.attribute;
  auto xy = [&](std::int32_t i) {
    const CNT_PT& q = at(i);
    return D_POINT{q.x, q.y, 0};
  };
  if (first.flags & CNT_PT_LINE) {
    p->kind = CNTP_LINE;
    p->g.line = {xy(s), xy(s + 1)};
    *next = s + 1;
    return 1;
  }
  if (first.flags & CNT_PT_ARC) {
    if (s + 2 > count - 1 || (at(s + 1).flags & CNT_PT_LAST)) return 0;
    p->kind = CNTP_ARC;
    p->g.arc[0] = xy(s);
    p->g.arc[1] = xy(s + 1);
    p->g.arc[2] = xy(s + 2);
    *next = s + 2;
    return 1;
  }
  if (first.flags & CNT_PT_SPLINE) {
    const double value = first.value;
    if (!(value >= 1 && value < BEZIER_MAX_POINTS)) return 0;
    const int n = static_cast<int>(value);
    p->kind = CNTP_SPLINE;
    p->g.spline.degree = n;
    barr_init(&p->g.spline.pieces, sizeof(BEZIER_PIECE));
    std::int32_t k = s;
    while (k + n < count) {
      const std::uint16_t f = at(k).flags;
      if (!(f & CNT_PT_SPLINE) || (f & CNT_PT_LAST)) break;
      BEZIER_PIECE b{};
      b.degree = static_cast<std::int16_t>(n);
      for (int j = 0; j <= n; ++j) {
        const CNT_PT& q = at(k + j);
        const double w = j == 0 || j == n ? 1.0 : q.value;
        b.points[j] = {q.x, q.y, 0, w};
      }
      if (!barr_append(&p->g.spline.pieces, &b)) break;
      k += n;
      if (f & CNT_PT_RUN_LAST) break;
    }
    if (p->g.spline.pieces.count == 0) {
      cntprim_free(p);
      return 0;
    }
    *next = k;
    return 1;
  }
  p->kind = CNTP_POINT;
  p->g.point = xy(s);
  *next = s + 1;
  return 1;
}

// The points of a piece: a line's two ends, an arc's points at the chord
// count of the sampling step, a spline run's samples; kind 2 at the piece's
// ends, 1 inside. 0 for a point or circle, an arc without a circle, or when
// the sink stops.
int piece_points(const CNT_PRIM* p, CurveSampleSink sink, void* context);

}  // namespace contour_detail
