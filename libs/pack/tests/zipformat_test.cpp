#include "libs/pack/zipformat.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using squeza::extraction_parts;
using Parts = std::optional<std::vector<std::string>>;

TEST(ZipFormat, ExtractionPartsNeverLeaveTheFolder) {
  const struct {
    const char* name;
    Parts parts;
  } cases[] = {
      {"a\\b.txt", std::vector<std::string>{"a", "b.txt"}},
      {"a/./b//c", std::vector<std::string>{"a", "b", "c"}},
      {"folder\\", std::vector<std::string>{"folder"}},
      {"..", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {"a/../../b", std::nullopt},
      {"\\abs", std::nullopt},
      {"/abs", std::nullopt},
      {"C:\\x", std::nullopt},
      {"c:x", std::nullopt},
      {"", std::nullopt},
      {".\\", std::nullopt},
      {"..x\\y..", std::vector<std::string>{"..x", "y.."}},
  };
  for (const auto& c : cases) EXPECT_EQ(extraction_parts(c.name), c.parts) << c.name;
}

TEST(ZipFormat, DosTimeIsLocalAndHeldInRange) {
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mon = 5;
  tm.tm_mday = 11;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 31;
  tm.tm_isdst = -1;
  const squeza::DosTime t = squeza::dos_time(std::mktime(&tm));
  EXPECT_EQ(t.date, (2024 - 1980) << 9 | 6 << 5 | 11);
  EXPECT_EQ(t.time, 13 << 11 | 45 << 5 | 15);  // two-second steps

  const squeza::DosTime early = squeza::dos_time(0);  // 1970
  EXPECT_EQ(early.date, 1 << 5 | 1);
  EXPECT_EQ(early.time, 0);
  const squeza::DosTime late = squeza::dos_time(static_cast<std::time_t>(8000000000));  // 2223
  EXPECT_EQ(late.date, 127 << 9 | 12 << 5 | 31);
}

TEST(ZipFormat, FolderAttributes) {
  EXPECT_TRUE(squeza::is_folder(0, 0x10, "a/"));
  EXPECT_TRUE(squeza::is_folder(3, static_cast<std::uint32_t>(S_IFDIR | 0755) << 16, "a"));
  EXPECT_FALSE(squeza::is_folder(3, static_cast<std::uint32_t>(S_IFREG | 0644) << 16 | 0x20, "a/"));
  EXPECT_TRUE(squeza::is_folder(0, 0, "a/"));  // nothing said: the name tells
  EXPECT_FALSE(squeza::is_folder(0, 0x20, "a/"));
}

TEST(ZipFormat, EmptyArchiveRecord) {
  EXPECT_EQ(squeza::empty_archive(""), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  const std::string with_comment = squeza::empty_archive("note");
  ASSERT_EQ(with_comment.size(), 26u);
  EXPECT_EQ(with_comment.substr(20), std::string("\x04\0note", 6));
}

}  // namespace
