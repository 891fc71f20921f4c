// Writes the scene of the macro built-ins' cases through the scene writer:
// the path, then "geometry" for the geometry scene, "draft" for the drafting
// scene, or "all" for a scene of every kind of object and scene data (else
// the scan and attribute scene). The drafting scene's second font is the
// program's font copied beside the scene as "alt.shx"; the scene of every
// kind also holds the named frames "Стол" and "wall" and an ambient light of
// 0.25, 0.5, 0.75, 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/tools/sample_scene.h"

namespace {

// The second font beside the scene; its name in the program's code page.
std::string second_font(const char* path) {
  const std::string second = plat::path_folder(path) + "alt.shx";
  const auto font = plat::read_file(plat::program_folder() + "ordel.shx", 1u << 24);
  if (!font || !plat::write_file_atomic(second, *font)) return {};
  return plat::utf8_to_cp1251(second);
}

int draft_scene(const char* path) {
  const std::string font = second_font(path);
  return !font.empty() && sample_draft_setup() && draft_scene_fill(font.c_str());
}

// The frames and light that the program's views and lights keep, given to the
// writer here: the tool has neither.
const char* const kFrameNames[2] = {"\xD1\xF2\xEE\xEB", "wall"};
int frame_at(std::int32_t index, char name[SCENE_FRAME_NAME_SIZE], MAT4* matrix) {
  if (index < 0 || index > 1) return 0;
  std::snprintf(name, SCENE_FRAME_NAME_SIZE, "%s", kFrameNames[index]);
  mat4_identity(matrix);
  const D_POINT origin{10.0 * (index + 1), 5, 0};
  mat4_translate(matrix, &origin);
  return 1;
}

int every_kind_scene(const char* path) {
  const std::string font = second_font(path);
  if (font.empty() || !sample_draft_setup() || !every_kind_scene_fill(font.c_str())) return 0;
  scene_file_seams.frame_count = [] { return std::int32_t{2}; };
  scene_file_seams.frame_at = &frame_at;
  scene_file_seams.ambient = [](float rgba[4]) {
    const float light[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::copy(light, light + 4, rgba);
  };
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* kind = argc == 3 ? argv[2] : "";
  const bool geometry = std::strcmp(kind, "geometry") == 0, draft = std::strcmp(kind, "draft") == 0;
  const bool all = std::strcmp(kind, "all") == 0;
  if (argc != 2 && !geometry && !draft && !all) {
    std::fprintf(stderr, "usage: make_macro_scene FILE.j7 [geometry|draft|all]\n");
    return 2;
  }
  std::int32_t count = 0;
  int ok = sample_model_setup();
  ok = ok && (geometry ? geometry_scene_fill()
              : draft  ? draft_scene(argv[1])
              : all    ? every_kind_scene(argv[1])
                       : macro_scene_fill());
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  if (draft || all) sample_draft_free();
  if (!ok) {
    std::fprintf(stderr, "make_macro_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
