// VBScript through the library's exports: texts, files, stored modules,
// projects, the host object and the UI backend's boxes and questions.
#include "engines/projectfile.h"
#include "scrimo_lib.h"

namespace {

using namespace scrimo_test;
using plat::Variant;

// The answers queued for InputBox are dropped after each test, so one left over cannot answer a
// question of the next test.
class VbsExports : public LibraryTest {
 protected:
  void TearDown() override {
    boxes_.ui().clear_text_answers();
    LibraryTest::TearDown();
  }
  // Only the language is fixed; a null function or argument pointer goes through to the export as
  // it is.
  int talk(const std::string& script, const char* function, const char* arguments, Variant* result) {
    return export_of<DoTalkTextProc>("DoTalkText")(script.c_str(), "VBScript", function, arguments, result);
  }
};

TEST_F(VbsExports, TextsRunWithTheHostObjectsMembersAsGlobalNames) {
  Variant r;
  // The argument text is split at the comma into "1" and two cp1251 letters, which must arrive
  // byte for byte. Display is reached once as a bare name and once through J7F, so two boxes are
  // expected.
  EXPECT_EQ(talk("Function Join(a, b)\r\n  Display \"x\"\r\n  J7F.Display a & b\r\n  Join = a & \"|\" & b\r\nEnd Function",
                 "Join", "1,\xc4\xe0", &r),
            1);
  EXPECT_EQ(text_of(r), "1|\xc4\xe0");
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text, "x");
  EXPECT_EQ(boxes_.shown()[1].text, "1\xc4\xe0");
  // The script's own names win over the host object's.
  EXPECT_EQ(talk("Function Display(t): Display = \"mine \" & t: End Function\r\n"
                 "Function F(): F = Display(\"y\"): End Function",
                 "F", nullptr, &r),
            1);
  EXPECT_EQ(text_of(r), "mine y");
  EXPECT_EQ(boxes_.count(), 2u);
  // A Sub returns nothing; the exact function name is needed.
  r = Variant::from_i4(3);
  EXPECT_EQ(talk("Sub S(): End Sub", "S", nullptr, &r), 1);
  EXPECT_TRUE(r.is_empty());
  // VBScript itself ignores case in names, but the lookup by the export does not, so "s" does not
  // find S.
  EXPECT_EQ(talk("Sub S(): End Sub", "s", nullptr, &r), 0);
}

TEST_F(VbsExports, ErrorsShowOneBoxEachInTheHostsFormat) {
  Variant r;
  // The division fails in the global code, which costs one box but does not keep F from being
  // called, so the status is 1 and the value 2.
  EXPECT_EQ(talk("x = 1\r\ny = x / 0\r\nFunction F(): F = 2: End Function", "F", nullptr, &r), 1);
  EXPECT_EQ(r.integer(), 2);
  ASSERT_EQ(boxes_.count(), 1u);
  // Lines count from 0, so Line:1 is the second line. The low part of the Scode repeats the error
  // number: hex b is 11.
  EXPECT_EQ(boxes_.last_text(), "Division by zero\nSrc: VBScript runtime error\nLine:1 Error:11 Scode:800a000b");
  // A text that does not compile runs nothing and gives 0. Here too the low part of the code is
  // the number: hex 3ff is 1023.
  EXPECT_EQ(talk("Function F()\r\n  F = \r\nEnd Function", "F", nullptr, &r), 0);
  EXPECT_EQ(boxes_.last_text(), "Expected expression\nSrc: VBScript compilation error\nLine:1 Error:1023 Scode:800a03ff");
  // With On Error Resume Next the failed division only sets Err, and F then returns its number,
  // 11.
  EXPECT_EQ(talk("Function F(): On Error Resume Next: F = 1 / 0: F = Err.Number: End Function", "F", nullptr, &r), 1);
  EXPECT_EQ(r.integer(), 11);
  EXPECT_EQ(boxes_.count(), 2u);  // handled: no box
  EXPECT_EQ(talk("Function F(a): F = a: End Function", "F", "1,2", &r), 0);  // wrong count: no box either
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(VbsExports, ObjectsOfTheClassTableAndTheHost) {
  Variant r;
  // The class name is matched without regard to case. For an unknown class CreateActiveX gives
  // Nothing, which the script can test, whereas CreateObject raises an error, as the second call
  // shows.
  EXPECT_EQ(talk("Function F()\r\n  Set c = CreateActiveX(\"Scrimo.TestCounter\")\r\n  c.Bump: c.Bump\r\n"
                 "  Set d = CreateObject(\"scrimo.testcounter\")\r\n  d.Bump\r\n"
                 "  F = c.Count & \"/\" & d.Count & \"/\" & (CreateActiveX(\"No.Such.Class\") Is Nothing)\r\nEnd Function",
                 "F", nullptr, &r),
            1);
  EXPECT_EQ(text_of(r), "2/1/True");
  // The script never releases its two counters itself; both must be gone once the call has
  // returned.
  EXPECT_EQ(factory_.alive, 0);
  // An error inside the called function gives 0, unlike one in the global code.
  EXPECT_EQ(talk("Function F(): Set o = CreateObject(\"No.Such.Class\"): End Function", "F", nullptr, &r), 0);
  EXPECT_EQ(boxes_.last_text(),
            "ActiveX component can't create object: 'No.Such.Class'\nSrc: VBScript runtime error\nLine:0 Error:429 "
            "Scode:800a01ad");
}

TEST_F(VbsExports, MsgBoxAndInputBoxGoThroughTheUiBackend) {
  // One button answer and one text answer are queued for one MsgBox and two InputBox calls, so the
  // second InputBox finds the queue empty.
  boxes_.ui().push_answers({plat::IDNO});
  boxes_.ui().push_text_answer("typed");
  Variant r;
  EXPECT_EQ(talk("Function F()\r\n  a = MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"Title\")\r\n"
                 "  b = InputBox(\"Name?\", \"Ask\", \"dflt\")\r\n  c = InputBox(\"Again?\", , \"dflt\")\r\n"
                 "  F = a & \"|\" & b & \"|\" & c\r\nEnd Function",
                 "F", nullptr, &r),
            1);
  // The 7 is the value of IDNO.
  EXPECT_EQ(text_of(r), "7|typed|dflt");  // the second question takes its default
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Title");
  EXPECT_EQ(boxes_.shown()[0].type, static_cast<unsigned>(plat::MB_YESNO | plat::MB_ICONQUESTION));
  // InputBox calls are recorded as questions, apart from the boxes, which is why the box count
  // above is 1.
  ASSERT_EQ(boxes_.ui().questions().size(), 2u);
  EXPECT_EQ(boxes_.ui().questions()[0].title, "Ask");
  // A cancelled question gives an empty text and not its default "d".
  boxes_.ui().push_text_cancel();
  EXPECT_EQ(talk("Function F(): F = \"[\" & InputBox(\"x\", \"t\", \"d\") & \"]\": End Function", "F", nullptr, &r), 1);
  EXPECT_EQ(text_of(r), "[]");
}

TEST_F(VbsExports, FilesAndTheWorkbenchEntries) {
  const std::string path = file("s.vbs", "Function Twice(v)\r\n  Twice = v & v\r\nEnd Function\r\nSub Other()\r\nEnd Sub\r\n");
  Variant r;
  EXPECT_EQ(export_of<DoTalkFileProc>("DoTalkVbs")(path.c_str(), "Twice", "ab", &r), 1);
  EXPECT_EQ(text_of(r), "abab");
  // The argument stays a text, so & joins "7" and "7" to "77".
  EXPECT_EQ(export_of<J7DoHostFuncProc>("J7DoHostFunc")(0, 0, path.c_str(), "Twice", "7", &r), 1);
  EXPECT_EQ(text_of(r), "77");

  std::vector<std::string> names;
  // The callback receives the first member back as its context and casts it to the vector. The
  // lambda captures nothing, which lets it serve as a plain function pointer.
  const ScrimoNameList list{&names, [](void* c, const char* n) { static_cast<std::vector<std::string>*>(c)->push_back(n); }};
  int present = 0, line = 77;
  const auto info = export_of<J7ScriptGetInfoProc>("J7ScriptGetInfo");
  EXPECT_EQ(info("VBScript", "Function B(): End Function\r\nSub a(): End Sub", &list, &present, &line), 1);
  // Functions and Subs are both reported, in the order of the text and in their own spelling.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a"}));
  EXPECT_EQ(info("VBScript", "x = 1\r\n\r\nIf x Then", &list, &present, &line), 0);
  // The open If stands on the third line, which is number 2 when counting from 0.
  EXPECT_EQ(line, 2);
  EXPECT_EQ(boxes_.count(), 1u);

  const auto run = export_of<J7ScriptRunFuncProc>("J7ScriptRunFunc");
  // Dividing by "0" fails on the second line, so the status is 0 and line becomes 1.
  EXPECT_EQ(run("VBScript", "Function F(a)\r\n  F = 1 / a\r\nEnd Function", "F", "0", 1, &r, &line), 0);
  EXPECT_EQ(line, 1);
}

TEST_F(VbsExports, StoredModulesProjectsAndTheDebuggingHostsBeeps) {
  ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
  const std::string db = folder_.str() + "scripts.mdb";
  ASSERT_TRUE(make_script_database(db, {{"Args", "VBScript", 0, "Two", "", "Function Two(a, b): Two = a & \"+\" & b: End Function"},
                                        {"Init", "VBScript", 1, "", "", "Display \"global ran\""}}));
  Variant r;
  const auto mdb = export_of<J7DoScriptMdbProc>("J7DoScriptMdb");
  EXPECT_EQ(mdb(db.c_str(), "Args", "Two", "p,q", &r), 1);
  EXPECT_EQ(text_of(r), "p+q");
  // Init has no function Two, yet the answer is 1, because a module of type 1 runs only its global
  // code.
  EXPECT_EQ(mdb(db.c_str(), "Init", "Two", nullptr, &r), 1);
  EXPECT_EQ(boxes_.last_text(), "global ran");

  // Two variables to ExtCall2 of the debugging host: two beeps, the values arrive.
  const std::string script = "Const DB = \"" + db + "\"\r\nFunction Go()\r\n  a = \"x\": b = \"y\"\r\n"
                             "  Go = ExtCall2(DB, \"Args\", \"Two\", a, b) & \"/\" & ExtCall2(DB, \"Args\", \"Two\", \"c\", (a))\r\n"
                             "End Function";
  const int beeps = boxes_.ui().beeps();
  int line = 0;
  EXPECT_EQ(export_of<J7ScriptRunFuncProc>("J7ScriptRunFunc")("VBScript", script.c_str(), "Go", nullptr, 1, &r, &line), 1);
  EXPECT_EQ(text_of(r), "x+y/c+x");
  // Only a and b in the first call are passed as variables. The literal "c" and the parenthesised
  // (a) of the second call arrive as values and cause no beep.
  EXPECT_EQ(boxes_.ui().beeps() - beeps, 2);

  scripteng::ScriptProject p;
  // Language 0 goes with a VBScript text, as 1 does with JScript.
  p.language = 0;
  p.function = "Main";
  p.parameters = "6,7";
  p.script = "Function Main(a, b)\r\n  Main = a * b\r\nEnd Function\r\n";
  // Must stay loaded while the project is written, since the writer calls two functions of this
  // library.
  const plat::DynLib squeza = plat::DynLib::load("Squeza.dll");
  const std::string project = folder_.str() + "calc.vzp";
  ASSERT_TRUE(scripteng::write_script_project(project, p, squeza.function<CompressDataFn>("CompressData"),
                                              squeza.function<FreeCompressDataFn>("FreeCompressData")));
  EXPECT_EQ(export_of<DoTalkProjProc>("DoTalkProj")(project.c_str(), nullptr, &r), 1);
  // The parameters "6,7" arrive as texts, so the product is read with real() and not as an
  // integer.
  EXPECT_EQ(r.real(), 42.0);  // texts multiply as Doubles
}

}  // namespace
