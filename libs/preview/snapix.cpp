// The library's one export: a scene file's preview picture as a BMP file.
#include <unistd.h>

#include <string>

#include "libs/preview/preview.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "snapix/snapix.h"

namespace {

// The longest absolute scene path taken, in characters (a 260-character buffer
// with its terminator).
constexpr std::size_t kMaxScenePath = 259;

// A caller's Windows-1251 path as a file-system path.
std::string native_path(const char* path) { return plat::path_to_native(plat::cp1251_to_utf8(path)); }

std::string current_folder() {
  std::string folder(4096, '\0');
  if (!getcwd(folder.data(), folder.size())) return {};
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

// The decorated spelling this export has on Windows cannot be a second name
// here: ELF linkers read '@' in a symbol name as a symbol version.
ORDEL_EXPORT std::int32_t CreateJ7BMP(const char* scene_path, const char* bmp_path) {
  if (!scene_path || !bmp_path) return 0;
  // Whatever fails (memory, in practice) is this export's 0: nothing may escape into the caller.
  return plat::boundary(
      [&]() -> std::int32_t {
        std::string scene = native_path(scene_path);
        if (scene.empty()) return 0;
        if (scene.front() != '/') {
          const std::string folder = current_folder();
          if (folder.empty()) return 0;
          scene = plat::path_join(folder, scene);
        }
        if (plat::utf8_to_cp1251(scene).size() > kMaxScenePath || !plat::file_exists(scene)) return 0;
        const auto info = snapix::LoadScenePreview(scene);
        return info && snapix::WritePreviewBmp(*info, native_path(bmp_path)) ? 1 : 0;
      },
      [](const plat::ComError&) -> std::int32_t { return 0; });
}
