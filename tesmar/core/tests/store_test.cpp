// The script table and its store operations on the real libDabrix.so. Texts
// here are Windows-1251.
#include "tesmar/core/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::ado;

// A value that cannot be turned into text gives an empty string, so callers that must tell a null
// apart test for it first.
std::string text_of(const plat::Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

// Every case starts with the library bound and a new set whose script table is empty. If either
// step fails, the fatal assertion in SetUp keeps the case's body from running.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    ASSERT_EQ(tesmar::CreateScriptDatabase(set_), 1);
  }

  // Binary mode keeps the bytes as given, so the \r\n in a script can be compared exactly with
  // what the table holds.
  std::string file(const char* name, std::string_view bytes) const {
    const std::string path = folder_.str() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every column of the module's row after the counter, '|' between them; blobs
  // with their NULs shown as "\0"; "-" for a null value of any type.
  std::string row(const std::string& name) const {
    CADODataBase* db = ado().VDB_OpenDB(set_.c_str());
    int rows = 0, fields = 0;
    // The name goes into the statement as it stands, so a caller has to double an apostrophe
    // itself, as in row("O''Brien").
    const std::string sql = "SELECT * FROM VSCR WHERE VSCRName = '" + name + "'";
    CADORecordset* rs = ado().VDB_Execute(db, sql.c_str(), &rows, &fields);
    // Any number of rows but one gives "rows: n" and skips the loop, so a missing or doubled
    // module shows up in the failure message.
    std::string out = rows == 1 ? "" : "rows: " + std::to_string(rows);
    // Field 0 is the counter and is left out; fields 1 to 9 are the other nine columns.
    for (int i = 1; rows == 1 && i < 10; ++i) {
      if (i > 1) out += '|';
      // Read as a number, a null would be 0: ask first.
      if (rs->IsFieldNull(i) == 1) {
        out += '-';
        continue;
      }
      // Fields 2 and 9 are the two LongBinary columns. They are fetched by name, after asking for
      // the size, because the buffer has to be allocated first.
      if (i == 2 || i == 9) {
        const char* blob = i == 2 ? "VSCRScript" : "VSCREnv";
        const int size = ado().VRS_SizeBlob(rs, blob);
        std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '?');
        if (size > 0) ado().VRS_GetBlob(rs, blob, bytes.data(), static_cast<std::uint32_t>(size), nullptr);
        for (char c : bytes) out += c == '\0' ? std::string("\\0") : std::string(1, c);
        continue;
      }
      plat::Variant v;
      ado().VRS_GetIField(rs, i, &v);
      out += v.is_null() || v.is_empty() ? "-" : text_of(v);
    }
    // The recordset is closed before the database it was opened on.
    ado().VRS_CloseRS(&rs);
    ado().VDB_CloseDB(&db);
    return out;
  }

  ordel_test::TempFolder folder_{"tesmar_store"};
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // declaration.
  const std::string set_ = folder_.str() + "set.mdb";
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(Store, CreationStatementIsOneLineWithItsSeparators) {
  // The text is compared to the last tab, so even a change in the white space between the columns
  // fails here.
  EXPECT_EQ(tesmar::ScriptTableStatement(),
            "CREATE TABLE VSCR (VSCRNum AUTOINCREMENT NOT NULL PRIMARY KEY,\t\t\t\t\t\t\tVSCRName VARCHAR(128),"
            "\t\t\t\t\t\t\tVSCRScript LongBinary,\t\t\t\t\t\t\tVSCRLang\tVARCHAR(50),\t\t\t\t\t\t\tVSCRType INTEGER NOT "
            "NULL,\t\t\t\t\t\t\tVSCRFunc\tVARCHAR(128),\t\t\t\t\t\t\tVSCRParam VARCHAR(128),\t\t\t\t\t\t\tVSCRReturn "
            "VARCHAR(128),\t\t\t\t\t\t\tVSCLine\t\tINTEGER,\t\t\t\t\t\t\tVSCREnv LongBinary)");
}

// Both ways of making the table give the ten columns in order, with their types.
TEST_F(Store, BothCreationsGiveTheTenColumnsInOrder) {
  // This database is first made with an unrelated table, so CreateScriptTable has to add to an
  // existing file, while set_ was created together with its script table.
  const std::string other = folder_.str() + "other.mdb";
  const DbFieldDesc id = {"ID", 3, 1, 0, 0, 1, 0, 0};
  const DbTableDesc table = {"Other", 1, &id};
  // The descriptions only point at each other and at the path's characters, so all of them must
  // live until VCR_Tree returns.
  const DbTreeDesc tree = {other.c_str(), 1, &table, 0, nullptr};
  ASSERT_EQ(ado().VCR_Tree(&tree), 1);
  EXPECT_FALSE(tesmar::HasScriptTable(other));
  ASSERT_NE(tesmar::CreateScriptTable(other), 0);
  for (const std::string& path : {set_, other}) {
    EXPECT_TRUE(tesmar::HasScriptTable(path)) << path;
    CADODataBase* db = ado().VDB_OpenDB(path.c_str());
    CADORecordset* rs = ado().NewADO_RecordsetD(db);
    // Schema 4 is ADO's list of columns: one row for each column of the tables in the database,
    // which is why the rows of other tables are skipped below.
    ASSERT_EQ(rs->OpenSchema(4, ""), 1);
    // Keyed by position, the columns come out in table order whatever order the schema rows arrive
    // in.
    std::map<int, std::string> columns;
    for (; !rs->IsEof(); rs->MoveNext()) {
      if (text_of(rs->GetFieldAsStr("TABLE_NAME")) != "VSCR") continue;
      int position = 0, type = 0, length = 0;
      rs->GetFieldValue("ORDINAL_POSITION", position);
      rs->GetFieldValue("DATA_TYPE", type);
      rs->GetFieldValue("CHARACTER_MAXIMUM_LENGTH", length);
      // The length is added for text columns only, so "VSCRName:130(128)" but plain "VSCRNum:3".
      columns[position] = text_of(rs->GetFieldAsStr("COLUMN_NAME")) + ":" + std::to_string(type) +
                          (type == 130 ? "(" + std::to_string(length) + ")" : "");
    }
    // This recordset came from NewADO_RecordsetD and is destroyed directly, before its database is
    // closed.
    rs->Destroy(1);
    ado().VDB_CloseDB(&db);
    std::string all;
    for (const auto& [position, column] : columns) all += std::to_string(position) + " " + column + ";";
    // The schema speaks OLE DB's types: 130 wide text, 128 bytes.
    EXPECT_EQ(all, "1 VSCRNum:3;2 VSCRName:130(128);3 VSCRScript:128;4 VSCRLang:130(50);5 VSCRType:3;"
                   "6 VSCRFunc:130(128);7 VSCRParam:130(128);8 VSCRReturn:130(128);9 VSCLine:3;10 VSCREnv:128;")
        << path;
  }
}

TEST_F(Store, ScriptTableIsATableOfThatNameInAnyCase) {
  // Letter case does not matter, but the name must match in full and belong to a table: a view
  // called VSCR does not count, nor does the longer VSCRX.
  const struct {
    const char* statement;
    bool has;
  } cases[] = {
      {"CREATE TABLE vscr (A INTEGER)", true},
      {"CREATE TABLE VsCr (A INTEGER)", true},
      {"CREATE VIEW VSCR AS SELECT ID FROM Other", false},
      {"CREATE TABLE VSCRX (A INTEGER)", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each statement gets a database of its own, db1.mdb to db4.mdb, so a table from one case
    // cannot answer for the next.
    const std::string path = folder_.str() + "db" + std::to_string(++n) + ".mdb";
    const DbFieldDesc id = {"ID", 3, 1, 0, 0, 1, 0, 0};
    const DbTableDesc table = {"Other", 1, &id};
    const DbTreeDesc tree = {path.c_str(), 1, &table, 0, nullptr};
    ASSERT_EQ(ado().VCR_Tree(&tree), 1);
    CADODataBase* db = ado().VDB_OpenDB(path.c_str());
    ASSERT_EQ(db->Execute(c.statement), 1) << c.statement;
    ado().VDB_CloseDB(&db);
    EXPECT_EQ(tesmar::HasScriptTable(path), c.has) << c.statement;
  }
  // A file that does not exist has no script table, and asking to create one there fails.
  EXPECT_FALSE(tesmar::HasScriptTable(folder_.str() + "missing.mdb"));
  EXPECT_EQ(tesmar::CreateScriptTable(folder_.str() + "missing.mdb"), 0);
}

// Each way of adding writes exactly its columns: name, text (with one NUL from
// a file, none for a stub), language, type 0, function, parameters, an empty
// return, no line (null), and the environment number 0.
TEST_F(Store, AddingWritesItsColumns) {
  int language = 0;
  // The language comes back through the last argument: 1 for VBScript and 2 for JScript. A stub is
  // asked for with 0 or 1 instead, so the number returned is one higher than the one passed.
  ASSERT_EQ(tesmar::AddModuleFromFile(set_, "Calc", file("calc.vbs", "Sub A\r\nEnd Sub"), "A", "1,2", &language), 1);
  EXPECT_EQ(language, 1);
  // With two dots in the name, the last extension decides the language.
  ASSERT_EQ(tesmar::AddModuleFromFile(set_, "Js", file("x.y.js", "var a;"), "", "", &language), 1);
  EXPECT_EQ(language, 2);
  ASSERT_EQ(tesmar::AddModuleStub(set_, "StubV", 0, "Go", "a,,b", &language), 1);
  EXPECT_EQ(language, 1);
  ASSERT_EQ(tesmar::AddModuleStub(set_, "StubJ", 1, "Run", "", &language), 1);
  EXPECT_EQ(language, 2);
  EXPECT_EQ(row("Calc"), "Calc|Sub A\r\nEnd Sub\\0|VBScript|0|A|1,2||-|\\0\\0\\0\\0");
  EXPECT_EQ(row("Js"), "Js|var a;\\0|JScript|0||||-|\\0\\0\\0\\0");
  // The stub's parameters are numbered by the non-empty pieces: "a,,b" has two, hence Par1 and
  // Par2, while the column keeps the text as it was given.
  EXPECT_EQ(row("StubV"), "StubV|Sub Go( Par1,Par2)\r\n\r\nEnd Sub|VBScript|0|Go|a,,b||-|\\0\\0\\0\\0");
  EXPECT_EQ(row("StubJ"), "StubJ|function Run( )\r\n{\r\n\r\n}|JScript|0|Run|||-|\\0\\0\\0\\0");
  // Modules are listed in the order they were added, not by name.
  EXPECT_EQ(tesmar::ListModules(set_), (std::vector<std::string>{"Calc", "Js", "StubV", "StubJ"}));
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Store, RefusedAdditionsWriteNothing) {
  ASSERT_EQ(tesmar::AddModuleStub(set_, "Calc", 0, "F", ""), 1);
  // The same one-letter content under three extensions, so only the file's name can make the
  // difference.
  const std::string vbs = file("a.vbs", "x"), txt = file("a.txt", "x"), upper = file("a.VBS", "x");
  // The adding functions take different arguments, so each case wraps its call in a lambda of one
  // common signature. An empty box text stands for a refusal without any message, as for an
  // extension other than small "vbs" or "js".
  const struct {
    const char* what;
    int (*add)(const std::string& set, const std::string& vbs, const std::string& txt, const std::string& upper);
    const char* box;
  } cases[] = {
      {"no name", [](auto& s, auto& v, auto&, auto&) { return tesmar::AddModuleFromFile(s, "", v, "", ""); },
       "Не задали имя модуля!"},
      {"name taken", [](auto& s, auto& v, auto&, auto&) { return tesmar::AddModuleFromFile(s, "Calc", v, "", ""); },
       "Такой модуль уже существует!"},
      {"name taken by a stub", [](auto& s, auto&, auto&, auto&) { return tesmar::AddModuleStub(s, "Calc", 1, "F", ""); },
       "Такой модуль уже существует!"},
      {"stub without function", [](auto& s, auto&, auto&, auto&) { return tesmar::AddModuleStub(s, "New", 0, "", "a"); },
       "Не задали имя функции!"},
      {"no file", [](auto& s, auto& v, auto&, auto&) { return tesmar::AddModuleFromFile(s, "New", v + "x", "", ""); },
       "Ошибка открытия файла!"},
      {"txt file", [](auto& s, auto&, auto& t, auto&) { return tesmar::AddModuleFromFile(s, "New", t, "", ""); }, ""},
      {"extension in capitals",
       [](auto& s, auto&, auto&, auto& u) { return tesmar::AddModuleFromFile(s, "New", u, "", ""); }, ""},
  };
  for (const auto& c : cases) {
    // The record is emptied for each case, so the text and the count checked below belong to this
    // call alone.
    boxes_.ui().reset_record();
    EXPECT_EQ(c.add(set_, vbs, txt, upper), 0) << c.what;
    EXPECT_EQ(boxes_.last_text(), c.box) << c.what;
    EXPECT_EQ(boxes_.count(), *c.box ? 1u : 0u) << c.what;
    // The list still holds just "Calc", so a refused call has left no row behind.
    EXPECT_EQ(tesmar::ListModules(set_), std::vector<std::string>{"Calc"}) << c.what;
  }
  // The name test compares as the table's unique index does: letter case
  // folded, Cyrillic included, but Ё is not Е.
  ASSERT_EQ(tesmar::AddModuleStub(set_, "Ёлка", 0, "F", ""), 1);
  for (const char* name : {"calc", "CALC", "ЁЛКА", "ёлка"}) {
    boxes_.ui().reset_record();
    EXPECT_EQ(tesmar::AddModuleStub(set_, name, 0, "F", ""), 0) << name;
    EXPECT_EQ(boxes_.last_text(), "Такой модуль уже существует!") << name;
  }
  EXPECT_EQ(tesmar::AddModuleStub(set_, "Елка", 0, "F", ""), 1);
  EXPECT_EQ(tesmar::ListModules(set_), (std::vector<std::string>{"Calc", "Ёлка", "Елка"}));
}

// A name with apostrophes finds its own row and no other, in every operation.
TEST_F(Store, NamesWithApostrophesFindTheirOwnRows) {
  // Put into a condition without doubling the apostrophes, these names would break the statement
  // or change its meaning; the last one would match every row.
  const std::string names[] = {"O'Neil", "O", "Neil", "'", "a' OR 'a'='a"};
  // The function is "F" and the name's first character, so the stub for "O'Neil" reads "Sub FO(
  // )".
  for (const std::string& n : names) ASSERT_EQ(tesmar::AddModuleStub(set_, n, 0, "F" + n.substr(0, 1), ""), 1) << n;
  std::string text;
  ASSERT_EQ(tesmar::ReadModuleText(set_, "O'Neil", text), 1);
  EXPECT_EQ(text, "Sub FO( )\r\n\r\nEnd Sub");
  ASSERT_EQ(tesmar::SaveModuleProperties(set_, "O'Neil", "O'Brien", "G", "1"), 1);
  EXPECT_EQ(row("O''Brien"), "O'Brien|Sub FO( )\r\n\r\nEnd Sub|VBScript|0|G|1||-|\\0\\0\\0\\0");
  ASSERT_EQ(tesmar::DeleteModule(set_, "'"), 1);
  // The renamed module keeps its place in the list, and deleting "'" took that row only.
  EXPECT_EQ(tesmar::ListModules(set_), (std::vector<std::string>{"O'Brien", "O", "Neil", "a' OR 'a'='a"}));
  EXPECT_EQ(tesmar::DeleteModule(set_, "'"), 0);
  EXPECT_TRUE(tesmar::ModuleExists(set_, "a' OR 'a'='a"));
  // "O" is in the set, yet "o" is not found: ModuleExists goes by exact letter case, unlike the
  // clash test made when a module is added.
  EXPECT_FALSE(tesmar::ModuleExists(set_, "o"));
}

TEST_F(Store, PropertiesAreSavedUnderANameNoOtherModuleHas) {
  ASSERT_EQ(tesmar::AddModuleFromFile(set_, "One", file("one.js", "f();"), "f", "a"), 1);
  ASSERT_EQ(tesmar::AddModuleStub(set_, "Two", 0, "T", ""), 1);
  tesmar::ModuleProperties p;
  ASSERT_EQ(tesmar::ReadModuleProperties(set_, "One", p), 1);
  EXPECT_EQ(p.function + "|" + p.parameters + "|" + p.language, "f|a|JScript");

  // A clash refuses the whole save, so the function and parameters stay "f" and "a" along with the
  // name.
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "Two", "g", "b"), 0);
  EXPECT_EQ(boxes_.last_text(), "Такой модуль уже существует!");
  EXPECT_EQ(row("One"), "One|f();\\0|JScript|0|f|a||-|\\0\\0\\0\\0");

  // The same message is expected again, so the first one is cleared to show that the second
  // attempt raised its own.
  boxes_.ui().reset_record();
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "tWO", "g", "b"), 0);  // in other letter case too
  EXPECT_EQ(boxes_.last_text(), "Такой модуль уже существует!");
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "One", "g", "b,c"), 1);  // the same name is no clash
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "ONE", "g", "b,c"), 1);  // nor its own in other case
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "ONE", "One", "g", "b,c"), 1);
  // Each save here looks the module up by the name the previous one left, so their order matters.
  // After this one the row is known only as "Один".
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "Один", "h", ""), 1);
  EXPECT_EQ(row("Один"), "Один|f();\\0|JScript|0|h|||-|\\0\\0\\0\\0");
  EXPECT_EQ(tesmar::SaveModuleProperties(set_, "One", "Three", "h", ""), 0);  // gone under its old name
  EXPECT_EQ(tesmar::ReadModuleProperties(set_, "One", p), 0);
}

// Import then export gives back the same file; replacing takes the language
// from the file's extension and keeps one NUL.
TEST_F(Store, ExportAndReplaceRoundTrip) {
  const std::string body = "' Модуль\r\nFunction F()\r\n  F = 1\r\nEnd Function\r\n";
  ASSERT_EQ(tesmar::AddModuleFromFile(set_, "M", file("m.vbs", body), "F", ""), 1);
  const std::string out = folder_.str() + "out.vbs";
  ASSERT_EQ(tesmar::ExportModule(set_, "M", out), 1);
  // The stored text has a NUL at its end, as row() shows for imported files; the export leaves it
  // off and the bytes match the source.
  EXPECT_EQ(ordel_test::file_bytes(out), body);
  // A module that is not found must not leave an empty file behind either.
  EXPECT_EQ(tesmar::ExportModule(set_, "Missing", folder_.str() + "none.vbs"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_.str() + "none.vbs"));

  ASSERT_EQ(tesmar::ReplaceModule(set_, "M", file("n.js", "var b = 2;")), 1);
  // Only the text and the language change; the function "F" given at import stays.
  EXPECT_EQ(row("M"), "M|var b = 2;\\0|JScript|0|F|||-|\\0\\0\\0\\0");
  ASSERT_EQ(tesmar::ReplaceModule(set_, "M", file("n.vbs", "x = 1")), 1);
  // The new text is shorter than the one before, and nothing of "var b = 2;" remains after it.
  EXPECT_EQ(row("M"), "M|x = 1\\0|VBScript|0|F|||-|\\0\\0\\0\\0");
  std::string text;
  ASSERT_EQ(tesmar::ReadModuleText(set_, "M", text), 1);
  // Reading the text drops the closing NUL as well.
  EXPECT_EQ(text, "x = 1");

  EXPECT_EQ(tesmar::ReplaceModule(set_, "M", folder_.str() + "missing.js"), 0);
  EXPECT_EQ(boxes_.last_text(), "Ошибка открытия файла!");
  EXPECT_EQ(row("M"), "M|x = 1\\0|VBScript|0|F|||-|\\0\\0\\0\\0");
  // Replacing does not add: an unknown name gives 0 and no row, as the next read confirms.
  EXPECT_EQ(tesmar::ReplaceModule(set_, "N", file("n2.js", "y")), 0);
  EXPECT_EQ(tesmar::ReadModuleText(set_, "N", text), 0);
  // The variable still held "x = 1" from the earlier read, so a failed read empties it and leaves
  // no stale text.
  EXPECT_EQ(text, "");
}

TEST_F(Store, OperationsOnASetThatDoesNotOpenDoNothing) {
  const std::string missing = folder_.str() + "missing.mdb";
  std::string text = "x";
  tesmar::ModuleProperties p;
  EXPECT_TRUE(tesmar::ListModules(missing).empty());
  EXPECT_EQ(tesmar::ReadModuleText(missing, "M", text), 0);
  EXPECT_EQ(tesmar::ReadModuleProperties(missing, "M", p), 0);
  EXPECT_EQ(tesmar::AddModuleStub(missing, "M", 0, "F", ""), 0);
  EXPECT_EQ(tesmar::SaveModuleProperties(missing, "M", "N", "F", ""), 0);
  EXPECT_EQ(tesmar::DeleteModule(missing, "M"), 0);
  for (const auto& box : boxes_.shown()) EXPECT_NE(box.caption, "Tesmar") << box.text;  // the library's own only
  // Not even the adding call creates the file it was asked to write to.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
