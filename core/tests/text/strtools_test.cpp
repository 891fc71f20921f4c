// Path shortening, digit grouping, removal and insertion, and the code page
// 866 table over every byte.
#include "core/text/strtools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/text/textutil.h"

namespace {

TEST(StrTools, PathShortening) {
  struct Case {
    const char* path;
    int max;
    const char* want;
  };
  const Case cases[] = {
      // 40 characters to 20: the first three, "..." and the file name that fits in 14.
      {"/home/user/projects/kitchens/plan_01.j7a", 20, "/ho.../plan_01.j7a"},
      {"C:\\Work\\Kitchens\\Left\\Corner\\plan.j7", 20, "C:\\...\\plan.j7"},
      {"/a/very_long_file_name_of_a_scene.j7", 20, "/a/..."},  // no tail fits
      {"/short/path", 20, "/short/path"},
      {"/abcdefgh", 5, "/abcd"},  // below 7: the first max characters, never longer
      {"/abcdefgh", 0, ""},
  };
  for (const Case& c : cases) {
    char path[STR_PATH_MAX + 1];
    std::strcpy(path, c.path);
    const int n = text_path_shorten(path, c.max);
    EXPECT_STREQ(path, c.want) << c.path << " to " << c.max;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
    if (std::strlen(c.path) > std::size_t(c.max)) {
      EXPECT_LE(n, c.max);
    }
  }
  // The seam shortens recent file names for the menus.
  ASSERT_NE(app_seams.path_shorten, nullptr);
  char out[21];
  app_seams.path_shorten("/home/user/projects/kitchens/plan_01.j7a", out, 20);
  EXPECT_STREQ(out, "/ho.../plan_01.j7a");
}

TEST(StrTools, DigitGroupingKeepsTheTextAroundAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    char separator;
    const char* want;
  };
  const Case cases[] = {
      {"1234567", '\0', "1 234 567"}, {"123", ' ', "123"},       {"Итого: 1234 шт, 56789", '.', "Итого: 1.234 шт, 56789"},
      {"abc", ' ', "abc"},           {"", ' ', ""},             {"1000", '\'', "1'000"},
  };
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    EXPECT_EQ(str_split_number_suffix(text, sizeof text, c.separator), static_cast<int>(std::strlen(c.want)));
    EXPECT_STREQ(text, c.want);
    std::string s = c.text;
    const int length = text_group_digits(s, c.separator);
    EXPECT_EQ(length, static_cast<int>(s.size()));
    EXPECT_EQ(s, c.want);
  }
  char small[8] = "1234567";  // would need 10 bytes
  EXPECT_EQ(str_split_number_suffix(small, sizeof small, ' '), 7);
  EXPECT_STREQ(small, "1234567");
  std::string long_text(250, 'x');
  long_text += "1234567";  // 257 grouped: past 255
  const std::string before = long_text;
  const int unchanged = text_group_digits(long_text, ' ');
  EXPECT_EQ(unchanged, static_cast<int>(before.size()));
  EXPECT_EQ(long_text, before);
}

TEST(StrTools, RemovalAndInsertion) {
  char text[16] = "a-b--c-";
  str_remove_char(text, '-');
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(text_insert_at(text, sizeof text, "XY", 1), 5);
  EXPECT_STREQ(text, "aXYbc");
  EXPECT_EQ(text_insert_at(text, sizeof text, "Z", 5), 5);  // at the end: nothing
  EXPECT_EQ(text_insert_at(text, 7, "ZZ", 0), 5);           // 7 characters do not fit in 7 bytes
  EXPECT_STREQ(text, "aXYbc");
  EXPECT_EQ(text_insert_at(text, 8, "ZZ", 0), 7);
  EXPECT_STREQ(text, "ZZaXYbc");
}

TEST(StrTools, EveryByteThroughCodePage866AndBack) {
  char all[256], converted[256], back[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  text_1251_to_866(all, converted, 256);
  text_866_to_1251(converted, back, 256);
  EXPECT_EQ(std::memcmp(all, back, 256), 0);
  // A one-to-one table: no two bytes meet.
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<unsigned char>(converted[i]);
    EXPECT_FALSE(seen[b]) << i;
    seen[b] = true;
  }
  EXPECT_EQ(static_cast<unsigned char>(converted[0xC0]), 0x80);  // А
  EXPECT_EQ(static_cast<unsigned char>(converted[0xA8]), 0xF0);  // Ё
  EXPECT_EQ(converted['A'], 'A');
}

TEST(StrTools, NextNumberedName) {
  const struct {
    const char* src;
    int size;
    const char* next;
  } cases[] = {
      {"Block", 256, "Block1"},   {"Block9", 256, "Block10"}, {"A007", 256, "A8"},
      {"Block99", 9, "Block100"}, {"Block99", 8, "Block00"},  // the last digits are kept
      {"Block99", 6, "Block"},    {"", 256, "1"},             {"7", 256, "8"},
      {"Block99", 4, "Blo"},      // the prefix cut to fit, never written past the end
      {"X123456789012345678901234567899", 256, "X123456789012345678901234567900"},
  };
  for (const auto& c : cases) {
    char out[300];
    std::memset(out, '#', sizeof out);
    name_next_number(c.src, out, c.size);
    EXPECT_STREQ(out, c.next) << c.src << " in " << c.size;
    EXPECT_EQ(out[c.size], '#') << c.src << " in " << c.size;  // nothing past the buffer
  }
}

}  // namespace
