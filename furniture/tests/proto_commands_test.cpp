// "protoobj" typed at the command prompt over the library "kitchen.ptl": a
// prototype named by library and id built without dialogs and placed under
// undo step 202, the single-prototype option without the chooser, the
// chooser answered headless, a mirrored object rebuilt mirrored, and
// "protoobj2" not available.
#include "furniture/elements/proto_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/save_command.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/proto_build.h"
#include "furniture/elements/proto_options.h"
#include "furniture/elements/seams.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/smart/smart_command.h"
#include "furniture/room/smart/smart_seams.h"
#include "furniture/tests/module_vocabulary.h"
#include "furniture/tests/proto_fixture.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_attr.h"
#include "input/select/sel_list.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/objops/objops.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/undo/undo.h"
#include "testing/headless_boxes.h"

namespace {

using macro_test::said;

std::string g_other;

using proto_test::text_of;

class ProtoCommandsTest : public proto_test::ProtoSceneTest {
 protected:
  void SetUp() override {
    ProtoSceneTest::SetUp();
    if (HasFatalFailure()) return;
    parameters_ = {{"12", "Ширина", "Width", "1", "1", "600", "100", "2000"},
                   {"12", "Полки", "Shelves", "2", "2", "3", "1", "8"},
                   {"14", "Ширина", "Width", "1", "1", "400", "", ""}};
    library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
    std::ofstream(folder_.str() + "lib/box.mac") << "box 0,0,0 Width,500,0 Shelves*100\n";
    std::ofstream(folder_.str() + "lib/shelf.mac") << "box 0,0,0 Width,300,0 20\n";
    proto_commands_install();
  }
  void TearDown() override {
    furn_elem_seams.protos = FURN_ELEM_PROTO_SEAMS{};
    smart_seams = SMART_SEAMS{};
    cmd_set_handler(PROTO_COMMAND, nullptr);
    cmd_set_handler(PROTO_COMMAND2, nullptr);
    ProtoSceneTest::TearDown();
  }
  static void script(const std::string& steps) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
  }
  std::string library_;
};

// The smart command's prototype option runs this command: a library and an
// id typed after it build the prototype.
TEST_F(ProtoCommandsTest, TheSmartCommandsPrototypeOptionBuildsFromTheLibrary) {
  ASSERT_NO_FATAL_FAILURE(furn_test::register_module_keywords());
  ordel_test::HeadlessBoxes boxes;
  const KEYWORD_RECORD* option = keyword_find(28639);
  ASSERT_NE(option, nullptr);
  {
    macro_test::Feed feed({std::string(option->keyword) + " create \"" + library_ + "\" 12 \"Shelves\" 4 done"});
    EXPECT_EQ(SmartCommand(), 3);
  }
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(ProtoInfoOf(scene_state.scene_objects.first), text_of({"kitchen.ptl", "12", "2", "4", "0"}));
}

TEST_F(ProtoCommandsTest, ALibraryAndAnIdTypedBuildWithoutDialogsUnderOneUndoStep) {
  ordel_test::HeadlessBoxes boxes;
  shown();
  type({"protoobj create \"" + library_ + "\" 12 \"Shelves\" 4 done"});
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(ProtoInfoOf(scene_state.scene_objects.first), text_of({"kitchen.ptl", "12", "2", "4", "0"}));
  EXPECT_EQ(boxes.count(), 0u);  // neither the chooser nor the parameter dialog
  EXPECT_STREQ(CurProtoLibPath(), library_.c_str());
  ASSERT_GE(undo_count(), 1);
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, PROTO_COMMAND);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 0);
  // A library that cannot be found ends the command and keeps the current one.
  shown();
  type({"protoobj create \"nowhere\""});
  EXPECT_EQ(scene_count(), 0);
  EXPECT_STREQ(CurProtoLibPath(), library_.c_str());
}

// With the options' switch on, the placed and the rebuilt object each go
// through the core's post-placement update once; off, neither does.
TEST_F(ProtoCommandsTest, ThePostPlacementUpdateFollowsTheOption) {
  static std::vector<ENT_HEADER*> updated;
  updated.clear();
  furn_elem_seams.protos.post_place_update = [](ENT_HEADER* object) { updated.push_back(object); };
  const std::int32_t kept = proto_update_after_insert;
  ordel_test::HeadlessBoxes boxes;
  proto_update_after_insert = 0;
  type({"protoobj create \"" + library_ + "\" 12 done"});
  ASSERT_EQ(scene_count(), 1);
  EXPECT_TRUE(updated.empty());
  proto_update_after_insert = 1;
  type({"protoobj create \"" + library_ + "\" 12 done"});
  ASSERT_EQ(scene_count(), 2);
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0], scene_state.scene_objects.last);
  ASSERT_TRUE(mac_set_output_target(mac_lookup_var("p2", 0, 0)));
  ASSERT_EQ(obj_store_output(scene_state.scene_objects.last), 1);
  shown();
  type({"protoobj edit list p2 \"Width\" 800 done"});
  ASSERT_EQ(updated.size(), 2u);
  EXPECT_EQ(updated[1], scene_state.scene_objects.last);
  proto_update_after_insert = kept;
}

TEST_F(ProtoCommandsTest, TheSinglePrototypeOptionSkipsTheChooser) {
  prototypes_.pop_back();
  library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
  SetProtoLibPath(library_.c_str());
  ordel_test::HeadlessBoxes boxes;
  script("dialog\npress 1201\n");  // the parameter dialog only
  type({"protoobj auto"});
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(ProtoInfoOf(scene_state.scene_objects.first), text_of({"kitchen.ptl", "12", "0"}));
}

TEST_F(ProtoCommandsTest, TheChooserTakesTheSelectedLineOrAnotherLibrary) {
  SetProtoLibPath(library_.c_str());
  ordel_test::HeadlessBoxes boxes;
  script("dialog\nselect 1300 1\npress 1\n");
  EXPECT_EQ(LoadProtoList(), 14);
  script("dialog\npress 2\n");
  EXPECT_EQ(LoadProtoList(), 0);
  // The other library's button: the history's choice, then its chooser.
  prototypes_ = {{"Тумба", "21", "box", ""}};
  g_other = library("other/", "bath", "\"Ванная\", \"Тумбы\"");
  furn_elem_seams.protos.history_dialog = [](const std::vector<std::string>&, std::string* chosen) {
    *chosen = g_other;
    return 1;
  };
  script("dialog\npress 1201\ndialog\nselect 1300 0\npress 1202\n");
  EXPECT_EQ(LoadProtoList(), 21);
  EXPECT_STREQ(CurProtoLibPath(), g_other.c_str());
  // With the "no prototype" line first and the id preselected.
  script("dialog\npress 1\n");
  EXPECT_EQ(RunProtoChooser(nullptr, 21), 21);
  script("dialog\nselect 1300 0\npress 1\n");
  EXPECT_EQ(RunProtoChooser(nullptr, 21), 0);
  script("dialog\npress 2\n");
  EXPECT_EQ(RunProtoChooser(nullptr, 21), -1);
}

TEST_F(ProtoCommandsTest, AMirroredPrototypeObjectIsRebuiltMirrored) {
  ordel_test::HeadlessBoxes boxes;
  type({"protoobj create \"" + library_ + "\" 12 done"});
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* placed = scene_state.scene_objects.first;
  MAT4 mirror;
  mat4_identity(&mirror);
  mirror.m[0] = -1;
  mirror.m[3] = 5000;
  ASSERT_EQ(obj_transform_tree(placed, &mirror), 1);
  MAT4 before;
  ASSERT_EQ(ObjPlacementMatrix(placed, &before), 1);
  ASSERT_TRUE(mat4_is_mirror(&before));
  ASSERT_TRUE(mac_set_output_target(mac_lookup_var("p1", 0, 0)));
  ASSERT_EQ(obj_store_output(placed), 1);
  shown();
  type({"protoobj edit list p1 \"Width\" 800 done"});
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* rebuilt = scene_state.scene_objects.first;
  EXPECT_NE(rebuilt, placed);
  EXPECT_EQ(ProtoInfoOf(rebuilt), text_of({"kitchen.ptl", "12", "1", "800", "0"}));
  MAT4 after;
  ASSERT_EQ(ObjPlacementMatrix(rebuilt, &after), 1);
  EXPECT_TRUE(mat4_is_mirror(&after));
  D_POINT lo{}, hi{};
  world_box(rebuilt, &lo, &hi);
  EXPECT_NEAR(hi.x, 5000, 1e-6);
  EXPECT_NEAR(lo.x, 4200, 1e-6);
}

// The inspection's pick filter knows a placed prototype by its prototype
// text once the program has told placement what a prototype object is.
TEST_F(ProtoCommandsTest, APickOnAPlacedPrototypeGivesItsObjectAsAPrototype) {
  type({"protoobj create \"" + library_ + "\" 12 done"});
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* placed = scene_state.scene_objects.first;
  ENT_HEADER* part = placed->type == OT_GROUP ? ent_data_as<COMPOSITE_DATA>(placed)->members.first : placed;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(ElementOrPrototypeFilter(part), nullptr);  // nobody said what a prototype is
  proto_build_install();
  EXPECT_EQ(ElementOrPrototypeFilter(part), placed);
  EXPECT_EQ(placement_pick_marker, 1);
  proto_build_uninstall();
  placement_pick_marker = 0;
}

TEST_F(ProtoCommandsTest, TheSecondCommandIsNotAvailable) {
  ordel_test::HeadlessBoxes boxes;
  type({"protoobj2"});
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last_text(), txt_load(5367));
  EXPECT_EQ(boxes.shown().back().type & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
}

}  // namespace
