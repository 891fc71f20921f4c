// The layers dialog (template 4000) and the layer list (template 4001).
//
// The dialog shows the scene's layer table in a grid, one row a layer, and
// edits a copy of it: names, on and lock states, colour, line type, scale,
// width, the by-layer flags, deletion marks, added layers, the current
// layer, layer files. The table is written only after every check of OK has
// passed. Rows may be sorted by a header click, so each row finds its layer
// through the number in column 0.
//
// The list opens at the mouse for picking one layer; in mode 1 it also
// switches layers on and off and locks them. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/model/scene_state.h"
#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"
#include "scene/layers/layers.h"

// Columns of the layers grid.
enum : int {
  LAYERS_COL_NUM, LAYERS_COL_NAME, LAYERS_COL_ON, LAYERS_COL_LOCK, LAYERS_COL_COLOUR, LAYERS_COL_LINE,
  LAYERS_COL_SCALE, LAYERS_COL_THICK, LAYERS_COL_DEL, LAYERS_COL_USED, LAYERS_COLUMNS
};

class Layers_dlg {
 public:
  // attributes: the current drawing attributes the dialog works on a copy of.
  explicit Layers_dlg(const ENT_DEFAULTS& attributes);
  // IDOK, IDCANCEL, or -1 without the template.
  int DoModal();

  gridkit::CGridCtrl& Grid() { return grid_; }
  const std::vector<LAYER_RECORD>& Layers() const { return layers_; }
  const ENT_DEFAULTS& Attributes() const { return attributes_; }
  // OK changed the table, the current layer or the layer count.
  int Changed() const { return changed_; }

  // The steps, as the controls call them.
  void Open(plat::TmplDialog& d);
  void CellClicked(plat::TmplDialog& d, int row, int col);
  void SelectionChanged(plat::TmplDialog& d);
  void MakeCurrent(plat::TmplDialog& d, int row);
  void NameEditBegins(int row);
  void NameEdited(plat::TmplDialog& d, int row);
  void AddLayer(plat::TmplDialog& d);
  void GroupState(plat::TmplDialog& d, int id);
  void GroupColour(plat::TmplDialog& d);
  void GroupLineType(plat::TmplDialog& d);
  void GroupNumber(plat::TmplDialog& d, int id);
  void ByLayerBox(plat::TmplDialog& d, int id);
  void SaveFile();
  void LoadFile(plat::TmplDialog& d);
  // False (the dialog stays) after a refusal; the table written otherwise.
  bool Ok(plat::TmplDialog& d);

  // The layer of a row (column 0's number - 1), -1 for none; the row of a layer, -1.
  int LayerOfRow(int row) const;
  int RowOfLayer(int layer) const;

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  void Build();
  void FillRow(int row, int layer);
  void ShowOn(int row, const LAYER_RECORD& r);
  void ShowLock(int row, const LAYER_RECORD& r);
  void ShowColour(int row, const LAYER_RECORD& r);
  void ShowLineType(int row, const LAYER_RECORD& r);
  void ShowByLayer(plat::TmplDialog& d, const LAYER_RECORD& r);
  // Rows 1.. of the selection (empty when it holds no data row).
  std::vector<int> SelectedRows() const;
  void EnableGroup(plat::TmplDialog& d, bool on);
  void Refuse(plat::TmplDialog& d, int text);
  void Paint(plat::TmplDialog& d, plat::Surface2D& surface);

  gridkit::CGridCtrl grid_;
  ENT_DEFAULTS attributes_;
  int changed_ = 0;
  int opened_layer_ = 0, opened_count_ = 0;
  std::string current_name_, edit_old_name_;
  bool edit_was_current_ = false;
  std::vector<LAYER_RECORD> layers_;
  std::uint8_t group_colour_ = 0;
  std::int16_t group_line_type_ = 0;
  double group_scale_ = 1.0;
  bool several_ = false;
  bool built_ = false;
};

// Runs the dialog on the current drawing attributes: 0 when cancelled (the
// changed flag 0), else 1; then attributes that differ are recorded (undo
// kind 14) and taken. *changed, when given, is written in both cases.
int layers_dialog_run(int* changed);
// Refreshes every layer's in-use flag, then runs the dialog.
int layer_flags_refresh(int* changed);

// Where a box of w x h opened at (x, y) lies on a screen of screen_w x
// screen_h: moved left to end 30 pixels inside the right edge, up to end on
// the bottom edge, never off the left or top.
void layer_list_place(int* x, int* y, int w, int h, int screen_w, int screen_h);

class CListMiddleDlg {
 public:
  enum : int { ModePick = 0, ModeEdit = 1 };
  // The layer index 255 stands for the choice by parts.
  CListMiddleDlg(std::int16_t selected, int mode, int by_parts);
  int DoModal();

  gridkit::CGridCtrl& Grid() { return grid_; }
  std::int16_t Selected() const { return selected_; }
  // 0 nothing changed, 1 the selection or a lock changed, 2 an on/off state changed.
  int Result() const { return result_; }

  void Open(plat::TmplDialog& d);
  void CellClicked(plat::TmplDialog& d, int row, int col);
  bool Ok(plat::TmplDialog& d);

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  bool IsLayerRow(int row) const { return row >= 1 && row <= static_cast<int>(layers_.size()); }
  void ShowStates(int row);

  std::int16_t selected_;
  int mode_;
  std::int16_t opened_selection_;
  int result_ = 0;
  int by_parts_;
  std::vector<LAYER_RECORD> layers_;  // those not marked deleted
  std::vector<int> indices_;          // their table indices
  std::string mark_name_;
  gridkit::CGridCtrl grid_;
};

// Runs the list with the current layer marked: 1 with the selection written
// back, 0 when cancelled; *result is written in both cases.
int layer_list_pick_run(std::int16_t* selected, int mode, int* result, int by_parts);
// The same with the mouse capture released around it (and set again): mode 1
// when pick_only is 0, else mode 0. A confirmed change marks the scene modified.
int layer_pick_with_capture(std::int16_t* selected, int pick_only, int* result, int by_parts);
