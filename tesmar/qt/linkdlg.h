// The linked-table dialog (template 216) and the link it makes in the
// structure editor's catalog. The source kinds and their connections are
// tesmar/core's (db_links); here are the widgets.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CADOXCatalog;
class CADOXTable;
class QLineEdit;
class QListWidget;

namespace tesmar::qt {

class CAddLinkDlg : public QDialog {
 public:
  explicit CAddLinkDlg(QWidget* parent = nullptr);

  // "Файл...": the file dialog, then TakeFile with its answer.
  void OnFile();
  // A file chosen with the dialog's type box at filter_index (1-based): the
  // kind, the path shown and the table list refilled.
  void TakeFile(const std::string& path, int filter_index);
  // OK: stays open while the name is empty.
  void accept() override;

  const std::string& source_path() const { return source_path_; }
  const std::string& source_table() const { return source_table_; }
  const std::string& link_name() const { return link_name_; }
  int kind() const { return kind_; }

  QListWidget* tables() const { return tables_; }
  QLineEdit* name_edit() const { return name_; }
  QLineEdit* path_edit() const { return path_; }

 private:
  void take_table();

  QLineEdit* path_;
  QListWidget* tables_;
  QLineEdit* name_;
  std::string source_path_, source_table_, link_name_;
  int kind_ = -1;
};

// "Добавить связанную таблицу...": runs the dialog and makes the chosen link
// in the catalog. Returns the new linked table, which the caller destroys
// with Destroy(1), or null when nothing was linked (cancelled, no file
// chosen, or the library refused the link and said why).
CADOXTable* AddLinkedTable(QWidget* parent, CADOXCatalog* catalog);

// How AddLinkedTable runs its dialog (exec); tests put their own in.
std::function<int(CAddLinkDlg&)>& link_dialog_runner();

}  // namespace tesmar::qt
