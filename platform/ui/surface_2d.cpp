#include "platform/ui/ui.h"

namespace plat {

namespace {

// Top and left sides in one colour, bottom and right in another, one pixel wide.
void two_tone_frame(Surface2D& s, const UiRect& r, std::uint32_t top_left, std::uint32_t bottom_right) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, top_left);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, top_left);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

}  // namespace

void Surface2D::button_face(const UiRect& rect, bool pushed) {
  UiBackend& u = ui();
  const std::uint32_t face = u.system_color(COLOR_BTNFACE), shadow = u.system_color(COLOR_BTNSHADOW);
  const std::uint32_t dark = u.system_color(COLOR_3DDKSHADOW), light = u.system_color(COLOR_BTNHIGHLIGHT);
  fill_rect(rect, face);
  const UiRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  if (pushed) {
    two_tone_frame(*this, rect, dark, dark);
    two_tone_frame(*this, inner, shadow, shadow);
  } else {
    two_tone_frame(*this, rect, light, dark);
    two_tone_frame(*this, inner, face, shadow);
  }
}

void Surface2D::sunken_edge(const UiRect& rect) {
  two_tone_frame(*this, rect, ui().system_color(COLOR_BTNSHADOW), ui().system_color(COLOR_BTNHIGHLIGHT));
}

void Surface2D::draw_text_centred(const UiRect& rect, const char* text, int length, std::uint32_t color) {
  int cx = 0, cy = 0;
  text_extent(text, length, &cx, &cy);
  draw_text(rect.left + (rect.right - rect.left - cx) / 2, rect.top + (rect.bottom - rect.top - cy) / 2, text, length,
            color);
}

}  // namespace plat
