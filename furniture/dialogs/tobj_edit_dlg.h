// The parametric object editor (template 11526): a picture of the current
// article above a tree of the parametric objects of the edited object, and
// the parameter grid of the selected node. It runs modeless in the command
// input; Apply and OK write the grid back and have the object rebuilt
// (Apply reopens the editor on the rebuilt object), Cancel keeps it.
//
// The parameter table of the node being edited lives in the engine's record
// (tobj_state->own); row i of the table is grid row i + 1. One editor at a
// time, main thread only. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/tobj/tobj_state.h"
#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_place.h"

struct ENT_HEADER;
class CTObjEditDlg;

// The grid's columns.
enum : int {
  TOBJ_COL_PROMPT = 0,
  TOBJ_COL_VALUE = 1,
  TOBJ_COL_BY_MANUAL = 2,
  TOBJ_COL_BY_ARTICLE = 3,
  TOBJ_COL_BY_SET = 4,
  TOBJ_COL_PUBLIC = 5,
  TOBJ_COL_DEFAULT = 6,
  TOBJ_COL_STD_VALUE = 7,
  TOBJ_COL_STD_BY_ARTICLE = 8,
  TOBJ_COL_STD_BY_SET = 9,
  TOBJ_COLUMNS = 10,
};

// What GetValue found in a cell.
enum : int { TOBJ_CELL_MISSING = 0, TOBJ_CELL_NUMBER = 1, TOBJ_CELL_TEXT = 2, TOBJ_CELL_EMPTY = -1 };

// The label of a parametric object (its article, else its product's name):
// 1 with the text, 4 when the object is no parametric object.
int TObjObjectLabel(ENT_HEADER* object, int kind, std::string* text);

// The merged table of one object: the article's parameter definitions with
// the values, flags and standard triples stored in the object. 1, or 0 (the
// table emptied) when the object has no stored parameters, the definitions
// cannot be read or a stored type does not fit its definition (a warning box).
int TObjReadObjectParams(ENT_HEADER* object, TObjOwnParams* out);

// The grid: the kit's grid with the editor's keys.
class CTObjEditGridCtrl : public gridkit::CGridCtrl {
 public:
  explicit CTObjEditGridCtrl(CTObjEditDlg* owner) : owner_(owner) {}
  void OnKeyDown(unsigned vk, unsigned mods) override;

 private:
  CTObjEditDlg* owner_;
};

class CTObjEditDlg {
 public:
  explicit CTObjEditDlg(ENT_HEADER* object);
  ~CTObjEditDlg();
  CTObjEditDlg(const CTObjEditDlg&) = delete;
  CTObjEditDlg& operator=(const CTObjEditDlg&) = delete;

  // The modeless window (null when the template is missing).
  plat::TmplDialog* Create();
  plat::TmplDialog* Dialog() const { return dialog_; }
  CTObjEditGridCtrl& Grid() { return grid_; }

  bool RebuildFlag() const { return rebuild_; }
  bool ApplyFlag() const { return apply_; }
  bool Modified() const { return modified_; }
  // 1 OK or Apply, 2 Cancel, 0 not answered yet.
  int Answer() const { return answer_; }
  // The status line's text ("" while it is hidden).
  std::string Status() const;
  const std::string& Title() const { return title_; }

  // --- The dialog ---
  bool FillTree(bool first);
  bool LoadNodeParams(bool reload_only);
  // Writes the selected node's grid back into its object; false refuses leaving it.
  bool LeaveNode();
  void ApplyAndClose();
  void Cancel();
  void ShowStatus(const std::string& text);
  void HideStatus();
  void FocusGrid();
  void SaveSettings();
  void ToggleOnlyLocked();
  // The selected node's object; null when none.
  ENT_HEADER* SelectedObject();

  // --- The grid ---
  void FillGrid();
  void SetValue(int row);
  int GetValue(int row, double* number, std::string* text, bool tolerant, int col);
  void SetStdValue(int row, double number, const std::string& text);
  int ApplyGridToTable(bool* changed);
  int CheckValids();
  void OnByManualChanged(int row, bool force);
  void PropagateChange();
  void UpdateConditions();
  void MarkModified();
  void OnValueEditEnded();
  void ShowExtraColumns(bool saving);
  void SaveExtraColumnWidths();
  // The kit toggled a check box of a data row (the only-locked mode toggles it here).
  void OnCheckClicked(int row, int col);
  bool OnlyLocked() const { return only_locked_; }
  bool Editing() const { return editing_; }
  int VisibleRows() const { return visible_rows_; }
  int DefaultHeight() const { return default_height_; }
  int CurrentType(int row) const;

  // The tree's nodes as the fill made them.
  struct Node {
    ENT_HEADER* object = nullptr;
    int parent = -1;  // index; -1 the top level
    std::string label;
    std::string path;  // the calculation stack without details when it was read
    bool editable = false;
    bool removed = false;
    int item = 0;  // the tree item, 0 before it is added
  };
  const std::vector<Node>& Nodes() const { return nodes_; }

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t TreeHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  friend class CTObjEditGridCtrl;
  void InitDialog();
  bool Command(int id, unsigned code);
  std::intptr_t Notify(const plat::NotifyHeader* header);
  // Grid key handling shared by the grid's override and its hook; true when used.
  bool GridKey(unsigned vk, bool ctrl, bool shift);
  void TreeMenu();
  void GridMenu();
  void PaintPicture(plat::Surface2D* surface);
  void Layout();
  void OnCommand901();
  int VisitNode(ENT_HEADER* object);
  static int VisitHook(ENT_HEADER* object, struct OMOD_WALK* walk);
  void PruneLockedLeaves(int node, bool from_child);
  void SelectNodeByPath(int node, const std::string& path);
  int NodeOfItem(int item) const;
  int NodeOfObject(const ENT_HEADER* object) const;
  void SelectRowColumns(int row);
  bool RowIsVisibleByRules(int row) const;
  bool GridNotify(const gridkit::NM_GRIDVIEW& n);
  void StoreCurrentPlace();
  std::string StackPath(bool leave_out_details) const;

  ENT_HEADER* object_;
  plat::TmplDialog* dialog_ = nullptr;
  CTObjEditGridCtrl grid_;
  DlgAnchors anchors_;
  std::vector<Node> nodes_;
  std::string title_;
  std::string status_;
  int answer_ = 0;
  bool editing_ = false, rebuild_ = false, apply_ = false, modified_ = false, cancelling_ = false;
  bool path_restored_ = false, extra_columns_ = false, first_fill_ = true, only_locked_ = false;
  int visible_rows_ = 0, default_height_ = 20;
  int vert_pos_ = 217, gorz_pos_ = 127;
  int edit_row_ = -1, edit_col_ = -1;
  int begin_kind_ = 0;
  double begin_number_ = 0;
  std::string begin_text_;
  std::vector<std::int32_t> cur_types_, std_types_;  // by table row
  // The identifiers of a list cell's items, by grid row: column 1, column 7.
  std::vector<std::vector<std::int32_t>> value_ids_, std_ids_;
  bool propagating_ = false;
  int changed_row_ = -1, changed_col_ = -1;
};

// The editor on the object: 0 cancelled with nothing rebuilt; 3 after OK
// (*new_object the rebuilt object, or null when nothing changed) and after a
// Cancel that followed an Apply (*object the object given, *new_object the
// last rebuilt one). The caller replaces *object by a non-null *new_object.
int TObjRunEditor(ENT_HEADER** object, ENT_HEADER** new_object);
// The open editor; null when none.
CTObjEditDlg* tobj_edit_dialog();
// Puts the editor into the engine's seam.
void tobj_editor_install();
