/*
 * Computes rectangles in int and narrows the edges to 16 bits when storing them, so results must
 * fit that range.
 */
#include "input/rect16.h"

#include <algorithm>

namespace {
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }
}

void rect16_set(int x0, int y0, int x1, int y1, RECT16* out) { *out = {s16(x0), s16(y0), s16(x1), s16(y1)}; }

void rect16_inflate(RECT16* r, int margin) {
  *r = {s16(r->left - margin), s16(r->top - margin), s16(r->right + margin), s16(r->bottom + margin)};
}

// The new edges are all worked out before r is overwritten: {10, 10, 30, 20} moved to (0, 0)
// becomes {0, 0, 20, 10}.
void rect16_move_to(int x, int y, RECT16* r) {
  *r = {s16(x), s16(y), s16(x + r->right - r->left), s16(y + r->bottom - r->top)};
}

int rect16_center_in(const RECT16* outer, RECT16* inner) {
  // With outer 0 to 100 and inner 0 to 21 the offset is 79 / 2 = 39, giving 39 to 60.
  const int x = outer->left + ((outer->right - outer->left) - (inner->right - inner->left)) / 2;
  const int y = outer->top + ((outer->bottom - outer->top) - (inner->bottom - inner->top)) / 2;
  rect16_move_to(x, y, inner);
  return inner->bottom;
}

int rect16_contains(int x, int y, const RECT16* r) {
  return x >= r->left && x <= r->right && y >= r->top && y <= r->bottom ? 1 : 0;
}

int rect16_clip(const RECT16* a, RECT16* b) {
  const RECT16 cut{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                   std::min(a->bottom, b->bottom)};
  // Compared before b is overwritten.
  const bool same = cut.left == b->left && cut.top == b->top && cut.right == b->right && cut.bottom == b->bottom;
  *b = cut;
  // Tested ahead of same, so a b that was empty from the start gives 0, not 1.
  if (cut.left > cut.right || cut.top > cut.bottom) return 0;
  return same ? 1 : -1;
}
