// Placeholders of the body reader's sections until they are built.
#include "scene/file/scene_read.h"

// The 0 makes scene_read_into set scene_load_failed and show its failure message; the object list
// stays untouched, so its loaded count is 0.
int scene_load_file(const char*, D_POINT*, D_POINT*, SCENE_INFO*, const MAT4*, ENT_LIST*, void*, std::int32_t) {
  return 0;
}
// The count is set even on refusal, so the caller never reads an unset number.
int scene_read_body(BFS*, ENT_LIST*, int, std::int32_t* count, std::uint8_t, SCENE_INFO*) {
  *count = 0;
  return 0;
}
int scene_seek_named_views(BFS*, std::uint8_t) { return 0; }
int scene_read_frames(BFS*, int) { return 0; }
int scene_read_ambient(BFS*, int) { return 0; }
int scene_read_line_styles(BFS*, int) { return 0; }
int scene_read_tagged_blocks(BFS*, int) { return 0; }
int scene_read_attr_data(BFS*) { return 0; }
int scene_read_pool(BFS*) { return 0; }
int scene_read_block_defs(BFS*, const char*) { return 0; }
int scene_read_block_def(BFS*) { return 0; }
