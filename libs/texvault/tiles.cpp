/*
 * Checks and names picture files, and builds the seamless tile: decode the JPEG, copy each pixel
 * to four mirrored places, encode, write to a temporary file. A failure at any stage gives nullopt
 * and leaves no file behind.
 */
#include "libs/texvault/tiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files/paths.h"
#include "platform/image/image_read.h"
#include "platform/image/picture.h"

namespace texvault {

bool texture_size_ok(int width, int height) { return width <= kMaxTextureSide && height <= kMaxTextureSide; }

std::string picture_name_of(std::string_view file_name) {
  // Without a dot, find gives npos and the whole name is kept; ".jpg" gives an empty name.
  return std::string(file_name.substr(0, file_name.find('.')));
}

std::optional<std::string> MakeMirroredTile(const std::string& jpeg_path) {
  const auto bytes = plat::read_file(jpeg_path);
  plat::DecodedImage image;
  if (!bytes || !plat::image_decode(plat::IMAGE_JPEG, bytes->data(), bytes->size(), image) || image.bits != 24)
    return std::nullopt;
  const int w = image.width, h = image.height;
  plat::Picture tile;
  if (!tile.create(2 * w, 2 * h, 24)) return std::nullopt;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                           static_cast<std::size_t>(x)];
      tile.set_colour(x, y, c);
      // With w = 256, column 0 also lands in column 511 and column 255 in column 256, so equal
      // pixels meet at the middle and at the outer edges.
      tile.set_colour(2 * w - 1 - x, y, c);
      tile.set_colour(2 * w - 1 - x, 2 * h - 1 - y, c);
      tile.set_colour(x, 2 * h - 1 - y, c);
    }
  tile.set_quality(75);
  const std::vector<std::uint8_t> jpeg = tile.encode(plat::PictureFormat::Jpeg);
  if (jpeg.empty()) return std::nullopt;

  std::string path = (std::filesystem::temp_directory_path() / "texvault-tile-XXXXXX.jpg").string();
  // mkstemps replaces the X's in place, so path then holds the real name; 4 is the length of
  // ".jpg" after them.
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return std::nullopt;
  std::size_t done = 0;
  // write may take fewer bytes than offered, so it is repeated from where it stopped.
  while (done < jpeg.size()) {
    const ssize_t n = ::write(fd, jpeg.data() + done, jpeg.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close stands first so that it runs after a short write too.
  const bool ok = ::close(fd) == 0 && done == jpeg.size();
  if (!ok) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return path;
}

}  // namespace texvault
