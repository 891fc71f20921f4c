/*
 * Moves points and lines through a small shared stack of translations and rotations. Pushes append
 * to one file-level array; applying runs from the oldest entry to the newest and undoing runs the
 * other way, because the transforms do not commute. The entries outlive each call, so a new
 * sequence has to start with a clear.
 */
#include "geom/kernel/xf2_stack.h"

#include <cmath>

namespace {

struct Entry {
  std::int8_t kind;
  double u, v;
};

Entry entries[XF2_STACK_MAX];
std::int8_t count = 0;

void apply(const Entry& e, D_POINT* p) {
  if (e.kind == XF2_TRANSLATE) {
    p->x += e.u;
    p->y += e.v;
  } else {
    const double x = p->x, y = p->y;
    p->x = e.v * x - e.u * y;
    p->y = e.u * x + e.v * y;
  }
}

void unapply(const Entry& e, D_POINT* p) {
  if (e.kind == XF2_TRANSLATE) {
    p->x -= e.u;
    p->y -= e.v;
  } else {
    // This is the transposed matrix, which undoes apply only while u and v are the sine and cosine
    // of one angle.
    const double x = p->x, y = p->y;
    p->x = e.v * x + e.u * y;
    p->y = e.v * y - e.u * x;
  }
}

}  // namespace

void xf2_stack_clear() { count = 0; }

int xf2_stack_push(std::int8_t kind, double u, double v) {
  if (count >= XF2_STACK_MAX) return 0;
  entries[count++] = {kind, u, v};
  return 1;
}

int xf2_stack_count() { return count; }

void xf2_apply_top_point(const D_POINT* p, D_POINT* out) {
  *out = *p;
  if (count > 0) apply(entries[count - 1], out);
}

void xf2_apply_top_line(const double line[3], double out[3]) {
  double a = line[0], b = line[1], c = line[2];
  if (count > 0) {
    const Entry& e = entries[count - 1];
    if (e.kind == XF2_TRANSLATE) {
      // Moving the line x = 2, stored as (1, 0, -2), by (3, 0) gives c = -5, that is x = 5.
      c = c - e.u * a - e.v * b;
    } else {
      const double ra = e.v * a - e.u * b, rb = e.u * a + e.v * b;
      const double len = std::sqrt(ra * ra + rb * rb);
      a = ra / len;
      b = rb / len;
      c = c / len;
    }
  }
  out[0] = a;
  out[1] = b;
  out[2] = c;
}

void xf2_unapply_all_point(const D_POINT* p, D_POINT* out) {
  *out = *p;
  for (int i = count - 1; i >= 0; --i) unapply(entries[i], out);
}

void xf2_apply_all_point(const D_POINT* p, D_POINT* out) {
  *out = *p;
  for (int i = 0; i < count; ++i) apply(entries[i], out);
}
