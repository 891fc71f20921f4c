/*
 * Computes how view images fall on printed sheets and draws a sheet. A scale here is window units
 * per millimetre of paper, so a larger one prints smaller. The fit scales are computed first, on
 * the job's frame; selection, the fit test and the cut test then compare each entry's scale with
 * them. The sheet list expands the selected images into copies and tiles, and drawing a sheet maps
 * its share of the window before replaying the display list. The functions that deal with the page
 * read the running job through print_ctx without a check, so a job must be set up before they are
 * called.
 */
#include "exchange/print/print_view_images.h"

#include <algorithm>
#include <cmath>

#include "core/app/seam_override.h"
#include "core/text/numbers/numtext.h"
#include "exchange/print/print_page.h"
#include "exchange/print/tvi_dialogs.h"
#include "frame/print_maps.h"
#include "render/displist/dl_view_replay.h"
#include "render/views/view_image.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// Slack for rounding: a scale counts as fitting from 99.99 per cent of the fit scale.
constexpr double kFitsFrom = 0.9999;
// The largest signed 16-bit value. It bounds the frame's device coordinates, and also the tiles
// each way, which keeps across * down within an int.
constexpr int kImageDeviceLimit = 32767;

}  // namespace

// Fills w as left, bottom, right, top, with y growing upwards. An empty image has no drawing to
// measure, so it takes its visible window even when the extents are asked for. With a null image w
// stays unset.
bool print_image_window(CViewImage* image, int visible_only, double w[4]) {
  if (!image) return false;
  const VP2_MAP& visible = image->view.proj.window;
  if (visible_only || view_image_is_empty(image)) {
    w[0] = visible.wx0, w[1] = visible.wy0, w[2] = visible.wx1, w[3] = visible.wy1;
    return true;
  }
  float lo[2], hi[2];
  view_get_float_extents(image, lo, hi);
  w[0] = lo[0], w[1] = lo[1], w[2] = hi[0], w[3] = hi[1];
  return true;
}

// Overwrites all three scales of every entry, so scales chosen earlier are lost, while the
// selection and name of entries already there stay.
double print_images_fit_scales(const std::vector<CViewImage*>& images, std::vector<PRINT_IMAGE_ENTRY>* entries) {
  entries->resize(images.size());
  double largest = 0;
  const PRINT_GEOMETRY& g = print_ctx->page;
  for (std::size_t i = 0; i < images.size(); ++i) {
    PRINT_IMAGE_ENTRY& e = (*entries)[i];
    double scale = 1, w[4];
    VP2_MAP map;
    const PRINT_IRECT& f = g.frame;
    // The corners are read back as 16-bit values below, so a frame beyond that range is not mapped
    // and the image keeps scale 1.
    const bool device_fits = std::max({std::abs(f.left), std::abs(f.top), std::abs(f.right), std::abs(f.bottom)}) <=
                             kImageDeviceLimit;
    if (device_fits && print_image_window(images[i], print_ctx->settings.visible_only, w)) {
      const float first[2] = {static_cast<float>(w[0]), static_cast<float>(w[1])};
      const float second[2] = {static_cast<float>(w[2]), static_cast<float>(w[3])};
      if (print_mapping_from_window(&map, plat::UiRect{f.left, f.top, f.right, f.bottom}, first, second)) {
        std::int16_t x0, y0, x1, y1;
        // The window's corners are sent through the mapping to measure the paper it really covers.
        // The larger ratio wins so that both directions fit: a 400 by 300 window covering 200 by
        // 150 mm gives 2.
        vp2_world_to_device(&map, w[0], w[3], &x0, &y0);
        vp2_world_to_device(&map, w[2], w[1], &x1, &y1);
        PRINT_MRECT used;
        print_device_rect_to_mm(&used, PRINT_IRECT{x0, y0, x1, y1}, nullptr);
        const double uw = used.right - used.left, uh = used.bottom - used.top;
        if (uw > 0 && uh > 0) scale = std::max((w[2] - w[0]) / uw, (w[3] - w[1]) / uh);
      }
    }
    e.fit_scale = e.chosen_scale = e.kept_scale = scale;
    largest = std::max(largest, scale);
  }
  return largest;
}

double print_image_scale(const PRINT_IMAGE_ENTRY& entry, int common_scale_on, double common_scale) {
  return common_scale_on ? common_scale : entry.chosen_scale;
}

bool print_image_fits(const PRINT_IMAGE_ENTRY& entry, double scale) {
  // An entry without a positive fit scale counts as fitting, which also avoids dividing by zero.
  // With a fit scale of 2, a scale of 1.5 gives 0.75 and does not fit.
  return entry.fit_scale <= 0 || scale / entry.fit_scale >= kFitsFrom;
}

std::string print_image_fit_percent(const PRINT_IMAGE_ENTRY& entry, double scale) {
  // The ratio is one of lengths, so it is squared for the area: scale 1 against a fit scale of 2
  // gives 0.5, shown as 25.00. It is not capped, so a scale above the fit scale gives more than
  // 100.
  const double ratio = entry.fit_scale > 0 ? scale / entry.fit_scale : 1;
  char buf[TEXT_NUMBER_SIZE];
  text_format_number(ratio * ratio * 100, 9, 2, 0, 0, 0, buf);
  std::string text;
  for (const char* p = buf; *p; ++p)
    if (*p != ' ') text += *p;
  return text;
}

void print_view_images_select(int operation, int current, std::vector<PRINT_IMAGE_ENTRY>* entries,
                              int common_scale_on, double common_scale) {
  if (operation == 8) {
    // The choice in the view selection dialog; its OK writes the entries back.
    TVI_CONTEXT c;
    // The dialog works on a copy and only the selection is taken back, by index, so the copy must
    // keep its length and order.
    c.entries = *entries;
    c.common_scale = common_scale_on, c.scale = common_scale;
    RunTviSelectDialog(&c);
    for (std::size_t i = 0; i < entries->size(); ++i) (*entries)[i].selected = c.entries[i].selected;
    return;
  }
  const int n = static_cast<int>(entries->size());
  for (int i = 0; i < n; ++i) {
    PRINT_IMAGE_ENTRY& e = (*entries)[i];
    switch (operation) {
      case 1: e.selected = 1; break;
      case 2: e.selected = 0; break;
      // Operations 3 and 4 both include the current image.
      case 3: e.selected = i <= current; break;
      case 4: e.selected = i >= current; break;
      case 5: e.selected = i == current; break;
      case 6: e.selected = i != current; break;
      case 7: e.selected = print_image_fits(e, print_image_scale(e, common_scale_on, common_scale)); break;
      default: return;
    }
  }
}

// Call it once per switch, on before off: switching off overwrites each chosen scale with the kept
// one, dropping changes made in between.
void print_images_common_scale(std::vector<PRINT_IMAGE_ENTRY>* entries, bool on) {
  for (PRINT_IMAGE_ENTRY& e : *entries) {
    if (on)
      e.kept_scale = e.chosen_scale;
    else
      e.chosen_scale = e.kept_scale;
  }
}

// The scale must not be zero. On a frame 200 mm wide, a width of 300 at scale 3 takes 100 mm, so
// centring moves it by 50 and right alignment by 100. An image larger than the frame gets a
// negative shift when centred or aligned to the far edge.
PRINT_MRECT print_image_place(const PRINT_MRECT& frame, double width, double height, double scale, int align_x,
                              int align_y) {
  const double w = width / scale, h = height / scale;
  double x = frame.left, y = frame.top;
  const double fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  if (align_x == 2) x += (fw - w) / 2;
  if (align_x == 3) x += fw - w;
  if (align_y == 2) y += (fh - h) / 2;
  if (align_y == 3) y += fh - h;
  return {x, y, x + w, y + h};
}

std::vector<int> print_image_sheets(const std::vector<PRINT_IMAGE_ENTRY>& entries, int copies) {
  std::vector<int> sheets;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].selected)
      for (int copy = 0; copy < std::max(copies, 1); ++copy) sheets.push_back(static_cast<int>(i));
  return sheets;
}

bool print_image_cut(const PRINT_IMAGE_ENTRY& entry, double scale) {
  return !print_ctx->settings.fit_to_page && entry.fit_scale > 0 && scale / entry.fit_scale < 1;
}

namespace {

// Sheets needed for a length of the window when one sheet takes a share of it.
int image_tile_count(double length, double share) {
  // Written with negations so that a NaN also ends up as one sheet.
  if (!(share > 0) || !(length > share)) return 1;
  // The small subtraction keeps an exact multiple from gaining an empty sheet through rounding:
  // 250 over 100 gives 3, 200 over 100 stays 2. The limit is tested before the cast, since a huge
  // quotient would not fit an int.
  const double n = std::ceil(length / share - 1e-9);
  return n >= kImageDeviceLimit ? kImageDeviceLimit : std::max(static_cast<int>(n), 1);
}

void image_tiles_of(const double w[4], double scale, int* across, int* down) {
  const PRINT_MRECT& f = print_ctx->page.frame_mm;
  *across = image_tile_count(w[2] - w[0], (f.right - f.left) * scale);
  *down = image_tile_count(w[3] - w[1], (f.bottom - f.top) * scale);
}

}  // namespace

void print_image_tiles(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, int* across, int* down) {
  *across = *down = 1;
  double w[4];
  if (print_ctx->settings.sheet_option != PRINT_SHEET_TILE || !print_image_cut(entry, scale) ||
      !print_image_window(image, print_ctx->settings.visible_only, w))
    return;
  image_tiles_of(w, scale, across, down);
}

std::vector<PRINT_IMAGE_SHEET> print_image_sheet_list(const std::vector<CViewImage*>& images,
                                                      const std::vector<PRINT_IMAGE_ENTRY>& entries, int copies) {
  const PRINT_SETTINGS& s = print_ctx->settings;
  std::vector<PRINT_IMAGE_SHEET> sheets;
  for (std::size_t i = 0; i < entries.size() && i < images.size(); ++i) {
    const PRINT_IMAGE_ENTRY& e = entries[i];
    if (!e.selected) continue;
    int across = 1, down = 1;
    print_image_tiles(images[i], e, print_image_scale(e, s.common_scale, s.scale), &across, &down);
    // A copy's tiles are completed before the next copy starts: four tiles in two copies run 0, 1,
    // 2, 3, 0, 1, 2, 3. A copy count below 1 still prints one.
    for (int copy = 0; copy < std::max(copies, 1); ++copy)
      for (int tile = 0; tile < across * down; ++tile) sheets.push_back({static_cast<int>(i), tile});
  }
  return sheets;
}

bool print_image_sheet_map(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, VP2_MAP* map,
                           PRINT_IRECT* frame_out, double w[4], int tile) {
  const PRINT_SETTINGS& s = print_ctx->settings;
  const PRINT_GEOMETRY& g = print_ctx->page;
  // Scale is a divisor further down, so it must be positive unless the image is fitted to the
  // page, where it is not used.
  if (!print_image_window(image, s.visible_only, w) || (!s.fit_to_page && scale <= 0)) return false;
  const PRINT_IRECT frame{std::max(g.frame.left, g.printable.left), std::max(g.frame.top, g.printable.top),
                          std::min(g.frame.right, g.printable.right), std::min(g.frame.bottom, g.printable.bottom)};
  // Fitted and reduced images keep this whole frame as their target; the branches below change the
  // device rectangle or the window for the others.
  PRINT_IRECT device = frame;
  const bool cut = print_image_cut(entry, scale);
  if (cut && s.sheet_option == PRINT_SHEET_TILE) {
    // The tile's share of the window, at the scale, from the frame's top-left corner.
    int across = 1, down = 1;
    image_tiles_of(w, scale, &across, &down);
    tile = std::clamp(tile, 0, across * down - 1);
    const PRINT_MRECT& f = g.frame_mm;
    const double share_x = (f.right - f.left) * scale, share_y = (f.bottom - f.top) * scale;
    // Tiles run left to right, then down from the window's top: with 3 across, tile 4 is column 1,
    // row 1. Both edges are worked out before w is overwritten, as they start from the full
    // window.
    const double left = w[0] + (tile % across) * share_x, top = w[3] - (tile / across) * share_y;
    // The last column and row may be partial: a window from 0 to 250 with a share of 100 leaves
    // 200 to 250 for the third tile. The placed size below shrinks with it, which keeps the scale.
    w[0] = left, w[2] = std::min(w[2], left + share_x);
    w[3] = top, w[1] = std::max(w[1], top - share_y);
    const PRINT_MRECT placed{f.left, f.top, f.left + (w[2] - w[0]) / scale, f.top + (w[3] - w[1]) / scale};
    print_mm_rect_to_device(&device, placed, &frame);
  } else if (!s.fit_to_page && !(cut && s.sheet_option == PRINT_SHEET_REDUCE)) {
    const double ww = w[2] - w[0], wh = w[3] - w[1];
    if (cut) {
      // Only what fills the frame from the window's left and top edges.
      w[2] = std::min(w[2], w[0] + (g.frame_mm.right - g.frame_mm.left) * scale);
      // The top edge stays and the bottom is raised, because y grows upwards. The device rectangle
      // remains the whole frame.
      w[1] = std::max(w[1], w[3] - (g.frame_mm.bottom - g.frame_mm.top) * scale);
    } else {
      const PRINT_MRECT placed = print_image_place(g.frame_mm, ww, wh, scale, s.align_x, s.align_y);
      print_mm_rect_to_device(&device, placed, &frame);
    }
  }
  if (frame_out) *frame_out = frame;
  const float first[2] = {static_cast<float>(w[0]), static_cast<float>(w[1])};
  const float second[2] = {static_cast<float>(w[2]), static_cast<float>(w[3])};
  return print_mapping_from_window(map, plat::UiRect{device.left, device.top, device.right, device.bottom}, first,
                                   second) != 0;
}

int print_image_sheet(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, int tile) {
  PRINT_CONTEXT& c = *print_ctx;
  const PRINT_SETTINGS& s = c.settings;
  PRINT_GEOMETRY& g = c.page;
  c.counter = c.shown = 0;
  double w[4];
  PRINT_IRECT frame;
  // The mapping goes straight into the job's output, and w comes back narrowed to what this sheet
  // shows. A failure returns before anything is drawn, with the counters already reset.
  if (!print_image_sheet_map(image, entry, scale, &c.output, &frame, w, tile)) return 0;
  std::int16_t x0, y0, x1, y1;
  vp2_world_to_device(&c.output, w[0], w[3], &x0, &y0);
  vp2_world_to_device(&c.output, w[2], w[1], &x1, &y1);
  g.drawing = {x0, y0, x1, y1};
  if (s.frame_print_area) print_outline(frame);
  if (s.frame_drawing) {
    PRINT_IRECT gap;
    // The gap is converted as a rectangle's left and top, giving one device distance for each
    // direction, since the two resolutions may differ.
    print_mm_rect_to_device(&gap, PRINT_MRECT{s.frame_gap_mm, s.frame_gap_mm, 0, 0}, nullptr);
    // The outline is held inside the clipped frame, so a wide gap cannot push it past the
    // printable area.
    print_outline(PRINT_IRECT{std::max(x0 - gap.left, frame.left), std::max(y0 - gap.top, frame.top),
                              std::min(x1 + gap.left, frame.right), std::min(y1 + gap.top, frame.bottom)});
  }
  // Sends the replay's lines, colours and widths to the print callbacks, so it has to be in place
  // before the replay starts.
  const SeamOverride<DL_REPLAY_HOOKS> sink(
      dl_replay_hooks,
      {.line = &print_line_callback, .colour = &print_colour_callback, .width = &print_width_callback});
  view_displist_replay(&c.output, &image->view.display_list, nullptr, 240, nullptr);
  return 1;
}
