// The pane "Поиск файлов": a folder, a file kind and a text; the walk over
// the folder's files (module sets by their modules' texts) lists the hits,
// keeps the window answering between entries and stops at the same button;
// a column click sorts, a double click previews a file. Its form is
// template 233.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "tesmar/core/findwalk.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tesmar::qt {

class HistoryCombo;

class FindPane final : public QWidget {
 public:
  explicit FindPane(QWidget* parent);

  // The button 1015: starts a search, or asks the running one to stop.
  void start_or_stop();
  // A click on a column's header.
  void sort_by(int column);
  // A double click on a row: the file shown in the preview box.
  void preview(QTreeWidgetItem* row);

  void set_root(const std::string& folder);  // Windows-1251
  const std::string& root() const { return root_; }
  bool running() const { return running_; }
  int sort_state() const { return sort_state_; }

  QTreeWidget* list() const { return list_; }
  QPushButton* folder_button() const { return folder_; }
  QPushButton* button() const { return go_; }
  HistoryCombo* text_box() const { return text_; }
  QComboBox* kinds() const { return kinds_; }
  QCheckBox* ignore_case() const { return nocase_; }
  QPlainTextEdit* preview_box() const { return preview_; }

  // The pane asks the dock for no size of its own: the frame's layout decides.
  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }

 private:
  void add_row(const FindHit& hit);
  void idle();
  void choose_folder();

  std::string root_;
  bool running_ = false, stop_ = false;
  int sort_state_ = 0;
  bool toggle_ = false;
  QPushButton* folder_ = nullptr;
  HistoryCombo* text_ = nullptr;
  QComboBox* kinds_ = nullptr;
  QCheckBox* nocase_ = nullptr;
  QPushButton* go_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
};

// Handles every event waiting for the calling thread (long walks over folders
// keep the window answering through it); a quit request stays pending.
void PumpMessages();

}  // namespace tesmar::qt
