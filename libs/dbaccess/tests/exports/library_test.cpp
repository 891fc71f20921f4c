#include "libs/dbaccess/tests/support/loaded_library.h"

namespace {

using dabrix_test::dabrix;

TEST(DabrixFrame, LoadsByNameAndReportsItsVersion) {
  ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
  auto get_version = dabrix().function<DllGetVersionFn>("DllGetVersion");
  ASSERT_NE(get_version, nullptr);
  DLLVERSIONINFO info{};  // a size field of 0 is filled all the same
  EXPECT_EQ(get_version(&info), &info);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 3u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 0u);
  EXPECT_EQ(info.dwPlatformID, 2u);
  DLLVERSIONINFO through_loader;
  ASSERT_TRUE(dabrix().version(through_loader));
  EXPECT_EQ(through_loader.dwMajorVersion, 3u);
}

TEST(DabrixFrame, ErrorHandlerAndOutputSlot) {
  auto set_handle = dabrix().function<VSetErrHandleFn>("VSetErrHandle");
  auto err_out = dabrix().function<VDBerr_outFn>("VDBerr_out");
  ASSERT_TRUE(set_handle && err_out);
  VErrHandleFn handler = [](const char*) {};
  EXPECT_EQ(set_handle(handler), handler);
  EXPECT_EQ(set_handle(nullptr), nullptr);
  int target = 0;
  EXPECT_EQ(err_out(&target, 7), &target);
}

}  // namespace
