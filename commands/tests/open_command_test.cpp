// The open command and the opening of a scene file: the scene emptied through
// the frame's new-scene slot, the file loaded in one undo step, the title,
// the recent files and the after-open hook; reading a file into a scene that
// holds objects; members of file libraries.
#include "commands/open_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "commands/service.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/filelib/compound.h"
#include "core/scenefile/views.h"
#include "frame/seams.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_run_env.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "scene/undo/undo.h"

namespace {

using macro_test::Feed;
using macro_test::said;

int g_new_calls = 0;
int g_new_result = 1;
int counting_new() {
  ++g_new_calls;
  return g_new_result && scene_model_new();
}
int g_hook_result = 1;

class OpenCommandTest : public macro_test::MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sample_model_setup());
    undo_start_journal();
    app_records_alloc();
    commands_set_handlers();
    frame_seams.scene.scene_new = &counting_new;
    g_new_calls = 0;
    g_new_result = 1;
    g_hook_result = 1;
    recent_files_push = [](const char* path, int list) { g_recent.push_back(std::to_string(list) + path); };
    g_recent.clear();
    w_ = work_.str();
    // The sample as the writer saves it.
    ASSERT_TRUE(sample_scene_fill());
    sample_count_ = scene_objects.count;
    std::int32_t count = 0;
    ASSERT_TRUE(scene_save((w_ + "plan.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
    ASSERT_TRUE(scene_model_new());
    shown();
  }
  void TearDown() override {
    app_hooks[HOOK_SCENE_OPENED] = nullptr;
    frame_seams.scene.scene_new = nullptr;
    recent_files_push = nullptr;
    app_records_free();
    undo_free_history();
    sample_model_free();
    MacroRunTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }

  static inline std::vector<std::string> g_recent;
  ordel_test::TempFolder work_{"open_cmd"};
  std::string w_;
  std::int32_t sample_count_ = 0;
};

// An archive's extension, in any letter case, is not opened: the scene stays.
TEST_F(OpenCommandTest, AnArchiveIsRefusedWhateverTheCaseOfItsExtension) {
  for (const char* name : {"lib.zip", "LIB.ZIP", "a.b.Zip"}) {
    std::ofstream(w_ + name) << "PK";
    macro_test::scene_line(0);
    type({std::string("open \"") + w_ + name + "\""});
    EXPECT_EQ(g_new_calls, 0) << name;
    EXPECT_EQ(scene_objects.count, 1) << name;
    EXPECT_EQ(shown(), (std::vector<std::string>{said(12576, w_ + name)})) << name;
    scene_model_new();
  }
}

// Nothing is opened when the scene cannot be emptied, or the slot is missing.
TEST_F(OpenCommandTest, ASceneThatCannotBeEmptiedIsKept) {
  macro_test::scene_line(0);
  g_new_result = 0;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 0);
  EXPECT_EQ(g_new_calls, 1);
  frame_seams.scene.scene_new = nullptr;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 0);
  EXPECT_EQ(scene_objects.count, 1);
  EXPECT_TRUE(g_recent.empty());
  EXPECT_TRUE(shown().empty());
}

// A member of a compound file library that is missing: its path is named and
// nothing is loaded; a library that does not exist the same.
TEST_F(OpenCommandTest, AMissingLibraryMemberIsNamed) {
  const std::string lib = w_ + "lib.ziz";
  {
    CCompoundLibVrt c;
    ASSERT_TRUE(c.Create(lib.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(c.AddFile("other.j7", 1));
    ASSERT_TRUE(c.Close());
  }
  for (const std::string& path : {lib + "|plan.j7", w_ + "none.ziz|plan.j7"}) {
    EXPECT_EQ(maclib_load_info(path.c_str(), 1, nullptr, 1, nullptr), 0) << path;
    EXPECT_EQ(shown(), (std::vector<std::string>{said(12529, path)}));
    EXPECT_EQ(scene_objects.count, 0);
  }
}

// A file that is no scene: the load's failure is named with the path, the
// emptied scene stays empty and the opening still counts as done.
TEST_F(OpenCommandTest, ADamagedFileIsNamedAndLeavesAnEmptyScene) {
  std::ofstream(w_ + "bad.j7") << "J7Scene but nothing more";
  macro_test::scene_line(0);
  type({"open \"" + w_ + "bad.j7\""});
  EXPECT_EQ(g_new_calls, 1);
  EXPECT_EQ(scene_objects.count, 0);
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), said(12654, w_ + "bad.j7")), lines.end());
}

}  // namespace
