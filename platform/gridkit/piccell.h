// The picture cell: a grid cell that shows a palette colour index (with its
// number), a line type sample, a 16 x 16 bitmap of the language resources, an
// RGB colour (with "r,g,b") or a colour pair (an outer colour around an inner
// one, with "inner,outer" or the fixed pair's name). It keeps state bits for
// its dialog; bit 0 hides the index number. What a click means is its
// dialog's. Texts are Windows-1251; colours 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gridkit/gridcell.h"

namespace gridkit {

// What the cell needs from the layers above; each slot says what happens
// while it is empty.
struct PicCellSeams {
  // The RGB colour of a palette index (0..255). Empty: black.
  std::uint32_t (*index_rgb)(int index);
  // The name of fixed colour pair 0..17. Empty: no name.
  std::string (*pair_name)(int pair);
  // A sample of a line type in the rectangle on the drawing's background.
  // Empty: the cell stays white.
  void (*line_sample)(plat::Surface2D& surface, const plat::UiRect& rect, int line_type);
};
extern PicCellSeams pic_cell_seams;

// The colours and text of a colour pair code: 0..57599 inner index code mod
// 240 and outer index code / 240, shown "inner,outer"; 57601 and up (a
// negative code counts as 57601) fixed pair (code - 57601) mod 18, outer 16
// + 12 i and inner 24 + 12 i, shown by its name; 57600 names no pair (pair
// -1, both white, no text).
struct ColourPair {
  int inner = 0, outer = 0;
  int fixed = -1;  // the fixed pair, -1 for a coded one
};
ColourPair colour_pair_of_code(std::int32_t code);
// Black text on a light colour, white on a dark one: (0.67 r + 0.22 g +
// 0.11 b) / 255 above 0.67 is light.
bool text_black_on(std::uint32_t rgb);

class CGridCellPic : public CGridCell {
 public:
  enum : int { ModeIndex = 0, ModeLineType = 1, ModeBitmap = 2, ModeRgb = 3, ModePair = 4 };
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  void SetMode(int mode, std::uint32_t state_mask) { mode_ = mode, state_mask_ = state_mask; }
  int GetMode() const { return mode_; }
  void SetStateBit(int n) { state_mask_ |= bit(n); }
  void ClearStateBit(int n) { state_mask_ &= ~bit(n); }
  bool TestStateBit(int n) const { return (state_mask_ & bit(n)) != 0; }
  // The bitmap of that number from the language resources (a PNG named
  // "#<id>"); false, the old bitmap kept, when there is none or it does not
  // decode.
  bool SetBitmap(int resource_id);
  void FreeBitmap() { bitmap_ = {}; }
  bool HasBitmap() const { return bitmap_.width > 0; }

  // The dialog writes these directly.
  std::uint8_t m_nColorIndex = 0;
  std::uint32_t m_nColor = 0;  // mode 3: the colour; mode 4: the pair code
  std::int16_t m_nLineType = 0;

  // The text the cell writes over its colour (empty: none).
  std::string ShownText() const;
  const plat::UiRect& LastRect() const { return rect_; }

  void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) override;
  void GetCellExtent(int* cx, int* cy) const override;
  bool Edit(int, int, const plat::UiRect&, GridPoint, unsigned, unsigned) override { return false; }
  void OnClick(GridPoint point) override;

 private:
  static std::uint32_t bit(int n) { return n >= 0 && n < 32 ? 1u << n : 0u; }
  struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  };
  int mode_ = ModeIndex;
  std::uint32_t state_mask_ = 0;
  Bitmap bitmap_;
  plat::UiRect rect_{};
};

}  // namespace gridkit
