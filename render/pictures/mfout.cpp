/*
 * Writes a view as a Windows metafile, optionally joining lines that continue each other.
 * mfout_export_view resets mfout_state, fits the device rectangle to the world window and replays
 * the view's display list through mfout_seams.replay. The lines go straight to mfout_line, or with
 * merge set into three lists that mfout_merge shortens before they are drawn. Drawing appends
 * records to mfout_state.records; mfout_metafile_bytes adds the header and the end record, and
 * mfout_write_file stores the result. All steps share the one global state, so exports cannot
 * overlap, and lines arrive only once the replay seam is set, as mfout_install does.
 */
#include "render/pictures/mfout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/app/seam_override.h"
#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_slots.h"
#include "render/displist/dl_replay.h"
#include "render/displist/dl_view_replay.h"
#include "render/palette/palette.h"
#include "render/views/view_rec.h"

MFOUT_STATE mfout_state;
MFOUT_SEAMS mfout_seams;
DRAW_EXPORT_STATE draw_export_state;

namespace {

// Slopes are ratios, not lengths, so they get a fixed tolerance of their own instead of
// mfout_state.tolerance, which is in world units.
constexpr double kSlopeTolerance = 0.0001;
constexpr double kAngleTolerance = 1e-6;

// Low byte first, whatever the host's order; higher bits are dropped, so -1 is written as FF FF.
void put16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF)), put16(b, static_cast<int>(v >> 16));
}
// The size counts 16-bit words and includes itself: two for the size, one for the function, one
// per parameter. A record with one parameter therefore has size 4 and takes 8 bytes. Parameters
// are written in the order given.
void record(int function, std::initializer_list<int> params) {
  auto& r = mfout_state.records;
  put32(r, 3 + static_cast<std::uint32_t>(params.size()));
  put16(r, function);
  for (int p : params) put16(r, p);
}

std::uint32_t rgb_of(int index) {
  return app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(index) : pal_index_to_rgb_impl(index);
}

// Compares within the tolerance: -1, 0 or 1.
int cmp(double a, double b, double tol) { return std::fabs(a - b) <= tol ? 0 : a < b ? -1 : 1; }

// Only for segments of the oblique list: mfout_collect_line has sorted out those whose x
// difference is within the tolerance, so the divisor is not 0.
double slope(const MFOUT_SEGMENT& s) { return (s.y1 - s.y0) / (s.x1 - s.x0); }
// The small margin keeps 45-degree lines together: slopes 1 and 0.9999999 both count as steep, so
// rounding cannot make one be measured along y and the other along x.
bool steep(const MFOUT_SEGMENT& s) { return std::fabs(slope(s)) > 1 - kAngleTolerance; }
// Signed distance of the whole line from the world origin, the same from any of its points: with
// slope 1, both (0, 5) and (3, 8) give 5 / sqrt(2), about 3.54. Together with the slope it
// identifies the line.
double distance(const MFOUT_SEGMENT& s) {
  const double k = slope(s);
  return (s.y0 - s.x0 * k) / std::sqrt(k * k + 1);
}
// Position along the axis on which the line runs further, y for steep lines and x for others.
// mfout_collect_line turns segments so that the start is not above the end.
double start_of(const MFOUT_SEGMENT& s) { return steep(s) ? s.y0 : s.x0; }
double end_of(const MFOUT_SEGMENT& s) { return steep(s) ? s.y1 : s.x1; }

bool options_pass(const MFOUT_SEGMENT& a, const MFOUT_SEGMENT& b) {
  const MFOUT_STATE& m = mfout_state;
  return (!m.same_colour || a.colour == b.colour) && (!m.same_style || a.style == b.style) &&
         (!m.same_object || a.object == b.object);
}

// kind 0 horizontal, 1 vertical, 2 oblique.
void merge_list(std::vector<MFOUT_SEGMENT>& list, int kind) {
  const double tol = mfout_state.tolerance;
  // Keys by weight: first the line itself (y, x, or slope and distance), then the start, then the
  // end. The scan below relies on this order to stop early.
  const auto key = [&](const MFOUT_SEGMENT& s, int i) -> double {
    if (kind == 0) return i == 0 ? s.y0 : i == 1 ? s.x0 : s.x1;
    if (kind == 1) return i == 0 ? s.x0 : i == 1 ? s.y0 : s.y1;
    return i == 0 ? slope(s) : i == 1 ? distance(s) : i == 2 ? start_of(s) : end_of(s);
  };
  const int keys = kind == 2 ? 4 : 3;
  std::stable_sort(list.begin(), list.end(), [&](const MFOUT_SEGMENT& a, const MFOUT_SEGMENT& b) {
    for (int i = 0; i < keys; ++i) {
      const int c = cmp(key(a, i), key(b, i), kind == 2 && i == 0 ? kSlopeTolerance : tol);
      if (c) return c < 0;
    }
    return false;
  });
  for (std::size_t i = 0; i < list.size(); ++i) {
    MFOUT_SEGMENT& cur = list[i];
    if (cur.state != 0) continue;
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      MFOUT_SEGMENT& next = list[j];
      // Segments that differ in a chosen option are passed over without ending the scan, as a
      // matching one may follow; they get their own turn as cur.
      if (next.state != 0 || !options_pass(cur, next)) continue;
      bool same_line;
      if (kind == 0) same_line = std::fabs(next.y0 - cur.y0) <= tol;
      else if (kind == 1) same_line = std::fabs(next.x0 - cur.x0) <= tol;
      else same_line = std::fabs(slope(next) - slope(cur)) <= kSlopeTolerance && std::fabs(distance(next) - distance(cur)) <= tol;
      const double cur_end = kind == 0 ? cur.x1 : kind == 1 ? cur.y1 : end_of(cur);
      const double next_start = kind == 0 ? next.x0 : kind == 1 ? next.y0 : start_of(next);
      const double next_end = kind == 0 ? next.x1 : kind == 1 ? next.y1 : end_of(next);
      // With spans 0 to 4, 3 to 7 and 9 to 10 on one line, the first takes in the second and ends
      // at 7; the third starts past 7 plus the tolerance and ends the scan.
      if (!same_line || next_start > cur_end + tol) break;
      // A segment lying wholly inside cur is absorbed without moving the end.
      if (next_end > cur_end) cur.x1 = next.x1, cur.y1 = next.y1;
      // State 1 marks an absorbed segment, which the export leaves out; state 2 marks one that
      // stays.
      next.state = 1;
    }
    cur.state = 2;
  }
}

// Fits a device rectangle to the world window's aspect, shrinking its longer side symmetrically.
void fit(double ww, double wh, int& x0, int& y0, int& x1, int& y1) {
  const double dw = x1 - x0, dh = y1 - y0;
  if (dw * wh > dh * ww) {
    const int w = static_cast<int>(dh * ww / wh);
    x0 += static_cast<int>((dw - w) / 2), x1 = x0 + w;
  } else {
    const int h = static_cast<int>(dw * wh / ww);
    y0 += static_cast<int>((dh - h) / 2), y1 = y0 + h;
  }
}

// Collecting callbacks: they only remember colour and style for the segments that follow. In
// monochrome the colour stays at 0.
void colour_cb(int c) {
  if (!mfout_state.monochrome) mfout_state.current_colour = static_cast<std::uint8_t>(c);
}
void style_cb(int s) { mfout_state.current_style = static_cast<std::uint8_t>(s); }
// Drawing callbacks: they change the pen at once. The replay's style value is used as the pen
// width.
void out_colour_cb(int c) {
  if (!mfout_state.monochrome) mfout_set_colour(c);
}
void out_style_cb(int s) { mfout_set_width(s); }

// The replay's hooks take the export's callbacks through these.
struct ReplayTarget {
  void (*line)(const VP2_MAP*, double, double, double, double) = nullptr;
  void (*colour)(int) = nullptr;
  void (*style)(int) = nullptr;
} g_target;
void hook_line(const VP2_MAP* window, double x0, double y0, double x1, double y1) {
  g_target.line(window, x0, y0, x1, y1);
}
int hook_colour(int c) {
  g_target.colour(c);
  return 0;
}
void hook_width(int w) { g_target.style(w); }

}  // namespace

void mfout_replay_view(const VIEW_REC* view, const VP2_MAP* window,
                       void (*line)(const VP2_MAP*, double, double, double, double), void (*colour)(int),
                       void (*style)(int)) {
  if (!view || !line || !colour || !style) return;
  // Saved and put back so that a replay started inside another returns to the outer one's
  // callbacks. The inner block ends sink before that happens.
  const ReplayTarget saved_target = g_target;
  g_target = {line, colour, style};
  {
    const SeamOverride<DL_REPLAY_HOOKS> sink(dl_replay_hooks,
                                             {.line = &hook_line, .colour = &hook_colour, .width = &hook_width});
    view_displist_replay(window, &view->display_list, nullptr, 240, nullptr);
  }
  g_target = saved_target;
}

int mfout_export_slot(int kind, const char* path, int view, const double* window_min, const double* window_max,
                      const double* origin, const double* size, int flag_b, int collect, std::int32_t* count) {
  // Cleared before the checks, so a refused call leaves 0 too.
  if (count) *count = 0;
  if (kind != 6 || view < 0 || view >= VIEW_COUNT || !path) return 0;
  const VIEW_REC& v = views_state.view_array[view];
  const VP2_MAP& w = v.proj.window;
  // Without a given window the view's own is exported; without a size the corner comes from its
  // pixel range, both ends included: 0 to 799 gives 800.
  const double wmin[2] = {window_min ? window_min[0] : w.wx0, window_min ? window_min[1] : w.wy0};
  const double wmax[2] = {window_max ? window_max[0] : w.wx1, window_max ? window_max[1] : w.wy1};
  const int dorigin[2] = {origin ? static_cast<int>(origin[0]) : 0, origin ? static_cast<int>(origin[1]) : 0};
  const int dcorner[2] = {size ? static_cast<int>(size[0]) : std::abs(w.dx1 - w.dx0) + 1,
                          size ? static_cast<int>(size[1]) : std::abs(w.dy1 - w.dy0) + 1};
  return mfout_export_view(path, &v, wmin, wmax, dorigin, dcorner, flag_b, collect, mfout_state.placeable ? 1 : 0,
                           mfout_state.frame ? 1 : 0);
}

void mfout_install() {
  mfout_seams.replay = &mfout_replay_view;
  // The 2D drawing output of the exchange layer, when the program has it, writes metafiles too.
  if (!slot_export_metafile_writer()) slot_set_export_metafile(&mfout_export_slot);
}

void mfout_collect_line(const VP2_MAP* window, double x0, double y0, double x1, double y1) {
  MFOUT_STATE& m = mfout_state;
  if (!m.going) return;
  double c[4];
  // Clipping comes first, so that merging sees only the visible parts.
  if (!dl_clip_line(x0, y0, x1, y1, window->wx0, window->wy0, window->wx1, window->wy1, c)) return;
  MFOUT_SEGMENT s{0, m.current_colour, m.current_style, 0, c[0], c[1], c[2], c[3]};
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  // Too short in both directions to have a usable direction.
  if (std::fabs(dx) < m.tolerance && std::fabs(dy) < m.tolerance) return;
  const auto flip = [&] { std::swap(s.x0, s.x1), std::swap(s.y0, s.y1); };
  if (std::fabs(dy) <= m.tolerance) {
    if (s.x0 > s.x1) flip();
    m.horizontal.push_back(s);
  } else if (std::fabs(dx) <= m.tolerance) {
    if (s.y0 > s.y1) flip();
    m.vertical.push_back(s);
  } else {
    // Swapping the ends leaves the slope as it is, so steep() answers the same before and after.
    if (steep(s) ? s.y0 > s.y1 : s.x0 > s.x1) flip();
    m.oblique.push_back(s);
  }
}

void mfout_merge() {
  merge_list(mfout_state.horizontal, 0);
  merge_list(mfout_state.vertical, 1);
  merge_list(mfout_state.oblique, 2);
}

void mfout_set_pen(int colour, int width) {
  MFOUT_STATE& m = mfout_state;
  const auto c = static_cast<std::uint8_t>(colour & 0xFF);
  // Repeated calls with the same pen write nothing, which lets callers set colour and width before
  // each line.
  if (m.has_pen && m.pen_colour == c && m.pen_width == width) return;
  const std::uint32_t rgb = rgb_of(c);
  // Cut to whole units: width 2 at scale 0.5 gives 1, and below that 0.
  const int w = static_cast<int>(width * m.width_scale);
  // The new pen takes the free one of two object slots and is selected
  // before the old one is deleted, so a pen is always selected.
  const int slot = m.pen_object == 0 ? 1 : 0;
  record(762, {0, w, 0, static_cast<int>(rgb & 0xFFFF), static_cast<int>(rgb >> 16)});
  record(301, {slot});
  if (m.pen_object >= 0) record(496, {m.pen_object});
  m.pen_object = slot;
  m.has_pen = true, m.pen_colour = c, m.pen_width = static_cast<std::uint8_t>(width);
}

// Width 0 is taken as 2; a pen of width 0 comes only from calling mfout_set_pen directly, as the
// frame does.
void mfout_set_width(int width) { mfout_set_pen(mfout_state.pen_colour, width ? width : 2); }
void mfout_set_colour(int colour) { mfout_set_pen(colour, mfout_state.has_pen ? mfout_state.pen_width : 2); }

void mfout_line(const VP2_MAP* window, double x0, double y0, double x1, double y1) {
  MFOUT_STATE& m = mfout_state;
  if (m.device_kind != 6) return;
  double c[4];
  if (!dl_clip_line(x0, y0, x1, y1, window->wx0, window->wy0, window->wx1, window->wy1, c)) return;
  std::int16_t ax, ay, bx, by;
  vp2_world_to_device(&m.map, c[0], c[1], &ax, &ay);
  vp2_world_to_device(&m.map, c[2], c[3], &bx, &by);
  // y from the picture's bottom
  ay = static_cast<std::int16_t>(m.height - (m.map.dy1 - ay));
  by = static_cast<std::int16_t>(m.height - (m.map.dy1 - by));
  // Lines that shrink to one device point are dropped.
  if (ax == bx && ay == by) return;
  // The position is written only when the line does not start where the last one ended, so a
  // connected outline needs one record per line. Both records take y before x.
  if (ax != m.last_end[0] || ay != m.last_end[1]) record(532, {ay, ax});
  record(531, {by, bx});
  m.last_end[0] = bx, m.last_end[1] = by;
}

void mfout_begin_records() {
  const MFOUT_STATE& m = mfout_state;
  record(259, {8});                      // SETMAPMODE: anisotropic
  record(523, {0, 0});                   // SETWINDOWORG
  record(524, {m.height, m.width});      // SETWINDOWEXT
}

void mfout_end_records(int frame) {
  MFOUT_STATE& m = mfout_state;
  if (frame) {
    const int w = m.width, h = m.height;
    mfout_set_pen(0, 0);  // one pixel wide
    // The far edges lie at w - 1 and h - 1, the last units inside the picture.
    record(532, {0, 0}), record(531, {h - 1, 0}), record(531, {h - 1, w - 1}), record(531, {0, w - 1}),
        record(531, {0, 0});
  }
  // No pen was ever made when pen_object is still -1.
  if (m.pen_object >= 0) record(496, {m.pen_object});
  m.pen_object = -1;
}

std::vector<std::uint8_t> mfout_metafile_bytes() {
  std::vector<std::uint8_t> b;
  std::vector<std::uint8_t> body = mfout_state.records;
  // The end record, of 3 words and function 0, goes into a copy, so mfout_state.records stays open
  // for more.
  put32(body, 3), put16(body, 0);
  std::uint32_t largest = 3;
  // Steps from record to record by their own sizes, which record() makes at least 3, so the loop
  // moves on each time.
  for (std::size_t at = 0; at + 6 <= body.size();) {
    const std::uint32_t size = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | static_cast<std::uint32_t>(body[at + 3]) << 24;
    largest = std::max(largest, size);
    at += static_cast<std::size_t>(size) * 2;
  }
  put16(b, 1), put16(b, 9), put16(b, 0x300);
  // Sizes are in 16-bit words: the header's 18 bytes are the 9 words stated above, and 100 bytes
  // of body give (18 + 100) / 2 = 59.
  put32(b, static_cast<std::uint32_t>((18 + body.size()) / 2));
  put16(b, 2), put32(b, largest), put16(b, 0);  // two object slots: the pens
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

int mfout_write_file(const int rect[4], const std::vector<std::uint8_t>& metafile, const char* path, int placeable) {
  if (metafile.empty() || !path) return 0;
  std::vector<std::uint8_t> out;
  if (placeable) {
    const int w = rect[2] - rect[0], h = rect[3] - rect[1];
    // Halves the coordinate, so 2970 becomes 1485; the wide product cannot overflow.
    const auto conv = [](int v) { return static_cast<int>(static_cast<long long>(v) * 1270 / 2540); };
    put32(out, 0x9AC6CDD7), put16(out, 0);
    put16(out, conv(rect[0])), put16(out, conv(rect[1])), put16(out, conv(rect[0] + w)), put16(out, conv(rect[1] + h));
    put16(out, 1270), put32(out, 0);
    int check = 0;
    // The checksum is the exclusive or of the ten 16-bit words before it, so those 20 bytes must
    // be complete first.
    for (std::size_t i = 0; i < 20; i += 2) check ^= out[i] | out[i + 1] << 8;
    put16(out, check);
  }
  out.insert(out.end(), metafile.begin(), metafile.end());
  return file_write_whole(path, out.data(), static_cast<std::int32_t>(out.size())) ==
                 static_cast<std::int32_t>(out.size())
             ? 1
             : 0;
}

int mfout_export_view(const char* path, const VIEW_REC* view, const double wmin[2], const double wmax[2],
                      const int dorigin[2], const int dcorner[2], int monochrome, int merge, int placeable, int frame) {
  MFOUT_STATE& m = mfout_state;
  // The merge options and the placeable and frame settings outlive the reset; records, lists and
  // pen start afresh for each export.
  const bool same_colour = m.same_colour, same_style = m.same_style, same_object = m.same_object;
  const bool keep_placeable = m.placeable, keep_frame = m.frame;
  m = MFOUT_STATE{};
  m.same_colour = same_colour, m.same_style = same_style, m.same_object = same_object;
  m.placeable = keep_placeable, m.frame = keep_frame;
  m.monochrome = monochrome != 0;
  VP2_MAP window{};
  window.wx0 = wmin[0], window.wy0 = wmin[1], window.wx1 = wmax[0], window.wy1 = wmax[1];
  const double ww = wmax[0] - wmin[0], wh = wmax[1] - wmin[1];
  bool valid = ww > 0 && wh > 0;
  for (int v : {dorigin[0], dorigin[1], dcorner[0], dcorner[1]}) valid = valid && std::abs(v) <= 32767;
  int x0 = dorigin[0], y0 = dorigin[1], x1 = dcorner[0], y1 = dcorner[1];
  // fit divides by the world sizes, so it runs only once they are known to be positive.
  if (valid) {
    fit(ww, wh, x0, y0, x1, y1);
    m.width = x1 - x0, m.height = y1 - y0;
    valid = m.width > 0 && m.height > 0;
  }
  if (!valid) {
    msg_show(13001, txt_load(5175), 0);
    return 0;
  }
  if (merge) {
    // Relative to the largest coordinate: a window reaching to 1000 gives 0.01 world units.
    m.tolerance = 0.00001 * std::max({std::fabs(wmin[0]), std::fabs(wmin[1]), std::fabs(wmax[0]), std::fabs(wmax[1])});
    m.going = 1;
    if (m.monochrome) m.current_colour = 0;
    if (mfout_seams.replay) mfout_seams.replay(view, &window, &mfout_collect_line, &colour_cb, &style_cb);
    // When going has been cleared during the replay, the export ends without writing a file.
    if (!m.going) return 0;
    mfout_merge();
  }
  // mfout_line ignores calls unless this is 6, so it must be set before the first line is drawn.
  m.device_kind = 6;
  m.map.dx0 = 0, m.map.dy0 = 0, m.map.dx1 = static_cast<std::int16_t>(m.width), m.map.dy1 = static_cast<std::int16_t>(m.height);
  vp2_set_world_window(&m.map, wmin[0], wmin[1], wmax[0], wmax[1]);
  // Needed before the first pen, whose width it scales: a longer side of 5940 doubles the widths,
  // one of 2970 keeps them.
  m.width_scale = std::max(m.width, m.height) / 2970.0;
  // Picks the single pen colour here, since out_colour_cb ignores colours in monochrome.
  if (m.monochrome) mfout_set_colour(0);
  if (merge) {
    // Output goes list by list, so merged lines do not keep the view's drawing order.
    for (auto* list : {&m.horizontal, &m.vertical, &m.oblique})
      for (const MFOUT_SEGMENT& s : *list) {
        if (s.state == 1) continue;
        out_colour_cb(s.colour);
        out_style_cb(s.style);
        mfout_line(&window, s.x0, s.y0, s.x1, s.y1);
      }
  } else {
    m.going = 1;
    if (mfout_seams.replay) mfout_seams.replay(view, &window, &mfout_line, &out_colour_cb, &out_style_cb);
    if (!m.going) return 0;
  }
  mfout_end_records(frame);
  m.device_kind = 0;
  const int rect[4] = {0, 0, m.width, m.height};
  return mfout_write_file(rect, mfout_metafile_bytes(), path, placeable);
}

// The layer comes from the outermost owner, not from the object itself; no object, or an owner
// with LAYER_NONE, gives 0. The owner chain must end in null.
void export_set_layer_of(const ENT_HEADER* object) {
  if (!object) {
    draw_export_state.layer = 0;
    return;
  }
  const ENT_HEADER* top = object;
  while (top->owner) top = top->owner;
  draw_export_state.layer = top->layer == LAYER_NONE ? 0 : top->layer;
}
