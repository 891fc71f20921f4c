/*
 * Runs short macro programs that create, fill, search, filter and close database tables, then
 * checks the globals they leave behind. A script is written with {d} for the folder, in_folder
 * fills that in, and run executes it to its end. Results come back through number and text,
 * refusals through the lines of shown, and open_files tells from the interpreter's handle slots
 * whether tables were closed. The first test also reads the finished file with a Python library,
 * so that a mistake shared by the macro commands and built-ins would still show.
 */
#include "macro/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "macro/statements.h"
#include "macro/tests/macro_run_env.h"
#include "testing/run_program.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

class RecordFilesTest : public MacroRunTest {
 protected:
  // The scripts mix general statements with the table commands, so both sets of handlers are
  // installed, after the base fixture is ready.
  void SetUp() override {
    MacroRunTest::SetUp();
    mac_statements_set_handlers();
    mac_record_files_set_handlers();
  }
  // The macro text with {d} replaced by the test's folder.
  std::string in_folder(std::string text) const {
    // The search starts again from the front after each replacement, so the folder's own path must
    // not contain {d}, or the loop would not end.
    for (std::size_t at; (at = text.find("{d}")) != std::string::npos;) text.replace(at, 3, folder_.str());
    return text;
  }
  static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // A slot holds null while its handle is free, so 0 means that no table is left open.
  static int open_files() {
    return static_cast<int>(std::count_if(std::begin(mac_interp.record_files), std::end(mac_interp.record_files),
                                          [](void* f) { return f != nullptr; }));
  }
};

// A table made, filled, walked, searched and narrowed by the commands, read
// by the built-ins, and read back by an independent reader.
TEST_F(RecordFilesTest, CommandsWriteATableTheBuiltinsAndAnotherReaderRead) {
  // Three records are made: Table with 12.5 and true, Shelf with 3 and false, Door with true and
  // no quantity. Fields are addressed by name in either case or by a number from 0. Most results
  // are packed into one number, so each expected value below checks two or three calls at once.
  run(in_folder(
      "global h n f size prec typ nm pos first q miss kept back def after del filt last;\n"
      "dbcreate h \"{d}t.dbf\" \"NAME\" string 12 0 \"QTY\" \"n\" 8 2 \"OK\" \"L\" 7 3;\n"
      "dbaddnew h\n"
      "dbsetvalue h \"name\" \"Table\"\n"
      "dbsetvalue h 1 12.5\n"
      "dbsetvalue h \"OK\" 1\n"
      "dbupdate h\n"
      "dbaddnew h\n"
      "dbsetvalue h 0 \"Shelf\"\n"
      "dbsetvalue h \"QTY\" 3\n"
      "dbsetvalue h \"OK\" 0\n"
      "dbupdate h\n"
      "dbaddnew h\n"
      "dbsetvalue h \"NAME\" \"Door\"\n"
      "dbsetvalue h \"OK\" 1\n"
      "dbupdate h\n"
      "n=dbreccount(h)\n"
      "f=dbfldcount(h)\n"
      "size=dbfieldsize(h,\"OK\")*100+dbfieldsize(h,1)\n"
      "prec=dbfieldprec(h,\"qty\")*10+dbfieldprec(h,2)\n"
      "typ=dbfieldtype(h,0)+dbfieldtype(h,\"QTY\")+dbfieldtype(h,2)\n"
      "nm=dbfieldname(h,2)\n"
      "pos=dbfieldnum(h,\"qty\")\n"
      "dbmovefirst h\n"
      "first=dbgetvalue(h,\"NAME\")\n"
      "q=dbgetvalue(h,1)*10+dbBOF(h)*2+dbEOF(h)\n"
      "dbfindfirst h \"QTY>10\"\n"
      "dbfindnext h \"QTY>10\"\n"
      "miss=dbnomatch(h)\n"
      "kept=dbbookmark(h)\n"
      "dbmove h 0 3\n"
      "def=dbgetvalue(h,\"QTY\",-1)\n"
      "back=dbgetvalue(h,0)\n"
      "dbmove h -1 0\n"
      "dbmovenext h\n"
      "dbmovenext h\n"
      "after=dbEOF(h)*10+dbbookmark(h)\n"
      "dbmoveprevious h\n"
      "dbdelete h\n"
      "del=dbreccount(h)\n"
      "dbfilter h \"OK\"\n"
      "filt=dbreccount(h)\n"
      "dbmovelast h\n"
      "last=dbgetvalue(h,\"NAME\")\n"
      "dbclose h\n"));
  EXPECT_EQ(shown(), std::vector<std::string>{});
  EXPECT_EQ(number("h"), 1);
  EXPECT_EQ(number("n"), 3);
  EXPECT_EQ(number("f"), 3);
  EXPECT_EQ(number("size"), 108);  // a logical field is 1 wide whatever was given
  // QTY gives 2*10 and the logical field adds 0: the 3 decimals asked for it are dropped, as its
  // width of 7 is.
  EXPECT_EQ(number("prec"), 20);
  EXPECT_EQ(text("typ"), "CNL");
  EXPECT_EQ(text("nm"), "OK");
  EXPECT_EQ(number("pos"), 1);
  EXPECT_EQ(text("first"), "Table");
  // 12.5*10 with neither end flag set: standing on the first record is not yet BOF.
  EXPECT_EQ(number("q"), 125);
  EXPECT_EQ(number("miss"), 1);  // no later match: the first record stays current
  EXPECT_EQ(number("kept"), 1);
  EXPECT_EQ(number("def"), -1);  // the door's quantity was never set
  EXPECT_EQ(text("back"), "Door");
  // From Door, the third record, one step back and two forward run past the end: EOF is 1, giving
  // 10, and the bookmark there is 0.
  EXPECT_EQ(number("after"), 10);
  // Stepping back from past the end lands on Door again, so Door is the record deleted, and the
  // count leaves it out.
  EXPECT_EQ(number("del"), 2);
  // Shelf fails the condition and Door is deleted, which leaves only Table for the count and for
  // dbmovelast.
  EXPECT_EQ(number("filt"), 1);
  EXPECT_EQ(text("last"), "Table");
  EXPECT_EQ(open_files(), 0);

  // Shelf must be printed although the filter hid it, since a filter narrows the view and not the
  // file. Door must be absent because it was deleted.
  const std::string script =
      "import sys\nfrom dbfread import DBF\n"
      "for r in DBF(sys.argv[1]):\n"
      "    print('%s|%s|%s' % (r['NAME'], r['QTY'], r['OK']))\n";
  const auto read = ordel_test::run_program("/usr/bin/python3", {"-c", script, folder_.str() + "t.dbf"}, {});
  ASSERT_EQ(read.status, 0) << read.output;
  EXPECT_EQ(read.output, "Table|12.5|True\nShelf|3.0|False\n");
}

// A blank quantity is no value while the condition runs: the door with no
// quantity does not meet a condition on the quantity.
TEST_F(RecordFilesTest, BlankNumberFieldIsNoValueInAFind) {
  // Shelf's 3 meets QTY<5, so the first find stops at record 1. If Door's blank quantity counted
  // as 0, the second find would match it and miss would be 0.
  run(in_folder(
      "global h qty at miss;\n"
      "dbcreate h \"{d}b.dbf\" \"NAME\" string 12 0 \"QTY\" \"n\" 8 2;\n"
      "dbaddnew h\n"
      "dbsetvalue h \"NAME\" \"Shelf\"\n"
      "dbsetvalue h \"QTY\" 3\n"
      "dbupdate h\n"
      "dbaddnew h\n"
      "dbsetvalue h \"NAME\" \"Door\"\n"
      "dbupdate h\n"
      "dbfindfirst h \"QTY<5\"\n"
      "at=dbbookmark(h)\n"
      "dbfindnext h \"QTY<5\"\n"
      "miss=dbnomatch(h)\n"
      "dbclose h\n"));
  EXPECT_EQ(shown(), std::vector<std::string>{});
  EXPECT_EQ(number("at"), 1);
  EXPECT_EQ(number("miss"), 1);
}

// Each refusal shows its message, leaves the target variable 0 and stops the
// command; the macro goes on at its error label.
TEST_F(RecordFilesTest, RefusalsShowTheirMessages) {
  struct Case {
    const char* name;
    const char* body;  // runs with h = 1 open on a table of NAME C 10, QTY N 6 2
    std::vector<std::string> messages;  // each within a line shown
    // The expected h afterwards: a refused dbcreate sets it to 0, while commands that only use the
    // handle leave it at 1.
    double h;
  };
  // The creating cases name a second file, b.dbf, so a.dbf stays open under handle 1 even when h
  // drops to 0. A case with no messages checks only r, h and the closing of the table.
  const Case cases[] = {
      {"name with a digit first", "dbcreate h \"{d}b.dbf\" \"1ABC\" \"C\" 5 0;\n", {said(13277, "1ABC")}, 0},
      {"name of 11 characters", "dbcreate h \"{d}b.dbf\" \"A\" \"C\" 5 0 \"ABCDEFGHIJK\" \"C\" 5 0;\n",
       {said(13277, "ABCDEFGHIJK")}, 0},
      {"decimals as wide as the field", "dbcreate h \"{d}b.dbf\" \"X\" \"N\" 5 5;\n", {said(13377)}, 0},
      {"a type of another letter", "dbcreate h \"{d}b.dbf\" \"X\" \"D\" 8 0;\n", {said(13377)}, 0},
      {"a number into a text field", "dbaddnew h\ndbsetvalue h \"NAME\" 5\n", {said(13392, "NAME")}, 1},
      {"a text into a number field", "dbaddnew h\ndbsetvalue h 1 \"5\"\n", {said(13392, "QTY")}, 1},
      {"a handle with no file", "dbmovefirst 2\n", {said(13391)}, 1},
      {"a field of no name", "dbaddnew h\ndbsetvalue h \"NONE\" 1\n", {said(13373)}, 1},
      {"sort", "dbsort h\n", {}, 1},
      {"a write to a file opened read-only",
       "dbclose h\ndbopen h \"{d}a.dbf\" readonly;\ndbaddnew h\ndbsetvalue h 0 \"x\"\ndbupdate h\n", {said(13378)}, 1},
      {"a blank number without a default", "dbaddnew h\ndbupdate h\ndbmovelast h\nx=dbgetvalue(h,1)\n",
       {said(13370)}, 1},
      {"a field argument of another kind", "defarrays a[2];\nx=dbfieldtype(h,a)\n", {"DBGETVALUE"}, 1},
  };
  for (const Case& c : cases) {
    // A refusal in the body jumps to the label failed and skips r=1, so r still being 0 proves
    // that the command stopped the normal flow.
    SCOPED_TRACE(c.name);
    run(in_folder(std::string("global h r;\nr=0\n"
                              "dbcreate h \"{d}a.dbf\" \"NAME\" \"C\" 10 0 \"QTY\" \"N\" 6 2;\n"
                              "OnError failed\n") +
                  c.body + "r=1\nfailed: x=0\n"));
    std::vector<std::string> lines = shown();
    for (const std::string& m : c.messages)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(m) != l.npos; }))
          << m;
    EXPECT_EQ(number("r"), 0);
    EXPECT_EQ(number("h"), c.h);
    EXPECT_EQ(open_files(), 0);  // the end of the macro closed the table
  }
}

// The loop leaves h at 20, and the table's single field makes n 1*100+20 = 120. Closing handle 20
// frees one slot, which the next open takes again. The open after that finds none: it sets h from
// 7 to 0 and jumps to failed, where i changes from 20 to the empty table's record count, 0.
TEST_F(RecordFilesTest, TheTwentyFirstFileFindsNoHandleAndHandleTwentyWorks) {
  // A file open for writing is not shared: the twenty are read-only.
  run(in_folder("global h i n r;\nr=0\n"
                "dbcreate h \"{d}a.dbf\" \"A\" \"C\" 5 0;\n"
                "dbclose h\n"
                "i=0\n"
                "more: i=i+1\n"
                "dbopen h \"{d}a.dbf\" readonly \"\"\n"
                "if i<20 { goto more }\n"
                "n=dbfldcount(h)*100+h\n"
                "dbclose 20\n"
                "dbopen h \"{d}a.dbf\" readonly;\n"
                "OnError failed\n"
                "h=7\n"
                "dbopen h \"{d}a.dbf\" readonly;\n"
                "r=1\n"
                "failed: i=dbreccount(20)\n"));
  EXPECT_EQ(number("n"), 120);
  EXPECT_TRUE(has_line(shown(), said(13390)));
  EXPECT_EQ(number("h"), 0);
  EXPECT_EQ(number("r"), 0);
  EXPECT_EQ(number("i"), 0);  // the reopened handle 20 answers
  // The script closes none of the last twenty handles itself; the end of the macro does.
  EXPECT_EQ(open_files(), 0);
}

// The built-in and the command are refused with the same message, but only the command's carries
// its name.
TEST_F(RecordFilesTest, OutsideARunningMacroNothingIsTouched) {
  double x = 0;
  EXPECT_FALSE(mac_eval_number("dbreccount(1)", &x, 1));
  EXPECT_EQ(shown(), std::vector<std::string>{said(13283)});
  Feed feed{"dbclose 1"};
  cmd_run(212);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13283, "dbclose")});
}

}  // namespace
