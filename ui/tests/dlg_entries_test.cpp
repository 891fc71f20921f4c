// The entry functions of the class-library dialogs with a test class in the
// slots: what goes in, what comes back, the results, and empty slots.
#include "ui/dialogs/dlg_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/modal.h"
#include "core/app/seams.h"
#include "core/filelib/compound.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/tests/frame_test_env.h"
#include "geom/model/o_ext.h"
#include "macro/cmd_state.h"
#include "scene/undo/undo.h"
#include "platform/ui/ui_headless.h"
#include "testing/temp_folder.h"

namespace {

// What the test dialog does and saw.
struct EntryScript {
  int end_code = DLG_END_OK;
  // Indexed by the DLG_FLAG_ and DLG_VALUE_ constants. Flag() does no range check, so a new
  // constant must stay below 8.
  int flags[8] = {};
  bool make_fails = false;
  // Runs inside GiveBack and plays the user's edits by writing through the value pointers. Null
  // leaves the values as they are.
  void (*write_back)(void* const* values, int count) = nullptr;
  std::vector<std::string> log;
  // -1 stands for "no dialog made yet", and for "no values taken yet" in the field below.
  int variant = -1;
  int taken = -1;
  int made = 0, destroyed = 0;
  int modeless_template = 0;
};
// Global because the slots are plain function pointers that receive nothing but a variant. SetUp
// replaces it with a fresh one for each test.
EntryScript ge;

// Writes each step into ge.log, so a test can compare the whole order of calls an entry function
// makes, and answers with what ge prescribes.
class EntryDialog final : public DlgEntryObject {
 public:
  void TakeValues(void* const*, int count) override { ge.taken = count, ge.log.push_back("take"); }
  int Run() override {
    // The modal depth goes into the log, so "run 1" proves that the entry function opened exactly
    // one modal section around the run.
    ge.log.push_back("run " + std::to_string(ui_modal_depth()));
    return ge.end_code;
  }
  void GiveBack(void* const* values, int count) override {
    ge.log.push_back("back");
    if (ge.write_back) ge.write_back(values, count);
  }
  int Store() override {
    ge.log.push_back("store");
    // A number unlike the usual 0 and 1, so a test can see that an entry function passes on the
    // result of Store itself.
    return 7;
  }
  void CleanUp() override { ge.log.push_back("clean"); }
  int Flag(int which) override { return ge.flags[which]; }
  void* CreateModeless(int template_id) override {
    ge.modeless_template = template_id;
    ge.log.push_back("window");
    // No window is ever made, so the modeless entry functions take their failure path here.
    return nullptr;
  }
  void Destroy() override {
    ++ge.destroyed;
    // Matches the new in make_entry. An entry function must call Destroy once for each object and
    // not touch the object afterwards.
    delete this;
  }
};

DlgEntryObject* make_entry(int variant) {
  if (ge.make_fails) return nullptr;
  ++ge.made;
  ge.variant = variant;
  return new EntryDialog;
}

// Saves the global seams and marks that the entry functions use or change and puts them back
// afterwards, so the tests can overwrite them freely. Journal lines are gathered in journal_.
class DlgEntriesTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ge = EntryScript{};
    saved_ = dlg_entry_seams;
    saved_changed_ = app_state.scene_changed;
    saved_mark_ = cmd_state.modified_mark;
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  void TearDown() override {
    // The sink captured this fixture, so it has to go before the fixture does.
    plat::headless_ui().set_journal_sink(nullptr);
    dlg_entry_seams = saved_;
    app_state.scene_changed = saved_changed_;
    cmd_state.modified_mark = saved_mark_;
    app_seams.options_dialog_run = nullptr;
    msg_reset();
    StoreTest::TearDown();
  }
  // Puts one maker into the slots listed here. A test of a dialog whose class is not in the list
  // finds that slot as it was, so a new class must be added here first.
  void all_slots(DlgClassSlot slot) {
    for (DlgClassSlot* s : {&dlg_entry_seams.CLLEditExactly, &dlg_entry_seams.CLongElementDlg,
                            &dlg_entry_seams.COrdelPanelDlg, &dlg_entry_seams.CReySetting,
                            &dlg_entry_seams.CSetMappersDlg, &dlg_entry_seams.CPTLHistoryDlg,
                            &dlg_entry_seams.CWillDlg, &dlg_entry_seams.CLLDesktuneSetDlg,
                            &dlg_entry_seams.CGetSmbdDlg, &dlg_entry_seams.CTVIExportDlg,
                            &dlg_entry_seams.CCompoundWorkDlg, &dlg_entry_seams.CSetTexCalcDlg,
                            &dlg_entry_seams.CSetObjMatDlg, &dlg_entry_seams.COrdelInfoShowDlg})
      *s = slot;
  }
  std::vector<std::string> journal_;
  DLG_ENTRY_SEAMS saved_{};
  std::int32_t saved_changed_ = 0, saved_mark_ = 0;
};

TEST_F(DlgEntriesTest, ValuesComeBackOnlyOnOk) {
  all_slots(&make_entry);
  // Plays an edit of the first value to 5. The record passed in starts with 0, so the caller's
  // copy tells whether GiveBack was reached.
  ge.write_back = [](void* const* values, int) { static_cast<double*>(values[0])[0] = 5.0; };
  struct Case {
    int end_code, result;
    double first;
  } cases[] = {{DLG_END_OK, 1, 5.0}, {DLG_END_CANCEL, 0, 0.0}, {DLG_END_FAILED, 0, 0.0}, {7, 0, 0.0}};
  // The last case ends with 7, a code outside the named ones, and must count as not OK.
  for (const Case& c : cases) {
    ge.end_code = c.end_code;
    double record[5] = {0.0, -1, -1, -1, 42};
    EXPECT_EQ(RunLLEditExactlyDialog(record), c.result) << c.end_code;
    EXPECT_EQ(record[0], c.first) << c.end_code;
  }
  EXPECT_EQ(ge.made, 4);
  EXPECT_EQ(ge.destroyed, 4);  // every way out
  EXPECT_EQ(ge.log.front(), "take");
  EXPECT_EQ(ge.log.at(1), "run 1");  // inside one modal section

  // All four leading values below minus the tolerance: nothing shown.
  double none[4] = {-1, -1, -1, -1};
  ge.made = 0;
  EXPECT_EQ(RunLLEditExactlyDialog(none), 0);
  EXPECT_EQ(ge.made, 0);
  // end_code is still 7 from the loop, so this call returns 0 just like the one before. Only
  // ge.made tells a dialog that was shown from one that was not.
  double tiny[4] = {-1, -1e-9, -1, -1};  // negative by less than the tolerance
  EXPECT_EQ(RunLLEditExactlyDialog(tiny), 0);  // shown, ended with 7
  EXPECT_EQ(ge.made, 1);
}

TEST_F(DlgEntriesTest, LongElementsBySubKind) {
  all_slots(&make_entry);
  struct Case {
    std::int32_t kind, sub_kind;
    int variant, values;
  } cases[] = {{1, 0, LONG_ELEMENT_LL2, 2},     {1, 2, LONG_ELEMENT_LL2, 2},
               {2, 4, LONG_ELEMENT_PROFILE, 2}, {1, 4, LONG_ELEMENT_BENT, 2},
               {1, 9, LONG_ELEMENT_BENT, 2},    {1, 7, LONG_ELEMENT_BALUSTER, 1}};
  // The kind counts as well as the sub-kind: sub-kind 4 gives the profile variant under kind 2 but
  // the bent one under kind 1. The baluster hands over one value, the others two.
  for (const Case& c : cases) {
    std::int32_t desc[4] = {c.kind, c.sub_kind, 0, 0};
    EXPECT_EQ(RunLongElementDialog(desc, 3), 1) << c.sub_kind;
    EXPECT_EQ(ge.variant, c.variant) << c.sub_kind;
    EXPECT_EQ(ge.taken, c.values) << c.sub_kind;
  }
  // The element description comes back on any end but Cancel.
  ge.log.clear();
  // Unlike the exact edit dialog, a failed end still gives the values back although the result is
  // 0.
  ge.end_code = DLG_END_FAILED;
  std::int32_t desc[4] = {1, 1, 0, 0};
  EXPECT_EQ(RunLongElementDialog(desc, 0), 0);
  EXPECT_EQ(ge.log.back(), "back");
  ge.log.clear();
  ge.end_code = DLG_END_CANCEL;
  EXPECT_EQ(RunLongElementDialog(desc, 0), 0);
  EXPECT_NE(ge.log.back(), "back");

  // Sub-kind 10: the message and 0, no dialog.
  msg_state.msg_mute = 0;
  static std::vector<std::string> lines;
  lines.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
  // Boxes from earlier in the test stay in the list, so only those from this index on belong to
  // the call below.
  const std::size_t boxes = plat::headless_ui().boxes().size();
  ge.made = 0;
  std::int32_t bad[4] = {1, 10, 0, 0};
  EXPECT_EQ(RunLongElementDialog(bad, 0), 0);
  msg_seams.msg_window_add_line = nullptr;
  EXPECT_EQ(ge.made, 0);
  // The message may arrive as a line of the message window or as a box. Both are joined, so the
  // test holds for either way.
  std::string shown;
  for (const std::string& l : lines) shown += l;
  for (std::size_t i = boxes; i < plat::headless_ui().boxes().size(); ++i) shown += plat::headless_ui().boxes()[i].text;
  EXPECT_NE(shown.find("Неизвестный вид длинного элемента: 10"), std::string::npos) << shown;
}

TEST_F(DlgEntriesTest, PanelSheetResultsFollowItsFlags) {
  all_slots(&make_entry);
  struct Case {
    int end_code, first, second, result, value;
  } cases[] = {{DLG_END_OK, 1, 0, 2, 77}, {DLG_END_OK, 0, 1, 3, -5}, {DLG_END_OK, 0, 0, 1, -5},
               {DLG_END_CANCEL, 1, 1, 0, -5}};
  // On OK the first flag gives 2 and stores the dialog's 77, the second gives 3, and neither gives
  // 1. Cancel gives 0 even with both flags set. The -5 shows where the value must stay untouched.
  for (const Case& c : cases) {
    ge.end_code = c.end_code;
    ge.flags[DLG_FLAG_FIRST_RESULT] = c.first;
    ge.flags[DLG_FLAG_SECOND_RESULT] = c.second;
    ge.flags[DLG_VALUE_RESULT] = 77;
    int value = -5;
    EXPECT_EQ(RunPanelPropertySheet(nullptr, nullptr, 0, &value), c.result);
    EXPECT_EQ(value, c.value);
  }
  // The last case left the end code at Cancel and both flags set, so OK is set again. The first
  // flag then wins over the second.
  ge.flags[DLG_FLAG_FIRST_RESULT] = 1;
  ge.end_code = DLG_END_OK;
  // The result stays 2 without a place for the 77, so a null pointer may only skip the value.
  EXPECT_EQ(RunPanelPropertySheet(nullptr, nullptr, 0, nullptr), 2);  // no value pointer
}

// A global, since the store callback is a lambda without captures.
int g_entry_stored = 0;
TEST_F(DlgEntriesTest, RaySettingsStoredOnlyWithTheSaveFlag) {
  all_slots(&make_entry);
  struct Settings {
    double quality;
    std::int32_t save;
  };
  auto store = [](void*) { return ++g_entry_stored; };
  // Without the flag the dialog writes nothing, so save keeps the 0 it was cleared to and the
  // callback is not called. With the flag it is called once.
  for (int set_flag : {0, 1}) {
    g_entry_stored = 0;
    ge.write_back = set_flag ? [](void* const* values, int) { static_cast<Settings*>(values[1])->save = 1; }
                            : [](void* const*, int) {};
    Settings s{1.0, 1};  // cleared before the run
    EXPECT_EQ(RunRaySettingsDialog(nullptr, &s, &s.save, 0, store), 1);
    EXPECT_EQ(g_entry_stored, set_flag);
  }
  ge.end_code = DLG_END_CANCEL;
  g_entry_stored = 0;
  // save starts at 1 again, so the 0 expected below proves that it is cleared before a cancelled
  // run too.
  Settings s{1.0, 1};
  EXPECT_EQ(RunRaySettingsDialog(nullptr, &s, &s.save, 0, store), 0);
  EXPECT_EQ(s.save, 0);
  EXPECT_EQ(g_entry_stored, 0);
}

TEST_F(DlgEntriesTest, MappingDialogLoadsStoresAndCleansUp) {
  all_slots(&make_entry);
  ge.flags[DLG_VALUE_RESULT] = 0;  // the dialog refuses kind and data
  // A refusal comes right after the values were taken, so neither the run nor the clean-up
  // follows.
  EXPECT_EQ(RunMappingDialog("name", 1, nullptr), 0);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take"}));
  ge.log.clear();
  ge.flags[DLG_VALUE_RESULT] = 1;
  // The 7 is what Store returned, passed on as the result. Clean-up comes after storing.
  EXPECT_EQ(RunMappingDialog(nullptr, 1, nullptr), 7);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "run 1", "store", "clean"}));
  ge.log.clear();
  // Cancel skips Store but not the clean-up.
  ge.end_code = DLG_END_CANCEL;
  EXPECT_EQ(RunMappingDialog("name", 1, nullptr), 0);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "run 1", "clean"}));
}

TEST_F(DlgEntriesTest, OwnResultsAndQuickAnswers) {
  all_slots(&make_entry);
  ge.flags[DLG_VALUE_RESULT] = 1;
  // values[2] is the caller's text buffer.
  ge.write_back = [](void* const* values, int) { std::strcpy(static_cast<char*>(values[2]), "chosen"); };
  char out[256] = "old";
  EXPECT_EQ(RunPtlHistoryDialog(out, nullptr, 0), 1);
  EXPECT_STREQ(out, "chosen");
  // The end code is OK in both runs. The result is the dialog's own value, and the text comes back
  // with 1 but not with 2.
  ge.flags[DLG_VALUE_RESULT] = 2;
  std::strcpy(out, "old");
  EXPECT_EQ(RunPtlHistoryDialog(out, nullptr, 0), 2);
  EXPECT_STREQ(out, "old");

  ge.made = 0;
  EXPECT_EQ(RunWillDialog("text"), 1);  // nothing queued: no dialog
  EXPECT_EQ(ge.made, 0);
  EXPECT_EQ(RunPreparedWareDialog(out, 0), 0);
  EXPECT_STREQ(out, "old");

  // Only Cancel gives 0 here. A failed end counts as done, the reverse of most tests above.
  ge.end_code = DLG_END_CANCEL;
  EXPECT_EQ(RunTviExportDialog(nullptr), 0);
  ge.end_code = DLG_END_FAILED;
  EXPECT_EQ(RunTviExportDialog(nullptr), 1);

  static int page = -1;
  // The first argument wins when it is not 0, otherwise the second names the page: (0, 4) opens 4
  // and (12, 4) opens 12. The 1 returned here does not become the result.
  app_seams.options_dialog_run = [](int p) { return page = p, 1; };
  EXPECT_EQ(RunOptionsDialog(0, 4), 0);
  EXPECT_EQ(page, 4);
  EXPECT_EQ(RunOptionsDialog(12, 4), 0);
  EXPECT_EQ(page, 12);
}

// What the seams of the texture calculator and the object material dialog saw.
std::vector<std::string> g_services;

TEST_F(DlgEntriesTest, TextureCalculatorCopiesTheWorkRecordAndTransformsInOneStep) {
  all_slots(&make_entry);
  // A trial allocation finds out whether the record pool exists. The test creates it only if it is
  // missing, and destroys it at the end only in that case.
  EXT_WORK* probe = ext_work_alloc();
  const bool made_pool = probe == nullptr;
  if (made_pool) ext_work_pool_create();
  ext_work_release(probe);
  // Taken after the trial record went back, so this is the level each run has to return to.
  const int in_use = ext_work_in_use();
  g_services.clear();
  // Logs the undo step that is current during the transform, which shows whether the entry
  // function opened a step of its own or used the one already there.
  dlg_entry_seams.obj_list_transform = [](void*, int count, void*, EXT_WORK* work, int own_undo) {
    g_services.push_back("transform " + std::to_string(count) + " style " + std::to_string(work->style) + " own " +
                         std::to_string(own_undo) + " step " + std::to_string(undo_current_record()->code));
  };
  ge.write_back = [](void* const* values, int count) {
    ASSERT_EQ(count, 5);
    // values[3] is the pool copy, not the caller's record. That is why the caller still has style
    // 3 after Cancel and gets the 9 only on OK.
    static_cast<EXT_WORK*>(values[3])->style = 9;
  };
  struct Case {
    int end_code, apply, preview, result;
    std::int16_t style;
    const char* service;  // "" none
  } cases[] = {
      {DLG_END_OK, 1, 0, 1, 9, "transform 2 style 9 own 1 step 34"},
      {DLG_END_OK, 1, 1, 1, 9, "transform 2 style 9 own 0 step 61"},  // the preview's own step
      {DLG_END_OK, 0, 0, 1, 9, ""},
      {DLG_END_CANCEL, 1, 0, 0, 3, ""},
      {DLG_END_CANCEL, 1, 1, 0, 3, ""},  // the preview's step reset
  };
  for (const Case& c : cases) {
    g_services.clear();
    ge.end_code = c.end_code;
    ge.flags[DLG_FLAG_PREVIEW] = c.preview;
    // Plays the step a preview would have opened. With the preview flag the transform must land in
    // this step 61 with own_undo 0. Without it a new step 34 is expected.
    undo_begin_step(61);
    EXT_WORK work{};
    work.style = 3;
    int selection = 0;
    EXPECT_EQ(RunTexCalcDialog(&work, &selection, 2, nullptr, c.apply), c.result) << c.end_code << c.apply;
    EXPECT_EQ(work.style, c.style);
    // The mark equals the result in all these cases: 1 after OK, even with nothing applied, and 0
    // after Cancel. It is cleared below for the next case.
    EXPECT_EQ(app_state.scene_changed, c.result);  // marked modified on OK
    app_state.scene_changed = 0;
    EXPECT_EQ(g_services, c.service[0] ? std::vector<std::string>{c.service} : std::vector<std::string>{});
    EXPECT_EQ(ext_work_in_use(), in_use);  // the pool record given back
  }
  // Every pool record taken: reported, nothing shown.
  std::vector<EXT_WORK*> taken;
  while (EXT_WORK* w = ext_work_alloc()) taken.push_back(w);
  ge.made = 0;
  EXT_WORK work{};
  EXPECT_EQ(RunTexCalcDialog(&work, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(ge.made, 0);
  // All records go back before the pool may be destroyed.
  for (EXT_WORK* w : taken) ext_work_release(w);
  if (made_pool) ext_work_pool_destroy();
  undo_begin_step(0);
}

TEST_F(DlgEntriesTest, ObjectMaterialPublishesItsSelectionOnlyWhileItRuns) {
  all_slots(&make_entry);
  g_services.clear();
  // Asks for the published selection at the moment of the call, so each log line tells whether the
  // list being highlighted was the published one just then.
  dlg_entry_seams.obj_list_highlight = [](void* list, int count, void*, int on) {
    int published = 0;
    void* now = dlg_published_selection(&published);
    g_services.push_back(std::string(on ? "on " : "off ") + std::to_string(count) + (list == now ? " published" : "") +
                         " " + std::to_string(published));
    return 1;
  };
  int selection = 0;
  EXT_WORK record{};
  EXT_WORK* records[] = {&record};
  ge.flags[DLG_VALUE_RESULT] = 1;
  ge.flags[DLG_FLAG_REDRAW] = 1;

  // No records: nothing made.
  EXPECT_EQ(RunObjMatDialog(0, records, 0, &selection, 1, nullptr), 0);
  // A count of 0 and a null list are each refused before an object is made.
  EXPECT_EQ(RunObjMatDialog(0, nullptr, 1, &selection, 1, nullptr), 0);
  EXPECT_EQ(ge.made, 0);

  EXPECT_EQ(RunObjMatDialog(0, records, 1, &selection, 4, nullptr), 1);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "run 1", "store", "clean"}));
  // The "off" line still says published: the highlight is taken away first and the selection
  // withdrawn after it. Turning these round would lose the selection during the last redraw.
  EXPECT_EQ(g_services, (std::vector<std::string>{"on 4 published 4", "off 4 published 4"}));
  EXPECT_EQ(ge.taken, 6);
  // Starts at -1 so that the 0 below must have been written by the call.
  int count = -1;
  EXPECT_EQ(dlg_published_selection(&count), nullptr);
  EXPECT_EQ(count, 0);

  // Cancelled: nothing stored, the clean-up still runs; without a selection nothing is published.
  ge.log.clear(), g_services.clear();
  ge.end_code = DLG_END_CANCEL;
  EXPECT_EQ(RunObjMatDialog(0, records, 1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "run 1", "clean"}));
  EXPECT_TRUE(g_services.empty());

  // Refused records: 0 at once.
  ge.log.clear();
  ge.flags[DLG_VALUE_RESULT] = 0;
  EXPECT_EQ(RunObjMatDialog(0, records, 1, &selection, 1, nullptr), 0);
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take"}));

  // Modeless with a command waiting but no window: 0, and the highlight and
  // the published selection are taken back.
  ge.log.clear(), g_services.clear();
  ge.flags[DLG_VALUE_RESULT] = 1;
  const int nesting = cmd_state.nesting;
  // A nesting of 1 plays a waiting command, which the modeless way needs. The old value is kept in
  // a local because TearDown does not restore it.
  cmd_state.nesting = 1;
  EXPECT_EQ(RunObjMatDialog(1, records, 1, &selection, 1, nullptr), 0);
  EXPECT_EQ(ge.modeless_template, TMPL_OBJ_MAT);
  // "store" is missing because no window came up, yet the clean-up still runs.
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "window", "clean"}));
  // One call on and one off: the failed start takes its own highlight back.
  EXPECT_EQ(g_services.size(), 2u);
  EXPECT_EQ(dlg_published_selection(&count), nullptr);

  // The information dialog: no window, 0; no command to post to, nothing made.
  ge.log.clear();
  EXPECT_EQ(RunInfoShowDialog(nullptr, nullptr), 0);
  EXPECT_EQ(ge.modeless_template, TMPL_INFO_SHOW);
  // Unlike the material dialog, no clean-up is called when the window fails.
  EXPECT_EQ(ge.log, (std::vector<std::string>{"take", "window"}));
  cmd_state.nesting = 0;
  ge.made = 0;
  EXPECT_EQ(RunInfoShowDialog(nullptr, nullptr), 0);
  EXPECT_EQ(ge.made, 0);
  cmd_state.nesting = nesting;

  EXPECT_EQ(CheckLibrarySelection(), 0);  // no organiser
  // Any count of choices is reduced to yes or no, so the 5 comes out as 1.
  dlg_entry_seams.CheckLibrarySelection = [] { return 5; };
  EXPECT_EQ(CheckLibrarySelection(), 1);
}

CFileLibVRT* g_library_seen = nullptr;
TEST_F(DlgEntriesTest, CompoundLibrariesAreChosenOpenedAndClosed) {
  all_slots(&make_entry);
  ge.write_back = [](void* const* values, int count) {
    // A failed ASSERT leaves only this lambda, so the calls below would still run on without the
    // values written.
    ASSERT_EQ(count, 5);
    // values[0] points to the library pointer, so this records which library was open while the
    // dialog ran. It is only compared with null later, since the library is closed by then.
    g_library_seen = *static_cast<CFileLibVRT**>(values[0]);
    std::strcpy(static_cast<char*>(values[3]), "data back");
    *static_cast<std::int32_t*>(values[4]) = 99;
  };
  const ordel_test::TempFolder folder("compound");
  const std::string path = folder.str() + "/lib.j7b";
  auto& ui = plat::headless_ui();
  char name[260] = "", data[260] = "data";

  // Create: the save dialog titled with field 1 of 5409.
  ui.push_file_choices({path});
  ASSERT_EQ(RunCompoundLibraryDialog("title", name, data, 1), 1);
  ASSERT_FALSE(ui.file_choices().empty());
  EXPECT_TRUE(ui.file_choices().back().save);
  EXPECT_EQ(ui.file_choices().back().title, txt_res_field(TXT_COMPOUND_TITLES, 1, '~'));
  // The last four characters, the ".j7b", are left out of the comparison, so only the path before
  // the extension has to match.
  EXPECT_EQ(std::string(name).substr(0, path.size() - 4), path.substr(0, path.size() - 4));
  EXPECT_NE(g_library_seen, nullptr);
  EXPECT_STREQ(data, "data back");
  EXPECT_EQ(ge.taken, 5);

  // The named file, without a dialog: opened (the library was closed after
  // the last run, so it is free again).
  std::int32_t flags = 0;
  // The number of file dialogs so far. It must not grow when the file is already named.
  const std::size_t dialogs = ui.file_choices().size();
  EXPECT_EQ(RunCompoundWorkDialog(nullptr, name, data, &flags), 1);
  EXPECT_EQ(flags, 99);
  EXPECT_EQ(ui.file_choices().size(), dialogs);

  // Open chosen, cancelled: 0 and no dialog run.
  ge.made = 0;
  ui.push_file_choices({""});
  EXPECT_EQ(RunCompoundLibraryDialog(nullptr, name, data, 0), 0);
  EXPECT_FALSE(ui.file_choices().back().save);
  EXPECT_EQ(ge.made, 0);

  // No such file: reported, 0. A file that is no library: reported, 0.
  char missing[260] = "/nonexistent/x.j7b";
  flags = 0;
  EXPECT_EQ(RunCompoundWorkDialog(nullptr, missing, data, &flags), 0);
  // Writes a file that exists and has the right extension but the wrong content, so the refusal
  // must come from opening it as a library.
  std::FILE* f = std::fopen((folder.str() + "/plain.j7b").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a compound file", f);
  std::fclose(f);
  std::strcpy(missing, (folder.str() + "/plain.j7b").c_str());
  EXPECT_EQ(RunCompoundWorkDialog(nullptr, missing, data, &flags), 0);
  // Covers the cancelled choice and both unusable files, as the counter was last cleared before
  // the first of them.
  EXPECT_EQ(ge.made, 0);
}

TEST_F(DlgEntriesTest, AnEmptySlotIsADialogThatCouldNotRun) {
  dlg_entry_seams = DLG_ENTRY_SEAMS{};
  EXPECT_EQ(RunExRdtDialog(), 0);
  ASSERT_EQ(journal_.size(), 1u);
  EXPECT_EQ(journal_[0], "CExRDTDlg: no dialog class -> -1");
  // The missing class ends as -1, and each entry function reads that in its own way: this one
  // hands it on, while the export below takes anything but Cancel as done.
  EXPECT_EQ(RunAdmListDialog(), -1);          // the end code unchanged
  EXPECT_EQ(RunTviExportDialog(nullptr), 1);  // counted as done
  // All values are positive, so the 0 comes from the empty slot and not from the check that shows
  // nothing for negative values.
  double record[4] = {1, 1, 1, 1};
  EXPECT_EQ(RunLLEditExactlyDialog(record), 0);
  char text[256] = "kept";
  EXPECT_EQ(RunGetSmbdDialog(nullptr, nullptr, text, 0), 0);
  EXPECT_STREQ(text, "kept");
  static int reported = 0;
  // The draft dialog reports its failed start through this seam, with kind 4.
  dlg_entry_seams.ShowReportEngineError = [](int kind) { reported = kind; };
  EXPECT_EQ(RunKompasDraftDialog(nullptr, nullptr), 0);
  EXPECT_EQ(reported, 4);
  EXPECT_EQ(RunOptionsDialog(0, 1), 0);
  EXPECT_EQ(journal_.back(), "COptsStackedDlg: no dialog class -> -1");

  // A slot that cannot make_entry its object answers the same.
  all_slots(&make_entry);
  ge.make_fails = true;
  EXPECT_EQ(RunDesktuneDialog(nullptr), 0);
  EXPECT_EQ(journal_.back(), "CLLDesktuneSetDlg: the dialog could not be made -> -1");
}

}  // namespace

namespace {

std::vector<std::string> g_assistant_log;

TEST_F(DlgEntriesTest, TheAssistantStartsAndEndsAfterItsPause) {
  auto& ui = plat::headless_ui();
  // A fixed clock, so time passes only through advance_clock and the pause can be tested to the
  // millisecond.
  ui.set_clock(1000);
  g_assistant_log.clear();
  // Both seams return 1 for success. The comma lets the lambda log and answer in a single return.
  dlg_entry_seams.assistant_start = [](const char* title) { return g_assistant_log.push_back(title), 1; };
  dlg_entry_seams.assistant_end = [] { return g_assistant_log.push_back("end"), 1; };

  StopAssistantAndWait();  // idle: nothing changes
  EXPECT_EQ(assistant_running(), 0);
  EXPECT_FALSE(assistant_end_pending());
  EXPECT_TRUE(g_assistant_log.empty());

  EXPECT_EQ(ToggleAssistant(0), 1);
  EXPECT_EQ(g_assistant_log, std::vector<std::string>{"Dovidu"});
  // The toggle answers 0 at once, but the end seam is called only when the pause of 500 is over:
  // nothing at 499, "end" one tick later.
  EXPECT_EQ(ToggleAssistant(0), 0);
  EXPECT_TRUE(assistant_end_pending());
  ui.advance_clock(499);
  EXPECT_EQ(g_assistant_log.size(), 1u);  // still in its pause
  ui.advance_clock(1);
  EXPECT_EQ(g_assistant_log, (std::vector<std::string>{"Dovidu", "end"}));
  EXPECT_FALSE(assistant_end_pending());

  // Stopped: the flag goes when the end has succeeded.
  EXPECT_EQ(ToggleAssistant(0), 1);
  // The running flag is still 1 right after this call and falls only once the pause has passed and
  // assistant_end has returned 1.
  StopAssistantAndWait();
  EXPECT_EQ(assistant_running(), 1);
  ui.advance_clock(500);
  EXPECT_EQ(assistant_running(), 0);
  EXPECT_EQ(g_assistant_log.back(), "end");
  // The fixture does not put the clock back, so the test does.
  ui.clear_clock();
}

}  // namespace
