#include "frame/language.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/txt.h"
#include "platform/files/paths.h"

namespace {

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str())); }
};

TEST_F(LanguageTest, StartUpErrorTexts) {
  char message[1024], caption[256];
  txt_language_error_text(message, sizeof message, caption, sizeof caption, 0, nullptr, 1, 1);
  EXPECT_STREQ(caption, "D7Adir 6.0 ФАТАЛЬНАЯ ОШИБКА ИНИЦИАЛИЗАЦИИ!!!");
  const std::string text = message;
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
  lang_library_path(3, lib, sizeof lib);
  EXPECT_EQ(std::string(lib), path + "Bgr.so");
}

}  // namespace
