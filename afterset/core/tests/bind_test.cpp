// The binding's version rule and messages, with the workbench's stand-in
// libraries copied into a program folder of the test's own.
#include "afterset/core/bind.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <list>

#include "platform/files/paths.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

class Bind : public ::testing::Test {
 protected:
  void SetUp() override { built_ = plat::program_folder(); }
  void TearDown() override {
    plat::set_program_folder("");
    unsetenv("TESMAR_STANDIN_VERSION");
  }
  void stand_in(const char* standin, const char* version) {
    folders_.emplace_back("afterset_bind");
    // A null name leaves the folder empty, which gives the case where no library is found.
    if (standin) std::filesystem::copy_file(built_ + standin, folders_.back().path() / "libDabrix.so");
    plat::set_program_folder(folders_.back().str());
    setenv("TESMAR_STANDIN_VERSION", version, 1);
  }

  std::string built_;
  std::list<ordel_test::TempFolder> folders_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(Bind, MajorVersionThreeOnlyAndEveryExport) {
  const struct {
    const char* standin;
    const char* version;
    int bound;
    const char* box;
  } cases[] = {
      {"libTesmarStandin.so", "3.0", 1, ""},
      {"libTesmarStandin.so", "3.7", 1, ""},
      {"libTesmarStandin.so", "2.5", 0, "Версия Dabrix.Dll должна быть не ниже 3.0"},
      {"libTesmarStandin.so", "4.0", 0, "Версия Dabrix.Dll должна быть не ниже 3.0"},
      {"libTesmarStandin.so", "none", 0, "Версия Dabrix.Dll должна быть не ниже 3.0"},
      {"libTesmarStandinBare.so", "3.1", 0, ""},  // an export missing: no box
      {nullptr, "3.1", 0, "Cant't find libDabrix.so!"},
  };
  for (const auto& c : cases) {
    boxes_.ui().reset_record();
    stand_in(c.standin, c.version);
    afterset::Dabrix dabrix;
    EXPECT_EQ(afterset::BindDabrix(dabrix), c.bound) << c.version;
    EXPECT_EQ(boxes_.last_text(), c.box) << c.version;
    EXPECT_EQ(dabrix.NewADO_Database != nullptr, c.bound == 1) << c.version;
    // Unbinding runs after refused binds too, and must leave nothing loaded in either case.
    afterset::UnbindDabrix(dabrix);
    EXPECT_FALSE(dabrix.lib.loaded());
  }
}

}  // namespace
