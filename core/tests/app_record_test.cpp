#include "core/app/app_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Written as bytes: the test's own literals are Windows-1251.
const std::string kUmlaut = "\xC3\xA4";        // ä, which Windows-1251 lacks
const std::string kCyrillic = "\xD0\x96";      // Ж, which it has
const std::string kUnassigned = "\xC2\x98";    // U+0098, its byte 0x98

TEST(AppRecord, APathFitsTheProgramsFieldsOnlyWhole) {
  const struct {
    std::string path;
    bool fits;
  } cases[] = {
      {"/home/user/", true},
      {"/home/" + kCyrillic + "/", true},
      {"/home/" + kUnassigned + "/", true},
      {"/home/" + kUmlaut + "/", false},
      {"/home/\xFF/", false},  // not UTF-8 at all
      {"/" + std::string(258, 'a'), true},
      {"/" + std::string(259, 'a'), false},
      {"/" + std::string(200, 'a') + "/" + std::string(29, 'b') + kCyrillic + std::string(27, 'c'),
       true},  // 259 characters in 260 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(app_path_fits(c.path), c.fits);
  }
}

// The start values the system variables read before any settings file: the
// folders are the start folder with its trailing separator.
TEST(AppRecord, StartsWithTheDefaultsOfAFreshRun) {
  ASSERT_EQ(app_record, nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string start = cwd;
  if (start.back() != '/') start += '/';
  app_records_alloc();
  const APP_RECORD& a = *app_record;
  EXPECT_EQ(a.start_folder, start);
  for (const char* folder : {a.config_path, a.scene_folder, a.folder_5, a.export_folder, a.macro_folder,
                             a.proto_folder, a.insert_folder})
    EXPECT_EQ(folder, start);
  EXPECT_EQ(a.sheet_width_mm, 297.0f);
  EXPECT_EQ(a.sheet_height_mm, 210.0f);
  EXPECT_EQ(a.thick_line_limit, 9);
  EXPECT_EQ(a.byte_6, 6);
  EXPECT_EQ(a.export_mode_a, 4);
  EXPECT_EQ(a.export_mode_b, 0);
  EXPECT_EQ(a.option_float_a, 0.0f);
  EXPECT_EQ(a.option_float_b, 0.0f);
  EXPECT_EQ(a.option_word, 1);
  app_records_free();
}

}  // namespace
