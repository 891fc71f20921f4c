/*
 * Runs scripts kept in a database and in compressed project files through the library's exported
 * functions. The first fixture writes a script database with six modules before each test, and its
 * tests reach the rows through J7DoScriptMdb, DoTalkModul or the ExtCall functions of a running
 * script. The second fixture writes a project file and runs it through DoTalkProj or DoTalkProjFn.
 * A call answers with a status and fills a Variant; the tests check both, together with the boxes
 * collected in boxes_, whose count adds up over the calls of one test.
 */
#include <cmath>
#include <filesystem>

#include "engines/projectfile.h"
#include "host_proxy.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "scrimo/j7f.h"
#include "scrimo_lib.h"
#include "stored.h"

namespace {

using namespace scrimo_test;
using plat::Variant;

// A text imported from a file is stored with one trailing NUL.
const std::string kQuoted("function Hi() { return 'quoted'; }\0", 35);

class Stored : public LibraryTest {
 protected:
  // A failed ASSERT here ends the set-up and keeps the test body from running, so no test works on
  // a half-built database.
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    db_ = folder_.str() + "scripts.mdb";
    // The fields of a row are module name, language, type, stored function, stored arguments and
    // script text. The type decides whether a function is called at all: Init, with type 1, runs
    // only its global code.
    ASSERT_TRUE(make_script_database(db_, {
        {"Calc", "JScript", 0, "Sum", "2,3", "function Sum(a, b) { return Number(a) + Number(b); }\n"
                                             "function Show(t) { Display(t); }\n"
                                             "function Fail(a) { return a.b.c; }"},
        {"O'Hara", "JScript", 0, "Hi", "", kQuoted},
        {"Init", "JScript", 1, "Sum", "", "Display('global ran'); function Sum() { return 1; }"},
        {"Args", "JScript", 0, "Five", "",
         "function Five(a, b, c, d, e) { return [a, b, c, d, e].join('|'); }\n"
         "function Two(a, b) { return a + '+' + b; }"},
        {"Nest", "JScript", 0, "Outer", "",
         "function Outer() { return ExtCall1(DB, 'Calc', 'Sum', 40) + '/' + ExtCall0(DB, 'Init', 'Sum') + '/' +"
         " ExtCall5(DB, 'Args', 'Five', 1, 'two', 3.5, null, true); }"},
        {"Basic", "VBScript", 0, "Main", "", "Function Main() : Main = 1 : End Function"},
    })) << (boxes_.count() ? plat::cp1251_to_utf8(boxes_.last_text()) : std::string("no box"));
  }
  // A null pointer and an empty text mean different things in these parameters: null arguments
  // take the stored ones, empty arguments pass none.
  int mdb(const char* module, const char* function, const char* arguments, Variant* result) {
    return export_of<J7DoScriptMdbProc>("J7DoScriptMdb")(db_.c_str(), module, function, arguments, result);
  }
  // The parameter list is the same as for J7DoScriptMdb, so one function type serves both exports.
  // They differ in their answer when the called function fails.
  int modul(const char* module, const char* function, const char* arguments, Variant* result) {
    return export_of<J7DoScriptMdbProc>("DoTalkModul")(db_.c_str(), module, function, arguments, result);
  }
  // Set in SetUp; both helpers and the scripts that build their own database path depend on it.
  std::string db_;
};

TEST_F(Stored, ModulesRunWithTheCallersOrTheStoredFunctionAndArguments) {
  Variant r;
  // The caller's arguments replace the stored "2,3", so the sum is 4 + 5 = 9.
  EXPECT_EQ(mdb("Calc", "Sum", "4,5", &r), 1);
  EXPECT_EQ(r.integer(), 9);
  EXPECT_EQ(mdb("Calc", "S", nullptr, &r), 1);  // one character: the stored function, the stored arguments
  EXPECT_EQ(r.integer(), 5);
  EXPECT_EQ(mdb("Calc", "Sum", "", &r), 1);  // empty, not absent: no arguments
  // Without arguments a and b are undefined, Number(undefined) is NaN, and so is the sum.
  EXPECT_TRUE(std::isnan(r.real()));
  EXPECT_EQ(modul("Calc", "Sum", "1,1", &r), 1);
  EXPECT_EQ(r.integer(), 2);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Stored, NamesWithApostrophesFindTheirRowAndNothingElseChangesTheQuery) {
  Variant r;
  EXPECT_EQ(mdb("O'Hara", "Hi", nullptr, &r), 1);
  EXPECT_EQ(text_of(r), "quoted");  // the stored NUL ends the text
  // Preset so that the checks below can tell an untouched result from one that was written.
  r = Variant::from_i4(1);
  // The quotes and the OR belong to the name being looked up and do not widen the condition. No
  // module is called that, so the answer is 0 and r keeps its 1.
  EXPECT_EQ(mdb("x' OR VSCRName <> '", "Sum", nullptr, &r), 0);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(mdb("Missing", "Sum", nullptr, &r), 0);
  EXPECT_EQ(boxes_.count(), 0u) << plat::cp1251_to_utf8(boxes_.last_text());
  EXPECT_EQ(export_of<J7DoScriptMdbProc>("J7DoScriptMdb")((folder_.str() + "none.mdb").c_str(), "Calc", "Sum",
                                                          nullptr, &r),
            0);
  for (const auto& box : boxes_.shown()) EXPECT_NE(box.caption, "Scrimo");  // the database library's own, if any
}

TEST_F(Stored, TwoRowsOfOneNameRunNothing) {
  const std::string twice = folder_.str() + "twice.mdb";
  ASSERT_TRUE(make_script_database(twice, {{"Dup", "JScript", 0, "F", "", "Display('ran'); function F() {}"},
                                           {"Dup", "JScript", 0, "F", "", "Display('ran'); function F() {}"}},
                                   false));
  Variant r;
  // The name alone does not settle which row is meant, so neither runs. Both texts would show a
  // box from their global code, which makes the zero box count proof that not even that part was
  // executed.
  EXPECT_EQ(export_of<J7DoScriptMdbProc>("J7DoScriptMdb")(twice.c_str(), "Dup", "F", nullptr, &r), 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Stored, ModulesOfNonzeroTypeOnlyRunTheirGlobalCode) {
  Variant r = Variant::from_i4(3);
  // Init does define Sum, and a call to it would give 1. The result comes back empty instead of
  // keeping the 3, so the module ran but the named function was not called.
  EXPECT_EQ(mdb("Init", "Sum", "1", &r), 1);
  EXPECT_TRUE(r.is_empty());
  EXPECT_EQ(boxes_.last_text(), "global ran");
  // Basic has type 0, so here the function is called and its value returned.
  EXPECT_EQ(mdb("Basic", "Main", nullptr, &r), 1);
  EXPECT_EQ(r.integer(), 1);
}

TEST_F(Stored, FailedCallsBoxForTheOneAndCountForTheOther) {
  Variant r;
  // For the text "1", a.b is undefined and reading .c from it throws. This entry still answers 1
  // and shows two boxes, the script's error and then the general one.
  EXPECT_EQ(mdb("Calc", "Fail", "1", &r), 1);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.last_text(), "Error Function!");
  // The same failure gives 0 here and adds a single box, which takes the count from 2 to 3.
  EXPECT_EQ(modul("Calc", "Fail", "1", &r), 0);
  EXPECT_EQ(boxes_.count(), 3u);  // the script's error box only
  EXPECT_EQ(modul("Calc", "Nothing", "1", &r), 1);  // no name matched: still 1
}

TEST_F(Stored, ExtCallsPassTheirValuesInOrderAndNestWithTheirOwnBinding) {
  ASSERT_TRUE(make_script_database(db_ + ".unused", {}));
  // The nested module reaches the database through a global of its own text.
  const std::string script = "var DB = '" + db_ + "';\n";
  Variant r;
  const auto talk = export_of<DoTalkTextProc>("DoTalkText");
  ASSERT_EQ(talk((script + "function Go() { return ExtCall1(DB, 'Args', 'Two', 40) + '/' + "
                           "(ExtCall0(DB, 'Init', 'Sum') === undefined) + '/' + "
                           "J7F.ExtCall5(DB, 'Args', 'Five', 1, 'two', 3.5, null, true) + '/' + "
                           "ExtCall2(DB, 'Args', 'Two', 'a', 'b'); }")
                     .c_str(),
                 "JScript", "Go", nullptr, &r),
            1);
  // Two receives only 40, so b prints as undefined. Init gives back nothing, hence true for the
  // comparison. join writes null as an empty piece, which leaves the two bars between 3.5 and
  // true.
  EXPECT_EQ(text_of(r), "40+undefined/true/1|two|3.5||true/a+b");
  EXPECT_EQ(boxes_.count(), 1u);  // Init's global code
}

TEST_F(Stored, TheDebuggingHostBeepsForReferencesInExtCall2) {
  scrimo::CHost_ProxyD host(scrimo::RunStoredModuleFunction);
  ASSERT_TRUE(host.CreateEngine("JScript", 0));
  Variant first = Variant::from_utf8("x"), second = Variant::from_utf8("y");
  // Arguments last first: the two values, then function, module, database.
  // Moved in: a copy would resolve the references.
  std::vector<Variant> args;
  // The arguments refer to first and second, so both variables have to outlive the two Invoke
  // calls below.
  args.push_back(Variant::by_ref(&second));
  args.push_back(Variant::by_ref(&first));
  args.push_back(Variant::from_utf8("Two"));
  args.push_back(Variant::from_utf8("Args"));
  args.push_back(Variant::from_utf8(db_));
  // Five arguments: two values and three texts. The structure points into args, which must not
  // grow after this line.
  plat::DISPPARAMS params{args.data(), nullptr, 5, 0};
  Variant r;
  // Beeps are compared with this starting count, so earlier ones do not matter.
  const int beeps = boxes_.ui().beeps();
  // The ExtCall ids follow one another, so the first id plus 2 is ExtCall2.
  ASSERT_EQ(host.Invoke(scrimo::DISPID_ExtCall0 + 2, plat::IID_NULL, 9, plat::DISPATCH_METHOD, &params, &r, nullptr,
                        nullptr),
            S_OK);
  // One beep for each argument passed by reference; the three texts passed by value cause none.
  EXPECT_EQ(boxes_.ui().beeps() - beeps, 2);
  EXPECT_EQ(text_of(r), "x+y");
  // The plain host does not beep.
  scrimo::CHost_Proxy plain(scrimo::RunStoredModuleFunction);
  ASSERT_TRUE(plain.CreateEngine("JScript", 0));
  ASSERT_EQ(plain.Invoke(scrimo::DISPID_ExtCall0 + 2, plat::IID_NULL, 9, plat::DISPATCH_METHOD, &params, &r, nullptr,
                         nullptr),
            S_OK);
  // Still measured from the first starting count: the 2 are those of the debugging host, and the
  // plain host added nothing.
  EXPECT_EQ(boxes_.ui().beeps() - beeps, 2);
}

TEST_F(Stored, ADatabaseLibraryOfAnOlderVersionIsRefusedWithItsBox) {
  // The program folder is looked at first: a library of version 3.0 stands there.
  std::filesystem::copy_file(std::filesystem::path(library().path()).parent_path() / "libScrimoTestOldDabrix.so",
                             folder_.path() / "libDabrix.so");
  // The program folder is a setting of the whole process. It is cleared again right after the
  // call, or later tests would find the old library first.
  plat::set_program_folder(folder_.str());
  Variant r = Variant::from_i4(4);
  const int got = mdb("Calc", "Sum", nullptr, &r);
  plat::set_program_folder("");
  EXPECT_EQ(got, 0);
  EXPECT_EQ(r.integer(), 4);
  // Box texts are compared in cp1251, so the Cyrillic letters are written as byte escapes.
  EXPECT_EQ(boxes_.last_text(), "\xc2\xe5\xf0\xf1\xe8\xff libDabrix.so \xe4\xee\xeb\xe6\xed\xe0 \xe1\xfb\xf2\xfc \xed\xe5 \xed\xe8\xe6\xe5 3.1");
}

class Projects : public LibraryTest {
 protected:
  std::string project(const char* name, scripteng::ScriptProject p) {
    const plat::DynLib& squeza = squeza_lib();
    const std::string path = folder_.str() + name;
    // EXPECT and not ASSERT, because ASSERT works only in functions that return void.
    EXPECT_TRUE(scripteng::write_script_project(path, p, squeza.function<CompressDataFn>("CompressData"),
                                                squeza.function<FreeCompressDataFn>("FreeCompressData")));
    return path;
  }
  static const plat::DynLib& squeza_lib() {
    // Loaded on first use and kept until the process ends, so the function pointers taken from it
    // stay valid.
    static const plat::DynLib lib = plat::DynLib::load("Squeza.dll");
    return lib;
  }
  int proj(const std::string& path, const char* arguments, Variant* result) {
    return export_of<DoTalkProjProc>("DoTalkProj")(path.c_str(), arguments, result);
  }
  int proj_fn(const std::string& path, const char* function, const char* arguments, Variant* result) {
    return export_of<DoTalkProjFnProc>("DoTalkProjFn")(path.c_str(), function, arguments, result);
  }
  static scripteng::ScriptProject calc() {
    scripteng::ScriptProject p;
    // Language 1 goes with a JScript text here.
    p.language = 1;
    p.function = "Main";
    p.parameters = "6,7";
    p.script = "function Main(a, b) { return a * b; }\r\nfunction Other() { return 'other'; }\r\n";
    return p;
  }
};

TEST_F(Projects, RunTheStoredOrTheCallersFunction) {
  const std::string path = project("calc.vzp", calc());
  Variant r;
  EXPECT_EQ(proj(path, nullptr, &r), 1);
  EXPECT_EQ(r.integer(), 42);
  // Only the arguments are replaced; the stored function Main still runs, and 2 * 3 is 6.
  EXPECT_EQ(proj(path, "2,3", &r), 1);
  EXPECT_EQ(r.integer(), 6);
  EXPECT_EQ(proj_fn(path, "Other", nullptr, &r), 1);
  EXPECT_EQ(text_of(r), "other");
  EXPECT_EQ(proj_fn(path, "", nullptr, &r), 1);  // empty: the stored function and parameters
  EXPECT_EQ(r.integer(), 42);
  // A null function name is refused, while the empty one above falls back to the stored function.
  EXPECT_EQ(proj_fn(path, nullptr, nullptr, &r), 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Projects, UpperCaseSignatureRunsOtherHeadersDoNotQuietly) {
  const std::string path = project("calc.vzp", calc());
  std::string bytes;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  // Every case overwrites a few bytes of a valid project, so just the named field differs from a
  // file that runs.
  struct Case {
    const char* what;
    std::size_t at;
    // Patches with control bytes or NULs are built with an explicit length, since a plain literal
    // would end at its first NUL.
    std::string patch;
    int expected;
  } cases[] = {
      {"TESMAR_PRJ", 0, "TESMAR_PRJ", 1},
      {"foreign signature", 0, "Tesmar_PRK", 0},
      {"language 2", 24, std::string("\x02", 1), 0},
      {"unpacked length", 36, std::string("\x05", 1), 0},
      {"name length past the end", 28, std::string("\xff\xff\x00\x00", 4), 0},
  };
  for (const Case& c : cases) {
    std::string patched = bytes;
    // As many bytes are replaced as are put in, so the file keeps its size and the later fields
    // keep their offsets.
    patched.replace(c.at, c.patch.size(), c.patch);
    Variant r;
    EXPECT_EQ(proj(file("case.vzp", patched), nullptr, &r), c.expected) << c.what;
  }
  EXPECT_EQ(boxes_.count(), 0u);
  Variant r;
  EXPECT_EQ(proj(folder_.str() + "none.vzp", nullptr, &r), 0);
  EXPECT_EQ(boxes_.count(), 1u);  // the file-error box
  EXPECT_NE(boxes_.last_text().find("none.vzp was not found"), std::string::npos);
}

TEST_F(Projects, AReadFailingMidwayRunsNothing) {
  const std::string path = project("calc.vzp", calc());
  // Makes the project read fail although the file itself is good. The fault stays armed until it
  // is cleared at the end, which later tests rely on.
  plat::fault_arm("scrimo.project.read", E_FAIL);
  Variant r = Variant::from_i4(1);
  EXPECT_EQ(proj(path, nullptr, &r), 0);
  EXPECT_EQ(r.integer(), 1);
  plat::fault_clear();
}

}  // namespace
