// Slot 24: a view rendered offscreen into a pbuffer of the process format (or,
// with pbuffers off, one no larger than the display) and read back.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "render/gl/gl_backend.h"
#include "render/gl/gl_settings.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"

namespace {

// Rows come out bottom up, blue first, each padded to a multiple of four bytes, so `out` must hold
// ((width * 3 + 3) & ~3) * height bytes: a width of 5 takes 16 bytes a row.
void read_picture(int width, int height, std::uint8_t* out) {
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGR_EXT, GL_UNSIGNED_BYTE, out);
  glFlush();
  glFinish();
}

// Steps shared by both paths: the context draws into `surface`, windowless.
int render_into(GL_CTX* ctx, plat::GlSurface surface, void* view, int width, int height, std::uint32_t colour,
                int by_index, int index, std::uint8_t* pixels, std::uint8_t* mask) {
  // The surface's own size is asked for because it need not equal the picture's; ph is what turns
  // the bottom rows, where glReadPixels starts, into a rectangle measured from the top.
  int pw = 0, ph = 0;
  plat::gl_provider().surface_size(surface, pw, ph);
  // The context may belong to an open view, so what is replaced here is kept and put back at the
  // end, also when it cannot be made current.
  const plat::GlSurface old_surface = ctx->surface;
  void* const old_window = ctx->window;
  int old_rect[4];
  std::copy(ctx->rect, ctx->rect + 4, old_rect);
  ctx->surface = surface;
  ctx->window = nullptr;
  ctx->rect[0] = ctx->rect[1] = 0;
  ctx->rect[2] = pw;
  ctx->rect[3] = ph;
  int ok = dop_make_current(ctx);
  if (ok) {
    // The drawing rectangle, y downwards from the top of the pbuffer.
    const int rect[4] = {0, ph - height, width, ph};
    // Palette entry 0 is lent to the clear as the background and put back at once, so the scene is
    // drawn with the real entry. Its old value must be read before it is overwritten.
    const std::uint32_t background = by_index ? pal_rgb_of_index(index) : colour;
    const std::uint32_t keep = pal_rgb_of_index(0);
    pal_set_entry(0, background);
    dop_clear(0, static_cast<std::uint8_t>(by_index), rect);
    pal_set_entry(0, keep);
    glDrawBuffer(GL_BACK);
    if (render_hooks.picture_projection) {
      // The corners are inclusive: a picture of 640 x 480 passes 0, 0, 639, 479.
      const int view_rect[4] = {0, 0, width - 1, height - 1};
      render_hooks.picture_projection(view, view_rect, by_index, index);
    }
    if (render_hooks.picture_draw_scene) render_hooks.picture_draw_scene(view);
    read_picture(width, height, pixels);
    // Blue is the high byte of the colour. Below 129 it becomes 255, otherwise 0, so it moves by
    // at least 127: 128 goes to 255 and 200 to 0.
    if (mask) {
      // The same scene over a background that differs in blue.
      pal_set_entry(0, (background & 0x00FFFF) | (pal_blue(background) < 129 ? 0xFF0000u : 0u));
      dop_fill_background(0, nullptr);
      pal_set_entry(0, keep);
      read_picture(width, height, mask);
    }
  }
  // The callers destroy the surface right after this returns, so the context has to let go of it
  // first.
  plat::gl_provider().make_current(nullptr, nullptr);
  gl_state.gl_current_ctx = nullptr;
  ctx->surface = old_surface;
  ctx->window = old_window;
  std::copy(old_rect, old_rect + 4, ctx->rect);
  return ok;
}

}  // namespace

// One factor serves both sides, so the proportions hold, and a picture is never enlarged. For 4000
// x 3000 within 2048 x 2048 the factor is min(0.512, 0.683), which gives 2048 x 1536.
void image_fit_size(int width, int height, int max_width, int max_height, int* out_width, int* out_height) {
  *out_width = width;
  *out_height = height;
  if (width <= max_width && height <= max_height) return;
  if (width <= 0 || height <= 0) return;
  const double k = std::min(static_cast<double>(max_width) / width, static_cast<double>(max_height) / height);
  *out_width = std::max(1, static_cast<int>(std::lround(width * k)));
  *out_height = std::max(1, static_cast<int>(std::lround(height * k)));
}

// The limit is on the area, so each side shrinks by the square root of the ratio: 2000 x 1000 with
// a limit of 500000 has a factor of 0.5 and becomes 1000 x 500.
void image_scale_size(int width, int height, int max_pixels, int* out_width, int* out_height) {
  *out_width = width;
  *out_height = height;
  // A limit of 0 means no limit of its own: width x height.
  if (max_pixels <= 0 || static_cast<long long>(width) * height <= max_pixels) return;
  const double k = std::sqrt(static_cast<double>(max_pixels) / (static_cast<double>(width) * height));
  int w = std::max(1, static_cast<int>(std::lround(width * k)));
  int h = std::max(1, static_cast<int>(std::lround(height * k)));
  // Rounding up can overshoot the limit. For 3 x 3 with a limit of 7 both sides round back to 3,
  // and one step down gives 3 x 2.
  while (static_cast<long long>(w) * h > max_pixels) {
    if (w > h)
      --w;
    else
      --h;
  }
  *out_width = w;
  *out_height = h;
}

// Status is 0 when drawn, 3 when the size is over the limits and 1 for other failures. The three
// maximum values are written only with status 3.
int pic_render_pbuffer(void* view, int width, int height, std::uint32_t colour, int by_index, int index,
                       std::uint8_t* pixels, std::uint8_t* mask, int* max_width, int* max_height, int* max_pixels,
                       int* status) {
  *status = 1;
  // The first existing context is borrowed; a temporary one is made only when the list is empty,
  // and `done` releases just that one on each way out.
  GL_CTX* ctx = gl_state.gl_ctx_list.empty() ? nullptr : gl_state.gl_ctx_list.front();
  GL_CTX* made = nullptr;
  if (!ctx) ctx = made = dop_context_create(nullptr, 0);
  auto done = [&](int answer) {
    if (made) dop_context_release(nullptr, made);
    return answer;
  };
  if (!ctx) return done(0);
  plat::GlPbufferLimits limits;
  if (!plat::gl_provider().pbuffer_limits(gl_state.pf_number, limits)) return done(0);
  if (gl_state.pic_limit_override.max_width) limits = gl_state.pic_limit_override;
  // Without a pixel limit the two side limits give it, in 64 bits so that the product cannot
  // overflow.
  const long long pixels_limit =
      limits.max_pixels > 0 ? limits.max_pixels : static_cast<long long>(limits.max_width) * limits.max_height;
  if (width > limits.max_width || height > limits.max_height ||
      static_cast<long long>(width) * height > pixels_limit) {
    *status = 3;
    *max_width = limits.max_width;
    *max_height = limits.max_height;
    *max_pixels = static_cast<int>(std::min<long long>(pixels_limit, 0x7FFFFFFF));
    return done(0);
  }
  const plat::GlSurface pbuffer = plat::gl_provider().create_pbuffer(gl_state.pf_number, width, height);
  if (!pbuffer) return done(0);
  const int ok = render_into(ctx, pbuffer, view, width, height, colour, by_index, index, pixels, mask);
  plat::gl_provider().destroy_surface(pbuffer);
  if (ok) *status = 0;
  return done(ok);
}

// Unlike the pbuffer path, this one makes a context of its own each time and releases it after the
// surface.
int pic_render_window(void* view, int width, int height, std::uint32_t colour, int by_index, int index,
                      std::uint8_t* pixels, std::uint8_t* mask) {
  int sw = 0, sh = 0;
  plat::gl_provider().display_size(sw, sh);
  if (width > sw || height > sh || width <= 0 || height <= 0) return 0;
  GL_CTX* ctx = dop_context_create(nullptr, 0);
  if (!ctx) return 0;
  int ok = 0;
  if (const plat::GlSurface surface =
          plat::gl_provider().create_window_surface(nullptr, gl_state.pf_number, width, height)) {
    ok = render_into(ctx, surface, view, width, height, colour, by_index, index, pixels, mask);
    plat::gl_provider().destroy_surface(surface);
  }
  dop_context_release(nullptr, ctx);
  return ok;
}

// The size may shrink on the way, so the caller must read the rows by the reported width and
// height, which are written only on success.
int dop_render_picture(PIC_REQUEST* r) {
  int w = r->width, h = r->height;
  if (w > 2048 || h > 2048) image_fit_size(w, h, 2048, 2048, &w, &h);
  auto report = [&](int answer) {
    if (r->out_width) *r->out_width = w;
    if (r->out_height) *r->out_height = h;
    return answer;
  };
  int sw = 0, sh = 0;
  plat::gl_provider().display_size(sw, sh);
  if (!(gl_state.gl_settings.b[5] & GLS_NO_PBUFFER)) {
    int mw = 0, mh = 0, mp = 0, status = 0;
    if (pic_render_pbuffer(r->view, w, h, r->background, r->by_index, r->index, r->pixels, r->mask, &mw, &mh, &mp,
                           &status))
      return report(1);
    // A second try is worth it only where a pbuffer can exceed the display in some direction;
    // otherwise the window path below reaches as far. Sides are fitted first, then the area.
    if (status == 3 && (mw > sw || mh > sh)) {
      image_fit_size(w, h, mw, mh, &w, &h);
      image_scale_size(w, h, mp, &w, &h);
      if (pic_render_pbuffer(r->view, w, h, r->background, r->by_index, r->index, r->pixels, r->mask, &mw, &mh, &mp,
                             &status))
        return report(1);
    }
  }
  image_fit_size(w, h, sw, sh, &w, &h);
  if (pic_render_window(r->view, w, h, r->background, r->by_index, r->index, r->pixels, r->mask)) return report(1);
  return 0;
}
