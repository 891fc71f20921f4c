/*
 * Turns contours into outlines of straight lines and back, and lists them as chains of points.
 * Flattening samples the arcs and splines and passes their lines to a contour builder with flag
 * bits telling what they came from. Refitting reads those bits to group the lines of a loop into
 * runs and fits arcs or splines to them, so it works on contours that still carry the bits. Both
 * fill a builder first and hand it over to the target at the end, or drop it when a step fails.
 * The chain functions append marked points to block arrays, which own their storage until
 * point_lists_free.
 */
#include "geom/curves/contour_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_piece.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/plane2.h"

namespace {

// Lines through the points, the first carrying the piece's tag and attribute.
int add_lines(CNT_BUILDER* b, const std::vector<D_POINT>& points, const CNT_PRIM& piece, std::uint16_t first,
              std::uint16_t rest) {
  // Set by the first line really added, not by the first pair of points: if points 0 and 1
  // coincide, the line from 1 to 2 gets the tag and the `first` flags.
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
          // A straight line behind a divided run carries that run's bit too, so refit_loop still
          // counts it into the run, and PATH_AFTER_RUN shows that the curve ended at its start
          // vertex. Behind another straight line the flags are 0.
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
        // Other kinds add no line and leave `after` as it was, so the next line is still marked as
        // following the run.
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
  // Set last, because the target gets its contents from cntb_take.
  target->flags |= CNT_LINES_ONLY;
  return 1;
}

int path_collect_segments(const CONTOUR* c, std::int32_t loop, BARR* chain, int numbering) {
  // Checked before the chain is initialised, so a bad index leaves the chain untouched.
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
    // Capped so that the shifted index fits 16 bits: 4095 << 4 is 65520. Piece 3 gives 48, and its
    // smooth end vertex gets 48 + 2 + 1 = 51.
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
      // Attribute 0 holds until the next piece overwrites it on the shared vertex; at the end of
      // the contour it stays 0. The shared vertex keeps the number of the piece that ended there.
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

namespace path_refit_impl {

// Line k goes from v[k] to v[k + 1], so v is one longer than the other three arrays, which must
// grow together.
struct Run {
  std::vector<D_POINT> v;            // vertices of the loop, the last one ending it
  std::vector<std::uint16_t> flags;  // of the line starting at each vertex
  std::vector<std::uint8_t> attribute;
  std::vector<std::uint32_t> link;
};

double dist2(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

int add_line(CNT_BUILDER* b, const Run& r, std::size_t k, double tol) {
  // A line shorter than tol is dropped but counts as done, so the run goes on.
  if (pt2_equal_tol(&r.v[k], &r.v[k + 1], tol)) return 1;
  CNT_PRIM line{};
  line.kind = CNTP_LINE;
  line.g.line = {r.v[k], r.v[k + 1]};
  line.attribute = r.attribute[k];
  line.link = r.link[k];
  return cntb_add_primitive(b, &line, tol, 0);
}

int add_arc(CNT_BUILDER* b, const Run& r, std::size_t first, std::size_t last, const D_POINT& centre, double radius,
            double tol) {
  // The middle vertex moved onto the fitted circle.
  const D_POINT& m = r.v[(first + last) / 2];
  const double d = dist2(m, centre);
  // A vertex on the centre has no direction in which to move it out to the circle.
  if (d <= 0) return 0;
  CNT_PRIM arc{};
  arc.kind = CNTP_ARC;
  arc.g.arc[0] = r.v[first];
  // Scales the offset from the centre to the radius: with centre (0, 0), radius 10 and m = (0, 8)
  // the point becomes (0, 10). The two end vertices stay as they are, so the arc meets its
  // neighbours.
  arc.g.arc[1] = {centre.x + (m.x - centre.x) * radius / d, centre.y + (m.y - centre.y) * radius / d, 0};
  arc.g.arc[2] = r.v[last];
  arc.attribute = r.attribute[first];
  arc.link = r.link[first];
  return cntb_add_primitive(b, &arc, tol, 0);
}

// Lines [from, to) of one arc run; at least 4 left to fit an arc.
int refit_arc_run(CNT_BUILDER* b, const Run& r, std::size_t from, std::size_t to, double tol) {
  // Arcs parted by one straight line arrive here as a single run, since that line has the arc bit
  // as well; the loop splits them again.
  std::size_t k = from;
  while (to - k >= 4) {
    D_POINT centre{};
    double radius = 0;
    const bool circle = g2_arc_3points(&r.v[k], &r.v[k + 1], &r.v[k + 2], &centre, &radius, nullptr, nullptr, nullptr) &&
                        radius > 0;
    // Line k + 2 is the straight one behind the arc, so the arc has just two lines and its three
    // vertices are taken without further checks.
    if (circle && (r.flags[k + 2] & PATH_AFTER_RUN)) {
      if (!add_arc(b, r, k, k + 2, centre, radius, tol)) return 0;
      k += 2;
      continue;
    }
    std::size_t last = k + 1;
    const double first_line = dist2(r.v[k], r.v[k + 1]), second = dist2(r.v[k + 1], r.v[k + 2]);
    if (circle && second > first_line / 3 && second < 3 * first_line) {
      last = k + 2;
      double previous = second;
      while (last < to && !(r.flags[last] & PATH_AFTER_RUN)) {
        const D_POINT& next = r.v[last + 1];
        const double line = dist2(r.v[last], next);
        // Each line is compared with the one before it, not with the first: lengths 1, 2, 5 pass,
        // as 5 is below 3 * 2, while 1, 2, 7 stop at the 7.
        if (std::fabs(dist2(next, centre) - radius) > tol || line < previous / 3 || line > 3 * previous) break;
        previous = line;
        ++last;
      }
    }
    // Counts vertices, so three lines are enough: k = 0 and last = 3 give 4.
    if (last - k + 1 >= 4) {
      if (!add_arc(b, r, k, last, centre, radius, tol)) return 0;
      k = last;
    } else {
      // No arc starts here; one line is copied and the fit is tried again from the next vertex.
      if (!add_line(b, r, k, tol)) return 0;
      ++k;
    }
  }
  for (; k < to; ++k)
    if (!add_line(b, r, k, tol)) return 0;
  return 1;
}

// Lines [from, to) of one spline run: one spline through their vertices
// but the end of the last line.
int refit_spline_run(CNT_BUILDER* b, const Run& r, std::size_t from, std::size_t to, double tol) {
  const int n = static_cast<int>(to - from);  // fit points: vertices from..to-1
  SPLINE s{};
  BARR pieces{};
  bool ok = spline_init(3, 0, &s, n + 1) != 0;
  for (int i = 0; ok && i < n; ++i) s.fit_points[i] = r.v[from + static_cast<std::size_t>(i)];
  if (ok) {
    s.fit_count = static_cast<std::int16_t>(n);
    ok = spline_rebuild(&s, 1) != 0;
    // The solved control points read as the control-point form.
    s.flags |= SPL_RATIONAL;
    ok = ok && spline_to_bezier_list(&s, &pieces);
  }
  if (ok) {
    CNT_PRIM run{};
    run.kind = CNTP_SPLINE;
    run.g.spline.degree = s.degree;
    // From here `run` owns the pieces and cntprim_free releases them; the other branch frees them
    // directly, so they are released once on either path.
    run.g.spline.pieces = pieces;
    run.attribute = r.attribute[from];
    run.link = r.link[from];
    ok = cntb_add_primitive(b, &run, tol, 0) != 0;
    cntprim_free(&run);
  } else {
    barr_free(&pieces);
  }
  spline_free(&s);
  return ok && add_line(b, r, to - 1, tol);
}

int refit_loop(CNT_BUILDER* b, const Run& r, double tol) {
  const std::size_t lines = r.v.size() - 1;
  std::size_t k = 0;
  while (k < lines) {
    // The arc bit wins when a line has both, so the first line of a spline that follows an arc is
    // counted into the arc's run.
    const std::uint16_t bit = r.flags[k] & PATH_FROM_ARC ? PATH_FROM_ARC : r.flags[k] & PATH_FROM_SPLINE ? PATH_FROM_SPLINE : 0;
    std::size_t end = k + 1;
    while (bit && end < lines && (r.flags[end] & bit)) ++end;
    // Shorter runs are copied as lines; an unflagged line always forms a group of its own.
    if (bit && end - k >= 4) {
      if (!(bit == PATH_FROM_ARC ? refit_arc_run(b, r, k, end, tol) : refit_spline_run(b, r, k, end, tol))) return 0;
    } else {
      for (std::size_t j = k; j < end; ++j)
        if (!add_line(b, r, j, tol)) return 0;
    }
    k = end;
  }
  return cntb_close(b, 0, tol, 0);
}

}  // namespace path_refit_impl

int path_refit_flagged_runs(const CONTOUR* source, CONTOUR* target, double tol) {
  using namespace path_refit_impl;
  CNT_BUILDER b;
  cntb_init(&b, source->flags & CNT_REGION, &source->placement, 0);
  bool ok = source->points && source->contour_count > 0;
  for (std::int32_t i = 0; ok && i < source->contour_count; ++i) {
    Run r;
    CNT_PRIM p{};
    std::int32_t cursor = 0;
    std::uint16_t start_flags = 0;
    while (ok && cursor >= 0) {
      // Any piece other than a line makes the whole call fail, so the source must be flattened
      // already.
      ok = cnt_next_element(source, &p, i, &cursor, &start_flags, nullptr) && p.kind == CNTP_LINE;
      if (!ok) break;
      if (r.v.empty()) r.v.push_back(p.g.line.start);
      r.v.push_back(p.g.line.end);
      r.flags.push_back(start_flags);
      r.attribute.push_back(p.attribute);
      r.link.push_back(p.link);
    }
    cntprim_free(&p);
    ok = ok && r.v.size() >= 2 && refit_loop(&b, r, tol);
  }
  if (!ok) {
    cntb_take(&b, nullptr, 0);
    return 0;
  }
  return cntb_take(&b, target, 1) ? 1 : 0;
}

int path_collect_all_loops(const CONTOUR* c, BARR* chains) {
  if (chains->element_size == 0) barr_init(chains, sizeof(BARR));
  const std::int32_t before = chains->count;
  for (std::int32_t i = 0; c->points && i < c->contour_count; ++i) {
    BARR chain{};
    // The list takes over the chain's storage with the appended BARR, so `chain` is freed here
    // only on failure.
    if (!path_collect_segments(c, i, &chain, 1) || !barr_append(chains, &chain)) {
      barr_free(&chain);
      // Undoes this call alone: with 2 chains in the list before and 2 added, chains 2 and 3 are
      // freed and the count returns to 2.
      for (std::int32_t k = before; k < chains->count; ++k) barr_free(static_cast<BARR*>(barr_at(chains, k)));
      barr_truncate(chains, before);
      return 0;
    }
  }
  return 1;
}

void point_lists_free(BARR* chains) {
  if (!chains || chains->element_size == 0) return;
  // The chains go first, because their BARR records lie in the list's own block.
  for (std::int32_t i = 0; i < chains->count; ++i) barr_free(static_cast<BARR*>(barr_at(chains, i)));
  barr_free(chains);
}

void point_lists_transform(BARR* chains, const MAT4* m) {
  for (std::int32_t i = 0; i < chains->count; ++i) {
    BARR* chain = static_cast<BARR*>(barr_at(chains, i));
    for (std::int32_t k = 0; k < chain->count; ++k) {
      auto* e = static_cast<unsigned char*>(barr_at(chain, k));
      D_POINT p, q;
      // Only the leading D_POINT is copied out and back, so the marks and attributes behind it
      // survive whatever the element type.
      std::memcpy(&p, e, sizeof p);
      mat4_xform_point(m, &p, &q);
      std::memcpy(e, &q, sizeof q);
    }
  }
}
