// Recovery of an auto-saved scene, whole program: a run with auto-save on is
// killed after an auto-save; the next run recovers the scene, saves it under a
// typed name and ends normally, leaving no auto-save file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> state_files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "j7w.jou") out.push_back(name);
  }
  return out;
}

// Sets a 32-bit named setting of a user settings file the program wrote.
bool set_setting(const std::string& path, const std::string& key, std::int32_t value) {
  std::string bytes = ordel_test::file_bytes(path);
  const std::string head = key + std::string("\0\x0b\0\x04\0\0\0", 7);
  const std::size_t at = bytes.find(head);
  if (at == std::string::npos) return false;
  for (int i = 0; i < 4; ++i) bytes[at + head.size() + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
  return true;
}

TEST(Recovery, AKilledRunLeavesTheSceneThatTheNextRunRecoversAndSaves) {
  ordel_test::TempFolder root("recovery");
  const std::string r = root.str();
  for (const char* d : {"home", "config", "state", "data", "cache", "runtime", "work"}) fs::create_directories(r + d);
  fs::copy_file(ordel_test::build_path(ORDEL_E2E_CASES) + "/open_scene/input/plan.j7", r + "work/plan.j7");
  ordel_test::RunOptions options;
  options.clean_env = true;
  options.folder = r + "work";
  options.env = {"PATH=/usr/bin:/bin",          "HOME=" + r + "home",       "XDG_CONFIG_HOME=" + r + "config",
                 "XDG_STATE_HOME=" + r + "state", "XDG_DATA_HOME=" + r + "data", "XDG_CACHE_HOME=" + r + "cache",
                 "XDG_RUNTIME_DIR=" + r + "runtime", "ORDEL_UI=headless"};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) options.env.push_back(std::string(name) + "=" + value);
  const std::string program = ordel_test::build_path(ORDEL_E2E_PROGRAM_DIR) + "Ordel";
  const std::string state = r + "state/Vorn/Ordel/";

  // A first run writes the user settings file; auto-save and recovery go on in it.
  ASSERT_EQ(ordel_test::run_program(program, {}, options).status, 0);
  const std::string acf = r + "config/Vorn/Ordel/Ordel.acf";
  ASSERT_TRUE(set_setting(acf, "Usage", 1));
  ASSERT_TRUE(set_setting(acf, "Recover", 1));

  // Killed once the auto-save has written its settings file.
  ordel_test::RunOptions killed = options;
  killed.input = "autosave\n";
  const ordel_test::ProgramRun first = ordel_test::run_program_until(program, {"plan.j7"}, killed, state + "Ordel.as3");
  EXPECT_EQ(first.status, -1) << first.output;
  ASSERT_EQ(state_files(state).size(), 2u) << first.output;  // the settings file and the scene

  // Recovered ("yes"), then saved under a typed name when asked.
  std::ofstream(r + "work/answers.txt") << "box yes\nbutton 0\nfile " << r << "work/saved.j7\n";
  ordel_test::RunOptions second = options;
  second.env.push_back("ORDEL_ANSWERS=" + r + "work/answers.txt");
  second.input = "SaveUpdate\nwritestr \"done.txt\" \"saved\";\nquit;\n";
  const ordel_test::ProgramRun run = ordel_test::run_program(program, {}, second);
  EXPECT_EQ(run.status, 0) << run.output;
  // The question named the remembered scene and its 13 objects; the save held them.
  EXPECT_NE(run.output.find(r + "work/plan.j7"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("объектов: 13. Восстановить"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Сохранён файл " + r + "work/saved.j7 объектов: 13"), std::string::npos) << run.output;
  EXPECT_EQ(ordel_test::file_bytes(r + "work/done.txt"), "saved\r\n");
  EXPECT_EQ(ordel_test::file_bytes(r + "work/saved.j7").substr(0, 7), "J7Scene");
  EXPECT_TRUE(state_files(state).empty()) << run.output;
}

}  // namespace
