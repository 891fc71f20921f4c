// Module documents, the project manager and the build on module sets of the
// real libDabrix.so. Texts here are Windows-1251.
#include <gtest/gtest.h>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/libraries/export.h"

#include "tesmar/core/bind.h"
#include "engines/projectfile.h"
#include "tesmar/core/build.h"
#include "tesmar/core/project.h"
#include "tesmar/core/rows.h"
#include "tesmar/core/store.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/core/xml.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace tesmar {
namespace {

using tesmar_test::write_bytes;

// Each line ends in CR LF, so a buffer loaded from this text holds n + 1 lines, the last one
// empty: 400 gives 401.
std::string numbered_lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "' line " + std::to_string(i) + "\r\n";
  return text;
}

// Each test runs on its own empty module set in its own temporary folder. SetUp binds the database
// and XML libraries first, because creating the set and everything after it calls into them.
class Sets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BindAdoLibrary(), 1);
    ASSERT_EQ(BindXmlLibrary(), 1);
    ASSERT_EQ(CreateScriptDatabase(set), 1);
  }
  std::string file(const std::string& name, const std::string& text) {
    write_bytes(dir.str() + name, text);
    return dir.str() + name;
  }
  // Each call overwrites the same m.vbs (or m plus ext), so only the stored row lasts; a test that
  // needs the file itself later calls file() with another name. The function "Main" and the
  // parameters "1,2" are fixed here, and the tests below expect them back. A failed ASSERT leaves
  // only this helper, and the test goes on.
  void add(const std::string& name, const std::string& text, const std::string& ext = ".vbs") {
    ASSERT_EQ(AddModuleFromFile(set, name, file("m" + ext, text), "Main", "1,2"), 1) << name;
  }
  // ASSERT cannot be used in a function that returns a value, so a failed read is reported and the
  // test goes on with whatever r holds.
  ModuleRow row(const std::string& name) {
    ModuleRow r;
    EXPECT_EQ(read_module_row(set, name, r, true), RowRead::ok) << name;
    return r;
  }
  // A module set whose table VSCR lacks its tenth column.
  std::string old_set() {
    static const char* names[] = {"VSCRNum", "VSCRName", "VSCRScript", "VSCRLang", "VSCRType",
                                  "VSCRFunc", "VSCRParam", "VSCRReturn", "VSCLine"};
    static const int types[] = {3, 202, 205, 202, 3, 202, 202, 202, 3};
    static const int sizes[] = {0, 128, 0, 50, 0, 128, 128, 128, 0};
    DbFieldDesc fields[9];
    for (int i = 0; i < 9; ++i) fields[i] = {names[i], types[i], i == 0 ? 1 : 0, sizes[i], 0, i == 1 ? -1 : 1, 0, 0};
    const std::string path = dir.str() + "old.mdb";
    const DbTableDesc table = {"VSCR", 9, fields};
    // The descriptions hold pointers to each other, to the field array and to the characters of
    // path, so all of these must live until VCR_Tree returns.
    const DbTreeDesc tree = {path.c_str(), 1, &table, 0, nullptr};
    EXPECT_EQ(ado().VCR_Tree(&tree), 1);
    return path;
  }
  // Gives -1 when the catalog does not open or the table is not there, so a failure cannot pass
  // for a column count. The table is declared after the catalog it came from and is therefore
  // released before it.
  int columns(const std::string& path) {
    plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
    if (catalog->Open(("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path).c_str()) != 1) return -1;
    plat::Owned<CADOXTable> table(ado().NewADOX_TableS(catalog.get(), "VSCR"));
    return table ? table->GetCountColumns() : -1;
  }

  ordel_test::TempFolder dir{"tesmar_sets"};
  // Built from dir, so it has to stay declared after it; members are initialised in the order of
  // declaration.
  const std::string set = dir.str() + "set.mdb";
  ordel_test::HeadlessBoxes boxes;
  // Declared before man, whose constructor takes it, so the host exists first and is destroyed
  // last.
  RecordingHost host;
  TalkMan man{host};
};

// A bookmark on line 300, a breakpoint and the watch list survive a save and
// a load; the record is 48 + 4 (B + P) + the watch texts with their ends.
TEST_F(Sets, SetModuleRoundTripKeepsTextAndEnvironment) {
  add("Big", numbered_lines(400));
  ASSERT_TRUE(man.Open(1, set));
  ASSERT_EQ(man.OpenModule("Big"), 1);
  ScriptDocument& doc = *man.FindModule("Big");
  EXPECT_EQ(doc.buffer()->line_count(), 401);
  EXPECT_EQ(doc.function(), "Main");
  EXPECT_EQ(doc.parameters(), "1,2");
  doc.buffer()->set_flag(300, kLineBookmark, true);
  doc.buffer()->set_flag(3, kLineBreakpoint, true);
  doc.buffer()->set_line(0, "' edited");
  man.AddWatch("x");
  man.AddWatch("abc");
  ASSERT_TRUE(doc.on_save_document(kSaveSetModule));
  EXPECT_FALSE(doc.modified());
  const ModuleRow stored = row("Big");
  // The edited line is 8 characters and its CR LF 2 more, which makes the 10 compared.
  EXPECT_EQ(stored.text.substr(0, 10), "' edited\r\n");
  // One bookmark and one breakpoint take 4 bytes each, "x" takes 4 and "abc" 6: 48 + 8 + 4 + 6 =
  // 66 bytes.
  EXPECT_EQ(stored.env.size(), 48u + 4 * 2 + (1 + 3) + (3 + 3));

  RecordingHost other_host;
  TalkMan other(other_host);
  // "abc" is watched here before the load, while the stored list is x, abc. The expected result
  // abc, x shows a merge: the text already present keeps its place and is not doubled, and x is
  // added after it.
  other.AddWatch("abc");
  ASSERT_TRUE(other.Open(1, set));
  ASSERT_EQ(other.OpenModule("Big"), 1);
  const TextBuffer& back = *other.FindModule("Big")->buffer();
  EXPECT_EQ(back.lines_with(kLineBookmark), std::vector<int>{300});
  EXPECT_EQ(back.lines_with(kLineBreakpoint), std::vector<int>{3});
  EXPECT_EQ(other.watches().items(), (std::vector<std::string>{"abc", "x"}));
}

// The stored text goes through a split at CR LF alone, unlike a file, whose first line end decides
// the style. A lone LF therefore stays inside its line, and a CR LF at the end gives one more,
// empty line.
TEST_F(Sets, LoadCutsTheStoredTextAtCrLfOnly) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a\nb"}},
      {"a\r\n", {"a", ""}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own row, M0 to M2. M0 is used again at the end, so that there the missing
    // database is the only reason to fail.
    const std::string name = "M" + std::to_string(n++);
    add(name, c.text);
    ScriptDocument doc(DocKind::set_module, man);
    ASSERT_TRUE(doc.load_set_module(set, name)) << c.text;
    std::vector<std::string> lines;
    for (int i = 0; i < doc.buffer()->line_count(); ++i) lines.push_back(doc.buffer()->line(i));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  ScriptDocument none(DocKind::set_module, man);
  // Two different failures, both answered with false: the set exists without such a row, then the
  // set itself does not exist.
  EXPECT_FALSE(none.load_set_module(set, "Missing"));
  EXPECT_FALSE(none.load_set_module(dir.str() + "none.mdb", "M0"));
}

// The empty buffer is refused with a message; the row and the flag stay.
TEST_F(Sets, EmptyBufferIsNotWritten) {
  add("M", "keep");
  ASSERT_TRUE(man.Open(1, set));
  ASSERT_EQ(man.OpenModule("M"), 1);
  ScriptDocument& doc = *man.FindModule("M");
  // load_from_text clears the modified flag and set_line sets it again, so the order matters. The
  // result is one line without text, which is modified and joins to an empty string; loading ""
  // directly would leave the flag off.
  doc.buffer()->load_from_text("x");
  doc.buffer()->set_line(0, "");
  ASSERT_TRUE(doc.modified());
  const std::size_t before = boxes.count();
  EXPECT_FALSE(doc.on_save_document(kSaveSetModule));
  EXPECT_TRUE(doc.modified());
  EXPECT_EQ(boxes.count(), before + 1);
  EXPECT_EQ(row("M").text, "keep");
}

// A put that fails (no VSCREnv column) leaves the row's text and the flag.
TEST_F(Sets, FailedWriteLeavesTheRowAndTheFlag) {
  const std::string old = old_set();
  CADODataBase* db = ado().VDB_OpenDB(old.c_str());
  // The row gets a name, a language and a type but no script, which is why the text is later
  // compared with what was read before the save and not with a literal.
  CADORecordset* rs = ado().VDB_Modify(db, "INSERT INTO VSCR (VSCRName, VSCRLang, VSCRType) VALUES ('M', 'VBScript', 0)");
  ado().VRS_CloseRS(&rs);
  ado().VDB_CloseDB(&db);
  ModuleRow before;
  ASSERT_EQ(read_module_row(old, "M", before, false), RowRead::ok);
  ASSERT_TRUE(man.Open(1, old));
  ASSERT_EQ(man.OpenModule("M"), 1);
  ScriptDocument& doc = *man.FindModule("M");
  doc.buffer()->load_from_text("changed");
  // Loading has just cleared the flag, so it is set by hand after it; otherwise the check that a
  // failed save keeps it would prove nothing.
  doc.buffer()->set_modified(true);
  EXPECT_FALSE(doc.on_save_document(kSaveSetModule));
  EXPECT_TRUE(doc.modified());
  ModuleRow after;
  ASSERT_EQ(read_module_row(old, "M", after, false), RowRead::ok);
  EXPECT_EQ(after.text, before.text);
  // A row that went away meanwhile: not written either.
  ASSERT_EQ(DeleteModule(old, "M"), 1);
  EXPECT_FALSE(doc.on_save_document(kSaveSetModule));
  EXPECT_TRUE(doc.modified());
}

TEST_F(Sets, PreparingAnOldSetAddsTheEnvironmentColumnOnce) {
  const std::string old = old_set();
  ASSERT_EQ(columns(old), 9);
  ScriptDocument doc(DocKind::set_module, man);
  // The false answer does not mean failure: by then the column has been added and the manager
  // holds the set, as its kind 1 shows.
  EXPECT_FALSE(doc.on_open_document(old));  // the set opens in the manager instead
  EXPECT_EQ(columns(old), 10);
  EXPECT_EQ(man.kind(), 1);
  // A second preparation succeeds and changes nothing, so the count stays 10 and does not become
  // 11.
  EXPECT_TRUE(prepare_module_set(old));
  EXPECT_EQ(columns(old), 10);

  // A database without the table: the message, nothing opened.
  const DbFieldDesc id = {"Id", 3, 1, 0, 0, 1, 0, 0};
  const DbTableDesc table = {"Other", 1, &id};
  const std::string other = dir.str() + "other.mdb";
  const DbTreeDesc tree = {other.c_str(), 1, &table, 0, nullptr};
  ASSERT_EQ(ado().VCR_Tree(&tree), 1);
  // man already has the old set open, so a new manager is needed; its kind can then show that
  // nothing was opened.
  TalkMan fresh(host);
  ScriptDocument doc2(DocKind::set_module, fresh);
  EXPECT_FALSE(doc2.on_open_document(other));
  EXPECT_EQ(boxes.last_text(), "Ошибка файла " + other);
  EXPECT_EQ(fresh.kind(), 0);
}

// Names are Jet literals: a name with an apostrophe finds its own row only.
TEST_F(Sets, ApostrophesInNamesFindTheirOwnRow) {
  add("O'Neil", "one");
  // This name is what would be left if the literal ended at the apostrophe of O'Neil, so a wrong
  // match would read or overwrite this row.
  add("O", "other");
  ASSERT_TRUE(man.Open(1, set));
  ASSERT_EQ(man.OpenModule("O'Neil"), 1);
  ScriptDocument& doc = *man.FindModule("O'Neil");
  EXPECT_EQ(doc.buffer()->line(0), "one");
  doc.buffer()->set_line(0, "two");
  ASSERT_TRUE(doc.on_save_document(kSaveSetModule));
  EXPECT_EQ(row("O'Neil").text, "two");
  EXPECT_EQ(row("O").text, "other");
  std::string text;
  EXPECT_TRUE(man.ReadModuleText(ModuleSource::module_set, set + ";O'Neil", text));
  EXPECT_EQ(text, "two");
}

// One piece is a file path, two are a set and a module name, three are refused. Empty pieces do
// not count: set;;M; still has two and loads, while set;M;x has three and does not.
TEST_F(Sets, ProjectModuleReferencesOfOneTwoAndThreePieces) {
  add("M", "row text");
  const std::string f = file("f.vbs", "file text");
  const struct {
    std::string reference;
    bool loads;
    std::string first_line;
  } cases[] = {
      {f, true, "file text"},
      {set + ";M", true, "row text"},
      {set + ";;M;", true, "row text"},
      {set + ";M;x", false, ""},
      {set + ";Missing", false, ""},
  };
  for (const auto& c : cases) {
    ScriptDocument doc(DocKind::project_module, man);
    EXPECT_EQ(doc.load_project_module(c.reference), c.loads) << c.reference;
    if (c.loads) {
      EXPECT_EQ(doc.buffer()->line(0), c.first_line) << c.reference;
    }
  }
  // Writing a row module writes its text only.
  const std::string env_before = row("M").env;
  ScriptDocument doc(DocKind::project_module, man);
  doc.set_name(set + ";M");
  ASSERT_TRUE(doc.load_project_module(doc.name()));
  // The bookmark would change the environment record if this save wrote one, so comparing env
  // afterwards shows that only the text went into the row.
  doc.buffer()->set_flag(0, kLineBookmark, true);
  doc.buffer()->set_line(0, "new");
  ASSERT_TRUE(doc.on_save_document(kSaveProjectModule));
  EXPECT_EQ(row("M").text, "new");
  EXPECT_EQ(row("M").env, env_before);
}

TEST_F(Sets, ManagerOfAModuleSet) {
  add("A", "a");
  ASSERT_TRUE(man.Open(1, set));
  EXPECT_EQ(man.OpenModule("A"), 1);
  // Opening a module that is already open gives 0, not a second document.
  EXPECT_EQ(man.OpenModule("A"), 0);
  EXPECT_EQ(man.RenameOpenModule("B", "C"), 0);
  EXPECT_EQ(man.RenameOpenModule("A", "A2"), 1);
  EXPECT_EQ(man.FindModule("A2")->title(), "A2");
  // The list is compared whole, so an extra host call or a changed order fails as well.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"pane 1 " + set, "frame A", "run Main(1,2)", "top A",
                                                  "run Main(1,2)", "top A2"}));
  // What is open is a module set, so closing a project is refused and leaves it open; the frame
  // then closes under its new name, A2.
  EXPECT_FALSE(man.CloseProject());
  EXPECT_TRUE(man.CloseModuleSet());
  EXPECT_EQ(host.calls.back(), "close A2");
  // With the host refusing the pane, Open itself has to fail.
  host.pane_answer = false;
  EXPECT_FALSE(man.Open(1, set));
}

// A project of a file module and a set module, built and read back.
TEST_F(Sets, BuildJoinsFileAndSetModules) {
  ASSERT_EQ(BindPackLibrary(), 1);
  add("Lib", "Function Twice(x)\r\nTwice = 2 * x\r\nEnd Function");
  const std::string main = file("main.vbs", "Function Main(a)\r\nMain = Twice(a)\r\nEnd Function");
  // The main file is listed after Lib, yet the expected script has it first and only once. Neither
  // source ends in a line end; the build puts a CR LF after each, which keeps "End Function" and
  // the next "Function" on separate lines.
  file("p.vtp", tesmar_test::description(main, {set + ";Lib", main}, "VBScript", "Main", "21"));
  ASSERT_EQ(BuildProject(man, {dir.str() + "p.vtp", "VBScript", "Main", "21", dir.str() + "p.vzp"}), 1);
  scripteng::ScriptProject p;
  // Reading uses the decompression functions of the bound pack library, so the check covers the
  // packed file and not only the joining of texts.
  ASSERT_EQ(scripteng::read_script_project(dir.str() + "p.vzp", p, pack().DecompressData, pack().FreeDecompressData),
            scripteng::ProjectRead::ok);
  EXPECT_EQ(p.script,
            "Function Main(a)\r\nMain = Twice(a)\r\nEnd Function\r\nFunction Twice(x)\r\nTwice = 2 * x\r\nEnd "
            "Function\r\n");
  EXPECT_EQ(p.language, 0);
}

}  // namespace
}  // namespace tesmar
