/*
 * Paints a colour button in layers: face, focus frame, swatch, then the number on top, so their
 * order matters. What it shows comes from the draw item and the public fields.
 */
#include "ui/dialogs/clridxbtn.h"

#include <cstring>

#include "core/text/numbers/numtext.h"
#include "render/palette/palette.h"

namespace {

// A dotted one-pixel frame, the focus rectangle.
void focus_frame(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t colour) {
  // Every second pixel is drawn; right and bottom are exclusive, so the far edges lie at right - 1
  // and bottom - 1.
  for (int x = r.left; x < r.right; x += 2) {
    s.fill_rect({x, r.top, x + 1, r.top + 1}, colour);
    s.fill_rect({x, r.bottom - 1, x + 1, r.bottom}, colour);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    s.fill_rect({r.left, y, r.left + 1, y + 1}, colour);
    s.fill_rect({r.right - 1, y, r.right, y + 1}, colour);
  }
}

plat::UiRect inset(const plat::UiRect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

void CClrIdxBtn::DrawItem(const plat::DrawItem* item) {
  if (!item || item->ctl_type != plat::ODT_BUTTON || !item->surface) return;
  plat::Surface2D& s = *item->surface;
  s.button_face(item->rect, (item->state & plat::ODS_SELECTED) != 0);
  int margin = 2;
  if (m_bFocusFrame) {
    if (item->state & plat::ODS_FOCUS) focus_frame(s, inset(item->rect, 3), 0);
    // The margin depends on m_bFocusFrame and not on the focus itself, so the swatch keeps its
    // size when the focus moves; the frame at inset 3 fits outside it.
    margin = 5;
  }
  if (m_nColorIndex != 242) {
    const plat::UiRect swatch = inset(item->rect, margin);
    s.sunken_edge(swatch);
    const plat::Brush brush = pal_get_brush(m_nColorIndex);
    s.fill_rect(inset(swatch, 1), brush.color);
    pal_release_pen(brush, m_nColorIndex);
  }
  if (m_bShowNumber) {
    char number[TEXT_NUMBER_SIZE];
    text_format_number(m_nColorIndex, 3, 0, 0, 0, 0, number);
    s.draw_text_centred(item->rect, number, static_cast<int>(std::strlen(number)),
                        pal_index_to_rgb_impl(pal_contrast_index(m_nColorIndex)));
  }
}
