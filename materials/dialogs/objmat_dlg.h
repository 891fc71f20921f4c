// The object material dialog: the objects handed in (one material record
// each) and their parts present in a tree whose state images say how each
// part is dressed (2 its own material, 1 stored as following the object, 3
// nothing stored), and three pages for the selected object or part: the
// look, the texture placement and the render header. OK leaves the records
// for the entry function to copy back; Cancel leaves the caller's as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geom/model/o_ext.h"
#include "materials/dialogs/record_pages.h"
#include "platform/ui/dlg_template.h"

// A part's display name: with `number` the part number and ". " first; then,
// unless the part is 0 and part0 is set, the name the record's parameter
// list gives it (state bit 0x20000 with a list number other than 0), else the
// built-in name of parts 0 to 14, else the number.
std::string ObjMatPartName(const EXT_WORK& record, int number, int part0, int part);

class CSetObjMatDlg {
 public:
  enum : int { kTemplate = 3006, ID_TAB = 1044, ID_TREE = 1057, CMD_STATE = 9999 };
  enum : int { kStateFollows = 1, kStateOwn = 2, kStateNone = 3 };

  // Copies of the records; the selection is the preview's target (none: no
  // preview, Apply does nothing). With a list (an ENT_LIST walked by its
  // selection link) record r previews on its r-th object while the dialog lives.
  CSetObjMatDlg(EXT_WORK* const* records, int count, void* sel_list, int sel_count, void* sel_data);
  ~CSetObjMatDlg();
  CSetObjMatDlg(const CSetObjMatDlg&) = delete;
  CSetObjMatDlg& operator=(const CSetObjMatDlg&) = delete;

  // The end code of the modal run (1 OK, 2 Cancel, -1 without the template).
  int Run();
  // The modeless window, shown; OK posts 1 and Cancel 2 to the waiting
  // command (the wait destroys the window). Null without records or template.
  plat::TmplDialog* CreateModeless();
  // The edited records over the caller's.
  void CopyBack();
  // The views show the objects as they are again.
  void EndPreview();
  // 0 the views were not touched, 1 previewed, 2 a full redraw asked for.
  int views_changed() const { return views_changed_; }
  const EXT_WORK& record(int r) const { return *pages_.records[static_cast<std::size_t>(r)]; }

  static int PartState(const EXT_WORK& record, int part);
  static void SetPartState(EXT_WORK* record, int part, int state);

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Init(plat::TmplDialog& d);
  void FillTree();
  void Select(int node);
  void SyncStates();
  void StateClicked(int node);
  void StateChanged(std::intptr_t data);
  void Apply(int full);
  int NodeOf(int r, int part) const;
  void Preview();
  void End(int ok);

  CMatRecordPages pages_;
  std::vector<EXT_WORK*> callers_;
  void* sel_list_;
  int sel_count_;
  void* sel_data_;
  std::vector<ENT_HEADER*> preview_objects_;
  bool modeless_ = false;
  plat::TmplDialog* window_ = nullptr;
  int views_changed_ = 0;
};

// Fills the object material dialog's entry slot.
void objmat_dialog_install();
