// The cutting collection editor: the tree of folders and cuttings of one
// panel type's collection on the left, the selected cutting's fields and
// picture on the right. Every change goes to the tables at once, inside the
// transaction the entry point opened (which commits on OK, else rolls back).
//
// It runs on the template hosts through plat::TmplDialog (template 6042).
// The tree's context menu (text 29351) opens on a right click of the tree;
// labels are edited in place (TVN_BEGINLABELEDIT / TVN_ENDLABELEDIT).
#pragma once

#include <cstdint>
#include <string>

#include "furniture/dialogs/collection_run_dlg.h"
#include "furniture/model/collection_records.h"
#include "furniture/model/collection_store.h"
#include "platform/ui/dlg_template.h"

// What the editors ask of services that come later. Filled by their owners at
// start-up; while a slot is empty the editors go on as each line says.
struct COLLECTION_DIALOG_SEAMS {
  // The picture-library chooser: title, library file, the name shown, the
  // kind; 1 with the chosen item's name in `name`. Empty: nothing is chosen.
  int (*choose_picture)(const char* title, const char* library, std::string& name, int kind);
};
extern COLLECTION_DIALOG_SEAMS collection_dialog_seams;

// Commands of the editor's context menu.
enum : int {
  CCM_TYPE_FIRST = 1001,  // 1001..1003: panel types 0..2
  CCM_EXPAND = 1005,
  CCM_EXPAND_LEVEL = 1006,
  CCM_COLLAPSE = 1007,
  CCM_COLLAPSE_LEVEL = 1008,
  CCM_CHECK = 1010,
  CCM_NEW_FOLDER = 1012,
  CCM_NEW_ITEM = 1013,
  CCM_DELETE = 1014,
};

class CCutCollectionMakeDlg {
 public:
  CCutCollectionLibVrt* Library = nullptr;  // opened by the entry point on the current type
  int Type = 0;                              // 0 desktops, 1 cornices, 2 wall panels
  std::string Paths[3];                      // the remembered path of each type, given and returned

  // IDOK or IDCANCEL; -1 when the template is missing.
  int DoModal();

  // What the check found: items without a title, a name, a picture.
  int CheckCounts[3] = {0, 0, 0};

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  void OnInit();
  void SetCaption();
  // The tree from the library, then the path selected (empty: the collection node).
  void BuildTree(const std::string& path);
  VRT_NODE* SelectedNode();
  void ShowSelected();
  void ShowItem();
  void ShowNoItem();
  void ShowKind(int index);
  void ReadControls();
  // 7: the shown cutting saved under the current row; 8: the row's parameter rows deleted.
  void StoreCutting(int mode);
  void DrawPicture();
  void OnLeave(int item);
  std::intptr_t OnLabelEnd(const plat::TreeLabelNotify& n);
  void OnContextMenu();
  void OnCommand(int command);
  void SwitchType(int type);
  void Delete();
  void NewNode(bool folder);
  void Check();
  void ChoosePicture();
  void OnOK();

  plat::TmplDialog* d_ = nullptr;
  CTreeItems tree_;
  std::string caption_;
  CC_ROW row_{};
  CUT_RECORD cur_;
  CUT_RECORD last_saved_;
  bool no_item_ = true;
  bool ready_ = false;
  std::string label_start_;
};
