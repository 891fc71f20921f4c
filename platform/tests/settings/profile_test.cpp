/*
 * Runs the INI-style profile functions on real files in a temporary folder and, after writes,
 * compares the whole file byte for byte. Names and values are passed in Windows-1251 even when the
 * file itself is UTF-8 with a mark, so those cases also cover conversion in both directions.
 * Reading is lenient and falls back to the caller's default, while profile_check at the end is
 * strict and reports the first fault with its line.
 */
#include "platform/settings/profile.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include <unistd.h>

#include <filesystem>

#include "platform/files/paths.h"

namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
 protected:
  std::string file() const { return (dir_ / "Ordel.ini").string(); }
  // A failed ASSERT_TRUE leaves only this helper; the test itself goes on.
  void put(const std::string& text) const { ASSERT_TRUE(plat::write_file_atomic(file(), text)); }
  // The placeholder lets a comparison with a missing file fail with a readable message.
  std::string text() const { return plat::read_file(file()).value_or("<missing>"); }
  // Must stay declared before dir_, which takes its path: members are initialised in the order of
  // declaration.
  ordel_test::TempFolder tmp_{"profile_test"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(ProfileTest, WriteReadAndDelete) {
  const std::string f = file();
  ASSERT_TRUE(plat::profile_write_string(f, "Main", "Language", "Ru"));
  // The first write creates the file, and with no line ends to copy it uses CR LF.
  EXPECT_EQ(text(), "[Main]\r\nLanguage=Ru\r\n");
  ASSERT_TRUE(plat::profile_write_string(f, "Main", "Width", "600"));
  ASSERT_TRUE(plat::profile_write_string(f, "Paths", "Plans", "C:\\Plans"));
  // Section and key are found without regard to case, so the value is replaced where it stands and
  // the spelling Main and Language stays.
  ASSERT_TRUE(plat::profile_write_string(f, "main", "LANGUAGE", "En"));
  EXPECT_EQ(text(), "[Main]\r\nLanguage=En\r\nWidth=600\r\n\r\n[Paths]\r\nPlans=C:\\Plans\r\n");
  EXPECT_EQ(plat::profile_string(f, "Main", "Language", "x"), "En");
  EXPECT_EQ(plat::profile_get_int(f, "Main", "Width", -1), 600);
  EXPECT_EQ(plat::profile_sections(f), (std::vector<std::string>{"Main", "Paths"}));
  EXPECT_EQ(plat::profile_keys(f, "MAIN"), (std::vector<std::string>{"Language", "Width"}));

  // A null value deletes the key; with a null key as well, the whole section goes, here with the
  // Width entry still in it.
  ASSERT_TRUE(plat::profile_write_string(f, "Main", "Language", nullptr));
  EXPECT_EQ(plat::profile_string(f, "Main", "Language", "gone"), "gone");
  ASSERT_TRUE(plat::profile_write_string(f, "Main", nullptr, nullptr));
  EXPECT_EQ(text(), "[Paths]\r\nPlans=C:\\Plans\r\n");
  // Deleting what is not there changes nothing and succeeds.
  ASSERT_TRUE(plat::profile_write_string(f, "Main", nullptr, nullptr));
  ASSERT_TRUE(plat::profile_write_string(f, "Paths", "Nothing", nullptr));
  EXPECT_EQ(text(), "[Paths]\r\nPlans=C:\\Plans\r\n");

  // These would not read back as written: ] would end the header early, = would split the key too
  // soon, a leading semicolon would make the entry a comment, and a line feed would break the
  // value in two. An empty key or a null section names nothing.
  for (const auto& [section, key, value] : {std::tuple<const char*, const char*, const char*>{"a]b", "k", "v"},
                                            {"s", "k=k", "v"},
                                            {"s", "", "v"},
                                            {"s", ";k", "v"},
                                            {"s", "k", "two\nlines"},
                                            {nullptr, "k", "v"}}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(plat::profile_write_string(f, section, key, value));
  }
  EXPECT_FALSE(plat::profile_write_string((dir_ / "missing" / "x.ini").string(), "s", "k", "v"));
  EXPECT_EQ(text(), "[Paths]\r\nPlans=C:\\Plans\r\n");
}

TEST_F(ProfileTest, CyrillicNamesMatchWithoutCase) {
  // [Настройки] Ширина=600 Ёлка=1 Їжак=2, asked for as НАСТРОЙКИ, шИРИНА, ёЛКА, їЖАК.
  put("[\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8]\r\n\xD8\xE8\xF0\xE8\xED\xE0=600\r\n\xA8\xEB\xEA\xE0=1\r\n\xAF\xE6\xE0\xEA=2\r\n");
  const std::string f = file();
  const char* section = "\xCD\xC0\xD1\xD2\xD0\xCE\xC9\xCA\xC8";
  // Case pairs are not a fixed distance apart: Ш and ш are D8 and F8, 0x20 apart, but Ё and ё are
  // A8 and B8, only 0x10 apart, as are Ї and ї.
  EXPECT_EQ(plat::profile_get_int(f, section, "\xF8\xC8\xD0\xC8\xCD\xC0", 0), 600);
  EXPECT_EQ(plat::profile_get_int(f, section, "\xB8\xCB\xCA\xC0", 0), 1);
  EXPECT_EQ(plat::profile_get_int(f, section, "\xBF\xC6\xC0\xCA", 0), 2);
  // Different letters stay different: е is not ё.
  EXPECT_EQ(plat::profile_get_int(f, section, "\xE5\xEB\xEA\xE0", 0), 0);
  ASSERT_TRUE(plat::profile_write_string(f, section, "\xF8\xC8\xD0\xC8\xCD\xC0", "700"));
  EXPECT_EQ(text(), "[\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8]\r\n\xD8\xE8\xF0\xE8\xED\xE0=700\r\n\xA8\xEB\xEA\xE0=1\r\n\xAF\xE6\xE0\xEA=2\r\n");
}

// An inserted entry goes straight after the section's last entry, so a comment above the next
// header stays with that header. It takes the file's own line end, or CR LF where the file has
// none.
TEST_F(ProfileTest, UnrelatedChangeKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    // Null deletes the key and its repeats in either case, K = 3 as well as k=1, but only inside
    // the named section. With a null key too, the repeated [s] goes along with [S].
    const char* value;
    const char* after;
  } cases[] = {
      {"replace, LF kept",
       "; settings\n\n[Main]\n  Width = 600 ; not a comment\n# note\nHeight=400\n\n[Other]\nx=1",
       "main", "height", "500",
       "; settings\n\n[Main]\n  Width = 600 ; not a comment\n# note\nHeight=500\n\n[Other]\nx=1"},
      {"insert after the section's last entry, CR LF kept",
       "[Main]\r\na=1\r\n; about Other\r\n\r\n[Other]\r\nb=2\r\n",
       "Main", "c", "3",
       "[Main]\r\na=1\r\nc=3\r\n; about Other\r\n\r\n[Other]\r\nb=2\r\n"},
      {"insert into the last section without a final line end",
       "[Main]\r\na=1",
       "Main", "b", "2",
       "[Main]\r\na=1\r\nb=2\r\n"},
      {"insert into an empty section",
       "[Empty]\n[Next]\n",
       "Empty", "k", "v",
       "[Empty]\nk=v\n[Next]\n"},
      {"new section after a file without line ends",
       "; only a comment",
       "New", "k", "v",
       "; only a comment\r\n\r\n[New]\r\nk=v\r\n"},
      {"delete a key and its repeats",
       "[S]\nk=1\nj=2\nK = 3\n[T]\nk=4\n",
       "s", "k", nullptr,
       "[S]\nj=2\n[T]\nk=4\n"},
      {"delete a section and its repeats",
       "[S]\r\nk=1\r\n[T]\r\nk=2\r\n[s]\r\nk=3\r\n",
       "S", nullptr, nullptr,
       "[T]\r\nk=2\r\n"},
      {"same value: the line keeps its spacing",
       "[S]\n  k =  1  \n",
       "S", "K", "1",
       "[S]\n  k =  1  \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.before);
    ASSERT_TRUE(plat::profile_write_string(file(), c.section, c.key, c.value));
    EXPECT_EQ(text(), c.after);
  }
}

TEST_F(ProfileTest, ReadingValues) {
  put("[S]\r\n"
      "quoted = \"  with blanks  \"\r\n"
      "lone=\"\r\n"
      "empty=\r\n"
      "spaced  =  a b  \r\n"
      "number=12abc\r\n"
      "negative=-5\r\n"
      "plus=+7\r\n"
      "word=abc\r\n"
      "huge=99999999999\r\n"
      "qnum=\"42\"\r\n"
      "first=1\r\n"
      "FIRST=2\r\n"
      "[S]\r\n"
      "second=1\r\n");
  const std::string f = file();
  // One pair of enclosing quotes is dropped and the blanks inside it are kept, while blanks round
  // a bare value are trimmed; a lone quote has no partner and stays. Of first=1 and FIRST=2 the
  // earlier wins.
  const std::pair<const char*, const char*> strings[] = {
      {"quoted", "  with blanks  "}, {"lone", "\""}, {"empty", ""}, {"spaced", "a b"}, {"first", "1"},
      {"second", "default"},  // only the first of repeated sections counts
      {"missing", "default"},
  };
  for (const auto& [key, want] : strings) EXPECT_EQ(plat::profile_string(f, "S", key, "default"), want) << key;

  // Reading stops at the first character that is no digit, so 12abc gives 12. No digits at all, or
  // a number too large for an int, gives the default -1. Quotes come off first, so "42" gives 42.
  const std::pair<const char*, int> numbers[] = {{"number", 12}, {"negative", -5}, {"plus", 7}, {"word", -1},
                                                 {"empty", -1}, {"huge", -1},    {"qnum", 42}, {"missing", -1}};
  for (const auto& [key, want] : numbers) EXPECT_EQ(plat::profile_get_int(f, "S", key, -1), want) << key;

  EXPECT_EQ(plat::profile_string(f, "S", nullptr, "d"), "d");
  EXPECT_EQ(plat::profile_string(f, nullptr, "first", nullptr), "");
  // The second [S] adds nothing to the eleven entries of the first.
  EXPECT_EQ(plat::profile_keys(f, "S").size(), 11u);  // FIRST repeats first
}

// Files from other editors: a UTF-8 byte-order mark, lines ended by CR alone.
TEST_F(ProfileTest, Utf8WithAMarkAndCrLineEnds) {
  const std::string f = file();
  // [Настройки] Ширина=600, then a comment with a character Windows-1251 lacks.
  put("\xEF\xBB\xBF[Настройки]\nШирина=600\n; 中\nИмя=Ёлка 中\n");
  const char* section = "\xED\xE0\xf1\xf2\xf0\xee\xe9\xea\xe8";  // настройки
  EXPECT_EQ(plat::profile_get_int(f, section, "\xD8\xE8\xF0\xE8\xED\xE0", 0), 600);
  EXPECT_EQ(plat::profile_string(f, section, "\xC8\xEC\xFF", ""), "\xA8\xEB\xEA\xE0 ?");
  EXPECT_EQ(plat::profile_sections(f), std::vector<std::string>{"\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8"});
  ASSERT_TRUE(plat::profile_write_string(f, section, "\xD8\xE8\xF0\xE8\xED\xE0", "\xEC\xE0\xEB\xEE"));  // мало
  ASSERT_TRUE(plat::profile_write_string(f, "New", "k", "\xB8"));  // ё
  // The write edits the file's own UTF-8 text and not its converted form: the comment and the
  // untouched value keep 中, which a round trip through Windows-1251 would have turned into a
  // question mark.
  EXPECT_EQ(text(), "\xEF\xBB\xBF[Настройки]\nШирина=мало\n; 中\nИмя=Ёлка 中\n\n[New]\nk=ё\n");

  put("[Main]\rWidth=600\r\r[Other]\rx=1\r");
  EXPECT_EQ(plat::profile_get_int(f, "Main", "Width", 0), 600);
  EXPECT_EQ(plat::profile_get_int(f, "Other", "x", 0), 1);
  EXPECT_EQ(plat::profile_keys(f, "Main"), std::vector<std::string>{"Width"});
  ASSERT_TRUE(plat::profile_write_string(f, "Main", "Height", "400"));
  // Height lands before the empty line and ends in CR like its neighbours.
  EXPECT_EQ(text(), "[Main]\rWidth=600\rHeight=400\r\r[Other]\rx=1\r");
}

TEST_F(ProfileTest, MissingFileAndSmallBuffers) {
  const std::string f = (dir_ / "none.ini").string();
  char buf[8] = "xxxxxxx";
  // Eight bytes hold seven characters and the terminator, so the default is cut to fallbac; the
  // result counts the characters copied, without the terminator.
  EXPECT_EQ(plat::profile_get_string(f, "S", "k", "fallback", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "fallbac");
  EXPECT_EQ(plat::profile_get_string(f, "S", "k", nullptr, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(plat::profile_get_int(f, "S", "k", 9), 9);
  EXPECT_TRUE(plat::profile_sections(f).empty());
  EXPECT_TRUE(plat::profile_keys(f, "S").empty());

  put("[S]\nk=abcdef\n");
  EXPECT_EQ(plat::profile_get_string(file(), "S", "k", "", buf, 4), 3u);
  EXPECT_STREQ(buf, "abc");
  // A marker that shows whether a size of 1 still writes the terminator.
  buf[0] = 'z';
  EXPECT_EQ(plat::profile_get_string(file(), "S", "k", "", buf, 1), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(plat::profile_get_string(file(), "S", "k", "", buf, 0), 0u);
  EXPECT_EQ(plat::profile_get_string(file(), "S", "k", "", buf, 7), 6u);
  EXPECT_STREQ(buf, "abcdef");
  // Windows separators in the file's path.
  EXPECT_EQ(plat::profile_string(dir_.string() + "\\Ordel.ini", "S", "k", ""), "abcdef");
}

}  // namespace

namespace {

// The strict check names the first bad line; the lenient reader would have
// skipped it or cut the value.
TEST_F(ProfileTest, StrictCheckNamesTheFirstBadLine) {
  using F = plat::ProfileFault;
  const std::string v255(255, 'a'), v256(256, 'a');
  // 255 Cyrillic letters are 510 bytes in UTF-8 and still fit.
  std::string cyr255;
  for (int i = 0; i < 255; ++i) cyr255 += "\xD0\xB6";
  const struct {
    std::string text;
    F fault;
    int line;
  } cases[] = {
      {"; c\n# c\n\n[S]\n  k = v\nempty=\nq=\"" + v255 + "\"\n[ T ]\n", F::none, 0},
      {"[S]\nk=" + v255 + "\n", F::none, 0},
      {"\xEF\xBB\xBF[S]\nk=" + cyr255 + "\n", F::none, 0},
      {"[S]\nk=" + v256 + "\n", F::long_value, 2},
      {"\xEF\xBB\xBF[S]\nk=" + cyr255 + "\xD0\xB6\n", F::long_value, 2},
      {"[S]\nk=1\njunk\nz=2\n", F::stray_line, 3},
      {"[S]\n=value\n", F::stray_line, 2},
      {"[S\nk=1\n", F::open_section, 1},
      {"[S]\r\nk=1\r\n[Other\r\n", F::open_section, 3},
  };
  for (const auto& c : cases) {
    put(c.text);
    const plat::ProfileProblem p = plat::profile_check(file(), 255);
    EXPECT_EQ(p.fault, c.fault) << c.text.substr(0, 40);
    EXPECT_EQ(p.line, c.line) << c.text.substr(0, 40);
  }
  // A missing file is a fault here, although the reading functions treat it as empty.
  EXPECT_EQ(plat::profile_check((dir_ / "none.ini").string(), 255).fault, F::unreadable);
}

}  // namespace
