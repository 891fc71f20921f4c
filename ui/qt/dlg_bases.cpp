/*
 * Gives Qt dialogs, property sheets and their pages one shared behaviour, held in J7Window: keys
 * handled before the focused control, button clicks as numbered commands, hints, help and reports
 * of window moves. Constructors build the controls, from a template or in code, and DoModal then
 * calls OnInitDialog, which connects the buttons and starts the move tracking, before the backend
 * runs the dialog. A single application-wide key filter serves all these windows and exists as
 * long as one of them does. Controls are found by their ctlId property throughout.
 */
#include "ui/qt/dlg_bases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QUiLoader>
#include <QVBoxLayout>
#include <cstdarg>
#include <string>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/wndplace.h"

namespace uiqt {

using plat::qtui::qstr;

namespace {

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool is_enter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

unsigned style_value(const QVariant& v) {
  if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
    try {
      // Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is 8. Text that is no
      // number throws and counts as 0.
      return static_cast<unsigned>(std::stoul(v.toString().toStdString(), nullptr, 0));
    } catch (...) {
      return 0;
    }
  }
  return v.toUInt();
}

}  // namespace

// The winClass and winStyle properties win over what the Qt class implies. The name is empty when
// neither source gives one. style_known tells a real style of 0 from a missing one, though a
// winStyle that cannot be read also counts as a known 0.
std::string control_class(const QWidget* w, unsigned& style, bool& style_known) {
  plat::TmplClass cls{};
  style = 0;
  const bool known = plat::tmpl_kind_of_widget(w->metaObject()->className(), cls, style);
  const QVariant win_class = w->property("winClass"), win_style = w->property("winStyle");
  const std::string name = win_class.isValid() ? win_class.toString().toStdString()
                                               : (known ? plat::tmpl_class_name(cls) : "");
  style_known = win_style.isValid() || known;
  if (win_style.isValid()) style = style_value(win_style);
  return name;
}

namespace {

// Whether Enter stays with the control: push buttons, multi-line edits that
// want it, rich edits.
bool control_keeps_enter(const QWidget* w) {
  unsigned style = 0;
  bool style_known = false;
  const std::string name = control_class(w, style, style_known);
  // The low four bits hold a button's type, and 0 and 1 are the push buttons: style 0x50010001
  // gives 1 and keeps Enter, while a check box of type 3 lets it go.
  if (name == "Button") return style_known && (style & 0xF) <= 1;
  // Needs both ES_MULTILINE (0x4) and ES_WANTRETURN (0x1000): 0x1004 keeps Enter, 0x4 alone does
  // not.
  if (name == "Edit") return style_known && (style & 0x4) && (style & 0x1000);
  return name == "RichEdit20A" || name == "RICHEDIT_CLASS" || name == "RichEdit";
}

// Posts a new event, because the original belongs to Qt and ends with its delivery; the queue owns
// the copy. On arrival it passes through KeyRouter again, this time starting at the target.
void post_key(QWidget* target, const QKeyEvent& key) {
  if (target)
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key.key(), key.modifiers(), key.text()));
}

// The bases see a key before the control it is sent to, innermost base
// first, up to the window: the one filter on the application.
class KeyRouter final : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Qt also delivers key presses to the native window object, which is no widget; those pass, so
    // a press is handled only at the widget stage.
    if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    auto* focus = static_cast<QWidget*>(obj);
    auto& key = *static_cast<QKeyEvent*>(ev);
    for (QWidget* w = focus; w; w = w->parentWidget()) {
      // A cast sideways from QWidget to the other base class; plain widgets give null and are
      // skipped.
      if (auto* base = dynamic_cast<J7Window*>(w)) {
        // A fault of the program's handler must not reach Qt: the key is kept.
        bool failed = true;
        const bool kept = plat::call_guarded("key handler", [&] {
          const bool r = base->PreTranslateKey(key, focus);
          failed = false;
          return r;
        });
        if (kept || failed) return true;
      }
      // A dialog's parentWidget may be another dialog that owns it, and that one must not see
      // these keys.
      if (w->isWindow()) break;
    }
    return false;
  }
};
KeyRouter* g_router = nullptr;
// The number of J7Window objects alive; the first creates the router and the last deletes it.
int g_windows = 0;

// One text holds all the hint strings, separated by '~'. As used here, fields 0 to 2 belong to OK,
// Cancel and Apply, 3 to help, and 4 is the default title.
std::string field_of_hints(int n) { return txt_res_field(TXT_BUTTON_HINTS, n, '~'); }

// The picture is written into the HTML itself as base64, so the tooltip needs no image file or
// resource.
QString info_icon_html() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16).save(&buffer, "PNG");
  return "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\" width=16 height=16>";
}

// The widget made from template "#<id>" inside `host`; none when it is missing.
void load_template(QWidget* host, int template_id) {
  // An id of 0 or less means no template: the host stays empty and nothing is journaled.
  if (template_id <= 0) return;
  std::string xml;
  const std::string name = "#" + std::to_string(template_id);
  if (!plat::tmpl_find(name.c_str(), xml)) {
    plat::headless_ui().journal("template missing: " + name);
    return;
  }
  QByteArray bytes(xml.data(), static_cast<qsizetype>(xml.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QUiLoader loader;
  QWidget* form = loader.load(&buffer, host);
  if (!form) {
    plat::headless_ui().journal("template " + name + " unreadable");
    return;
  }
  // The form's root may be a dialog, which would otherwise open as a window of its own instead of
  // filling the host.
  form->setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form);
  // The host takes over the form's title and size; AddPage later reads a page's title for its tab.
  host->setWindowTitle(form->windowTitle());
  host->resize(form->size());
}

// Clicks of buttons with an id become the window's commands, once each.
void wire_buttons(QWidget* root, J7Window* window) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    const QVariant id = b->property("ctlId");
    // The mark decides who gets the click. A sheet initialises its pages first, so their buttons
    // report to the page, and the sheet's own pass, which finds them as well, skips them.
    if (!id.isValid() || b->property("j7Wired").toBool()) continue;
    b->setProperty("j7Wired", true);
    // With root as context the connection ends when root is destroyed. The id is read now, so a
    // later change of ctlId does not alter the command.
    QObject::connect(b, &QAbstractButton::clicked, root, [window, n = id.toInt()] {
      plat::call_guarded("command handler", [&] { window->OnCommand(n); });
    });
  }
}

// QDialog's Accepted is 1 and Rejected is 0, so 1 stays 1, 0 becomes 2, and another code such as 7
// passes through.
int modal_code(int result) { return result == QDialog::Accepted ? 1 : result == QDialog::Rejected ? 2 : result; }

}  // namespace

// Searches all depths below root, but not root itself. If several widgets share an id, the first
// one found is returned.
QWidget* find_control(QWidget* root, int id) {
  if (!root) return nullptr;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QVariant v = w->property("ctlId");
    if (v.isValid() && v.toInt() == id) return w;
  }
  return nullptr;
}

bool class_dialogs_available(const char* what) {
  // Only the Qt backend can run these dialogs. With another one the refusal is journaled and
  // DoModal returns -1.
  if (dynamic_cast<plat::qtui::QtBackend*>(&plat::ui())) return true;
  plat::headless_ui().journal(std::string(what ? what : "dialog") + ": class-library dialogs need ORDEL_UI=qt -> -1");
  return false;
}

// -- what the three share ---------------------------------------------------

J7Window::J7Window(QWidget* self, bool sheet) : self_(self), sheet_(sheet) {
  // Sheets use the tall form from the start; dialogs and pages follow the user's setting.
  m_bTallHint = sheet ? true : reg_settings.reg_work_tall_hint != 0;
  m_strHintTitle = qstr(field_of_hints(4));
  if (g_windows++ == 0 && qApp) {
    g_router = new KeyRouter;
    qApp->installEventFilter(g_router);
  }
}

J7Window::~J7Window() {
  if (--g_windows == 0 && g_router) {
    // The filter is taken off before it is deleted. qApp is null once the application object is
    // gone.
    if (qApp) qApp->removeEventFilter(g_router);
    delete g_router;
    g_router = nullptr;
  }
}

// Call this before the first hint is made: SetControlTextByType keeps the form and title it finds
// then for all later hints of this window.
void J7Window::SetHintStyle(bool tall, const char* title_cp1251) {
  m_bTallHint = tall;
  m_strHintTitle = title_cp1251 ? qstr(title_cp1251) : qstr(field_of_hints(4));
}

void J7Window::SetControlTextByType(int id, const char* text_cp1251) {
  // The setting that turns hints off applies to dialogs and pages, not to sheets.
  if (!sheet_ && reg_settings.reg_work_button_hint == 0) return;
  QWidget* control = find_control(self_, id);
  if (!control) return;
  std::string text;
  if (text_cp1251) {
    text = text_cp1251;
  } else {
    const int help_id = sheet_ ? ID_SHEET_HELP : ID_HELP;
    // For ID_APPLY this gives 2, so the hint is field 2, a line break and field 3. The help button
    // gets field 3 alone, and other ids without a text get "?".
    const int field = id == ID_OK ? 0 : id == ID_CANCEL ? 1 : id == ID_APPLY ? 2 : -1;
    if (field >= 0) text = field_of_hints(field) + "\n" + field_of_hints(3);
    else if (id == help_id) text = field_of_hints(3);
    else text = "?";
  }
  if (!m_bHintCreated) {
    m_bHintCreated = true;
    hint_tall_made_ = m_bTallHint;
    hint_title_made_ = m_strHintTitle;
  }
  if (!m_bTallHint)
    for (char c : {'\r', '\n', '\t'}) text_replace_char(text, c, ' ');
  QString tip = qstr(text);
  // The text is escaped before its line breaks become <br>, otherwise the tags themselves would
  // show as text.
  if (hint_tall_made_) {
    tip = "<p style=\"white-space:pre\">" + info_icon_html() + "&nbsp;<b>" + hint_title_made_.toHtmlEscaped() +
          "</b></p><p>" + tip.remove('\r').toHtmlEscaped().replace('\n', "<br>") + "</p>";
  }
  control->setToolTip(tip);
}

bool J7Window::OnHelpInfo() {
  if (m_nHelpType == 0) {
    help_show_topic(m_nHelpId);
  } else if (m_nHelpType == 1) {
    help_show_topic2(m_nHelpId);
  } else if (find_control(self_, ID_HELP)) {
    // Queued, so the key event is finished before the command runs; with self_ as context, the
    // call is dropped if the window goes first.
    QMetaObject::invokeMethod(self_, [this] { OnCommand(ID_HELP); }, Qt::QueuedConnection);
  }
  // F1 counts as handled even when no help was found to show.
  return true;
}

void J7Window::OnOwnerMoved(QSize) {}

void J7Window::OnCommand(int) {}

void J7Window::OnControlNotify(int, int, QWidget*) {}

bool J7Window::PreTranslateKey(QKeyEvent& key, QWidget* focus) {
  if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) return OnHelpInfo();
  if (key.key() == Qt::Key_Escape) {
    // The parent gets its own copy of Escape, and false lets the focused control see the key as
    // well.
    if (m_bChild) post_key(self_->parentWidget(), key);
    return false;
  }
  if (!is_enter(key)) return false;
  if (key.modifiers() & Qt::ControlModifier) {
    if (!m_bChild) return false;
    post_key(self_->parentWidget(), key);
  }
  // The key passes untouched when the window itself has the focus or the control wants Enter.
  // Otherwise Enter acts as Tab, and Shift+Enter goes backwards.
  if (!focus || focus == self_ || control_keeps_enter(focus)) return false;
  // Tab's move, in the window's own focus chain: the focus stays in it.
  MoveFocus(!(key.modifiers() & Qt::ShiftModifier));
  return true;
}

// -- the dialog -------------------------------------------------------------

CDialogJ7::CDialogJ7(int template_id, QWidget* parent) : QDialog(parent), J7Window(this, false) {
  // The controls exist once the constructor is done, so they can be found and filled before
  // DoModal; their clicks arrive only after OnInitDialog.
  load_template(this, template_id);
}

CDialogJ7::~CDialogJ7() = default;

bool CDialogJ7::OnInitDialog() {
  m_bChild = !isWindow();
  // An embedded dialog's pos() is relative to its parent, so its global corner is taken instead.
  // This starting point must be set before tracking begins, or the initial placement would be
  // reported as a move.
  m_ptCurrent = m_ptLast = isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
  m_sizeMoved = QSize(0, 0);
  m_bTrackMoves = true;
  wire_buttons(this, this);
  return true;
}

int CDialogJ7::DoModal() {
  if (!class_dialogs_available(plat::qtui::cp1251(windowTitle()).c_str())) return -1;
  // Not null here, since class_dialogs_available has just made the same cast.
  auto* backend = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
  OnInitDialog();
  return modal_code(backend->run_modal_dialog(*this));
}

// The ids must be ints and the list must end with 0, which is the only thing that stops the loop.
int CDialogJ7::ForEachControl(CDialogJ7* dialog, int tall, ...) {
  dialog->SetHintStyle(tall != 0, nullptr);
  va_list ids;
  va_start(ids, tall);
  for (int id = va_arg(ids, int); id != 0; id = va_arg(ids, int)) dialog->SetControlTextByType(id, nullptr);
  va_end(ids);
  return 0;
}

void CDialogJ7::RememberControls(CDialogJ7* dialog, int first, int flags, ...) {
  QWidget* first_widget = find_control(dialog, first);
  if (!first_widget) return;
  auto rect_of = [dialog](QWidget* w) {
    // Mapped to the dialog, so that controls with different parents can be compared in one
    // coordinate system.
    const QPoint p = w->mapTo(dialog, QPoint(0, 0));
    return plat::UiRect{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
  };
  std::vector<CTRL_INFO> controls{{first, rect_of(first_widget)}};
  // Runs parallel to controls: the same index means the same control. Ids that are not found are
  // left out of both.
  std::vector<QWidget*> widgets{first_widget};
  va_list ids;
  va_start(ids, flags);
  for (int id = va_arg(ids, int); id != 0; id = va_arg(ids, int)) {
    if (QWidget* w = find_control(dialog, id)) {
      controls.push_back({id, rect_of(w)});
      widgets.push_back(w);
    }
  }
  va_end(ids);
  // With nothing to move, the first control stays visible too.
  if (controls.size() < 2) return;
  int dx = 0, dy = 0;
  ctrl_info_shift(controls, flags, &dx, &dy);
  first_widget->hide();
  // Starts at 1 because the first control is hidden, not moved. An offset is the same in the
  // coordinates of each parent, so adding it to pos() is enough.
  for (std::size_t i = 1; i < widgets.size(); ++i) widgets[i]->move(widgets[i]->pos() + QPoint(dx, dy));
}

bool CDialogJ7::RepositionControls(QPoint pos) {
  m_ptCurrent = pos;
  if (!m_bTrackMoves || m_ptCurrent == m_ptLast) return false;
  // The step since the last report, not the total: from (100, 50) to (130, 40) gives (30, -10).
  m_sizeMoved = QSize(m_ptCurrent.x() - m_ptLast.x(), m_ptCurrent.y() - m_ptLast.y());
  m_ptLast = m_ptCurrent;
  return true;
}

void CDialogJ7::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (RepositionControls(isWindow() ? pos() : mapToGlobal(QPoint(0, 0))) && !m_sizeMoved.isNull()) {
    plat::call_guarded("move handler", [&] { OnOwnerMoved(m_sizeMoved); });
  }
}

bool CDialogJ7::PreTranslateKey(QKeyEvent& key, QWidget* focus) {
  // Ctrl+Enter in a top-level dialog presses its default button, as the
  // standard handling of Enter does (Qt's own skips a modified Enter).
  if (is_enter(key) && (key.modifiers() & Qt::ControlModifier) && !m_bChild) {
    QPushButton* chosen = nullptr;
    for (QPushButton* b : findChildren<QPushButton*>())
      if (b->isDefault() && b->isVisible() && b->isEnabled()) chosen = b;
    // A visible, enabled default button comes first and the one with ID_OK is the fallback. With
    // neither, the key goes on to the control.
    if (!chosen) chosen = qobject_cast<QPushButton*>(find_control(this, ID_OK));
    if (!chosen) return false;
    chosen->click();
    return true;
  }
  return J7Window::PreTranslateKey(key, focus);
}

// focusNextPrevChild is a protected member of QWidget, so J7Window cannot call it through self_
// and the derived classes supply this.
void CDialogJ7::MoveFocus(bool next) { focusNextPrevChild(next); }

void CDialogJ7::OnCommand(int id) {
  // accept makes DoModal return 1 and reject makes it return 2, by way of modal_code. Other ids do
  // nothing here.
  if (id == ID_OK) accept();
  else if (id == ID_CANCEL) reject();
}

// -- the sheet ----------------------------------------------------------------

CPropertySheetJ7::CPropertySheetJ7(int caption_id, QWidget* parent, int first_page)
    : QDialog(parent), J7Window(this, true), tabs_(new QTabWidget(this)), first_page_(first_page) {
  setWindowTitle(qstr(txt_load(caption_id)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const struct {
    int id;
    int field;
  } buttons[] = {{ID_OK, 0}, {ID_CANCEL, 1}, {ID_APPLY, 2}, {ID_SHEET_HELP, 3}};
  // Matched to buttons by index, so both lists must keep the same order.
  static const char* const kLabels[] = {"ОК", "Отмена", "Применить", "Справка"};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    auto* b = new QPushButton(qstr(kLabels[i]), this);
    b->setProperty("ctlId", buttons[i].id);
    if (buttons[i].id == ID_OK) b->setDefault(true);
    row->addWidget(b);
  }
  layout->addLayout(row);
}

CPropertySheetJ7::~CPropertySheetJ7() = default;

// The tab takes the page's title as it is now; a later change of the title does not reach it. The
// tab widget becomes the page's parent and owner.
void CPropertySheetJ7::AddPage(CPropertyPageJ7* page) { tabs_->addTab(page, page->windowTitle()); }

CPropertyPageJ7* CPropertySheetJ7::GetActivePage() const {
  return dynamic_cast<CPropertyPageJ7*>(tabs_->currentWidget());
}

int CPropertySheetJ7::ForEachControl(CPropertySheetJ7* sheet, int tall, ...) {
  sheet->SetHintStyle(tall != 0, nullptr);
  va_list ids;
  va_start(ids, tall);
  for (int id = va_arg(ids, int); id != 0; id = va_arg(ids, int)) sheet->SetControlTextByType(id, nullptr);
  va_end(ids);
  return 0;
}

bool CPropertySheetJ7::OnInitDialog() {
  // A number outside the pages leaves the current tab as it is.
  if (first_page_ >= 0 && first_page_ < tabs_->count()) tabs_->setCurrentIndex(first_page_);
  for (int i = 0; i < tabs_->count(); ++i)
    if (auto* page = dynamic_cast<CPropertyPageJ7*>(tabs_->widget(i))) page->OnInitDialog();
  wire_buttons(this, this);
  m_ptLast = pos();
  // A position reported before this point is kept, so m_sizeMoved holds its distance from the real
  // one: (60, 30) reported against (40, 30) gives (20, 0).
  if (!moved_before_init_) m_ptCurrent = m_ptLast;
  m_sizeMoved = QSize(m_ptCurrent.x() - m_ptLast.x(), m_ptCurrent.y() - m_ptLast.y());
  m_bTrackMoves = true;
  return true;
}

int CPropertySheetJ7::DoModal() {
  if (!class_dialogs_available(plat::qtui::cp1251(windowTitle()).c_str())) return -1;
  auto* backend = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
  OnInitDialog();
  return modal_code(backend->run_modal_dialog(*this));
}

bool CPropertySheetJ7::OnWindowPosChanged(QPoint pos) {
  m_ptCurrent = pos;
  moved_before_init_ = true;
  if (!m_bTrackMoves || m_ptCurrent == m_ptLast) return false;
  m_sizeMoved = QSize(m_ptCurrent.x() - m_ptLast.x(), m_ptCurrent.y() - m_ptLast.y());
  m_ptLast = m_ptCurrent;
  return true;
}

void CPropertySheetJ7::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (OnWindowPosChanged(pos()) && !m_sizeMoved.isNull()) {
    // Only the page in front hears of the move.
    if (CPropertyPageJ7* page = GetActivePage()) {
      plat::call_guarded("move handler", [&] { page->OnOwnerMoved(m_sizeMoved); });
    }
  }
}

bool CPropertySheetJ7::PreTranslateKey(QKeyEvent& key, QWidget* focus) {
  if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) return OnHelpInfo();
  if (!is_enter(key) || (key.modifiers() & Qt::ControlModifier)) return false;
  CPropertyPageJ7* page = GetActivePage();
  // Enter is used up even without a page or a control to go to, so it does not press the sheet's
  // default button.
  if (!page) return true;
  // The page's controls that Tab reaches, in the window's tab order.
  std::vector<QWidget*> order;
  // The focus chain is a ring through the whole window, so the walk stops when it returns to the
  // page, and widgets outside the page are skipped.
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
      continue;
    // A widget with a focus proxy hands its focus to another one, so it is no stop of its own.
    if (w->focusProxy()) continue;
    order.push_back(w);
  }
  if (order.empty()) return true;
  const bool back = key.modifiers() & Qt::ShiftModifier;
  const int n = static_cast<int>(order.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == focus || order[i]->isAncestorOf(focus)) at = i;
  // Adding n - 1 steps back without going negative: with 4 controls, back from 0 gives 3 and
  // forward from 3 gives 0. When the focus is outside the page, it enters at the first control, or
  // at the last with Shift.
  const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
  order[next]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

void CPropertySheetJ7::OnCommand(int id) {
  if (id == ID_OK) accept();
  else if (id == ID_CANCEL) reject();
  else if (id == ID_SHEET_HELP) OnHelpInfo();
}

// -- the page -----------------------------------------------------------------

CPropertyPageJ7::CPropertyPageJ7(int template_id, int caption_id) : QWidget(nullptr), J7Window(this, false) {
  load_template(this, template_id);
  // A caption replaces the title that the template gave.
  if (caption_id > 0) setWindowTitle(qstr(txt_load(caption_id)));
}

CPropertyPageJ7::~CPropertyPageJ7() = default;

void CPropertyPageJ7::MoveFocus(bool next) { focusNextPrevChild(next); }

bool CPropertyPageJ7::OnInitDialog() {
  // Has to run after AddPage, which gives the page its parent; before that it would count as a
  // window. No position is tracked here, since the sheet reports the moves.
  m_bChild = !isWindow();
  wire_buttons(this, this);
  return true;
}

}  // namespace uiqt

namespace uiqt {

bool load_template_into(QWidget* host, int template_id) {
  if (!host || template_id <= 0) return false;
  // load_template returns nothing, so success is read from the number of child widgets: a missing
  // or unreadable template leaves it unchanged.
  const auto before = host->findChildren<QWidget*>().size();
  load_template(host, template_id);
  return host->findChildren<QWidget*>().size() > before;
}

}  // namespace uiqt
