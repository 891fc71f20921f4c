// The pane "Выполнение": the run page (template 144: start function,
// parameters, result and the lamp of bitmap 253) and the watch page
// (template 145: expressions and their values at the script's stop), and the
// variable dialog (template 143). Values are asked of the stopped script
// through a RunLink and arrive later, so the pages never wait for the script.
// Texts are Windows-1251.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gridkit/gridctrl.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace plat::qtui {
class CGridView;
}

namespace tesmar {
class TalkMan;
}

namespace tesmar::qt {

class ChildSheet;
class DragEdit;

// What the pages ask of the run: whether one is going, which stop the script
// is held at, and values at that stop.
class RunLink {
 public:
  using Answer = std::function<void(const std::string& value, bool failed)>;
  virtual bool running() const = 0;
  // The number of the stop the script is held at; 0 while it runs or no run.
  virtual int stop_number() const = 0;
  // Evaluates an expression at the current stop. The answer comes later on
  // this thread, and only while the script is still held at that stop; false
  // when there is no stop.
  virtual bool evaluate(const std::string& expression, Answer answer) = 0;
  // Runs "expression = value" at the current stop, answered the same way.
  virtual bool assign(const std::string& expression, const std::string& value, Answer answer) = 0;

 protected:
  ~RunLink() = default;
};

// The LED indicator: one 16-pixel cell of bitmap 253.
class CLed final : public QWidget {
 public:
  enum Colour { red = 0, green = 1, yellow = 2, blue = 3 };
  enum State { lit = 0, unlit = 1, grey = 2 };
  explicit CLed(QWidget* parent = nullptr);
  void SetLed(Colour colour, State state);
  Colour colour() const { return colour_; }
  State state() const { return state_; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap cells_;
  Colour colour_ = blue;
  State state_ = unlit;
};

class CPropRunDlg final : public QWidget {
 public:
  explicit CPropRunDlg(QWidget* parent = nullptr);

  // Empties the result, clears the message flag; the lamp blue and unlit.
  void ResetRunPage();
  // The text on one line (line breaks as blanks), the lamp red.
  void ShowRunMessage(const std::string& text);
  // Unless a message is shown: the result's text, the lamp green.
  void ShowRunResult(const std::string& text);
  // The function and parameter fields; an empty function name shows a balloon
  // for a second (the reading goes on).
  void ReadRunFunction(std::string& function, std::string& parameters);
  void SetRunFunction(const std::string& function, const std::string& parameters);

  bool message_shown() const { return message_shown_; }
  std::string result_text() const;
  CLed& lamp() const { return *lamp_; }
  DragEdit& function_field() const { return *function_; }
  DragEdit& parameter_field() const { return *parameters_; }
  // Balloons shown so far (their texts), for tests.
  int balloons() const { return balloons_; }

 private:
  DragEdit* function_ = nullptr;
  DragEdit* parameters_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  CLed* lamp_ = nullptr;
  bool message_shown_ = false;
  int balloons_ = 0;
};

// The watch page. Opening and closing it tell the project manager that it is
// there or gone.
class CPropVarDlg final : public QWidget {
 public:
  CPropVarDlg(TalkMan& manager, RunLink& run, QWidget* parent = nullptr);
  ~CPropVarDlg() override;

  void AddWatchRow(const std::string& expression);
  // While a script runs and is held at a stop, every row's value is asked
  // again: red when it differs from what the cell showed, black when not; a
  // value that does not come within the answer time reads "(нет ответа)".
  // While none runs, every value reads ">>>".
  void RefreshWatches();
  // The Delete key: the selected rows leave the page and the watch list.
  void DeleteSelectedRows();

  gridkit::CGridCtrl& grid() { return grid_; }
  plat::qtui::CGridView& view() const { return *view_; }
  // How long a value may take before the cell gives up on it.
  void set_answer_time(int ms);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Grid;
  void give_up();

  TalkMan& manager_;
  RunLink& run_;
  std::unique_ptr<Grid> grid_owner_;
  gridkit::CGridCtrl& grid_;
  plat::qtui::CGridView* view_ = nullptr;
  QTimer* answer_timer_ = nullptr;
  // Rows whose value is still asked for, by the generation of the refresh.
  int generation_ = 0;
  std::map<int, bool> waiting_;  // data row index -> waiting
};

// The sheet inside the pane: the run page, then the watch page.
class RunSheet final : public QWidget {
 public:
  RunSheet(TalkMan& manager, RunLink& run, QWidget* parent = nullptr);
  CPropRunDlg& run_page() const { return *run_page_; }
  CPropVarDlg& watch_page() const { return *watch_page_; }
  ChildSheet& sheet() const { return *sheet_; }
  // The pane asks the dock for no size of its own: the frame's layout decides.
  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }

 private:
  ChildSheet* sheet_ = nullptr;
  CPropRunDlg* run_page_ = nullptr;
  CPropVarDlg* watch_page_ = nullptr;
};

// The variable dialog: evaluates or changes one expression at the stop.
class CVariablesDlg final : public QDialog {
 public:
  CVariablesDlg(TalkMan& manager, RunLink& run, QWidget* parent = nullptr);

  // The expression handed by the opener (an editor's selection), evaluated
  // at once when not empty.
  void set_expression(const std::string& expression);
  void OnRefresh();    // 1011
  void OnAdd();        // 1001
  void OnChange();     // 1015
  bool enter_evaluates() const { return enter_flag_; }

  QLineEdit& expression_field() const { return *expression_; }
  QPlainTextEdit& value_field() const { return *value_; }
  QPushButton* button(int id) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void evaluate(const std::string& expression);

  TalkMan& manager_;
  RunLink& run_;
  QLineEdit* expression_ = nullptr;
  QPlainTextEdit* value_ = nullptr;
  std::map<int, QPushButton*> buttons_;
  bool enter_flag_ = true;
};

}  // namespace tesmar::qt
