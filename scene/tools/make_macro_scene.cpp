// Writes the scene of the macro built-ins' cases through the scene writer:
// the path, then "geometry" for the geometry scene, or "draft" for the
// drafting scene (else the scan and attribute scene). The drafting scene's
// second font is the program's font copied beside the scene as "alt.shx".
#include <cstdio>
#include <cstring>
#include <string>

#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

namespace {

int draft_scene(const char* path) {
  const std::string second = plat::path_folder(path) + "alt.shx";
  const auto font = plat::read_file(plat::program_folder() + "ordel.shx", 1u << 24);
  if (!font || !plat::write_file_atomic(second, *font)) return 0;
  return sample_draft_setup() && draft_scene_fill(plat::utf8_to_cp1251(second).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* kind = argc == 3 ? argv[2] : "";
  const bool geometry = std::strcmp(kind, "geometry") == 0, draft = std::strcmp(kind, "draft") == 0;
  if (argc != 2 && !geometry && !draft) {
    std::fprintf(stderr, "usage: make_macro_scene FILE.j7 [geometry|draft]\n");
    return 2;
  }
  std::int32_t count = 0;
  int ok = sample_model_setup();
  ok = ok && (geometry ? geometry_scene_fill() : draft ? draft_scene(argv[1]) : macro_scene_fill());
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  if (draft) sample_draft_free();
  if (!ok) {
    std::fprintf(stderr, "make_macro_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
