/*
 * Implements the workbench's main window: menus, toolbars, docked panes, document windows,
 * printing and the saved layout. Commands share one table of actions, actions_, and pass through
 * run_command, which asks command_enabled, dispatches to the file, window, run or editor handlers
 * and then refreshes the states. Open documents are entries of windows_, each tying a document to
 * its sub-window, editor and split views; an entry with owned set holds a script file of the
 * frame's own, while module documents belong to the project manager talk_man_. Features
 * implemented elsewhere are reached through frame_seams(), whose functions may be unset.
 */
#include "tesmar/qt/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QSplitter>
#include <QStatusBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <Qsci/qsciprinter.h>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/embedded_res.h"
#include "platform/ui/keys.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/rows.h"
#include "tesmar/core/services.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/runpages.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/style.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

using plat::qtui::qstr;

namespace {

// Toolbars: resource id, object name's item of text 141, buttons (0 a separator).
struct BarDef {
  int id;
  int name_item;
  std::vector<int> buttons;
};
const BarDef kBars[] = {
    {128, 0, {57601, 32825, 57603, 0, 57607, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 57664}},
    {132, 1, {57636, 57640, 32812, 0, 37223, 37224, 37225, 37226}},
    {141, 2, {32806, 0, 37500, 32818, 32815, 32821, 32822, 32823}},
};

// Panes in creation order: id, item of text 141 (-1: "BSC").
const std::pair<int, int> kPanes[] = {{kPaneProject, 3},   {kPaneSql, 4},     {kPaneCompare, -1},
                                      {kPaneFindFiles, 5}, {kPaneObjects, 6}, {kPaneRun, 7}};

// The first entry is special: build_bars uses its text only to measure a width.
const int kStatusPanes[] = {37903, 59140, 59137, 59138, 59139};

constexpr int kRecentCount = 16;
const char* const kRecentKey = "Software\\Tesmar\\Tesmar\\Recent File List";

// The run and debug commands go to the seams.
bool is_run_command(int id) {
  return id == 32806 || id == 32818 || id == 32815 || id == 32821 || id == 32822 || id == 32823;
}

// The picture of a toolbar's button: the bar's strip (a PNG resource named by
// the bar's id) holds one 16-pixel picture per button, separators skipped.
constexpr int kPictureSize = 16;

// The smallest a view of a split window gets, either way.
constexpr int kMinViewSize = 30;

// A missing picture gives a null pixmap of width 0, so no icons are cut from it and the buttons
// show text instead.
QPixmap bar_strip(int bar) {
  std::string_view png;
  QPixmap strip;
  if (plat::program_resources().picture(std::to_string(bar), png))
    strip.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG");
  return strip;
}

// A key without a Qt counterpart gives an empty sequence, modifiers or not, so no shortcut made of
// modifiers alone can arise.
QKeySequence sequence_of(const plat::KeyChord& key) {
  int combo = plat::qt_key_of_vk(key.vk);
  if (combo == 0) return {};
  if (key.ctrl) combo |= Qt::ControlModifier;
  if (key.alt) combo |= Qt::AltModifier;
  if (key.shift) combo |= Qt::ShiftModifier;
  return QKeySequence(combo);
}

// Splits at the last forward slash: "a/b.vbs" gives "b.vbs", and a name without a slash comes back
// whole.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

MainFrame::MainFrame(const LookSettings& look) : look_(look), talk_man_(std::make_unique<TalkMan>(*this)) {
  setObjectName(QStringLiteral("TesmarFrame"));
  setWindowTitle(QStringLiteral("Tesmar"));
  setAcceptDrops(true);
  mdi_ = new QMdiArea(this);
  mdi_->setViewMode(QMdiArea::SubWindowView);
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // The document's title joins the program's in the caption.
    setWindowTitle(sub ? QStringLiteral("Tesmar - ") + sub->windowTitle() : QStringLiteral("Tesmar"));
    build_menu_bar();
    // Save and the other document commands follow the document now in front.
    update_states();
  });
  // The order counts: bars and menus look their commands up in actions_, and default_layout places
  // the bars and panes that build_bars has made.
  build_actions();
  build_bars();
  build_menu_bar();
  default_layout();
  load_recent();
}

MainFrame::~MainFrame() {
  // The editors go before their documents, the documents before the project
  // manager that owns the modules.
  disconnect(mdi_, nullptr, this, nullptr);
  // The pages go before the project manager they tell of their going.
  for (auto& [id, dock] : panes_) delete dock->widget();
  // Module documents live on until talk_man_ goes, and their callback holds this frame, so it is
  // cut before the window is deleted.
  for (auto& w : windows_) {
    w->doc->on_modified_changed = nullptr;
    delete w->sub;
  }
  // Destroys the owned documents, which were constructed with a reference to talk_man_ and so must
  // go before it.
  windows_.clear();
  talk_man_.reset();
}

// Collects commands from three sources in turn: the menus, the toolbars and the key table. Each
// step creates an action only for an id not yet known, so a command has one QAction however many
// places show it, and enabling or checking that one changes them together.
void MainFrame::build_actions() {
  // One action per command of the program's menus, shared by menus and bars.
  const auto add_all = [this](const std::vector<MenuNode>& nodes, auto& self) -> void {
    for (const MenuNode& n : nodes) {
      if (n.kind == MenuNode::Popup) {
        self(n.children, self);
        continue;
      }
      // A command found in several menus keeps the text of the first one visited.
      if (n.kind != MenuNode::Item || actions_.count(n.id)) continue;
      auto* action = new QAction(qstr(n.text), this);
      action->setData(n.id);
      const int id = n.id;
      connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
      // Adding the action to the frame as well keeps its shortcut working while the menu bar shows
      // a menu without it.
      addAction(action);
      actions_[id] = action;
    }
  };
  for (int menu : {128, 129, 130, 131, 164, 147}) add_all(program_menu(menu), add_all);
  // Buttons whose commands no menu has.
  for (const BarDef& bar : kBars)
    for (int id : bar.buttons)
      if (id != 0 && !actions_.count(id)) {
        // No text is known for such a command, so its number stands in and is what a button
        // without a picture displays.
        auto* action = new QAction(QString::number(id), this);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
        actions_[id] = action;
      }
  for (const BarDef& bar : kBars) {
    const QPixmap strip = bar_strip(bar.id);
    int at = 0;
    for (int id : bar.buttons) {
      if (id == 0) continue;
      // Separators do not advance the position: on bar 128 the third button, 57603, is cut at x =
      // 32 and 57607, after a separator, at x = 48. A button past the strip's end gets no icon.
      if ((at + 1) * kPictureSize <= strip.width())
        actions_.at(id)->setIcon(QIcon(strip.copy(at * kPictureSize, 0, kPictureSize, kPictureSize)));
      ++at;
    }
  }
  // Keys come from key table 136 alone; the key texts of the menus only show them.
  keys_ = program_accelerators(136);
  // Several rows may name the same command; each sequence is appended to those already there, so
  // the keys work side by side.
  for (const AccelEntry& entry : keys_) {
    const int id = entry.id;
    if (!actions_.count(id)) {
      auto* action = new QAction(QString::number(id), this);
      action->setData(id);
      connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
      addAction(action);
      actions_[id] = action;
    }
    QAction* action = actions_.at(id);
    QList<QKeySequence> sequences = action->shortcuts();
    sequences.append(sequence_of(entry.key));
    action->setShortcuts(sequences);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  for (auto& [id, action] : actions_)
    if (id == kCmdReadOnly || id == kCmdSplit || id == kBarToolbar || id == kBarStatus || id == kBarMenu ||
        id == kBarFind || id == kBarDebugger || id == kPaneProject || id == kPaneSql || id == kPaneCompare ||
        id == kPaneFindFiles || id == kPaneObjects || id == kPaneRun)
      action->setCheckable(true);
}

// Builds a popup recursively out of the shared actions. Items whose id has no action are left out.
// The recent files are the exception to sharing: they get actions of their own, which belong to
// the menu.
QMenu* MainFrame::build_menu(const MenuNode& popup) {
  auto* menu = new QMenu(qstr(popup.text), this);
  for (const MenuNode& n : popup.children) {
    if (n.kind == MenuNode::Separator) {
      menu->addSeparator();
    } else if (n.kind == MenuNode::Popup) {
      menu->addMenu(build_menu(n));
    } else if (n.id == kCmdRecentFirst) {
      // The recent files in place of their item.
      if (recent_.empty()) {
        // With no recent files the item itself remains, greyed, as a place holder.
        QAction* a = menu->addAction(qstr(n.text));
        a->setEnabled(false);
      }
      for (std::size_t i = 0; i < recent_.size(); ++i) {
        // Copied for the lambda, because opening the file reorders recent_ while the action is
        // being handled.
        const std::string path = recent_[i];
        // The path is filled in last, so a percent sign in it cannot be taken for a place mark.
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromUtf8(path.c_str())));
        connect(a, &QAction::triggered, this, [this, path] { guarded("open", [&] { open_file(path); }); });
      }
    } else if (const auto it = actions_.find(n.id); it != actions_.end()) {
      menu->addAction(it->second);
    }
  }
  // States are computed afresh as the menu opens, since the clipboard, selection or a run may have
  // changed them without a command.
  connect(menu, &QMenu::aboutToShow, this, [this] { update_states(); });
  return menu;
}

// The current sub-window is checked first because active_window falls back to the last window when
// there is none, which would bring up a document's menu with no document in front.
int MainFrame::menu_number() const {
  // Each kind of document has its menu; without a document, the frame's own.
  const ScriptDocument* doc = mdi_->currentSubWindow() ? active_document() : nullptr;
  if (!doc) return 128;
  switch (doc->kind()) {
    case DocKind::project_module:
      return 129;
    case DocKind::set_module:
      return 130;
    case DocKind::js:
      return 164;
    default:
      return 131;
  }
}

void MainFrame::build_menu_bar() {
  const int number = menu_number();
  // Nothing is rebuilt while the same menu is shown. A caller that has changed the contents, as
  // add_recent_file does, must clear the bar first.
  if (menuBar()->actions().size() > 0 && number == menu_shown_) return;
  menu_shown_ = number;
  menuBar()->clear();
  for (const MenuNode& n : program_menu(number))
    if (n.kind == MenuNode::Popup) menuBar()->addMenu(build_menu(n));
  update_states();
}

// Creates the toolbars, panes and status labels, and leaves placing the bars and panes to
// default_layout.
void MainFrame::build_bars() {
  for (const BarDef& def : kBars) {
    auto* bar = new QToolBar(qstr(item_of(141, def.name_item)), this);
    // saveState and restoreState recognise bars and docks by object name; changing the pattern
    // here or for the panes loses users' saved positions.
    bar->setObjectName(QStringLiteral("Bar%1").arg(def.id));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : def.buttons) {
      if (id == 0)
        bar->addSeparator();
      else
        bar->addAction(actions_.at(id));
      // A button without a picture shows its short text.
      if (id != 0 && actions_.at(id)->icon().isNull())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions_.at(id))))
          button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    toolbars_[def.id] = bar;
  }
  for (const auto& [id, item] : kPanes) {
    const QString title = item < 0 ? QStringLiteral("BSC") : qstr(item_of(141, item));
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(QStringLiteral("Pane%1").arg(id));
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // The seam may be unset or return null. An empty widget then takes the page's place, because
    // later code uses dock->widget() without a check.
    QWidget* page = frame_seams().pane_page ? frame_seams().pane_page(id, dock) : nullptr;
    dock->setWidget(page ? page : new QWidget(dock));
    panes_[id] = dock;
  }
  panes_.at(kPaneRun)->widget()->setMinimumSize(150, 150);
  for (int id : kStatusPanes) {
    const QString text = qstr(text_of(static_cast<unsigned>(id)));
    // The first pane's resource text only gives its width; it shows nothing of it.
    auto* label = new QLabel(id == kStatusPanes[0] ? QString() : text, this);
    if (id == kStatusPanes[0]) label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text));
    label->setObjectName(QStringLiteral("Status%1").arg(id));
    label->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(label);
    status_panes_.push_back(label);
  }
  statusBar()->showMessage(QString());
}

// Puts bars, panes and window size in their initial state. It may be called on a frame already
// laid out, and restore_layout relies on that, using it both as a starting point and as a way
// back.
void MainFrame::default_layout() {
  for (const BarDef& def : kBars) {
    QToolBar* bar = toolbars_.at(def.id);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
  }
  // The project pane must be docked before the others, which are made tabs beside it, and it is
  // raised once they are in place.
  QDockWidget* first = panes_.at(kPaneProject);
  addDockWidget(Qt::LeftDockWidgetArea, first);
  for (int id : {kPaneSql, kPaneCompare, kPaneFindFiles, kPaneObjects}) {
    addDockWidget(Qt::LeftDockWidgetArea, panes_.at(id));
    tabifyDockWidget(first, panes_.at(id));
  }
  addDockWidget(Qt::LeftDockWidgetArea, panes_.at(kPaneRun), Qt::Vertical);
  for (auto& [id, dock] : panes_) {
    dock->setFloating(false);
    // The objects pane starts hidden; the other panes start visible.
    dock->setVisible(id != kPaneObjects);
  }
  first->raise();
  menuBar()->show();
  statusBar()->show();
  resize(1024, 768);
  // The pages do not widen their docks themselves; the first layout gives the
  // left docks room for the SQL pane's row of buttons.
  if (QLayout* sql = panes_.at(kPaneSql)->widget()->layout())
    resizeDocks({first}, {sql->minimumSize().width() + 8}, Qt::Horizontal);
}

// Applies the default layout, then the saved geometry, then the saved bar state over it. With no
// saved state, or one Qt rejects, the default layout is applied once more to undo any partial
// change.
void MainFrame::restore_layout() {
  plat::RegValue geometry, state;
  const bool have_geometry =
      plat::registry().query(plat::RegRoot::current_user, kProfileKey, "Placement", &geometry) == plat::RegStatus::ok;
  const bool have_state =
      plat::registry().query(plat::RegRoot::current_user, kProfileKey, "BarState", &state) == plat::RegStatus::ok;
  default_layout();
  if (have_geometry) restoreGeometry(QByteArray(geometry.data.data(), static_cast<qsizetype>(geometry.data.size())));
  if (!have_state || !restoreState(QByteArray(state.data.data(), static_cast<qsizetype>(state.data.size())))) {
    // default_layout resizes the frame to 1024 by 768, so the size just restored is kept aside and
    // put back.
    const QSize size = this->size();
    default_layout();
    if (have_geometry) resize(size);
  }
}

void MainFrame::save_layout() {
  const QByteArray geometry = saveGeometry();
  const QByteArray state = saveState();
  plat::registry().write(
      plat::RegRoot::current_user, kProfileKey, "Placement",
      plat::reg_binary(std::string_view(geometry.constData(), static_cast<std::size_t>(geometry.size()))));
  plat::registry().write(plat::RegRoot::current_user, kProfileKey, "BarState",
                         plat::reg_binary(std::string_view(state.constData(), static_cast<std::size_t>(state.size()))));
}

QDockWidget* MainFrame::pane(int id) const {
  const auto it = panes_.find(id);
  return it == panes_.end() ? nullptr : it->second;
}

QToolBar* MainFrame::toolbar(int id) const {
  const auto it = toolbars_.find(id);
  return it == toolbars_.end() ? nullptr : it->second;
}

// Modifiers must match exactly: a table entry for Ctrl+F does not answer to Ctrl+Shift+F. The
// first matching entry wins, and 0 means no command.
int MainFrame::command_of_key(const plat::KeyChord& key) const {
  for (const AccelEntry& entry : keys_)
    if (key.vk != 0 && entry.key.vk == key.vk && entry.key.ctrl == key.ctrl && entry.key.alt == key.alt &&
        entry.key.shift == key.shift)
      return entry.id;
  return 0;
}

// --- documents -------------------------------------------------------------

MainFrame::DocWindow* MainFrame::window_of(const ScriptDocument& doc) {
  // Null is an ordinary answer: a module whose window was closed still has its document.
  for (auto& w : windows_)
    if (w->doc == &doc) return w.get();
  return nullptr;
}

MainFrame::DocWindow* MainFrame::active_window() const {
  // The current window stays the one in front while another program or a
  // dialog has the focus; only the active one would be none then.
  QMdiSubWindow* sub = mdi_->currentSubWindow();
  // With no current sub-window the most recently opened one is used, so commands still have a
  // target.
  if (!sub && !windows_.empty()) sub = windows_.back()->sub;
  for (const auto& w : windows_)
    if (w->sub == sub) return w.get();
  return nullptr;
}

// A document in a window is switched through its editor, and the split views follow; one without a
// window only gets its own flag set.
void MainFrame::set_read_only(ScriptDocument& doc, bool on) {
  DocWindow* w = window_of(doc);
  if (!w) {
    doc.set_read_only(on);
    return;
  }
  w->editor->set_buffer_read_only(on);
  // The other views of a split window follow the editor.
  for (auto& row : w->views)
    for (QWidget* v : row)
      if (auto* view = dynamic_cast<QsciScintilla*>(v)) view->setReadOnly(on);
}

// Compares addresses only and never looks into doc, so a caller may ask about a document that has
// since been deleted.
bool MainFrame::has_document(const ScriptDocument* doc) const {
  for (const auto& w : windows_)
    if (w->doc == doc) return true;
  return false;
}

ScriptEditor* MainFrame::active_editor() const {
  DocWindow* w = active_window();
  return w ? w->editor : nullptr;
}

// Counts the filled cells of the two by two grid, so the answer is 1 to 4 with a window and 0
// without.
int MainFrame::view_count() const {
  DocWindow* w = active_window();
  if (!w) return 0;
  int count = 0;
  for (const auto& row : w->views)
    for (const QWidget* v : row) count += v ? 1 : 0;
  return count;
}

ScriptDocument* MainFrame::active_document() const {
  DocWindow* w = active_window();
  return w ? w->doc : nullptr;
}

// Builds the sub-window, splitters and editor for a document and enters them in windows_. The
// document is only referenced; open_file sets owned afterwards for the files that belong to the
// frame.
void MainFrame::create_frame(ScriptDocument& doc) {
  if (!doc.buffer()) doc.on_new_document();
  // A project module has no new text of its own: without one it gets no window.
  if (!doc.buffer()) return;
  auto w = std::make_unique<DocWindow>();
  w->doc = &doc;
  // The editor gets language 1 unless the document is a JScript file, which gets 2, or a set
  // module, which says itself what it is written in.
  int language = 1;
  if (doc.kind() == DocKind::js) language = 2;
  if (doc.kind() == DocKind::set_module) language = doc.language();
  w->editor = new ScriptEditor(*doc.buffer(), language, look_);
  // The callbacks capture the document's address, since w is moved into windows_ further down.
  ScriptDocument* d = &doc;
  // Save is enabled while the document is modified: its key must find it so
  // at the first edit, not only after the next command.
  doc.on_modified_changed = [this](bool) { update_states(); };
  w->editor->on_context_menu = [this](const QPoint& at) { show_popup(at); };
  w->editor->on_breakpoint_toggled = [this, d](int line, bool on) {
    if (frame_seams().breakpoint_toggled) frame_seams().breakpoint_toggled(*this, *d, line, on);
  };
  w->split = new QSplitter(Qt::Vertical);
  w->split->setChildrenCollapsible(false);
  w->rows[0] = new QSplitter(Qt::Horizontal);
  w->rows[0]->setChildrenCollapsible(false);
  w->split->addWidget(w->rows[0]);
  w->editor->setMinimumSize(kMinViewSize, kMinViewSize);
  w->rows[0]->addWidget(w->editor);
  w->views[0][0] = w->editor;
  w->sub = mdi_->addSubWindow(w->split);
  // Closing must not delete the sub-window by itself: the frame decides in eventFilter, and
  // remove_window does the deleting.
  w->sub->setAttribute(Qt::WA_DeleteOnClose, false);
  // Script files are named after their file and other documents by their title. A script without a
  // path also falls back to the title, which qstr converts while the path is UTF-8.
  const std::string title = doc.kind() == DocKind::vbs || doc.kind() == DocKind::js ? file_name_of(doc.path()) : "";
  w->sub->setWindowTitle(title.empty() ? qstr(doc.title()) : QString::fromUtf8(title.c_str()));
  w->sub->installEventFilter(this);
  // Taken before w is moved from; the entry must be in windows_ before the window is activated,
  // because the activation handler looks it up there.
  QMdiSubWindow* sub = w->sub;
  windows_.push_back(std::move(w));
  sub->showMaximized();
  mdi_->setActiveSubWindow(sub);
  sub->widget()->setFocus();
  build_menu_bar();
  // Called last, when the document can already be found by window_of and its editor is ready.
  if (frame_seams().document_opened) frame_seams().document_opened(*this, doc);
}

void MainFrame::bring_to_top(ScriptDocument& doc) {
  DocWindow* w = window_of(doc);
  // A module whose window was closed lives on with the project manager: it opens again.
  if (!w) {
    create_frame(doc);
    return;
  }
  mdi_->setActiveSubWindow(w->sub);
  w->sub->showMaximized();
}

// The error and execution marks have editor methods of their own; other flags are set directly on
// the line. Without a window the call does nothing.
void MainFrame::mark_line(ScriptDocument& doc, int line, std::uint32_t flag) {
  DocWindow* w = window_of(doc);
  if (!w) return;
  if (flag == kLineError)
    w->editor->mark_error_line(line);
  else if (flag == kLineExecution)
    w->editor->mark_execution_line(line);
  else
    w->editor->set_line_flag(line, flag, true);
}

// Clears the mark from the whole document, and only for the error and execution flags; others are
// ignored.
void MainFrame::clear_marks(ScriptDocument& doc, std::uint32_t flag) {
  DocWindow* w = window_of(doc);
  if (!w) return;
  if (flag == kLineError)
    w->editor->clear_error_lines();
  else if (flag == kLineExecution)
    w->editor->clear_execution_line();
}

// Takes a window out of the frame without asking about changes. The argument gone is handed on to
// the closing seam: close passes true, and close_window passes true only for an owned document, as
// a module's document stays.
void MainFrame::remove_window(QMdiSubWindow* sub, bool gone) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if ((*it)->sub != sub) continue;
    // The seam is told first, while the document and its window entry still exist.
    if (frame_seams().document_closing) frame_seams().document_closing(*this, *(*it)->doc, gone);
    (*it)->doc->on_modified_changed = nullptr;
    std::unique_ptr<DocWindow> closing = std::move(*it);
    // The entry leaves windows_ before the sub-window leaves the MDI area, so an activation signal
    // raised by the removal cannot find a window on its way out. The local pointer keeps the entry
    // itself alive until the loop is left.
    windows_.erase(it);
    mdi_->removeSubWindow(sub);
    sub->deleteLater();
    break;
  }
  build_menu_bar();
}

// An owned document is destroyed by this call, so the caller's reference must not be used
// afterwards.
void MainFrame::close(ScriptDocument& doc) {
  if (DocWindow* w = window_of(doc))
    remove_window(w->sub, true);
  else if (frame_seams().document_closing)
    frame_seams().document_closing(*this, doc, true);  // a module whose window was closed before
}

RunSheet* MainFrame::run_sheet() const {
  QDockWidget* dock = pane(kPaneRun);
  return dock ? dynamic_cast<RunSheet*>(dock->widget()) : nullptr;
}

void MainFrame::set_run_function(const std::string& function, const std::string& parameters) {
  if (RunSheet* sheet = run_sheet()) sheet->run_page().SetRunFunction(function, parameters);
}

// With no seam set the answer is true, so a missing pane does not count as a failure.
bool MainFrame::show_in_project_pane(int kind, const std::string& path) {
  return frame_seams().project_pane ? frame_seams().project_pane(*this, kind, path) : true;
}

// Moves the path to the front without leaving a duplicate: adding C to A, B, C gives C, A, B. A
// seventeenth entry pushes out the oldest, and the list is written to the registry at once.
void MainFrame::add_recent_file(const std::string& path) {
  if (path.empty()) return;
  recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
  recent_.insert(recent_.begin(), path);
  if (recent_.size() > kRecentCount) recent_.resize(kRecentCount);
  store_recent();
  // The menu number has not changed, so build_menu_bar would return early and keep showing the old
  // list if the bar were not emptied.
  menuBar()->clear();
  build_menu_bar();
}

void MainFrame::watch_row_added(const std::string& text) {
  if (RunSheet* sheet = run_sheet()) sheet->watch_page().AddWatchRow(text);
}

void MainFrame::watches_refresh() {
  if (RunSheet* sheet = run_sheet()) sheet->watch_page().RefreshWatches();
}

void MainFrame::load_recent() {
  recent_.clear();
  for (int i = 1; i <= kRecentCount; ++i) {
    const auto path = plat::registry().read_string(plat::RegRoot::current_user, kRecentKey, "File" + std::to_string(i));
    // Reading stops at the first gap; store_recent writes the values without gaps, so nothing it
    // stored is missed.
    if (!path || path->empty()) break;
    recent_.push_back(*path);
  }
}

// Values past the end of the list are deleted, or a shorter list would bring back old entries:
// with three files, File1 to File3 are written and File4 to File16 removed.
void MainFrame::store_recent() {
  for (int i = 1; i <= kRecentCount; ++i) {
    const std::string name = "File" + std::to_string(i);
    if (i <= static_cast<int>(recent_.size()))
      plat::registry().write_string(plat::RegRoot::current_user, kRecentKey, name, recent_[i - 1]);
    else
      plat::registry().delete_value(plat::RegRoot::current_user, kRecentKey, name);
  }
}

// Opens a path by the kind its template gives. Sets and projects go to the project manager, a file
// that prepare_module_set turns down goes to the database seam, and scripts get a document and
// window of the frame's own. False means nothing was opened.
bool MainFrame::open_file(const std::string& path) {
  const DocTemplate* t = template_for(path);
  if (!t) return false;
  std::string why;
  if (t->kind == DocKind::set_module && !opens_as_database(path, &why)) {
    // The library's reason on a line of its own: a Jet file, a file in use.
    ShowMessage("Ошибка файла " + plat::utf8_to_cp1251(path) + (why.empty() ? "" : "\n" + why));
    return false;
  }
  if (t->kind == DocKind::set_module && !prepare_module_set(path)) return open_database(path);
  if (t->kind == DocKind::set_module || t->kind == DocKind::project_module) {
    // The project manager takes these; no document stays.
    ScriptDocument probe(t->kind, *talk_man_);
    // The probe document only carries the path to the manager and dies at the end of the block.
    // Success is therefore read from the manager: it must be open, and on this very path.
    probe.on_open_document(path);
    if (talk_man_->is_open() && talk_man_->open_path() == path) add_recent_file(path);
    return talk_man_->is_open() && talk_man_->open_path() == path;
  }
  // A script that is already open is brought to the front, so two windows never edit separate
  // copies under the same path.
  for (auto& w : windows_)
    if (w->owned && w->doc->path() == path) {
      bring_to_top(*w->doc);
      return true;
    }
  auto doc = std::make_unique<ScriptDocument>(t->kind, *talk_man_);
  if (!doc->on_open_document(path)) return false;
  // The reference stays valid when the unique_ptr moves on. Ownership is handed over only after
  // create_frame has made the entry that takes it.
  ScriptDocument& ref = *doc;
  create_frame(ref);
  window_of(ref)->owned = std::move(doc);
  std::error_code error;
  // An absolute path still finds the file when the program is next started in another folder; if
  // it cannot be worked out, the path is kept as given.
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  add_recent_file(error ? path : full.lexically_normal().string());
  return true;
}

bool MainFrame::open_database(const std::string& path) {
  if (!frame_seams().open_database || !frame_seams().open_database(*this, path)) return false;
  add_recent_file(path);
  return true;
}

// Modules are saved under fixed names that tell the document where it belongs; scripts go to their
// path, asked for when there is none. False means a failed save as well as a cancelled file
// dialog.
bool MainFrame::save_document(DocWindow& w) {
  ScriptDocument& doc = *w.doc;
  bool ok = false;
  switch (doc.kind()) {
    case DocKind::set_module:
      ok = doc.on_save_document(kSaveSetModule);
      break;
    case DocKind::project_module:
      ok = doc.on_save_document(kSaveProjectModule);
      break;
    default: {
      std::string path = doc.path();
      if (path.empty()) {
        plat::UiFileDialog dialog;
        dialog.title = text_of(61441);
        dialog.save = true;
        dialog.filter = doc.kind() == DocKind::js ? "JScript (*.js)|*.js" : "VBScript (*.vbs)|*.vbs";
        if (!plat::ui().choose_file(this->winId() ? nullptr : nullptr, dialog) || dialog.path.empty()) return false;
        path = dialog.path;
      }
      ok = doc.on_save_document(path);
    }
  }
  // Only after a successful save, so that a failed one leaves the document marked as changed and
  // the next close asks again.
  if (ok) w.editor->setModified(false);
  return ok;
}

// True means the window may close: nothing was changed, the user said no, or the save succeeded.
// Cancel and a save that failed or was abandoned give false, and the document stays open.
bool MainFrame::ask_save(DocWindow& w) {
  if (!w.doc->modified()) return true;
  // Paths are UTF-8, the box's texts Windows-1251 (as the document's name is).
  const std::string name = w.doc->path().empty() ? w.doc->title() : plat::utf8_to_cp1251(w.doc->path());
  const std::string text = "Сохранить изменения в " + name + "?";
  const int answer = plat::ui().message_box(nullptr, text.c_str(), "Tesmar", plat::MB_YESNOCANCEL);
  if (answer == plat::IDCANCEL) return false;
  if (answer == plat::IDYES) return save_document(w);
  return true;
}

void MainFrame::close_window(DocWindow& w) {
  // A module's document lives on with the project manager, which writes it.
  if (!w.owned || ask_save(w)) remove_window(w.sub, w.owned != nullptr);
}

// Catches the close event of the document windows and carries out the closing itself, so the
// question about changes comes before anything disappears. Returning true keeps the event from the
// sub-window.
bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close) return QMainWindow::eventFilter(watched, event);
  for (auto& w : windows_)
    if (w->sub == watched) {
      // Hidden by Qt, the window would keep its document out of sight.
      event->ignore();
      guarded("close", [&] { close_window(*w); });
      update_states();
      // Leaves at once, since close_window may have erased the entry the loop stands on.
      return true;
    }
  return QMainWindow::eventFilter(watched, event);
}

// Asks about the scripts first, so a cancel leaves the run, the open project and the layout as
// they were. Only then is the run stopped, the set or project closed and the layout saved.
void MainFrame::closeEvent(QCloseEvent* event) {
  for (auto& w : windows_)
    if (w->owned && !ask_save(*w)) {
      event->ignore();
      return;
    }
  // A running script ends with the frame, also one waiting on its own box.
  if (frame_seams().running && frame_seams().running(*this) && frame_seams().run_command)
    frame_seams().run_command(*this, kCmdStopRun);
  if (talk_man_->kind() == 1) talk_man_->CloseModuleSet();
  if (talk_man_->kind() == 2) talk_man_->CloseProject();
  save_layout();
  event->accept();
}

// --- commands --------------------------------------------------------------

bool MainFrame::command_enabled(int id) {
  // Decides whether a command may run now. run_command refuses what this refuses, so handlers
  // further on rely on it: new_item and preferences, for instance, call their seams without
  // testing them. An id not known here is disabled.
  ScriptEditor* ed = active_editor();
  ScriptDocument* doc = active_document();
  switch (id) {
    case kCmdNew:
    case kCmdOpen:
    case kCmdExit:
    case kCmdAbout:
    case kCmdPrintSetup:
    case kBarToolbar:
    case kBarStatus:
    case kBarMenu:
    case kBarFind:
    case kBarDebugger:
    case kPaneProject:
    case kPaneSql:
    case kPaneCompare:
    case kPaneFindFiles:
    case kPaneObjects:
    case kPaneRun:
      return true;
    case kCmdNewItem:
      return static_cast<bool>(frame_seams().new_item);
    case kCmdPreferences:
      return static_cast<bool>(frame_seams().preferences);
    case kCmdSave:
      return doc && doc->modified();
    case kCmdClose:
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
    case kCmdSelectAll:
    case kCmdFind:
    case kCmdFindNext:
    case kCmdFindPrevious:
    case kCmdBookmark:
    case kCmdNextBookmark:
    case kCmdPreviousBookmark:
    case kCmdClearBookmarks:
    case kCmdBreakpoint:
    case kCmdBreakpointList:
    case kCmdRunRefresh:
    case kCmdCascade:
    case kCmdTile:
    case kCmdCopy:
    case kCmdSplit:
      return ed != nullptr;
    case kCmdReadOnly:
      // A run holds its texts read-only until it ends.
      return ed != nullptr && !(frame_seams().running && frame_seams().running(*this));
    case kCmdReplace:
    case kCmdPaste:
      return ed && !ed->isReadOnly();
    case kCmdUndo:
      return ed && ed->isUndoAvailable();
    case kCmdRedo:
      return ed && ed->isRedoAvailable();
    case kCmdCut:
    case kCmdDelete:
      return ed && !ed->isReadOnly() && ed->hasSelectedText();
    case kCmdCommentOut:
      return ed && ed->hasSelectedText();
    default:
      break;
  }
  // dispatch calls the run_command seam unchecked for these ids, so whoever sets run_enabled must
  // set run_command too.
  if (is_run_command(id)) return frame_seams().run_enabled && frame_seams().run_enabled(*this, id);
  return false;
}

bool MainFrame::command_checked(int id) {
  if (id == kCmdReadOnly) return active_editor() && active_editor()->isReadOnly();
  if (id == kCmdSplit) return view_count() == 2;
  if (id == kBarMenu) return menuBar()->isVisible();
  if (id == kBarStatus) return statusBar()->isVisible();
  // This command's id is not the bar's key in toolbars_, so bar 128 is named outright; the find
  // and debugger commands use the id itself as the key.
  if (id == kBarToolbar) return toolbars_.at(128)->isVisible();
  if (id == kBarFind || id == kBarDebugger) return toolbars_.at(id)->isVisible();
  if (QDockWidget* p = pane(id)) return p->isVisible();
  return false;
}

void MainFrame::update_states() {
  for (auto& [id, action] : actions_) {
    action->setEnabled(command_enabled(id));
    // setChecked does not emit triggered, so refreshing the check marks does not run the commands.
    if (action->isCheckable()) action->setChecked(command_checked(id));
  }
}

// The result tells whether the command was enabled, not whether it succeeded. States are refreshed
// afterwards because a command can change what others allow.
bool MainFrame::run_command(int id) {
  if (!command_enabled(id)) return false;
  guarded("command", [&] { dispatch(id); });
  update_states();
  return true;
}

void MainFrame::show_popup(const QPoint& at) {
  std::vector<MenuNode> items = program_menu(147);
  // Menu 147 comes as a bare list of items, so it is wrapped in a popup node for build_menu.
  MenuNode popup;
  popup.kind = MenuNode::Popup;
  popup.children = std::move(items);
  QMenu* menu = build_menu(popup);
  update_states();
  const char* answers = std::getenv("ORDEL_ANSWERS");
  const QString platform = QGuiApplication::platformName();
  if ((answers && *answers) || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    // Unattended: the answer script's next step picks the item when it is a
    // menu line; else nothing is chosen.
    plat::FrameStep step;
    // The step is only looked at first, so one meant for something else stays in the script. Once
    // taken, it runs the item only if that stands directly in this menu and is enabled.
    if (plat::ui().peek_frame_step(step) && step.kind == plat::FrameStep::Menu) {
      plat::ui().take_frame_step(step);
      for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toInt() == step.id && action->isEnabled()) run_command(step.id);
    }
  } else {
    menu->exec(at);
  }
  menu->deleteLater();
}

// Handlers are tried in turn, and the first that knows the id ends the search. The editor comes
// last and only gets commands when a document is open.
void MainFrame::dispatch(int id) {
  if (file_command(id) || window_command(id)) return;
  if (is_run_command(id)) {
    frame_seams().run_command(*this, id);
    return;
  }
  if (ScriptEditor* ed = active_editor()) editor_command(*ed, id);
}

bool MainFrame::file_command(int id) {
  DocWindow* w = active_window();
  switch (id) {
    case kCmdNew:
      return true;  // new items come through the new-item command
    case kCmdOpen: {
      std::string path;
      if (doc_manager_.prompt_open(path)) open_file(path);
      return true;
    }
    case kCmdExit:
      // The frame's own close takes a document and hides the inherited one, so the base class is
      // named. This leads to closeEvent, where the user can still cancel.
      QMainWindow::close();
      return true;
    case kCmdAbout:
      if (on_about) on_about();
      return true;
    case kCmdPrintSetup:
      print_setup();
      return true;
    case kCmdPrint:
      print_active();
      return true;
    case kCmdPrintDirect:
      print_active(true);
      return true;
    case kCmdPrintPreview:
      print_preview();
      return true;
    case kCmdNewItem:
      new_item();
      return true;
    case kCmdPreferences:
      preferences();
      return true;
    case kCmdSave:
      if (w) save_document(*w);
      return true;
    case kCmdClose:
      if (w) close_window(*w);
      return true;
    default:
      return false;
  }
}

void MainFrame::new_item() {
  int kind = -1;
  std::string path;
  bool chosen = false;
  {
    FadeCover fade(this, palette().color(QPalette::Button), palette().color(QPalette::Dark));
    chosen = frame_seams().new_item(*this, kind, path);
  }
  if (!chosen || path.empty()) return;
  if (kind == 0 || kind == 1) {
    // The pane takes the manager's kinds (2 a project, 1 a set), not the dialog's.
    const int manager_kind = kind == 0 ? 2 : 1;
    // A project or set is created only while the manager has nothing open.
    if (!talk_man_->is_open() && talk_man_->Open(manager_kind, path)) show_in_project_pane(manager_kind, path);
  } else if (kind == 2 || kind == 3) {
    open_file(path);
  }
}

void MainFrame::preferences() {
  bool confirmed = false;
  {
    FadeCover fade(this, palette().color(QPalette::Button), palette().color(QPalette::Dark));
    confirmed = frame_seams().preferences(*this);
  }
  // The settings are read back only after a confirmed dialog, and the new look is then applied to
  // the running program.
  if (confirmed && services().settings) {
    look_ = ReadLookSettings(*services().settings);
    apply_paint_style(paint_style_of(look_.gui_style));
    update();
  }
}

bool MainFrame::window_command(int id) {
  switch (id) {
    case kBarMenu:
      menuBar()->setVisible(!menuBar()->isVisible());
      return true;
    case kBarStatus:
      statusBar()->setVisible(!statusBar()->isVisible());
      return true;
    case kBarToolbar:
      toolbars_.at(128)->setVisible(!toolbars_.at(128)->isVisible());
      return true;
    case kBarFind:
    case kBarDebugger:
      toolbars_.at(id)->setVisible(!toolbars_.at(id)->isVisible());
      return true;
    case kCmdCascade:
      mdi_->cascadeSubWindows();
      return true;
    case kCmdTile:
      mdi_->tileSubWindows();
      return true;
    case kCmdSplit:
      // Works as a switch: a single view becomes two rows, and a window with more views goes back
      // to one.
      if (DocWindow* w = active_window()) split_window(*w, view_count() > 1 ? 1 : 2, 1);
      return true;
    default:
      break;
  }
  // An id that matches none of the cases may still be a pane's, which is shown or hidden;
  // otherwise false lets dispatch go on.
  QDockWidget* p = pane(id);
  if (p) p->setVisible(!p->isVisible());
  return p != nullptr;
}

void MainFrame::editor_command(ScriptEditor& ed, int id) {
  switch (id) {
    case kCmdUndo:
      ed.undo();
      break;
    case kCmdRedo:
      ed.redo();
      break;
    case kCmdCut:
      ed.cut();
      break;
    case kCmdCopy:
      ed.copy();
      break;
    case kCmdPaste:
      ed.paste();
      break;
    case kCmdDelete:
      ed.removeSelectedText();
      break;
    case kCmdSelectAll:
      ed.selectAll();
      break;
    case kCmdCommentOut:
      ed.comment_out();
      break;
    case kCmdReadOnly:
      // Goes through the frame rather than the editor alone, so the other views of a split window
      // change with it.
      if (DocWindow* w = active_window()) set_read_only(*w->doc, !ed.isReadOnly());
      break;
    case kCmdBreakpoint:
      ed.toggle_breakpoint();
      break;
    default:
      bookmark_or_find_command(ed, id);
      break;
  }
}

void MainFrame::bookmark_or_find_command(ScriptEditor& ed, int id) {
  switch (id) {
    case kCmdBookmark: {
      int line = 0, index = 0;
      ed.getCursorPosition(&line, &index);
      // Sets the flag when the line lacks it and clears it when the line has it.
      ed.set_line_flag(line, kLineBookmark, !(ed.buffer().flags(line) & kLineBookmark));
      break;
    }
    case kCmdNextBookmark:
      bookmark_step(1);
      break;
    case kCmdPreviousBookmark:
      bookmark_step(-1);
      break;
    case kCmdClearBookmarks:
      for (int line : ed.buffer().lines_with(kLineBookmark)) ed.set_line_flag(line, kLineBookmark, false);
      break;
    case kCmdFind:
      find_dialog(false);
      break;
    case kCmdReplace:
      find_dialog(true);
      break;
    case kCmdFindNext:
    case kCmdFindPrevious:
      // With nothing searched for yet the find dialog opens instead; it fills find_what_ for the
      // next time.
      if (find_what_.isEmpty())
        find_dialog(false);
      else
        ed.find_text(find_what_, id == kCmdFindNext, find_case_, find_word_);
      break;
    default:  // the breakpoint list and "Обновить" do nothing
      break;
  }
}

bool MainFrame::split_active(int rows, int columns) {
  DocWindow* w = active_window();
  if (!w) return false;
  split_window(*w, rows, columns);
  return true;
}

// Null also for a cell of the grid that has no view at present.
QWidget* MainFrame::view_at(int row, int column) const {
  DocWindow* w = active_window();
  if (!w || row < 0 || row > 1 || column < 0 || column > 1) return nullptr;
  return w->views[row][column];
}

// Brings the window to the wanted grid, with each count held to 1 or 2. Cell 0,0 is the editor
// itself and is never removed; other cells gain a second view on it or lose theirs, and views that
// are already right are kept.
void MainFrame::split_window(DocWindow& w, int rows, int columns) {
  rows = std::clamp(rows, 1, 2);
  columns = std::clamp(columns, 1, 2);
  if (rows == 2 && !w.rows[1]) {
    w.rows[1] = new QSplitter(Qt::Horizontal);
    w.rows[1]->setChildrenCollapsible(false);
    w.split->addWidget(w.rows[1]);
    // The columns of both rows stay in line, as one grid.
    for (int r = 0; r < 2; ++r) {
      QSplitter* from = w.rows[r];
      QSplitter* to = w.rows[1 - r];
      // The other row is the connection's context, so the links end with the second row and do not
      // pile up when it is made again. setSizes emits no splitterMoved, so the two rows do not
      // call each other endlessly.
      connect(from, &QSplitter::splitterMoved, to, [from, to] {
        if (from->count() == to->count()) to->setSizes(from->sizes());
      });
    }
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      if (r == 0 && c == 0) continue;
      QWidget*& view = w.views[r][c];
      const bool wanted = r < rows && c < columns;
      if (wanted && !view) {
        auto* second = new ScriptSecondView(*w.editor, look_);
        second->setReadOnly(w.editor->isReadOnly());
        second->setMinimumSize(kMinViewSize, kMinViewSize);
        // Columns are visited from left to right, so the insert position equals the column number.
        w.rows[r]->insertWidget(c, second);
        view = second;
      } else if (!wanted && view) {
        delete view;
        view = nullptr;
      }
    }
  if (rows == 1 && w.rows[1]) {
    // The row's views were deleted and their pointers cleared in the loop above; deleting the row
    // first would destroy them and leave the pointers dangling.
    delete w.rows[1];
    w.rows[1] = nullptr;
  }
  // New panes share the window evenly.
  const auto even = [](QSplitter* s, bool across) {
    if (!s || s->count() < 2) return;
    const int whole = across ? s->width() : s->height();
    // A height of 600 shared by two rows gives 300 each. A width of 50 would give 25, so the
    // minimum of 30 is asked for instead.
    s->setSizes(QList<int>(s->count(), std::max(whole / s->count(), kMinViewSize)));
  };
  even(w.split, false);
  even(w.rows[0], true);
  // The lower row copies the upper one's sizes, so the column borders line up from the start.
  if (w.rows[1]) w.rows[1]->setSizes(w.rows[0]->sizes());
}

// Created on first use and then kept, so that page setup, printing and preview work on the same
// settings.
QsciPrinter& MainFrame::printer() {
  if (!printer_) {
    printer_ = std::make_unique<QsciPrinter>(QPrinter::HighResolution);
    // Long lines wrap on paper rather than run off its edge.
    printer_->setWrapMode(QsciScintilla::WrapWord);
  }
  return *printer_;
}

namespace {

int run_dialog(QDialog& dialog) {
  // Only the Qt backend can run a Qt dialog; with another one the answer is the same as a cancel.
  if (auto* qt = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui())) return qt->run_modal_dialog(dialog);
  return QDialog::Rejected;
}

}  // namespace

void MainFrame::print_setup() {
  QPageSetupDialog dialog(&printer(), this);
  run_dialog(dialog);
}

// Prints to the PDF target when one is given, else to an installed printer, with the print dialog
// unless direct is set. False covers a missing editor or printer, a cancelled dialog and a failed
// print.
bool MainFrame::print_active(bool direct) {
  ScriptEditor* ed = active_editor();
  if (!ed) return false;
  QsciPrinter& printer = this->printer();
  const QString pdf = plat::qtui::pdf_print_target();
  if (!pdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    plat::ui().message_box(nullptr, "Принтер не установлен: печатать не на чем.", "Tesmar",
                           plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  } else {
    // The printer object is kept between calls, so a PDF target set earlier has to be undone.
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setOutputFileName(QString());
    if (direct) {
      // Clears a range that an earlier print dialog may have left behind.
      printer.setPrintRange(QPrinter::AllPages);
    } else {
      QPrintDialog dialog(&printer, this);
      if (ed->hasSelectedText()) dialog.setOption(QAbstractPrintDialog::PrintSelection);
      if (run_dialog(dialog) != QDialog::Accepted) return false;
    }
  }
  printer.setDocName(mdi_->activeSubWindow() ? mdi_->activeSubWindow()->windowTitle() : windowTitle());
  // For QsciPrinter -1 means the first and the last line, hence the whole text. A chosen selection
  // is printed by its line numbers, so its partly selected lines come out whole.
  int from = -1, to = -1;
  // The base class is named because QsciPrinter's own printRange, the one that prints, hides the
  // getter.
  if (printer.QPrinter::printRange() == QPrinter::Selection && ed->hasSelectedText()) {
    int from_index = 0, to_index = 0;
    ed->getSelection(&from, &from_index, &to, &to_index);
  }
  return printer.printRange(ed, from, to) > 0;
}

bool MainFrame::print_preview() {
  ScriptEditor* ed = active_editor();
  if (!ed) return false;
  QsciPrinter& printer = this->printer();
  // The preview lays the pages out on the page setup; with no printer it
  // still shows them, as a PDF page would hold them.
  if (QPrinterInfo::defaultPrinter().isNull()) printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setDocName(mdi_->activeSubWindow() ? mdi_->activeSubWindow()->windowTitle() : windowTitle());
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setWindowTitle(QString::fromUtf8("Предварительный просмотр"));
  // The guard turns null if the editor is deleted while the preview is open, and the repaint then
  // draws nothing.
  QPointer<ScriptEditor> guard(ed);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [guard](QPrinter* target) {
    if (guard) static_cast<QsciPrinter*>(target)->printRange(guard);
  });
  if (auto* qt = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui())) qt->run_modal_window(dialog);
  return true;
}

void MainFrame::bookmark_step(int direction) {
  ScriptEditor* ed = active_editor();
  const std::vector<int> lines = ed->buffer().lines_with(kLineBookmark);
  if (lines.empty()) return;
  int line = 0, index = 0;
  ed->getCursorPosition(&line, &index);
  int target = direction > 0 ? lines.front() : lines.back();
  for (int l : lines) {
    if (direction > 0 && l > line) {
      target = l;
      break;
    }
    // No break here: later lines overwrite the target, so the last one before the cursor, the
    // nearest, remains.
    if (direction < 0 && l < line) target = l;
  }
  ed->setCursorPosition(target, 0);
  ed->ensureLineVisible(target);
}

}  // namespace tesmar::qt
