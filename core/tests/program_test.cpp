// The program as a user starts it: headless, it starts, journals its run and ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/test_env.h"
#include "platform/text/codepage.h"
#include "testing/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the program with its per-user state in a test folder; its exit code.
// What it writes to the terminal (UTF-8) comes back as Windows-1251, as the tests compare.
int run(const std::string& program, const std::string& state_home, std::string* output) {
  const ordel_test::ProgramRun r = ordel_test::run_program(program, {}, {"XDG_STATE_HOME=" + state_home});
  if (output) *output = plat::utf8_to_cp1251(r.output);
  return r.status;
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
