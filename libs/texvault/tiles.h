// What the picture choice needs of a picture file: the size a texture may
// have, the name a file proposes, and the tile mirrored both ways that
// repeats without seams.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace texvault {

inline constexpr int kMaxTextureSide = 1024;

// Both sides at most 1024 pixels.
bool texture_size_ok(int width, int height);
// A file name up to its first '.' ("wood.dark.jpg" -> "wood").
std::string picture_name_of(std::string_view file_name);

// The JPEG picture of a file as a tile of twice its width and height: the
// picture, its left-right mirror beside it and both mirrored top-bottom
// below. Written at quality 75 to a private temporary file the caller
// removes; nothing when the file does not decode as a JPEG of 24 bits or the
// tile cannot be written.
std::optional<std::string> MakeMirroredTile(const std::string& jpeg_path);

}  // namespace texvault
