/*
 * Scales a picture held as one 32-bit value a pixel by weighting neighbouring source pixels. For
 * each target row and column, image_resample gets two source indices and a weight from
 * resample_at, mixes the upper and the lower pixel pair across, then mixes the two results down.
 * Its pixel reads have no bounds check of their own: they rely on the size test at the start and
 * on resample_at's clamping.
 */
#include "platform/image/resample.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace plat {

namespace {

// Where a target coordinate's centre falls in the source: the lower index and
// the weight of the upper one, clamped to the edge pixels.
struct SampleAt {
  int low, high;
  float weight;
};

// The half-pixel shifts line up centres rather than corners: shrinking 4 to 2 puts target 0 at
// 0.5, so pixels 0 and 1 count half each.
SampleAt resample_at(int target, int target_size, int source_size) {
  const float at = (static_cast<float>(target) + 0.5f) * static_cast<float>(source_size) /
                       static_cast<float>(target_size) -
                   0.5f;
  if (at <= 0) return {0, 0, 0};
  const int low = static_cast<int>(std::floor(at));
  // The last pixel has no upper neighbour: 2 enlarged to 4 puts target 3 at 1.25, which becomes
  // index 1 twice.
  if (low >= source_size - 1) return {source_size - 1, source_size - 1, 0};
  return {low, low + 1, at - static_cast<float>(low)};
}

std::uint32_t resample_blend(std::uint32_t a, std::uint32_t b, float w) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    const auto c = static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * w));
    out |= (c > 255 ? 255u : c) << shift;
  }
  return out;
}

}  // namespace

bool image_resample(const DecodedImage& in, int width, int height, DecodedImage& out) {
  // Cleared before the checks, so in and out must be different objects.
  out = DecodedImage{};
  if (width < 1 || height < 1 || in.width < 1 || in.height < 1 ||
      in.pixels.size() != static_cast<std::size_t>(in.width) * static_cast<std::size_t>(in.height))
    return false;
  out.width = width;
  out.height = height;
  out.bits = 24;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto px = [&in](int x, int y) {
    return in.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width) + static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < height; ++y) {
    const SampleAt sy = resample_at(y, height, in.height);
    for (int x = 0; x < width; ++x) {
      const SampleAt sx = resample_at(x, width, in.width);
      const std::uint32_t top = resample_blend(px(sx.low, sy.low), px(sx.high, sy.low), sx.weight);
      const std::uint32_t bottom = resample_blend(px(sx.low, sy.high), px(sx.high, sy.high), sx.weight);
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          resample_blend(top, bottom, sy.weight);
    }
  }
  return true;
}

}  // namespace plat
