// A language library for the list and picture tests: a few '~' lists and one
// PNG picture resource (id 7, made on first use).
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lang/lang_api.h"
#include "platform/libraries/export.h"

namespace {

struct Text {
  int id;
  const char* text;
};
constexpr Text kTexts[] = {
    {1, "A~B~C"}, {2, "Small~1~Large~2"}, {3, "Open~-~Close~Exit"}, {5, "A~"}, {6, "one~three~seven"},
};

// 3 x 2 pixels: red, green, blue over white, white, black.
const std::vector<unsigned char>& picture() {
  static std::vector<unsigned char> png;
  if (!png.empty()) return png;
  const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr);
  png.resize(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, rgb, 0, nullptr);
  png.resize(size);
  return png;
}

}  // namespace

ORDEL_EXPORT int LangTextById(int id, const char** text, int* length) {
  for (const Text& t : kTexts) {
    if (t.id != id) continue;
    *text = t.text;
    *length = static_cast<int>(std::strlen(t.text));
    return 1;
  }
  return 0;
}

ORDEL_EXPORT int LangResource(const char* name, int kind, const void** data, int* length) {
  if (kind != 2 || std::strcmp(name, "7") != 0) return 0;
  *data = picture().data();
  *length = static_cast<int>(picture().size());
  return 1;
}
