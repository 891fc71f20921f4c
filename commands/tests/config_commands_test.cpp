// The configuration commands typed at the prompt: config writes the blocks of
// configuration files, rconfig reads them back, and a damaged file leaves the
// configuration in force.
#include "commands/config_commands.h"

#include <cstring>
#include <fstream>

#include "commands/service.h"
#include "core/settings/setblocks.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/info/scene_stamp.h"
#include "scene/params/config_file.h"
#include "scene/params/param_blocks.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::Feed;
using macro_test::said;

// Drives config and rconfig through the command loop and checks the block value, the lines shown,
// the undo history and how often the view layout hook ran. Block 1006 is the marker: a test saves
// one value, overwrites it in memory, then loads, so the value read afterwards tells whether the
// file was applied.
class ConfigCommandsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    commands_set_handlers();
    param_blocks_free();
    param_blocks_install();
    prog_version_numbers[0] = 7;
    prog_version_numbers[1] = 4;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
    config_seams = {};
    // A lambda without captures can reach only static state, so the counter is a static member;
    // being shared by the tests, it is zeroed here for each.
    config_seams.views_layout = [] { ++layouts_; };
    layouts_ = 0;
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    config_seams = {};
    param_blocks_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  // A raw core block of configuration files: two bytes (stored unaligned).
  static void set_1006(std::int16_t v) { std::memcpy(settings_block_variable(1006), &v, 2); }
  static std::int16_t get_1006() {
    std::int16_t v = 0;
    std::memcpy(&v, settings_block_variable(1006), 2);
    return v;
  }

  ordel_test::TempFolder tmp_{"cfg_cmd_tmp"};
  static inline int layouts_ = 0;
};

TEST_F(ConfigCommandsTest, ConfigSavesAndRconfigLoadsBack) {
  const std::string path = folder_.str() + "mine.cfg";
  set_1006(41);
  type({"config \"" + folder_.str() + "mine\""});  // the extension comes with the prompt
  // The expected line is cut to 79 characters, message and path together, so a long folder name
  // still matches.
  EXPECT_EQ(shown(), std::vector<std::string>{(std::string(txt_load(12583)) + path).substr(0, 79)});
  // Differs from the saved 41, so reading 41 after rconfig can only come from the file.
  set_1006(5);
  undo_begin_step(9);
  undo_commit_step();
  type({"rconfig \"" + path + "\""});
  EXPECT_EQ(get_1006(), 41);
  EXPECT_EQ(shown(), std::vector<std::string>{std::string(txt_load(12584)) + path});
  EXPECT_TRUE(undo_history_empty());
  EXPECT_EQ(layouts_, 1);
}

TEST_F(ConfigCommandsTest, RconfigOfADamagedFileKeepsTheConfigurationInForce) {
  const std::string path = folder_.str() + "bad.cfg";
  set_1006(41);
  ASSERT_EQ(config_file_save(path.c_str()), 1);
  // One extra byte after a complete save is the whole damage; 5 must survive, not the file's 41.
  std::ofstream(path, std::ios::binary | std::ios::app) << 'x';
  set_1006(5);
  type({"rconfig \"" + path + "\""});
  EXPECT_EQ(get_1006(), 5);
  EXPECT_EQ(shown(), std::vector<std::string>{said(12565, path)});
  EXPECT_EQ(layouts_, 0);
}

TEST_F(ConfigCommandsTest, AFailedSaveSaysSo) {
  type({"config \"" + folder_.str() + "no/such/folder/x.cfg\""});
  const std::vector<std::string> lines = shown();
  // Stops the test before back() is called on an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), said(5325));
}

}  // namespace
