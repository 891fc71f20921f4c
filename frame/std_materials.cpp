/*
 * Puts a fixed table of six materials into the material library through the frame's seams, in one
 * group, with names loaded as numbered texts.
 */
#include "frame/std_materials.h"

#include "core/msg/txt.h"
#include "frame/seams.h"

void app_add_standard_materials() {
  // Both calls are needed, so with either slot empty not even the group is made.
  if (!frame_seams.matlib.add_group || !frame_seams.matlib.add_material) return;
  struct Material {
    const char* key;
    float ambient[3], diffuse[3], specular[3];
    float shininess;
  };
  static const Material kMaterials[] = {
      {"m1", {0.329412f, 0.223529f, 0.027451f}, {0.780392f, 0.568627f, 0.113725f}, {0.992157f, 0.941176f, 0.807843f},
       0.21794872f},
      {"m2", {0.2125f, 0.1275f, 0.054f}, {0.714f, 0.4284f, 0.18144f}, {0.393548f, 0.271906f, 0.166721f}, 0.2f},
      {"m3", {0.25f, 0.25f, 0.25f}, {0.4f, 0.4f, 0.4f}, {0.774597f, 0.774597f, 0.774597f}, 0.6f},
      {"m4", {0.19125f, 0.0735f, 0.0225f}, {0.7038f, 0.27048f, 0.0828f}, {0.256777f, 0.137622f, 0.086014f}, 0.1f},
      {"m5", {0.24725f, 0.1995f, 0.0745f}, {0.75164f, 0.60648f, 0.22648f}, {0.628281f, 0.555802f, 0.366065f}, 0.4f},
      {"m6", {0.19225f, 0.19225f, 0.19225f}, {0.50754f, 0.50754f, 0.50754f}, {0.508273f, 0.508273f, 0.508273f},
       0.4f},
  };
  static const float kExtra[7] = {0, 1, 1, 0, 0, 0, 0.1f};
  void* group = frame_seams.matlib.add_group(nullptr, "", txt_load(6273));
  // Names follow the table's order: m1 takes text 6274 and m6 takes 6279, so a row put in the
  // middle shifts the names after it.
  int name_id = 6274;
  for (const Material& m : kMaterials)
    frame_seams.matlib.add_material(group, m.key, txt_load(name_id++), m.ambient, m.diffuse, m.specular, m.shininess,
                                    kExtra);
}
