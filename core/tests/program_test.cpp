// The program as a user starts it: headless, it starts, journals its run and ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/test_env.h"
#include "platform/codepage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program with XDG_STATE_HOME set; its exit code, or -1.
int run(const std::string& program, const std::string& state_home, std::string* errors) {
  const std::string err_file = state_home + "stderr.txt";
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) env_text.emplace_back(*e);
  env_text.push_back("XDG_STATE_HOME=" + state_home);
  std::vector<char*> env;
  for (auto& s : env_text) env.push_back(s.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // The program writes UTF-8 to the terminal; the tests compare Windows-1251 texts.
  if (errors) *errors = plat::utf8_to_cp1251(plat::read_file(err_file).value_or(""));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, RunsHeadlessAndJournalsItsStartAndEnd) {
  test_env::TempFolder state("program");
  std::string errors;
  ASSERT_EQ(run(plat::program_folder() + "Ordel", state.str(), &errors), 0) << errors;
  const std::string journal = plat::read_file(test_env::user_folder(state) + "j7w.jou").value_or("");
  EXPECT_EQ(journal.rfind("Начало работы: ", 0), 0u) << journal;
  EXPECT_NE(journal.find("\r\nСистема проектирования мебели \"Ordel  Мебель\" версия 6.4.270"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("\r\nКонец работы: "), std::string::npos) << journal;
  EXPECT_EQ(journal.substr(journal.size() - 2), "\r\n");
}

TEST(Program, WithoutItsLanguageLibraryItSaysSoAndFails) {
  test_env::TempFolder state("program_nolang");
  test_env::TempFolder bin("program_bin");
  for (const char* file : {"Ordel", "libplatform.so"})
    fs::copy_file(plat::program_folder() + file, bin.str() + file);
  std::string errors;
  EXPECT_EQ(run(bin.str() + "Ordel", state.str(), &errors), 2);
  EXPECT_NE(errors.find("ФАТАЛЬНАЯ ОШИБКА ИНИЦИАЛИЗАЦИИ!!!"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Отсутствует или испорчен файл с языковыми ресурсами (РУССКИЙ)"), std::string::npos);
  EXPECT_NE(errors.find(plat::utf8_to_cp1251(bin.str() + "OrdelRu.so")), std::string::npos);
  // The box is journalled too.
  const std::string journal = plat::read_file(test_env::user_folder(state) + "j7w.jou").value_or("");
  EXPECT_NE(journal.find("ОШИБКА ИНИЦИАЛИЗАЦИИ"), std::string::npos) << journal;
}

}  // namespace
