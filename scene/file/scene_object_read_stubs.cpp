// A placeholder of the old body reader until it is built: it refuses, so no
// old body loads in part.
#include "scene/file/scene_read.h"

int scene_read_old_body(BFS*, ENT_LIST*, int, std::int32_t* count, std::int32_t, SCENE_INFO*) {
  *count = 0;
  return 0;
}
