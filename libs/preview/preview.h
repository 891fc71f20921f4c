// Inside Snapix: the record the scene header reader fills for the bitmap writer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace snapix {

// Every preview is 104 by 88 pixels, rows stored from the top down.
constexpr int kPreviewWidth = 104;
constexpr int kPreviewHeight = 88;
constexpr std::size_t kMonoBytes = 1144;        // kind 1: 13 bytes a row
constexpr std::size_t kPaletteBytes = 10176;    // kind 2: 256 colours of 4 bytes, then 9,152 indexes
constexpr std::size_t kTrueColourBytes = 28600; // kind 3: a 1,144-byte mask, then 27,456 pixel bytes

enum PreviewKind : std::uint8_t { kNoPreview = 0, kMono = 1, kPalette = 2, kTrueColour = 3 };

// One per call, zero-filled before the header is read into it.
struct ScenePreviewInfo {
  std::array<std::uint8_t, 34> info_block;     // enciphered, as read; not used
  std::array<std::uint8_t, 241> second_block;  // enciphered, as read; versions 172/173: the plain title
  std::uint8_t version;                        // the file's version byte minus 170
  std::int32_t old_signature;                  // 1 when the signature was in code page 866
  std::uint8_t kind;                           // PreviewKind
  std::array<std::uint8_t, kTrueColourBytes> data;
  std::array<std::int32_t, 3> picture_values;  // kind 3: first value, width, height; not used
};

// Opens the scene file read-only, reads its header and closes it. Null when the
// file cannot be opened or locked for reading, or its header is not one we know.
std::unique_ptr<ScenePreviewInfo> LoadScenePreview(const std::string& path);

// Writes the picture as a BMP file through a temporary file and a rename, so a
// failure leaves any earlier file of that name as it was. False for a record
// without a picture (nothing is created) or when the file cannot be written.
bool WritePreviewBmp(const ScenePreviewInfo& info, const std::string& path);

}  // namespace snapix
