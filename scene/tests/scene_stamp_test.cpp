/*
 * Checks that a scene stamp is filled from registry strings, the application record and the
 * product hook. The first test sets up all three, stamps, and puts the shared state back before
 * its checks, so the second can stamp with no hook and no record in place.
 */
#include "scene/info/scene_stamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "platform/settings/registry.h"
#include "testing/temp_folder.h"

namespace {

// Answers kind 8 alone, by copying two bytes into the caller's buffer; other kinds return 0 and
// leave it untouched.
int product_code_hook(int kind, char* out) {
  if (kind != 8) return 0;
  const std::uint16_t code = 0x0C01;
  std::memcpy(out, &code, sizeof code);
  return 1;
}

TEST(SceneStamp, FillsTheIdentificationFields) {
  ordel_test::TempFolder dir("scene_stamp");
  plat::registry().set_file(dir.str() + "registry.reg");
  const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  plat::registry().write_string(plat::RegRoot::local_machine, key, "RegisteredOwner", std::string(25, 'o'));
  plat::registry().write_string(plat::RegRoot::local_machine, key, "RegisteredOrganization", "Vorn");
  app_records_alloc();
  std::memset(app_record->title_line, 't', 200);
  app_record->title_line[200] = '\0';
  prog_version_numbers[0] = 7;
  prog_version_numbers[1] = 0x104;  // only the low byte is kept
  hook_set(HOOK_PRODUCT_INFO, &product_code_hook);

  SCENE_INFO_STAMP stamp;
  // Junk bytes expose a field the stamp would leave unwritten, such as dos_texts, which must come
  // out 0.
  std::memset(&stamp, 0xAB, sizeof stamp);
  scene_info_stamp(&stamp);
  app_hooks[HOOK_PRODUCT_INFO] = nullptr;
  app_records_free();
  plat::registry().set_file("");

  EXPECT_EQ(stamp.product_code, 0x0C01);
  // 25 letters come back as 19 and the 200 of the title as 79, each still ending in a zero.
  EXPECT_EQ(std::string(stamp.owner), std::string(19, 'o'));
  EXPECT_STREQ(stamp.organisation, "Vorn");
  EXPECT_EQ(std::string(stamp.title_line), std::string(79, 't'));
  EXPECT_EQ(stamp.file_version, 6);
  EXPECT_EQ(stamp.format_code, 24);
  EXPECT_EQ(stamp.program_version[0], 7);
  EXPECT_EQ(stamp.program_version[1], 4);
  EXPECT_EQ(stamp.dos_texts, 0);
}

TEST(SceneStamp, WithoutAModuleAnswerTheProductCodeIsZero) {
  SCENE_INFO_STAMP stamp;
  scene_info_stamp(&stamp);
  EXPECT_EQ(stamp.product_code, 0);
  EXPECT_STREQ(stamp.title_line, "");  // no application record
}

}  // namespace
