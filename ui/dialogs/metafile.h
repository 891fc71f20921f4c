// A library object's preview kept as a Windows metafile, with or without the
// 22-byte placeable header: the bytes checked and kept, then played into a
// rectangle by the metafile player, the picture's aspect kept when the
// placeable header gives its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

class CMetaFile {
 public:
  CMetaFile() = default;
  CMetaFile(const CMetaFile&) = delete;
  CMetaFile& operator=(const CMetaFile&) = delete;
  ~CMetaFile() = default;

  // The metafile of these bytes. False, and nothing kept, when they are too
  // short for the headers, not a metafile, or shorter than the size the
  // metafile's header claims; bytes after that size are left out.
  bool LoadWmfBits(const std::uint8_t* bytes, std::size_t count);
  // Plays the picture into the rectangle: with a placeable header of nonzero
  // units per inch into the largest rectangle of the picture's aspect inside
  // it, centred; else stretched over it. Nothing without a metafile.
  void Draw(plat::Surface2D* surface, const plat::UiRect& rect) const;
  // The rectangle Draw plays into.
  plat::UiRect PlacedRect(const plat::UiRect& rect) const;

  bool loaded() const { return !bits_.empty(); }
  bool placeable() const { return placeable_header_[0] != 0; }

 private:
  std::uint8_t placeable_header_[22] = {};
  std::vector<std::uint8_t> bits_;  // from the metafile header on, as long as it says
};
