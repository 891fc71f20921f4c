// The scene reader under the fuzzer: each input is loaded from memory into a
// fresh scene of the program's object model; a refused input must leave the
// scene, the pool and the block table as they were. The same entry runs in
// the ordinary tests through replay.cpp, over the saved findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "furniture/room/room_object.h"
#include "scene/tools/sample_scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Rooms are read as the program reads them.
  hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
  hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
  if (!sample_model_setup()) std::abort();
  // The draft lists are read as the program reads them (its font when the
  // program folder holds it).
  sample_draft_setup();
  // The messages of refused files are not what is looked at here.
  msg_state.msg_collect = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (sample_load_check(data, size) < 0) std::abort();
  return 0;
}
