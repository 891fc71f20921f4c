// The drawing export dialog on Qt widgets with the drawing program's
// substitute loaded from its library: the export's calls reach the control's
// window, which the picture shows, and the saved document holds the call log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cdwdraw/cdwdraw.h"
#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "exchange/kompas/kompas_dlg.h"
#include "frame/tests/frame_test_env.h"
#include "furniture/drawing/drawing_doc.h"
#include "platform/com/classes.h"
#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

// Each test runs with the drawing program's substitute registered as a class. SetUp keeps the
// stored placement and both seam tables, and TearDown puts them back, so that other tests do not
// see the changes.
class KompasQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // A writable array, because argv holds pointers to plain char; the list ends with null as
    // main's does.
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    app_records_alloc();
    std::snprintf(app_record->export_folder, sizeof app_record->export_folder, "%s", folder_.str().c_str());
    opt_get_string(&placement_, "Kompas.Draft", "");
    // Both tables are copied before kompas_install, so that TearDown restores what stood before
    // it.
    seams_ = dlg_entry_seams;
    doc_seams_ = drawing_doc_seams;
    kompas_install();
    // The substitute as the program finds it: its library's class factory.
    lib_ = plat::DynLib::load("libCdwdraw.so");
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    const auto get = lib_.function<HRESULT (*)(const plat::CLSID&, const plat::IID&, void**)>("DllGetClassObject");
    ASSERT_NE(get, nullptr);
    ASSERT_EQ(get(cdwdraw::kClassId, plat::IID_IClassFactory, factory_.put_void()), S_OK);
    ASSERT_EQ(plat::CoRegisterClassObject(cdwdraw::kClassId, factory_.get(), plat::CLSCTX_INPROC_SERVER, &cookie_),
              S_OK);
  }
  void TearDown() override {
    // The cookie is 0 when SetUp stopped early or the test has revoked the class itself. The
    // factory is released next, while the library holding its code is still loaded.
    if (cookie_) plat::CoRevokeClassObject(cookie_);
    factory_ = {};
    opt_set_text("Kompas.Draft", placement_.c_str());
    dlg_entry_seams = seams_;
    drawing_doc_seams = doc_seams_;
    app_records_free();
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }

  ordel_test::TempFolder folder_{"kompas_qt"};
  // Declared before factory_, so it is destroyed after it; a factory released after its library
  // was unloaded would call code that is gone.
  plat::DynLib lib_;
  plat::ComPtr<plat::IClassFactory> factory_;
  std::uint32_t cookie_ = 0;
  std::string placement_;
  DLG_ENTRY_SEAMS seams_{};
  DRAWING_DOC_SEAMS doc_seams_{};
};

TEST_F(KompasQt, TheExportIsDrawnInTheControlAndSavedAsItsCallLog) {
  // The lambda captures nothing, so it converts to a plain function pointer, which can travel
  // through the dialog's void pointer. It draws a 200 by 100 rectangle, a circle of radius 30 at
  // its centre and a dimension along the lower side.
  static DrawingExportCallback walk = [](void* doc) {
    drawing_doc_seams.add_line(doc, 0, 0, 200, 0, 1);
    drawing_doc_seams.add_line(doc, 200, 0, 200, 100, 1);
    drawing_doc_seams.add_line(doc, 200, 100, 0, 100, 1);
    drawing_doc_seams.add_line(doc, 0, 100, 0, 0, 1);
    drawing_doc_seams.add_circle(doc, 100, 50, 30, 2);
    const double p1[2] = {0, 0}, p2[2] = {200, 0}, p3[2] = {100, -20};
    drawing_doc_seams.add_dimension(doc, p1, p2, p3, 0, "", 1);
    return 1;
  };
  const std::string picture = folder_.str() + "kompas.png";
  plat::HeadlessUi& script = plat::headless_ui();
  // Both scripts are queued before the dialog runs, because the call returns only when it has
  // ended. The menu choice waits for the press of KOMPAS_ID_MENU, after the picture has been
  // taken.
  script.push_menu_choices({KOMPAS_FIRST_COMMAND + 9});
  script.push_dialog_steps({step(Step::Press, KOMPAS_ID_EXPORT), step(Step::Grab, 0, picture),
                            step(Step::Press, KOMPAS_ID_MENU), step(Step::Enter)});
  EXPECT_EQ(kompas_dialog_run("Разрез", reinterpret_cast<void*>(walk)), 1);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(EXCHANGE_QT_TEST_DATA) + "kompas.png"),
                ordel_test::file_bytes(picture)),
            "");
  // The document lands in the export folder set in SetUp; its name is in code page 1251 and is
  // converted to open it.
  const std::string saved = ordel_test::file_bytes(plat::cp1251_to_utf8(folder_.str() + "Чертеж.cdw"));
  // The centre, radius and last argument given to add_circle, as the log writes them.
  EXPECT_NE(saved.find("\r\nM4 100.0 50.0 30.0 2\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nD8 -30.0\r\nD9 20\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nT7 1 TRUE\r\nM78 P\r\nC24 5\r\n"), std::string::npos) << saved;
}

// The dialog keeps its size under "Kompas.Draft" and opens with it again.
TEST_F(KompasQt, TheDialogsSizeIsKept) {
  const auto size_of = [](const std::string& png) {
    // PNG stores numbers with the highest byte first: 00 00 03 20 is 800. The casts keep bytes
    // from 0x80 up from turning negative.
    const auto be = [&png](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // Width and height stand at bytes 16 and 20 of a PNG. A shorter file gives 0 by 0, so the
    // comparison fails instead of reading past the end.
    return png.size() < 24 ? std::pair<int, int>{0, 0} : std::pair<int, int>{be(16), be(20)};
  };
  const std::string picture = folder_.str() + "sized.png";
  // The last four numbers are the window's edges: 810 - 10 gives the width 800 and 610 - 10 the
  // height 600.
  opt_set_text("Kompas.Draft", "0,1,10,10,810,610");
  plat::headless_ui().push_dialog_steps({step(Step::Grab, 0, picture), step(Step::Enter)});
  EXPECT_EQ(kompas_dialog_run(nullptr, nullptr), 1);
  EXPECT_EQ(size_of(ordel_test::file_bytes(picture)), (std::pair<int, int>{800, 600}));
  std::string kept;
  opt_get_string(&kept, "Kompas.Draft", "");
  int v[6] = {};
  ASSERT_EQ(std::sscanf(kept.c_str(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6) << kept;
  // Only the differences are compared, so the test holds the size and not the position.
  EXPECT_EQ(v[4] - v[2], 800);
  EXPECT_EQ(v[5] - v[3], 600);
}

// Registered by its library, the control is made through the class table
// from the program folder, without a factory offered by running code.
TEST_F(KompasQt, TheRegisteredLibraryServesTheDialog) {
  plat::CoRevokeClassObject(cookie_);
  // Set to 0 so that TearDown does not revoke the same registration twice.
  cookie_ = 0;
  const auto register_server = lib_.function<HRESULT (*)()>("DllRegisterServer");
  ASSERT_NE(register_server, nullptr);
  ASSERT_EQ(register_server(), S_OK);
  plat::CLSID clsid{};
  // The program's name must lead to the same class id that SetUp used, which shows that the
  // library's own registration took effect.
  ASSERT_EQ(plat::CLSIDFromProgID(cdwdraw::kProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, cdwdraw::kClassId);
  plat::headless_ui().push_dialog_steps({step(Step::Enter)});
  EXPECT_EQ(kompas_dialog_run(nullptr, nullptr), 1);
}

}  // namespace
