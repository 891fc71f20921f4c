/*
 * Paints a small picture of the printed sheets on a surface: background, shadow, paper and frame
 * first, then the drawing, its outlines and the sheet boundaries over them. A placement of one
 * scale and one origin turns every millimetre position into pixels, so paper, frame and drawing
 * stay in proportion. The drawing comes from a raster image for shaded views or from replaying a
 * display list through hooks, and a crossed rectangle stands in when neither is wanted or
 * possible. The replay callbacks reach the surface through one shared record, so one replay can
 * run at a time.
 */
#include "exchange/print/print_sheet_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/app/seam_override.h"
#include "exchange/print/print_job.h"
#include "exchange/print/print_page.h"
#include "geom/kernel/vp2.h"
#include "render/displist/dl_replay.h"
#include "render/displist/dl_view_replay.h"
#include "exchange/print/print_view_images.h"
#include "render/views/view_image.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kPreviewSheetLimit = 100;

// What the preview's replay draws on, for its callbacks.
struct PREVIEW_REPLAY {
  // Null outside a replay, which makes preview_line draw nothing.
  plat::Surface2D* surface = nullptr;
  int colour = 0;
} g_preview_replay;

void preview_line(const VP2_MAP* map, double x0, double y0, double x1, double y1) {
  plat::Surface2D* s = g_preview_replay.surface;
  double c[4];
  // Clipping is done in world units before the conversion, because the device coordinates are
  // 16-bit: a line reaching far outside the window could not be held in them.
  if (!s || !map || !dl_clip_line(x0, y0, x1, y1, map->wx0, map->wy0, map->wx1, map->wy1, c)) return;
  std::int16_t a, b, e, f;
  vp2_world_to_device(map, c[0], c[1], &a, &b);
  vp2_world_to_device(map, c[2], c[3], &e, &f);
  s->draw_line(a, b, e, f, print_line_rgb(g_preview_replay.colour), 1);
}

int preview_colour(int colour) {
  // The colour being replaced is handed back, so the caller can restore it later.
  const int previous = g_preview_replay.colour;
  g_preview_replay.colour = colour;
  return previous;
}

// A rectangle of millimetres on the picture.
struct PREVIEW_PLACE {
  // k is pixels per millimetre, x and y the pixel where millimetre 0 lies. With k 2 and x 10, a
  // left edge of 5 mm falls on pixel 20. Every edge is rounded from its own position rather than
  // from a rounded width, so rectangles sharing an edge in millimetres share it in pixels.
  double k = 1, x = 0, y = 0;
  plat::UiRect at(double left, double top, double right, double bottom) const {
    return {static_cast<int>(std::lround(x + left * k)), static_cast<int>(std::lround(y + top * k)),
            static_cast<int>(std::lround(x + right * k)), static_cast<int>(std::lround(y + bottom * k))};
  }
};

void preview_outline(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t colour) {
  // The right and bottom lines lie on r.right and r.bottom themselves, one pixel beyond the area
  // that an image of the same rectangle covers.
  s.draw_line(r.left, r.top, r.right, r.top, colour, 1);
  s.draw_line(r.right, r.top, r.right, r.bottom, colour, 1);
  s.draw_line(r.right, r.bottom, r.left, r.bottom, colour, 1);
  s.draw_line(r.left, r.bottom, r.left, r.top, colour, 1);
}

void preview_crossed(plat::Surface2D& s, const plat::UiRect& r) {
  preview_outline(s, r, PRINT_PREVIEW_CROSS);
  s.draw_line(r.left, r.top, r.right, r.bottom, PRINT_PREVIEW_CROSS, 1);
  s.draw_line(r.left, r.bottom, r.right, r.top, PRINT_PREVIEW_CROSS, 1);
}

// The view's lines on the drawing's rectangle of the picture; false when it cannot be mapped.
bool preview_lines(plat::Surface2D& s, const plat::UiRect& drawing, const double w[4], const BSTREAM* list) {
  // An empty rectangle or window gives no usable scale, so the caller has to draw something else.
  if (drawing.right <= drawing.left || drawing.bottom <= drawing.top || w[2] <= w[0] || w[3] <= w[1]) return false;
  VP2_MAP map{};
  vp2_set_device_rect(&map, static_cast<std::int16_t>(drawing.left), static_cast<std::int16_t>(drawing.top),
                      static_cast<std::int16_t>(drawing.right), static_cast<std::int16_t>(drawing.bottom));
  vp2_set_world_window(&map, w[0], w[1], w[2], w[3]);
  const SeamOverride<DL_REPLAY_HOOKS> sink(dl_replay_hooks, {.line = &preview_line, .colour = &preview_colour});
  // The callbacks get no surface argument and find it here, so this must be filled before the
  // replay and emptied after it.
  g_preview_replay = {&s, 0};
  // The mapping puts the window's right and bottom edges on the rectangle's last pixels: the
  // clip takes them in.
  const plat::UiRect clip{drawing.left, drawing.top, drawing.right + 1, drawing.bottom + 1};
  s.set_clip(&clip);
  view_displist_replay(&map, list, nullptr, 240, nullptr);
  // The clip is a local rectangle passed by address; it is taken off before it goes out of scope
  // and so that later outlines are not cut by it.
  s.set_clip(nullptr);
  g_preview_replay = {};
  return true;
}

// A view on a rectangle of the picture: a shaded view as the picture printing sends of it,
// else (or when no picture can be made) its lines; false when it cannot be mapped.
bool preview_view(plat::Surface2D& s, const plat::UiRect& r, const double w[4], int view) {
  // A negative mode means the view is not shaded and goes straight to its lines.
  const int mode = print_shaded_mode(view);
  if (mode >= 0 && r.right > r.left && r.bottom > r.top && w[2] > w[0] && w[3] > w[1]) {
    VP2_MAP map{};
    vp2_set_device_rect(&map, static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                        static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom));
    vp2_set_world_window(&map, w[0], w[1], w[2], w[3]);
    const PRINT_SETTINGS& st = print_ctx->settings;
    // PRINT_IRECT counts its last pixel in, the surface's rectangle does not: 10..110 becomes
    // 10..109, still 100 pixels wide.
    const PRINT_IRECT used{r.left, r.top, r.right - 1, r.bottom - 1};
    std::vector<std::uint32_t> image;
    // Only mode 2 takes the background colour from the settings. The size of the image is compared
    // as well, since draw_image is told the rectangle's width and height and a shorter buffer
    // would be read past its end: 100 by 50 pixels need 5000 entries.
    if (print_raster_view(nullptr, &image, map, used, view, mode, mode == 2 ? st.background_colour : 251,
                          st.white_as_grey, 0, st.white_as_grey ? 7 : 15) &&
        image.size() == static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top)) {
      s.draw_image(image.data(), r.right - r.left, r.bottom - r.top, r, -1);
      return true;
    }
  }
  // Also reached when the raster image fails, so a shaded view still shows its lines.
  return preview_lines(s, r, w, &views_state.view_array[view].display_list);
}

// Every view of the layout fitted into its place on the frame, each with the outlines asked for.
void preview_all_views(plat::Surface2D& surface, const PREVIEW_PLACE& p) {
  PRINT_CONTEXT& c = *print_ctx;
  const PRINT_SETTINGS& s = c.settings;
  const int kept = c.view, views = print_layout_views();
  for (int v = 0; v < views; ++v) {
    if (!print_layout_view_shown(v)) continue;
    // print_fit_view has no view argument, so the job's current view is moved along with the loop
    // and put back at the end.
    c.view = v;
    const PRINT_IRECT place = print_layout_view_rect(v, c.page.frame);
    PRINT_MRECT place_mm, used_mm;
    print_device_rect_to_mm(&place_mm, place, nullptr);
    VP2_MAP map;
    PRINT_IRECT used;
    double w[4];
    // The order matters: w is filled by the first call, and the fit is tried only when the view
    // has a window at all.
    const bool fitted = print_view_window(v, s.visible_only, w) && print_fit_view(&map, place, &used, s.visible_only);
    plat::UiRect drawing{};
    if (fitted) {
      print_device_rect_to_mm(&used_mm, used, nullptr);
      drawing = p.at(used_mm.left, used_mm.top, used_mm.right, used_mm.bottom);
      if (!s.preview_drawing || !preview_view(surface, drawing, w, v)) preview_crossed(surface, drawing);
    }
    // The outline of the view's place is drawn even when nothing could be fitted into it; the
    // drawing's own outline needs a fitted rectangle.
    if (s.frame_print_area) preview_outline(surface, p.at(place_mm.left, place_mm.top, place_mm.right, place_mm.bottom),
                                            PRINT_PREVIEW_CROSS);
    if (s.frame_drawing && fitted) preview_outline(surface, drawing, PRINT_PREVIEW_CROSS);
  }
  c.view = kept;
}

}  // namespace

int print_sheet_preview(plat::Surface2D& surface, const plat::UiRect& area) {
  // Painted before the checks, so an early return leaves a plain area and not the previous
  // picture.
  surface.fill_rect(area, PRINT_PREVIEW_BACKGROUND);
  if (!print_ctx || !print_ctx->has_metrics) return 0;
  PRINT_CONTEXT& c = *print_ctx;
  const PRINT_SETTINGS& s = c.settings;
  const PRINT_GEOMETRY& g = c.page;
  double w[4];
  // The view number is checked first because print_view_window is called with it.
  if (c.view < 0 || c.view >= VIEW_COUNT || !print_view_window(c.view, s.visible_only, w)) return 0;
  const int across = s.fit_to_page ? 1 : c.pages_across, down = s.fit_to_page ? 1 : c.pages_down;
  if (across < 1 || down < 1 || across > kPreviewSheetLimit || down > kPreviewSheetLimit) return 0;
  const double paper_w = g.paper_mm.right - g.paper_mm.left, paper_h = g.paper_mm.bottom - g.paper_mm.top;
  const double set_w = across * paper_w, set_h = down * paper_h;
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (set_w <= 0 || set_h <= 0 || aw < 2 || ah < 2) return 0;

  // The set keeps 34/35 of the area, the rest is its shadow's.
  const int shadow = std::max(aw / 35, 1);
  PREVIEW_PLACE p;
  // The smaller of the two ratios lets the set fit both ways. In an area of 350 by 350 pixels, one
  // sheet of 297 by 210 mm gives 340 / 297, about 1.145 pixels per millimetre; the shadow is 10
  // pixels, x is 0 and y about 49.8.
  p.k = std::min(aw * 34.0 / 35 / set_w, ah * 34.0 / 35 / set_h);
  p.x = area.left + (aw - shadow - set_w * p.k) / 2, p.y = area.top + (ah - shadow - set_h * p.k) / 2;
  // The margins of one sheet are applied to the outer edges of the whole set. With a frame ending
  // at 287 of 297 mm the right margin is 10, so three sheets across end their frame at 881 of 891
  // mm.
  const double right_margin = paper_w - g.frame_mm.right, bottom_margin = paper_h - g.frame_mm.bottom;
  const plat::UiRect paper = p.at(0, 0, set_w, set_h);
  const plat::UiRect frame = p.at(g.frame_mm.left, g.frame_mm.top, set_w - right_margin, set_h - bottom_margin);
  surface.fill_rect({paper.left + shadow, paper.top + shadow, paper.right + shadow, paper.bottom + shadow},
                    PRINT_PREVIEW_SHADOW);
  surface.fill_rect(paper, PRINT_PREVIEW_PAPER);
  surface.fill_rect(frame, PRINT_PREVIEW_FRAME);

  if (s.fit_to_page && s.all_views) {
    preview_all_views(surface, p);
    return 1;
  }
  // The drawing: fitted into the frame, or its window at the scale from the frame's corner.
  plat::UiRect drawing;
  if (s.fit_to_page) {
    VP2_MAP map;
    PRINT_IRECT used;
    if (!print_fit_view(&map, g.frame, &used, s.visible_only)) return 0;
    PRINT_MRECT mm;
    print_device_rect_to_mm(&mm, used, nullptr);
    drawing = p.at(mm.left, mm.top, mm.right, mm.bottom);
  } else {
    // Guards the division below against a scale of 0 or less.
    const double scale = s.scale > 0 ? s.scale : 1;
    // The window's size over the scale is its size on paper: 5000 units at scale 50 take 100 mm.
    drawing = p.at(g.frame_mm.left, g.frame_mm.top, g.frame_mm.left + (w[2] - w[0]) / scale,
                   g.frame_mm.top + (w[3] - w[1]) / scale);
    // Large drawings are cut at the frame so that they do not run over the margin.
    drawing.right = std::min(drawing.right, frame.right), drawing.bottom = std::min(drawing.bottom, frame.bottom);
  }
  if (!s.preview_drawing || !preview_view(surface, drawing, w, c.view)) preview_crossed(surface, drawing);
  if (s.frame_print_area) preview_outline(surface, frame, PRINT_PREVIEW_CROSS);
  if (s.frame_drawing) preview_outline(surface, drawing, PRINT_PREVIEW_CROSS);
  // Starts at 1 and stops before the last edge, so a single sheet gets no boundary line.
  for (int i = 1; i < across; ++i) {
    const int x = static_cast<int>(std::lround(p.x + i * paper_w * p.k));
    surface.draw_line(x, paper.top, x, paper.bottom, PRINT_PREVIEW_DIVISION, 1);
  }
  for (int j = 1; j < down; ++j) {
    const int y = static_cast<int>(std::lround(p.y + j * paper_h * p.k));
    surface.draw_line(paper.left, y, paper.right, y, PRINT_PREVIEW_DIVISION, 1);
  }
  return 1;
}

int print_image_sheet_preview(plat::Surface2D& surface, const plat::UiRect& area, CViewImage* image,
                              const PRINT_IMAGE_ENTRY& entry, double scale) {
  surface.fill_rect(area, PRINT_PREVIEW_BACKGROUND);
  if (!print_ctx || !print_ctx->has_metrics || !image) return 0;
  const PRINT_SETTINGS& s = print_ctx->settings;
  const PRINT_GEOMETRY& g = print_ctx->page;
  const double paper_w = g.paper_mm.right - g.paper_mm.left, paper_h = g.paper_mm.bottom - g.paper_mm.top;
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (paper_w <= 0 || paper_h <= 0 || aw < 2 || ah < 2) return 0;
  const int shadow = std::max(std::min(aw, ah) / 35, 1);
  PREVIEW_PLACE p;
  // The shadow is taken off before scaling here. An area of 700 by 350 pixels has a shadow of 10,
  // and for a sheet of 297 by 210 mm the height decides: 340 / 210 is smaller than 690 / 297.
  p.k = std::min((aw - shadow) / paper_w, (ah - shadow) / paper_h);
  p.x = area.left + (aw - shadow - paper_w * p.k) / 2, p.y = area.top + (ah - shadow - paper_h * p.k) / 2;
  const plat::UiRect paper = p.at(0, 0, paper_w, paper_h);
  const PRINT_MRECT& pm = g.printable_mm;
  const plat::UiRect printable = p.at(pm.left, pm.top, pm.right, pm.bottom);
  const plat::UiRect frame = p.at(g.frame_mm.left, g.frame_mm.top, g.frame_mm.right, g.frame_mm.bottom);
  surface.fill_rect({paper.left + shadow, paper.top + shadow, paper.right + shadow, paper.bottom + shadow},
                    PRINT_PREVIEW_SHADOW);
  surface.fill_rect(paper, PRINT_PREVIEW_PAPER);
  // Same colour as the paper, so only the frame stands out.
  surface.fill_rect(printable, PRINT_PREVIEW_PAPER);
  surface.fill_rect(frame, PRINT_PREVIEW_FRAME);
  // The drawing where the sheet puts it: the printer's rectangle brought to millimetres.
  VP2_MAP map{};
  double w[4];
  if (!print_image_sheet_map(image, entry, scale, &map, nullptr, w)) return 0;
  std::int16_t x0, y0, x1, y1;
  // World y grows upwards and device y downwards, so the window's upper left corner is w[0], w[3]
  // and the lower right one w[2], w[1].
  vp2_world_to_device(&map, w[0], w[3], &x0, &y0);
  vp2_world_to_device(&map, w[2], w[1], &x1, &y1);
  PRINT_MRECT mm;
  print_device_rect_to_mm(&mm, PRINT_IRECT{x0, y0, x1, y1}, &g.frame_mm);
  const plat::UiRect drawing = p.at(mm.left, mm.top, mm.right, mm.bottom);
  if (!s.preview_drawing || !preview_lines(surface, drawing, w, view_image_display(image)))
    preview_crossed(surface, drawing);
  if (s.frame_print_area) preview_outline(surface, frame, PRINT_PREVIEW_CROSS);
  if (s.frame_drawing) {
    const double gap = s.frame_gap_mm;
    // The outline stands off the drawing by the gap but stays inside the frame: with the drawing
    // at 12 mm, a gap of 1 and the frame at 11.5, the left edge is 11.5 and not 11.
    preview_outline(surface,
                    p.at(std::max(mm.left - gap, g.frame_mm.left), std::max(mm.top - gap, g.frame_mm.top),
                         std::min(mm.right + gap, g.frame_mm.right), std::min(mm.bottom + gap, g.frame_mm.bottom)),
                    PRINT_PREVIEW_CROSS);
  }
  return 1;
}
