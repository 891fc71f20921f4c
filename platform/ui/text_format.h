// Text drawn into a rectangle by the Windows DrawText format bits that the
// program's cells and items carry: alignment, lines, word breaks, the '&'
// prefix and the ellipsis. Measured and drawn in the surface's font.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/ui.h"

namespace plat {

enum : unsigned {
  DTF_LEFT = 0x0,
  DTF_CENTER = 0x1,
  DTF_RIGHT = 0x2,
  DTF_VCENTER = 0x4,        // single lines only
  DTF_BOTTOM = 0x8,         // single lines only
  DTF_WORDBREAK = 0x10,     // lines broken between words to fit the width
  DTF_SINGLELINE = 0x20,    // line ends do not break
  DTF_NOPREFIX = 0x800,     // '&' shown as it stands
  DTF_END_ELLIPSIS = 0x8000,  // a line too long ends in "..."
};

// Draws text (Windows-1251) inside rect by the format bits, on a transparent
// background. Without DTF_NOPREFIX a '&' is left out ("&&" shows one). The
// caller clips: lines may reach past the rectangle.
void draw_text_formatted(Surface2D& surface, const UiRect& rect, std::string_view text, unsigned format,
                         std::uint32_t colour);

}  // namespace plat
