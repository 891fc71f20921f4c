// A part of another surface as a surface of its own: what is drawn at (0, 0)
// lands at the part's top-left corner of the target, and nothing leaves the
// part. A window that draws a frame of its own round its contents draws the
// contents through it.
#pragma once

#include "platform/ui/ui.h"

namespace plat {

class OffsetSurface final : public Surface2D {
 public:
  // The target's clip becomes the part while this lives; none afterwards.
  OffsetSurface(Surface2D& target, const UiRect& part);
  ~OffsetSurface() override;
  OffsetSurface(const OffsetSurface&) = delete;
  OffsetSurface& operator=(const OffsetSurface&) = delete;

  int width() const override { return part_.right - part_.left; }
  int height() const override { return part_.bottom - part_.top; }
  void set_clip(const UiRect* rect) override;
  void fill_rect(const UiRect& rect, std::uint32_t color) override;
  void draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) override;
  void text_extent(const char* text, int length, int* cx, int* cy) override;
  void use_fixed_pitch_font() override { target_.use_fixed_pitch_font(); }
  void select_font(const LogFont& font) override { target_.select_font(font); }
  void select_default_font() override { target_.select_default_font(); }
  void font_metrics(int* ascent, int* descent) override { target_.font_metrics(ascent, descent); }
  void draw_text(int x, int y, const char* text, int length, std::uint32_t color) override;
  void invert_rect(const UiRect& rect) override;
  void button_face(const UiRect& rect, bool pushed) override;
  void sunken_edge(const UiRect& rect) override;
  void draw_line(int x0, int y0, int x1, int y1, std::uint32_t color, int width) override;
  void draw_text_centred(const UiRect& rect, const char* text, int length, std::uint32_t color) override;

 private:
  UiRect moved(const UiRect& r) const {
    return {r.left + part_.left, r.top + part_.top, r.right + part_.left, r.bottom + part_.top};
  }

  Surface2D& target_;
  UiRect part_;
};

}  // namespace plat
