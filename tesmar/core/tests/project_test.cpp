/*
 * Drives a TalkMan, the object that holds one open project, against project and module files
 * written into a temporary folder. The path under test runs from Open, through Compose, which
 * joins the modules into one text with a line map, to the methods that carry project lines and
 * offsets to a module's line or back. Modules opened in between supply editor text, breakpoints
 * and marks. Two shared recorders, the host's call list and the message boxes, show what the user
 * interface would have been told. The first two tests need no TalkMan: they check the line mapping
 * and the module list on their own.
 */
#include "tesmar/core/project.h"

#include <gtest/gtest.h>

#include "tesmar/core/tests/fixtures.h"
#include "tesmar/core/xml.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace tesmar {
namespace {

using tesmar_test::description;
using tesmar_test::write_bytes;

// Each test gets a fresh folder and a fresh TalkMan. The host must stay declared before man, since
// members are constructed in that order and man is built on it.
class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(BindXmlLibrary(), 1); }
  // Returns the full path, so the result can go straight into a description or an OpenModule call.
  // The name is appended to the folder text without a separator, and an existing file of that name
  // is replaced.
  std::string file(const std::string& name, const std::string& text) {
    write_bytes(dir.str() + name, text);
    return dir.str() + name;
  }
  // The description always lands in p.vtp, so a second call within a test overwrites the first.
  // Start function and parameters keep the fixture's defaults, Main and 1,2, which later
  // expectations rely on.
  std::string project(const std::string& main, const std::vector<std::string>& modules,
                      const std::string& language = "VBScript") {
    return file("p.vtp", description(main, modules, language));
  }

  ordel_test::TempFolder dir{"project"};
  ordel_test::HeadlessBoxes boxes;
  RecordingHost host;
  TalkMan man{host};
};

TEST(LineMap, MapsProjectLinesToModules) {
  const std::vector<CompositeItem> map = {{"a", 0, 10, 0}, {"b", 0, 5, 0}, {"c", 0, 7, 0}};
  const struct {
    int line, module, in_module;
  } cases[] = {{0, 0, 0}, {9, 0, 9}, {10, 1, 0}, {14, 1, 4}, {15, 2, 0}, {21, 2, 6}, {22, -1, -1}, {-1, -1, -1}};
  for (const auto& c : cases) {
    const MappedLine m = map_line(map, c.line);
    EXPECT_EQ(m.module, c.module) << c.line;
    EXPECT_EQ(m.line, c.in_module) << c.line;
  }
}

TEST(BuildList, StartModuleFirstAndOnce) {
  const struct {
    std::string main;
    // Entries equal to the start module and empty entries are dropped from the rest, while other
    // duplicates stay: b.vbs remains twice. The comparison is case-sensitive, so A.vbs does not
    // count as a.vbs, and an empty start module still takes the first place.
    std::vector<std::string> modules, list;
  } cases[] = {
      {"a.vbs", {"b.vbs", "a.vbs", "", "b.vbs"}, {"a.vbs", "b.vbs", "b.vbs"}},
      {"", {"b.vbs"}, {"", "b.vbs"}},
      {"a.vbs", {"A.vbs"}, {"a.vbs", "A.vbs"}},
  };
  for (const auto& c : cases) {
    ProjectDescription d;
    d.main_module = c.main;
    d.modules = c.modules;
    EXPECT_EQ(build_list(d), c.list) << c.main;
  }
}

TEST_F(ProjectTest, OpenChecksLanguageAndRefusesASecondOpen) {
  const struct {
    std::string language;
    bool opens;
  } cases[] = {{"VBScript", true}, {"JScript", true}, {"vbscript", false}, {"", false}};
  for (const auto& c : cases) {
    // A new TalkMan for each case, because one successful Open would make the next be refused
    // whatever its language.
    TalkMan m(host);
    EXPECT_EQ(m.Open(2, project("a.vbs", {}, c.language)), c.opens) << c.language;
    EXPECT_EQ(m.kind(), c.opens ? 2 : 0);
  }
  // A failed Open must leave man closed, or the valid Open on the next line would be refused.
  EXPECT_FALSE(man.Open(2, dir.str() + "missing.vtp"));
  ASSERT_TRUE(man.Open(2, project("a.vbs", {})));
  EXPECT_EQ(man.language(), 1);
  EXPECT_FALSE(man.Open(1, dir.str() + "s.mdb"));
  EXPECT_EQ(boxes.last_text(), "Проект/набор уже открыт!");
  EXPECT_EQ(man.open_path(), dir.str() + "p.vtp");
}

// Line counts include the appended CR LF; a module of the start module's
// name in MODULS is composed once; a skipped reference contributes nothing.
TEST_F(ProjectTest, ComposeJoinsModulesAndMapsThem) {
  const std::string a = file("a.vbs", "a1\r\na2"), b = file("b.vbs", "b1\nb2\r\n"), c = file("c.js", "c1\0junk");
  ASSERT_TRUE(man.Open(2, project(a, {b, a, "x;y;z", c})));
  ASSERT_TRUE(man.Compose());
  EXPECT_EQ(man.project_text(), "a1\r\na2\r\nb1\nb2\r\n\r\nc1\r\n");
  ASSERT_EQ(man.line_map().size(), 3u);
  // Traced: a1 CR LF a2 is 6 characters, plus the appended CR LF 8, on 2 lines. Module b already
  // ends in CR LF, yet gets another: 7 + 2 = 9 characters and a third, empty line. c1 with its
  // line end gives 4.
  const int counts[] = {2, 3, 1}, lengths[] = {8, 9, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(man.line_map()[static_cast<std::size_t>(i)].line_count, counts[i]);
    EXPECT_EQ(man.line_map()[static_cast<std::size_t>(i)].length, lengths[i]);
    EXPECT_EQ(man.line_map()[static_cast<std::size_t>(i)].from_editor, 0);
  }
  EXPECT_EQ(man.start_function(), "Main");
  EXPECT_EQ(man.start_parameters(), "1,2");
}

TEST_F(ProjectTest, ComposeTakesTheUnsavedEditorText) {
  const std::string a = file("a.vbs", "old"), b = file("b.vbs", "b");
  ASSERT_TRUE(man.Open(2, project(a, {b})));
  ASSERT_EQ(man.OpenModule(a), 1);
  // The edit goes to the buffer alone. Compose has to prefer an open module's buffer to its file,
  // and must not save it on the way: the file still reads old at the end.
  man.FindModule(a)->buffer()->set_line(0, "new");
  ASSERT_TRUE(man.Compose());
  EXPECT_EQ(man.project_text(), "new\r\nb\r\n");
  EXPECT_EQ(man.line_map()[0].from_editor, 1);
  EXPECT_EQ(ordel_test::file_bytes(a), "old");
}

TEST_F(ProjectTest, ComposeOfAMissingModuleLeavesTextAndMapEmpty) {
  const std::string a = file("a.vbs", "a");
  // The start module is readable and only the second one is gone, so this shows that no partly
  // joined text or map survives the failure.
  ASSERT_TRUE(man.Open(2, project(a, {dir.str() + "gone.vbs"})));
  EXPECT_FALSE(man.Compose());
  EXPECT_EQ(boxes.last_text(), "Модуль " + dir.str() + "gone.vbs не найден!");
  EXPECT_TRUE(man.project_text().empty());
  EXPECT_TRUE(man.line_map().empty());
}

TEST_F(ProjectTest, ComposeOfABrokenDescriptionChangesNothing) {
  const std::string a = file("a.vbs", "a");
  ASSERT_TRUE(man.Open(2, project(a, {})));
  ASSERT_TRUE(man.Compose());
  // Replaces the description behind the open project. Compose reads it again on each call, and
  // fails here before touching the result of the earlier call, unlike the missing module above,
  // which empties it.
  file("p.vtp", "<P><LANG>");
  const std::size_t before = boxes.count();
  EXPECT_FALSE(man.Compose());
  EXPECT_EQ(boxes.count(), before + 1);
  EXPECT_EQ(man.project_text(), "a\r\n");
  EXPECT_EQ(man.line_map().size(), 1u);
}

// Offsets count each earlier line's length and two characters for its end,
// on top of the modules before; closed modules give no breakpoints.
TEST_F(ProjectTest, CollectBreakpointsOffsets) {
  const std::string a = file("a.vbs", "x\r\nyy\r\nzzz"), b = file("b.vbs", "p\r\nqq"), c = file("c.vbs", "r");
  // Module c sits between a and b and is never opened: it yields no breakpoint itself but still
  // moves b's lines and offsets.
  ASSERT_TRUE(man.Open(2, project(a, {c, b})));
  ASSERT_EQ(man.OpenModule(a), 1);
  ASSERT_EQ(man.OpenModule(b), 1);
  man.FindModule(a)->buffer()->set_flag(2, kLineBreakpoint, true);
  // The flags in b are set in reverse order, while the result is expected in line order.
  man.FindModule(b)->buffer()->set_flag(1, kLineBreakpoint, true);
  man.FindModule(b)->buffer()->set_flag(0, kLineBreakpoint, true);
  ASSERT_TRUE(man.Compose());
  // a: 12 characters, 3 lines; c: 3 characters, 1 line.
  const std::vector<RunBreakpoint> got = man.CollectBreakpoints();
  ASSERT_EQ(got.size(), 3u);
  const struct {
    int line, offset, length;
  } want[] = {{2, 7, 3}, {4, 15, 1}, {5, 18, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].line, want[i].line) << i;
    EXPECT_EQ(got[i].offset, want[i].offset) << i;
    EXPECT_EQ(got[i].length, want[i].length) << i;
    EXPECT_EQ(man.project_text().substr(static_cast<std::size_t>(got[i].offset),
                                        static_cast<std::size_t>(got[i].length)),
              i == 0 ? "zzz" : i == 1 ? "p" : "qq");
  }
}

TEST_F(ProjectTest, OpenModuleTwiceBringsTheFirstToTheTop) {
  const std::string a = file("a.vbs", "a");
  ASSERT_TRUE(man.Open(2, project(a, {})));
  EXPECT_EQ(man.OpenModule(a), 1);
  EXPECT_EQ(man.OpenModule(a), 0);
  EXPECT_EQ(man.documents().size(), 1u);
  // The run and pane calls come from Open, the frame call from the first OpenModule. The second
  // one returns 0 and adds no document, but still asks the host to raise the module.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run Main(1,2)", "pane 2 " + dir.str() + "p.vtp", "frame " + a,
                                                  "top " + a}));
  EXPECT_EQ(man.OpenModule(dir.str() + "none.vbs"), 0);
  EXPECT_EQ(boxes.last_text(), "Модуль " + dir.str() + "none.vbs не найден!");
  EXPECT_EQ(man.documents().size(), 1u);
}

TEST_F(ProjectTest, ShowErrorLineMarksTheMappedLineOpeningItsModule) {
  const std::string a = file("a.vbs", "a1\r\na2"), b = file("b.vbs", "b1\r\nb2\r\nb3");
  ASSERT_TRUE(man.Open(2, project(a, {b})));
  ASSERT_TRUE(man.Compose());
  host.calls.clear();
  man.ShowErrorLine(3);
  ScriptDocument* doc = man.FindModule(b);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->buffer()->lines_with(kLineError), std::vector<int>{1});
  EXPECT_EQ(host.calls, (std::vector<std::string>{"frame " + b, "mark error " + b + " 1"}));
  man.ShowErrorLine(40);  // beyond the map
  EXPECT_EQ(host.calls.size(), 2u);
  man.ShowExecutionLine(4);
  EXPECT_EQ(doc->buffer()->lines_with(kLineExecution), std::vector<int>{2});
  EXPECT_EQ(host.calls.back(), "top " + b);
  man.ClearErrorMarks();
  EXPECT_TRUE(doc->buffer()->lines_with(kLineError).empty());
}

// Closing writes back the modified modules only, then closes them all.
TEST_F(ProjectTest, CloseProjectWritesBackModifiedModules) {
  const std::string a = file("a.vbs", "a\nb"), b = file("b.vbs", "b");
  ASSERT_TRUE(man.Open(2, project(a, {b})));
  ASSERT_EQ(man.OpenModule(a), 1);
  ASSERT_EQ(man.OpenModule(b), 1);
  man.FindModule(a)->buffer()->set_line(0, "edited");
  // Module b is open but unedited, so writing it back would destroy this outside change.
  file("b.vbs", "changed outside");
  // The open item is a project, kind 2, so closing it as a module set is refused and everything
  // stays open for CloseProject.
  EXPECT_FALSE(man.CloseModuleSet());
  EXPECT_TRUE(man.CloseProject());
  EXPECT_EQ(ordel_test::file_bytes(a), "edited\nb");
  EXPECT_EQ(ordel_test::file_bytes(b), "changed outside");
  EXPECT_TRUE(man.documents().empty());
  EXPECT_EQ(man.kind(), 0);
  EXPECT_TRUE(man.open_path().empty());
  EXPECT_EQ(host.calls.back(), "close " + b);
}

TEST_F(ProjectTest, WatchesAreKeptOnceAndReachThePageWhenPresent) {
  man.AddWatch("x");
  man.SetWatchPagePresent(true);
  man.AddWatch("x");
  man.AddWatch("y");
  man.RemoveWatch("x");
  EXPECT_EQ(man.watches().items(), std::vector<std::string>{"y"});
  // Neither call for x reaches the host: the first comes before the page is present, the second
  // finds x already kept. The list therefore begins with the row for y.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"watch row y", "watch refresh", "watch refresh"}));
}

TEST_F(ProjectTest, ReadModuleTextFromFileStopsAtTheFirstNul) {
  std::string text;
  // The explicit length 5 keeps the NUL and the characters behind it in the file; without it the
  // string would end at ab.
  EXPECT_TRUE(man.ReadModuleText(ModuleSource::file, file("n.vbs", std::string("ab\0cd", 5)), text));
  EXPECT_EQ(text, "ab");
  EXPECT_FALSE(man.ReadModuleText(ModuleSource::file, dir.str() + "none.vbs", text));
  EXPECT_FALSE(man.ReadModuleText(ModuleSource::module_set, "only-one-piece", text));
  EXPECT_FALSE(man.ReadModuleText(ModuleSource::editor, "n.vbs", text));
}

}  // namespace
}  // namespace tesmar
