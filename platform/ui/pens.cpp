/*
 * Hands out pens and brushes as plain values and keeps one tally of makings and deletions for the
 * process; a deletion changes only the tally.
 */
#include "platform/ui/pens.h"

namespace plat {

namespace {

GdiCounts counts{};

}  // namespace

// The mask wraps the index into 0 to 15, so 17 gives colour 1.
Pen stock_pen(int index) { return {kit_colours[index & 15], 1, PS_SOLID, true}; }

Brush stock_brush(int index) { return {kit_colours[index & 15], true}; }

Pen pen_create(std::uint32_t color, int width, int style) {
  ++counts.pens_made;
  return {color, width, style, false};
}

Brush brush_create(std::uint32_t color) {
  ++counts.brushes_made;
  return {color, false};
}

void pen_delete(const Pen& pen) {
  if (pen.stock) ++counts.stock_deleted;
  else ++counts.pens_deleted;
}

void brush_delete(const Brush& brush) {
  if (brush.stock) ++counts.stock_deleted;
  else ++counts.brushes_deleted;
}

GdiCounts gdi_counts() { return counts; }

}  // namespace plat
