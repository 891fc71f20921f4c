#include "render/displist/dl_soft.h"

#include "geom/kernel/vp2.h"
#include "render/displist/dl_replay.h"
#include "render/gl/gl_backend.h"
#include "render/palette/palette.h"
#include "render/views/decor.h"
#include "render/views/view_rec.h"

int view_picture_soft_draw(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                           int* out_height) {
  if (view < 0 || view >= VIEW_COUNT || width <= 0 || height <= 0) return 0;
  int w = width, h = height;
  image_fit_size(width, height, 2048, 2048, &w, &h);
  // The current view draws on 245, the others on 246.
  const int background = view == views_state.view_current_index ? 245 : 246;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                  static_cast<std::uint8_t>(background));
  // Codes from 240 up draw in the other view background, as the OpenGL
  // picture draws them: seen on this one, not palette entries of their own.
  DL_BITMAP bitmap{bytes.data(), w, h, background == 245 ? 246 : 245};
  VIEW_REC& v = views_state.view_array[view];
  // The view's window mapped onto the picture, fitted to its aspect as the
  // OpenGL picture fits it.
  VIEW_REC scratch{};
  scratch.proj = v.proj;
  scratch.flags = v.flags;
  VP2_MAP& m = scratch.proj.window;
  const double x0 = m.wx0, y0 = m.wy0, x1 = m.wx1, y1 = m.wy1;
  m.dx0 = 0, m.dy0 = 0;
  m.dx1 = static_cast<std::int16_t>(w - 1), m.dy1 = static_cast<std::int16_t>(h - 1);
  vp2_set_world_window(&m, x0, y0, x1, y1);
  grid_picture_draw(view, &scratch.proj, w, h, bytes.data());
  // A break or a broken list leaves the picture part drawn: none is given.
  if (!displist_draw_to_bitmap_projected(&bitmap, &scratch, &v.display_list)) return 0;
  rgb.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) rgb[i] = pal_rgb_of_index(bytes[i]);
  *out_width = w;
  *out_height = h;
  return 1;
}
