// Placeholders of the object record readers until they are built: each
// refuses, so no body with objects loads in part.
#include "scene/file/scene_read.h"

int scene_read_object(BFS*, ENT_HEADER** object) {
  *object = nullptr;
  return 0;
}
int scene_read_object_header(ENT_HEADER*, OMOD_WALK*) { return 0; }
int scene_read_blob(BFS*, std::uint8_t** blob) {
  *blob = nullptr;
  return 0;
}
int scene_read_contour(BFS*, CNTR** record, SCENE_POOL_REPORT*) {
  *record = nullptr;
  return 0;
}
int scene_read_surface(BFS*, std::vector<std::uint8_t>*) { return 0; }
void scene_check_double(double*, SCENE_POOL_REPORT*) {}
int scene_read_old_body(BFS*, ENT_LIST*, int, std::int32_t* count, std::int32_t, SCENE_INFO*) {
  *count = 0;
  return 0;
}
int scene_file_read_install() { return 1; }
