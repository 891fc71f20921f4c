#include "commands/save_command.h"

#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"

int save_slot_scene(const char* path, int selection_only, std::int32_t* count, void* info, void* to_ucs,
                    void* from_ucs) {
  std::int32_t local = 0;
  SCENE_INFO* temporary = nullptr;
  if (!info) {
    temporary = scene_info_new();
    if (!temporary) return 0;
    info = temporary;
  }
  const int r = scene_save(path, selection_only, count ? count : &local, static_cast<SCENE_INFO*>(info),
                           static_cast<const MAT4*>(to_ucs), static_cast<const MAT4*>(from_ucs));
  // Null when the caller passed its own record, which stays the caller's to free; a record made
  // here is released once the writer has finished with it, whether or not the save worked.
  vfree_if_set(temporary);
  return r;
}
