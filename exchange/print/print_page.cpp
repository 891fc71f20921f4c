/*
 * Maps a view of the running job onto paper and draws it on the device page, either as one picture
 * or line by line. A page routine chooses the job's view, has the mapping put in output and the
 * target rectangle in page.drawing, sets a clip where it needs one and then calls print_draw_view,
 * which relies on all of these. Lines arrive through hooks on the display list replay; the colour
 * and width hooks leave their values in the job for the line hook to use. World y grows upwards
 * and device y downwards, so tops and bottoms swap in the mappings.
 */
#include "exchange/print/print_page.h"

#include <algorithm>
#include <cmath>

#include "core/app/seam_override.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/print_maps.h"
#include "frame/window/frame_host.h"
#include "geom/kernel/vec.h"
#include "platform/ui/raster.h"
#include "render/displist/dl_extents.h"
#include "render/displist/dl_replay.h"
#include "render/palette/palette.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist_block.h"
#include "render/views/view_rec.h"

namespace {

// vp2_world_to_device delivers 16-bit coordinates, so a rectangle beyond this is refused before a
// mapping is made from it.
constexpr int kPageDeviceLimit = 32767;
constexpr double kPageEmptyExtents = 1e35;
constexpr std::uint32_t kPageBlack = 0x000000, kPageLightGrey = 0xC0C0C0;
constexpr int kPageSheetLimit = 32767;

// Dereferences print_ctx without a check: callers must have a running job or test for one first.
PRINT_CONTEXT& page_job() { return *print_ctx; }

bool page_fits(const PRINT_IRECT& r) {
  for (int v : {r.left, r.top, r.right, r.bottom})
    if (v > kPageDeviceLimit || v < -kPageDeviceLimit) return false;
  return true;
}

// Null without a job or a device; the outline, clip and line functions then do nothing.
plat::Surface2D* page_surface() { return print_ctx && print_ctx->device ? print_ctx->device->page() : nullptr; }

// Paper pixels to the device's, which start at the printable corner.
plat::UiRect page_on_device(const PRINT_IRECT& r, int grow = 0) {
  // PRINT_IRECT includes its right and bottom pixels while the UiRect made here ends one past
  // them, hence the + 1. With an offset of 50, paper pixels 50 to 149 become 0 to 100; a grow of 1
  // makes that -1 to 101.
  const plat::PrintMetrics& m = page_job().page.metrics;
  return {r.left - m.offset_x - grow, r.top - m.offset_y - grow, r.right - m.offset_x + 1 + grow,
          r.bottom - m.offset_y + 1 + grow};
}

void page_outline_edges(const PRINT_IRECT& r, bool left, bool top, bool right, bool bottom) {
  plat::Surface2D* s = page_surface();
  if (!s) return;
  const plat::UiRect d = page_on_device(r);
  // Back from the exclusive edges to the last pixels inside, where the right and bottom lines
  // belong.
  const int x0 = d.left, y0 = d.top, x1 = d.right - 1, y1 = d.bottom - 1;
  if (left) s->draw_line(x0, y0, x0, y1, kPageBlack, 1);
  if (top) s->draw_line(x0, y0, x1, y0, kPageBlack, 1);
  if (right) s->draw_line(x1, y0, x1, y1, kPageBlack, 1);
  if (bottom) s->draw_line(x0, y1, x1, y1, kPageBlack, 1);
}

void page_clip_to(const PRINT_IRECT* r, int grow = 0) {
  plat::Surface2D* s = page_surface();
  if (!s) return;
  if (!r) {
    s->set_clip(nullptr);
    return;
  }
  const plat::UiRect d = page_on_device(*r, grow);
  s->set_clip(&d);
}

void page_report_unmapped() { msg_show(13001, txt_load(5175), 0); }

// The wait cursor during a page; the command window gets the focus back after it.
class pg_PageScope {
 public:
  // The cursor that set_cursor returns is kept for the destructor, which puts it back on every
  // return path of a page routine.
  pg_PageScope() : cursor_(plat::ui().set_cursor(plat::ui().wait_cursor())) {}
  ~pg_PageScope() {
    plat::ui().set_cursor(cursor_);
    frame_host().focus_command_window();
  }
  // A copy would restore the cursor and move the focus a second time.
  pg_PageScope(const pg_PageScope&) = delete;
  pg_PageScope& operator=(const pg_PageScope&) = delete;

 private:
  plat::CursorHandle cursor_;
};

// Lines drawn into a picture of the raster path.
struct pg_RasterLines {
  // Borrowed from print_raster_view, which fills this record for one replay and clears it
  // afterwards.
  plat::RasterSurface* surface = nullptr;
  int mode = 0;
  int colour = 0;
  bool printer_widths = false;
} pg_raster;

// Clips to the map's world window, then draws in picture pixels without taking off page offsets.
// Mode 0 draws every line in palette index 0, whatever colour the replay set. The job is consulted
// only with printer_widths, so a picture made outside a job has to leave that off.
void page_raster_line(const VP2_MAP* map, double x0, double y0, double x1, double y1) {
  double c[4];
  if (!dl_clip_line(x0, y0, x1, y1, map->wx0, map->wy0, map->wx1, map->wy1, c)) return;
  std::int16_t a, b, e, f;
  vp2_world_to_device(map, c[0], c[1], &a, &b);
  vp2_world_to_device(map, c[2], c[3], &e, &f);
  const std::uint32_t rgb = pg_raster.mode == 0 ? pal_index_to_rgb_impl(0) : pal_index_to_rgb_impl(pg_raster.colour);
  const int width = pg_raster.printer_widths ? print_pen_width_px(page_job().width) : 1;
  pg_raster.surface->draw_line(a, b, e, f, rgb, width);
  if (pg_raster.printer_widths) print_progress_step();
}
int page_raster_colour(int colour) {
  const int previous = pg_raster.colour;
  pg_raster.colour = colour;
  return previous;
}

// Every coordinate of the sheet set's tiles: the paper a tile takes.
double page_take_sum(const std::vector<double>& takes, int count) {
  double sum = 0;
  // The sum of the takes before a tile is where it starts: for takes of 190, 200 and 190, a count
  // of 2 gives 390, the start of the third.
  for (int i = 0; i < count && i < static_cast<int>(takes.size()); ++i) sum += takes[i];
  return sum;
}

}  // namespace

void print_outline(const PRINT_IRECT& r) { page_outline_edges(r, true, true, true, true); }

int print_pen_width_px(int width) {
  if (!print_ctx) return 1;
  // A width byte of 5 is 0.5 mm, which at 600 dpi is 11.8 and rounds to 12 pixels. A width too
  // thin for the printer rounds to 0 and is raised to 1 below.
  const double mm = width ? width * 0.1 : page_job().settings.pen_width_mm;
  const long px = std::lround(mm * page_job().page.metrics.dpi_x / 25.4);
  return static_cast<int>(std::max(1L, px));
}

std::uint32_t print_line_rgb(int colour) {
  if (!print_ctx) return kPageBlack;
  const PRINT_SETTINGS& s = page_job().settings;
  // Black lines win over the grey choice, which concerns colour index 15 alone.
  if (s.black_white) return kPageBlack;
  if (s.white_as_grey && colour == 15) return kPageLightGrey;
  return pal_index_to_rgb_impl(colour);
}

void print_line_callback(const VP2_MAP* map, double x0, double y0, double x1, double y1) {
  plat::Surface2D* s = page_surface();
  if (!s || !map) return;
  double c[4];
  // Clipping comes before the mapping because the device coordinates are only 16 bits wide. A line
  // wholly outside the window is neither drawn nor counted as progress.
  if (!dl_clip_line(x0, y0, x1, y1, map->wx0, map->wy0, map->wx1, map->wy1, c)) return;
  std::int16_t a, b, e, f;
  vp2_world_to_device(map, c[0], c[1], &a, &b);
  vp2_world_to_device(map, c[2], c[3], &e, &f);
  const plat::PrintMetrics& m = page_job().page.metrics;
  s->draw_line(a - m.offset_x, b - m.offset_y, e - m.offset_x, f - m.offset_y, print_line_rgb(page_job().colour),
               print_pen_width_px(page_job().width));
  print_progress_step();
}

int print_colour_callback(int colour) {
  if (!print_ctx) return 0;
  // The colour being replaced goes back to the caller, so that it can be set again later.
  const int previous = page_job().colour;
  page_job().colour = colour;
  return previous;
}

void print_width_callback(int width) {
  if (print_ctx) page_job().width = width;
}

bool print_view_window(int view, int visible_only, double w[4]) {
  if (view < 0 || view >= VIEW_COUNT) return false;
  VIEW_REC& v = views_state.view_array[view];
  bool extents = false;
  if (!visible_only) {
    // Has to run before box_2d is read in the next line.
    view_displist_extents(&v, 0);
    // A box starting at or above half of kPageEmptyExtents counts as having no extents, and the
    // view's own window is used instead.
    extents = v.box_2d[0] < kPageEmptyExtents * 0.5;
  }
  if (!extents) {
    w[0] = v.proj.window.wx0, w[1] = v.proj.window.wy0, w[2] = v.proj.window.wx1, w[3] = v.proj.window.wy1;
    return true;
  }
  for (int i = 0; i < 4; ++i) w[i] = v.box_2d[i];
  if (v.proj.kind != 1) {
    for (int axis = 0; axis < 2; ++axis) {
      // A window without size cannot be mapped. A vertical line at x = 40 is widened to 30 to 50.
      if (w[axis + 2] - w[axis] < geo_tolerance) {
        w[axis] -= 10;
        w[axis + 2] += 10;
      }
    }
  }
  return true;
}

int print_fit_view(VP2_MAP* out, const PRINT_IRECT& device, PRINT_IRECT* used, int visible_only) {
  double w[4];
  if (!print_view_window(page_job().view, visible_only, w) || !page_fits(device)) return 0;
  const float first[2] = {static_cast<float>(w[0]), static_cast<float>(w[1])};
  const float second[2] = {static_cast<float>(w[2]), static_cast<float>(w[3])};
  const plat::UiRect d{device.left, device.top, device.right, device.bottom};
  if (!print_mapping_from_window(out, d, first, second)) return 0;
  std::int16_t x0, y0, x1, y1;
  // The largest world y goes with the device top, so the corners are taken as upper left and lower
  // right.
  vp2_world_to_device(out, w[0], w[3], &x0, &y0);
  vp2_world_to_device(out, w[2], w[1], &x1, &y1);
  if (used) *used = {x0, y0, x1, y1};
  return 1;
}

// Works in two stages: the view is first rendered into pixels of pw by ph, then stretched onto the
// surface or resampled into the image. The two sizes may differ, so later code must use pw and ph
// when indexing pixels.
int print_raster_view(plat::Surface2D* surface, std::vector<std::uint32_t>* image, const VP2_MAP& map,
                      const PRINT_IRECT& used, int view, int mode, int colour, int white_as_grey, int printer_widths,
                      int line_colour) {
  (void)white_as_grey, (void)line_colour;
  // With nowhere to put the picture the call counts as done, so print_draw_view does not go on to
  // lines.
  if (!surface && !image) return 1;
  const int w = used.right - used.left + 1, h = used.bottom - used.top + 1;
  if (w <= 0 || h <= 0) return 0;
  std::vector<std::uint32_t> pixels;
  int pw = w, ph = h;
  if (mode == 0 || mode == 1) {
    VP2_MAP bitmap_map;
    const float first[2] = {static_cast<float>(map.wx0), static_cast<float>(map.wy0)};
    const float second[2] = {static_cast<float>(map.wx1), static_cast<float>(map.wy1)};
    if (!print_mapping_from_window(&bitmap_map, plat::UiRect{0, 0, w, h}, first, second)) return 0;
    // One pixel more each way: the mapping's rectangle runs to w and h, so a line on the far edge
    // can land on column w or row h.
    plat::RasterSurface picture(w + 1, h + 1, pal_index_to_rgb_impl(colour));
    pg_raster = {&picture, mode, 0, printer_widths != 0};
    {
      // The inner block ends this override before pg_raster is cleared, so the line hook never
      // meets the emptied surface pointer.
      const SeamOverride<DL_REPLAY_HOOKS> sink(dl_replay_hooks,
                                               {.line = &page_raster_line, .colour = &page_raster_colour});
      view_displist_replay(&bitmap_map, &views_state.view_array[view].display_list, nullptr, 240, nullptr);
    }
    // The picture is local to this branch, and the pointer to it must not outlive it.
    pg_raster = {};
    picture.read_pixels(pixels);
    pw = w + 1, ph = h + 1;
  } else if (mode == 2 || mode == 4 || mode == 5) {
    if (!view_picture_gl(view, w, h, pixels, &pw, &ph) || pixels.empty()) return 0;
    if (mode == 5)
      for (std::uint32_t& p : pixels) {
        // Weights of 30, 59 and 11 percent for red, green and blue, with red in the low byte. Pure
        // red 0x0000FF gives 255 * 30 / 100 = 76, so the pixel becomes 0x4C4C4C.
        const unsigned grey = ((p & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 11) / 100;
        p = grey | grey << 8 | grey << 16;
      }
  } else {
    return 0;
  }
  if (surface) {
    const plat::PrintMetrics& m = print_ctx ? page_job().page.metrics : plat::PrintMetrics{};
    const plat::UiRect dst{used.left - m.offset_x, used.top - m.offset_y, used.right - m.offset_x + 1,
                           used.bottom - m.offset_y + 1};
    surface->draw_image(pixels.data(), pw, ph, dst, -1);
    return 1;
  }
  // Resampled to the rectangle's size for the caller.
  image->assign(static_cast<std::size_t>(w) * h, 0);
  // Takes the nearest source pixel at or before each position. For w = 100 and pw = 101, x = 99
  // reads column 99; x * pw / w stays below pw because x stays below w.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      (*image)[static_cast<std::size_t>(y) * w + x] =
          pixels[static_cast<std::size_t>(y * ph / h) * pw + static_cast<std::size_t>(x * pw / w)];
  return 1;
}

int print_shaded_mode(int view) {
  if (!print_ctx || view < 0 || view >= VIEW_COUNT || !page_job().page.metrics.accepts_bitmaps) return -1;
  const VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_GL)) return -1;
  // Black and white matters only together with VIEW_GL_MODE1; a shaded view without that flag goes
  // in mode 2 either way.
  return (v.flags & VIEW_GL_MODE1) ? (page_job().settings.black_white ? 5 : 4) : 2;
}

int print_draw_view() {
  PRINT_CONTEXT& c = page_job();
  const PRINT_SETTINGS& s = c.settings;
  const VIEW_REC& v = views_state.view_array[c.view];
  if (c.page.metrics.accepts_bitmaps) {
    const int line_colour = s.white_as_grey ? 7 : 15;
    int mode = print_shaded_mode(c.view);
    // Only a view with no shaded mode gets here with -1; it stays there, and so goes as lines,
    // unless wire views are wanted as pictures.
    if (mode < 0 && s.wire_as_bitmap) mode = s.black_white ? 0 : 1;
    if (mode >= 0) {
      const int colour = mode == 2 ? s.background_colour : 15;
      if (print_raster_view(page_surface(), nullptr, c.output, c.page.drawing, c.view, mode, colour, s.white_as_grey,
                            1, line_colour))
        return 1;
    }
  }
  // The colour and width hooks store into the job what print_line_callback reads for the lines
  // that follow.
  const SeamOverride<DL_REPLAY_HOOKS> sink(
      dl_replay_hooks,
      {.line = &print_line_callback, .colour = &print_colour_callback, .width = &print_width_callback});
  view_displist_replay(&c.output, &v.display_list, nullptr, 240, nullptr);
  return 1;
}

std::vector<double> print_sheet_takes(double need, double first, double last, double full, double frame_length) {
  std::vector<double> takes;
  // Refused before the loop, which would otherwise build a very long list. Callers treat an empty
  // list as failure.
  if (frame_length > 0 && need / frame_length > kPageSheetLimit) return takes;
  if (need <= frame_length) return {need};
  // A first or full take of zero or less would never bring the rest down to 0. The last take needs
  // no such test, as it is used only when it covers the rest and so ends the loop.
  if (first <= 0 || full <= 0) return takes;
  double rest = need;
  while (rest > 0) {
    // For a need of 450 with first 190, last 190, full 200 and a frame length of 180: 190 leaves
    // 260, which the last take cannot cover, so 200 follows and leaves 60, and 190 ends it. The
    // takes then add up to 580, more than the need, so users of the last one must limit it.
    const double take = takes.empty() ? first : (last >= rest ? last : full);
    takes.push_back(take);
    rest -= take;
  }
  return takes;
}

int print_count_sheets(double scale, int* across, int* down, double* width_sum, double* height_sum) {
  PRINT_CONTEXT& c = page_job();
  double w[4];
  if (scale <= 0 || !print_view_window(c.view, c.settings.visible_only, w)) return 0;
  const PRINT_GEOMETRY& g = c.page;
  // World units over the scale give paper millimetres: 1000 units at scale 5 need 200 mm.
  const double u = (w[2] - w[0]) / scale, v = (w[3] - w[1]) / scale;
  const double fw = g.frame_mm.right - g.frame_mm.left, fh = g.frame_mm.bottom - g.frame_mm.top;
  // The frame's size is tested first because the two divisions after it depend on it.
  if (fw <= 0 || fh <= 0 || u / fw > kPageSheetLimit || v / fh > kPageSheetLimit) return 0;
  const auto x = print_sheet_takes(u, g.printable_mm.right - g.frame_mm.left, g.frame_mm.right - g.printable_mm.left,
                                   g.printable_mm.right - g.printable_mm.left, fw);
  const auto y = print_sheet_takes(v, g.printable_mm.bottom - g.frame_mm.top, g.frame_mm.bottom - g.printable_mm.top,
                                   g.printable_mm.bottom - g.printable_mm.top, fh);
  if (x.empty() || y.empty()) return 0;
  *across = static_cast<int>(x.size()), *down = static_cast<int>(y.size());
  // This is the paper taken, including what the last sheet takes beyond the drawing, not the
  // drawing's own size.
  if (width_sum) *width_sum = page_take_sum(x, *across);
  if (height_sum) *height_sum = page_take_sum(y, *down);
  return 1;
}

int print_page_print() {
  pg_PageScope scope;
  PRINT_CONTEXT& c = page_job();
  c.view = views_state.view_current_index;
  // The 1 takes the view's visible window whatever settings.visible_only says. The view is fitted
  // to the printable area, while the clip below cuts it at the frame.
  if (!print_fit_view(&c.output, c.page.printable, &c.page.drawing, 1)) {
    page_report_unmapped();
    return 0;
  }
  page_clip_to(&c.page.frame);
  print_draw_view();
  page_clip_to(nullptr);
  return 1;
}

int print_page_direct() {
  pg_PageScope scope;
  PRINT_CONTEXT& c = page_job();
  // Pixels and millimetres are replaced together so that the two forms of the frame stay in step;
  // any margins in the job's frame are dropped.
  c.page.frame = c.page.printable, c.page.frame_mm = c.page.printable_mm;
  c.view = c.view_to_print;
  if (print_fit_view(&c.output, c.page.frame, &c.page.drawing, c.settings.visible_only)) print_draw_view();
  return 1;
}

bool print_layout_view_shown(int view) {
  // The limit keeps the indexes below inside view_array.
  const int views = std::min(print_layout_views(), static_cast<int>(VIEW_COUNT));
  if (view < 0 || view >= views) return false;
  // A view the frame has not laid out keeps a placeholder rectangle: not the screen's.
  const auto open = [](int v) { return (views_state.view_array[v].flags & VIEW_OPEN) != 0; };
  if (open(view)) return true;
  for (int v = 0; v < views; ++v)
    if (open(v)) return false;
  return true;
}

PRINT_IRECT print_layout_view_rect(int view, const PRINT_IRECT& frame) {
  const int views = print_layout_views();
  // Starts inside out, so that without any shown view r stays below l and the column fallback
  // further down applies.
  int l = 32767, t = 32767, r = -32767, b = -32767;
  for (int i = 0; i < views; ++i) {
    if (!print_layout_view_shown(i)) continue;
    const std::int16_t* s = views_state.view_screen_rects[i];
    l = std::min<int>(l, s[0]), t = std::min<int>(t, s[1]), r = std::max<int>(r, s[2]), b = std::max<int>(b, s[3]);
  }
  const std::int16_t* s = views_state.view_screen_rects[view];
  if (r <= l || b <= t) {
    // No usable screen layout: the views become equal columns. A frame from 0 to 899 with three
    // views gives w = 300, and view 1 gets 300 to 599.
    const int w = (frame.right - frame.left + 1) / std::max(views, 1);
    return {frame.left + view * w, frame.top, frame.left + (view + 1) * w - 1, frame.bottom};
  }
  // Each axis has its own factor, so the layout fills the frame even if its proportions differ.
  // With screen x from 0 to 800 and a frame from 100 to 1700, fx is 2 and a view at 400 to 800
  // lands on 900 to 1700.
  const double fx = static_cast<double>(frame.right - frame.left) / (r - l);
  const double fy = static_cast<double>(frame.bottom - frame.top) / (b - t);
  return {frame.left + static_cast<int>((s[0] - l) * fx), frame.top + static_cast<int>((s[1] - t) * fy),
          frame.left + static_cast<int>((s[2] - l) * fx), frame.top + static_cast<int>((s[3] - t) * fy)};
}

namespace {

int page_fitted() {
  PRINT_CONTEXT& c = page_job();
  const PRINT_SETTINGS& s = c.settings;
  PRINT_GEOMETRY& g = c.page;
  // Margins reaching outside the printable area are cut back to it, and the result stays in the
  // job.
  g.frame = {std::max(g.frame.left, g.printable.left), std::max(g.frame.top, g.printable.top),
             std::min(g.frame.right, g.printable.right), std::min(g.frame.bottom, g.printable.bottom)};
  if (!s.all_views) {
    if (!print_fit_view(&c.output, g.frame, &g.drawing, s.visible_only)) {
      page_report_unmapped();
      return 0;
    }
    page_clip_to(&g.drawing);
    print_draw_view();
    page_clip_to(nullptr);
    if (s.frame_drawing) print_outline(g.drawing);
    if (s.frame_print_area) print_outline(g.frame);
    return 1;
  }
  // print_fit_view and print_draw_view take the view from the job, so the loop changes c.view and
  // puts it back at the end.
  const int kept = c.view, views = print_layout_views();
  std::vector<PRINT_IRECT> rects(views), used(views);
  for (int v = 0; v < views; ++v) {
    c.view = v;
    rects[v] = print_layout_view_rect(v, g.frame);
    if (!print_layout_view_shown(v) || !print_fit_view(&c.output, rects[v], &used[v], s.visible_only)) {
      // An empty rectangle marks a view that was not drawn; the outline pass recognises it by
      // right being less than left. Such a view is skipped without a report and the page still
      // counts as drawn.
      used[v] = {0, 0, -1, -1};
      continue;
    }
    // print_draw_view places a picture by page.drawing, so this has to be set before each view.
    g.drawing = used[v];
    page_clip_to(&used[v]);
    print_draw_view();
    page_clip_to(nullptr);
  }
  // A second pass, so that the picture of a view drawn later cannot cover an earlier outline.
  for (int v = 0; v < views; ++v) {
    if (!print_layout_view_shown(v)) continue;
    if (s.frame_print_area) print_outline(rects[v]);
    if (s.frame_drawing && used[v].right >= used[v].left) print_outline(used[v]);
  }
  c.view = kept;
  return 1;
}

}  // namespace

int print_page_preprint(int column, int row) {
  pg_PageScope scope;
  PRINT_CONTEXT& c = page_job();
  c.counter = c.shown = 0;
  const PRINT_SETTINGS& s = c.settings;
  // A fitted page is a single sheet, so column and row play no part in it.
  if (s.fit_to_page) return page_fitted();
  PRINT_GEOMETRY& g = c.page;
  double w[4];
  if (!print_view_window(c.view, s.visible_only, w)) return 0;
  const double u = (w[2] - w[0]) / s.scale, v = (w[3] - w[1]) / s.scale;
  const double fw = g.frame_mm.right - g.frame_mm.left, fh = g.frame_mm.bottom - g.frame_mm.top;
  // The same arguments as in print_count_sheets, so that column and row refer to the sheets
  // counted there.
  const auto xs = print_sheet_takes(u, g.printable_mm.right - g.frame_mm.left, g.frame_mm.right - g.printable_mm.left,
                                    g.printable_mm.right - g.printable_mm.left, fw);
  const auto ys = print_sheet_takes(v, g.printable_mm.bottom - g.frame_mm.top, g.frame_mm.bottom - g.printable_mm.top,
                                    g.printable_mm.bottom - g.printable_mm.top, fh);
  if (column >= static_cast<int>(xs.size()) || row >= static_cast<int>(ys.size())) return 0;
  // The last take can reach past the drawing: with takes of 190, 200 and 190 for 450 mm, column 2
  // starts at 390 and ends at 450 instead of 580.
  const double x_start = page_take_sum(xs, column), x_end = std::min(u, x_start + xs[column]);
  const double y_start = page_take_sum(ys, row), y_end = std::min(v, y_start + ys[row]);
  // The tile on its sheet: the first column and row start at the frame, the others at the printable edge.
  const double left = column == 0 ? g.frame_mm.left : g.printable_mm.left;
  const double top = row == 0 ? g.frame_mm.top : g.printable_mm.top;
  const PRINT_MRECT tile_mm{left, top, left + (x_end - x_start), top + (y_end - y_start)};
  PRINT_IRECT tile;
  print_mm_rect_to_device(&tile, tile_mm, &g.printable);
  // Rows count down from the top of the drawing, so y is taken off w[3]. With w[3] = 1000, scale 2
  // and a row from 190 to 390 mm, the tile covers world y from 220 to 620. The limits keep it from
  // passing the window's lower and right edges.
  const float first[2] = {static_cast<float>(w[0] + s.scale * x_start),
                          static_cast<float>(std::max(w[3] - s.scale * y_end, w[1]))};
  const float second[2] = {static_cast<float>(std::min(w[0] + s.scale * x_end, w[2])),
                           static_cast<float>(w[3] - s.scale * y_start)};
  if (!page_fits(tile) ||
      !print_mapping_from_window(&c.output, plat::UiRect{tile.left, tile.top, tile.right, tile.bottom}, first, second)) {
    page_report_unmapped();
    return 0;
  }
  g.drawing = tile;
  // One pixel of room on each side keeps lines lying on the very edge of the printable area from
  // being clipped.
  page_clip_to(&g.printable, 1);
  print_draw_view();
  page_clip_to(nullptr);
  // Only the outer sides of the sheet set are outlined, so joined sheets show one frame: in a row
  // of three, the middle sheet gets just its top and bottom lines.
  const bool l = column == 0, t = row == 0;
  const bool r = column == static_cast<int>(xs.size()) - 1, b = row == static_cast<int>(ys.size()) - 1;
  if (s.frame_print_area) page_outline_edges(g.frame, l, t, r, b);
  if (s.frame_drawing) page_outline_edges(tile, l, t, r, b);
  return 1;
}
