// Writes the sample scene to the path given: the fixture of the whole-program
// case that opens a scene. With "box" or "box-light" after it, the wire box
// of the view pictures' cases instead.
#include <cstdio>
#include <cstring>

#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_sample_scene FILE.j7 [box|box-light]\n");
    return 2;
  }
  const char* kind = argc == 3 ? argv[2] : "";
  int ok = sample_model_setup();
  if (std::strcmp(kind, "box") == 0 || std::strcmp(kind, "box-light") == 0)
    ok = ok && box_scene_fill(std::strcmp(kind, "box-light") == 0);
  else
    ok = ok && sample_scene_fill();
  std::int32_t count = 0;
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  if (!ok) {
    std::fprintf(stderr, "make_sample_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
