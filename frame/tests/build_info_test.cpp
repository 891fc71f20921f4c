/*
 * Checks how the version text, the build date and the title line are put together. The product
 * info hook supplies the name, version and version date, app_format_build_date adds the days
 * passed since that date, and app_init_help builds the title from the result. The language library
 * is loaded first because the texts come from it.
 */
#include "frame/build_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"

namespace {

// A module of version 6.4 of 22 May 2009, named "Ordel" with the suffix " Мебель".
int module_info(int kind, char* out) {
  // Each case copies its text to `out` and then yields 1 through the comma operator; an unknown
  // kind yields 0 and leaves `out` alone.
  switch (kind) {
    case 0: return std::strcpy(out, "Ordel"), 1;
    case 1: return std::strcpy(out, "6.4"), 1;
    case 2: return std::strcpy(out, "2009,05,22"), 1;
    case 19: return std::strcpy(out, " Мебель"), 1;
    default: return 0;
  }
}

class BuildInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str())); }
  void TearDown() override { app_hooks[HOOK_PRODUCT_INFO] = nullptr; }
};

TEST_F(BuildInfoTest, BuildNumberCountsDaysFromTheVersionDate) {
  hook_set(HOOK_PRODUCT_INFO, &module_info);
  // From 22 May 2009 to 16 February 2010 is 270 days, and to 16 January 239. A count outside the
  // three digits is replaced by 001.
  struct Case {
    const char* build_date;
    const char* version;
  } cases[] = {
      {"Feb 16 2010", "6.4.270"},
      {"feb 16 2010", "6.4.270"},
      {"Xyz 16 2010", "6.4.239"},  // an unknown month counts as January
      {"Jan 01 2009", "6.4.001"},  // before the version date
      {"May 22 2012", "6.4.001"},  // past 999 days
  };
  for (const Case& c : cases) {
    char version[260], date_line[260], build_line[260];
    app_format_build_date(c.build_date, version, date_line, build_line);
    EXPECT_STREQ(version, c.version) << c.build_date;
  }
  char version[260], date_line[260], build_line[260];
  app_format_build_date("Feb 16 2010", version, date_line, build_line);
  EXPECT_STREQ(date_line, "16 февраля 2010 г.");
  EXPECT_STREQ(build_line, "Сборка 2010 © Vorn");
}

TEST_F(BuildInfoTest, TitleLineNamesProductVersionAndDate) {
  hook_set(HOOK_PRODUCT_INFO, &module_info);
  app_records_alloc();
  app_init_help();
  // The two spaces in the name are expected: the suffix brings one of its own.
  EXPECT_EQ(std::string(app_record->title_line),
            std::string(txt_load(4000)) + "\"Ordel  Мебель\" версия 6.4.270  16 февраля 2010 г.");
  app_records_free();
}

}  // namespace
