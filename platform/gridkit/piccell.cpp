/*
 * Paints a cell that stands for one of several kinds of value and works out the colours and text
 * that go with it. Draw lets the plain cell paint first, then covers it by mode, mostly with an
 * outer fill, an inner fill one pixel smaller on each side, and ShownText centred on top. Colours
 * and names from other layers come through pic_cell_seams. Draw also keeps its rectangle, which
 * OnClick later tests points against.
 */
#include "platform/gridkit/piccell.h"

#include <algorithm>
#include <cstdio>

#include "platform/gridkit/gridctrl.h"
#include "platform/image/image_read.h"
#include "platform/ui/dlg_template.h"

namespace gridkit {

// Zero-initialised as a namespace-scope object, so every slot is null until a layer above fills
// it.
PicCellSeams pic_cell_seams;

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF, kBlack = 0;
constexpr std::int32_t kFirstFixed = 57601;
constexpr int kBitmapSide = 16;

std::uint32_t index_rgb(int index) { return pic_cell_seams.index_rgb ? pic_cell_seams.index_rgb(index) : kBlack; }

plat::UiRect inner_of(const plat::UiRect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

void centred(plat::Surface2D& s, const plat::UiRect& r, const std::string& text, std::uint32_t colour) {
  if (text.empty()) return;
  s.set_clip(&r);
  s.draw_text_centred(r, text.c_str(), static_cast<int>(text.size()), colour);
  s.set_clip(nullptr);
}

}  // namespace

ColourPair colour_pair_of_code(std::int32_t code) {
  // A negative code becomes the first fixed pair, so the division below only sees codes from 0:
  // 4805 gives inner 5 and outer 20.
  if (code < 0) code = kFirstFixed;
  ColourPair p;
  if (code < 57600) {
    p.inner = code % 240, p.outer = code / 240;
  } else if (code >= kFirstFixed) {
    // 57620 is 19 past the first fixed code and wraps to pair 1, with outer 28 and inner 36; the
    // last pair, 17, reaches 220 and 228, still within the palette.
    p.fixed = (code - kFirstFixed) % 18;
    p.outer = 16 + 12 * p.fixed, p.inner = 24 + 12 * p.fixed;
  } else {
    p.inner = p.outer = -1;
  }
  return p;
}

bool text_black_on(std::uint32_t rgb) {
  // Red is the low byte. The weights add up to 1, so the result runs from 0 to 1: yellow
  // (0x0000FFFF) gives 0.89 and black text, pure green 0.22 and white text.
  const double r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (0.67 * r + 0.22 * g + 0.11 * b) / 255.0 > 0.67;
}

const GridCellClass& CGridCellPic::Class() {
  static const GridCellClass cls{"CGridCellPic", []() -> CGridCellBase* { return new CGridCellPic; }};
  return cls;
}

bool CGridCellPic::SetBitmap(int resource_id) {
  std::string png;
  plat::DecodedImage image;
  const std::string name = "#" + std::to_string(resource_id);
  if (!plat::tmpl_find_picture(name.c_str(), 2, png) ||
      !plat::image_decode(plat::IMAGE_PNG, png.data(), png.size(), image) || image.width <= 0)
    return false;
  bitmap_ = {image.width, image.height, std::move(image.pixels)};
  return true;
}

std::string CGridCellPic::ShownText() const {
  char text[32] = "";
  switch (mode_) {
    case ModeIndex:
      // With bit 0 set the buffer stays empty, as it was set up; the other modes ignore the bit.
      if (!TestStateBit(0)) std::snprintf(text, sizeof text, "%d", m_nColorIndex);
      return text;
    case ModeRgb:
      std::snprintf(text, sizeof text, "%u,%u,%u", m_nColor & 0xFF, (m_nColor >> 8) & 0xFF, (m_nColor >> 16) & 0xFF);
      return text;
    case ModePair: {
      const ColourPair p = colour_pair_of_code(static_cast<std::int32_t>(m_nColor));
      if (p.fixed >= 0) return pic_cell_seams.pair_name ? pic_cell_seams.pair_name(p.fixed) : std::string();
      if (p.inner < 0) return {};
      std::snprintf(text, sizeof text, "%d,%d", p.inner, p.outer);
      return text;
    }
    default: return {};
  }
}

void CGridCellPic::Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) {
  CGridCell::Draw(surface, row, col, rect);
  rect_ = rect;
  const plat::UiRect inner = inner_of(rect);
  switch (mode_) {
    case ModeIndex: {
      const std::uint32_t rgb = index_rgb(m_nColorIndex);
      surface.fill_rect(rect, kWhite);
      surface.fill_rect(inner, rgb);
      centred(surface, inner, ShownText(), text_black_on(rgb) ? kBlack : kWhite);
      break;
    }
    case ModeLineType:
      surface.fill_rect(rect, kWhite);
      if (pic_cell_seams.line_sample) pic_cell_seams.line_sample(surface, inner, m_nLineType);
      break;
    case ModeBitmap:
      surface.fill_rect(rect, kWhite);
      if (HasBitmap()) {
        // The smallest of picture, 16 and room wins: a 32 x 32 picture in an inner rectangle 20
        // wide and 12 high gives a 16 x 12 part.
        const int w = std::min({bitmap_.width, kBitmapSide, static_cast<int>(inner.right - inner.left)});
        const int h = std::min({bitmap_.height, kBitmapSide, static_cast<int>(inner.bottom - inner.top)});
        // The picture's top left part at the inner rectangle's top left, unscaled.
        std::vector<std::uint32_t> part(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            part[static_cast<std::size_t>(y) * w + x] = bitmap_.pixels[static_cast<std::size_t>(y) * bitmap_.width + x];
        if (w > 0 && h > 0) surface.draw_image(part.data(), w, h, {inner.left, inner.top, inner.left + w, inner.top + h}, -1);
      }
      break;
    case ModeRgb:
      surface.fill_rect(rect, kWhite);
      surface.fill_rect(inner, m_nColor & 0x00FFFFFF);
      centred(surface, inner, ShownText(), text_black_on(m_nColor) ? kBlack : kWhite);
      break;
    case ModePair: {
      const ColourPair p = colour_pair_of_code(static_cast<std::int32_t>(m_nColor));
      // Code 57600 gives -1 for both indices, which must not reach index_rgb; white stands in, and
      // ShownText gives no text.
      const std::uint32_t outer = p.outer < 0 ? kWhite : index_rgb(p.outer);
      surface.fill_rect(rect, outer);
      surface.fill_rect(inner, p.inner < 0 ? kWhite : index_rgb(p.inner));
      centred(surface, inner, ShownText(), outer);
      break;
    }
    default: break;
  }
}

void CGridCellPic::GetCellExtent(int* cx, int* cy) const {
  // Room for a box as the check cell has.
  CGridCell::GetCellExtent(cx, cy);
  *cx += CGridCellCheck::kBoxSide + 3;
  *cy = std::max(*cy, CGridCellCheck::kBoxSide + 4);
}

void CGridCellPic::OnClick(GridPoint point) {
  if (!grid_) return;
  const int side = CGridCellCheck::kBoxSide;
  // The box is placed from the last drawn rectangle, so before the first Draw it lies near the
  // origin. A click inside only asks for a repaint; the cell's own members do not change.
  const plat::UiRect box{rect_.left + 3, rect_.top + 3, rect_.left + 3 + side, rect_.top + 3 + side};
  if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom) grid_->Invalidate();
}

}  // namespace gridkit
