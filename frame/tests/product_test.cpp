/*
 * Checks the texts by which the program names itself: product names, version and build date, the
 * title line, the start-up error messages and the paths built from the program's own. Product
 * questions go to the function in the HOOK_PRODUCT_INFO slot first, and the core supplies what
 * that function leaves unanswered. The fixture loads the Russian language library before each of
 * its tests, since many expected strings come from it. The hook slot is shared by the whole
 * program, so a test sets it for itself and the fixture empties it afterwards.
 */
#include "frame/product.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "frame/app_record.h"
#include "frame/hooks.h"
#include "frame/language.h"
#include "furniture/frame/module_main.h"
#include "platform/files/paths.h"

namespace {

class ProductTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str())); }
  void TearDown() override { app_hooks[HOOK_PRODUCT_INFO] = nullptr; }
  static std::string info(int kind) {
    char out[260];
    app_product_info(kind, out);
    return out;
  }
};

TEST_F(ProductTest, TheModuleAnswersFirstAndTheCoreFillsTheRest) {
  EXPECT_EQ(info(0), "D7Adir");
  EXPECT_EQ(info(9), "Repvex.DLL");
  // Before this call the answers are the core's own. Afterwards kind 0 changes to the module's
  // name, while kind 9 still gives the core's answer.
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  EXPECT_EQ(info(0), "Ordel");
  EXPECT_EQ(std::string(app_window_title()), "Ordel");
  EXPECT_EQ(info(19), " Мебель");
  EXPECT_EQ(info(12), "CoreMain.mdb");  // not the module's to answer yet
  EXPECT_EQ(info(9), "Repvex.DLL");
  // Kind 22 answers with 16-bit numbers instead of text. The info helper would stop at the first
  // zero byte, so the raw buffer is copied out here.
  char out[260];
  app_product_info(22, out);
  std::uint16_t languages[3];
  std::memcpy(languages, out, sizeof languages);
  EXPECT_EQ(languages[0], 2);
  EXPECT_EQ(languages[2], 3);
}

// From 22 May 2009 to 16 February 2010 there are 223 days to the end of the year and 47 after it,
// hence 270. With the month read as January it is 223 + 16 = 239. A count before the start or
// above 999 falls back to 001; 22 May 2012 would be day 1096.
TEST_F(ProductTest, BuildNumberCountsDaysFromTheVersionDate) {
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);  // version 6.4 of 22 May 2009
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

TEST_F(ProductTest, TitleLineNamesProductVersionAndDate) {
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  // The title line lives in the application record, so the record must be allocated before
  // app_init_help fills it and freed only after the comparison.
  app_records_alloc();
  app_init_help();
  EXPECT_EQ(std::string(app_record->title_line),
            std::string(txt_load(4000)) + "\"Ordel  Мебель\" версия 6.4.270  16 февраля 2010 г.");
  app_records_free();
}

TEST_F(ProductTest, StartUpErrorTexts) {
  char message[1024], caption[256];
  // The last argument picks the ending: 1 announces that the program will close, 0 offers a choice
  // of language. A valid language index gives the message in that language, while -1 and LANG_MAX
  // lie outside the range and give English text.
  txt_language_error_text(message, sizeof message, caption, sizeof caption, 0, nullptr, 1, 1);
  EXPECT_STREQ(caption, "D7Adir 6.0 ФАТАЛЬНАЯ ОШИБКА ИНИЦИАЛИЗАЦИИ!!!");
  const std::string text = message;
  // Searching backwards from position 0 can only match at the start, so this checks the beginning
  // of the message.
  EXPECT_EQ(text.rfind("Отсутствует или испорчен файл с языковыми ресурсами (РУССКИЙ)\n\n", 0), 0u);
  EXPECT_NE(text.find("Ru.so\n\nПрограмма будет закрыта"), std::string::npos);

  txt_language_error_text(message, sizeof message, caption, sizeof caption, -1, "/l:xx", 0, 0);
  EXPECT_STREQ(caption, "D7Adir 6.0 STARTUP ERROR!!!");
  EXPECT_STREQ(message,
               "Invalid language key in command line\n\n/l:xx\n\nSelect existing language to continue,\n"
               "or press [Cancel] to exit");
  txt_language_error_text(message, sizeof message, caption, sizeof caption, LANG_MAX, nullptr, 0, 1);
  EXPECT_STREQ(message, "Invalid language entry in system registry\n\nProgram will by canceled");
}

TEST(Language, ProgramPathDropsOnlyTheFileNamesExtension) {
  const std::string path = app_program_path();
  EXPECT_EQ(path.find(".so"), std::string::npos);
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "frame_tests");
  char lib[4096];
  // A library path is the program path without its extension, followed directly by the language's
  // suffix, which is Bgr.so for language 3.
  lang_library_path(3, lib, sizeof lib);
  EXPECT_EQ(std::string(lib), path + "Bgr.so");
}

}  // namespace
