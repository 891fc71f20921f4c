// The bindings' version rules and messages, with stand-in libraries copied
// into a program folder of the test's own under the names the program knows.
#include "tesmar/core/bind.h"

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

  // A fresh program folder holding the stand-in under the library's name.
  void stand_in(const char* standin, const char* as, const char* version) {
    folders_.emplace_back("tesmar_bind");
    std::filesystem::copy_file(built_ + standin, folders_.back().path() / as);
    plat::set_program_folder(folders_.back().str());
    setenv("TESMAR_STANDIN_VERSION", version, 1);
  }

  std::string built_;
  std::list<ordel_test::TempFolder> folders_;
  ordel_test::HeadlessBoxes boxes_;
};

// Every case of this program ends without the process-wide bindings (after
// its fixture is gone, with whatever it made of the libraries): a case that
// looks for a library where it is missing must not find one that an earlier
// case left loaded, which the system's search by plain name would hand back.
class ReleaseBindingsAfterEachCase : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { tesmar::ReleaseBindings(); }
};
const bool g_bindings_released_after_each_case = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseBindingsAfterEachCase);
  return true;
}();

const char* const kDabrixVersion = "Версия libDabrix.so должна быть не ниже 3.1";
const char* const kSquezaVersion = "Версия libSqueza.so должна быть не ниже 2.2";

TEST_F(Bind, DatabaseLibraryOfMajorVersionThreeAndANonZeroMinor) {
  const struct {
    const char* version;
    int bound;
  } cases[] = {{"3.1", 1}, {"3.9", 1}, {"3.0", 0}, {"4.0", 0}, {"2.5", 0}, {"4.1", 0}};
  for (const auto& c : cases) {
    boxes_.ui().reset_record();
    stand_in("libTesmarStandin.so", "libDabrix.so", c.version);
    tesmar::AdoLibrary ado;
    EXPECT_EQ(ado.bind("Dabrix.dll"), c.bound) << c.version;
    EXPECT_EQ(ado.lib.loaded(), c.bound == 1) << c.version;
    EXPECT_EQ(boxes_.last_text(), c.bound ? "" : kDabrixVersion) << c.version;
    EXPECT_EQ(ado.VRS_SetBmk != nullptr, c.bound == 1) << c.version;
  }
}

TEST_F(Bind, CompressionLibraryOfMajorVersionTwoAndMinorAtLeastTwo) {
  const struct {
    const char* version;
    int bound;
  } cases[] = {{"2.2", 1}, {"2.5", 1}, {"2.1", 0}, {"2.0", 0}, {"3.0", 0}, {"3.2", 0}};
  for (const auto& c : cases) {
    boxes_.ui().reset_record();
    stand_in("libTesmarStandin.so", "libSqueza.so", c.version);
    tesmar::PackLibrary pack;
    EXPECT_EQ(pack.bind("Squeza.dll"), c.bound) << c.version;
    EXPECT_EQ(pack.lib.loaded(), c.bound == 1) << c.version;
    EXPECT_EQ(boxes_.last_text(), c.bound ? "" : kSquezaVersion) << c.version;
    EXPECT_EQ(pack.New_WorkZip != nullptr, c.bound == 1) << c.version;
  }
}

// A library without the version export is refused like an old one; a missing
// library names the file it looked for; a missing entry point fails quietly
// (the database library stays loaded, the compression library does not).
TEST_F(Bind, MissingLibrariesVersionsAndExports) {
  stand_in("libTesmarStandinBare.so", "libDabrix.so", "x");
  tesmar::AdoLibrary ado;
  EXPECT_EQ(ado.bind("Dabrix.dll"), 0);
  EXPECT_EQ(boxes_.last_text(), kDabrixVersion);

  boxes_.ui().reset_record();
  stand_in("libTesmarStandinBare.so", "libDabrix.so", "3.1");
  EXPECT_EQ(ado.bind("Dabrix.dll"), 0);
  EXPECT_TRUE(ado.lib.loaded());
  EXPECT_EQ(boxes_.count(), 0u);

  stand_in("libTesmarStandinBare.so", "libSqueza.so", "2.2");
  tesmar::PackLibrary pack;
  EXPECT_EQ(pack.bind("Squeza.dll"), 0);
  EXPECT_FALSE(pack.lib.loaded());
  EXPECT_EQ(boxes_.count(), 0u);

  // Names no case of this program loads: the real libraries may stay loaded
  // for the program's life (the script library keeps its own binding of the
  // compression library), and the search by plain name would find them.
  const struct {
    const char* dll;
    const char* box;
  } missing[] = {{"DabrixAbsent.dll", "Cant't find libDabrixAbsent.so!"},
                 {"SquezaAbsent.dll", "Cant't find libSquezaAbsent.so!"}};
  for (const auto& m : missing) {
    stand_in("libTesmarStandin.so", "libOther.so", "3.1");
    const int bound = std::string(m.dll) == "DabrixAbsent.dll" ? tesmar::AdoLibrary{}.bind(m.dll)
                                                               : tesmar::PackLibrary{}.bind(m.dll);
    EXPECT_EQ(bound, 0) << m.dll;
    EXPECT_EQ(boxes_.last_text(), m.box) << m.dll;
  }
}

// The program's own bindings: the real libraries of the program folder; the
// compression library is bound once and kept.
TEST_F(Bind, TheProgramsBindingsTakeTheBuiltLibraries) {
  ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
  EXPECT_NE(tesmar::ado().NewADOX_ColumnKeyI, nullptr);
  ASSERT_EQ(tesmar::BindPackLibrary(), 1);
  const CompressDataFn compress = tesmar::pack().CompressData;
  stand_in("libTesmarStandin.so", "libSqueza.so", "2.1");  // no second binding looks at it
  EXPECT_EQ(tesmar::BindPackLibrary(), 1);
  EXPECT_EQ(tesmar::pack().CompressData, compress);
  EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
