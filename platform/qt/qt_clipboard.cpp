/*
 * Turns the picture on the clipboard into a bitmap block in memory. clipboard_dib sizes one
 * zero-filled string, writes the header fields low byte first through dib_put, then copies the
 * rows, last one first, swapping red and blue.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace plat::qtui {

namespace {

void dib_put(unsigned char* at, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) at[k] = static_cast<unsigned char>(value >> (8 * k));
}

}  // namespace

std::string clipboard_dib() {
  // A picture beyond this side is no clipboard picture the program takes.
  constexpr int kLargestSide = 16384;
  constexpr std::size_t kHeader = 40;
  const QClipboard* board = QGuiApplication::clipboard();
  if (!board) return {};
  const QImage image = board->image().convertToFormat(QImage::Format_RGB888);
  const int w = image.width(), h = image.height();
  // Converting a missing picture gives a null image, so an empty clipboard ends here too. The side
  // limit also keeps the byte count within its 32-bit header field.
  if (image.isNull() || w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return {};
  // Rounds up to a multiple of 4: a width of 5 has 15 bytes of pixels and a row of 16. The spare
  // byte stays zero from the string's fill.
  const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  std::string dib(kHeader + row * static_cast<std::size_t>(h), '\0');
  auto* b = reinterpret_cast<unsigned char*>(dib.data());
  dib_put(b, kHeader, 4);
  dib_put(b + 4, static_cast<std::uint32_t>(w), 4);
  dib_put(b + 8, static_cast<std::uint32_t>(h), 4);  // positive: rows from the bottom
  dib_put(b + 12, 1, 2);
  dib_put(b + 14, 24, 2);
  dib_put(b + 20, static_cast<std::uint32_t>(row * static_cast<std::size_t>(h)), 4);
  for (int y = 0; y < h; ++y) {
    const uchar* source = image.constScanLine(h - 1 - y);
    unsigned char* target = b + kHeader + row * static_cast<std::size_t>(y);
    for (int x = 0; x < w; ++x) {
      target[3 * x] = source[3 * x + 2];      // blue
      target[3 * x + 1] = source[3 * x + 1];  // green
      target[3 * x + 2] = source[3 * x];      // red
    }
  }
  return dib;
}

}  // namespace plat::qtui
