// Writes the fuzzing seeds into the folder given: the sample scene, the
// sample without its block definition's instance, an empty scene, the
// drafting scene and a room of two walls with a window, each saved by the
// scene writer.
#include <cstdio>
#include <string>

#include "core/app/hooks.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

bool save(const std::string& path) {
  std::int32_t count = 0;
  return scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr) != 0;
}

// A room of two walls meeting at a corner, the first with a window.
bool room_scene_fill() {
  ENT_HEADER* room = RoomNew();
  if (!room) return false;
  ParamSet wall;
  WALL_OPENING window{};
  WallOpeningInit(&window, RK_WINDOW);
  window.offset = -150;
  window.depth = 300;
  wall.SidePlace = 1;
  wall.add_opening(window);
  const D_POINT corners[3] = {{0, 0, 0}, {3000, 0, 0}, {3000, 2000, 0}};
  const bool ok = AddWallToRoom(room, &wall, &corners[0], nullptr, &corners[1]) &&
                  AddWallToRoom(room, &wall, &corners[1], nullptr, &corners[2]);
  if (!ok) {
    obj_destroy(room, nullptr);
    return false;
  }
  obj_add_to_scene(room);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scene_reader_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
  hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
  bool ok = sample_model_setup() && save(folder + "/empty.j7") && sample_scene_fill() &&
            save(folder + "/sample.j7");
  // Every object alone, so that short inputs reach each reader.
  const int objects = scene_state.scene_objects.count;
  for (int kept = 0; ok && kept < objects; ++kept) {
    ok = scene_model_new() && sample_scene_fill();
    int i = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; ok && e;) {
      ENT_HEADER* next = e->links[0].next;
      if (i++ != kept) obj_destroy(e, &scene_state.scene_objects);
      e = next;
    }
    ok = ok && save(folder + "/object" + std::to_string(kept) + ".j7");
  }
  // Texts and dimensions, where the program's font is there to make them.
  if (ok && scene_model_new() && sample_draft_setup()) {
    const std::string font = plat::utf8_to_cp1251(plat::program_folder() + "ordel.shx");
    ok = draft_scene_fill(font.c_str()) && save(folder + "/draft.j7");
  }
  ok = ok && scene_model_new() && room_scene_fill() && save(folder + "/room.j7");
  sample_model_free();
  sample_draft_free();
  if (!ok) {
    std::fprintf(stderr, "scene_reader_seeds: the seeds could not be written to %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
