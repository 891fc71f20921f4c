#include "render/displist/dl_extents.h"

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_rec.h"

DL_EXTENTS_SEAMS dl_extents_seams;

namespace {

struct Box {
  float min_x = VIEW_BOX2D_EMPTY, min_y = VIEW_BOX2D_EMPTY, max_x = -VIEW_BOX2D_EMPTY, max_y = -VIEW_BOX2D_EMPTY;
  void widen(float x0, float y0, float x1, float y1) {
    if (x0 < min_x) min_x = x0;
    if (y0 < min_y) min_y = y0;
    if (x1 > max_x) max_x = x1;
    if (y1 > max_y) max_y = y1;
  }
  void widen(float x, float y) { widen(x, y, x, y); }
};

// The box of the records; a segment group's items are skipped unread.
void walk_list(BSTREAM_CHUNK* first, Box& box) {
  dl_walk(first, [&box](DlCode code, const std::uint8_t* payload) {
    if (code == DL_SEGGROUP) {
      const DlSegGroup g = dl_decode_seggroup(payload);
      box.widen(g.box[0], g.box[1], g.box[2], g.box[3]);
      bstream_read(static_cast<std::int32_t>(g.count) * DL_SEGITEM_SIZE, nullptr);
    } else if (code == DL_POINT) {
      const DlPoint p = dl_decode_point(payload);
      box.widen(p.x, p.y);
    } else if (code == DL_SEGMENT) {
      float s[4];
      dl_decode_segment(payload, s);
      box.widen(s[0], s[1]);
      box.widen(s[2], s[3]);
    }
    return true;
  });
}

// A side of the view record's box as a coordinate of a point box: an empty
// side becomes the empty box's value, which the overlays test for.
double side_to_point(float v) {
  if (v == VIEW_BOX2D_EMPTY) return GEO_BOX_EMPTY_MIN;
  if (v == -VIEW_BOX2D_EMPTY) return GEO_BOX_EMPTY_MAX;
  return v;
}

}  // namespace

void dl_report_bad_record() { cntr_error_message(200); }

void view_displist_extents(VIEW_REC* view, int with_overlays) {
  Box box;
  walk_list(view->display_list.chunks.first, box);
  if (with_overlays) {
    const int number = static_cast<int>(view - views_state.view_array);
    D_POINT lo{side_to_point(box.min_x), side_to_point(box.min_y), 0};
    D_POINT hi{side_to_point(box.max_x), side_to_point(box.max_y), 0};
    // Nothing drawn: the overlays get the empty box in all three coordinates.
    if (box.min_x == VIEW_BOX2D_EMPTY) lo.z = GEO_BOX_EMPTY_MIN, hi.z = GEO_BOX_EMPTY_MAX;
    if (dl_extents_seams.preview_layers) dl_extents_seams.preview_layers(number, &lo, &hi);
    if (dl_extents_seams.layout_overlays) dl_extents_seams.layout_overlays(number, &lo, &hi);
    if (const auto hook = hook_get<void (*)(int, D_POINT*, D_POINT*)>(HOOK_VIEW_EXTENTS)) hook(number, &lo, &hi);
    box = {static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(hi.x), static_cast<float>(hi.y)};
  }
  view->box_2d[0] = box.min_x;
  view->box_2d[1] = box.min_y;
  view->box_2d[2] = box.max_x;
  view->box_2d[3] = box.max_y;
}
