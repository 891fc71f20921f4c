#include "frame/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/binding/cmdline.h"
#include "core/binding/dbbind.h"
#include "core/binding/libbind.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    ASSERT_EQ(getcwd(saved_cwd_, sizeof saved_cwd_), saved_cwd_);
  }
  void TearDown() override {
    app_records_free();
    ASSERT_EQ(chdir(saved_cwd_), 0);
  }

  // The boxes and the standard error of reporting with a state folder and a start folder.
  std::string report(const std::string& state, const std::string& start) {
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    EXPECT_TRUE(plat::make_folders(start));
    EXPECT_EQ(chdir(start.c_str()), 0);
    app_records_alloc();
    ::testing::internal::CaptureStderr();
    app_report_unfit_folders();
    return ::testing::internal::GetCapturedStderr();
  }

  ordel_test::TempFolder dir_{"startup"};
  ordel_test::HeadlessBoxes boxes_;
  char saved_cwd_[4096];
};

// A user folder with a character Windows-1251 lacks and a start folder longer
// than its 259-character fields: each is named on standard error as the system
// has it, and in a warning box as the code page shows it.
TEST_F(StartupTest, FoldersThatDoNotFitTheProgramsFieldsAreReported) {
  const std::string state = dir_.str() + "zust\xC3\xA4nde/";  // UTF-8 "zustände"
  const std::string start = dir_.str() + std::string(250, 'S') + "/";
  const std::string err = report(state, start);

  const std::string user = state + "Vorn/Ordel/";
  ASSERT_EQ(boxes_.count(), 2u);
  for (const auto& box : boxes_.shown()) {
    EXPECT_EQ(box.caption, app_window_title());
    EXPECT_EQ(box.type, plat::MB_OK | plat::MB_ICONWARNING);
  }
  const std::string format = txt_load(4279);  // the folder's name ends it
  const std::string lead = format.substr(0, format.find("%s"));
  EXPECT_EQ(boxes_.shown()[0].text, lead + dir_.str() + "zust?nde/Vorn/Ordel/");
  EXPECT_EQ(boxes_.shown()[1].text, lead + start);
  const std::string lead_utf8 = "Ordel: " + plat::cp1251_to_utf8(lead);
  EXPECT_EQ(err, lead_utf8 + user + "\n" + lead_utf8 + start + "\n");
}

TEST_F(StartupTest, FoldersThatFitGoUnmentioned) {
  const std::string err = report(dir_.str() + "state/", dir_.str() + "work/");
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(err, "");
}

// The libraries of the program folder bind in order and unbind at the end.
TEST_F(StartupTest, TheSuitesLibrariesBindAndUnbind) {
  ASSERT_EQ(app_bind_libraries(), 1);
  EXPECT_TRUE(dbb_library_loaded());
  EXPECT_TRUE(pack_library_loaded());
  EXPECT_TRUE(xml_library_loaded());
  EXPECT_NE(dbb.VRS_SetBmk, nullptr);
  EXPECT_NE(lib_bindings.packb.New_WorkZip, nullptr);
  EXPECT_NE(lib_bindings.xmlb.New_DOMDocument, nullptr);
  app_unbind_libraries();
  EXPECT_FALSE(dbb_library_loaded());
  EXPECT_FALSE(pack_library_loaded());
  EXPECT_FALSE(xml_library_loaded());
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(StartupTest, TheCommandLineFilesAreKeptForTheRun) {
  ASSERT_EQ(chdir(dir_.str().c_str()), 0);
  ASSERT_EQ(app_read_command_line("/home/u/a.j7 -m:x"), 1);
  EXPECT_STREQ(app_command_line_files().document, "/home/u/a.j7");
  EXPECT_EQ(std::string(app_command_line_files().macro),
            plat::utf8_to_cp1251(std::filesystem::canonical(dir_.path()).string()) + "/x.mac");
  EXPECT_EQ(app_read_command_line("/foo"), 0);  // the headless default: No
  EXPECT_EQ(boxes_.count(), 1u);
}

}  // namespace
