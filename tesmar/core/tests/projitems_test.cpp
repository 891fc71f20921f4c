// The pane's and dialogs' headless halves on the real database and XML
// libraries: the contents list, tree items, description changes, new items
// and the find walk. Texts are Windows-1251.
#include "tesmar/core/projitems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tesmar/core/bind.h"
#include "tesmar/core/findwalk.h"
#include "tesmar/core/store.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/core/xml.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using namespace tesmar;

// Binds both libraries before each test; a failed binding is fatal in SetUp, so the test body does
// not run without them.
class ProjItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BindAdoLibrary(), 1);
    ASSERT_EQ(BindXmlLibrary(), 1);
  }
  std::string path(const std::string& name) const { return folder_.str() + name; }
  // A set holding modules of the given languages (text "x = 1" each, "needle" in O'Hara).
  std::string set_with(const std::string& name, const std::vector<std::pair<std::string, int>>& modules) {
    const std::string set = path(name);
    // These checks are EXPECT because the ASSERT macros return without a value and cannot stand in
    // a function that returns a string. A failure here is recorded and the test goes on.
    EXPECT_EQ(CreateScriptDatabase(set), 1);
    // The number beside a module's name chooses its language: 0 gives VBScript, 1 JScript. The
    // apostrophe in O'Hara, used below, would end an SQL string literal early if the name were put
    // into a statement unescaped.
    for (const auto& [module, choice] : modules) EXPECT_EQ(AddModuleStub(set, module, choice, "F", ""), 1) << module;
    return set;
  }

  ordel_test::TempFolder folder_{"tesmar_projitems"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(ProjItems, TheContentsListFollowsTheProjectLanguage) {
  const std::string js_only = set_with("js.mdb", {{"B", 1}, {"A", 1}});
  EXPECT_TRUE(ListSetModulesFor(js_only, kLangVBScript).empty());  // rows exist: no message line
  // The order is that of insertion, B before A, not alphabetical.
  EXPECT_EQ(ListSetModulesFor(js_only, kLangJScript), (std::vector<std::string>{"B", "A"}));
  const std::string mixed = set_with("mixed.mdb", {{"O'Hara", 0}, {"J", 1}});
  EXPECT_EQ(ListSetModulesFor(mixed, kLangVBScript), std::vector<std::string>{"O'Hara"});
  // The message line stands for a set without rows. A set whose rows are all in the other language
  // gives an empty list, and so does a missing file.
  EXPECT_EQ(ListSetModulesFor(set_with("empty.mdb", {}), kLangVBScript), std::vector<std::string>{"В указанной базе отсутстывуют модули!"});
  EXPECT_TRUE(ListSetModulesFor(path("missing.mdb"), kLangVBScript).empty());
}

TEST_F(ProjItems, ThePaneTreeShowsAProjectOrASet) {
  const std::string set = set_with("s.mdb", {{"O'Hara", 0}, {"J", 1}});
  // The first argument picks the kind, 1 for a set and 2 for a project. A set's items take their
  // image from each module's own language, 3 for VBScript and 4 for JScript, so the language
  // argument is 0 here.
  const PaneTree s = ReadPaneTree(1, set, 0);
  ASSERT_TRUE(s.filled);
  EXPECT_EQ(s.root, "Сборка: " + set);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].text, "O'Hara");
  EXPECT_EQ(s.items[0].image, 3);
  EXPECT_EQ(s.items[1].image, 4);
  EXPECT_FALSE(ReadPaneTree(1, path("none.mdb"), 0).filled);

  const std::string vtp = path("p.vtp");
  tesmar_test::write_bytes(vtp, tesmar_test::description("a.vbs", {"a.vbs", set + ";O'Hara"}));
  // The same file, whose LANG is VBScript, is read with both languages: a project item's image
  // follows the argument, not the description.
  for (int language : {1, 2}) {
    const PaneTree p = ReadPaneTree(2, vtp, language);
    ASSERT_TRUE(p.filled);
    EXPECT_EQ(p.root, "Проект: P: " + vtp);
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[1].text, set + ";O'Hara");
    EXPECT_EQ(p.items[0].image, language);
  }
  // Well-formed XML alone is not enough: with LANG but no MODULS the tree stays unfilled.
  tesmar_test::write_bytes(vtp, "<?xml version='1.0'?><P><LANG>VBScript</LANG></P>");
  EXPECT_FALSE(ReadPaneTree(2, vtp, 1).filled);
}

TEST_F(ProjItems, DescriptionChangesTouchTheFirstMatchingItemOnly) {
  const std::string vtp = path("p.vtp");
  // a.vbs stands in the list twice so that removing it can be seen to take the first and leave the
  // second behind b.vbs.
  tesmar_test::write_bytes(vtp, tesmar_test::description("a.vbs", {"a.vbs", "b.vbs", "a.vbs"}));
  ASSERT_TRUE(RemoveProjectModule(vtp, "a.vbs"));
  ProjectDescription d;
  ASSERT_TRUE(read_project_description(vtp, d));
  EXPECT_EQ(d.modules, (std::vector<std::string>{"b.vbs", "a.vbs"}));
  // Each added Item keeps a line of its own (loading drops the older breaks).
  ASSERT_TRUE(AddProjectModule(vtp, "s.mdb;M", true));
  // The last argument shapes the white space after the new Item: with true the closing MODULS tag
  // is indented by one tab, with false, as for c.js below, by two.
  EXPECT_NE(ordel_test::file_bytes(vtp).find("\n\t\t<Item>s.mdb;M</Item>\n\t</MODULS>"), std::string::npos);
  ASSERT_TRUE(AddProjectModule(vtp, "c.js", false));
  EXPECT_NE(ordel_test::file_bytes(vtp).find("<Item>c.js</Item>\n\t\t</MODULS>"), std::string::npos);
  // The entry changes where it stands, so d.vbs takes the second place and the items added after
  // it keep their order.
  ASSERT_TRUE(RepointProjectModule(vtp, "a.vbs", "d.vbs"));
  ASSERT_TRUE(read_project_description(vtp, d));
  // The same d is read into a second time; exactly four entries show that reading replaces the old
  // list and does not append to it.
  EXPECT_EQ(d.modules, (std::vector<std::string>{"b.vbs", "d.vbs", "s.mdb;M", "c.js"}));
  EXPECT_EQ(d.main_module, "a.vbs");  // only MODULS changes
  EXPECT_FALSE(RemoveProjectModule(vtp, "nowhere.vbs"));
}

TEST_F(ProjItems, ANewProjectIsAWellFormedSkeleton) {
  const std::string vtp = path("new.vtp");
  // The second argument becomes the root element's name, which is why it has to satisfy IsXmlName,
  // checked at the end of this test.
  ASSERT_TRUE(CreateProjectSkeleton(vtp, "Проба", "JScript"));
  const std::string xmllint = ordel_test::find_on_path("xmllint");
  ASSERT_FALSE(xmllint.empty()) << "xmllint (libxml2-utils) is needed";
  const ordel_test::ProgramRun lint = ordel_test::run_program(xmllint, {"--noout", vtp});
  EXPECT_EQ(lint.status, 0) << lint.output;
  const std::string text = ordel_test::file_bytes(vtp);
  std::size_t at = 0;
  // The pieces must occur in this order. Tags such as MAIN_MODULS are left open at the end so that
  // both an empty-element tag and a start tag match.
  for (const char* piece :
       {"<?xml version='1.0' encoding='Windows-1251'?>", "<!--Created Tesmar Application-->", "<Проба>",
        "\n\t<SIGN>Tesmar V1.0</SIGN>", "\n\t<LANG>JScript</LANG>", "\n\t<MAIN_MODULS", "\n\t<MAIN_FUNC",
        "\n\t<MAIN_PARAM", "\n\t<MODULS", "\n\t<MAIN_COMPILED>", "\n\t\t<DATE_COMPILED", "\n\t\t<KEY_COMPILED",
        "\n\t\t<TEXT_COMPILED", "\n\t</MAIN_COMPILED></Проба>"}) {
    const std::size_t next = text.find(piece, at);
    ASSERT_NE(next, std::string::npos) << piece << " after " << at << " in\n" << text;
    // The next search begins at the start of the piece just found, so a later element cannot be
    // matched by text that stands before it.
    at = next;
  }
  // A name may start with a letter, Cyrillic included, or an underscore, but not with a digit.
  // xmlP is refused because XML reserves names that begin with xml.
  for (const auto& [name, ok] : std::vector<std::pair<std::string, bool>>{
           {"Проба", true}, {"_p1.x-y", true}, {"", false}, {"1p", false}, {"a b", false}, {"a<b", false}, {"xmlP", false}})
    EXPECT_EQ(IsXmlName(name), ok) << name;
}

TEST_F(ProjItems, NewFilesHoldTheTemplatesAndAnExistingSetStaysUntouched) {
  for (bool js : {false, true}) {
    const std::string file = path(js ? "n.js" : "n.vbs");
    ASSERT_TRUE(CreateScriptFile(file, js));
    EXPECT_EQ(ordel_test::file_bytes(file), js ? std::string("function YouFunc()\r\n{\r\n\t return \r\n}")
                                               : std::string("Sub YouFunc()\r\n\r\n\r\nEnd Sub"));
    // The sizes count each CR LF as two: the VBScript text is 13 + 6 + 7 = 26 characters, the
    // JScript one 18 + 2 + 1 + 2 + 9 + 2 + 1 = 35.
    EXPECT_EQ(ScriptFileTemplate(js).size(), js ? 35u : 26u);
  }
  // Missing folders are not created on the way; the call just fails.
  EXPECT_FALSE(CreateScriptFile(path("no/such/folder/x.vbs"), false));

  const std::string set = set_with("old.mdb", {{"M", 0}});
  const std::string before = ordel_test::file_bytes(set);
  ASSERT_TRUE(CreateModuleSetFile(set));
  // Creating over an existing set reports success, so only the comparison of the bytes shows that
  // its modules were kept.
  EXPECT_EQ(ordel_test::file_bytes(set), before);
  ASSERT_TRUE(CreateModuleSetFile(path("fresh.mdb")));
  EXPECT_TRUE(HasScriptTable(path("fresh.mdb")));
}

// Adds a small tree to search, one file for each way of matching: a script in a subfolder, a text
// file with the extension MDB, a real module set and a file of another kind.
class FindFiles : public ProjItems {
 protected:
  std::vector<FindHit> run(const std::string& kind, const std::string& text, bool ignore_case = false) {
    std::vector<FindHit> hits;
    FindWalk walk;
    // The hits are gathered by reference into a local vector, in the order the walk reports them.
    walk.on_hit = [&](const FindHit& h) { hits.push_back(h); };
    walk.run({root_, kind, text, ignore_case});
    return hits;
  }
  void SetUp() override {
    // The base SetUp has to come first, since set_with below needs the bound libraries. The
    // folders must also exist before a set can be made in root.
    ProjItems::SetUp();
    root_ = path("root");
    std::filesystem::create_directories(root_ + "/sub");
    tesmar_test::write_bytes(root_ + "/sub/X.VBS", "Dim a\r\nneedle at 0\r\nx = needle\r\n");
    tesmar_test::write_bytes(root_ + "/T.MDB", "text needle\n");
    tesmar_test::write_bytes(root_ + "/a.txt", "needle\n");
    const std::string set = set_with("root/m.mdb", {{"O'Hara", 0}});
    ASSERT_EQ(SaveModuleProperties(set, "O'Hara", "O'Hara", "F", ""), 1);
  }
  std::string root_;
};

TEST_F(FindFiles, KindsMatchAsTheirRulesSay) {
  std::vector<FindHit> hits = run(".vbs", "needle");
  ASSERT_EQ(hits.size(), 2u);
  // The extension matches regardless of case, while the text does so only on request: NEEDLE finds
  // nothing below. Paths of files searched as text are given relative to the root, lines count
  // from 1.
  EXPECT_EQ(hits[0].text, "/sub/X.VBS");
  EXPECT_EQ(hits[0].line, 2);  // the hit at the first character counts
  EXPECT_EQ(hits[1].line, 3);
  EXPECT_EQ(run(".vbs", "needle at", true).size(), 1u);
  EXPECT_TRUE(run(".vbs", "NEEDLE").empty());

  // ".MDB" is searched as text; "m.mdb" as a set, whose rows give the path,
  // then the module name behind eight blanks, at the first hit's line.
  hits = run(".mdb", "Sub F");
  // One matching module makes two hits, a row for the set with its full path and a row for the
  // module.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].text, root_ + "/m.mdb");
  EXPECT_EQ(hits[1].text, "        O'Hara");
  EXPECT_EQ(hits[1].line, 1);
  EXPECT_EQ(run(".mdb", "sub f", true).size(), 2u);  // a set's scripts ignore case too
  hits = run(".mdb", "text needle");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].text, "/T.MDB");
}

TEST_F(FindFiles, APumpThatAsksToStopEndsTheWalk) {
  FindWalk walk;
  int entries = 0, hits = 0;
  // The pump is asked once for each entry, and true means stop. The root has four entries, so a
  // count of exactly 2 shows that none is visited after the request.
  walk.pump = [&] { return ++entries == 2; };
  walk.on_hit = [&](const FindHit&) { ++hits; };
  EXPECT_FALSE(walk.run({root_, ".txt", "needle", false}));
  EXPECT_EQ(entries, 2);
  // Directory order is not fixed, so a.txt may or may not have been searched before the stop: 0
  // and 1 hits are both right.
  EXPECT_LE(hits, 1);
}

TEST(FindSort, RowsCompareByColumnAndDirection) {
  const FindHit a{"alpha", 2}, b{"Beta", 1};
  struct Case {
    // Key 1 compares the texts and key 2 the lines; a negative key reverses the result. alpha
    // comes before Beta only because case is ignored, as by character codes B precedes a. By line,
    // 2 against 1 gives 1.
    int key, expected;
  } cases[] = {{1, -1}, {-1, 1}, {2, 1}, {-2, -1}};
  for (const Case& c : cases) EXPECT_EQ(compare_hits(a, b, c.key), c.expected) << c.key;
  EXPECT_EQ(compare_hits(a, FindHit{"ALPHA", 2}, 1), 0);
}

}  // namespace
