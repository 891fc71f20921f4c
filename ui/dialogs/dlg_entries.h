// The plain entry functions through which the core and the furniture module
// run the class-library dialogs of the material, furniture, exchange and
// settings subsystems. Each function makes its dialog object from the dialog
// class's slot, hands it the caller's values, runs it inside a modal section,
// copies the values back on OK (or as its row says) and destroys it.
//
// The dialog classes live above this layer: their subsystems fill the slots
// of dlg_entry_seams from their own qt/ targets at start-up. An empty slot is
// a dialog that could not run: the journal names the class and the entry
// function answers as for end code -1 (not OK, unless its row says
// otherwise). A class that runs only under Qt answers -1 headless the same
// way. Records owned above ui/ pass opaque: an object gets the caller's
// arguments as pointers, in the row's order, and knows their types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EXT_WORK;

// The furniture module's prepared-ware list as the ware picker reads it: the
// folders' names and paths (a folder of the disk or a ZIP library, with an
// inner folder after '|'), and the current entry (-1 none).
struct PREPARED_WARE_LIST {
  std::vector<std::string> names, paths;
  int current = -1;
};

// End codes of a run: 1 OK, 2 Cancel, -1 could not run, others the dialog's own.
enum : int { DLG_END_FAILED = -1, DLG_END_OK = 1, DLG_END_CANCEL = 2 };

// What an entry function reads of a dialog besides its end code.
enum : int {
  DLG_FLAG_FIRST_RESULT = 1,   // property sheets: their first result flag
  DLG_FLAG_SECOND_RESULT = 2,  // and their second
  DLG_FLAG_SAVE = 3,           // the ray-tracing settings are to be stored
  DLG_VALUE_RESULT = 4,        // the dialog's own result value
  DLG_FLAG_PREVIEW = 5,        // the texture calculator already changed the objects
  DLG_FLAG_REDRAW = 6,         // the object material dialog wants the views redrawn
  DLG_FLAG_POSTED_ANSWER = 7,  // the information dialog: the furniture module's posted answer
};

// A dialog object an entry function runs.
class DlgEntryObject {
 public:
  // The caller's values, `count` pointers in the row's order (null for a
  // pointer argument the caller left null).
  virtual void TakeValues(void* const* values, int count) = 0;
  // Runs the dialog modally: its end code.
  virtual int Run() = 0;
  // The dialog's values written back through the same pointers.
  virtual void GiveBack(void* const* values, int count) = 0;
  // The row's store operation (mapping data); its result.
  virtual int Store() { return 1; }
  // The row's clean-up operation.
  virtual void CleanUp() {}
  // A flag or value the row reads (DLG_FLAG_…); 0 when the dialog has none.
  virtual int Flag(int which) {
    (void)which;
    return 0;
  }
  // A modeless dialog's window made from the template and shown; null when
  // it cannot be made. The entry function's wait destroys the window.
  virtual void* CreateModeless(int template_id) {
    (void)template_id;
    return nullptr;
  }
  // Ends the object (the entry function's last step).
  virtual void Destroy() = 0;

 protected:
  ~DlgEntryObject() = default;
};

// Makes a dialog object: `variant` names one of several dialogs behind one
// slot (the long element dialogs), else 0. Null when it cannot be made.
using DlgClassSlot = DlgEntryObject* (*)(int variant);

// One slot per dialog class, filled by the subsystem that builds it; empty
// until then.
struct DLG_ENTRY_SEAMS {
  // Materials and textures.
  DlgClassSlot CSetTexCalcDlg, CSetObjMatDlg, CMatTableDlg, CSetMappersDlg, CRivEdedaduzoFindOptsDlg, CReySetting;
  // Furniture.
  DlgClassSlot CExRDTDlg, CLLEditExactly, CEdgingIncutDlg, CAroundGapDlg, COrdelPanelDlg, COrdelProfileDlg,
      CMoptsStackedDlg, CLLDesktuneSetDlg, CLLIncutParamDlg, COrdelInfoShowDlg;
  // The long element dialogs by variant: 0 CLL2SetDlg, 1 CLL2ProfileSetDlg, 2 CLLBentSetDlg, 3 CLLBalusterSetDlg.
  DlgClassSlot CLongElementDlg;
  // Exchange and settings.
  DlgClassSlot CUDCTrinityDlg, CPrintPreviewDlg, CFindSmbdDlg, CAdmListDlg, CPTLHistoryDlg, CKompasDraftDlg,
      CWillDlg, CAlterInfoDlg, CGetSmbdDlg, CGetColorSchemeDlg, CTVIExportDlg, CTVISelectDlg;
  // Values: the library slot (CFileLibVRT**, the dialog may put another
  // library there), the title, the file name, the data, the flag word.
  DlgClassSlot CCompoundWorkDlg;
  // The prepared ware picker: one value, the result path (256 bytes).
  DlgClassSlot CPreparedWareAddDlg;
  // The prepared-ware list filled in: 1; 0 when the list or one of the two
  // database objects it reads through is missing. Empty: no list. The second
  // makes an entry the list's current one.
  int (*prepared_ware_list)(PREPARED_WARE_LIST* out);
  void (*prepared_ware_set_current)(int index);
  // The assistant window: starts it with its title, 1 when it runs; tells it
  // to end, 1 when it ended (it is then gone). Empty: the assistant cannot
  // start, and an end succeeds at once.
  int (*assistant_start)(const char* title);
  int (*assistant_end)();
  // Reports that a report-engine dialog could not run (kind 4); empty: the
  // journal only.
  void (*ShowReportEngineError)(int kind);
  // Services the texture calculator and the object material dialog use from
  // layers that do not have them yet. Applies the work record to every object
  // of the selection (own_undo: with its own undo records); empty: nothing
  // applied, the journal says so.
  void (*obj_list_transform)(void* list, int count, void* data, EXT_WORK* work, int own_undo);
  // Switches the selection's highlight on or off; it draws only while a
  // selection is published (dlg_published_selection). Empty: no highlight.
  int (*obj_list_highlight)(void* list, int count, void* data, int on);
  // The material organiser's CheckLibrarySelection: 1 when it holds a
  // material library object. Empty: no organiser, 0.
  int (*CheckLibrarySelection)();
};
extern DLG_ENTRY_SEAMS dlg_entry_seams;

enum : int { LONG_ELEMENT_LL2 = 0, LONG_ELEMENT_PROFILE = 1, LONG_ELEMENT_BENT = 2, LONG_ELEMENT_BALUSTER = 3 };
// Texts of the rows.
constexpr int TXT_LONG_ELEMENT_CAPTION = 29680, TXT_BAD_ELEMENT_KIND = 29668, TXT_PANEL_SHEET_CAPTION = 29685,
              TXT_PROFILE_SHEET_CAPTION = 29686;

// Materials and textures.
// The caller's work record (one of the polygon work pool, EXT_WORK) is
// copied into a free record of the pool for the dialog (none free: message
// 13004 and 0), which gets the selection, the copy and the apply flag. On OK
// the record comes back and the scene is marked modified. On OK with apply
// the selection is transformed by the record inside undo step 34 (one the
// dialog's preview opened when its preview flag is set); otherwise a preview's
// open step is reset. The pool record is given back on every way out.
int RunTexCalcDialog(EXT_WORK* work, void* sel_list, int sel_count, void* sel_data, int apply);
constexpr int UNDO_CODE_TEXCALC = 34, MSG_NO_WORK_RECORD = 13004;
// One material record per object (count of them; none or no array: 0). The
// dialog copies the records (TakeValues: the array, the count, the preview
// list, its count, the preview data, the modeless flag; then
// Flag(DLG_VALUE_RESULT) 0 refuses: 0). With a preview list or data, that
// list is published and highlighted until the function ends, however it
// ends. Modeless: the window of template 3006 waits for a posted 1 (the
// result); modal: 1 on OK. On success the store operation copies the records
// back over the caller's and the scene is marked modified; the clean-up
// runs, then the views are redrawn when the dialog asks.
int RunObjMatDialog(int modeless, EXT_WORK* const* records, int count, void* sel_list, int sel_count, void* sel_data);
constexpr int TMPL_OBJ_MAT = 3006;
// The selection the object material dialog publishes while it runs; null
// (count 0) otherwise.
void* dlg_published_selection(int* count);
// The material organiser holds a material library object: 1, else 0.
int CheckLibrarySelection();
int RunMatTableDialog();
// The dialog loads kind and data first (TakeValues, then Flag(DLG_VALUE_RESULT)
// 0 refuses: 0, nothing shown); the name (at most 255 characters) goes in; on
// OK the store operation's result, else 0; the clean-up runs in both cases.
// The mapper dialog takes kind as the number of mapping sets and data as the
// array of that many MAPSET pointers.
int RunMappingDialog(const char* name, int kind, void* data);
int RunMatFindOptsDialog(int* a, int* b, int* c, int* d);
// The record's save flag (the int at save_flag) is cleared before the run; on
// OK the record comes back and, with the save flag set again, store_settings
// runs with it (null: nothing stored).
int RunRaySettingsDialog(void* parent, void* settings, std::int32_t* save_flag, int value,
                         int (*store_settings)(void* settings));

// Furniture.
int RunExRdtDialog();
// 0 without a dialog when all four leading doubles are below minus the length
// tolerance; else the record goes in and comes back on OK.
int RunLLEditExactlyDialog(double* record);
int RunEdgingIncutDialog(void* elem_desc, void* incut);
int RunAroundGapDialog(void* gap, int value);
// Modal section 0; 0 on Cancel; on OK 2 with the first result flag (the
// sheet's value written through value when given), 3 with the second, else 1.
int RunPanelPropertySheet(void* panel_data, void* object, int first_page, int* value);
int RunProfilePropertySheet(void* profile_data, void* buffer);
int RunFurnitureOptionsDialog();
// A value must be posted to the running command (else 0, nothing shown). The
// dialog takes the object and the list (its tree is filled from them when
// its window is made from template 6074; no window: 0) and the wait runs: a
// posted integer gives 3 when the furniture module's posted answer is 1,
// else 0; any other wait result as it is.
int RunInfoShowDialog(void* object, void* list);
constexpr int TMPL_INFO_SHOW = 6074;
// The element description comes back on any end but Cancel.
int RunDesktuneDialog(void* elem_desc);
int RunIncutParamDialog(void* incut);
// By the element's sub-kind (the int32 after the kind at the start of the
// description): 0..2 CLL2SetDlg, 3..6, 8, 9 the profile dialog for kind 2 else
// the bent one, 7 the baluster dialog; others: message 29668 and 0.
int RunLongElementDialog(void* elem_desc, int value);

// Exchange and settings.
int RunUdcTrinityDialog(int unused);
int RunPrintPreviewDialog(int unused);
int RunFindSmbdDialog(int a, int b, int c, int d, int unused);
// Through the options dialog's seam (core/app/seams.h): the start page (the
// filtered page when a filter is given); 0 always.
int RunOptionsDialog(int page_filter, int start_page);
// The end code unchanged.
int RunAdmListDialog();
// The dialog's own result value; at 1 the chosen text is copied into out (256 bytes).
int RunPtlHistoryDialog(char* out, void* list, int value);
int RunKompasDraftDialog(const char* text, void* callback);
// 1 at once, nothing shown, when no message is pending or collected; else the
// dialog with the text as its title.
int RunWillDialog(const char* text);
int RunStackedListDialog(const char* title, void* list, const char* first, const char* second);
// The in-out text (256 bytes) comes back on OK.
int RunGetSmbdDialog(const char* first, const char* second, char* in_out, int value);
int RunColorSchemeDialog(int* scheme, const char* text);
// Compound file libraries: flag 8 asks the user for a library to open (the
// open dialog titled field 0 of text 5409, files of kind 49), flag 4 for one to
// create (the save dialog, field 1); neither opens the named file. Failures
// are reported with the name (13008 open, 5760 create, 13007 no such file)
// and give 0. With the library open the dialog runs; on OK the file name (260
// bytes), data (260 bytes) and flags come back. The library the dialog holds
// at the end is closed and deleted on every way out.
int RunCompoundWorkDialog(const char* title, char* file_name, char* data, std::int32_t* flags);
// The same with flag word 4 to create, else 8.
int RunCompoundLibraryDialog(const char* title, char* file_name, char* data, int create);
constexpr int TXT_COMPOUND_TITLES = 5409, MSG_COMPOUND_OPEN_FAILED = 13008, MSG_COMPOUND_CREATE_FAILED = 5760,
              MSG_COMPOUND_NO_FILE = 13007, FTYPE_COMPOUND_LIBRARY = 49;
// The assistant: with stop set, a running assistant is ended 500 ms later (a
// timer, never a wait) and its flag cleared when that succeeds; the flag is
// returned as it stands. Otherwise the flag flips: on starts the assistant
// titled "Dovidu", off ends it as above. The flag after the call.
int ToggleAssistant(int stop);
// Stops the wait indicator, then ToggleAssistant (1); when the program ends.
void StopAssistantAndWait();
// Whether the assistant runs, and whether an end is waiting for its pause.
int assistant_running();
int assistant_end_pending();
// The prepared ware picker when the prepared-ware list is there (else 0,
// nothing shown, out unchanged): on OK out (256 bytes) receives the chosen
// ware's path and the result is 1; otherwise out becomes empty, 0.
int RunPreparedWarePicker(char* out);
// The same (the second value unused).
int RunPreparedWareDialog(char* out, int unused);
// 1 unless the dialog ended with Cancel (a failed run counts as done).
int RunTviExportDialog(void* object);
void RunTviSelectDialog(void* object);
