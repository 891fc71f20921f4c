// The database structure window ("Структура базы") and its dialogs: the
// table-name dialog, the view and procedure dialog, the field dialog (the
// property-list control of template 218) and the relations dialogs. What they
// do is tesmar/core's db_structure; here are the widgets.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "tesmar/core/db_structure.h"

class CADOXCatalog;
class CADOXTable;
class QListWidget;
class QPushButton;

namespace plat::qtui {
class CGridView;
}

namespace tesmar::qt {

class CStructBaseDlg : public QDialog {
 public:
  explicit CStructBaseDlg(QWidget* parent = nullptr, std::string connection = {});
  ~CStructBaseDlg() override;

  // "Открыть...", "Создать...", "Сжатие..." (each asks for its file first).
  void OnOpen();
  void OnCreate();
  void OnCompact();
  // Opens or creates the database of a path and shows it; false when it failed.
  bool ShowFile(const std::string& path, bool create);

  CMyTreeGrid& grid() { return *grid_; }
  plat::qtui::CGridView* view() const { return view_; }
  CADOXCatalog* catalog() const { return catalog_; }

 private:
  void start();
  void show_catalog();
  void release_catalog();

  std::string connection_;
  CADOXCatalog* catalog_ = nullptr;
  std::unique_ptr<CAdoTypes> types_;
  std::unique_ptr<CMyTreeGrid> grid_;
  plat::qtui::CGridView* view_ = nullptr;
};

// Shows the structure window modally for a connection (may be empty).
void ShowStructureWindow(QWidget* parent, const std::string& connection);

// How the window's dialogs run (exec); tests put their own in.
std::function<int(QDialog&)>& structure_dialog_runner();

// "Добавить связанную таблицу...": the linked-table dialog's entry (the new
// table, or null); AddLinkedTable unless a test puts its own in.
std::function<CADOXTable*(QWidget*, CADOXCatalog*)>& structure_link_entry();

// The field dialog (template 218) over the property-list control: true with
// the definition after OK.
bool RunFieldDialog(const CAdoTypes& types, FieldDefinition& out);

// The relations dialog (template 229) with its relation dialog (231).
class CStructRelationsDlg : public QDialog {
 public:
  CStructRelationsDlg(CADOXCatalog* catalog, const std::string& connection, QWidget* parent = nullptr);
  RelationsModel& model() { return model_; }
  QListWidget* tables() const { return tables_; }
  QListWidget* fields() const { return fields_; }
  QListWidget* related_tables() const { return related_tables_; }
  QListWidget* related_fields() const { return related_fields_; }
  QPushButton* add_button() const { return add_; }
  QPushButton* delete_button() const { return delete_; }
  void OnAdd();
  void OnDelete();

 private:
  void refill();
  void show_model();

  RelationsModel model_;
  QListWidget *tables_, *fields_, *related_tables_, *related_fields_;
  QPushButton *add_, *delete_;
  bool filling_ = false;
};

}  // namespace tesmar::qt
