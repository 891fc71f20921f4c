// The workbench's main window: menus, three toolbars, a status bar and six
// docking panes around the editors' MDI area. The bar layout is kept in the
// registry under HKEY_CURRENT_USER\Software\Tesmar\Tesmar. Every command
// handler catches what it throws and shows it in one box captioned "Tesmar".
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tesmar/core/docs.h"
#include "tesmar/core/project.h"
#include "tesmar/core/settings.h"
#include "tesmar/qt/docmanager.h"
#include "tesmar/qt/guarded.h"
#include "tesmar/qt/menus.h"
#include "tesmar/qt/profile.h"

class QAction;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QLabel;
class QSplitter;
class QsciPrinter;

namespace tesmar::qt {

class RunSheet;
class ScriptEditor;
class ScriptSecondView;

// Command ids.
enum Command : int {
  kCmdNew = 57600,
  kCmdOpen = 57601,
  kCmdClose = 57602,
  kCmdSave = 57603,
  kCmdPrintSetup = 57606,
  kCmdPrint = 57607,
  kCmdPrintDirect = 57608,
  kCmdPrintPreview = 57609,
  kCmdRecentFirst = 57616,
  kCmdExit = 57665,
  kCmdAbout = 57664,
  kCmdUndo = 57643,
  kCmdRedo = 57644,
  kCmdCut = 57635,
  kCmdCopy = 57634,
  kCmdPaste = 57637,
  kCmdDelete = 32776,
  kCmdSelectAll = 57642,
  kCmdFind = 57636,
  kCmdFindNext = 57640,
  kCmdFindPrevious = 32812,
  kCmdReplace = 57641,
  kCmdCommentOut = 32777,
  kCmdReadOnly = 32780,
  kCmdBookmark = 37223,
  kCmdNextBookmark = 37224,
  kCmdPreviousBookmark = 37225,
  kCmdClearBookmarks = 37226,
  kCmdBreakpoint = 37500,
  kCmdBreakpointList = 32820,
  kCmdRun = 32806,
  kCmdContinue = 32818,
  kCmdStopRun = 32815,
  kCmdStepInto = 32821,
  kCmdStepOver = 32822,
  kCmdVariables = 32823,
  kCmdRunRefresh = 32807,
  kCmdNewItem = 32825,
  kCmdPreferences = 32828,
  kCmdCascade = 57650,
  kCmdTile = 57651,
  kCmdSplit = 57653,
  kBarToolbar = 59392,
  kBarStatus = 59393,
  kBarMenu = 32771,
  kBarFind = 132,
  kBarDebugger = 141,
  kPaneProject = 32778,
  kPaneSql = 32810,
  kPaneCompare = 147,
  kPaneFindFiles = 32873,
  kPaneObjects = 32878,
  kPaneRun = 32824,
};

class MainFrame final : public QMainWindow, public DocumentHost {
 public:
  explicit MainFrame(const LookSettings& look);
  ~MainFrame() override;

  // Restores the saved layout, or lays the bars out as at the first start.
  void restore_layout();
  // Saves the layout (placement and bars) to the registry.
  void save_layout();
  // The first start's layout: bars at the top, panes at the left, the run
  // pane below them, the system objects pane hidden.
  void default_layout();

  // A command as a menu pick or a key would run it; false when it is
  // disabled or unknown.
  bool run_command(int id);
  bool command_enabled(int id);
  bool command_checked(int id);
  // The menus' and bars' enabled and checked states read again (after a run
  // changed what is allowed).
  void update_states();
  // The command a key chord stands for (key table 136); 0 none.
  int command_of_key(const plat::KeyChord& key) const;

  // Opens a file as the shell would: its kind by the extension; a ".mdb" or
  // ".vtp" goes to the project manager, a ".mdb" without modules to the SQL
  // pane as a database. False when nothing opened.
  bool open_file(const std::string& path);

  // The open documents, their editors, the active one.
  ScriptEditor* active_editor() const;
  ScriptDocument* active_document() const;
  int document_count() const { return static_cast<int>(windows_.size()); }
  // A document's text made read-only or writable, in every view of it.
  void set_read_only(ScriptDocument& doc, bool on);
  // Whether a document still has its window here.
  bool has_document(const ScriptDocument* doc) const;
  // Views of the active document: rows × columns of its window; 0 none.
  int view_count() const;
  // Splits the active document's window into rows and columns of views of the
  // one text (at most 2 × 2; 1 × 1 is unsplit). False without a document.
  bool split_active(int rows, int columns);
  // The view at a row and column of the active window; null when there is none.
  QWidget* view_at(int row, int column) const;
  // The menu the menu bar shows: 128 without a document, else the active
  // document's: 129 project module, 130 module of a set, 131 VBScript, 164 JScript.
  int menu_number() const;
  QDockWidget* pane(int id) const;
  // The pages of the run pane; null when the pane has none.
  RunSheet* run_sheet() const;
  QToolBar* toolbar(int id) const;
  QMdiArea* mdi() const { return mdi_; }
  TalkMan& talk_man() { return *talk_man_; }
  DocManager& doc_manager() { return doc_manager_; }
  const std::vector<std::string>& recent_files() const { return recent_; }
  // Prints the active editor's text: to PDF when ORDEL_PRINT_PDF names a file,
  // else on the default printer, after its dialog unless direct; with neither a
  // box says no printer is installed. False when nothing was printed.
  bool print_active(bool direct = false);
  // Shows the active editor's pages in the print preview window, from which
  // they can be printed. False when no editor is active.
  bool print_preview();
  // The page setup of the editors' printer, kept while the program runs.
  void print_setup();
  QsciPrinter& printer();
  // The About command, which the application owns.
  std::function<void()> on_about;

  // Where the open dialog's file and command go: the frame's own file dialog.
  // DocumentHost
  void create_frame(ScriptDocument& doc) override;
  void bring_to_top(ScriptDocument& doc) override;
  void mark_line(ScriptDocument& doc, int line, std::uint32_t flag) override;
  void clear_marks(ScriptDocument& doc, std::uint32_t flag) override;
  void close(ScriptDocument& doc) override;
  using QMainWindow::close;
  void set_run_function(const std::string& function, const std::string& parameters) override;
  bool show_in_project_pane(int kind, const std::string& path) override;
  void add_recent_file(const std::string& path) override;
  void watch_row_added(const std::string& text) override;
  void watches_refresh() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A window's own close box closes its document as File > Close does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct DocWindow {
    std::unique_ptr<ScriptDocument> owned;  // file documents; module documents belong to the project manager
    ScriptDocument* doc = nullptr;
    QMdiSubWindow* sub = nullptr;
    ScriptEditor* editor = nullptr;
    QSplitter* split = nullptr;             // the window's client: its rows, one above the other
    QSplitter* rows[2] = {nullptr, nullptr};  // a row's views side by side
    QWidget* views[2][2] = {};              // [0][0] is the editor, the others second views
  };

  void split_window(DocWindow& w, int rows, int columns);

  void build_actions();
  void build_menu_bar();
  void build_bars();
  QMenu* build_menu(const MenuNode& popup);
  void show_popup(const QPoint& at);
  // A command's work, in its group: the file menu's, the bars', panes' and
  // windows', the editor's (edits, bookmarks, search). True when the group
  // has the command.
  void dispatch(int id);
  bool file_command(int id);
  void new_item();
  void preferences();
  bool window_command(int id);
  void editor_command(ScriptEditor& ed, int id);
  void bookmark_or_find_command(ScriptEditor& ed, int id);
  // A database that is no module set: the SQL pane's.
  bool open_database(const std::string& path);
  bool save_document(DocWindow& w);
  bool ask_save(DocWindow& w);
  // Closes the window after the save question when its document goes with it.
  void close_window(DocWindow& w);
  void find_dialog(bool replace);
  void bookmark_step(int direction);
  void load_recent();
  void store_recent();
  DocWindow* window_of(const ScriptDocument& doc);
  DocWindow* active_window() const;
  // `gone`: the document is destroyed with its window.
  void remove_window(QMdiSubWindow* sub, bool gone);

  LookSettings look_;
  QMdiArea* mdi_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<int, QDockWidget*> panes_;
  std::map<int, QToolBar*> toolbars_;
  std::vector<QLabel*> status_panes_;
  std::vector<std::unique_ptr<DocWindow>> windows_;
  std::unique_ptr<TalkMan> talk_man_;
  DocManager doc_manager_;
  std::vector<std::string> recent_;
  int menu_shown_ = 0;
  std::unique_ptr<QsciPrinter> printer_;
  std::vector<AccelEntry> keys_;
  QString find_what_;
  bool find_case_ = false, find_word_ = false;
};

}  // namespace tesmar::qt
