/*
 * Runs short scripts through the engine and compares the globals they leave, or the errors the
 * site collected, with the expected ones. Tests driven by a table create a new engine for each
 * row, while the others work on the engine the fixture provides. Objects from the host are placed
 * in the site's items first, then named to the engine, and only then used by a script. Such tests
 * close the engine before they release their own reference. Some also check that closing leaves no
 * script object alive, so the order of close and count matters.
 */
#include "vbs_fixture.h"

namespace {

using engine_test::Tool;
using plat::Variant;
using vbs_test::VbsTest;

// Each script leaves its answer in the global "r".
struct Script {
  // Shown in the trace when a case fails, since the script alone rarely tells which rule it is
  // about.
  const char* what;
  const char* text;
  // Compared after conversion to text, so a number and a text that read alike both match.
  const char* r;
};

// Each script must compile, run without a report and leave its answer in r. Many build r from
// several parts, so that one text checks several rules: 253 in the ReDim case is UBound(g) = 2,
// then g(2) = 5, then the box's size 3.
TEST_F(VbsTest, StatementsRunAsTheLanguageSays) {
  // Some answers traced. In Select Case, 12 fits no list or range and takes Else, giving the e of
  // abecd. A For that runs to its end leaves the counter one step past the limit, hence the last 4
  // after To 3. The step 0.25 is exact in binary, so 0, 0.25, 0.5, 0.75 and 1 make five rounds.
  // For Each over two dimensions moves the first index fastest. The Do loops bring i to 3, 10 and
  // 12, and the last one runs once before its test and gives 13.
  const Script scripts[] = {
      {"If blocks, ElseIf, one-line If with Else",
       "x = 5\nIf x > 10 Then\n r = \"big\"\nElseIf x > 3 Then\n r = \"mid\"\nElse\n r = \"small\"\nEnd If\n"
       "If r = \"mid\" Then r = r & \"!\" Else r = \"no\"",
       "mid!"},
      {"Null takes the Else branch", "If Null Then r = 1 Else r = 2", "2"},
      {"texts as conditions", "If \"True\" Then r = \"t\"\nIf \"0\" Then r = r & \"x\" Else r = r & \"f\"", "tf"},
      {"Select Case with lists, To and Is",
       "For Each v In Array(1, 5, 12, 40, \"x\")\n Select Case v\n  Case \"x\": r = r & \"d\"\n"
       "  Case 1, 2: r = r & \"a\"\n  Case 3 To 10: r = r & \"b\"\n  Case Is > 20: r = r & \"c\"\n"
       "  Case Else: r = r & \"e\"\n End Select\nNext",
       "abecd"},
      {"For with Step, down and up", "For i = 10 To 1 Step -3: r = r & i & \",\": Next\nFor i = 1 To 3: Next\nr = r & i", "10,7,4,1,4"},
      {"For with a fractional step", "For x = 0 To 1 Step 0.25: n = n + 1: Next\nr = n", "5"},
      {"For Each over a two-dimensional array",
       "Dim a(1, 1)\na(0, 0) = 1: a(1, 0) = 2: a(0, 1) = 3: a(1, 1) = 4\nFor Each v In a: r = r & v: Next", "1234"},
      {"Do While, Do Until at either end, Exit Do",
       "i = 0\nDo While i < 3: i = i + 1: Loop\nDo: i = i + 1: Loop Until i >= 10\n"
       "Do Until False: i = i + 1: If i = 12 Then Exit Do\nLoop\nDo: i = i + 1: Loop While i < 0\nr = i",
       "13"},
      {"While ... Wend", "i = 0\nWhile i < 4\n i = i + 1\nWend\nr = i", "4"},
      {"Exit For leaves only the inner loop",
       "For i = 1 To 3\n For j = 1 To 3\n  If j = 2 Then Exit For\n  r = r & i & j & \" \"\n Next\nNext", "11 21 31 "},
      {"ReDim Preserve keeps values",
       "ReDim a(2)\na(0) = \"x\": a(2) = \"z\"\nReDim Preserve a(4)\nr = a(0) & a(2) & UBound(a) & IsEmpty(a(4))", "xz4True"},
      {"ReDim without Preserve empties", "ReDim a(1)\na(0) = 1\nReDim a(1)\nr = IsEmpty(a(0))", "True"},
      {"ReDim in a procedure sizes the global or the field of its name, else a new local",
       "Option Explicit\nDim g(), box, r\nSub Grow(): ReDim Preserve g(2): g(2) = 5: ReDim own(1): own(1) = 1: End Sub\n"
       "Class B\n Private items\n Sub Fill(): ReDim items(3): End Sub\n"
       " Function Size(): Size = UBound(items): End Function\nEnd Class\n"
       "ReDim g(0)\nGrow\nSet box = New B\nbox.Fill\nr = UBound(g) & g(2) & box.Size()",
       "253"},
      {"arrays are copied on assignment", "a = Array(1, 2)\nb = a\nb(0) = 9\nr = a(0) & b(0)", "19"},
      {"Erase a fixed array empties its elements", "Dim a(2)\na(1) = 5\nErase a\nr = IsEmpty(a(1)) & UBound(a)", "True2"},
      {"With and nested members",
       "Class P\n Public Name, Inner\nEnd Class\nSet p1 = New P\nSet p1.Inner = New P\n"
       "With p1\n .Name = \"outer\"\n With .Inner\n  .Name = \"in\"\n End With\nEnd With\nr = p1.Name & \"/\" & p1.Inner.Name",
       "outer/in"},
      {"Const and Option-free implicit variables", "Const K = 5, S = \"s\"\nr = K * 2 & S & undeclared", "10s"},
      {"Execute sees the procedure's own names; ExecuteGlobal defines globals",
       "Function F()\n Dim x\n x = 1\n Execute \"x = x + 41\"\n F = x\nEnd Function\n"
       "ExecuteGlobal \"Function G(): G = 7: End Function\"\nr = F() & \"/\" & G()",
       "42/7"},
      {"GetRef calls the function", "Function Twice(v): Twice = v * 2: End Function\nSet f = GetRef(\"Twice\")\nr = f(21)", "42"},
      {"line continuation, colons, comments and Rem",
       "r = 1 + _\n  2 ' a remark\nRem another\nr = r * 2 : Rem and one more", "6"},
      {"names in any case", "Dim MyVar\nmyvar = 3\nR = MYVAR", "3"},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what);
    // Several scripts append to r or count in n without setting them first, which works only while
    // these globals are still Empty. An engine kept from the row before would carry its values
    // over.
    engine_ = scripteng::create_engine("VBScript", site_);
    ASSERT_TRUE(engine_->parse(s.text));
    EXPECT_EQ(text(global("r")), s.r);
    EXPECT_TRUE(site_.errors.empty()) << (site_.errors.empty() ? "" : site_.errors[0].description);
    // A report from one failed row must not make the following rows fail too.
    site_.errors.clear();
  }
}

// A parameter without a keyword is taken by reference, so Bump can change its caller's variable,
// while ByVal gives Keep a copy. What counts at the call is whether the argument is still a plain
// variable: parentheses of its own or an added + 0 turn it into a value.
TEST_F(VbsTest, ByRefChangesTheCallersVariableByValDoesNot) {
  ASSERT_TRUE(engine_->parse(
      "Sub Bump(n): n = n + 1: End Sub\n"
      "Sub Keep(ByVal n): n = n + 1: End Sub\n"
      "a = 1: Bump a\n"            // by reference: 2
      "b = 1: Keep b\n"            // by value: 1
      "c = 1: Bump (c)\n"          // parenthesised: by value, 1
      "d = 1: Call Bump(d)\n"      // Call keeps the reference: 2
      "e = 1: Bump e + 0\n"));     // an expression: 1
  EXPECT_EQ(global("a").integer(), 2);
  EXPECT_EQ(global("b").integer(), 1);
  EXPECT_EQ(global("c").integer(), 1);
  EXPECT_EQ(global("d").integer(), 2);
  EXPECT_EQ(global("e").integer(), 1);
  // From outside, a reference argument is written through.
  Variant target = Variant::from_i4(10);
  Variant arg = Variant::by_ref(&target);
  plat::ComPtr<plat::IDispatch> ns = engine_->script_dispatch();
  plat::DISPID id;
  ASSERT_EQ(plat::dispatch_id_of(ns.get(), "Bump", &id), S_OK);
  // One positional argument and no named ones.
  plat::DISPPARAMS params{&arg, nullptr, 1, 0};
  // The result pointer is null because Bump is a Sub and has nothing to return. The change shows
  // in target, which goes from 10 to 11.
  EXPECT_EQ(ns->Invoke(id, plat::IID_NULL, 9, plat::DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(target.integer(), 11);
}

// One script goes through the life of a class instance. Class_Initialize sets 10, the Property Let
// replaces it with 3, and two calls of Bump make 5. The calls can be chained because Bump returns
// Me. Err.Clear stands before the read of the private field, so that 438 cannot be mistaken for a
// rest of the earlier error 5.
TEST_F(VbsTest, ClassesWithPropertiesDefaultMembersAndTerminate) {
  ASSERT_TRUE(engine_->parse(
      "Class Counter\n"
      "  Private count_\n"
      "  Public Log\n"
      "  Private Sub Class_Initialize(): count_ = 10: End Sub\n"
      "  Private Sub Class_Terminate(): terminated = terminated + 1: End Sub\n"
      "  Public Default Property Get Value(): Value = count_: End Property\n"
      "  Public Property Let Value(v)\n    If v < 0 Then Err.Raise 5\n    count_ = v\n  End Property\n"
      "  Public Function Bump(): count_ = count_ + 1: Set Bump = Me: End Function\n"
      "End Class\n"
      "Set c = New Counter\n"
      "c.Value = 3\n"
      "c.Bump().Bump\n"
      "v = c\n"                         // the default member
      "s = \"n=\" & c\n"
      "t = TypeName(c)\n"
      "Set d = c\n"
      "Set c = Nothing\n"
      "before = terminated\n"           // d still holds it
      "Set d = Nothing\n"
      "after = terminated\n"
      "On Error Resume Next\n"
      "Set e = New Counter\n"
      "e.Value = -1\n"
      "bad = Err.Number\n"
      "Err.Clear\n"
      "x = e.count_\n"                  // private
      "priv = Err.Number\n"));
  // An assignment without Set reads the default property, so v holds the number 5 and not the
  // object.
  EXPECT_EQ(global("v").integer(), 5);
  EXPECT_EQ(text(global("s")), "n=5");
  EXPECT_EQ(text(global("t")), "Counter");
  // Setting c to Nothing must not run the terminator while d refers to the same object. The global
  // terminated has not been assigned at that point, and its Empty reads as 0.
  EXPECT_EQ(global("before").integer(), 0);
  EXPECT_EQ(global("after").integer(), 1);
  // The error is raised inside the Property Let, which has no handler, and is taken by the On
  // Error Resume Next of the calling code.
  EXPECT_EQ(global("bad").integer(), 5);
  // From outside the class a private member gives the same number as one that does not exist.
  EXPECT_EQ(global("priv").integer(), 438);
  // The variable e still holds a Counter here. Without this check the zero after close would prove
  // little, as the count might never have moved.
  EXPECT_GT(scripteng::vbs::object_count().load(), 0u);
  engine_->close();
  EXPECT_EQ(scripteng::vbs::object_count().load(), 0u);
}

// A terminator that stores a new object where the old one was being let go:
// the place already holds its new value, the terminator runs once and its
// object stays; nothing is released twice.
TEST_F(VbsTest, ClassTerminateMayFillThePlaceItIsBeingClearedFrom) {
  // The answers join n, the number of terminators run, with what the place holds afterwards. 1C is
  // one terminator and a new C in the place. 13 is one terminator and the upper bound 3 of the
  // four-element array stored during Erase. 20 is two terminators, for f(0) and f(1), and the
  // upper bound 0 of Array(7).
  const Script scripts[] = {
      {"a variable", "Set g = New C\nSet g = Nothing\nr = n & TypeName(g)", "1C"},
      {"an array element",
       "ReDim a(1)\nSet a(0) = New C\nSet a(0) = Nothing\nr = n & TypeName(a(0))", "1C"},
      {"the array holding it",
       "ReDim a(1)\nSet a(0) = New C\nErase a\nr = n & UBound(a)", "13"},
      {"a class field",
       "Set box = New Box\nSet box.item = New C\nSet box.item = Nothing\nr = n & TypeName(box.item)", "1C"},
      {"a fixed array's Erase",
       "Dim f(2)\nSet f(0) = New C\nSet f(1) = New C\nErase f\nr = n & UBound(f)", "20"},
  };
  // Each terminator refills what its case cleared.
  const char* refills[] = {"Set g = New C", "Set a(0) = New C", "a = Array(0, 1, 2, 3)", "Set box.item = New C",
                           "f = Array(7)"};
  // Scripts and refills are matched by index, so a case added to one list needs its partner at the
  // same position in the other.
  for (std::size_t i = 0; i < std::size(scripts); ++i) {
    SCOPED_TRACE(scripts[i].what);
    engine_ = scripteng::create_engine("VBScript", site_);
    // Where the refill is a New C, each object let go puts another in its place. The test n < 5
    // ends that chain, so the place can be emptied in the end.
    const std::string source = std::string("Class Box\n  Public item\nEnd Class\n"
                                         "Class C\n  Sub Class_Terminate()\n    n = n + 1\n    If n < 5 Then ") +
                             refills[i] + "\n  End Sub\nEnd Class\n" + scripts[i].text;
    ASSERT_TRUE(engine_->parse(source));
    EXPECT_EQ(text(global("r")), scripts[i].r);
    // Most cases still have a refilled object at this point, so closing has to let go of it, and
    // possibly run its terminator, before the count can be zero.
    engine_->close();
    EXPECT_EQ(scripteng::vbs::object_count().load(), 0u);
  }
}

// Tool.Items gives a, b and c through its enumerator, and the loop joins them. A plain number has
// no enumerator, so For Each over 5 is error 451, which the script's handler takes and stores.
TEST_F(VbsTest, ForEachTakesACollectionsEnumerator) {
  auto* tool = new Tool;
  site_.items["Tool"] = tool;
  // The name must be known to the engine before the script that uses it is parsed, as parse also
  // runs the text.
  ASSERT_TRUE(engine_->add_named_item("Tool", false));
  ASSERT_TRUE(engine_->parse("For Each item In Tool.Items: r = r & item: Next\n"
                             "On Error Resume Next\nFor Each item In 5: Next\nnot_collection = Err.Number"));
  EXPECT_EQ(text(global("r")), "abc");
  EXPECT_EQ(global("not_collection").integer(), 451);
  // Closing comes before the Release, so the engine lets go of Tool while the test's reference
  // still keeps it alive.
  engine_->close();
  tool->Release();
}

// The call goes from the script into Tool and from there back into a script function got by
// GetRef. Half gives 9 / 2 = 4.5. Broken fails with a division by zero that has to travel back
// through Tool to the outer script and keep its number 11 on the way.
TEST_F(VbsTest, AnErrorInACallBackThroughAnObjectReachesTheSiteOnce) {
  auto* tool = new Tool;
  site_.items["Tool"] = tool;
  ASSERT_TRUE(engine_->add_named_item("Tool", false));
  ASSERT_TRUE(engine_->parse("Function Half(v): Half = v / 2: End Function\n"
                             "Function Broken(v): Broken = v / 0: End Function\n"
                             "x = Tool.Call(GetRef(\"Half\"), 9)\n"
                             "On Error Resume Next\n"
                             "y = Tool.Call(GetRef(\"Broken\"), 1)\n"
                             "n = Err.Number\n"));
  EXPECT_EQ(global("x").real(), 4.5);
  EXPECT_EQ(global("n").integer(), 11);
  EXPECT_TRUE(site_.errors.empty());  // the caller's handler took it: nothing reported
  // The same call in a new text. The On Error Resume Next of the text before no longer applies, so
  // this time the error ends the parse. It passes through two levels of script, yet only one
  // report may come out.
  EXPECT_FALSE(engine_->parse("y = Tool.Call(GetRef(\"Broken\"), 1)"));
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 11);
  engine_->close();
  tool->Release();
}

// A handler belongs to the procedure that sets it. Inner has none, so its division by zero ends it
// at once and after_inner stays Empty. Outer goes on with the statement after its call of Inner
// and returns 11. The error in Outer is handled there, so the global code sees only the returned
// number.
TEST_F(VbsTest, OnErrorResumeNextGoesOnAndHoldsPerProcedure) {
  ASSERT_TRUE(engine_->parse(
      "Function Inner(): Inner = 1 / 0: after_inner = True: End Function\n"
      "Function Outer()\n  On Error Resume Next\n  v = Inner()\n  Outer = Err.Number\nEnd Function\n"
      "On Error Resume Next\n"
      "x = 1 / 0\n"
      "n = Err.Number : d = Err.Description : s = Err.Source\n"
      "If 1 / 0 Then entered = True\n"          // a failing condition enters the Then part
      "o = Outer()\n"                           // the callee had no handler: the caller's took it
      "Err.Raise 1234, \"mine\", \"custom\"\n"
      "rn = Err.Number & \"|\" & Err.Source & \"|\" & Err.Description\n"
      "On Error GoTo 0\n"
      "cleared = Err.Number\n"));
  EXPECT_EQ(global("n").integer(), 11);
  EXPECT_EQ(text(global("d")), "Division by zero");
  EXPECT_EQ(text(global("s")), "VBScript runtime error");
  EXPECT_EQ(text(global("entered")), "True");
  EXPECT_EQ(global("o").integer(), 11);
  EXPECT_TRUE(global("after_inner").is_empty());
  // Err.Raise takes the number, the source and the description in this order, and all three must
  // read back unchanged.
  EXPECT_EQ(text(global("rn")), "1234|mine|custom");
  // On Error GoTo 0 does more than switch the handler off: it also clears the 1234 left by
  // Err.Raise.
  EXPECT_EQ(global("cleared").integer(), 0);
  EXPECT_TRUE(site_.errors.empty());
}

// Run-time errors: one report each, with VBScript's number, text, source,
// status code and 0-based line.
TEST_F(VbsTest, RuntimeErrorsAreReportedOnceWithTheirNumbersAndLines) {
  struct Case {
    const char* text;
    int code;
    const char* description;
    // The line of the statement that failed, counted from 0: in the first row y = x / 0 is the
    // second line, so 1. For the endless recursion it is the line of the function, which is also
    // the first.
    int line;
  } cases[] = {
      {"x = 1\ny = x / 0", 11, "Division by zero", 1},
      {"Dim a(2)\na(3) = 1", 9, "Subscript out of range", 1},
      {"Dim a(2)\nReDim a(5)", 10, "This array is fixed or temporarily locked", 1},
      {"x = \"a\" * 2", 13, "Type mismatch", 0},
      {"Option Explicit\nDim a\na = b", 500, "Variable is undefined: 'b'", 2},
      {"Set x = 5", 424, "Object required", 0},
      {"Class C\nEnd Class\nSet o = New C\nx = o.Missing", 438, "Object doesn't support this property or method", 3},
      {"Class C\nEnd Class\nSet o = New C\nx = o", 438, "Object doesn't support this property or method", 3},
      {"Set o = Nothing\nx = o.Name", 91, "Object variable not set", 1},
      {"Sub S(a): End Sub\nS 1, 2", 450, "Wrong number of arguments or invalid property assignment: 'S'", 1},
      {"x = CInt(40000)", 6, "Overflow", 0},
      {"Err.Raise 5000, \"src\", \"my text\"", 5000, "my text", 0},
      {"x = CreateObject(\"No.Such.Class\")", 429, "ActiveX component can't create object: 'No.Such.Class'", 0},
      {"x = GetObject(\"x\")", 429, "ActiveX component can't create object", 0},
      {"x = LoadPicture(\"x\")", 5, "Invalid procedure call or argument", 0},
      {"x = Left(\"a\", -1)", 5, "Invalid procedure call or argument", 0},
      {"Function F(n): F = F(n + 1): End Function\nx = F(0)", 28, "Out of stack space", 0},
      {"x = CStr(Null)", 94, "Invalid use of Null", 0},
      {"Const K = 1\nK = 2", 501, "Illegal assignment: 'K'", 1},
      {"x = New NoClass", 506, "Class not defined: 'NoClass'", 0},
      {"NoSuchSub 1", 13, "Type mismatch: 'NoSuchSub'", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    site_.errors.clear();
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_FALSE(engine_->parse(c.text));
    ASSERT_EQ(site_.errors.size(), 1u);
    const scripteng::ScriptError& e = site_.errors[0];
    EXPECT_EQ(e.code, c.code & 0xFFFF);
    EXPECT_EQ(e.description, c.description);
    EXPECT_EQ(e.line, c.line);
    // Only the row that calls Err.Raise with a source of its own reports that source; the engine
    // names itself in the others.
    EXPECT_EQ(e.source, c.code == 5000 ? "src" : "VBScript runtime error");
    // The status code is the script's number added to 0x800A0000, so error 11 becomes 0x800A000B.
    // The sum is compared unsigned because such a code is negative as a signed 32-bit number.
    EXPECT_EQ(static_cast<std::uint32_t>(e.scode), 0x800A0000u + static_cast<std::uint32_t>(c.code));
  }
}

// Here the compiler must name the exact mistake, not just refuse the text. None of these scripts
// may run, so even a mistake on a later line leaves nothing behind from the lines before it.
TEST_F(VbsTest, CompilationErrorsHaveVBScriptsNumbersAndZeroBasedLines) {
  struct Case {
    const char* text;
    int code;
    const char* description;
    int line;
  } cases[] = {
      {"x = ", 1023, "Expected expression", 0},
      {"\n\nx = (1 + 2", 1006, "Expected ')'", 2},
      {"If x Then\nx = 1\n", 1014, "Expected 'End'", 2},
      {"For i = 1 To 2\nx = 1\n", 1020, "Expected 'Next'", 2},
      {"x = \"open", 1033, "Unterminated string constant", 0},
      {"Sub S\nEnd Function", 1016, "Expected 'Sub'", 1},
      {"x = 1 2", 1025, "Expected end of statement", 0},
      {"Exit Do", 1039, "Invalid 'exit' statement", 0},
      {"Sub S(a, b): End Sub\nS(1, 2)", 1044, "Cannot use parentheses when calling a Sub", 1},
      {"Dim a(n)", 1026, "Expected integer constant", 0},
      {"x = $", 1032, "Invalid character", 0},
      {"Sub S: End Sub\nSub S: End Sub", 1041, "Name redefined", 1},
      {"Class C\n Public Default Property Let P(v): End Property\nEnd Class", 1056,
       "'Default' can be specified only on 'Property Get'", 1},
      {"x = Me", 1037, "Invalid use of 'Me' keyword", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    site_.errors.clear();
    engine_ = scripteng::create_engine("VBScript", site_);
    EXPECT_FALSE(engine_->parse(c.text));
    ASSERT_EQ(site_.errors.size(), 1u);
    EXPECT_EQ(site_.errors[0].code, c.code);
    EXPECT_EQ(site_.errors[0].description, c.description);
    EXPECT_EQ(site_.errors[0].source, "VBScript compilation error");
    EXPECT_EQ(site_.errors[0].line, c.line);
    // The row with S(1, 2) shows the point: its Sub S is complete and correct, yet it is not
    // listed because a later line is wrong.
    EXPECT_TRUE(engine_->function_names().empty());  // a text that does not compile adds nothing
  }
}

// Looks at the script the way a host does, by listing names and calling them from outside.
// Mistakes of the host, such as a wrong count or an unknown name, come back only as a status,
// while an error inside the script is also reported to the site.
TEST_F(VbsTest, TheNamespaceListsFunctionsAndChecksArgumentCounts) {
  ASSERT_TRUE(engine_->parse("Dim g\nSub Beta(a): g = a: End Sub\nFunction alpha(a, b): alpha = a + b: End Function\n"
                             "Class C\n Function Hidden(): End Function\nEnd Class"));
  // The names keep the order and the spelling of their declarations. Hidden is missing because it
  // belongs to a class, and the call by that name below fails for the same reason.
  EXPECT_EQ(engine_->function_names(), (std::vector<std::string>{"Beta", "alpha"}));
  // Starts with a value, so that an empty r after the call proves that it was overwritten and not
  // just left alone.
  Variant r = Variant::from_i4(5);
  // Declared as Beta: a host finds names in any case, as a script does.
  EXPECT_EQ(call("BETA", {Variant::from_i4(3)}, &r), S_OK);
  EXPECT_TRUE(r.is_empty());  // a Sub returns nothing
  EXPECT_EQ(global("g").integer(), 3);
  EXPECT_EQ(call("Alpha", {Variant::from_i4(1)}, &r), DISP_E_BADPARAMCOUNT);
  EXPECT_TRUE(site_.errors.empty());  // no report for a wrong count
  EXPECT_EQ(call("Hidden", {}, &r), DISP_E_UNKNOWNNAME);
  // An error inside a called function: DISP_E_EXCEPTION and one report.
  ASSERT_TRUE(engine_->parse("Function Boom(): Boom = 1 / 0: End Function"));
  EXPECT_EQ(call("Boom", {}, &r), DISP_E_EXCEPTION);
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 11);
  EXPECT_EQ(site_.errors[0].line, 0);
}

}  // namespace
