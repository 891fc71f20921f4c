// The drawing export to the drawing program, against the substitute control
// made through the class table: the document calls with their arguments in
// order (a dimension's parameter parts, its text flags and fields), the
// dialog's export, save and menu commands, and the dialog without a control.
#include "exchange/kompas/kompas_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cdwdraw/cdwdraw.h"
#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/drawing/drawing_doc.h"
#include "furniture/elements/seams.h"
#include "geom/tests/geo_test.h"
#include "platform/com/classes.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace kompas_cases {

using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id = 0) {
  Step s;
  s.kind = kind, s.id = id;
  return s;
}

// Drops a CR before the line end, so logs compare alike with either ending. A final line end adds
// no empty entry.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The lines from the first that is `from` up to and including the first `to` after it.
std::vector<std::string> slice(const std::vector<std::string>& lines, const std::string& from, const std::string& to) {
  // If `from` does not occur the result is empty, and if `to` is missing it runs to the end, so a
  // lost call shows up as a mismatch.
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    in = in || l == from;
    if (!in) continue;
    out.push_back(l);
    if (l == to) break;
  }
  return out;
}

// Puts the substitute control's factory into the class table, so that the code under test creates
// it by class id as it would the real one. Folder and scene file are fixed so that the proposed
// name is the scene's: /w/Шкаф.j7 gives Шкаф.cdw in the temporary folder.
class Kompas : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    tmpl_language_finder_install();
    app_records_alloc();
    std::snprintf(app_record->export_folder, sizeof app_record->export_folder, "%s", dir_.str().c_str());
    std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "/w/Шкаф.j7");
    opt_get_string(&placement_, "Kompas.Draft", "");
    // The seams are copied before kompas_install(), which changes them; copied after it, TearDown
    // would restore the installed ones.
    seams_ = dlg_entry_seams;
    doc_seams_ = drawing_doc_seams;
    kompas_install();
    ASSERT_EQ(plat::CoRegisterClassObject(cdwdraw::kClassId, &cdwdraw::headless_factory(), plat::CLSCTX_INPROC_SERVER,
                                          &cookie_),
              S_OK);
  }
  void TearDown() override {
    // A cookie of 0 means nothing is registered. The test without a control revokes the class
    // itself and zeroes the cookie to avoid a second revoke here.
    if (cookie_) plat::CoRevokeClassObject(cookie_);
    opt_set_text("Kompas.Draft", placement_.c_str());
    dlg_entry_seams = seams_;
    drawing_doc_seams = doc_seams_;
    app_records_free();
    plat::tmpl_set_finder(nullptr);
    GeoMessagesTest::TearDown();
  }
  // A document over a control of its own; its log comes back by saving.
  struct Document {
    // make_control() hands over a reference that this struct owns and gives back in the
    // destructor, after the export has been released from the view.
    Document() : control(cdwdraw::make_control()) {
      view.Attach(control);
      cdw_server_attach(&e, &view);
    }
    ~Document() {
      cdw_server_release(&e);
      control->Release();
    }
    // Saving is itself a logged call, so the returned lines end with it; callers that want one
    // object's calls cut them out with slice().
    std::vector<std::string> log(const std::string& path) {
      EXPECT_EQ(cdw_save_document(&e, path.c_str()), 1);
      return lines_of(ordel_test::file_bytes(path));
    }
    plat::IDispatch* control;
    CVGAX view;
    CDW_EXPORT e;
  };
  std::string at(const std::string& name) const { return dir_.str() + name; }

  ordel_test::TempFolder dir_{"kompas"};
  std::uint32_t cookie_ = 0;
  std::string placement_;
  DLG_ENTRY_SEAMS seams_{};
  DRAWING_DOC_SEAMS doc_seams_{};
};

TEST_F(Kompas, DimensionsFillTheirParametersAndTextFieldsInOrder) {
  const double p1[2] = {0, 0}, p2[2] = {100, 0}, p3[2] = {50, 20};
  // The part that is the same for every flag and text. S1 to S6 carry p1, p2 and p3 as x, y pairs:
  // 0 0, 100 0, 50 20.
  const std::vector<std::string> head = {
      "M9 45", "P1", "P3", "P5", "D10", "D5 0", "D6 0", "D3 2", "D4 2", "D8 -30.0", "D9 20", "S9",
      "S1 0.0", "S2 0.0", "S3 100.0", "S4 0.0", "S5 50.0", "S6 20.0", "S8 1", "S7 2", "T5 FALSE", "T2 0",
      "M9 111", "T8"};
  // Flags go out one bit at a time as T7 lines, in an order that is not that of their size: 12
  // gives 8 before 4, and 2, 2048 and 64 come in that order. "~" parts the texts: with 4 and 32
  // set, "a" follows the T7 of 4, "b" the T7 of 32, and "c" comes last without a flag of its own.
  const struct {
    int flags;
    const char* texts;
    std::vector<std::string> tail;
  } cases[] = {
      {4 | 32, "a~b~c",
       {"T7 4 TRUE", "I1 \"a\"", "A7 -1 I", "T7 32 TRUE", "I1 \"b\"", "A7 -1 I", "I1 \"c\"", "A7 -1 I", "M78 P"}},
      {1 | 128, "~ мм", {"T7 1 TRUE", "T7 128 TRUE", "I1 \"\"", "A7 -1 I", "M78 P"}},
      {12, "R5", {"T7 8 TRUE", "T7 4 TRUE", "I1 \"R5\"", "A7 -1 I", "M78 P"}},
      {2 | 2048 | 64, "x", {"T7 2 TRUE", "T7 2048 TRUE", "T7 64 TRUE", "I1 \"x\"", "A7 -1 I", "M78 P"}},
  };
  for (const auto& c : cases) {
    // A new document for each case keeps the earlier dimension out of the log, where slice() would
    // find it first.
    Document d;
    EXPECT_EQ(cdw_add_dimension(&d.e, p1, p2, p3, 2, c.texts, c.flags), 1) << c.flags;
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(slice(d.log(at("dim.cdw")), "M9 45", "M78 P"), expected) << c.flags;
  }
  // Without a document every call answers 0 and nothing is saved.
  CDW_EXPORT none;
  EXPECT_EQ(cdw_add_dimension(&none, p1, p2, p3, 0, "", 1), 0);
  EXPECT_EQ(cdw_add_line(&none, 0, 0, 1, 1, 1), 0);
  // Saving reports the missing document as -1, unlike the drawing calls, which answer 0; success
  // is 1 for both.
  EXPECT_EQ(cdw_save_document(&none, "x.cdw"), -1);
}

// The export button runs the callback through the document calls, then
// redraws; the menu's save writes the proposed name and asks before replacing it.
TEST_F(Kompas, TheDialogExportsThroughItsCallbackAndSavesUnderTheScenesName) {
  // The lambda captures nothing, so it converts to a plain function pointer, which the dialog
  // takes as void*. It draws through the seams that kompas_install() filled, and passes `doc` on
  // untouched.
  static DrawingExportCallback export_walk = [](void* doc) {
    drawing_doc_seams.add_line(doc, 0, 0, 100, 0, 1);
    drawing_doc_seams.begin_hatch(doc, 1, 45.0, 5.0, 5.0, 0, 0);
    drawing_doc_seams.add_line(doc, 0, 0, 10, 0, 2);
    drawing_doc_seams.end_object(doc);
    drawing_doc_seams.add_text(doc, 5, 5, 0.8, 3.5, 1.0, 0, "45&01");
    return 1;
  };
  auto& ui = ordel_test::HeadlessBoxes::ui();
  const int save = KOMPAS_FIRST_COMMAND + 9;  // field 8
  // Menu choices and dialog steps are queued before the run, because kompas_dialog_run() returns
  // when the dialog has closed. The last step, Enter, closes it.
  ui.push_menu_choices({save});
  ui.push_dialog_steps({step(Step::Press, KOMPAS_ID_EXPORT), step(Step::Press, KOMPAS_ID_MENU), step(Step::Enter)});
  EXPECT_EQ(kompas_dialog_run("Разрез", reinterpret_cast<void*>(export_walk)), 1);
  const std::string saved = at("Шкаф.cdw");
  // The program keeps the name in code page 1251, while the file is found under its UTF-8 form.
  // The log is therefore read through `on_disk` but must quote `saved`.
  const std::string on_disk = plat::cp1251_to_utf8(saved);
  const std::vector<std::string> log = lines_of(ordel_test::file_bytes(on_disk));
  const std::vector<std::string> expected = {
      "CDWDRAW 1", "C5", "M5", "M2 0.0 0.0 100.0 0.0 1", "M56 1 45.0 5.0 5.0 0.0 0.0", "M2 0.0 0.0 10.0 0.0 2",
      "M19", "M17 5.0 5.0 0.8 3.5 1.0 0 \"45&01\"", "C24 5", "M1", "M150 \"" + saved + "\""};
  EXPECT_EQ(log, expected);

  // Saving again asks first; "no" leaves the file as it was.
  ui.push_answers({plat::IDNO});
  ui.push_menu_choices({save});
  ui.push_dialog_steps({step(Step::Press, KOMPAS_ID_MENU), step(Step::Enter)});
  // This run has no callback, so its document is empty. Had the file been replaced, the M2, M56
  // and M17 lines would be gone from it and the comparison below would fail.
  EXPECT_EQ(kompas_dialog_run(nullptr, nullptr), 1);
  EXPECT_EQ(lines_of(ordel_test::file_bytes(on_disk)), expected);
  ASSERT_FALSE(ui.boxes().empty());
  EXPECT_NE(ui.boxes().back().text.find(saved), std::string::npos);
}

// The section drawing's export, as the section command calls it: the dialog
// with the command's caption, its export button running the drawing's walk.
TEST_F(Kompas, TheSectionDrawingIsExportedThroughTheDialog) {
  // The fixture does not keep furn_elem_seams, so the section part is saved here and put back at
  // the end. SetUp has already installed once; clearing the seams and installing again shows that
  // kompas_install() itself sets export_dialog.
  const FURN_ELEM_SECTION_SEAMS kept = furn_elem_seams.section;
  furn_elem_seams.section = FURN_ELEM_SECTION_SEAMS{};
  kompas_install();
  ASSERT_NE(furn_elem_seams.section.export_dialog, nullptr);
  // Static because a lambda passed as a function pointer cannot capture a local. The separate
  // assignment resets it when the test is repeated in one process.
  static int walks = 0;
  walks = 0;
  auto& ui = ordel_test::HeadlessBoxes::ui();
  ui.push_menu_choices({KOMPAS_FIRST_COMMAND + 9});
  ui.push_dialog_steps({step(Step::Press, KOMPAS_ID_EXPORT), step(Step::Press, KOMPAS_ID_MENU), step(Step::Enter)});
  EXPECT_EQ(furn_elem_seams.section.export_dialog("Разрез",
                                                  [](void* doc) {
                                                    ++walks;
                                                    return drawing_doc_seams.add_line(doc, 0, 0, 600, 0, 1);
                                                  }),
            1);
  EXPECT_EQ(walks, 1);
  const std::vector<std::string> log = lines_of(ordel_test::file_bytes(plat::cp1251_to_utf8(at("Шкаф.cdw"))));
  EXPECT_NE(std::find(log.begin(), log.end(), "M2 0.0 0.0 600.0 0.0 1"), log.end());
  furn_elem_seams.section = kept;
}

TEST_F(Kompas, MenuCommandsOutsideTheTableOnlyGiveTheFocusBack) {
  CKompasDraftDlg dialog(nullptr, nullptr);
  // A modeless dialog lets the test call the window procedure directly, command by command,
  // without a queue of steps.
  plat::TmplDialog* d = plat::tmpl_host().create_modeless(nullptr, "#10013", &CKompasDraftDlg::proc, &dialog, 0);
  ASSERT_NE(d, nullptr);
  for (int a : {7, 11, 14, 99}) {
    // The focus is first moved to the OK button; otherwise the check could pass because the
    // control had it already.
    d->set_focus(plat::IDOK);
    CKompasDraftDlg::proc(*d, plat::WM_COMMAND, plat::make_wparam(unsigned(KOMPAS_FIRST_COMMAND + a), 0), 0, &dialog);
    EXPECT_EQ(d->focus(), KOMPAS_ID_CONTROL) << a;
  }
  CKompasDraftDlg::proc(*d, plat::WM_COMMAND, plat::make_wparam(unsigned(KOMPAS_FIRST_COMMAND + 2), 0), 0, &dialog);
  // An empty name goes to the outside program's file choice (answered here).
  auto& ui = ordel_test::HeadlessBoxes::ui();
  // Queued before the command, as the choice is asked for inside the call to proc.
  ui.push_file_choices({at("chosen.cdw")});
  CKompasDraftDlg::proc(*d, plat::WM_COMMAND, plat::make_wparam(unsigned(KOMPAS_FIRST_COMMAND + 10), 0), 0, &dialog);
  const std::vector<std::string> log = lines_of(ordel_test::file_bytes(at("chosen.cdw")));
  const std::string proposed = at("Шкаф.cdw");
  // M42 passes the filter and the proposed name to the file choice, and the save that follows,
  // M150, uses the chosen name instead.
  EXPECT_EQ(log, (std::vector<std::string>{"CDWDRAW 1", "C5", "M5", "M1", "C24 2", "M1",
                                           "M42 \"*.cdw\" \"" + proposed + "\" \"\" TRUE",
                                           "M150 \"" + at("chosen.cdw") + "\""}));
  ASSERT_FALSE(ui.file_choices().empty());
  EXPECT_EQ(ui.file_choices().back().initial, proposed);
  // `dialog` lives on this function's stack and the window holds its address, so the window has to
  // go first.
  plat::tmpl_host().destroy_modeless(d);
}

TEST_F(Kompas, WithoutTheControlTheDialogCannotRunAndSaysSo) {
  // With the class revoked, creating the control fails. The run must then return 0 and report kind
  // 4 through the replaced seam, which TearDown puts back.
  plat::CoRevokeClassObject(cookie_);
  cookie_ = 0;
  static int reported = 0;
  reported = 0;
  dlg_entry_seams.ShowReportEngineError = [](int kind) { reported = kind; };
  EXPECT_EQ(kompas_dialog_run(nullptr, nullptr), 0);
  EXPECT_EQ(reported, 4);
}

}  // namespace kompas_cases
