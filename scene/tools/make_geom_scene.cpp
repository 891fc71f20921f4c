// Writes the scene of the geometry built-ins' case (the geometry scene and
// an open Path) through the scene writer: the path is the one argument.
#include <cstdio>

#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_geom_scene FILE.j7\n");
    return 2;
  }
  std::int32_t count = 0;
  int ok = sample_model_setup() && geometry_path_scene_fill();
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  if (!ok) {
    std::fprintf(stderr, "make_geom_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
