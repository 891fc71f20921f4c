/*
 * Draws temporary construction shapes by passing each to a drawing routine for all views and
 * turning its result into one go-on answer.
 */
#include "input/cons_preview.h"

#include <cstdint>

#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"

namespace {

constexpr int kAllViews = -1;

// A drawing that answers 0 ends the matter at once; the redraw state is asked only after one that
// went through.
int went_on(int drawn) { return drawn ? wnd_redraw_may_continue() : 0; }

}  // namespace

int draw_point_marker_preview(const D_POINT* point) {
  const std::uint8_t colours[2] = {PREVIEW_COLOUR, PREVIEW_COLOUR};
  return went_on(view_mark_point_all(kAllViews, point, 1, 1, colours));
}

int draw_box_preview(const D_POINT* corner1, const D_POINT* corner2, const MAT4* matrix) {
  return went_on(view_draw_box(kAllViews, corner1, corner2, matrix, 0, 0, 0, PREVIEW_COLOUR, 0));
}

int draw_line_preview(const D_POINT* a, const D_POINT* b) {
  return went_on(view_mark_segment_all(kAllViews, a, b, PREVIEW_COLOUR));
}

int draw_arc_preview(const MAT4* matrix, const ARC_DATA* arc, int full) {
  return went_on(inp_rubber_arc(kAllViews, matrix, arc, full, PREVIEW_COLOUR));
}
