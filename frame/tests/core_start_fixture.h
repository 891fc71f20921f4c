// A headless start of the real core in a program folder of the test's own: the
// suite's libraries, the main database and the language library linked from
// the build, state and settings under the test's folder, no registry file.
// Needs ORDEL_PROGRAM_DIR_FOR_TESTS (the build's program folder, ending in '/').
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/build_paths.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "frame/language.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

class CoreStartFixture : public ::testing::Test {
 protected:
  explicit CoreStartFixture(const char* folder) : dir_(folder) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    text_init_tables();
    const std::string bin = ordel_test::build_path(ORDEL_PROGRAM_DIR_FOR_TESTS);
    fs::create_directories(program_);
    for (const char* lib : {"libDabrix.so", "libSqueza.so", "libMarklo.so", "CoreMain.mdb"})
      fs::create_symlink(bin + lib, program_ + lib);
    plat::set_program_folder(program_);
    fs::create_symlink(bin + "OrdelRu.so", std::string(app_program_path()) + "Ru.so");
    setenv("XDG_STATE_HOME", (dir_.str() + "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.str() + "config").c_str(), 1);
    plat::registry().set_file("");
    ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
  }
  void TearDown() override {
    for (int slot = 0; slot < HOOK_COUNT; ++slot) app_hooks[slot] = nullptr;
    // The start-up fills the menu-command slots; later suites start without them.
    frame_seams.menucmd = MENUCMD_SEAMS{};
    headless_frame_host().reset();
    msg_reset();
    plat::set_program_folder("");
    ASSERT_EQ(chdir(cwd_), 0);
  }

  ordel_test::TempFolder dir_;
  const std::string program_ = dir_.str() + "bin/";
  ordel_test::HeadlessBoxes boxes_;
  char cwd_[4096];
};
