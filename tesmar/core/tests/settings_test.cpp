// The settings file, the SQL history and the text utilities. Texts here are
// Windows-1251.
#include "tesmar/core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "tesmar/core/services.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

// A case gets its own temporary folder as the program folder, so the settings file and the history
// it makes land there and no case sees another's files.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override { plat::set_program_folder(folder_.str()); }
  // The services go even when a case stops early (the bindings go after
  // each case, bind_test.cpp).
  void TearDown() override {
    // This also runs after cases that started no services or have already stopped them, so
    // StopServices has to bear being called with nothing standing. The folder on disk outlives
    // both steps, because folder_ is a member and goes only with the fixture.
    tesmar::StopServices();
    plat::set_program_folder("");
  }
  // The name is appended directly, which works because folder_.str() ends with a separator.
  std::string path(const char* name) const { return folder_.str() + name; }

  ordel_test::TempFolder folder_{"tesmar_settings"};
};

using Settings = ProgramFolder;
using History = ProgramFolder;

TEST_F(Settings, FileIsNamedAfterTheProgramAndKeepsTheNamedSection) {
  tesmar::CIni ini(1);
  // The expected name comes from the running executable, so the case holds whatever the test
  // binary is called.
  const std::string program(plat::path_file_name(plat::program_file()));
  EXPECT_EQ(ini.path(), path(program.c_str()) + ".ini");
  EXPECT_EQ(ini.GetString("Key", "по умолчанию"), "по умолчанию");
  EXPECT_EQ(ini.GetInt("N", -7), -7);
  // Without a section argument the key goes to the current section, which at the start is
  // "Tesmar". The next write names "Other" and thereby makes it current for the calls that name
  // none.
  ASSERT_TRUE(ini.WriteString("A", "12abc"));
  ASSERT_TRUE(ini.WriteString("B", "abc", "Other"));
  EXPECT_EQ(ini.GetInt("B", 5), 0);             // "Other" is current now: letters give 0
  EXPECT_EQ(ini.GetInt("A", 5), 5);             // not in "Other"
  EXPECT_EQ(ini.GetInt("A", 5, "Tesmar"), 12);  // leading digits
  ASSERT_TRUE(ini.WriteInt("C", -3));
  // The read of "A" made "Tesmar" current again, so "C" was written there. A second object finds
  // it, which shows that the value reached the file.
  EXPECT_EQ(tesmar::CIni(1).GetString("C", "", "Tesmar"), "-3");
}

TEST_F(Settings, EditFontReadsBackOrFallsBackToTheDefault) {
  plat::LogFont f = tesmar::DefaultEditFont();
  f.height = -13;
  f.weight = 700;
  f.italic = 1;
  f.char_set = 204;
  f.pitch_and_family = 49;
  std::strcpy(f.face_name, "Lucida Console");
  const std::string text = tesmar::FormatEditFont(f);
  // Thirteen numbers come before the face name: height first, weight fifth, italic sixth,
  // character set ninth, pitch and family last.
  EXPECT_EQ(text, "-13,0,0,0,700,1,0,0,204,0,0,0,49,Lucida Console");
  const plat::LogFont back = tesmar::ParseEditFont(text);
  // The comparison covers the bytes of face_name after its terminator too. The 14 letters of
  // "Lucida Console" overwrite all 11 of the default "Courier New", so no rest of the old name is
  // left behind.
  EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);

  // A face name of 31 characters is the longest accepted; the list below adds one more and gets
  // the default.
  const std::string thirty_one(31, 'x');
  EXPECT_STREQ(tesmar::ParseEditFont("1,0,0,0,400,0,0,0,1,0,0,0,0," + thirty_one).face_name, thirty_one.c_str());
  const plat::LogFont by_default = tesmar::DefaultEditFont();
  EXPECT_STREQ(by_default.face_name, "Courier New");
  EXPECT_EQ(by_default.height, 16);
  // Parsing is all or nothing: one bad field gives the whole default font. The texts have a comma
  // within the name, too few fields, nothing at all, a name of 32 characters, and an empty eighth
  // number.
  for (const std::string& bad : {std::string("16,0,0,0,400,0,0,0,1,0,0,0,0,Face, Comma"), std::string("1,2,3"),
                                std::string(""), std::string("16,0,0,0,400,0,0,0,1,0,0,0,0,") + thirty_one + "y",
                                std::string("16,0,0,0,400,0,0,,0,1,0,0,0,Face")}) {
    const plat::LogFont got = tesmar::ParseEditFont(bad);
    EXPECT_EQ(std::memcmp(&got, &by_default, sizeof got), 0) << bad;
  }

  tesmar::CIni ini(1);
  tesmar::LookSettings look = tesmar::ReadLookSettings(ini);
  // Nothing about the look is stored yet, so these are the values given for missing keys.
  EXPECT_EQ(look.color_keyword, 16711680);
  EXPECT_EQ(look.color_comment, 32768);
  EXPECT_EQ(look.color_string, 255);
  EXPECT_EQ(look.gui_style, 3);
  look.gui_style = 5;
  look.font = f;
  tesmar::WriteLookSettings(ini, look);
  const tesmar::LookSettings again = tesmar::ReadLookSettings(ini);
  EXPECT_EQ(again.gui_style, 5);
  EXPECT_STREQ(again.font.face_name, "Lucida Console");
}

TEST_F(History, KeepsTheLastThirtyDistinctTextsOneALine) {
  tesmar::CCirFile history;
  EXPECT_EQ(history.path(), path("Logging.log"));
  EXPECT_TRUE(plat::file_exists(history.path()));  // made empty when missing
  EXPECT_EQ(history.Add("SELECT 1"), 1);
  EXPECT_EQ(history.Add("SELECT 1"), 0);
  // A line break would split the entry in the file, so it becomes a space. The pair \r\n counts as
  // one break: with the space already before '*' that makes two spaces, and the lone \n gives one.
  EXPECT_EQ(history.Add("SELECT\r\n *\nFROM T"), 1);
  EXPECT_EQ(history.GetLine(1), "SELECT  * FROM T");
  // Two texts are in the list already, so 29 more make 31 and the oldest, "SELECT 1", goes. Index
  // 0 is the oldest entry and 29 the newest.
  for (int i = 0; i < 29; ++i) history.Add("Q" + std::to_string(i));
  EXPECT_EQ(history.GetCount(), 30);
  EXPECT_EQ(history.GetLine(0), "SELECT  * FROM T");  // the 31st text dropped the oldest
  EXPECT_EQ(history.GetLine(29), "Q28");
  EXPECT_EQ(history.GetLine(30), "");
  EXPECT_EQ(history.GetLine(-1), "");
  // The first object is still alive here, so the texts must have been written by Add and not by a
  // destructor.
  const tesmar::CCirFile loaded;
  EXPECT_EQ(loaded.GetCount(), 30);
  EXPECT_EQ(loaded.GetLine(29), "Q28");
}

TEST_F(History, LoadingTakesWholeLinesEndedByALineFeed) {
  const std::string long_line(10000, 'z');
  // "no end" has no line feed after it and is not taken, which leaves two entries. The 10000
  // characters show that a long line is neither cut nor split.
  std::ofstream(path("Logging.log"), std::ios::binary) << "first\n" << long_line << "\nno end";
  tesmar::CCirFile history;
  ASSERT_EQ(history.GetCount(), 2);
  EXPECT_EQ(history.GetLine(0), "first");
  EXPECT_EQ(history.GetLine(1), long_line);
  // Lines loaded from the file count as duplicates just like those added in this run.
  EXPECT_EQ(history.Add(long_line), 0);
}

// The history's folder is moved away and a regular file takes its name: the
// path then runs through a file, which no user (root neither) can write.
TEST_F(History, AFileThatCannotBeWrittenKeepsTheTextInTheList) {
  const std::string folder = path("programs");
  std::filesystem::create_directory(folder);
  plat::set_program_folder(folder + "/");
  tesmar::CCirFile history;
  ASSERT_EQ(history.Add("one"), 1);
  std::filesystem::rename(folder, path("moved"));
  std::ofstream(folder, std::ios::binary) << "a file, not a folder";
  // Add gives 0 for a failed write as well as for a duplicate, so 0 alone does not say that the
  // text was already there.
  EXPECT_EQ(history.Add("two"), 0);
  EXPECT_EQ(history.GetLine(1), "two");
  // An open handle would have followed the renamed file. That "two" is missing here shows that Add
  // opens the history by its path each time.
  EXPECT_EQ(ordel_test::file_bytes(path("moved/Logging.log")), "one\n");
  EXPECT_EQ(ordel_test::file_bytes(folder), "a file, not a folder");
}

TEST(TextUtilities, SplitTextDropsEmptyPieces) {
  // The separator is matched as a whole and from the left: a single ':' does not split at "::",
  // and ";;;" is one ";;" with a ';' left for the next piece.
  const struct {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,b,,c,", ",", {"a", "b", "c"}},
      {",,", ",", {}},
      {"", ",", {}},
      {"one", ",", {"one"}},
      {"a::b:c", "::", {"a", "b:c"}},
      {"x;;;y", ";;", {"x", ";y"}},
  };
  for (const auto& c : cases) {
    // The first element shows that SplitText appends to the vector and does not clear it.
    std::vector<std::string> got{"kept"};
    tesmar::SplitText(c.text, c.separator, got);
    std::vector<std::string> want{"kept"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(got, want) << c.text;
  }
}

TEST(TextUtilities, SplitPathGivesTheAskedParts) {
  // The folder comes without its trailing slashes, so a file right under the root has an empty
  // one. The extension starts after the last dot: "p.x.vtp" gives "p.x" and "vtp".
  const struct {
    const char* path;
    const char* drive;
    const char* folder;
    const char* file;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\Work\\Сборка\\set.mdb", "C:", "C:\\Work\\Сборка", "set.mdb", "set", "mdb"},
      {"/home/u/p.x.vtp", "", "/home/u", "p.x.vtp", "p.x", "vtp"},
      {"/home/u//", "", "/home/u", "", "", ""},
      {"/noext", "", "", "noext", "noext", ""},
  };
  for (const auto& c : cases) {
    std::string drive, folder, file, name, ext;
    ASSERT_EQ(tesmar::SplitPath(c.path, &drive, &folder, &file, &name, &ext), 1) << c.path;
    EXPECT_EQ(drive + "|" + folder + "|" + file + "|" + name + "|" + ext,
              std::string(c.drive) + "|" + c.folder + "|" + c.file + "|" + c.name + "|" + c.ext);
  }
  // Parts that are not wanted may be null or left out. A relative path gets the working directory
  // as its folder.
  std::string folder;
  ASSERT_EQ(tesmar::SplitPath("rel.js", nullptr, &folder), 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(folder, std::string(cwd));
  // With the slash this path has 2049 characters, which is too long and gives 0.
  EXPECT_EQ(tesmar::SplitPath("/" + std::string(2048, 'a')), 0);
}

TEST(TextUtilities, LineCountAndConversions) {
  EXPECT_EQ(tesmar::LineCount(""), 1);
  // The count is the line feeds plus one, so a closing line feed starts a further, empty line: two
  // give 3.
  EXPECT_EQ(tesmar::LineCount("a\r\nb\n"), 3);

  char16_t wide[8];
  EXPECT_EQ(tesmar::ToWide(wide, "Ёж", 8), wide);
  EXPECT_EQ(std::u16string(wide), u"Ёж");
  char narrow[8];
  EXPECT_EQ(tesmar::ToNarrow(narrow, u"Ёж", 8), narrow);
  EXPECT_STREQ(narrow, "Ёж");
  EXPECT_EQ(tesmar::ToNarrow(narrow, u"Ёж", 8, tesmar::kCpUtf8), narrow);
  EXPECT_STREQ(narrow, "\xD0\x81\xD0\xB6");
  // Too small a buffer, a null pointer or an unknown code page: null, and an empty text.
  EXPECT_EQ(tesmar::ToWide(wide, "abcdefgh", 8), nullptr);
  EXPECT_EQ(wide[0], u'\0');
  // Each of the four letters takes two bytes in UTF-8, so 8 and a terminator would be needed where
  // 4 are allowed.
  EXPECT_EQ(tesmar::ToNarrow(narrow, u"\x0416\x0416\x0416\x0416", 4, tesmar::kCpUtf8), nullptr);
  EXPECT_EQ(narrow[0], '\0');
  EXPECT_EQ(tesmar::ToWide(wide, nullptr, 8), nullptr);
  EXPECT_EQ(tesmar::ToNarrow(nullptr, u"a", 8), nullptr);
  EXPECT_EQ(tesmar::ToWide(wide, "a", 8, 866), nullptr);
}

}  // namespace

namespace {

// Without the database library nothing is made; with it (a copy of the
// build's in the test's program folder) the history is read at once.
TEST_F(Settings, ServicesStandBetweenStartAndStop) {
  ordel_test::HeadlessBoxes boxes;
  std::ofstream(path("Logging.log"), std::ios::binary) << "SELECT 1\n";
  EXPECT_EQ(tesmar::StartServices(), 0);
  EXPECT_EQ(boxes.last_text(), "Cant't find libDabrix.so!");
  EXPECT_EQ(tesmar::services().history, nullptr);
  EXPECT_EQ(tesmar::services().settings, nullptr);

  // With an empty setting program_folder() gives the build's own folder, where the library is
  // copied from. The temporary folder must be set again before the copy is used.
  plat::set_program_folder("");
  const std::string built = plat::program_folder();
  plat::set_program_folder(folder_.str());
  std::filesystem::copy_file(built + "libDabrix.so", folder_.path() / "libDabrix.so");
  ASSERT_EQ(tesmar::StartServices(), 1);
  ASSERT_NE(tesmar::services().history, nullptr);
  EXPECT_EQ(tesmar::services().history->GetLine(0), "SELECT 1");
  EXPECT_EQ(tesmar::services().settings->path().rfind(folder_.str(), 0), 0u);
  // Starting while the services stand succeeds too.
  EXPECT_EQ(tesmar::StartServices(), 1);
  tesmar::StopServices();
  EXPECT_EQ(tesmar::services().history, nullptr);
  EXPECT_EQ(tesmar::services().settings, nullptr);
}

}  // namespace
