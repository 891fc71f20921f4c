// The pane "Объекты системы" (template 242) and the picker of registered
// type libraries (template 243): a library chosen from the history, by the
// picker or as a file lists its types; a type lists its members; a member
// shows its declaration or value. The texts are tesmar/core's (typelibs).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/typelib.h"
#include "tesmar/core/typelibs.h"

class QLineEdit;
class QListWidget;
class QTextEdit;

namespace tesmar::qt {

class HistoryCombo;
class IconListBox;

class CTlbAllDlg : public QDialog {
 public:
  explicit CTlbAllDlg(QWidget* parent = nullptr);
  // OK: the checked lines, in list order, as {display text, GUID}.
  void accept() override;
  const std::vector<_NVX_TLB_SELECTED>& chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }
  QLineEdit* edit(int id) const;

 private:
  void show_selected();
  std::vector<CTypeLibraryData> libs_;
  std::vector<_NVX_TLB_SELECTED> chosen_;
  QListWidget* list_;
  QLineEdit *guid_, *major_, *minor_;
};

class CTlbSelectedDlg : public QWidget {
 public:
  explicit CTlbSelectedDlg(QWidget* parent = nullptr);
  // No size of its own: the frame's layout sizes the docked page.
  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }
  ~CTlbSelectedDlg() override;

  // The buttons "!", "..." and "x".
  void OnPickRegistered();
  void OnPickFile();
  void OnClear();
  // The combo box's choice: a registered library's display text, else a path.
  void OnOpenLibrary(const std::string& text);
  void OnTypeSelected();
  void OnMemberSelected();

  HistoryCombo* history() const { return history_; }
  IconListBox* types() const { return types_; }
  IconListBox* members() const { return members_; }
  QTextEdit* description() const { return description_; }
  // Why the last registered library did not load (not shown).
  const std::string& error_text() const { return error_; }
  const std::string& kind_name() const { return kind_name_; }

 private:
  void release();

  std::vector<CTypeLibraryData> libs_;
  plat::ComPtr<plat::ITypeLib> lib_;
  plat::ComPtr<plat::ITypeLibInfo> type_;
  HistoryCombo* history_;
  IconListBox* types_;
  IconListBox* members_;
  QTextEdit* description_;
  std::string error_, kind_name_;
};

// Fills the pane's seam of the frame (keeping the pages others give).
void InstallTypeLibPane();
// How the pane runs the picker (exec); tests put their own in.
std::function<int(CTlbAllDlg&)>& typelib_dialog_runner();

}  // namespace tesmar::qt
