// A raster written as a PNG file (8-bit RGB): pictures of dialogs that tests
// compare with the expected ones.
#pragma once

#include <string>

#include "platform/ui/raster.h"

namespace plat {

// False when the file cannot be written.
bool write_png(const std::string& utf8_path, const RasterSurface& surface);

}  // namespace plat
