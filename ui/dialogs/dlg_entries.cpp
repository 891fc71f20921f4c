/*
 * Runs the program's dialogs through the slots of dlg_entry_seams, which keeps the dialog classes
 * out of this code. An entry function packs pointers to its arguments into an EntryRun, which
 * makes the dialog object, hands over the pointers, runs it and destroys it; run_common does this
 * in one call for the plain cases. The pointers are untyped and positional, so their order is a
 * contract with the class behind the slot. Entries with a preview, a modeless window or a clean-up
 * drive EntryRun themselves. Besides the seams, the selection published by the object material
 * dialog and the assistant's flag and timer are shared state.
 */
#include "ui/dialogs/dlg_entries.h"

#include <cstring>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/app/modal.h"
#include "core/app/seams.h"
#include "core/filelib/compound.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "frame/bars/progress.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_ext.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_gl.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/files/filedlg.h"

DLG_ENTRY_SEAMS dlg_entry_seams;

namespace {

// One run of a dialog object: made from its slot (an empty slot or a failed
// make journals the class), destroyed on every way out.
class EntryRun {
 public:
  // The pointers are copied into a vector, but what they point to is not, so the caller's
  // variables must outlive the run. Callers test the object before using the arrow operator or
  // take, which dereference it unchecked.
  EntryRun(DlgClassSlot slot, const char* cls, std::initializer_list<void*> values, int variant = 0)
      : values_(values) {
    obj_ = slot ? slot(variant) : nullptr;
    if (!obj_)
      plat::headless_ui().journal(std::string(cls) + (slot ? ": the dialog could not be made" : ": no dialog class") +
                                  " -> -1");
  }
  ~EntryRun() {
    if (obj_) obj_->Destroy();
  }
  EntryRun(const EntryRun&) = delete;
  EntryRun& operator=(const EntryRun&) = delete;

  explicit operator bool() const { return obj_ != nullptr; }
  DlgEntryObject* operator->() const { return obj_; }
  void take() { obj_->TakeValues(values_.data(), static_cast<int>(values_.size())); }
  void give_back() { obj_->GiveBack(values_.data(), static_cast<int>(values_.size())); }
  // The modal run inside one section; -1 without an object.
  int run(int stop_timer) {
    if (!obj_) return DLG_END_FAILED;
    // Enter and leave must stay paired around the run, so nothing may return between them. The
    // stop_timer argument goes straight to ui_enter_modal; the two property sheets pass 0.
    ui_enter_modal(stop_timer);
    const int code = obj_->Run();
    ui_leave_modal();
    return code;
  }

 private:
  DlgEntryObject* obj_;
  std::vector<void*> values_;
};

// The common pattern: values in, the modal run, values back on OK; the end code.
int run_common(DlgClassSlot slot, const char* cls, std::initializer_list<void*> values, int stop_timer = 1,
               int variant = 0) {
  EntryRun run(slot, cls, values, variant);
  if (!run) return DLG_END_FAILED;
  run.take();
  const int code = run.run(stop_timer);
  // Values go back only on OK, so after a cancel this function leaves the caller's variables
  // alone. The object is destroyed on return, which is why entries that read flags afterwards
  // cannot use this helper.
  if (code == DLG_END_OK) run.give_back();
  return code;
}

// Cancel and DLG_END_FAILED both become 0 here, so callers that must tell them apart look at the
// raw end code first.
int ok_of(int code) { return code == DLG_END_OK ? 1 : 0; }

// Texts of 256 bytes handed to a dialog: a null text as an empty one.
struct Text256 {
  explicit Text256(const char* text) {
    // At most 255 characters are copied into an array already filled with zeros, so the text stays
    // terminated: one of 300 characters arrives as its first 255. The dialog gets a writable copy,
    // and the caller's const text is not touched.
    if (text) std::strncpy(bytes, text, sizeof bytes - 1);
  }
  char bytes[256] = {};
};

}  // namespace

namespace {

// A record of the polygon work pool, given back on every way out.
struct PoolRecord {
  // The allocation can fail, so users test work before writing through it.
  EXT_WORK* work = ext_work_alloc();
  ~PoolRecord() { ext_work_release(work); }
  PoolRecord() = default;
  PoolRecord(const PoolRecord&) = delete;
  PoolRecord& operator=(const PoolRecord&) = delete;
};

void transform_selection(void* list, int count, void* data, EXT_WORK* work, int own_undo) {
  if (dlg_entry_seams.obj_list_transform) dlg_entry_seams.obj_list_transform(list, count, data, work, own_undo);
  else plat::headless_ui().journal("obj_list_transform: not built, the selection stays as it is");
}

// The object material dialog's published selection.
void* g_published_list = nullptr;
int g_published_count = 0;

// The published selection and its highlight, taken back however the run ends.
class PublishedSelection {
 public:
  PublishedSelection(void* list, int count, void* data) : list_(list), count_(count), data_(data) {
    // The selection is published before the highlight is switched on, and the destructor switches
    // the highlight off before clearing it, so a highlight callback can still read it. There is
    // one slot only: the end clears it and does not restore an earlier selection.
    g_published_list = list, g_published_count = count;
    if (dlg_entry_seams.obj_list_highlight) dlg_entry_seams.obj_list_highlight(list_, count_, data_, 1);
  }
  ~PublishedSelection() {
    if (dlg_entry_seams.obj_list_highlight) dlg_entry_seams.obj_list_highlight(list_, count_, data_, 0);
    g_published_list = nullptr, g_published_count = 0;
  }
  PublishedSelection(const PublishedSelection&) = delete;
  PublishedSelection& operator=(const PublishedSelection&) = delete;

 private:
  void* list_;
  int count_;
  void* data_;
};

// The request's posted value dropped however a modeless wait ends.
struct PostedRequest {
  ~PostedRequest() { input_post_clear(); }
};

}  // namespace

// Edits a pool copy of the work record, so that a cancel leaves the caller's record as it was.
// With apply set, OK also transforms the selection inside an undo step.
int RunTexCalcDialog(EXT_WORK* work, void* sel_list, int sel_count, void* sel_data, int apply) {
  if (!work) return 0;
  PoolRecord copy;
  if (!copy.work) return msg_show(MSG_NO_WORK_RECORD, "", 0), 0;
  *copy.work = *work;
  EntryRun run(dlg_entry_seams.CSetTexCalcDlg, "CSetTexCalcDlg", {sel_list, &sel_count, sel_data, copy.work, &apply});
  if (!run) return 0;
  run.take();
  const int code = run.run(1);
  const bool ok = code == DLG_END_OK;
  if (ok) {
    run.give_back();
    *work = *copy.work;
    title_mark_modified(1);
  }
  // The flag is read whatever the end code, because a preview has to be either committed or taken
  // back below.
  const bool preview = run->Flag(DLG_FLAG_PREVIEW) != 0;
  if (ok && apply) {
    // Without a preview the step is begun here and the transform gets own_undo 1. With one, no new
    // step is begun, the transform gets 0, and the commit closes the step that is current.
    if (!preview) undo_begin_step(UNDO_CODE_TEXCALC);
    transform_selection(sel_list, sel_count, sel_data, work, preview ? 0 : 1);
    undo_commit_step();
  } else if (preview) {
    // Reached on a cancel, and also on OK without apply: in both cases the previewed changes are
    // dropped from the current undo step.
    undo_reset_current();
  }
  return ok ? 1 : 0;
}

// Answers null and a count of 0 outside a run of the object material dialog. The count pointer may
// be null.
void* dlg_published_selection(int* count) {
  if (count) *count = g_published_count;
  return g_published_list;
}

int RunObjMatDialog(int modeless, EXT_WORK* const* records, int count, void* sel_list, int sel_count, void* sel_data) {
  if (count <= 0 || !records) return 0;
  EntryRun run(dlg_entry_seams.CSetObjMatDlg, "CSetObjMatDlg",
               {const_cast<EXT_WORK**>(records), &count, sel_list, &sel_count, sel_data, &modeless});
  if (!run) return 0;
  run.take();
  if (!run->Flag(DLG_VALUE_RESULT)) return 0;  // the dialog refused the records
  int result = 0;
  {
    // This block ends before Store and CleanUp, so the highlight is off and the published
    // selection cleared by the time the records are stored. Nothing is published when both
    // sel_list and sel_data are null.
    std::unique_ptr<PublishedSelection> published;
    if (sel_list || sel_data) published = std::make_unique<PublishedSelection>(sel_list, sel_count, sel_data);
    if (modeless) {
      // The guard stands before the post, so the posted value is cleared even when the post is
      // refused or no window could be made; result then stays 0.
      PostedRequest posted;
      if (input_post_value(1, 2))
        if (void* window = run->CreateModeless(TMPL_OBJ_MAT)) result = dlg_wait_modeless_for(window, 1);
    } else {
      result = ok_of(run.run(1));
    }
  }
  if (result) {
    run->Store();
    title_mark_modified(1);
  }
  // The clean-up ends the dialog's preview, so the redraw shows the objects as they are.
  const bool redraw = run->Flag(DLG_FLAG_REDRAW) != 0;
  run->CleanUp();
  if (redraw) view_redraw_all(nullptr);
  return result;
}

int CheckLibrarySelection() {
  return dlg_entry_seams.CheckLibrarySelection ? (dlg_entry_seams.CheckLibrarySelection() ? 1 : 0) : 0;
}

int RunMatTableDialog() { return ok_of(run_common(dlg_entry_seams.CMatTableDlg, "CMatTableDlg", {})); }

int RunMappingDialog(const char* name, int kind, void* data) {
  Text256 name_field(name);
  EntryRun run(dlg_entry_seams.CSetMappersDlg, "CSetMappersDlg", {&kind, data, name_field.bytes});
  if (!run) return 0;
  run.take();
  if (!run->Flag(DLG_VALUE_RESULT)) return 0;  // the dialog refused kind and data
  // The section is entered by hand because Store and CleanUp must run inside it, while EntryRun's
  // own run would leave it first. On OK the answer is whatever Store returns, not a plain 1.
  ui_enter_modal(1);
  const int code = run->Run();
  const int result = code == DLG_END_OK ? run->Store() : 0;
  run->CleanUp();
  ui_leave_modal();
  return result;
}

int RunMatFindOptsDialog(int* a, int* b, int* c, int* d) {
  return ok_of(run_common(dlg_entry_seams.CRivEdedaduzoFindOptsDlg, "CRivEdedaduzoFindOptsDlg", {a, b, c, d}));
}

int RunRaySettingsDialog(void* parent, void* settings, std::int32_t* save_flag, int value,
                         int (*store_settings)(void* settings)) {
  if (save_flag) *save_flag = 0;
  const int code = run_common(dlg_entry_seams.CReySetting, "CReySetting", {parent, settings, &value});
  if (code != DLG_END_OK) return 0;
  if (save_flag && *save_flag && store_settings) store_settings(settings);
  return 1;
}

int RunExRdtDialog() { return ok_of(run_common(dlg_entry_seams.CExRDTDlg, "CExRDTDlg", {})); }

int RunLLEditExactlyDialog(double* record) {
  bool any = false;
  // The dialog opens only if at least one of the record's first four numbers is not negative
  // within geo_tolerance. With four clearly negative numbers the answer is 0 and no dialog is
  // made.
  for (int i = 0; i < 4; ++i) any |= num_sign_tol(record[i], geo_tolerance) >= 0;
  if (!any) return 0;
  return ok_of(run_common(dlg_entry_seams.CLLEditExactly, "CLLEditExactly", {record}));
}

int RunEdgingIncutDialog(void* elem_desc, void* incut) {
  return ok_of(run_common(dlg_entry_seams.CEdgingIncutDlg, "CEdgingIncutDlg", {elem_desc, incut}));
}

int RunAroundGapDialog(void* gap, int value) {
  return ok_of(run_common(dlg_entry_seams.CAroundGapDlg, "CAroundGapDlg", {gap, &value}));
}

// Answers 0 when not accepted, 1 for a plain OK, 2 when the first result flag is set and 3 for the
// second. The first flag wins if both are set, and only then is the dialog's result written to
// value, after give_back so that it is the final content.
int RunPanelPropertySheet(void* panel_data, void* object, int first_page, int* value) {
  EntryRun run(dlg_entry_seams.COrdelPanelDlg, "COrdelPanelDlg", {object, &first_page, panel_data, value});
  if (!run) return 0;
  run.take();
  if (run.run(0) != DLG_END_OK) return 0;
  run.give_back();
  if (run->Flag(DLG_FLAG_FIRST_RESULT)) {
    if (value) *value = run->Flag(DLG_VALUE_RESULT);
    return 2;
  }
  return run->Flag(DLG_FLAG_SECOND_RESULT) ? 3 : 1;
}

int RunProfilePropertySheet(void* profile_data, void* buffer) {
  return ok_of(run_common(dlg_entry_seams.COrdelProfileDlg, "COrdelProfileDlg", {profile_data, buffer}, 0));
}

int RunFurnitureOptionsDialog() { return ok_of(run_common(dlg_entry_seams.CMoptsStackedDlg, "CMoptsStackedDlg", {})); }

int RunInfoShowDialog(void* object, void* list) {
  // The value is posted before the guard exists, so a refused post returns without clearing
  // anything. The guard is declared before the run, so the dialog is destroyed first and the
  // posted value cleared after it.
  if (!input_post_value(0, 2)) return 0;
  PostedRequest posted;
  EntryRun run(dlg_entry_seams.COrdelInfoShowDlg, "COrdelInfoShowDlg", {object, list});
  if (!run) return 0;
  run.take();
  void* window = run->CreateModeless(TMPL_INFO_SHOW);
  if (!window) return 0;
  const int wait = dlg_wait_modeless(window, 1);
  // Wait codes other than REQ_POSTED go to the caller unchanged. A posted request answers 3 if the
  // dialog's flag is exactly 1, otherwise 0.
  if (wait != REQ_POSTED) return wait;
  return run->Flag(DLG_FLAG_POSTED_ANSWER) == 1 ? 3 : 0;
}

int RunDesktuneDialog(void* elem_desc) {
  EntryRun run(dlg_entry_seams.CLLDesktuneSetDlg, "CLLDesktuneSetDlg", {elem_desc});
  if (!run) return 0;
  run.take();
  const int code = run.run(1);
  // Values go back on every end except cancel, while only OK answers 1. The description can
  // therefore have changed although the answer is 0.
  if (code != DLG_END_CANCEL) run.give_back();
  return ok_of(code);
}

int RunIncutParamDialog(void* incut) {
  return ok_of(run_common(dlg_entry_seams.CLLIncutParamDlg, "CLLIncutParamDlg", {incut}));
}

int RunLongElementDialog(void* elem_desc, int value) {
  std::int32_t kind = 0, sub_kind = 0;
  // The description must begin with two 32-bit integers, kind and then sub_kind. They are copied
  // out with memcpy because the pointer is untyped; it must not be null.
  std::memcpy(&kind, elem_desc, sizeof kind);
  std::memcpy(&sub_kind, static_cast<const char*>(elem_desc) + sizeof kind, sizeof sub_kind);
  int variant;
  // The test for 7 has to come before the range 3 to 9 that contains it. Sub-kind 1 gives LL2, 7
  // gives the baluster whatever the kind, 5 gives the profile with kind 2 and the bent one
  // otherwise, and 10 shows the message and answers 0.
  if (sub_kind >= 0 && sub_kind <= 2) variant = LONG_ELEMENT_LL2;
  else if (sub_kind == 7) variant = LONG_ELEMENT_BALUSTER;
  else if (sub_kind >= 3 && sub_kind <= 9) variant = kind == 2 ? LONG_ELEMENT_PROFILE : LONG_ELEMENT_BENT;
  else {
    msg_show_number(TXT_BAD_ELEMENT_KIND, sub_kind);
    return 0;
  }
  // The baluster dialog takes the description alone; the others the value too.
  const std::initializer_list<void*> with_value{elem_desc, &value}, alone{elem_desc};
  EntryRun run(dlg_entry_seams.CLongElementDlg, "CLongElementDlg", variant == LONG_ELEMENT_BALUSTER ? alone : with_value,
               variant);
  if (!run) return 0;
  run.take();
  const int code = run.run(1);
  if (code != DLG_END_CANCEL) run.give_back();
  return ok_of(code);
}

int RunUdcTrinityDialog(int) { return ok_of(run_common(dlg_entry_seams.CUDCTrinityDlg, "CUDCTrinityDlg", {})); }

int RunPrintPreviewDialog(int) { return ok_of(run_common(dlg_entry_seams.CPrintPreviewDlg, "CPrintPreviewDlg", {})); }

int RunFindSmbdDialog(int a, int b, int c, int d, int) {
  return ok_of(run_common(dlg_entry_seams.CFindSmbdDlg, "CFindSmbdDlg", {&a, &b, &c, &d}));
}

int RunOptionsDialog(int page_filter, int start_page) {
  // A non-zero page_filter takes precedence, and start_page is used only when it is 0. The answer
  // is 0 in either case, so callers learn nothing about how the dialog ended.
  if (app_seams.options_dialog_run) app_seams.options_dialog_run(page_filter ? page_filter : start_page);
  else plat::headless_ui().journal("COptsStackedDlg: no dialog class -> -1");
  return 0;
}

// Hands on the raw end code instead of 1 or 0, so a missing dialog class shows as DLG_END_FAILED.
int RunAdmListDialog() { return run_common(dlg_entry_seams.CAdmListDlg, "CAdmListDlg", {}); }

int RunPtlHistoryDialog(char* out, void* list, int value) {
  EntryRun run(dlg_entry_seams.CPTLHistoryDlg, "CPTLHistoryDlg", {list, &value, out});
  if (!run) return 0;
  run.take();
  run.run(1);
  // The dialog's own result decides here, not the end code of the run. Values go back only when it
  // is 1; other results are returned as they are.
  const int result = run->Flag(DLG_VALUE_RESULT);
  if (result == 1) run.give_back();
  return result;
}

int RunKompasDraftDialog(const char* text, void* callback) {
  Text256 field(text);
  const int code = run_common(dlg_entry_seams.CKompasDraftDlg, "CKompasDraftDlg", {field.bytes, callback});
  if (code == DLG_END_FAILED && dlg_entry_seams.ShowReportEngineError) dlg_entry_seams.ShowReportEngineError(4);
  return ok_of(code);
}

int RunWillDialog(const char* text) {
  std::int32_t queued = 0;
  msg_pending_control(MSG_PENDING_COUNT, &queued, 0);
  int collected = 0;
  msg_collected_items(&collected);
  // With nothing queued and nothing collected there is nothing to show, and the answer is 1 as
  // after an OK, so the caller carries on.
  if (queued == 0 && collected == 0) return 1;
  Text256 field(text);
  return ok_of(run_common(dlg_entry_seams.CWillDlg, "CWillDlg", {field.bytes}));
}

int RunStackedListDialog(const char* title, void* list, const char* first, const char* second) {
  Text256 title_field(title);
  // Only the title is copied. The list and both texts go in as the caller's own pointers, so a
  // null stays null, and the dialog must not write through the two texts, which are const to the
  // caller.
  return ok_of(run_common(dlg_entry_seams.CAlterInfoDlg, "CAlterInfoDlg",
                          {title_field.bytes, list, const_cast<char*>(first), const_cast<char*>(second)}));
}

int RunGetSmbdDialog(const char* first, const char* second, char* in_out, int value) {
  Text256 a(first), b(second);
  return ok_of(run_common(dlg_entry_seams.CGetSmbdDlg, "CGetSmbdDlg", {a.bytes, b.bytes, in_out, &value}));
}

int RunColorSchemeDialog(int* scheme, const char* text) {
  Text256 field(text);
  return ok_of(run_common(dlg_entry_seams.CGetColorSchemeDlg, "CGetColorSchemeDlg", {field.bytes, scheme}));
}

// The out buffer must hold 256 bytes, since the whole field is copied on OK. It becomes an empty
// string after any other end, but stays untouched when the list cannot be had.
int RunPreparedWarePicker(char* out) {
  PREPARED_WARE_LIST list;
  if (!dlg_entry_seams.prepared_ware_list || !dlg_entry_seams.prepared_ware_list(&list)) return 0;
  Text256 path(nullptr);
  const int code = run_common(dlg_entry_seams.CPreparedWareAddDlg, "CPreparedWareAddDlg", {path.bytes});
  if (code == DLG_END_OK) {
    std::memcpy(out, path.bytes, sizeof path.bytes);
    out[sizeof path.bytes - 1] = '\0';
    return 1;
  }
  out[0] = '\0';
  return 0;
}

int RunPreparedWareDialog(char* out, int) { return RunPreparedWarePicker(out); }

int RunTviExportDialog(void* object) {
  // Only a cancel answers 0; any other end code counts as 1.
  return run_common(dlg_entry_seams.CTVIExportDlg, "CTVIExportDlg", {object}) == DLG_END_CANCEL ? 0 : 1;
}

void RunTviSelectDialog(void* object) { run_common(dlg_entry_seams.CTVISelectDlg, "CTVISelectDlg", {object}); }

namespace {

// The library an entry function closes and deletes, whichever object it is then.
struct HeldLibrary {
  // The dialog receives the address of this pointer and can put another library or null there. The
  // destructor closes and deletes only the final one, so whoever replaces it has to dispose of the
  // old object.
  CFileLibVRT* library = new CCompoundLibVrt;
  ~HeldLibrary() {
    if (!library) return;
    library->Close();
    delete library;
  }
};

// Asks for a library's name; 0 when cancelled.
int choose_library(char* path, int save) {
  const char* filter = ftype_filter_build1(0, FTYPE_COMPOUND_LIBRARY, 0);
  return file_dialog_filtered(filter, 1, path, txt_res_field(TXT_COMPOUND_TITLES, save ? 1 : 0, '~'), save);
}

}  // namespace

// Bit 8 asks for a name and opens that library, bit 4 asks and creates one, and with neither the
// file named in file_name must already exist. Bit 8 wins when both are set.
int RunCompoundWorkDialog(const char* title, char* file_name, char* data, std::int32_t* flags) {
  HeldLibrary held;
  char path[PATH_BUFFER_SIZE] = {};
  std::strncpy(path, file_name, sizeof path - 1);
  if (*flags & 8) {
    if (!choose_library(path, 0)) return 0;
    // The chosen name is copied back before the library is opened, so the caller sees it even if
    // opening fails. The copy is unbounded, so file_name needs room for any path the chooser can
    // return.
    std::strcpy(file_name, path);
    if (!held.library->Open(path, "", "*.*", '|')) return msg_show(MSG_COMPOUND_OPEN_FAILED, path, 0), 0;
  } else if (*flags & 4) {
    if (!choose_library(path, 1)) return 0;
    std::strcpy(file_name, path);
    if (!held.library->Create(path, "", "*.*", '|')) return msg_show(MSG_COMPOUND_CREATE_FAILED, path, 0), 0;
  } else if (*path && file_exists(path, 0)) {
    if (!held.library->Open(path, "", "*.*", '|')) return msg_show(MSG_COMPOUND_OPEN_FAILED, path, 0), 0;
  } else {
    return msg_show(MSG_COMPOUND_NO_FILE, path, 0), 0;
  }
  Text256 title_field(title);
  return ok_of(run_common(dlg_entry_seams.CCompoundWorkDlg, "CCompoundWorkDlg",
                          {&held.library, title_field.bytes, file_name, data, flags}));
}

int RunCompoundLibraryDialog(const char* title, char* file_name, char* data, int create) {
  // The flags live only for this call, so changes the dialog makes to them do not reach the
  // caller.
  std::int32_t flags = create ? 4 : 8;
  return RunCompoundWorkDialog(title, file_name, data, &flags);
}

namespace {

int g_assistant = 0;       // the assistant flag
int g_assistant_timer = 0;  // the pending end's timer
bool g_clear_on_end = false;

void end_assistant(void*) {
  // The timer is stopped and its number zeroed first, so that it cannot fire again and a later
  // schedule_end can start a new one.
  plat::ui().timer_stop(g_assistant_timer);
  g_assistant_timer = 0;
  const int ended = dlg_entry_seams.assistant_end ? dlg_entry_seams.assistant_end() : 1;
  // A refused end keeps the flag set. Without an assistant_end function the end counts as done.
  if (ended && g_clear_on_end) g_assistant = 0;
}

// The end after the assistant's pause; one pending end at a time.
void schedule_end(bool clear_flag) {
  // A second request while one is pending replaces only the choice of clearing the flag; the
  // running timer keeps its original time.
  g_clear_on_end = clear_flag;
  if (!g_assistant_timer) g_assistant_timer = plat::ui().timer_start(500, &end_assistant, nullptr);
  if (!g_assistant_timer) end_assistant(nullptr);  // no timer to be had: at once
}

}  // namespace

int ToggleAssistant(int stop) {
  if (stop) {
    // A stop leaves the flag set until the end has run, so the answer is normally still 1 here. It
    // is 0 if the assistant was already off, or if no timer could be had and the end succeeded at
    // once.
    if (g_assistant) schedule_end(true);
    return g_assistant;
  }
  g_assistant = !g_assistant;
  if (!g_assistant) {
    schedule_end(false);
  } else {
    if (g_assistant_timer) {  // turned on again before the pause ended: keep it
      plat::ui().timer_stop(g_assistant_timer);
      g_assistant_timer = 0;
    } else if (dlg_entry_seams.assistant_start) {
      dlg_entry_seams.assistant_start("Dovidu");
    }
  }
  return g_assistant;
}

// The assistant's end is only scheduled by this call, so assistant_end_pending can still answer 1
// on return.
void StopAssistantAndWait() {
  progress_wait_stop(1);
  ToggleAssistant(1);
}

int assistant_running() { return g_assistant; }
int assistant_end_pending() { return g_assistant_timer != 0; }
