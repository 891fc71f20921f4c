/*
 * Lets a caller draw on one rectangle of another surface as if it began at 0, 0: positions are
 * shifted by the part's top left corner before they are passed on, and each clip is cut to the
 * part. The target's clip is set on construction and reset with null on destruction, so the target
 * must still exist then.
 */
#include "platform/ui/offset_surface.h"

#include <algorithm>

namespace plat {

OffsetSurface::OffsetSurface(Surface2D& target, const UiRect& part) : target_(target), part_(part) {
  target_.set_clip(&part_);
}

OffsetSurface::~OffsetSurface() { target_.set_clip(nullptr); }

void OffsetSurface::set_clip(const UiRect* rect) {
  // Null lifts the caller's own clip but still holds drawing to the part.
  if (!rect) {
    target_.set_clip(&part_);
    return;
  }
  const UiRect r = moved(*rect);
  // With a part of 100, 50 to 300, 150, a clip of 150, 0 to 400, 40 moves to 250, 50 to 500, 90
  // and is cut to 250, 50 to 300, 90.
  UiRect inside{std::max(r.left, part_.left), std::max(r.top, part_.top), std::min(r.right, part_.right),
                std::min(r.bottom, part_.bottom)};
  // Nothing in common: an empty clip at the part's corner.
  if (inside.right < inside.left || inside.bottom < inside.top) inside = {part_.left, part_.top, part_.left, part_.top};
  target_.set_clip(&inside);
}

void OffsetSurface::fill_rect(const UiRect& rect, std::uint32_t color) { target_.fill_rect(moved(rect), color); }

void OffsetSurface::draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) {
  target_.draw_image(pixels, w, h, moved(dst), transparent);
}

void OffsetSurface::text_extent(const char* text, int length, int* cx, int* cy) {
  // An extent is a size, not a position, so nothing is shifted.
  target_.text_extent(text, length, cx, cy);
}

void OffsetSurface::draw_text(int x, int y, const char* text, int length, std::uint32_t color) {
  target_.draw_text(x + part_.left, y + part_.top, text, length, color);
}

void OffsetSurface::invert_rect(const UiRect& rect) { target_.invert_rect(moved(rect)); }

void OffsetSurface::button_face(const UiRect& rect, bool pushed) { target_.button_face(moved(rect), pushed); }

void OffsetSurface::sunken_edge(const UiRect& rect) { target_.sunken_edge(moved(rect)); }

void OffsetSurface::draw_line(int x0, int y0, int x1, int y1, std::uint32_t color, int width) {
  target_.draw_line(x0 + part_.left, y0 + part_.top, x1 + part_.left, y1 + part_.top, color, width);
}

void OffsetSurface::draw_text_centred(const UiRect& rect, const char* text, int length, std::uint32_t color) {
  target_.draw_text_centred(moved(rect), text, length, color);
}

}  // namespace plat
