#include "geom/curves/contour_path.h"

#include <algorithm>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_piece.h"
#include "geom/curves/curve_sample.h"

namespace {

// Lines through the points, the first carrying the piece's tag and attribute.
int add_lines(CNT_BUILDER* b, const std::vector<D_POINT>& points, const CNT_PRIM& piece, std::uint16_t first,
              std::uint16_t rest) {
  bool carried = false;
  for (std::size_t k = 1; k < points.size(); ++k) {
    if (pt2_equal_tol(&points[k - 1], &points[k], geo_tolerance)) continue;
    CNT_PRIM line{};
    line.kind = CNTP_LINE;
    line.g.line = {points[k - 1], points[k]};
    if (!carried) {
      line.link = piece.link;
      line.attribute = piece.attribute;
    }
    if (!cntb_add_primitive(b, &line, geo_tolerance, carried ? rest : first)) return 0;
    carried = true;
  }
  return 1;
}

}  // namespace

int path_flatten_curves(const CONTOUR* source, CONTOUR* target) {
  CNT_BUILDER b;
  cntb_init(&b, source->flags & CNT_REGION, &source->placement, 0);
  std::vector<D_POINT> points;
  bool ok = source->points && source->contour_count > 0;
  for (std::int32_t i = 0; ok && i < source->contour_count; ++i) {
    std::uint16_t after = 0;  // the bit of the run just divided
    CNT_PRIM p{};
    std::int32_t cursor = 0;
    while (ok && cursor >= 0) {
      if (!cnt_next_element_args(source, &p, i, &cursor)) {
        ok = false;
        break;
      }
      points.clear();
      switch (p.kind) {
        case CNTP_LINE:
          points = {p.g.line.start, p.g.line.end};
          ok = add_lines(&b, points, p, after ? static_cast<std::uint16_t>(after | PATH_AFTER_RUN) : 0, 0);
          after = 0;
          break;
        case CNTP_ARC:
          ok = contour_detail::piece_points(&p, curve_sample_collect, &points) &&
               add_lines(&b, points, p, PATH_FROM_ARC, PATH_FROM_ARC);
          after = PATH_FROM_ARC;
          break;
        case CNTP_SPLINE: {
          const std::uint16_t first = after == PATH_FROM_ARC ? PATH_FROM_ARC | PATH_FROM_SPLINE : PATH_FROM_SPLINE;
          ok = contour_detail::piece_points(&p, curve_sample_collect, &points) && add_lines(&b, points, p, first, PATH_FROM_SPLINE);
          after = PATH_FROM_SPLINE;
          break;
        }
        default:
          break;
      }
    }
    cntprim_free(&p);
    if (ok) ok = cntb_close(&b, 0, geo_tolerance, 0) != 0;
  }
  if (!ok) {
    cntb_take(&b, nullptr, 0);
    return 0;
  }
  if (!cntb_take(&b, target, 1)) return 0;
  target->flags |= CNT_LINES_ONLY;
  return 1;
}

int path_collect_segments(const CONTOUR* c, std::int32_t loop, BARR* chain, int numbering) {
  if (cnt_index_at(c, loop) < 0) return 0;
  if (chain->element_size == 0) barr_init(chain, sizeof(CHAIN_PT));
  CNT_PRIM p{};
  std::int32_t cursor = 0, index = 0;
  std::uint16_t start_flags = 0, end_flags = 0;
  std::vector<D_POINT> points;
  while (cursor >= 0) {
    points.clear();
    if (!cnt_next_element(c, &p, loop, &cursor, &start_flags, &end_flags) || p.kind == CNTP_POINT ||
        !contour_detail::piece_points(&p, curve_sample_collect, &points)) {
      cntprim_free(&p);
      return 0;
    }
    const std::uint16_t number = numbering ? static_cast<std::uint16_t>(std::min(index, 4095) << 4) : 0;
    auto vertex_mark = [&](std::uint16_t flags) {
      return static_cast<std::uint16_t>(CHAIN_VERTEX | ((flags & CNT_PT_SMOOTH) ? CHAIN_SAMPLE : 0) | number);
    };
    if (index == 0) {
      const CHAIN_PT start = {points.front(), vertex_mark(start_flags), p.attribute};
      if (!barr_append(chain, &start)) {
        cntprim_free(&p);
        return 0;
      }
    } else {
      // The previous piece's end vertex is this one's start.
      static_cast<CHAIN_PT*>(barr_at(chain, chain->count - 1))->attribute = p.attribute;
    }
    for (std::size_t k = 1; k < points.size(); ++k) {
      const bool end = k + 1 == points.size();
      const CHAIN_PT q = {points[k], end ? vertex_mark(end_flags) : static_cast<std::uint16_t>(CHAIN_SAMPLE | number),
                          0};
      if (!barr_append(chain, &q)) {
        cntprim_free(&p);
        return 0;
      }
    }
    ++index;
  }
  cntprim_free(&p);
  return 1;
}
