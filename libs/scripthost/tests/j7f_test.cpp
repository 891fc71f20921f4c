/*
 * Tests the "J7F" object from the script's side: small JScript functions run through DoTalkText
 * call its members, and the result, the recorded boxes and the counter objects still alive show
 * what happened. The last test uses the debugging host class directly and looks at what it
 * registers with the debug manager. Together they also cover lifetimes: objects a script creates
 * or returns, and the documents a host publishes.
 */
#include "host_proxy.h"
#include "platform/libraries/boundary.h"
#include "scrimo_lib.h"
#include "stored.h"

namespace {

using namespace scrimo_test;
using plat::Variant;

class HostObject : public LibraryTest {
 protected:
  int talk(const std::string& script, const char* function, Variant* result) {
    return export_of<DoTalkTextProc>("DoTalkText")(script.c_str(), "JScript", function, nullptr, result);
  }
};

TEST_F(HostObject, DisplayShowsOneBoxAndTheScriptGoesOn) {
  Variant r;
  // The member is reached once as a global name and once through J7F; the number 12 is shown as
  // text.
  EXPECT_EQ(talk("function f() { Display('\xcf\xf0\xe8\xe2\xe5\xf2'); J7F.Display(12); return 'after'; }", "f", &r), 1);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text, "\xcf\xf0\xe8\xe2\xe5\xf2");  // Windows-1251 in, Windows-1251 out
  EXPECT_EQ(boxes_.shown()[0].caption, "Scrimo");
  EXPECT_EQ(boxes_.shown()[1].text, "12");
  EXPECT_EQ(text_of(r), "after");
}

TEST_F(HostObject, QuitAppReachesTheBackend) {
  Variant r;
  // QuitApp only records a request with the user interface, so the function's own return value
  // still arrives.
  EXPECT_EQ(talk("function f() { QuitApp(); return 1; }", "f", &r), 1);
  EXPECT_TRUE(boxes_.ui().quit_requested());
  EXPECT_EQ(boxes_.ui().quit_code(), 0);
  EXPECT_EQ(r.integer(), 1);  // the caller goes on
}

TEST_F(HostObject, CreateActiveXMakesLocalServerObjectsOnly) {
  Variant r;
  // The class was registered as Scrimo.TestCounter, so the lookup takes a name in any case. Two
  // calls of Bump make Count 2.
  EXPECT_EQ(talk("function f() { var c = CreateActiveX('scrimo.testcounter'); c.Bump(); c.Bump(); return c.Count; }", "f", &r),
            1);
  EXPECT_EQ(r.integer(), 2);
  EXPECT_EQ(factory_.alive, 0);  // released with the host
  // Scrimo.InprocOnly is registered with a server file but has no running factory. For it, as for
  // an unknown class, the script gets null and no box.
  EXPECT_EQ(talk("function f() { return (CreateActiveX('Scrimo.InprocOnly') === null) + '/' +"
                 " (J7F.CreateActiveX('No.Such.Class') === null); }",
                 "f", &r),
            1);
  EXPECT_EQ(text_of(r), "true/true");
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(HostObject, MembersOfTheHostResolveInAnyCaseAndTheItemNameAsWell) {
  Variant r;
  EXPECT_EQ(talk("function f() { j7f = null; return typeof J7F.display + typeof display; }", "f", &r), 1);
  // Two typeof words run together: "function" for J7F.display, although the table says Display,
  // and "undefined" for the bare name display.
  EXPECT_EQ(text_of(r), "functionundefined");  // members any case; global names are the script's
}

TEST_F(HostObject, AnObjectHandedOutLivesOnAnswersUnexpectedAndHoldsTheLibrary) {
  const auto can_unload = export_of<DllCanUnloadNowProc>("DllCanUnloadNow");
  Variant r;
  ASSERT_EQ(talk("function f() { return { n: 2 }; }", "f", &r), 1);
  ASSERT_EQ(r.vt(), plat::VT_DISPATCH);
  // While the caller holds the returned object the library must stay loaded, although the host
  // that made it is gone.
  EXPECT_EQ(can_unload(), S_FALSE);
  plat::DISPID id;
  // The object's engine no longer exists, so even looking up a name that the script had set fails
  // with E_UNEXPECTED.
  EXPECT_EQ(plat::dispatch_id_of(r.dispatch(), "n", &id), E_UNEXPECTED);
  // Assigning an empty Variant releases the last reference; the fixture's TearDown would fail if
  // the object were still held.
  r = Variant();
  EXPECT_EQ(can_unload(), S_OK);
}

TEST_F(HostObject, AScriptFileFailingMidReadRunsNothing) {
  const std::string path = file("f.js", "Display('ran'); function f() { return 1; }");
  // The file exists and opens, so this reaches the failure during reading, which a missing file
  // would not. The fault is cleared right after the call so that it cannot hit later reads.
  plat::fault_arm("scrimo.file.read", E_OUTOFMEMORY);
  Variant r = Variant::from_i4(9);
  EXPECT_EQ(export_of<DoTalkFileProc>("DoTalkJs")(path.c_str(), "f", nullptr, &r), 0);
  plat::fault_clear();
  EXPECT_EQ(r.integer(), 9);
  EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace

namespace {

TEST(DebuggingHost, RegistersItsNamedApplicationWithAReadOnlyDocumentWhenAsked) {
  using scrimo::debug_manager;
  // Measured against the count found at the start, so applications registered elsewhere do not
  // disturb the test.
  const std::size_t before = debug_manager().applications().size();
  {
    scrimo::CHost_ProxyD quiet(scrimo::RunStoredModuleFunction);
    ASSERT_TRUE(quiet.CreateEngine("JScript", 0));  // named, not added
    EXPECT_EQ(quiet.application()->name(), "J7 Scripting Code");
    EXPECT_EQ(debug_manager().applications().size(), before);

    scrimo::CHost_ProxyD host(scrimo::RunStoredModuleFunction);
    // The second argument decides: 0 above leaves the manager's list alone, 1 adds the application
    // with its one document.
    ASSERT_TRUE(host.CreateEngine("JScript", 1));
    const auto apps = debug_manager().applications();
    ASSERT_EQ(apps.size(), before + 1);
    const auto docs = apps.back()->documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->short_name, "J7 Text Script");
    EXPECT_EQ(docs[0]->long_name, "MFC Scripted Current Text");
    EXPECT_TRUE(docs[0]->read_only);
    // Releasing the engine withdraws the document at once, while the application stays until the
    // host is destroyed at the end of the block.
    host.ReleaseEngine();
    EXPECT_TRUE(host.application()->documents().empty());
  }
  EXPECT_EQ(debug_manager().applications().size(), before);
}

}  // namespace
