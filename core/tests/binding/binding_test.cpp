#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/build_paths.h"
#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/binding/libbind.h"
#include "core/alloc/alloc.h"
#include "core/msg/jou.h"
#include "core/msg/ui_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "testing/temp_folder.h"

namespace {

// Each test points the program folder at one folder of stand-in libraries
// (ORDEL_BIND_TEST_DIR/<folder>/), or at an empty one.
class BindingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    test_env::use_state_folder(state_);
    jou_settings_default();
  }
  // Runs even when a test stops at a failed ASSERT, so no binding reaches the next test. The
  // script host counts its loads and is unloaded until the count is zero, while the others take
  // one call.
  void TearDown() override {
    dbb_unload_ado_library();
    xml_unload_library();
    pack_unload_library();
    while (script_library_loads()) script_unload_library();
    report_unload_library();
    plat::set_program_folder("");
  }
  // The trailing separator matters: library paths are made by appending the file name directly to
  // the program folder.
  static void use(const std::string& folder) { plat::set_program_folder(ordel_test::build_path(ORDEL_BIND_TEST_DIR) + folder + "/"); }
  void use_empty() { plat::set_program_folder(empty_.str()); }
  // A journal that cannot be read gives an empty text, so a search in it fails as an ordinary
  // expectation.
  std::string journal() const {
    return plat::read_file(test_env::user_folder(state_) + "j7w.jou").value_or("");
  }
  const test_capture::Capture& capture() const { return capture_; }
  std::string last_box() const { return capture_.boxes().last_text(); }

  ordel_test::TempFolder state_{"bind_state"};
  ordel_test::TempFolder empty_{"bind_empty"};
  test_capture::Capture capture_;
};

TEST_F(BindingTest, DatabaseLibraryVersions) {
  const struct {
    const char* folder;
    int bound;
  } cases[] = {{"dabrix_31", 1}, {"dabrix_3255", 1}, {"dabrix_30", 0}, {"dabrix_40", 0}, {"dabrix_noversion", 0}};
  for (const auto& c : cases) {
    use(c.folder);
    // Boxes pile up over the cases, so a successful bind is checked against the count before it
    // and not against zero.
    const std::size_t boxes = capture().boxes().count();
    EXPECT_EQ(dbb_load_ado_library(), c.bound) << c.folder;
    EXPECT_EQ(dbb_library_loaded(), c.bound) << c.folder;
    if (c.bound) {
      EXPECT_EQ(capture().boxes().count(), boxes);
      EXPECT_NE(dbb.VRS_SetBmk, nullptr);
      EXPECT_NE(dbb.NewADOX_ColumnKeyI, nullptr);
    } else {
      EXPECT_EQ(last_box(), txt_load_or_unknown(13965)->text) << c.folder;
      EXPECT_EQ(dbb.VSetErrHandle, nullptr);
    }
    // Also called after a refused version, so that the next folder starts from an unloaded state.
    dbb_unload_ado_library();
    EXPECT_EQ(dbb_library_loaded(), 0);
  }
}

// Exports are not equally necessary: without NewADOX_View the bind succeeds and leaves that one
// pointer null, but without VRS_SetBmk it fails.
TEST_F(BindingTest, DatabaseLibraryEntryPoints) {
  use("dabrix_noview");
  EXPECT_EQ(dbb_load_ado_library(), 1);
  EXPECT_EQ(dbb.NewADOX_View, nullptr);
  EXPECT_NE(dbb.NewADOX_User, nullptr);
  dbb_unload_ado_library();

  use("dabrix_nosetbmk");
  EXPECT_EQ(dbb_load_ado_library(), 0);
  // A missing export is reported in the journal only; the box is for a wrong version.
  EXPECT_EQ(capture().boxes().count(), 0u);
  EXPECT_EQ(dbb_library_loaded(), 1);  // stays loaded, the table partly filled
  EXPECT_NE(dbb.VRS_GetBmk, nullptr);
  EXPECT_EQ(dbb.VRS_SetBmk, nullptr);
  EXPECT_NE(journal().find("libDabrix.so"), std::string::npos);
  EXPECT_NE(journal().find("VRS_SetBmk"), std::string::npos);
}

TEST_F(BindingTest, TheProgramFolderCopyWinsOverTheSystemSearch) {
  // The real library in the process already: the system's search by name finds
  // it whatever the search path of this build is.
  const std::string real_path = plat::program_folder() + "libDabrix.so";
  void* real = dlopen(real_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(real, nullptr) << dlerror();
  use("dabrix_31");
  ASSERT_EQ(dbb_load_ado_library(), 1);
  EXPECT_EQ(dbb_library_path(), ordel_test::build_path(ORDEL_BIND_TEST_DIR) + "dabrix_31/libDabrix.so");
  dbb_unload_ado_library();
  // Without a copy in the program folder the system's search gives the real one.
  use_empty();
  ASSERT_EQ(dbb_load_ado_library(), 1);
  EXPECT_EQ(plat::path_file_name(dbb_library_path()), "libDabrix.so");
  EXPECT_NE(dbb_library_path().rfind(ordel_test::build_path(ORDEL_BIND_TEST_DIR), 0), 0u);
  dbb_unload_ado_library();
  dlclose(real);
}

TEST_F(BindingTest, CompressionAndXmlVersions) {
  // A text of 0 marks a version that must bind without a box; otherwise it is the number of the
  // message the box must show. The compression library is accepted at 22 and 29 and refused at 21
  // and 30.
  const struct {
    const char* folder;
    int (*bind)();
    int bound;
    int text;
  } cases[] = {
      {"squeza_21", zip_bind_library, 0, 13966}, {"squeza_22", zip_bind_library, 1, 0},
      {"squeza_29", zip_bind_library, 1, 0},     {"squeza_30", zip_bind_library, 0, 13966},
      {"marklo_20", xml_bind_library, 1, 0},     {"marklo_27", xml_bind_library, 1, 0},
      {"marklo_19", xml_bind_library, 0, 13968},
  };
  for (const auto& c : cases) {
    use(c.folder);
    const std::size_t boxes = capture().boxes().count();
    EXPECT_EQ(c.bind(), c.bound) << c.folder;
    if (c.text)
      EXPECT_EQ(last_box(), txt_load_or_unknown(c.text)->text) << c.folder;
    else
      EXPECT_EQ(capture().boxes().count(), boxes) << c.folder;
    // Both are unloaded whichever was bound, since the table mixes the two libraries.
    xml_unload_library();
    pack_unload_library();
  }
}

// Unlike the database library, which stays loaded with a partly filled table, these two are let go
// when an export is missing. The journal names the export, and no box appears.
TEST_F(BindingTest, AMissingExportReleasesTheLibraryAndIsJournalled) {
  use("squeza_nozip");
  EXPECT_EQ(zip_bind_library(), 0);
  EXPECT_EQ(pack_library_loaded(), 0);
  EXPECT_EQ(lib_bindings.packb.CompressData, nullptr);
  use("marklo_nodom");
  EXPECT_EQ(xml_bind_library(), 0);
  EXPECT_EQ(xml_library_loaded(), 0);
  EXPECT_EQ(capture().boxes().count(), 0u);
  EXPECT_NE(journal().find("libSqueza.so"), std::string::npos);
  EXPECT_NE(journal().find("New_WorkZip"), std::string::npos);
  EXPECT_NE(journal().find("New_DOMDocument"), std::string::npos);
}

// Whether the system's search finds a library of that name without the program folder.
bool findable(const char* name) {
  plat::DynLib lib = plat::DynLib::load(name);
  const bool found = lib.loaded();
  // Gives back the load made for this question, so asking does not keep the library in the
  // process.
  lib.close();
  return found;
}

// Whether the script host stand-in is in the process now.
bool scrimo_in_memory() {
  const std::string path = ordel_test::build_path(ORDEL_BIND_TEST_DIR) + "scrimo_31/libScrimo.so";
  // RTLD_NOLOAD returns a handle only if the library is already resident, but that handle still
  // counts as a reference. Without the dlclose, the check itself would keep the library in memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(BindingTest, TheScriptHostStaysOnlyWhileACallRuns) {
  use("scrimo_31");
  EXPECT_FALSE(scrimo_in_memory());
  for (int call = 0; call < 3; ++call) {
    ASSERT_EQ(script_bind_library(), 1);
    EXPECT_TRUE(scrimo_in_memory());
    EXPECT_NE(lib_bindings.scriptb.DoTalkProjFn, nullptr);
    script_unload_library();
    EXPECT_FALSE(scrimo_in_memory()) << call;
  }
  // Nested calls each balance their own load.
  ASSERT_EQ(script_bind_library(), 1);
  // The count goes to 2 here; the first unload leaves it at 1 with the library still resident, and
  // the second lets it go.
  ASSERT_EQ(script_bind_library(), 1);
  script_unload_library();
  EXPECT_TRUE(scrimo_in_memory());
  script_unload_library();
  EXPECT_FALSE(scrimo_in_memory());
  EXPECT_EQ(lib_bindings.scriptb.J7DoHostFunc, nullptr);
}

TEST_F(BindingTest, TheScriptCleanUpFreesItsBlocksAndGivesTheBindingBack) {
  use("scrimo_31");
  // The answer tells whether there was anything to do: 0 with no blocks and no release asked for,
  // 1 once blocks are given. The last argument asks for the binding to be released and yields 1
  // only if one is held.
  EXPECT_EQ(script_call_cleanup(nullptr, nullptr, nullptr, nullptr, 0), 0);
  // The blocks pass to the clean-up, which frees them; the test must not free them again.
  EXPECT_EQ(script_call_cleanup(VMalloc(16), nullptr, VMalloc(8), nullptr, 0), 1);
  EXPECT_EQ(script_call_cleanup(nullptr, nullptr, nullptr, nullptr, 1), 0);  // nothing bound
  ASSERT_EQ(script_bind_library(), 1);
  // The binding goes even with no blocks to free.
  EXPECT_EQ(script_call_cleanup(nullptr, nullptr, nullptr, nullptr, 1), 1);
  EXPECT_FALSE(scrimo_in_memory());
  EXPECT_EQ(script_library_loads(), 0);
}

TEST_F(BindingTest, ScriptHostFailures) {
  use("scrimo_30");
  EXPECT_EQ(script_bind_library(), 0);
  EXPECT_EQ(last_box(), txt_load_or_unknown(13967)->text);
  EXPECT_EQ(script_bind_library(), 0);  // the whole binding is tried again
  // One box per attempt: the failure is not remembered, so the second call reports it afresh.
  EXPECT_EQ(capture().boxes().count(), 2u);
  use("scrimo_noprojfn");
  EXPECT_EQ(script_bind_library(), 0);
  EXPECT_EQ(script_library_loads(), 0);
  // Still 2, because a missing export adds no box, unlike the wrong version above.
  EXPECT_EQ(capture().boxes().count(), 2u);
}

TEST_F(BindingTest, AMissingScriptHostIsJournalled) {
  use_empty();
  // A script host found by the system's search would let the bind succeed, and the expected line
  // would never be written.
  if (findable("Scrimo.dll")) GTEST_SKIP() << "the system's search finds a script host";
  EXPECT_EQ(script_bind_library(), 0);
  // Stops the test here if nothing was captured, since back() on an empty vector is undefined.
  ASSERT_FALSE(test_capture::lines().empty());
  EXPECT_EQ(test_capture::lines().back(), std::string(txt_load_or_unknown(13800)->text) + ": libScrimo.so");
}

TEST_F(BindingTest, TheReportLibrarySays13004OnEveryAttemptWhileMissing) {
  use_empty();
  if (findable("Repvex.DLL")) GTEST_SKIP() << "a report library is installed beside the program";
  int pages = -1;
  EXPECT_EQ(report_form_action(nullptr, 167, &pages), 0);
  EXPECT_EQ(report_create_preview_form(nullptr, nullptr), nullptr);
  const std::string line = std::string(txt_load_or_unknown(13004)->text) + ": libRepvex.so";
  // Two wrapper calls, two equal lines: each attempt looks for the library again and reports it
  // again. That is also why it can be found later in the same test once the folder changes.
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{line, line}));

  // Found now: a library without _FormShow still makes the form; showing does nothing.
  use("repvex_noshow");
  void* form = report_create_preview_form(nullptr, nullptr);
  ASSERT_NE(form, nullptr);
  report_form_show(form, 1);
  report_set_form_size(form, 100, 50);
  report_set_form_size(form, 100, 60);
  EXPECT_EQ(report_form_action(form, 167, &pages), 1);
  EXPECT_EQ(pages, 2);
  report_set_application(nullptr);  // no such export: nothing happens
  // Still the two lines from before, so the missing show and application exports are passed over
  // silently.
  EXPECT_EQ(test_capture::lines().size(), 2u);
}

// The six wrappers against the real library of the program folder: a
// preview created, sized, attached, shown, read, resized and closed, its
// parent window hearing the page count.
TEST_F(BindingTest, TheWrappersDriveTheRealReportLibrary) {
  if (!std::filesystem::exists(plat::program_folder() + "libRepvex.so")) GTEST_SKIP() << "built without Qt";
  // Only the address is used, as a window handle that no other object shares.
  static char window;
  std::vector<std::pair<int, int>> seen;
  plat::ui().set_window_handler(&window, [&](unsigned message, std::uintptr_t code, std::intptr_t value) -> std::optional<std::intptr_t> {
    // Keeps the two message values as a pair; the single {1, 1} expected below agrees with the
    // page and page count read from the form.
    if (message == plat::WM_USER) seen.push_back({static_cast<int>(code), static_cast<int>(value)});
    return 0;
  });
  report_set_application(&window);
  void* form = report_create_preview_form(&window, nullptr);
  ASSERT_NE(form, nullptr);
  void* report = report_create_reports(form, "TxtRep", "title", "first\r\nsecond\r\n");
  ASSERT_NE(report, nullptr);
  report_set_form_size(form, 640, 480);
  EXPECT_EQ(report_form_action(form, 166, report), 0);
  report_form_show(form, 1);
  int page = 0, pages = 0, zoom = 0;
  report_form_action(form, 168, &page);
  report_form_action(form, 167, &pages);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}}));
  report_set_form_size(form, 320, 200);
  report_form_action(form, 162, &zoom);
  EXPECT_GT(zoom, 0);
  report_form_action(form, 114, nullptr);
  // Set to -1 so that an untouched output can be told from the 1 read earlier.
  pages = -1;
  EXPECT_EQ(report_form_action(form, 167, &pages), 0);  // a closed form's handle is refused
  EXPECT_EQ(pages, -1);
  EXPECT_TRUE(test_capture::lines().empty());
  // The handler holds a reference to the local seen, so it must be removed before the test
  // returns.
  plat::ui().set_window_handler(&window, nullptr);
}

}  // namespace
