#include "libs/pack/zipformat.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/text/codepage.h"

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

// How a caller's name is stored, and read back as it was.
TEST(ZipFormat, NamesStoredInCodePage866UnlessItCouldPassForUtf8) {
  const struct {
    const char* name;  // Windows-1251
    bool utf8;
  } cases[] = {
      {"plain\\a.txt", false},
      {"Папка\\Файл.txt", false},
      {"«Цитата».txt", true},  // no place in code page 866
      // In code page 866 "сад" is E1 A0 A4, which is valid UTF-8 (U+1824):
      // stored so, it would be read back as that.
      {"сад.txt", true},
      {"раз\\сад", true},
  };
  for (const auto& c : cases) {
    const squeza::StoredName stored = squeza::stored_name(c.name);
    EXPECT_EQ(stored.utf8, c.utf8) << c.name;
    std::string slashes = c.name;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    EXPECT_EQ(stored.bytes, c.utf8 ? plat::cp1251_to_utf8(slashes) : plat::utf8_to_cp866(plat::cp1251_to_utf8(slashes)))
        << c.name;
    const squeza::ReportedName back = squeza::reported_name(squeza::unicode_name(stored));
    EXPECT_EQ(back.text, c.name);
    EXPECT_TRUE(back.exact) << c.name;
  }
}

// Names as other tools store them: the UTF-8 flag, UTF-8 without it, code page 866.
TEST(ZipFormat, StoredNamesReadAsUtf8WhenTheyCanElseCodePage866) {
  const struct {
    std::string bytes;
    bool flagged;
    std::string reported;  // Windows-1251
    bool exact;
  } cases[] = {
      {"a/b.txt", false, "a\\b.txt", true},
      {"\xD0\xB0.txt", false, "а.txt", true},  // "а" in UTF-8, no flag
      {"\xD0\xB1.txt", false, "б.txt", true},
      {"\xD0\xB0.txt", true, "а.txt", true},
      {"\xA0.txt", false, "а.txt", true},  // "а" in code page 866: not UTF-8
      {"\x8F\xA0\xAF\xAA\xA0/", false, "Папка\\", true},
      {"\xC3\xBC.txt", false, "?.txt", false},  // "ü": no place in Windows-1251
      {"\xEF\xBF\xBD", false, "?", false},  // U+FFFD itself is valid UTF-8
      {"\xC0\x80", false, "?А", false},  // an overlong form is no UTF-8: code page 866's "└А"
  };
  for (const auto& c : cases) {
    const squeza::ReportedName got = squeza::reported_name(squeza::unicode_name({c.bytes, c.flagged}));
    EXPECT_EQ(got.text, c.reported) << c.bytes;
    EXPECT_EQ(got.exact, c.exact) << c.bytes;
  }
}

TEST(ZipFormat, NumberedNamesKeepTheExtension) {
  const struct {
    const char* name;
    const char* numbered;
  } cases[] = {
      {"?.txt", "?~2.txt"},
      {"a\\?.tar.gz", "a\\?.tar~2.gz"},
      {"a.b\\??", "a.b\\??~2"},
      {"?\\", "?~2\\"},
      {".?", ".?~2"},
  };
  for (const auto& c : cases) EXPECT_EQ(squeza::numbered_name(c.name, 2), c.numbered) << c.name;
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

TEST(ZipFormat, FolderByNameOrAttributes) {
  constexpr std::uint8_t kDos = 0, kUnix = 3;
  const auto mode = [](unsigned m) { return static_cast<std::uint32_t>(m) << 16; };
  const struct {
    std::uint8_t opsys;
    std::uint32_t attributes;
    const char* stored;
    bool folder;
  } cases[] = {
      {kDos, 0x10, "a/", true},
      {kDos, 0x10, "a", true},
      {kUnix, mode(S_IFDIR | 0755), "a", true},
      {kDos, 0, "a/", true},
      // A trailing '/' makes a folder whatever the attributes say.
      {kUnix, mode(0600), "a/", true},  // a plain mode without type bits
      {kUnix, mode(S_IFREG | 0644) | 0x20, "a/", true},
      {kDos, 0x20, "a/", true},
      {kDos, 0x20, "a", false},
      {kUnix, mode(0600), "a", false},
      {kUnix, mode(S_IFREG | 0644), "a", false},
      {kDos, mode(S_IFDIR | 0755), "a", false},  // a Unix mode means nothing from DOS
      {kDos, 0, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(squeza::is_folder(c.opsys, c.attributes, c.stored), c.folder)
        << int(c.opsys) << " " << std::hex << c.attributes << " " << c.stored;
}

TEST(ZipFormat, EmptyArchiveRecord) {
  EXPECT_EQ(squeza::empty_archive(""), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  const std::string with_comment = squeza::empty_archive("note");
  ASSERT_EQ(with_comment.size(), 26u);
  EXPECT_EQ(with_comment.substr(20), std::string("\x04\0note", 6));
}

}  // namespace
