// No text crashes or hangs the engine: malformed texts are compilation
// errors, runaway nesting and recursion error 28, and a few thousand mutated
// scripts run to an end (a step limit ends the endless ones).
#include <random>

#include "platform/libraries/boundary.h"
#include "platform/ui/ui_headless.h"
#include "vbs_fixture.h"

namespace {

using engine_test::Tool;
using vbs_test::VbsTest;

// An n of zero or less gives an empty text, and the result grows to n times the length of s.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every case must end as a refused parse with exactly one report, not as an overflow of the host's
// own stack. The first four texts nest too deeply to be compiled, so they must give error 28 as a
// compilation error. The other five are only checked for the failure and the single report, not
// for a number.
TEST_F(VbsTest, RunawayNestingAndRecursionGiveOutOfStackSpace) {
  struct Case {
    const char* what;
    std::string text;
    // True where the nesting itself must stop the compiler, and only then are code and source
    // compared.
    bool compile;
  } cases[] = {
      {"parentheses", "x = " + repeat("(", 100000) + "1" + repeat(")", 100000), true},
      {"unary operators", "x = " + repeat("-", 100000) + "1", true},
      {"Not", "x = " + repeat("Not ", 100000) + "1", true},
      {"If blocks", repeat("If 1 Then\n", 20000) + repeat("End If\n", 20000), true},
      {"member chains", "x = a" + repeat("(1)", 100000), false},
      {"recursion", "Function F(n): F = F(n + 1): End Function\nx = F(0)", false},
      {"recursion through a property",
       "Class C\n Public Default Property Get V(): V = Me.V + 1: End Property\nEnd Class\nSet o = New C\nx = o.V", false},
      {"recursion through Execute", "Sub S(): Execute \"S\": End Sub\nS", false},
      {"recursion through Eval", "Function F(): F = Eval(\"F()\"): End Function\nx = F()", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    site_.errors.clear();
    // A new engine for each case, so that functions and globals of one text are not there for the
    // next. The errors are cleared above because the count of one is meant per case.
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_FALSE(engine_->parse(c.text));
    // ASSERT leaves the test here on a wrong count, so errors[0] below is not read from an empty
    // list.
    ASSERT_EQ(site_.errors.size(), 1u);
    if (c.compile) {
      EXPECT_EQ(site_.errors[0].code, 28);
      EXPECT_EQ(site_.errors[0].source, "VBScript compilation error");
    }
  }
}

// Sizes past the engine's limits must be refused with a number: 14 for texts, 7 for arrays. Bounds
// are inclusive, so ReDim a(10000, 10000) asks for 10001 * 10001 = 100020001 elements, about as
// many as the single bound of 100000000. The Dim row shows that a fixed array is held to the same
// limit as ReDim.
TEST_F(VbsTest, MemoryAndStringLimits) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"x = Space(200000000)", 14},
      {"x = String(200000000, \"a\")", 14},
      {"ReDim a(100000000)", 7},
      {"ReDim a(10000, 10000)", 7},
      {"Dim a(10000, 10000)", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    site_.errors.clear();
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_FALSE(engine_->parse(c.text));
    ASSERT_EQ(site_.errors.size(), 1u);
    EXPECT_EQ(site_.errors[0].code, c.code);
  }
  // A large allocation failing midway is error 7, which On Error can take.
  engine_ = scripteng::create_engine("VBScript", site_);
  // Armed after the engine is created, so the failure falls on the script's allocations and not on
  // the engine's own start. ReDim a(100000) meets it and n becomes 7. Err.Clear then resets the
  // number, so the 0 in m shows that Space(1000000) succeeded by itself.
  plat::fault_arm("scrimo.heap", E_OUTOFMEMORY);
  ASSERT_TRUE(engine_->parse("On Error Resume Next\nReDim a(100000)\nn = Err.Number\nErr.Clear\ns = Space(1000000)\nm = Err.Number & \"/\" & Len(s)"));
  // Disarmed before the globals are read, so that nothing after the script can meet the point.
  plat::fault_clear();
  EXPECT_EQ(global("n").integer(), 7);
  EXPECT_EQ(text(global("m")), "0/1000000");  // the point fired once
}

// Each text must be refused with one report whose source names compilation; the number is left
// open here. The source matters because a run-time error would also make parse fail, which would
// mean that part of a broken text had already run.
TEST_F(VbsTest, MalformedTextsAreCompilationErrors) {
  const char* texts[] = {
      "\"", "x = \"a", "x = _", "x _ = 1", "#", "x = #1/2", "x = #99/99/2000#", "[", "x = [a", "&H", "x = &HFFFFFFFFF",
      "x = &O9", "End", "End Sub", "Class", "Class C", "Class C\nSub", "Property Get P", "Sub S(", "Sub S(a,", "Function",
      "ReDim", "ReDim a", "ReDim a()", "Set", "Set x", "Set x =", "For", "For i", "For i = 1", "For Each", "For Each x In",
      "Next", "Loop", "Wend", "Do While", "Do\nLoop Until", "If", "If x", "If x Then\nElse\nElse\nEnd If", "Select", "Select Case",
      "Select Case x\nCase", "With", "On", "On Error", "On Error GoTo 1", "Exit", "Exit Sub", "Dim", "Dim a(", "Dim a(1,",
      "Const", "Const a", "Const a = b", "Call", "Call 1", "x = 1 +", "x = (1", "x = f(1,", "x = a..b", "x.", "x = Not",
      "x = New", "x = New 1", "Me = 1", "1 = x", "x = 1)", "x = ,", "Public Default x", "Private Sub", "x\x01y",
      "x = \x85", "Option", "Option Strict", "Sub S\nSub T\nEnd Sub\nEnd Sub", "Class A\nClass B\nEnd Class\nEnd Class",
      "Sub S\nClass B\nEnd Class\nEnd Sub", "Randomize ,", "Erase", "Erase 1", "x = 1e999",
      "Property Get P\nEnd Property",
  };
  for (const char* t : texts) {
    site_.errors.clear();
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_FALSE(engine_->parse(t)) << t;
    ASSERT_EQ(site_.errors.size(), 1u) << t;
    EXPECT_EQ(site_.errors[0].source, "VBScript compilation error") << t;
  }
  // The counterpart of the list above: texts that look cut off or empty but must compile. They
  // include a lone underscore, a bare Rem and statements with nothing between their colons.
  for (const char* fine : {"_", "Rem", "x = 1 : :", "", "\n\n", "' only a remark"}) {
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_TRUE(engine_->parse(fine)) << fine;
  }
}

// Starting points for the mutations, each touching another part of the language. The test takes
// them in turn by index, so a seed added here changes which text every later round gets. The one
// that uses Tool relies on the named item the test adds.
constexpr const char* kSeeds[] = {
    "Option Explicit\nDim a, b(3), i\nFor i = 0 To 3: b(i) = i * 2: Next\na = Join(b, \",\")\n",
    "Function F(n)\n  If n < 2 Then\n    F = 1\n  Else\n    F = n * F(n - 1)\n  End If\nEnd Function\nx = F(6)\n",
    "Class P\n  Private v_\n  Public Default Property Get V(): V = v_: End Property\n"
    "  Public Property Let V(x): v_ = x: End Property\n  Sub Class_Terminate(): t = t + 1: End Sub\nEnd Class\n"
    "Set p = New P\np.V = 3\nx = p + 1\nSet p = Nothing\n",
    "On Error Resume Next\nx = 1 / 0\nErr.Raise 5\ny = Err.Number\nOn Error GoTo 0\n",
    "s = \"\"\nDo While Len(s) < 5\n  s = s & \"a\"\nLoop\nSelect Case s\n  Case \"aaaaa\": r = 1\n  Case Else: r = 2\nEnd Select\n",
    "With Tool\n  x = .Add(1, 2)\n  .Title = \"t\"\n  For Each i In .Items: r = r & i: Next\nEnd With\n",
    "a = Array(1, \"2\", 3.5, Null, Empty, True)\nFor Each v In a\n  t = t & TypeName(v) & VarType(v)\nNext\n",
    "ReDim a(2)\na(0) = 1\nReDim Preserve a(5)\nErase a\nx = IsArray(a)\n",
    "Sub Bump(ByRef n): n = n + 1: End Sub\nx = 1\nBump x\nCall Bump(x)\nBump (x)\n",
    "x = Mid(\"abcdef\", 2, 3) & UCase(\"q\") & Replace(\"a-b\", \"-\", \"+\") & InStr(\"abc\", \"c\")\n",
    "d = DateSerial(2000, 2, 29)\nx = DateAdd(\"d\", 1, d) & Year(d) & FormatDateTime(d, 2)\n",
    "Execute \"q = 1\"\nExecuteGlobal \"Function G(): G = 2: End Function\"\nx = Eval(\"q + G()\")\nSet f = GetRef(\"G\")\n",
    "x = &HFF And 15 Or 2 Xor 7 Eqv 1 Imp 0\ny = -2 ^ 2 Mod 3 \\ 1\nz = \"a\" & 1 + 2 * 3 / 4\n",
    "i = 0\nWhile i < 3\n  i = i + 1\nWend\nIf i = 3 Then j = 1 Else j = 2\n",
};

// A deterministic mutation of a seed: bytes changed, removed, repeated, or
// tokens of the language spliced in.
std::string mutate(std::mt19937& rng, std::string s) {
  // Pieces that open or close a construct or begin a literal. One of them in the wrong place
  // unbalances a script more often than a random byte would.
  static const char* const kTokens[] = {"(", ")", ",", ".", "\"", "_\n", ":", "\n", "If ", "Then ", "End ", "Sub ",
                                        "Function ", "Class ", "For ", "Next ", "Do ", "Loop ", "Set ", "New ", "Me",
                                        "Nothing", "Null", "#1/1/2000#", "&H", "1E308", "-", "=", "Is ", "Not ", "Wend",
                                        "With ", "Select Case ", "Case ", "ReDim ", "Preserve ", "Exit ", "Property ",
                                        "Get ", "Let ", "Default ", "Execute ", "Eval(", "[", "]", "'", "Rem ", "Stop"};
  // One to four edits. The modulo is taken straight from the generator because the output of
  // mt19937 is fixed by the standard, while that of the library's distributions is not.
  const int edits = 1 + static_cast<int>(rng() % 4);
  // Erasing can empty the text, and the modulo by s.size() below would then divide by zero.
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const std::size_t at = rng() % s.size();
    switch (rng() % 5) {
      case 0: s[at] = static_cast<char>(rng() % 256); break;
      // The position is always inside the text and erase stops at its end, so a count reaching too
      // far is harmless. The same holds for substr below.
      case 1: s.erase(at, 1 + rng() % 8); break;
      // Doubles 1 to 16 bytes in place. substr makes its own copy first, so the insertion does not
      // read from the text it is changing.
      case 2: s.insert(at, s.substr(at, 1 + rng() % 16)); break;
      case 3: s.insert(at, kTokens[rng() % std::size(kTokens)]); break;
      // Copies up to 24 bytes from one place of the text to another, which can put a statement
      // inside a different block.
      default: {
        const std::size_t from = rng() % s.size();
        s.insert(at, s.substr(from, 1 + rng() % 24));
        break;
      }
    }
  }
  return s;
}

TEST_F(VbsTest, MutatedScriptsEndWithoutCrashOrHang) {
  plat::headless_ui().set_echo_to_stderr(false);
  // The test keeps the reference it gets from new until the Release at the end, whose result tells
  // whether the engines gave back theirs.
  auto* tool = new Tool;
  site_.items["Tool"] = tool;
  // A fixed seed makes every run produce the same 3000 texts, so a failure can be repeated.
  std::mt19937 rng(20261213);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = mutate(rng, kSeeds[static_cast<std::size_t>(i) % std::size(kSeeds)]);
    site_.errors.clear();
    auto engine = scripteng::create_engine("VBScript", site_);
    // Has to be set before parse, since parse already runs the script. A mutated loop such as a
    // While whose counter no longer moves would otherwise not end.
    static_cast<scripteng::vbs::VbsEngine&>(*engine).set_step_limit(3000);
    engine->add_named_item("Tool", true);
    const bool ok = engine->parse(text);
    EXPECT_LE(site_.errors.size(), 1u) << text;
    // Counts the texts that got past the compiler: those that ran through and those that failed
    // with any source other than the compiler's.
    if (ok || (!site_.errors.empty() && site_.errors[0].source != "VBScript compilation error")) ++compiled;
    // Bodies of functions that the script never called are run here too. They get no arguments and
    // their results are dropped, because only coming back from the call matters.
    for (const std::string& f : engine->function_names()) {
      plat::ComPtr<plat::IDispatch> ns = engine->script_dispatch();
      plat::DISPID id;
      plat::Variant r;
      if (SUCCEEDED(plat::dispatch_id_of(ns.get(), f, &id)))
        ns->Invoke(id, plat::IID_NULL, 9, plat::DISPATCH_METHOD, nullptr, &r, nullptr, nullptr);
    }
    // Closed in every round, so that no script still holds Tool when its count is checked.
    engine->close();
  }
  // Guards the test itself: if mutations broke nearly every text, only the compiler would be
  // exercised. The bar is 300 of 3000, one in ten.
  EXPECT_GT(compiled, 300);  // a fair share still compiles and runs
  // Zero means that the test's reference was the last one, so none of the 3000 engines kept one.
  EXPECT_EQ(tool->Release(), 0u);
  plat::headless_ui().set_echo_to_stderr(true);
}

}  // namespace
