#include "testing/build_paths.h"
#include "platform/libraries/dynlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(SharedObjectName, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Dabrix.dll", "libDabrix.so"},
      {"Dabrix.DLL", "libDabrix.so"},
      {"dabrix.Dll", "libdabrix.so"},
      {"Dabrix", "libDabrix.so"},
      {"libDabrix.so", "libDabrix.so"},
      {"OrdelRu.so", "OrdelRu.so"},
      {"Dabrix.dll.bak", "libDabrix.dll.bak.so"},
      {"/opt/ordel/Dabrix.dll", "/opt/ordel/libDabrix.so"},
      {"plugins\\Cutter.dll", "plugins/libCutter.so"},
      {"\\\\server\\share\\X.dll", "//server/share/libX.so"},
      {".dll", "lib.so"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::shared_object_name(c.in), c.out) << c.in;
}

// Each test sees the build's program folder, where the test libraries are.
class DynLibTest : public testing::Test {
 protected:
  void SetUp() override { plat::set_program_folder(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR)); }
  void TearDown() override { plat::set_program_folder(""); }
};

TEST_F(DynLibTest, LoadsFromTheProgramFolderByDllName) {
  const plat::DynLib lib = plat::DynLib::load("DynTest.dll");
  ASSERT_TRUE(lib.loaded()) << lib.error();
  EXPECT_TRUE(static_cast<bool>(lib));
  EXPECT_EQ(lib.path(), ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR) + "libDynTest.so");
  EXPECT_TRUE(lib.error().empty());

  const auto add = lib.function<int (*)(int, int)>("DynTestAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(lib.symbol("NoSuchExport"), nullptr);
  EXPECT_EQ(lib.symbol("DynTestHidden"), nullptr);  // not exported
  EXPECT_EQ(lib.symbol(nullptr), nullptr);
  EXPECT_EQ(lib.own_function<int (*)(int, int)>("DynTestAdd"), add);
  EXPECT_EQ(lib.own_symbol("NoSuchExport"), nullptr);
}

TEST_F(DynLibTest, ReadsTheVersion) {
  const plat::DynLib lib = plat::DynLib::load("DynTest.dll");
  ASSERT_TRUE(lib.loaded()) << lib.error();
  DLLVERSIONINFO info{};
  ASSERT_TRUE(lib.version(info));
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 3u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 7u);
  EXPECT_EQ(info.dwPlatformID, DLLVER_PLATFORM_NT);
}

TEST_F(DynLibTest, VersionMissingOrFailing) {
  DLLVERSIONINFO info{};
  const plat::DynLib bare = plat::DynLib::load("DynTestNoVersion.dll");
  ASSERT_TRUE(bare.loaded()) << bare.error();
  EXPECT_NE(bare.symbol("DynTestAdd"), nullptr);
  EXPECT_FALSE(bare.version(info));

  // A library that fills nothing leaves a record that no version rule accepts.
  const plat::DynLib failing = plat::DynLib::load("DynTestFailingVersion.dll");
  ASSERT_TRUE(failing.loaded()) << failing.error();
  info.dwMajorVersion = 9;
  EXPECT_TRUE(failing.version(info));
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 0u);

  EXPECT_FALSE(plat::DynLib().version(info));
}

TEST_F(DynLibTest, MissingLibraryGivesTheLoaderText) {
  const plat::DynLib lib = plat::DynLib::load("NoSuchLibraryOfOrdel.dll");
  EXPECT_FALSE(lib.loaded());
  EXPECT_FALSE(static_cast<bool>(lib));
  EXPECT_NE(lib.error().find("libNoSuchLibraryOfOrdel.so"), std::string::npos) << lib.error();
  EXPECT_EQ(lib.symbol("DynTestAdd"), nullptr);
  EXPECT_TRUE(lib.path().empty());

  const plat::DynLib empty = plat::DynLib::load("");
  EXPECT_FALSE(empty.loaded());
  EXPECT_FALSE(empty.error().empty());
}

TEST_F(DynLibTest, ABrokenLibraryInTheProgramFolderIsTheAnswer) {
  const plat::DynLib lib = plat::DynLib::load("DynTestUnresolved.dll");
  EXPECT_FALSE(lib.loaded());
  EXPECT_NE(lib.error().find("dyntest_defined_nowhere"), std::string::npos) << lib.error();
}

TEST_F(DynLibTest, RelativePathsAreRefused) {
  for (const char* path : {"libDynTest.so", "bin/libDynTest.so", "./libDynTest.so", "../bin/libDynTest.so", ""}) {
    const plat::DynLib lib = plat::DynLib::load_path(path);
    EXPECT_FALSE(lib.loaded()) << path;
    EXPECT_FALSE(lib.error().empty()) << path;
  }
  // A name with a relative folder part goes the same way.
  const plat::DynLib lib = plat::DynLib::load("bin\\DynTest.dll");
  EXPECT_FALSE(lib.loaded());
  EXPECT_NE(lib.error().find("bin/libDynTest.so"), std::string::npos) << lib.error();
}

TEST_F(DynLibTest, AbsolutePathsLoad) {
  const std::string path = ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR) + "libDynTest.so";
  const plat::DynLib by_path = plat::DynLib::load_path(path);
  ASSERT_TRUE(by_path.loaded()) << by_path.error();
  EXPECT_EQ(by_path.path(), path);
  const plat::DynLib by_name = plat::DynLib::load(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR) + "DynTest.dll");
  EXPECT_TRUE(by_name.loaded()) << by_name.error();
}

// A copy of the test library under a name of its own in a scratch folder that
// becomes the current folder: a plain name must not find it there.
TEST_F(DynLibTest, NeverLoadsFromTheCurrentFolder) {
  const ordel_test::TempFolder folder("ordel-dynlib");
  const fs::path& scratch = folder.path();
  fs::copy_file(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR) + "libDynTest.so", scratch / "libDynTestInCwd.so",
                fs::copy_options::overwrite_existing);
  const fs::path before = fs::current_path();
  fs::current_path(scratch);
  const plat::DynLib lib = plat::DynLib::load("DynTestInCwd.dll");
  const plat::DynLib rel = plat::DynLib::load_path("libDynTestInCwd.so");
  fs::current_path(before);
  EXPECT_FALSE(lib.loaded()) << lib.path();
  EXPECT_FALSE(rel.loaded()) << rel.path();
}

TEST_F(DynLibTest, ARelativeProgramFolderIsRefused) {
  const fs::path relative = fs::relative(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR));
  ASSERT_FALSE(relative.is_absolute());
  plat::set_program_folder(relative.string() + "/");
  const plat::DynLib lib = plat::DynLib::load("DynTest.dll");
  EXPECT_FALSE(lib.loaded()) << lib.path();
  EXPECT_NE(lib.error().find("not an absolute path"), std::string::npos) << lib.error();
}

// When the program folder lacks the file, the system's search by plain name
// runs. What it finds depends on the machine; one answer that holds everywhere
// (with or without AddressSanitizer, which hides the caller's run path from
// dlopen) is an object already loaded under that name, so the library is
// loaded once by its path first. path() then says where the file is.
TEST_F(DynLibTest, FallsBackToTheSystemSearch) {
  const std::string real = ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR) + "libDynTestNoVersion.so";
  const plat::DynLib first = plat::DynLib::load_path(real);
  ASSERT_TRUE(first.loaded()) << first.error();

  const ordel_test::TempFolder empty("ordel-dynlib-empty");
  plat::set_program_folder(empty.str());
  const plat::DynLib lib = plat::DynLib::load("DynTestNoVersion.dll");
  ASSERT_TRUE(lib.loaded()) << lib.error();
  EXPECT_EQ(lib.native_handle(), first.native_handle());
  EXPECT_EQ(lib.path(), real);
}

TEST_F(DynLibTest, MoveAndClose) {
  plat::DynLib a = plat::DynLib::load("DynTest.dll");
  ASSERT_TRUE(a.loaded()) << a.error();
  void* handle = a.native_handle();
  plat::DynLib b(std::move(a));
  EXPECT_FALSE(a.loaded());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(b.native_handle(), handle);
  plat::DynLib c;
  c = std::move(b);
  EXPECT_EQ(c.native_handle(), handle);
  EXPECT_NE(c.symbol("DynTestAdd"), nullptr);
  c.close();
  EXPECT_FALSE(c.loaded());
  EXPECT_EQ(c.symbol("DynTestAdd"), nullptr);
  c.close();  // twice is harmless
}

}  // namespace
