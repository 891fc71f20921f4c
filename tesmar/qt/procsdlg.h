// The procedures dialog (template 236 "Процедуры"): the database's stored
// procedures, the selected one's parameters and text, typed values, a run and
// its rows. The logic is tesmar/core's db_procs; the pane's connection is
// used, never closed.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/gridkit/gridctrl.h"
#include "tesmar/core/db_procs.h"

class CADODataBase;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tesmar::qt {

class CProceduresDlg : public QDialog {
 public:
  explicit CProceduresDlg(CADODataBase* db, QWidget* parent = nullptr);
  ~CProceduresDlg() override;

  void OnSelectProcedure();
  void OnAdd();
  void OnRemove();
  void OnRun();

  bool schema() const { return lists_.schema; }
  const std::vector<_NVX_PROCEDURE_IN_PAR>& parameters() const { return selected_; }
  QListWidget* procedures() const { return list_; }
  gridkit::CGridCtrl& parameter_grid() { return params_grid_; }
  gridkit::CGridCtrl& result_grid() { return result_grid_; }
  QLineEdit* name_edit() const { return name_; }
  QComboBox* type_box() const { return types_; }
  QPushButton* add_button() const { return add_; }
  QPushButton* remove_button() const { return remove_; }
  QPlainTextEdit* text_edit() const { return text_; }

 private:
  CADODataBase* db_;
  ProcedureLists lists_;
  std::vector<_NVX_PROCEDURE_IN_PAR> selected_;
  gridkit::CGridCtrl params_grid_, result_grid_;
  QWidget* params_view_ = nullptr;  // show the grids; deleted before them
  QWidget* result_view_ = nullptr;
  QListWidget* list_;
  QLineEdit* name_;
  QComboBox* types_;
  QPushButton *add_, *remove_;
  QPlainTextEdit* text_;
};

}  // namespace tesmar::qt
