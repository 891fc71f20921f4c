// The save command's variants at the prompt, over a scene writer that writes
// through a replace stream and can be made to fail part way.
#include "commands/save_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "commands/save_update.h"
#include "commands/service.h"
#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/settings/switches.h"
#include "geom/model/o_slots.h"
#include "core/scenefile/views.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/tests/macro_test_env.h"
#include "scene/file/scene_body.h"
#include "scene/layers/layers.h"
#include "render/views/view_coords.h"
#include "platform/libraries/boundary.h"

namespace {

using macro_test::Feed;
using macro_test::said;

struct WriterCall {
  std::string path;
  int selection;
  std::optional<MAT4> to_ucs, from_ucs;
};
std::vector<WriterCall> g_calls;

// Writes "new", a byte a write, so the fault point can stop it part way.
int fake_writer(const char* path, int selection, std::int32_t* count, void*, void* to_ucs, void* from_ucs) {
  g_calls.push_back({path, selection, {}, {}});
  if (to_ucs) g_calls.back().to_ucs = *static_cast<const MAT4*>(to_ucs);
  if (from_ucs) g_calls.back().from_ucs = *static_cast<const MAT4*>(from_ucs);
  BFS s{};
  if (!bfs_open_replace(&s, path)) return 0;
  for (const char c : std::string("new")) {
    if (!bfs_write(&s, 1, &c)) {
      bfs_abandon(&s);
      return 0;
    }
  }
  *count = 4;
  return bfs_close(&s);
}

std::string content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveCommandTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    app_records_alloc();
    commands_set_handlers();
    save_export_slots_install();
    slot_set_save_scene(&fake_writer);
    g_calls.clear();
    app_seams.recent_files_push = [](const char* path, int list) { g_recent.push_back(std::to_string(list) + path); };
    g_recent.clear();
    w_ = work_.str();
    std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "%sa.j7", w_.c_str());
    std::ofstream(w_ + "a.j7") << "old";
  }
  void TearDown() override {
    plat::fault_clear();
    slot_set_save_scene(nullptr);
    save_seams.save_pick_objects = nullptr;
    save_state.save_last_selection_file[0] = '\0';
    app_seams.recent_files_push = nullptr;
    switch_table_reset();
    view_coords_reset();
    app_records_free();
    MacroTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  std::vector<std::string> files() const { return ordel_test::folder_names(w_); }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }

  static inline std::vector<std::string> g_recent;
  ordel_test::TempFolder work_{"save_cmd"};
  std::string w_;
};

TEST_F(SaveCommandTest, AutoOnASceneWithAPathAsksOnlyTheOverwriteQuestion) {
  type({"save auto", "overwrite"});
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].path, w_ + "a.j7");
  EXPECT_EQ(g_calls[0].selection, 0);
  EXPECT_TRUE(ui().file_choices().empty());
  EXPECT_EQ(ui().boxes().size(), 0u);
  // The command prompt, the variant's, the question, the command prompt again.
  ASSERT_EQ(macro_test::g_prompts.size(), 3u);
  EXPECT_NE(macro_test::g_prompts[1].find(txt_load(15501)), std::string::npos) << macro_test::g_prompts[1];
  EXPECT_EQ(content(w_ + "a.j7"), "new");
  EXPECT_EQ(content(w_ + "a.~j7"), "old");
  EXPECT_EQ(files(), (std::vector<std::string>{"a.j7", "a.~j7"}));
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 2u);
  const std::string saved = txt_load(12571), objects = txt_load(12574);  // one shared buffer: copy each
  EXPECT_EQ(lines[0], saved + " " + w_ + "a.j7 " + objects + " 4");
  EXPECT_EQ(g_recent, (std::vector<std::string>{"0" + w_ + "a.j7"}));

  // Not agreeing writes nothing.
  type({"save auto", "cancel"});
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(content(w_ + "a.j7"), "new");
}

// "saveucs" on: the writer gets the global user frame's pair (world to frame,
// frame to world); off, or on with the identity frame of no mode, it writes
// in world coordinates.
TEST_F(SaveCommandTest, TheSaveUcsSwitchHandsTheWriterTheUserFramesPair) {
  MAT4 to_frame, to_world;
  mat4_identity(&to_frame);
  mat4_identity(&to_world);
  to_frame[3] = -10, to_world[3] = 10;
  view_coords_state.ucs_pair[0] = to_frame;
  view_coords_state.ucs_pair[1] = to_world;
  view_coords_state.coord_override = 2;
  const auto same = [](const std::optional<MAT4>& got, const MAT4& want) {
    return got && std::equal(&(*got)[0], &(*got)[0] + 16, &want[0]);
  };
  type({"save auto", "overwrite"});
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_FALSE(g_calls[0].to_ucs || g_calls[0].from_ucs);

  switch_table.flags[SWITCH_SAVE_UCS - SWITCH_FIRST_KEYWORD] = 1;
  type({"save auto", "overwrite"});
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(same(g_calls[1].to_ucs, to_frame));
  EXPECT_TRUE(same(g_calls[1].from_ucs, to_world));

  // The save before closing and the automatic one take it too.
  ASSERT_EQ(save_seams.scene_save_routine((w_ + "b.j7").c_str(), 0), 1);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_TRUE(same(g_calls[2].to_ucs, to_frame));
}

TEST_F(SaveCommandTest, AFailedSaveLeavesTheOldFileAndItsNameAlone) {
  for (int skip : {0, 2}) {
    plat::fault_arm("scene.write", E_FAIL, skip);
    type({"save auto", "overwrite"});
    plat::fault_clear();
    EXPECT_EQ(content(w_ + "a.j7"), "old") << skip;
    EXPECT_EQ(files(), (std::vector<std::string>{"a.j7"})) << skip;
    EXPECT_EQ(std::string(app_record->scene_file), w_ + "a.j7");
    EXPECT_TRUE(g_recent.empty());
  }
}

// A backup that cannot be made stops the save before anything is written:
// the typed command and the save asked before a scene is replaced alike, the
// old file as it was and the message naming it.
TEST_F(SaveCommandTest, ABackupWithoutAPlaceStopsTheSave) {
  std::filesystem::create_directory(w_ + "a.~j7");
  for (int reported : {0, 1}) {
    SCOPED_TRACE(reported);
    shown();  // forgets what came before
    if (reported)
      EXPECT_EQ(scene_save_reported((w_ + "a.j7").c_str(), 0), 0);
    else
      type({"save auto", "overwrite"});
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(content(w_ + "a.j7"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(w_ + "a.~j7"));
    EXPECT_EQ(files(), (std::vector<std::string>{"a.j7", "a.~j7"}));
    const auto lines = shown();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], said(5259, w_ + "a.j7"));
  }
}

TEST_F(SaveCommandTest, AllAsksForTheNameAndTheSceneTakesIt) {
  type({"save all \"b\""});
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].path, w_ + "b.j7");
  EXPECT_EQ(content(w_ + "b.j7"), "new");
  EXPECT_EQ(std::string(app_record->scene_file), w_ + "b.j7");
  EXPECT_EQ(files(), (std::vector<std::string>{"a.j7", "b.j7"}));

  // A scene without a name: auto asks for one (here from the dialog).
  app_record->scene_file[0] = '\0';
  ui().push_file_choice(w_ + "c.j7", 1);
  type({"save auto"});
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].path, w_ + "c.j7");
  EXPECT_EQ(ui().file_choices().size(), 1u);
}

TEST_F(SaveCommandTest, ASelectionSaveKeepsTheScenesNameAndProposesItsFolder) {
  save_seams.save_pick_objects = nullptr;
  type({"save select"});
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367)}));

  save_seams.save_pick_objects = [](const char*, const void*) { return 3; };
  ui().push_file_choice(w_ + "part.j7", 1);
  type({"save select"});
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].selection, 1);
  // The scene's folder and "*": the dialog opens there with the scene's name.
  EXPECT_EQ(ui().file_choices()[0].initial, w_ + "a");
  EXPECT_EQ(std::string(app_record->scene_file), w_ + "a.j7");
  EXPECT_EQ(std::string(save_state.save_last_selection_file), w_ + "part.j7");
  EXPECT_EQ(content(w_ + "a.j7"), "old");
}

// The slot over the real writer: no information record and no count asked
// for; the stored views it writes come back through the import.
class SaveSlotTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    app_records_alloc();
    save_export_slots_install();
    views_import_seams.views_import_layers_skip = &layer_table_skip;  // the layer table's start-up fills it
    views_table_init();
  }
  void TearDown() override {
    views_table_free();
    views_import_seams.views_import_body_start = nullptr;
    views_import_seams.views_import_layers_skip = nullptr;
    slot_set_save_scene(nullptr);
    app_records_free();
    MacroSceneTest::TearDown();
  }
  ordel_test::TempFolder work_{"save_slot"};
};

TEST_F(SaveSlotTest, TheSlotWritesTheSceneAndItsViewsReadBack) {
  STORED_VIEW v{};
  v.state[0] = 42;
  std::snprintf(v.name, sizeof v.name, "%s", "Фасад");
  views_append(&v);
  const std::string path = work_.str() + "v.j7";
  ASSERT_EQ(slot_save_scene(path.c_str(), 0, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(content(path).substr(0, 7), "J7Scene");

  views_table_init();
  BFS s{};
  ASSERT_EQ(bfs_open(&s, path.c_str(), 1), 1);
  EXPECT_EQ(views_import(&s), 1);
  bfs_close(&s);
  ASSERT_EQ(views_count(), 1);
  EXPECT_STREQ(views_find(nullptr, 1)->name, "Фасад");
  EXPECT_EQ(views_find(nullptr, 1)->state[0], 42);
}

// "save select" picks the objects at the selection prompt (here all of them,
// typed) and writes those alone; the scene keeps its name.
TEST_F(SaveSlotTest, ASelectionSavePicksTheObjectsAtTheSelectionPrompt) {
  commands_set_handlers();
  save_export_slots_install();
  macro_test::scene_line(0);
  macro_test::scene_line(5);
  const std::string path = work_.str() + "picked.j7";
  ordel_test::HeadlessBoxes::ui().push_file_choice(path, 1);
  {
    Feed feed{"save select", "all done"};
    mac_cmd_loop();
  }
  EXPECT_EQ(content(path).substr(0, 7), "J7Scene");
  EXPECT_EQ(scene_state.scene_selection.count, 2);
  EXPECT_EQ(std::string(save_state.save_last_selection_file), path);
  EXPECT_EQ(app_record->scene_file[0], '\0');
  // Cancelled at the prompt: nothing is written.
  const std::string other = work_.str() + "none.j7";
  {
    Feed feed{"save select", "cancel"};
    mac_cmd_loop();
  }
  EXPECT_FALSE(std::filesystem::exists(other));
  lst_init(&scene_state.scene_selection);
  save_seams.save_pick_objects = nullptr;
  save_state.save_last_selection_file[0] = '\0';
}

}  // namespace
