// The bases of the program's class-library dialogs on Qt: a dialog, a sheet of
// pages on a tab widget and its pages. They share the program's Enter rule
// (Enter moves to the next control of the dialog), context help, button hints
// governed by the user's settings, hiding a control while closing its gap, and
// the tracking of moves for the tip windows of their edits.
//
// Controls are found by their ctlId property (the Windows control id); a
// control's winClass and winStyle properties, else the table of template
// widgets, tell which keys it keeps.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

class QKeyEvent;
class QTabWidget;
class QPushButton;

namespace uiqt {

// Control ids the bases know.
enum : int { ID_OK = 1, ID_CANCEL = 2, ID_SHEET_HELP = 9, ID_HELP = 80, ID_APPLY = 12321 };
// The hint texts: OK, Cancel, Apply, the help line, the title of tall hints.
constexpr int TXT_BUTTON_HINTS = 16713;

// The widget of control `id` below `root` (the first in creation order); null when none.
QWidget* find_control(QWidget* root, int id);
// A control's Windows class name and style: its winClass and winStyle
// properties win over the table of template widgets; "" when neither knows it.
std::string control_class(const QWidget* w, unsigned& style, bool& style_known);

// What the three bases share.
class J7Window {
 public:
  explicit J7Window(QWidget* self, bool sheet);
  virtual ~J7Window();
  J7Window(const J7Window&) = delete;
  J7Window& operator=(const J7Window&) = delete;

  // Help: 0 topic id of the main help file, 1 of the second one, any other
  // value presses the window's Help button (id 80) when it has one.
  void SetHelp(int type, int id) { m_nHelpType = type, m_nHelpId = id; }
  // The style of a hint window made afterwards; a null title takes the default one.
  void SetHintStyle(bool tall, const char* title_cp1251);
  // A hint for control `id`; null text: the standard hint of OK, Cancel,
  // Apply and Help, "?" for other ids. Dialogs and pages add none while
  // "M.Work.bButtonHint" is off; a missing control gets none.
  void SetControlTextByType(int id, const char* text_cp1251);
  // Shows help (F1); always true, so the request never reaches the owner.
  bool OnHelpInfo();
  // The sheet that holds a page has moved, or the dialog itself has; empty.
  virtual void OnOwnerMoved(QSize delta);

  int m_nHelpType = 2;
  int m_nHelpId = 0;
  bool m_bHintCreated = false;
  bool m_bTallHint = true;
  QString m_strHintTitle;
  bool m_bChild = false;

  // The window's own key rule (Enter, Ctrl+Enter, Esc); true when the key is
  // used up. `focus` is the widget the key was sent to.
  virtual bool PreTranslateKey(QKeyEvent& key, QWidget* focus);
  // Calls of the Help button and F1 come here as the window's commands.
  virtual void OnCommand(int id);
  // A control's notification with its code (the program's own controls send
  // theirs here, such as a styled button's right click); empty.
  virtual void OnControlNotify(int id, int code, QWidget* control);
  // The focus to the next (previous) control, as Tab moves it.
  virtual void MoveFocus(bool next) = 0;

 protected:
  QWidget* self_;

 private:
  bool sheet_;
  bool hint_tall_made_ = false;  // the hint window's style, fixed when made
  QString hint_title_made_;
};

class CDialogJ7 : public QDialog, public J7Window {
 public:
  // The template numbered `template_id` from the language library (none: an
  // empty dialog the caller fills), owned by `parent`. A child dialog (one
  // embedded in another window) is made with Qt::Widget flags by the caller.
  explicit CDialogJ7(int template_id, QWidget* parent = nullptr);
  ~CDialogJ7() override;

  // The program's initialisation: sets m_bChild and starts move tracking.
  // Derived dialogs call the base first; run by DoModal or by hand.
  virtual bool OnInitDialog();
  // Runs the dialog modally on the Qt backend: the code it ended with (1 OK,
  // 2 Cancel, or done()'s). Under the headless backend -1, journalled.
  int DoModal();

  // Hints for the ids up to the terminating 0, tall or flat; returns 0.
  static int ForEachControl(CDialogJ7* dialog, int tall, ...);
  // Hides control `first` and moves the further ids (ending with 0) into its
  // place: flags 2 the full gap right, 1 half of it, 8 down, 4 half down.
  static void RememberControls(CDialogJ7* dialog, int first, int flags, ...);

  // A move to `pos` (screen); true when it differs from the last recorded one.
  bool RepositionControls(QPoint pos);

  QPoint m_ptCurrent, m_ptLast;
  QSize m_sizeMoved;
  bool m_bTrackMoves = false;

  bool PreTranslateKey(QKeyEvent& key, QWidget* focus) override;
  void OnCommand(int id) override;
  void MoveFocus(bool next) override;

 protected:
  void moveEvent(QMoveEvent* event) override;
};

class CPropertyPageJ7;

class CPropertySheetJ7 : public QDialog, public J7Window {
 public:
  // Caption by text id; `first_page` is shown first. The sheet has OK,
  // Cancel, Apply and Help (id 9; its key presses id 80) below the tabs.
  CPropertySheetJ7(int caption_id, QWidget* parent = nullptr, int first_page = 0);
  ~CPropertySheetJ7() override;

  void AddPage(CPropertyPageJ7* page);
  CPropertyPageJ7* GetActivePage() const;
  QTabWidget* tabs() const { return tabs_; }

  static int ForEachControl(CPropertySheetJ7* sheet, int tall, ...);

  virtual bool OnInitDialog();
  int DoModal();
  // A move to `pos`; true when it differs from the last recorded one.
  bool OnWindowPosChanged(QPoint pos);

  QPoint m_ptCurrent, m_ptLast;
  QSize m_sizeMoved;
  bool m_bTrackMoves = false;

  bool PreTranslateKey(QKeyEvent& key, QWidget* focus) override;
  void OnCommand(int id) override;
  void MoveFocus(bool next) override { focusNextPrevChild(next); }

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  QTabWidget* tabs_;
  int first_page_;
  bool moved_before_init_ = false;
};

class CPropertyPageJ7 : public QWidget, public J7Window {
 public:
  // The page of template `template_id` (none: empty); caption by text id, 0
  // for the template's own.
  explicit CPropertyPageJ7(int template_id, int caption_id = 0);
  ~CPropertyPageJ7() override;

  virtual bool OnInitDialog();
  void MoveFocus(bool next) override;
};

// Whether class-library dialogs can run (the Qt backend serves); when not,
// the journal says so for `what` and their runner gives -1.
bool class_dialogs_available(const char* what);
// Makes the controls of template "#<id>" inside `host`; false when the
// template is missing or unreadable.
bool load_template_into(QWidget* host, int template_id);

}  // namespace uiqt
