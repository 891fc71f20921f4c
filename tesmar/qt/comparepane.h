// The comparison pane (template 256) and the description editor (template
// 259, "Настройка полей сравнения"). The descriptions, the schema load and
// the check-box tree are tesmar/core's (db_compare, checktree); here are the
// widgets. "Сравнить..." and the two database buttons have no action.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tesmar/core/checktree.h"
#include "tesmar/core/db_compare.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tesmar::qt {

class CBscFormXmlDlg : public QDialog {
 public:
  enum Mode { kNew = 0, kEdit = 1 };
  enum { kUnreadable = 100 };
  CBscFormXmlDlg(int mode, const std::string& path, QWidget* parent = nullptr);

  // The editor's result: kUnreadable at once when the description of the
  // edit mode could not be read, else what the runner gives.
  int Run();

  void OnChooseDatabase();
  void OnTreeSelChanged();
  void OnSaveDescription();

  QWidget* control(int id) const;
  QTreeWidget* tree_view() const { return view_; }
  const CXHtmlTree& tree() const { return tree_; }
  const std::vector<CBscTable>& tables() const { return description_.tables; }
  // The user's click on an item's box (as the view forwards it).
  void ClickCheck(QTreeWidgetItem* item);

 private:
  void rebuild_view();
  void sync_checks();

  int mode_;
  bool unreadable_ = false;
  CompareDescription description_;
  std::vector<CBscColumn> details_;
  CXHtmlTree tree_;
  QTreeWidget* view_;
  QLineEdit *source_, *type_, *size_, *version_;
  QPlainTextEdit *field_comment_, *comment_;
  QPushButton* choose_;
  bool syncing_ = false;
};

class CBscFormDlg : public QWidget {
 public:
  explicit CBscFormDlg(QWidget* parent = nullptr);
  // No size of its own: the frame's layout sizes the docked page.
  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }
  void OnOpenDescription();
  void OnEditDescription();
  void OnNewDescription();
  QWidget* control(int id) const;
  // The last balloon shown ("title|text"), for tests.
  const std::string& last_balloon() const { return last_balloon_; }

 private:
  std::string last_balloon_;
};

// Fills the pane's seam of the frame (keeping the pages others give).
void InstallComparePane();
// How the pane runs the editor (exec); tests put their own in.
std::function<int(CBscFormXmlDlg&)>& compare_dialog_runner();

}  // namespace tesmar::qt
