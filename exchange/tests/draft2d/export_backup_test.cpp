/*
 * Checks that an existing output file is moved aside before an export and put back if the write
 * fails. The module remembers the backup's name between calls: export_backup_output sets it,
 * export_restore_output uses it, and export_forget_backup drops it. Real files in a temporary
 * folder show what each step leaves on disk.
 */
#include "exchange/draft2d/export_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/msg/lang_text.h"
#include "geom/tests/geo_test.h"
#include "testing/temp_folder.h"

namespace export_backup_cases {

namespace fs = std::filesystem;

class ExportBackup : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    // The remembered name outlives a test, so it is dropped here, or the next test could start
    // with it.
    export_forget_backup();
    GeoMessagesTest::TearDown();
  }
  std::string at(const std::string& name) const { return dir_.str() + name; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call looks at it.
  static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  ordel_test::TempFolder dir_{"backup"};
};

TEST_F(ExportBackup, TheOldFileGoesAsideAndComesBackWhenTheWriteFails) {
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {{"drawing.wmf", "drawing.~wmf"}, {"plain", "plain.~"}};
  for (const auto& c : cases) {
    put(at(c.name), "old");
    put(at(c.backup), "older");  // an earlier backup is replaced
    ASSERT_EQ(export_backup_output(at(c.name).c_str()), 1) << c.name;
    EXPECT_FALSE(fs::exists(at(c.name))) << c.name;
    EXPECT_EQ(ordel_test::file_bytes(at(c.backup)), "old") << c.name;
    EXPECT_EQ(export_backup_name(), at(c.backup));
    put(at(c.name), "partial");
    export_restore_output(at(c.name).c_str());
    EXPECT_EQ(ordel_test::file_bytes(at(c.name)), "old") << c.name;
    EXPECT_FALSE(fs::exists(at(c.backup))) << c.name;
  }
  // A written export keeps its backup on disk; nothing there, nothing to move.
  ASSERT_EQ(export_backup_output(at("drawing.wmf").c_str()), 1);
  export_forget_backup();
  // With the name forgotten, the restore has nothing to bring back, and the backup stays where it
  // is.
  export_restore_output(at("drawing.wmf").c_str());
  EXPECT_TRUE(fs::exists(at("drawing.~wmf")));
  // A missing output file counts as success, and the empty name tells that no backup was made.
  EXPECT_EQ(export_backup_output(at("none.dxf").c_str()), 1);
  EXPECT_STREQ(export_backup_name(), "");
}

TEST_F(ExportBackup, ABackupThatCannotBeMadeIsToldAndStopsTheExport) {
  put(at("a.dxf"), "old");
  fs::create_directory(at("a.~dxf"));
  put(at("a.~dxf/inside"), "x");  // a folder in the way cannot be removed
  EXPECT_EQ(export_backup_output(at("a.dxf").c_str()), 0);
  EXPECT_EQ(ordel_test::file_bytes(at("a.dxf")), "old");
  ASSERT_FALSE(lines().empty());
}

}  // namespace export_backup_cases
