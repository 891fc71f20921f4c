// Writes the scene of the macro built-ins' cases through the scene writer:
// the path, then "geometry" for the geometry scene (else the scan and
// attribute scene).
#include <cstdio>
#include <cstring>

#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

int main(int argc, char** argv) {
  const bool geometry = argc == 3 && std::strcmp(argv[2], "geometry") == 0;
  if (argc != 2 && !geometry) {
    std::fprintf(stderr, "usage: make_macro_scene FILE.j7 [geometry]\n");
    return 2;
  }
  std::int32_t count = 0;
  int ok = sample_model_setup() && (geometry ? geometry_scene_fill() : macro_scene_fill());
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  if (!ok) {
    std::fprintf(stderr, "make_macro_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
