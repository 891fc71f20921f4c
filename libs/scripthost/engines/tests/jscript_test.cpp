/*
 * Runs script text through engines made by create_engine and checks what the host gets back: value
 * types, function names, error records and reference counts. Most tests use the fixture's engine_,
 * with site_ collecting the script errors, so a check of site_.errors tells whether a failure was
 * reported, and how often. Tests that count errors per script, or need the engine gone before they
 * look at an object, make their own site and engine. NamedItems adds a host object that scripts
 * reach by name, and ActiveX adds a registry file of its own for classes that scripts create.
 */
#include <cmath>

#include "engine_fixture.h"
#include "platform/com/classes.h"
#include "platform/libraries/boundary.h"
#include "platform/settings/registry.h"
#include "testing/temp_folder.h"

namespace {

using engine_test::EngineTest;
using engine_test::Tool;
using plat::Variant;

// Both "VBScript" and "vbs" lead to an engine, while an unknown name gives an empty pointer rather
// than an exception. language_known answers the same question without a site.
TEST(JScriptEngine, LanguagesByNameInAnyCase) {
  engine_test::TestSite site;
  for (const char* name : {"JScript", "jscript", "JavaScript", "JAVASCRIPT"})
    EXPECT_TRUE(scripteng::create_engine(name, site)) << name;
  for (const char* name : {"VBScript", "vbs"}) EXPECT_TRUE(scripteng::create_engine(name, site)) << name;
  for (const char* name : {"Perl", ""}) EXPECT_FALSE(scripteng::create_engine(name, site)) << name;
  EXPECT_TRUE(scripteng::language_known("VBS"));
  EXPECT_FALSE(scripteng::language_known("Perl"));
}

// Whole numbers come back as VT_I4 only while they fit 32 signed bits: 2147483648 is one past the
// largest and turns into a double. Negative zero stays a double too, since an integer would lose
// its sign.
TEST_F(EngineTest, ResultsTakeTheirAutomationTypes) {
  struct Case {
    const char* expression;
    plat::VarType vt;
  } cases[] = {
      {"42", plat::VT_I4},           {"-2147483648", plat::VT_I4}, {"2147483648", plat::VT_R8},
      {"2.5", plat::VT_R8},          {"-0", plat::VT_R8},          {"'text'", plat::VT_BSTR},
      {"true", plat::VT_BOOL},       {"undefined", plat::VT_EMPTY}, {"null", plat::VT_NULL},
      {"new Date(0)", plat::VT_DATE}, {"({a: 1})", plat::VT_DISPATCH}, {"[1, 2]", plat::VT_DISPATCH},
      {"function () {}", plat::VT_DISPATCH},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expression).vt(), c.vt) << c.expression;
  // An OLE date counts days from 30.12.1899: 1.1.2000 is day 36526, and noon adds half a day.
  EXPECT_DOUBLE_EQ(eval("new Date(Date.UTC(2000, 0, 1, 12))").real(), 36526.5);
  EXPECT_TRUE(site_.errors.empty());
}

// Dates before 30.12.1899 with a time of day: an OLE date's time counts
// forward from its day, JavaScript's time straight on; both ways.
TEST_F(EngineTest, DatesAroundDayZeroKeepTheirDayAndTime) {
  // Formats in UTC so that the machine's time zone can't shift the day. getUTCMonth counts from 0,
  // hence the + 1.
  ASSERT_TRUE(engine_->parse("function parts(d) { return d.getUTCFullYear() + '-' + (d.getUTCMonth() + 1) + '-' + "
                             "d.getUTCDate() + ' ' + d.getUTCHours() + ':' + d.getUTCMinutes(); }"));
  // For 29.12.1899 6:00 the day is -1 and the time 0.25, written as -1.25, although the moment
  // lies only 0.75 days before day zero. Plain subtraction would give -0.75, which as an OLE date
  // means 18:00 on day zero. The months given to Date.UTC count from 0, so 11 is December.
  struct Case {
    const char* utc;  // Date.UTC arguments
    double ole;
    const char* parts;
  } cases[] = {
      {"1899, 11, 30, 12", 0.5, "1899-12-30 12:0"},
      {"1899, 11, 29, 6", -1.25, "1899-12-29 6:0"},
      {"1899, 11, 29, 0", -1.0, "1899-12-29 0:0"},
      {"1899, 11, 28, 18", -2.75, "1899-12-28 18:0"},
      {"1800, 0, 1, 23, 30", -36522 - 23.5 / 24, "1800-1-1 23:30"},
      {"1900, 0, 1, 6", 2.25, "1900-1-1 6:0"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(eval(std::string("new Date(Date.UTC(") + c.utc + "))").real(), c.ole) << c.utc;
    // The way back: the OLE number goes in as an argument and the script must see the same
    // calendar parts.
    Variant r;
    ASSERT_EQ(call("parts", {Variant::from_date(c.ole)}, &r), S_OK) << c.utc;
    EXPECT_EQ(text(r), c.parts) << c.utc;
  }
}

TEST_F(EngineTest, ArgumentsArriveInTheirOrderAndTextsKeepTheCodePage) {
  ASSERT_TRUE(engine_->parse("function join(a, b, c) { return a + '|' + b + '|' + typeof c; }"));
  Variant r;
  // The text goes in as UTF-16 and must come out as the same code page bytes. The empty Variant in
  // third place arrives as undefined, not as null.
  ASSERT_EQ(call("join", {Variant::from_text(plat::cp1251_to_utf16("\xc4\xe2\xe5\xf0\xfc")), Variant::from_i4(7), Variant()}, &r), S_OK);
  EXPECT_EQ(text(r), "\xc4\xe2\xe5\xf0\xfc|7|undefined");
}

TEST_F(EngineTest, FunctionListHoldsTheScriptsOwnFunctionsInOrder) {
  // Declarations are bound before any statement runs, so b and a come ahead of f, which becomes a
  // function only when its assignment runs. The number v is left out, and the second text adds c
  // at the end.
  ASSERT_TRUE(engine_->parse("var v = 1; function b() {} function a() {} var f = function () {};"));
  ASSERT_TRUE(engine_->parse("function c() {}"));
  EXPECT_EQ(engine_->function_names(), (std::vector<std::string>{"b", "a", "f", "c"}));
}

TEST_F(EngineTest, AnErrorInGlobalCodeStillLeavesItsFunctions) {
  EXPECT_FALSE(engine_->parse("function later() { return 1; }\nmissing();"));
  EXPECT_EQ(engine_->function_names(), std::vector<std::string>{"later"});
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].line, 1);
}

// Each error once, with JScript's number, text and source, and its 0-based line.
TEST_F(EngineTest, ErrorsCarryJScriptNumbersTextsAndLines) {
  struct Case {
    const char* script;
    std::uint16_t code;
    const char* description;
    bool compile;
    // A negative value leaves the line unchecked.
    int line;
  } cases[] = {
      {"var a = ;", 1002, "Syntax error", true, 0},
      {"\n\nf(1, 2;", 1006, "Expected ')'", true, 2},
      {"var o = {a: [1, 2};", 1007, "Expected ']'", true, 0},
      {"function f() {\n  return 1;\n", 1009, "Expected '}'", true, -1},
      {"\n\nfunction f( {", 1010, "Expected identifier", true, 2},
      {"var s = 'open;", 1015, "Unterminated string constant", true, 0},
      {"var x = 1;\nnothing + 1;", 5009, "'nothing' is undefined", false, 1},
      {"var n = 5; n();", 5002, "Function expected", false, 0},
      {"var u; u.p = 1;", 5007, "Object expected", false, 0},
      {"throw new Error('boom');", 5022, "boom", false, 0},
      {"throw 'plain';", 5022, "Exception thrown and not caught", false, -1},
      {"function r() { return r() + 1; } r();", 28, "Out of stack space", false, 0},
  };
  for (const Case& c : cases) {
    // A fresh site and engine for each script keep the error count and the globals apart. The
    // engine is declared after the site it reports to, so it is destroyed first.
    engine_test::TestSite site;
    auto engine = scripteng::create_engine("JScript", site);
    EXPECT_FALSE(engine->parse(c.script)) << c.script;
    ASSERT_EQ(site.errors.size(), 1u) << c.script;
    const scripteng::ScriptError& e = site.errors[0];
    EXPECT_EQ(e.code, c.code) << c.script;
    EXPECT_EQ(e.description, c.description) << c.script;
    // The code fills the low 16 bits: 5009 is 0x1391, which makes 0x800A1391.
    EXPECT_EQ(e.scode, static_cast<HRESULT>(0x800A0000u + c.code)) << c.script;
    EXPECT_EQ(e.source, c.compile ? "JScript compilation error" : "JScript runtime error") << c.script;
    if (c.line >= 0) {
      EXPECT_EQ(e.line, c.line) << c.script;
    }
  }
}

TEST_F(EngineTest, RunawayAllocationEndsWithOutOfMemory) {
  // The string doubles on each pass, and the array keeps every one reachable, so garbage
  // collection can't make room and the loop must end in error 7.
  EXPECT_FALSE(engine_->parse("var s = 'x', kept = []; for (;;) { s = s + s; kept.push(s); }"));
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 7);
  // The engine is still usable afterwards.
  EXPECT_EQ(eval("1 + 1").integer(), 2);
}

TEST_F(EngineTest, CaughtErrorsHaveNumberAndDescription) {
  // e.number is the whole error value as a signed 32-bit number, so it is negative. The mask
  // leaves the low 16 bits, here 5009.
  const Variant r = eval("(function () { try { nothing(); } catch (e) { return (e.number & 0xFFFF) + '|' + e.description + '|' + (e.number < 0); } })()");
  EXPECT_EQ(text(r), "5009|'nothing' is undefined|true");
}

TEST_F(EngineTest, ErrorLineTextIsTheScriptsLine) {
  // a.b is undefined, so setting c on it fails on the second line. The reported text keeps its
  // indentation but not the line end.
  EXPECT_FALSE(engine_->parse("var a = 1;\r\n  a.b.c = 2;\r\n"));
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].line_text, "  a.b.c = 2;");
}

TEST_F(EngineTest, ACallThatFailsReportsOnceAndAnswersException) {
  ASSERT_TRUE(engine_->parse("function bad() { return nothing; }"));
  Variant r = Variant::from_i4(1);
  // The caller gets only the general failure code, while the details of the error go to the site.
  EXPECT_EQ(call("bad", {}, &r), DISP_E_EXCEPTION);
  EXPECT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(call("absent", {}, &r), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(site_.errors.size(), 1u);  // an unknown name is no script error
}

// Gives the engine a Tool by name and checks after each test that no reference to it leaked. The
// fixture keeps the reference that new gave it, so the count must be back at exactly one once the
// engine is down.
class NamedItems : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tool_ = new Tool;
    tool_->gone = &gone_;
    site_.items["Tool"] = tool_;
    // With true the members can also be used without the item's name, as the bare Add and Title
    // below do.
    ASSERT_TRUE(engine_->add_named_item("Tool", true));
  }
  void TearDown() override {
    // The base class goes first, because the engine may hold references to the tool until it is
    // shut down.
    EngineTest::TearDown();
    EXPECT_EQ(tool_->ref_count(), 1u);  // the engine let go of every reference
    tool_->Release();
    EXPECT_EQ(gone_, 1);
  }
  Tool* tool_ = nullptr;
  // The tool is given this counter's address, so the counter has to outlive it.
  int gone_ = 0;
};

TEST_F(NamedItems, MembersResolveByNameInAnyCaseAndAsGlobals) {
  EXPECT_EQ(eval("Tool.add(2, 3)").integer(), 5);
  EXPECT_EQ(text(eval("typeof TOOL")), "undefined");  // the item's own name is the script's
  EXPECT_EQ(eval("Add(1, 1.5)").real(), 2.5);
  EXPECT_EQ(text(eval("Tool.TITLE")), "tool");
  // The bare Title is read and written through to the object: 'renamed' first, then 'renamed!'.
  // The C++ field shows that no script variable of that name was made instead.
  ASSERT_TRUE(engine_->parse("Tool.Title = 'renamed'; Title = Title + '!';"));
  EXPECT_EQ(tool_->title, u"renamed!");
  // A true Boolean is -1 as an Automation integer.
  EXPECT_EQ(eval("'add' in Tool && !('nothing' in Tool)").integer(), -1);
  // Reading a member the object lacks gives undefined and raises no error.
  EXPECT_EQ(eval("Tool.nothing === undefined").integer(), -1);
  EXPECT_TRUE(site_.errors.empty());
}

TEST_F(NamedItems, ObjectsComeBackAsThemselvesAndCallsFailAsTheObjectSays) {
  EXPECT_EQ(text(eval("Tool.Echo(Tool).Title")), "tool");
  EXPECT_EQ(text(eval("Tool.Echo('back')")), "back");
  tool_->echoed.clear();  // it held a reference to itself
  // The object's own error text and code reach the catch. The >>> 0 makes the negative number
  // unsigned, so that it prints as 80040301.
  EXPECT_EQ(eval("(function () { try { Tool.Fail(); } catch (e) { return e.description + '|' + (e.number >>> 0).toString(16); } })()")
                .to_utf8()
                .value,
            "tool failed|80040301");
  // Add needs two arguments; one is answered with error 450.
  EXPECT_EQ(eval("(function () { try { Tool.Add(1); } catch (e) { return e.number & 0xFFFF; } })()").integer(), 450);
}

TEST_F(NamedItems, ScriptObjectsHandedOutAnswerUntilTheEngineCloses) {
  // note returns the new length, so its first call gives 1 and leaves 'x' in seen[0], which
  // together read "1x".
  ASSERT_TRUE(engine_->parse("var seen = []; function note(v) { seen.push(v); return seen.length; }"));
  // A script function handed to the object and called back by it.
  EXPECT_EQ(eval("Tool.Call(note, 'x') + seen[0]").to_utf8().value, "1x");
  Variant object = eval("({ n: 3, twice: function () { return this.n * 2; } })");
  ASSERT_EQ(object.vt(), plat::VT_DISPATCH);
  // Counted while the test still holds the object, so that releasing it below must lower the count
  // by exactly one.
  const std::size_t alive = scripteng::script_objects_alive();
  EXPECT_GE(alive, 1u);
  plat::DISPID id;
  ASSERT_EQ(plat::dispatch_id_of(object.dispatch(), "twice", &id), S_OK);
  Variant r;
  // The method finds n through this, so the call has to be made on the object itself: 3 * 2 is 6.
  EXPECT_EQ(plat::dispatch_call(object.dispatch(), id, plat::DISPATCH_METHOD, {}, &r), S_OK);
  EXPECT_EQ(r.integer(), 6);
  EXPECT_EQ(plat::dispatch_id_of(object.dispatch(), "missing", &id), DISP_E_UNKNOWNNAME);

  // The test's reference keeps the object alive past the close, but it no longer reaches the
  // script: lookups and calls both answer E_UNEXPECTED.
  engine_->close();
  EXPECT_EQ(plat::dispatch_id_of(object.dispatch(), "twice", &id), E_UNEXPECTED);
  EXPECT_EQ(plat::dispatch_call(object.dispatch(), 1, plat::DISPATCH_METHOD, {}, &r), E_UNEXPECTED);
  object = Variant();
  EXPECT_EQ(scripteng::script_objects_alive(), alive - 1);
}

TEST(JScriptMembers, WithoutTypeInformationMethodsAreThoseThatWillNotRead) {
  engine_test::TestSite site;
  // This tool offers no type information, so the engine has to tell methods from properties by
  // trying to read them: Title gives a value, while Add does not and counts as a function.
  auto* tool = new Tool(false);
  site.items["T"] = tool;
  {
    auto engine = scripteng::create_engine("JScript", site);
    ASSERT_TRUE(engine->add_named_item("T", false));
    ASSERT_TRUE(engine->parse("var sum = T.Add(1, 2); var title = T.Title; var f = typeof T.Add;"));
    ASSERT_TRUE(engine->parse("function get() { return sum + '|' + title + '|' + f; }"));
    // Declared after the engine, so the script's global object is released before the engine goes
    // at the end of the block. Only then can the tool's count be checked.
    plat::ComPtr<plat::IDispatch> global = engine->script_dispatch();
    plat::DISPID id;
    ASSERT_EQ(plat::dispatch_id_of(global.get(), "get", &id), S_OK);
    Variant r;
    ASSERT_EQ(plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(r.to_utf8().value, "3|tool|function");
  }
  EXPECT_EQ(tool->ref_count(), 1u);
  tool->Release();
}

TEST_F(NamedItems, EnumeratorAndVBArrayShims) {
  EXPECT_EQ(text(eval("(function () { var s = ''; for (var e = new Enumerator(Tool.Items); !e.atEnd(); e.moveNext()) s += e.item(); return s; })()")), "abc");
  // The array has two dimensions, the second running from 1 to 2. toArray flattens it to 1,2,3,4,
  // and getItem(1, 2) picks the 4.
  EXPECT_EQ(text(eval("(function () { var a = new VBArray(Tool.Grid()); return a.dimensions() + ':' + a.lbound(2) + '-' + a.ubound(2) + ':' + a.toArray().join(',') + ':' + a.getItem(1, 2); })()")),
            "2:1-2:1,2,3,4:4");
  // An array passed back to an object is an array again.
  EXPECT_TRUE(eval("Tool.Echo(Tool.Grid())").is_array());
  EXPECT_EQ(text(eval("ScriptEngine()")), "JScript");
  EXPECT_EQ(eval("new Date(0).getVarDate()").vt(), plat::VT_DATE);
  EXPECT_EQ(eval("(function () { try { GetObject('x'); } catch (e) { return e.number & 0xFFFF; } })()").integer(), 429);
}

// Points the registry at a file in a temporary folder, so that classes registered by a test stay
// out of any other registry. The setting is global, which is why TearDown changes it again after
// the engine is down.
class ActiveX : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::set_registry_file(folder_.str() + "registry.reg");
  }
  void TearDown() override {
    EngineTest::TearDown();
    plat::set_registry_file("");
  }
  ordel_test::TempFolder folder_{"jscript_activex"};
};

// Hands out a new Tool on each request and lets all of them report their end to one counter. The
// factory must outlive the tools it made, since they hold the counter's address.
class ToolFactory final : public plat::FixedClassFactory {
 public:
  int gone = 0;

 protected:
  plat::IUnknown* make() override {
    auto* tool = new Tool;
    tool->gone = &gone;
    return tool;
  }
};

TEST_F(ActiveX, CreatesRegisteredClassesAndOthersRaise429) {
  constexpr plat::CLSID kClass{0xAC71BE00, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Two steps are needed: this one ties the name to the class id, and CoRegisterClassObject ties
  // the class id to the factory. The script's 'test.tool' shows that the name is found in any
  // case.
  ASSERT_EQ(plat::register_class("Test.Tool", kClass, ""), S_OK);
  ToolFactory factory;
  std::uint32_t cookie = 0;
  ASSERT_EQ(plat::CoRegisterClassObject(kClass, &factory, plat::CLSCTX_LOCAL_SERVER, &cookie), S_OK);
  EXPECT_EQ(eval("new ActiveXObject('test.tool').Add(20, 22)").integer(), 42);
  EXPECT_EQ(eval("(function () { try { new ActiveXObject('Test.None'); } catch (e) { return (e.number & 0xFFFF) + e.description; } })()")
                .to_utf8()
                .value,
            "429Automation server can't create object");
  engine_->close();
  EXPECT_EQ(factory.gone, 1);  // closing the engine released the object
  // The factory lives on the stack, so its registration has to end before the test returns.
  plat::CoRevokeClassObject(cookie);
}

}  // namespace

namespace {

TEST_F(EngineTest, ALargeAllocationFailingMidwayIsOutOfMemory) {
  // Runs before the fault is armed, so that there is a global whose survival can be checked at the
  // end.
  ASSERT_TRUE(engine_->parse("var small = 'x' + 1;"));
  plat::fault_arm("scrimo.heap", E_OUTOFMEMORY);
  // Joining a million empty elements puts 999999 separators of two characters between them, a text
  // of 1999998 characters.
  EXPECT_FALSE(engine_->parse("var big = new Array(1000000).join('ab');"));
  // Cleared before the checks, since the last one runs script again and needs a working heap.
  plat::fault_clear();
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].code, 7);
  EXPECT_EQ(eval("small").to_utf8().value, "x1");
}

}  // namespace
