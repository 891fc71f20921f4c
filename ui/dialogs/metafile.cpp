/*
 * Takes a Windows metafile from memory, with or without a placeable header in front, and plays it
 * onto a surface. Loading checks and copies the picture, PlacedRect fits it into a rectangle by
 * the placeable header's proportions, and Draw lends the copy to the shared wmf_state for one
 * play. After a failed load the object is empty and Draw does nothing.
 */
#include "ui/dialogs/metafile.h"

#include <cstring>
#include <utility>

#include "render/pictures/wmf.h"

namespace {

constexpr std::uint32_t kMfPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kMfPlaceableSize = 22, kMfHeaderSize = 18;

// Built byte by byte, low byte first, so the data needs no alignment.
std::uint16_t mf_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t mf_s16(const std::uint8_t* p) { return static_cast<std::int16_t>(mf_u16(p)); }
std::uint32_t mf_u32(const std::uint8_t* p) { return mf_u16(p) | std::uint32_t{mf_u16(p + 2)} << 16; }

}  // namespace

bool CMetaFile::LoadWmfBits(const std::uint8_t* bytes, std::size_t count) {
  std::memset(placeable_header_, 0, sizeof placeable_header_);
  bits_.clear();
  if (!bytes || count < 4) return false;
  std::size_t at = 0;
  std::uint8_t placeable[kMfPlaceableSize] = {};
  if (mf_u32(bytes) == kMfPlaceableKey) {
    if (count < kMfPlaceableSize) return false;
    std::memcpy(placeable, bytes, kMfPlaceableSize);
    at = kMfPlaceableSize;
  }
  const std::size_t have = count - at;
  if (have < kMfHeaderSize) return false;
  const std::uint8_t* header = bytes + at;
  const int type = mf_u16(header), header_words = mf_u16(header + 2);
  // The size word counts 16-bit words; it must cover the header and stay
  // within the bytes given.
  const std::uint64_t size = std::uint64_t{mf_u32(header + 6)} * 2;
  if ((type != 1 && type != 2) || header_words != kMfHeaderSize / 2 || size < kMfHeaderSize || size > have)
    return false;
  // Bytes after the stated size are dropped. The placeable header is stored only now, so a refused
  // load leaves it zeroed.
  bits_.assign(header, header + size);
  std::memcpy(placeable_header_, placeable, kMfPlaceableSize);
  return true;
}

plat::UiRect CMetaFile::PlacedRect(const plat::UiRect& rect) const {
  const int inch = placeable() ? mf_s16(placeable_header_ + 14) : 0;
  if (!inch) return rect;
  const double width = (mf_s16(placeable_header_ + 10) - mf_s16(placeable_header_ + 6)) * 254.0 / inch;
  const double height = (mf_s16(placeable_header_ + 12) - mf_s16(placeable_header_ + 8)) * 254.0 / inch;
  const double rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  // An empty or mirrored box has no usable proportions, so the rectangle is filled as given.
  if (width <= 0 || height <= 0 || rw <= 0 || rh <= 0) return rect;
  plat::UiRect out = rect;
  // The wider side fills the rectangle and the other is centred: a 508 x 254 picture in 100 x 100
  // gets h = 50, top 25, bottom 75.
  if (width / height > rw / rh) {
    const int h = static_cast<int>(height * rw / width);
    out.top = rect.top + (static_cast<int>(rh) - h) / 2;
    out.bottom = out.top + h;
  } else if (width / height < rw / rh) {
    const int w = static_cast<int>(width * rh / height);
    out.left = rect.left + (static_cast<int>(rw) - w) / 2;
    out.right = out.left + w;
  }
  return out;
}

void CMetaFile::Draw(plat::Surface2D* surface, const plat::UiRect& rect) const {
  if (!surface || bits_.empty()) return;
  const plat::UiRect placed = PlacedRect(rect);
  // The player works on its one state: the picture open in it is kept aside
  // for the time of this play.
  WMF_STATE kept = std::move(wmf_state);
  // A moved-from state has unspecified contents, so it is reset before being filled.
  wmf_state = WMF_STATE{};
  wmf_state.ok = wmf_state.loaded = true;
  wmf_state.placeable = placeable();
  std::memcpy(wmf_state.placeable_header, placeable_header_, sizeof placeable_header_);
  std::memcpy(wmf_state.header, bits_.data(), sizeof wmf_state.header);
  wmf_state.bytes = bits_;
  wmf_play(&placed, surface, nullptr);
  wmf_state = std::move(kept);
}
