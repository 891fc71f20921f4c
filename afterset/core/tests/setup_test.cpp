// The set-up file, the path list with its separators, the path macros, the
// string pieces and the database file check.
#include "afterset/core/setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "afterset/core/stages.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

// The literals here are Windows-1251, as the program's are.

TEST(PathList, EntriesTakeTheRootsOwnSeparator) {
  // The root is trimmed first, then its last slash or backslash sets the separator for what is
  // appended. A root that ends in one keeps it and gets no second; a root with neither kind, such
  // as "Prog", takes a backslash.
  const struct {
    const char* root;
    const char* entries[4];
    const char* base;
  } cases[] = {
      {"C:\\Prog\\", {"C:\\Prog", "C:\\Prog\\", "C:\\Prog\\Bin\\", "C:\\Prog\\Bin\\R3xMain.mdb"}, "C:\\Prog\\Base\\J7BaseV6.mdb"},
      {"C:\\Prog", {"C:\\Prog", "C:\\Prog\\", "C:\\Prog\\Bin\\", "C:\\Prog\\Bin\\R3xMain.mdb"}, "C:\\Prog\\Base\\J7BaseV6.mdb"},
      {"  C:\\Prog \t", {"C:\\Prog", "C:\\Prog\\", "C:\\Prog\\Bin\\", "C:\\Prog\\Bin\\R3xMain.mdb"}, "C:\\Prog\\Base\\J7BaseV6.mdb"},
      {"/opt/prog", {"/opt/prog", "/opt/prog/", "/opt/prog/Bin/", "/opt/prog/Bin/R3xMain.mdb"}, "/opt/prog/Base/J7BaseV6.mdb"},
      {"/opt/prog/", {"/opt/prog", "/opt/prog/", "/opt/prog/Bin/", "/opt/prog/Bin/R3xMain.mdb"}, "/opt/prog/Base/J7BaseV6.mdb"},
      // Only one trailing separator goes; the last one of either kind rules.
      {"C:\\Prog\\\\", {"C:\\Prog\\", "C:\\Prog\\\\", "C:\\Prog\\\\Bin\\", "C:\\Prog\\\\Bin\\R3xMain.mdb"}, "C:\\Prog\\\\Base\\J7BaseV6.mdb"},
      {"C:\\Prog/", {"C:\\Prog", "C:\\Prog/", "C:\\Prog/Bin/", "C:\\Prog/Bin/R3xMain.mdb"}, "C:\\Prog/Base/J7BaseV6.mdb"},
      {"Prog", {"Prog", "Prog\\", "Prog\\Bin\\", "Prog\\Bin\\R3xMain.mdb"}, "Prog\\Base\\J7BaseV6.mdb"},
  };
  for (const auto& c : cases) {
    afterset::PathList paths;
    ASSERT_TRUE(paths.Build(c.root)) << c.root;
    // Entry 0 is empty in every case, so the four expected entries are compared with entries 1 to
    // 4.
    EXPECT_EQ(paths[0], "") << c.root;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(paths[i + 1], c.entries[i]) << c.root << " entry " << i + 1;
    EXPECT_EQ(afterset::BaseDatabasePath(paths), c.base) << c.root;
  }
  // A root of blanks only is refused, and the list must stay empty rather than hold paths built
  // from nothing.
  afterset::PathList paths;
  EXPECT_FALSE(paths.Build(" \t "));
  EXPECT_TRUE(paths.empty());
}

TEST(PathList, MacrosInOrderCaseSensitiveWithoutRescan) {
  afterset::PathList paths;
  // The root itself contains a macro name. If replaced text were scanned again, the expansion
  // would find %TARGETDIR% in its own result and never settle.
  ASSERT_TRUE(paths.Build("C:\\%TARGETDIR%\\"));
  // %WINDIR% is replaced first, with nothing, and %TARGETDIR% second, with the root without its
  // trailing separator. So "%TARGET%WINDIR%DIR%" becomes "%TARGETDIR%" after the first pass and
  // the root after the second.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%TARGETDIR%\\Data\\Models", "C:\\%TARGETDIR%\\Data\\Models"},
      {"%WINDIR%\\a;%TARGETDIR%;%TARGETDIR%", "\\a;C:\\%TARGETDIR%;C:\\%TARGETDIR%"},
      {"%targetdir%\\x %Windir%", "%targetdir%\\x %Windir%"},
      {"%TARGET%WINDIR%DIR%", "C:\\%TARGETDIR%"},  // the first pass makes the second one's macro
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    afterset::ReplacePathMacros(text, paths);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(StringTable, PiecesAndDescriptionsKeepTheirBounds) {
  const std::string first = std::string("1: папка с j7-моделями");
  const std::string last = std::string("1xxx: пользовательские параметры");
  // A negative index is clamped to 0 and gives the first piece.
  EXPECT_EQ(afterset::LoadStringPiece(afterset::IDS_DESCRIPTIONS, -5), first);
  // Index 17 is the last real piece. 18 is just past it, and 100000 is clamped to 250, which is
  // still past it, so all three give the same text.
  EXPECT_EQ(afterset::LoadStringPiece(afterset::IDS_DESCRIPTIONS, 17), last);
  EXPECT_EQ(afterset::LoadStringPiece(afterset::IDS_DESCRIPTIONS, 18), last);
  EXPECT_EQ(afterset::LoadStringPiece(afterset::IDS_DESCRIPTIONS, 100000), last);
  // This string has no fourth piece, so its last piece comes back instead of an empty one.
  EXPECT_EQ(afterset::LoadStringPiece(afterset::IDS_CURRENT_SET, 3), std::string("номер текущего набора"));
  // An id without a string gives an empty text, not an error.
  EXPECT_EQ(afterset::LoadStringPiece(9999, 0), "");
  // The cases stand on both sides of each range's edges: 1 to 16, 100 to 199 and 1001 to 1999. Ids
  // 1 to 16 have a description each, while the two upper ranges share one description per range.
  const struct {
    int id;
    const char* description;
  } cases[] = {
      {0, ""},
      {1, "1: папка с j7-моделями"},
      {16, "16: строка подключения к БД автообновления номенклатуры"},
      {17, ""},
      {99, ""},
      {100, "1xx: дополнительные PTL-библиотеки"},
      {150, "1xx: дополнительные PTL-библиотеки"},
      {199, "1xx: дополнительные PTL-библиотеки"},
      {200, ""},
      {1000, ""},
      {1001, "1xxx: пользовательские параметры"},
      {1999, "1xxx: пользовательские параметры"},
      {2000, ""},
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(afterset::SettingDescription(c.id), std::string(c.description)) << c.id;
}

class SetupFile : public ::testing::Test {
 protected:
  // Writes in binary mode so that the line ends and the bytes of the code page reach the file
  // unchanged. The name is appended directly, because the folder's text already ends with a
  // separator.
  std::string put(const std::string& name, const std::string& text) {
    const std::string path = dir_.str() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ordel_test::TempFolder dir_{"afterset_setup"};
};

TEST_F(SetupFile, ValuesTrimmedNumbersByTheAtoiRuleUtf8AsWindows1251) {
  const std::string body = "[Setup]\r\nRootPath =  C:\\Прог  \r\nR3xMain= 12abc\r\n[exRDT]\r\nWho=abc\r\nCurrent=-7\r\n";
  const std::string ansi = put("a.ini", body);
  // The same content as UTF-8 behind a byte order mark. Both files must read alike, so the loop
  // below expects Windows-1251 text from each of them.
  const std::string utf8 = put("u.ini", "\xEF\xBB\xBF" + plat::cp1251_to_utf8(body));
  for (const std::string& path : {ansi, utf8}) {
    afterset::CIniFile ini(path, true);
    EXPECT_EQ(ini.Check().fault, plat::ProfileFault::none);
    // Section and key are found whatever their letter case, and the blanks around the value are
    // gone.
    EXPECT_EQ(ini.ReadString("setup", "rootpath"), std::string("C:\\Прог")) << path;
    EXPECT_EQ(ini.ReadInt("Setup", "R3xMain"), 12);
    // The key exists but has no leading digits, so the result is 0. The default of 5 is only for a
    // key that is missing, as two lines below.
    EXPECT_EQ(ini.ReadInt("exRDT", "Who", 5), 0);
    EXPECT_EQ(ini.ReadInt("exRDT", "Current"), -7);
    EXPECT_EQ(ini.ReadInt("exRDT", "Missing", 5), 5);
    EXPECT_EQ(ini.ReadString("exRDT", "Missing"), "");
    // The section of the latest read is remembered, in the spelling of that call.
    EXPECT_EQ(ini.section(), "exRDT");
  }
  // A relative name is the program folder's.
  EXPECT_EQ(afterset::CIniFile("SetupInf.ini", true).path(), plat::program_folder() + "SetupInf.ini");
}

TEST_F(SetupFile, EachMalformedKindNamesItsLine) {
  // The long value is a slash and 255 letters, 256 characters in all, so it is one over the limit.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"[Setup]\nRootPath=/x\nstray\n", "a.ini, строка 3: не секция, не запись \"имя=значение\" и не комментарий"},
      {"[Setup\nRootPath=/x\n", "a.ini, строка 1: в строке секции нет \"]\""},
      {"[Setup]\nRootPath=/" + std::string(255, 'x') + "\n", "a.ini, строка 2: значение длиннее 255 символов"},
  };
  for (const auto& c : cases) {
    afterset::CIniFile ini(put("a.ini", c.text), false);
    const std::string message = ini.Describe(ini.Check());
    // Only the end is compared, since the message begins with the folder of the test.
    EXPECT_TRUE(message.ends_with(c.message)) << message;
  }
  afterset::CIniFile missing(dir_.str() + "none.ini", false);
  EXPECT_EQ(missing.Describe(missing.Check()), "Не удается прочитать файл установки " + dir_.str() + "none.ini");
}

TEST_F(SetupFile, DatabaseFileCheck) {
  std::filesystem::create_directories(dir_.path() / "Bin");
  put("Bin/Main.mdb", "x");
  const std::string d = dir_.str();
  // The same folder written with backslashes, for the case with a drive letter in front.
  std::string windows = d;
  for (char& c : windows)
    if (c == '/') c = '\\';
  // The path may mix both separators, but wildcards never match: "Ma?n.mdb" would fit Main.mdb and
  // must still not be found. A colon is accepted only as part of a leading drive letter.
  const struct {
    std::string path;
    bool found;
  } cases[] = {
      {d + "Bin/Main.mdb", true},
      {"C:" + windows + "Bin\\Main.mdb", true},  // a drive letter is no folder part
      {d + "Bin\\main.MDB", true},               // the file name's letter case
      {d + "Bin/Other.mdb", false},
      {d + "Bin", false},                        // a folder is no file
      {"", false},
      {d + "Bin/Ma?n.mdb", false},
      {d + "Bin/*.mdb", false},
      {d + "Bin/Main.m:db", false},
      {d + "B:in/Main.mdb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(afterset::CDirObj::FileExists(c.path), c.found) << c.path;
  // Relative to the current folder, parent steps included.
  const auto here = std::filesystem::current_path();
  // The current folder belongs to the whole process and is restored below. The checks in between
  // are EXPECT, which carries on after a failure, so the restoring line is still reached.
  std::filesystem::current_path(dir_.path() / "Bin");
  EXPECT_TRUE(afterset::CDirObj::FileExists("Main.mdb"));
  EXPECT_TRUE(afterset::CDirObj::FileExists("..\\Bin\\Main.mdb"));
  std::filesystem::current_path(here);
}

}  // namespace
