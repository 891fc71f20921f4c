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
#include <functional>
#include <string>
#include <vector>

#include "fieldpad/fieldpad_host.h"
#include "furniture/dialogs/collection_run_dlg.h"
#include "furniture/model/collection_records.h"
#include "furniture/model/collection_store.h"
#include "furniture/props/prop_table.h"
#include "platform/ui/dlg_template.h"

// What the editors ask of services that come later. Filled by their owners at
// start-up; while a slot is empty the editors go on as each line says.
struct COLLECTION_DIALOG_SEAMS {
  // The picture-library chooser: title, library file, the name shown, the
  // kind; 1 with the chosen item's name in `name`. Empty: nothing is chosen.
  int (*choose_picture)(const char* title, const char* library, std::string& name, int kind);
};
extern COLLECTION_DIALOG_SEAMS collection_dialog_seams;

// What the two editors share (the template ids are theirs alike: tree 701,
// picture name 108, picture frame 475, progress bar 361).
// The tree from the library, then the item of the path selected (the top item when a part is missing).
void CollectionBuildTree(plat::TmplDialog& d, CTreeItems& tree, CCutCollectionLibVrt* library, const std::string& path);
// A label edit ended: the name repaired (blanks, separators, length) with one
// warning box, then the node renamed; answers the notification.
std::intptr_t CollectionLabelEnd(plat::TmplDialog& d, CCutCollectionLibVrt* library, const plat::TreeLabelNotify& n,
                                 const std::string& label_start);
// The tree's notifications, answered alike by both editors: the shown node
// left (saved) before the selection moves, the new one shown, the library's
// root never renamed, a rename repaired by CollectionLabelEnd.
std::intptr_t CollectionTreeNotify(plat::TmplDialog& d, int tree, const plat::NotifyHeader& h,
                                   CCutCollectionLibVrt* library, std::string& label_start,
                                   const std::function<void(int)>& leave, const std::function<void()>& show);
// The parameter rows of every item below the folder.
void CollectionDropRowsBelow(CCutCollectionLibVrt& library, int text_id, VRT_NODE* folder);
// Every item in and below the node checked with the progress bar moving; the
// counts of flags 1, 2 and 4, and the first item with any flag.
VRT_NODE* CollectionCheckBelow(plat::TmplDialog& d, CCutCollectionLibVrt& library, VRT_NODE* node,
                               int (*check)(std::int32_t who, std::int32_t id), int counts[3]);
// The tree's context menu of the text's fields (field i: command 1001 + i; "-": a separator).
void CollectionPopupMenu(plat::TmplDialog& d, int text_id, const std::vector<int>& greyed,
                         const std::vector<int>& checked, const std::function<void(int)>& run);
// The picture frame cleared and, for an item, its picture drawn.
void CollectionDrawFrame(plat::TmplDialog& d, plat::Surface2D* surface, bool item);
// The module's styled-captions option (numeric defaults group 7, key 3, code
// 1): on, the editors show their hint line 487 on palette colour 215, the
// frame 301 loses its caption and the field labels 476..479 stand on palette
// colour 222; off, the hint is hidden. Init at the start, paint at each paint.
bool CollectionStyled();
void CollectionStyleInit(plat::TmplDialog& d);
void CollectionStylePaint(plat::TmplDialog& d, plat::Surface2D* surface);
// The editors' anchors: the tree grows downwards, the bar and the buttons follow the bottom.
const std::vector<DLG_ANCHOR>& CollectionEditorAnchors();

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
  CCollectionPlace place_;
  std::string caption_;
  CC_ROW row_{};
  CUT_RECORD cur_;
  CUT_RECORD last_saved_;
  bool no_item_ = true;
  bool ready_ = false;
  std::string label_start_;
};

// Commands of the incut editor's context menu (text 29362).
enum : int {
  ICM_EXPAND = 1001,
  ICM_EXPAND_LEVEL = 1002,
  ICM_COLLAPSE = 1003,
  ICM_COLLAPSE_LEVEL = 1004,
  ICM_CHECK = 1006,
  ICM_NEW_FOLDER = 1008,
  ICM_NEW_ITEM = 1009,
  ICM_DELETE = 1010,
};

// The incut collection editor (template 6045): the cutting editor's twin with
// one collection; the selected incut's title and picture in edits, its kind,
// shape, parameters and switches in the property list 999, whose rows are
// rebuilt when an item is shown or another shape is chosen.
class CIncutCollectionMakeDlg final : private fieldpad::IFieldpadEvents {
 public:
  CCutCollectionLibVrt* Library = nullptr;  // opened by the entry point
  std::string Path;                          // the remembered path, given and returned

  // IDOK or IDCANCEL; -1 when the template is missing or the property list cannot be made.
  int DoModal();

  int CheckCounts[3] = {0, 0, 0};  // without a title, -, without a picture

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  void PropertyChanged(const std::string& category, const std::string& name, const plat::Variant& value) override;
  void ButtonClicked(const std::string&, const std::string&, short, plat::Variant&) override {}
  void OnInit();
  VRT_NODE* SelectedNode();
  void ShowSelected();
  void ShowItem();
  void ShowNoItem();
  // The property list's rows for the current kind, shape and record.
  void RebuildRows();
  void ReadControls();
  // 7: the shown incut saved under the current row; 8: the row's parameter rows deleted.
  void StoreIncut(int mode);
  void DrawPicture();
  void OnLeave(int item);
  void OnContextMenu();
  void OnCommand(int command);
  void Delete();
  void NewNode(bool folder);
  void Check();
  void ChoosePicture();
  void OnOK();
  void OnEnd();

  plat::TmplDialog* d_ = nullptr;
  fieldpad::CFieldpad pad_;
  CTreeItems tree_;
  CCollectionPlace place_;
  CC_ROW row_{};
  INCUT_RECORD cur_;
  INCUT_RECORD last_saved_;
  int KindSel = 0;
  int ShapeSel = 0;
  std::string shape_names_;  // the shape row's choices, '~' between
  std::vector<PROP_ROW> rows_;
  bool no_item_ = true;
  bool ready_ = false;
  std::string label_start_;
};
