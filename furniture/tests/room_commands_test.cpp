// The standard-room steps of the room commands, answered at the command
// prompt: a new room through the dialog, the question whether the current
// room goes, and the question before a room is deleted.
#include <gtest/gtest.h>

#include "core/app/hooks.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_record.h"
#include "macro/tests/macro_scene_env.h"

namespace {

using macro_test::Feed;

int g_dialogs = 0;
int g_dialog_answer = 3;

class RoomCommandsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    g_dialogs = 0;
    g_dialog_answer = 3;
    // The dialog, on OK, makes side 1 5000 long.
    room_seams.standard_room_dialog = [](ROOM_PARAMS* p) {
      ++g_dialogs;
      if (g_dialog_answer == 3) {
        p->shape = 0;
        p->side[0] = 5000;
        p->side[1] = 3000;
      }
      return g_dialog_answer;
    };
  }
  void TearDown() override {
    for (ENT_HEADER* e : rooms_) obj_destroy(e, nullptr);
    room_seams = ROOM_SEAMS{};
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  int create(ENT_HEADER* current, std::initializer_list<std::string> answers) {
    Feed feed(answers);
    ENT_HEADER* room = nullptr;
    const int r = CreateStandardRoom(current, &room);
    EXPECT_EQ(r == 3, room != nullptr);
    if (room) rooms_.push_back(room);
    return r;
  }
  std::vector<ENT_HEADER*> rooms_;
};

TEST_F(RoomCommandsTest, ANewRoomComesThroughTheDialog) {
  ASSERT_EQ(create(nullptr, {""}), 3);
  EXPECT_EQ(g_dialogs, 1);
  ASSERT_EQ(RoomEdgeCount(rooms_.back()), 4);
  EXPECT_EQ(RoomPoint(rooms_.back(), 2)->x, 5000);
  // A cancelled dialog makes nothing.
  g_dialog_answer = 0;
  EXPECT_EQ(create(nullptr, {""}), 0);
  EXPECT_EQ(g_dialogs, 2);
  // With a current room the first question comes first: an empty answer
  // goes on, a break stops before the second.
  g_dialog_answer = 3;
  ENT_HEADER* current = rooms_.front();
  EXPECT_EQ(create(current, {"", ""}), 3);
  EXPECT_EQ(create(current, {"<esc>"}), 0);
  EXPECT_EQ(g_dialogs, 3);
}

TEST_F(RoomCommandsTest, DeletingARoomIsAskedFirst) {
  ASSERT_EQ(create(nullptr, {""}), 3);
  {
    Feed feed{""};  // the default answer is yes
    EXPECT_EQ(ConfirmRoomDelete(rooms_.back()), 3);
  }
  {
    Feed feed{"<esc>"};
    EXPECT_EQ(ConfirmRoomDelete(rooms_.back()), 0);
  }
  Feed feed{""};
  EXPECT_EQ(ConfirmRoomDelete(nullptr), 0);
}

}  // namespace
