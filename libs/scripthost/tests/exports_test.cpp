/*
 * Checks the library from outside, as a binary: the version it reports, the files it maps, the
 * exact list of exported names, and the component-server and dialog entries, which have little to
 * do. These tests use no LibraryTest fixture, so no test class is registered and no script runs.
 */
#include <fstream>
#include <sstream>

#include "scrimo_lib.h"
#include "testing/exported_names.h"
#include "testing/oracle.h"

namespace {

using namespace scrimo_test;

TEST(ScrimoLibrary, BindsUnderTheProgramsVersionRuleWithoutDuktape) {
  ASSERT_TRUE(library().loaded()) << library().error();
  DLLVERSIONINFO info{};
  ASSERT_TRUE(library().version(info));
  // The structure is five 32-bit fields, 5 * 4 = 20 bytes.
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 3u);
  EXPECT_GE(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwPlatformID, 2u);
  // Duktape is inside the library: no shared Duktape is mapped.
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  EXPECT_EQ(all.str().find("libduktape"), std::string::npos);
}

TEST(ScrimoLibrary, ExportsExactlyItsSeventeenNames) {
  const auto names = ordel_test::exported_names(library().path());
  ORDEL_REQUIRE_ORACLE(names) << "nm is not available";
  const std::vector<std::string> expected = {
      "DllCanUnloadNow", "DllGetClassObject", "DllGetVersion",  "DllRegisterServer", "DoTalkJs",
      "DoTalkModul",     "DoTalkProj",        "DoTalkProjFn",   "DoTalkText",        "DoTalkVbs",
      "J7DoHostFunc",    "J7DoHostModul",     "J7DoScriptMdb",  "J7HostDialog",      "J7ScriptGetInfo",
      "J7ScriptMdbDialog", "J7ScriptRunFunc"};
  // The comparison includes the order, so a new export must be put at its alphabetical place in
  // the list above.
  EXPECT_EQ(*names, expected);
}

TEST(ScrimoLibrary, ComponentServerEntriesAndTheDialogs) {
  EXPECT_EQ(export_of<DllRegisterServerProc>("DllRegisterServer")(), S_OK);
  // Starting from a non-null pointer shows that the failing call itself clears the out parameter.
  void* factory = &factory;
  EXPECT_EQ(export_of<DllGetClassObjectProc>("DllGetClassObject")(kCounterClass, plat::IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(export_of<DllCanUnloadNowProc>("DllCanUnloadNow")(), S_OK);
  ordel_test::HeadlessBoxes boxes;
  // One function under two names: 0, and nothing shown.
  EXPECT_EQ(library().symbol("J7HostDialog"), library().symbol("J7ScriptMdbDialog"));
  EXPECT_EQ(export_of<J7HostDialogProc>("J7ScriptMdbDialog")(), 0);
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
