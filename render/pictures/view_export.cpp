/*
 * Draws a view record into an in-memory picture and writes that picture to disk.
 * view_picture_export works on a copy of the record, refits the copy's window to the asked pixel
 * size, hands it to one renderer, then converts the depth, frames and saves, in that order. An
 * OpenGL attempt that cannot draw falls back to replaying the display list in 256 colours. The
 * OpenGL path borrows shared state, the live view's projection and the replay's progress hook, and
 * puts both back before it returns.
 */
#include "render/pictures/view_export.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/lang_text.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/vp2.h"
#include "platform/files/winerr.h"
#include "platform/image/picture.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "render/displist/dl_replay.h"
#include "render/palette/palette.h"
#include "render/views/view_gl.h"

PICTURE_EXPORT_SEAMS picture_export_seams;

namespace {

int failed() {
  msg_show(MSG_PICTURE_FAILED, nullptr, 0);
  return 0;
}

// The progress level a renderer runs in, over the bytes of the view's list
// (what the replay reports as it reads).
class RenderProgress {
 public:
  // The range is at least 1, so an empty display list does not open a level of zero length.
  explicit RenderProgress(const VIEW_REC* view) {
    if (geo_progress.begin)
      level_ = geo_progress.begin(txt_load(TXT_PICTURE_PROGRESS), std::max<std::int32_t>(view->display_list.total, 1),
                                  nullptr);
  }
  ~RenderProgress() {
    if (geo_progress.end && level_ >= 0) geo_progress.end(level_, 0);
  }
  // A copy would end the same progress level a second time from its destructor.
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;
  int level() const { return level_; }

 private:
  int level_ = -1;
};

// The level the OpenGL renderer's replay reports into while it draws.
int g_gl_level = -1;

std::vector<std::uint32_t> program_palette() {
  std::vector<std::uint32_t> colours(256);
  for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = pal_rgb_of_index(i);
  return colours;
}

// The view's display list replayed into an 8-bit picture: two colours (the
// lines 1 on 0) or the program's palette on the background.
bool draw_lines(VIEW_REC* view, const VIEW_REC* source, int two_colours, int background, plat::Picture* out) {
  const int w = out->width(), h = out->height();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                  static_cast<std::uint8_t>(background));
  // The last value is 245 unless that is the background itself, then 246, so it differs from the
  // background in both cases.
  DL_BITMAP bitmap{bytes.data(), w, h, background == 245 ? 246 : 245};
  // The projection comes from view, the refitted copy, while the stream replayed is the one in
  // source, the caller's record.
  if (!displist_draw_to_bitmap_projected(&bitmap, view, const_cast<BSTREAM*>(&source->display_list))) return false;
  if (two_colours) {
    // Pixel value 0 takes program colour 15 and value 1 program colour 0; in this mode the
    // background index only separates drawn from undrawn bytes.
    const std::uint32_t palette[2] = {pal_rgb_of_index(15), pal_rgb_of_index(0)};
    out->set_palette(palette, 2);
  } else {
    const std::vector<std::uint32_t> palette = program_palette();
    out->set_palette(palette.data(), 256);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t b = bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      out->set_pixel(x, y, two_colours ? (b == background ? 0u : 1u) : b);
    }
  return true;
}

// The view drawn through the OpenGL back end with the copy's projection; 2
// when OpenGL is not there.
int draw_gl(const VIEW_REC* copy, int view_number, int width, int height, plat::Picture* out) {
  if (view_number < 0 || view_number >= VIEW_COUNT || !view_gl_install_backend()) return 2;
  VIEW_REC& shown = views_state.view_array[view_number];
  // The renderer is given a view number, not a record, so the copy's projection is lent to the
  // live view and restored below, also when drawing fails.
  const VIEW_PROJ saved = shown.proj;
  shown.proj = copy->proj;
  std::vector<std::uint32_t> rgb;
  int w = 0, h = 0;
  const RenderProgress progress(copy);
  const plat::CursorHandle cursor = plat::ui().set_cursor(plat::ui().wait_cursor());
  // The replay's steps go to this renderer's level, through its own hook.
  void (*const replay_step)(std::int32_t) = dl_replay_seams.progress_step;
  // The level travels in a global because the hook is a plain function pointer, and a lambda with
  // captures cannot convert to one.
  g_gl_level = progress.level();
  if (replay_step) dl_replay_seams.progress_step = [](std::int32_t bytes) { picture_progress_step(g_gl_level, nullptr, bytes); };
  const int ok = view_picture_gl(view_number, width, height, rgb, &w, &h);
  dl_replay_seams.progress_step = replay_step;
  g_gl_level = -1;
  plat::ui().set_cursor(cursor);
  shown.proj = saved;
  // 2 sends the caller to the display list, while a picture that cannot be created, just below,
  // gives 0 and ends the export.
  if (!ok) return 2;
  if (!out->create(w, h, 24)) return 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out->set_pixel(x, y, rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
  return 1;
}

}  // namespace

void picture_progress_step(int level, const plat::Picture*, std::int32_t step) {
  if (geo_progress.step && level >= 0) geo_progress.step(level, step);
}

void picture_frame(plat::Picture* picture, int width, int colour) {
  if (!width || picture->empty()) return;
  // An 800 by 600 picture allows 150, so a width of 200 is cut to 150; with a side under 4 pixels
  // the limit is 0 and nothing is painted.
  const int limit = std::min(picture->width(), picture->height()) / 4;
  const int n = std::min(std::abs(width), limit);
  const int index = width < 0 ? plat::rand15() % 240 : colour;
  const std::uint32_t rgb = pal_rgb_of_index(index);
  const int w = picture->width(), h = picture->height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < n || y < n || x >= w - n || y >= h - n) picture->set_colour(x, y, rgb);
}

int view_picture_export(int format, int kind, const VIEW_REC* view, int view_number, int width, int height,
                        int background, int fit, int quality, int flags, int frame_width, int frame_colour,
                        const char* file) {
  plat::PictureFormat saver;
  switch (format) {
    case PICTURE_FORMAT_BMP: saver = plat::PictureFormat::Bmp; break;
    case PICTURE_FORMAT_TGA: saver = plat::PictureFormat::Tga; break;
    case PICTURE_FORMAT_JPEG: saver = plat::PictureFormat::Jpeg; break;
    case PICTURE_FORMAT_GIF: saver = plat::PictureFormat::Gif; break;
    // An unknown format returns 0 without the message that the other failures show.
    default: return 0;
  }
  if (!view || !file || width <= 0 || height <= 0) return failed();
  VIEW_REC copy = *view;
  VP2_MAP& m = copy.proj.window;
  // The device limits are inclusive and 16-bit: a width of 800 gives 0 to 799, and larger sizes
  // stop at 32766.
  vp2_set_device_rect(&m, 0, 0, static_cast<std::int16_t>(std::min(width - 1, 32766)),
                      static_cast<std::int16_t>(std::min(height - 1, 32766)));
  if (fit && copy.box_2d[0] != VIEW_BOX2D_EMPTY) {
    double x0 = copy.box_2d[0], y0 = copy.box_2d[1], x1 = copy.box_2d[2], y1 = copy.box_2d[3];
    if (copy.proj.kind != 1) {
      // Half a percent of margin on each side: a box 200 wide grows by 1 left and right.
      const double dx = (x1 - x0) * 0.005, dy = (y1 - y0) * 0.005;
      x0 -= dx, x1 += dx, y0 -= dy, y1 += dy;
      // A box without extent would make an empty window, so 5 to 5 becomes -5 to 15.
      if (!(x1 > x0)) x0 -= 10, x1 += 10;
      if (!(y1 > y0)) y0 -= 10, y1 += 10;
    }
    vp2_set_world_window(&m, x0, y0, x1, y1);
  } else {
    vp2_set_world_window(&m, m.wx0, m.wy0, m.wx1, m.wy1);
  }
  plat::Picture picture;
  if (kind == PICTURE_KIND_GL) {
    const int r = draw_gl(&copy, view_number, width, height, &picture);
    if (r == 0) return failed();
    if (r == 2) kind = PICTURE_KIND_COLOUR;
  }
  if (kind == PICTURE_KIND_MONO || kind == PICTURE_KIND_COLOUR) {
    const RenderProgress progress(view);
    if (!picture.create(width, height, 8) ||
        !draw_lines(&copy, view, kind == PICTURE_KIND_MONO, background, &picture))
      return failed();
  } else if (kind == PICTURE_KIND_SCENE) {
    if (!picture_export_seams.scene_render || !picture.create(width, height, 24)) return failed();
    const RenderProgress progress(view);
    int w = width, h = height;
    const std::uint32_t back = pal_rgb_of_index(background);
    // Bits 0 and 1 of flags become the two switches, so flags 2 passes 0 and 1. w and h go in as
    // the asked size and hold the smaller one after a negative answer.
    int r = picture_export_seams.scene_render(&copy, &picture, back, flags & 1, (flags >> 1) & 1, &w, &h);
    if (r < 0) {
      if (!picture.create(w, h, 24)) return failed();
      r = picture_export_seams.scene_render(&copy, &picture, back, flags & 1, (flags >> 1) & 1, &w, &h);
      char size[64];
      std::snprintf(size, sizeof size, "%d x %d", w, h);
      msg_show(MSG_PICTURE_SMALLER, size, 1);
    }
    if (r == 0) return failed();
  } else if (kind != PICTURE_KIND_GL) {
    // An OpenGL picture that was drawn passes by these branches; what arrives here is an unknown
    // kind.
    return failed();
  }
  if (saver == plat::PictureFormat::Jpeg && picture.bits() == 8 && !picture.increase_to_24()) return failed();
  if (saver == plat::PictureFormat::Gif && picture.bits() == 24) {
    const std::vector<std::uint32_t> palette = program_palette();
    if (!picture.decrease_to_8(palette.data(), 256)) return failed();
  }
  // Framed after the depth change, so the reduction to the palette for GIF does not touch the
  // frame's colour.
  picture_frame(&picture, frame_width, frame_colour);
  picture.set_quality(std::min(quality, 100));
  // A nonzero result is an errno value; its Windows equivalent is added to 200, so error 5 shows
  // message 205.
  if (const int error = picture.save(file, saver)) {
    if (app_seams.msg_compose_by_type)
      app_seams.msg_compose_by_type(200 + static_cast<int>(plat::win_error_from_errno(error)), file);
    else
      msg_show(200 + static_cast<int>(plat::win_error_from_errno(error)), file, 0);
    return 0;
  }
  return 1;
}
