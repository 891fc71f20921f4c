#include "geom/kernel/grid_cells.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "geom/kernel/plane2.h"

namespace {

constexpr int kHalvingLimit = 16384;

// The number of halvings that bring a span down to the cell size. Taken on
// the span's length: a piece wider than a cell would miss the strips it
// crosses whole, whichever way the segment runs.
int gc_halvings(double span, double cell) {
  int k = 0;
  span = std::fabs(span);
  while (span > cell) {
    span /= 2;
    if (++k >= kHalvingLimit) return kHalvingLimit;
  }
  return k;
}

// Whether the piece B → A belongs to the strip between the two parallel lines.
bool gc_in_strip(const D_POINT* a, const D_POINT* b, const D_POINT lines[4]) {
  double side_a = 0, side_b_lo = 0, side_b_hi = 0, unused = 0;
  const double t = side_product(b, a, &lines[0], &lines[1], &side_a);
  const double o = side_product(b, a, &lines[2], &lines[3], &unused);
  side_product(a, b, &lines[0], &lines[1], &side_b_lo);
  side_product(a, b, &lines[2], &lines[3], &side_b_hi);
  const double u = side_b_lo * side_b_hi;
  const double ot = o * t;
  return ot < 0 || (ot > 0 && u < 0) || (ot == 0 && u <= 0);
}

// The segment p-q cut to x0 <= x <= x1 (it is known to reach the strip).
void gc_clip_x(double x0, double x1, D_POINT* p, D_POINT* q) {
  const double dx = q->x - p->x;
  if (dx == 0) return;
  double t0 = (x0 - p->x) / dx, t1 = (x1 - p->x) / dx;
  if (t0 > t1) std::swap(t0, t1);
  t0 = std::max(t0, 0.0);
  t1 = std::min(t1, 1.0);
  if (t0 > t1) return;
  const D_POINT a = *p, b = *q;
  vec3_lerp(&a, &b, t0, p);
  vec3_lerp(&a, &b, t1, q);
}

}  // namespace

int pt_in_rect(const D_POINT* p, const D_POINT* r0, const D_POINT* r1) {
  return r0->x <= p->x && p->x <= r1->x && r0->y <= p->y && p->y <= r1->y;
}

double side_product(const D_POINT* a, const D_POINT* b, const D_POINT* s, const D_POINT* e, double* side_b) {
  double la = 0, lb = 0, lc = 0;
  g2_line_equation(s, e, &la, &lb, &lc);
  const double sa = la * a->x + lb * a->y + lc;
  const double sb = la * b->x + lb * b->y + lc;
  *side_b = sb;
  return sa * sb;
}

int grid_mark_piece(const D_POINT* a, const D_POINT* b, const D_POINT* r0, const D_POINT* r1, double* grid, int n,
                    int m) {
  const double w = r1->x - r0->x, h = r1->y - r0->y;
  int marked = 0;
  for (int i = 0; i < n; ++i) {
    const double x0 = r0->x + w * i / n, x1 = r0->x + w * (i + 1) / n;
    const D_POINT columns[4] = {{x0, r0->y, 0}, {x0, r1->y, 0}, {x1, r0->y, 0}, {x1, r1->y, 0}};
    if (!gc_in_strip(a, b, columns)) continue;
    // Only the part of the piece inside this column meets its cells: the
    // rows are tested against that part, not the whole piece.
    D_POINT from = *b, to = *a;
    gc_clip_x(x0, x1, &from, &to);
    for (int j = 0; j < m; ++j) {
      const double y0 = r0->y + h * j / m, y1 = r0->y + h * (j + 1) / m;
      const D_POINT rows[4] = {{r0->x, y0, 0}, {r1->x, y0, 0}, {r0->x, y1, 0}, {r1->x, y1, 0}};
      if (!gc_in_strip(&to, &from, rows)) continue;
      double& cell = grid[static_cast<std::size_t>(i) * m + j];
      if (cell != 1) ++marked;
      cell = 1;
    }
  }
  return marked;
}

double grid_mark_segment(const D_POINT* r0, const D_POINT* r1, const D_POINT* p, const D_POINT* q, double* grid,
                         int n, int m) {
  // A flat or non-finite rectangle would keep the halvings going for ever.
  if (n < 1 || m < 1 || !pt2_is_finite(r0) || !pt2_is_finite(r1) || !pt2_is_finite(p) || !pt2_is_finite(q))
    return -1;
  if (!(r1->x > r0->x) || !(r1->y > r0->y)) return -1;
  if (!pt_in_rect(p, r0, r1) || !pt_in_rect(q, r0, r1)) return -1;
  std::fill(grid, grid + static_cast<std::size_t>(n) * m, 0.0);
  const double dx = q->x - p->x, dy = q->y - p->y;
  const int kx = gc_halvings(dx, (r1->x - r0->x) / n);
  const int ky = gc_halvings(dy, (r1->y - r0->y) / m);
  if (kx >= kHalvingLimit || ky >= kHalvingLimit) return 0;
  // Pieces along the segment, none wider or taller than a cell.
  const int u = 2 * std::max(kx, ky) + 1;
  double total = 0;
  for (int i = 0; i < u; ++i) {
    const D_POINT from = {p->x + dx * i / u, p->y + dy * i / u, 0};
    const D_POINT to = {p->x + dx * (i + 1) / u, p->y + dy * (i + 1) / u, 0};
    total += grid_mark_piece(&to, &from, r0, r1, grid, n, m);
  }
  return total;
}
