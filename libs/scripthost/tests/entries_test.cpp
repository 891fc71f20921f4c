/*
 * Tests the argument splitting directly and the script exports through the loaded library, as a
 * program would call them. Scripts are passed as text or written to the fixture's folder, and each
 * test compares the return value, the result Variant, the error line and the boxes shown. Variants
 * and lines preset to a number such as 99 or 77 reveal whether an export wrote to them. The box
 * count adds up within a test, so later expectations include the earlier boxes.
 */
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "conventions.h"
#include "platform/ui/user_break.h"
#include "scrimo_lib.h"

namespace {

using namespace scrimo_test;
using plat::Variant;

// Pieces are not trimmed, so " a , b " keeps its blanks. A separator may be longer than one
// character: the four dashes in "a--b----c--" are two separators with an empty piece between them,
// which is dropped.
TEST(SplitText, PiecesBetweenSeparatorsEmptyOnesDropped) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {",a,,b,", ",", {"a", "b"}},
      {" a , b ", ",", {" a ", " b "}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"abc", ",", {"abc"}},
      {"a--b----c--", "--", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scrimo::SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(ScriptArgumentList, LastPieceFirstAndAtMostTwenty) {
  const auto args = scrimo::ScriptArgumentList("x,y,z");
  ASSERT_TRUE(args);
  ASSERT_EQ(args->size(), 3u);
  EXPECT_EQ((*args)[0].to_utf8().value, "z");
  // Pieces stay strings; nothing turns them into numbers.
  EXPECT_EQ((*args)[2].vt(), plat::VT_BSTR);
  std::string twenty;
  // The text ends in a comma, and the empty piece after it does not count: "0,1,...,19," is
  // exactly 20 pieces, and appending "20" makes the 21st.
  for (int i = 0; i < 20; ++i) twenty += std::to_string(i) + ",";
  EXPECT_TRUE(scrimo::ScriptArgumentList(twenty));
  EXPECT_FALSE(scrimo::ScriptArgumentList(twenty + "20"));
  EXPECT_FALSE(scrimo::arguments_fit((twenty + "20").c_str()));
  EXPECT_TRUE(scrimo::arguments_fit(nullptr));
}

// Adds a short form of DoTalkText, whose language comes last here so that it can default to
// JScript.
class Entries : public LibraryTest {
 protected:
  int talk(const char* script, const char* function, const char* arguments, Variant* result,
           const char* language = "JScript") {
    return export_of<DoTalkTextProc>("DoTalkText")(script, language, function, arguments, result);
  }
};

// The argument count at the end tells an argument that was not passed from one that is undefined.
constexpr const char* kJoin = "function join(a, b) { return a + '|' + b + '|' + arguments.length; }";

TEST_F(Entries, ArgumentTextsBecomeStringArgumentsInOrder) {
  Variant r;
  EXPECT_EQ(talk(kJoin, "join", ",a,,b,", &r), 1);
  EXPECT_EQ(text_of(r), "a|b|2");
  EXPECT_EQ(talk(kJoin, "join", " a , b", &r), 1);
  EXPECT_EQ(text_of(r), " a | b|2");
  EXPECT_EQ(talk(kJoin, "join", "", &r), 1);  // no arguments at all
  EXPECT_EQ(text_of(r), "undefined|undefined|0");
  std::string many;
  for (int i = 0; i < 21; ++i) many += "p,";
  r = Variant::from_i4(99);
  // The global Display would show a box if the text were parsed, so a count of 0 shows that the 21
  // pieces are refused before the script starts.
  EXPECT_EQ(talk("Display('ran'); function join() {}", "join", many.c_str(), &r), 0);
  EXPECT_EQ(r.integer(), 99);  // refused before anything ran
  EXPECT_EQ(boxes_.count(), 0u);
}

// A wrong language is refused before an engine exists, a wrong function name only after the script
// has run; the preset 7 tells the two apart. JScript names count by case, so "Join" does not find
// join.
TEST_F(Entries, DoTalkTextNeedsTheExactLanguageAndFunctionName) {
  Variant r = Variant::from_i4(7);
  EXPECT_EQ(talk(kJoin, "join", nullptr, &r, "jscript"), 0);
  EXPECT_EQ(r.integer(), 7);  // no engine, untouched
  EXPECT_EQ(talk(kJoin, "Join", nullptr, &r), 0);
  EXPECT_TRUE(r.is_empty());  // the engine ran: the result is written, empty
  EXPECT_EQ(talk(kJoin, "join", "1,2", nullptr), 1);  // no result wanted
  EXPECT_EQ(talk(nullptr, "join", nullptr, &r), 0);
  EXPECT_EQ(talk(kJoin, nullptr, nullptr, &r), 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Entries, EachScriptErrorShowsOneBoxWithItsZeroBasedLine) {
  Variant r;
  // JScript declares functions before it runs global code, so f exists although the second line,
  // index 1, stops the rest.
  EXPECT_EQ(talk("var a = 1;\nnothing();\nfunction f() { return 3; }", "f", nullptr, &r), 1);  // a failed parse goes on
  EXPECT_EQ(r.integer(), 3);
  ASSERT_EQ(boxes_.count(), 1u);
  // The Scode carries the error number in its low half: 5009 is 0x1391.
  EXPECT_EQ(boxes_.last_text(), "'nothing' is undefined\nSrc: JScript runtime error\nLine:1 Error:5009 Scode:800a1391");
  EXPECT_EQ(boxes_.shown()[0].caption, "Scrimo");
  EXPECT_EQ(boxes_.shown()[0].type & plat::MB_TYPEMASK, plat::MB_OK);

  EXPECT_EQ(talk("function f() {\n  return x.y;\n}", "f", nullptr, &r), 0);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.last_text(), "'x' is undefined\nSrc: JScript runtime error\nLine:1 Error:5009 Scode:800a1391");
  // A text that does not compile defines nothing, so f is not found and the call gives 0.
  EXPECT_EQ(talk("var = ;", "f", nullptr, &r), 0);
  EXPECT_EQ(boxes_.last_text(), "Syntax error\nSrc: JScript compilation error\nLine:0 Error:1002 Scode:800a03ea");
}

// Ctrl+C at the terminal while a script runs: the handler the headless
// program installs latches the user's break, the script's global code ends
// with its engine's interrupted error, and the host (its function is called
// still), the process and the next script go on.
TEST_F(Entries, SigintEndsTheRunningScriptAndTheNextOneRuns) {
  plat::user_break_install_sigint();
  struct Case {
    const char* script;
    const char* language;
    const char* function;
  } cases[] = {
      {"var n = 0;\nwhile (true) n++;\nfunction f() { return 5; }", "JScript", "f"},
      {"Function F(): F = 5: End Function\r\nDo : Loop", "VBScript", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The script marks itself as running for the whole of its global code.
    std::jthread interrupter([](std::stop_token stop) {
      // Waiting for the watch keeps the signal from arriving before the script runs; the pause
      // after it gives the script time to reach its loop.
      while (!plat::user_break_watched()) {
        if (stop.stop_requested()) return;
        std::this_thread::yield();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(getpid(), SIGINT);
    });
    Variant r;
    // Both functions are declared before the endless loop begins, so they can still be called once
    // the loop has been broken off, and the export reports success.
    EXPECT_EQ(talk(c.script, c.function, nullptr, &r, c.language), 1);
    EXPECT_EQ(r.integer(), 5);
    interrupter.join();
    // The line is where the loop was (Duktape maps some of a loop's instructions to an earlier line).
    const std::string box = boxes_.last_text();
    EXPECT_EQ(box.substr(0, box.find("Line:")),
              "User interrupt occurred\nSrc: " + std::string(c.language) + " runtime error\n");
    EXPECT_TRUE(box.ends_with(" Error:18 Scode:800a0012")) << box;
    // The break must be used up by the script it ended; one still pending would stop the next
    // script too.
    EXPECT_FALSE(plat::user_break_pending());
  }
  EXPECT_EQ(boxes_.count(), 2u);
  Variant r;
  EXPECT_EQ(talk(kJoin, "join", "1,2", &r), 1);
  EXPECT_EQ(text_of(r), "1|2|2");
  // The handler belongs to the whole process, so the default action is put back for the tests that
  // follow.
  std::signal(SIGINT, SIG_DFL);
}

TEST_F(Entries, ScriptFilesRunThroughTheFileExports) {
  // The array's size counts the literal's closing NUL, hence the minus 1; the NUL in the middle is
  // written to the file. If the text after it were parsed, "garbage(" would be a syntax error with
  // a box.
  static const char kText[] = "function twice(v) { return v + v; }\0garbage(";
  const std::string path = file("s.js", std::string(kText, sizeof kText - 1));
  const auto talk_js = export_of<DoTalkFileProc>("DoTalkJs");
  Variant r;
  EXPECT_EQ(talk_js(path.c_str(), "twice", "ab", &r), 1);  // the text ends at the NUL
  EXPECT_EQ(text_of(r), "abab");
  r = Variant::from_i4(5);
  EXPECT_EQ(talk_js((folder_.str() + "none.js").c_str(), "twice", "x", &r), 0);
  EXPECT_EQ(r.integer(), 5);

  const auto host_func = export_of<J7DoHostFuncProc>("J7DoHostFunc");
  EXPECT_EQ(host_func(1, 0, path.c_str(), "twice", "7", &r), 1);
  // The argument is the string "7", so + joins the two into "77" instead of adding them to 14.
  EXPECT_EQ(text_of(r), "77");
  r = Variant::from_i4(5);
  EXPECT_EQ(host_func(1, 0, (folder_.str() + "none.js").c_str(), "twice", "x", &r), 1);  // no file: still 1
  EXPECT_TRUE(r.is_empty());
  EXPECT_EQ(host_func(1, 0, path.c_str(), "TWICE", "x", &r), 1);  // no such name: nothing called
  // Language 1 is JScript here and 0 is VBScript; 2 is refused.
  EXPECT_EQ(host_func(2, 0, path.c_str(), "twice", "x", &r), 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Entries, ErrorFunctionFollowsOnlyAFailedCallWithArguments) {
  const std::string path = file("f.js", "function need(a) { return a.b.c; }");
  const auto host_func = export_of<J7DoHostFuncProc>("J7DoHostFunc");
  Variant r;
  // J7DoHostFunc returns 1 even for a failed call. The script's own error box comes first and the
  // library's second: "1".b is undefined, so reading .c from it fails.
  EXPECT_EQ(host_func(1, 0, path.c_str(), "need", "1", &r), 1);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text.find("Object expected"), 0u);
  EXPECT_EQ(boxes_.last_text(), "Error Function!");
  // Without arguments a itself is undefined and a.b fails, which adds one box and makes three.
  EXPECT_EQ(host_func(1, 0, path.c_str(), "need", "", &r), 1);  // called without arguments: its error box only
  EXPECT_EQ(boxes_.count(), 3u);
  // DoTalkJs reports the same failure by returning 0 and adds only the script's box, the fourth.
  EXPECT_EQ(export_of<DoTalkFileProc>("DoTalkJs")(path.c_str(), "need", "1", &r), 0);  // no box of the library's own
  EXPECT_EQ(boxes_.count(), 4u);
}

TEST_F(Entries, HostModulRunsGlobalCodeOnlyWithFlagZero) {
  const std::string path = file("m.js", "Display('global');");
  const auto modul = export_of<J7DoHostModulProc>("J7DoHostModul");
  // Flag 1 returns 1 as well, but the script's Display does not run.
  EXPECT_EQ(modul(1, 1, path.c_str()), 1);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(modul(1, 0, path.c_str()), 1);
  EXPECT_EQ(boxes_.last_text(), "global");
  EXPECT_EQ(modul(1, 0, (folder_.str() + "none.js").c_str()), 1);
  const std::string vbs = file("m.vbs", "Display \"vbs global\"");
  EXPECT_EQ(modul(0, 0, vbs.c_str()), 1);
  EXPECT_EQ(boxes_.last_text(), "vbs global");
  EXPECT_EQ(modul(-1, 0, path.c_str()), 0);
}

// The context is the test's vector. push_back builds a std::string, so the name is copied during
// the call, as ScrimoNameList asks.
void append_name(void* context, const char* name) { static_cast<std::vector<std::string>*>(context)->push_back(name); }

TEST_F(Entries, ScriptGetInfoListsFunctionsOrTheErrorLine) {
  const auto info = export_of<J7ScriptGetInfoProc>("J7ScriptGetInfo");
  std::vector<std::string> names;
  const ScrimoNameList list{&names, append_name};
  int present = 0, line = 77;
  EXPECT_EQ(info("JScript", "function b() {}\nfunction a() {}", &list, &present, &line), 1);
  // Names come in the order of the script text, not sorted.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(present, 1);
  EXPECT_EQ(line, 77);

  names.clear();
  // The broken statement is on the third line, hence index 2. On success the line is left alone,
  // which the 77 above shows.
  EXPECT_EQ(info("JScript", "var ok = 1;\n\nvar = ;", &list, &present, &line), 0);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_TRUE(names.empty());

  line = 77;
  EXPECT_EQ(info("Perl", "function a() {}", &list, &present, &line), 1);  // no engine: 1, nothing listed
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(line, 77);
}

TEST_F(Entries, ScriptRunFuncCallsByNameAndGivesTheCallsOwnErrorLine) {
  const auto run = export_of<J7ScriptRunFuncProc>("J7ScriptRunFunc");
  Variant r;
  int line = 5;
  EXPECT_EQ(run("JScript", "function f(a) { return arguments.length; }", "f", "", 0, &r, &line), 1);
  EXPECT_EQ(r.integer(), 0);
  EXPECT_EQ(run("JScript", "function f(a, b) { return b; }", "f", "x,y", 1, &r, &line), 1);  // the debugging host
  EXPECT_EQ(text_of(r), "y");

  // The failing return is on the function's third line, index 2 of the text.
  EXPECT_EQ(run("JScript", "function f() {\n\n  return nothing;\n}", "f", nullptr, 0, &r, &line), 0);
  EXPECT_EQ(line, 2);
  // A failure that is no script error: -1, whatever an earlier call left.
  EXPECT_EQ(run("JScript", "function f() {}", "g", nullptr, 0, &r, &line), 0);
  EXPECT_EQ(line, -1);
  // An empty script or an empty function name gives 0 without a box; the single box counted below
  // is from the undefined name `nothing`.
  EXPECT_EQ(run("JScript", "", "f", nullptr, 0, &r, &line), 0);
  EXPECT_EQ(run("JScript", "function f() {}", "", nullptr, 0, &r, &line), 0);
  EXPECT_EQ(boxes_.count(), 1u);
}

}  // namespace
