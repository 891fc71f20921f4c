/*
 * Builds small script projects in a temporary folder and checks what BuildProject leaves behind:
 * the header bytes, the packed script and the MAIN_COMPILED record in the description. A typical
 * test writes module files and a p.vtp description, passes a request to BuildProject, then looks
 * at p.vzp directly or unpacks it with read_back. Message boxes are answered from a queue, so an
 * expected question needs its answer pushed before the build starts. The fixture binds the pack
 * and XML libraries first; the case without the pack library runs its build in a process of its
 * own.
 */
#include "tesmar/core/build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "engines/projectfile.h"
#include "platform/files/paths.h"
#include "scrimo/scrimo.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/description.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/core/xml.h"
#include "testing/headless_boxes.h"
#include "testing/suite_library.h"
#include "testing/temp_folder.h"

namespace tesmar {
namespace {

using ordel_test::file_bytes;
using tesmar_test::i32_at;
using tesmar_test::write_bytes;


// host stands before man because man's constructor takes it. Members are destroyed in reverse
// order, so man ends while host still exists.
class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BindPackLibrary(), 1);
    ASSERT_EQ(BindXmlLibrary(), 1);
  }

  // Returns the full path, which can go straight into a description's module list. Writing the
  // same name again replaces the text, which the loops below rely on for p.vtp.
  std::string file(const std::string& name, const std::string& text) {
    write_bytes(dir.str() + name, text);
    return dir.str() + name;
  }
  // The fields are filled by position: description path, language, function, parameters, output
  // path. The default "6,7" suits the two-argument Main of the first test.
  BuildRequest request(const std::string& language = "JScript", const std::string& function = "Main",
                       const std::string& parameters = "6,7") {
    return {dir.str() + "p.vtp", language, function, parameters, dir.str() + "p.vzp"};
  }
  // Unpacks with the pack library's own functions, so it works only after BindPackLibrary has
  // succeeded. The check is EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  scripteng::ScriptProject read_back(const std::string& path) {
    scripteng::ScriptProject p;
    EXPECT_EQ(scripteng::read_script_project(path, p, pack().DecompressData, pack().FreeDecompressData),
              scripteng::ProjectRead::ok);
    return p;
  }

  ordel_test::TempFolder dir{"build"};
  ordel_test::HeadlessBoxes boxes;
  RecordingHost host;
  TalkMan man{host};
};

TEST_F(BuildTest, HeaderFieldsAndTheCompilationRecord) {
  const std::string a = file("a.js", "function Main(a, b) { return a * b; }");
  // The length 35 is given because the text holds a zero byte: 30 characters of code, the zero and
  // "tail". A plain literal would stop at the zero and leave nothing to cut off.
  const std::string b = file("b.js", std::string("function Other() { return 1; }\0tail", 35));
  // The start module a is named again in the module list after b. The expected script below holds
  // it once, at the front.
  file("p.vtp", tesmar_test::description(a, {b, a}, "JScript"));
  std::string date;
  ASSERT_EQ(BuildProject(man, request(), &date), 1);

  const std::string bytes = file_bytes(dir.str() + "p.vzp");
  // Each module ends with a line break of its own, and b's text stops at its zero byte, so "tail"
  // is absent.
  const std::string script = "function Main(a, b) { return a * b; }\r\nfunction Other() { return 1; }\r\n";
  // The header takes 60 bytes, followed by the function name (4 bytes for "Main") and the
  // parameters (3 bytes for "6,7"). The packed script fills the rest.
  ASSERT_GE(bytes.size(), 60u + 4 + 3);
  EXPECT_EQ(bytes.substr(0, 11), std::string("Tesmar_PRJ\0", 11));
  EXPECT_EQ(i32_at(bytes, 16), 1);
  EXPECT_EQ(i32_at(bytes, 20), 0);
  EXPECT_EQ(i32_at(bytes, 24), 1);
  EXPECT_EQ(i32_at(bytes, 28), 4);
  EXPECT_EQ(i32_at(bytes, 32), 3);
  // The unpacked size stands at 36 and the packed size at 40. The packed size is what remains of
  // the file after the 60 + 4 + 3 bytes in front of it.
  EXPECT_EQ(i32_at(bytes, 36), static_cast<std::int32_t>(script.size()));
  EXPECT_EQ(i32_at(bytes, 40), static_cast<std::int32_t>(bytes.size() - 60 - 4 - 3));
  EXPECT_EQ(bytes.substr(44, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(60, 7), "Main6,7");
  EXPECT_EQ(read_back(dir.str() + "p.vzp").script, script);

  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}/\d{1,2}/\d{1,2} - \d{1,2}:\d{1,2}:\d{1,2})"))) << date;
  ProjectDescription d;
  DescriptionDocument doc;
  ASSERT_TRUE(doc.load(dir.str() + "p.vtp"));
  EXPECT_EQ(doc.child_texts("MAIN_COMPILED"), (std::vector<std::string>{date, "???", dir.str() + "p.vzp"}));

  // The script host runs it: the stored parameters, then the caller's.
  const auto run = ordel_test::suite_export<DoTalkProjProc>("Scrimo.dll", "DoTalkProj");
  plat::Variant r;
  // A null parameter text falls back on the stored "6,7", giving 6 * 7 = 42. With "2,3" passed,
  // the same file gives 6.
  EXPECT_EQ(run((dir.str() + "p.vzp").c_str(), nullptr, &r), 1);
  EXPECT_EQ(r.to_int32().value, 42);
  EXPECT_EQ(run((dir.str() + "p.vzp").c_str(), "2,3", &r), 1);
  EXPECT_EQ(r.to_int32().value, 6);
}

TEST(BuildDate, Unpadded) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 126 and 0 stand for January 2026.
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(build_date_text(t), "2026/1/5 - 7:3:9");
}

TEST_F(BuildTest, FieldsFollowWhatTheCallerPasses) {
  const std::string a = file("a.vbs", "Function Main()\r\nMain = 5\r\nEnd Function");
  const struct {
    const char* what;
    std::string language, function, parameters;
    // The expected language code at offset 24. The exact text "VBScript" gives 0; "vbscript"
    // already counts as another language and gives 1.
    std::int32_t code;
  } cases[] = {
      {"VBScript", "VBScript", "Main", "", 0},
      {"other text", "vbscript", "", "", 1},
      {"JScript", "JScript", "", "1", 1},
  };
  for (const auto& c : cases) {
    // The description says otherwise: the caller's values count.
    file("p.vtp", tesmar_test::description(a, {}, "JScript", "Other", "9,9"));
    // A p.vzp left by the previous case would bring up the question about replacing it, and no
    // answer is queued here.
    std::remove((dir.str() + "p.vzp").c_str());
    ASSERT_EQ(BuildProject(man, request(c.language, c.function, c.parameters)), 1) << c.what;
    const std::string bytes = file_bytes(dir.str() + "p.vzp");
    EXPECT_EQ(i32_at(bytes, 24), c.code) << c.what;
    EXPECT_EQ(i32_at(bytes, 28), static_cast<std::int32_t>(c.function.size())) << c.what;
    EXPECT_EQ(i32_at(bytes, 32), static_cast<std::int32_t>(c.parameters.size())) << c.what;
    // Name and parameters follow the header with nothing between them, so the two lengths at 28
    // and 32 are what separates them. With both empty the packed script starts at 60.
    EXPECT_EQ(bytes.substr(60, c.function.size() + c.parameters.size()), c.function + c.parameters) << c.what;
  }
}

// An empty start module is listed but contributes nothing; an open module
// gives its unsaved text.
TEST_F(BuildTest, ScriptTakesEditorTextsAndSkipsEmptyNames) {
  const std::string a = file("a.vbs", "saved"), b = file("b.vbs", "b");
  file("p.vtp", tesmar_test::description("", {a, b, "x;y;z"}));
  ASSERT_TRUE(man.Open(2, dir.str() + "p.vtp"));
  ASSERT_EQ(man.OpenModule(a), 1);
  // Changes the open buffer and does not save, so a.vbs still holds "saved" on disk. Finding
  // "unsaved" in the script shows that the buffer was read.
  man.FindModule(a)->buffer()->set_line(0, "unsaved");
  ASSERT_EQ(BuildProject(man, request()), 1);
  EXPECT_EQ(read_back(dir.str() + "p.vzp").script, "unsaved\r\nb\r\n");
}

TEST_F(BuildTest, WithoutTextCompiledNoFileButTheDescriptionIsUpdated) {
  const std::string a = file("a.vbs", "a");
  std::string x = tesmar_test::description(a, {});
  // The 34 characters are the whole line: two tabs, the 15-character opening tag, the 16-character
  // closing tag and the line break. The description then has no place for the output path, and
  // MAIN_COMPILED ends up with two texts instead of three.
  x.replace(x.find("\t\t<TEXT_COMPILED></TEXT_COMPILED>\n"), 34, "");
  file("p.vtp", x);
  ASSERT_EQ(BuildProject(man, request()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "p.vzp"));
  DescriptionDocument doc;
  ASSERT_TRUE(doc.load(dir.str() + "p.vtp"));
  const auto texts = doc.child_texts("MAIN_COMPILED");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_FALSE(texts[0].empty());
  EXPECT_EQ(texts[1], "???");
}

// Every way a build stops leaves the description byte for byte as it was and
// the compiled file as it was (or absent).
TEST_F(BuildTest, StoppedBuildsLeaveBothFiles) {
  const std::string a = file("a.vbs", "a");
  const std::string good = tesmar_test::description(a, {});
  // Cuts an element out with its content. The 3 added to the name's length covers "</" and ">", so
  // for MODULS the closing tag counts 9 characters. Searching with "<" in front keeps MODULS from
  // matching inside MAIN_MODULS.
  auto without = [&](const std::string& element) {
    std::string x = good;
    const std::size_t from = x.find("<" + element + ">");
    const std::size_t to = x.find("</" + element + ">") + element.size() + 3;
    return x.erase(from, to - from);
  };
  const struct {
    const char* what;
    std::string vtp;
    std::string output;
    std::string existing;  // the compiled file there before
    std::vector<int> answers;
    std::string message;  // the start of the last box; empty: none
  } cases[] = {
      {"no MAIN_MODULS", without("MAIN_MODULS"), "p.vzp", "", {}, ""},
      {"no MODULS", without("MODULS"), "p.vzp", "", {}, ""},
      {"no MAIN_COMPILED", without("MAIN_COMPILED"), "p.vzp", "", {}, ""},
      {"missing module", tesmar_test::description(a, {dir.str() + "gone.vbs"}), "p.vzp", "", {},
       "Модуль " + dir.str() + "gone.vbs не найден!"},
      {"no output path", good, "", "", {}, "Не указан файл"},
      {"not replaced", good, "p.vzp", "old bytes", {plat::IDNO}, "Файл существует. Заменить?"},
      {"cannot create", good, "no/such/p.vzp", "", {}, dir.str() + "no/such/p.vzp was not found."},
  };
  for (const auto& c : cases) {
    // A recorder for each case, so that count() and last_text() tell of this case alone.
    ordel_test::HeadlessBoxes answers(std::initializer_list<int>{});
    for (int v : c.answers) answers.ui().push_answers({v});
    file("p.vtp", c.vtp);
    std::remove((dir.str() + "p.vzp").c_str());
    if (!c.existing.empty()) file("p.vzp", c.existing);
    BuildRequest r = request();
    // An empty output must stay empty; with the folder put in front it would name the folder
    // instead of testing a missing path.
    r.output = c.output.empty() ? "" : dir.str() + c.output;
    EXPECT_EQ(BuildProject(man, r), 0) << c.what;
    EXPECT_EQ(file_bytes(dir.str() + "p.vtp"), c.vtp) << c.what;
    // Where no file was there before, existing is empty, and an absent file reads as empty text
    // too.
    EXPECT_EQ(file_bytes(dir.str() + "p.vzp"), c.existing) << c.what;
    EXPECT_EQ(answers.last_text().substr(0, c.message.size()), c.message) << c.what;
    // An empty prefix matches whatever text was shown, so silence has to be checked by the count.
    if (c.message.empty()) {
      EXPECT_EQ(answers.count(), 0u) << c.what;
    }
  }
}

// Without the compression library the build stops before anything is
// written. Run in a fresh process, where the library was never bound.
TEST(BuildWithoutPackLibrary, WritesNothing) {
  // The threadsafe style starts the test program again for the child instead of only forking. A
  // forked child would inherit a pack library bound by an earlier test. The lines up to
  // EXPECT_EXIT run in the child too, so it has its own files.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ordel_test::TempFolder dir("build_nopack");
  const std::string a = dir.str() + "a.vbs", vtp = dir.str() + "p.vtp";
  write_bytes(a, "a");
  const std::string description = tesmar_test::description(a, {});
  write_bytes(vtp, description);
  // The child reports through its exit code: 0 when the build returned 0, the description is
  // unchanged, no p.vzp exists and the message was shown; 1 when one of these fails; 3 when the
  // XML library did not bind. The program folder is set to the temporary one, which holds no
  // libSqueza.so.
  EXPECT_EXIT(
      {
        ordel_test::HeadlessBoxes boxes;
        if (BindXmlLibrary() != 1) std::_Exit(3);
        plat::set_program_folder(dir.str());
        RecordingHost host;
        TalkMan man(host);
        const int built = BuildProject(man, {vtp, "VBScript", "", "", dir.str() + "p.vzp"});
        const bool unchanged = file_bytes(vtp) == description && !std::filesystem::exists(dir.str() + "p.vzp");
        const bool said = boxes.last_text() == "Cant't find libSqueza.so!";
        std::_Exit(built == 0 && unchanged && said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BuildTest, ReplacingAnExistingFileAfterYes) {
  const std::string a = file("a.vbs", "a");
  file("p.vtp", tesmar_test::description(a, {}));
  file("p.vzp", "old");
  // The answer is queued on the fixture's boxes before the build, which asks because "old" is
  // already there.
  boxes.ui().push_answers({plat::IDYES});
  ASSERT_EQ(BuildProject(man, request()), 1);
  EXPECT_EQ(boxes.last_text(), "Файл существует. Заменить?");
  EXPECT_EQ(read_back(dir.str() + "p.vzp").script, "a\r\n");
}

}  // namespace
}  // namespace tesmar
