// A raster as a PNG file (8-bit RGB): pictures of views, the frame and dialogs
// that tests compare with the expected ones.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/raster.h"

namespace plat {

// The PNG bytes of the surface; nothing when the encoder fails.
std::optional<std::string> png_bytes(const RasterSurface& surface);

// Writes the picture through write_file_atomic (its rules for links, devices
// and FIFOs). False when it cannot be written, errno set.
bool write_png(const std::string& utf8_path, const RasterSurface& surface);

}  // namespace plat
