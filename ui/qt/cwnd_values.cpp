/*
 * Lets number fields and value-list combos that expect a template dialog work on the Qt widgets of
 * any window. The functions at the end take a widget, read its control id, find its owning window
 * and pass that window's adapter to the dialog code. The adapter is made on first use, lives as a
 * child of the window and finds widgets by id. Hooks set through it receive Qt events as
 * Windows-style messages, and may draw and measure combo items. A control needs its id and its
 * parent before these calls, else they do nothing and return 0.
 */
#include "ui/qt/cwnd_values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <map>
#include <string>

#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/guard.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/pvalcombo.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {
namespace {

using plat::qtui::cp1251;
using plat::qtui::qstr;

// The id is kept in the widget's "ctlId" property. Zero stands for no id, so a control numbered 0
// cannot be reached.
int id_of(const QWidget* w) {
  const QVariant v = w ? w->property("ctlId") : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

// The window whose controls a control is one of: the nearest dialog, sheet
// or page, else the top window.
QWidget* owner_of(QWidget* control) {
  // The search starts at the parent, so a control is never its own owner. A page inside a sheet is
  // met before the sheet, which keeps equal ids on different pages apart.
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (dynamic_cast<J7Window*>(w)) return w;
    if (w->isWindow()) return w;
  }
  return nullptr;
}

// Declared ahead because the delegate calls the adapter and the adapter creates the delegate; the
// delegate's methods follow the adapter's definition.
class WindowControls;

// Items of a subclassed combo: measured and drawn by its hook, else as usual.
class HookedItems final : public QStyledItemDelegate {
 public:
  HookedItems(WindowControls& controls, int id, QObject* parent)
      : QStyledItemDelegate(parent), controls_(controls), id_(id) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  WindowControls& controls_;
  int id_;
};

// A class-library window's controls as a template dialog: what number
// fields and value-list combos ask of their dialog, over the widgets.
class WindowControls final : public QObject, public plat::TmplDialog {
 public:
  // Being the window's child ties the adapter's life to the window and lets cwnd_controls find it
  // again.
  explicit WindowControls(QWidget* window) : QObject(window), window_(window) {
    setObjectName("j7Controls");
  }
  ~WindowControls() override {
    // The fields' records go with the window: their hooks hear WM_DESTROY.
    // The widgets are gone by now.
    dying_ = true;
    // Walks a copy, since a hook may remove itself through set_hook while it handles the message.
    // With dying_ set, widget() returns null, so a hook that asks for a control now finds none.
    const auto hooks = hooks_;
    for (const auto& [id, h] : hooks)
      plat::call_guarded("control hook", [&] { return h.hook(*this, plat::WM_DESTROY, 0, 0, h.context); });
  }

  plat::WindowHandle handle() override { return window_.data(); }
  bool modal() const override { return false; }
  const std::string& name() const override { return name_; }

  bool has_item(int id) override { return widget(id) != nullptr; }
  // Puts the text where the widget's kind keeps it. A combo takes it only if it is editable; an
  // unknown id fails every cast and changes nothing.
  void set_text(int id, const char* text) override {
    QWidget* w = widget(id);
    const QString t = qstr(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  }
  std::string text(int id) override {
    QWidget* w = widget(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return cp1251(e->text());
    // Unlike set_text, this also serves a combo that is not editable, giving its chosen item.
    if (auto* c = qobject_cast<QComboBox*>(w)) return cp1251(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return cp1251(b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return cp1251(l->text());
    return {};
  }
  void set_int(int id, long value) override { set_text(id, std::to_string(value).c_str()); }
  // The whole text apart from outer blanks must be a number: " 12 " gives 12, while "12a" and an
  // empty field give 0 with ok false. The caller may pass a null ok.
  long get_int(int id, bool* ok) override {
    bool good = false;
    const long v = qstr(text(id)).trimmed().toLong(&good);
    if (ok) *ok = good;
    return good ? v : 0;
  }
  void set_check(int id, int state) override {
    // Any state but 0 counts as checked, so check() reports only 0 or 1.
    if (auto* b = qobject_cast<QAbstractButton*>(widget(id))) b->setChecked(state != 0);
  }
  int check(int id) override {
    auto* b = qobject_cast<QAbstractButton*>(widget(id));
    return b && b->isChecked() ? 1 : 0;
  }
  void enable(int id, bool on) override {
    if (QWidget* w = widget(id)) w->setEnabled(on);
  }
  bool enabled(int id) override {
    QWidget* w = widget(id);
    return w && w->isEnabled();
  }
  void show(int id, bool on) override {
    // Id 0 means the window itself, here and in visible() and rect().
    if (QWidget* w = id ? widget(id) : window_.data()) w->setVisible(on);
  }
  bool visible(int id) override {
    QWidget* w = id ? widget(id) : window_.data();
    // A control is judged relative to the window, so it counts as visible even while the window is
    // still hidden, unless it or a parent between them was hidden.
    return w && (id ? w->isVisibleTo(window_) : w->isVisible());
  }
  // Right and bottom are exclusive, unlike QRect's: a control 10 wide at x 5 spans 5 to 15.
  // Controls are given in the window's coordinates, and the window itself starts at 0, 0.
  plat::UiRect rect(int id) override {
    QWidget* w = id ? widget(id) : window_.data();
    if (!w) return {0, 0, 0, 0};
    if (!id) return {0, 0, w->width(), w->height()};
    const QPoint p = w->mapTo(window_, QPoint(0, 0));
    return {p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
  }
  void move(int id, const plat::UiRect& r) override {
    if (QWidget* w = widget(id)) w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  void set_focus(int id) override {
    if (QWidget* w = widget(id)) {
      w->setFocus(Qt::OtherFocusReason);
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
  }
  int focus() override {
    // During destruction widgets can no longer be looked up, so the last hooked control noted by
    // eventFilter answers instead.
    if (dying_) return focus_id_;
    // Climbs from the focused widget, because the focus may lie in an inner part of a control. The
    // lookup must lead back to the same widget, or the id belongs to some other window's control.
    for (QWidget* w = QApplication::focusWidget(); w && w != window_; w = w->parentWidget())
      if (const int id = id_of(w); id && widget(id) == w) return id;
    return 0;
  }
  void set_font(int, plat::FontHandle) override {}
  void set_caption(const char* caption) override {
    if (window_) window_->setWindowTitle(qstr(caption));
  }
  std::string caption() override { return window_ ? cp1251(window_->windowTitle()) : std::string(); }

  void list_reset(int id) override {
    if (auto* c = combo(id)) c->clear();
    else if (auto* l = list(id)) l->clear();
  }
  int list_add(int id, const char* text) override { return list_insert(id, list_count(id), text); }
  int list_insert(int id, int index, const char* text) override {
    const int n = list_count(id);
    // A negative or too large index appends: with 3 items, 7 becomes 3, and that place is
    // returned.
    if (index < 0 || index > n) index = n;
    if (auto* c = combo(id)) c->insertItem(index, qstr(text));
    else if (auto* l = list(id)) l->insertItem(index, qstr(text));
    else return -1;
    return index;
  }
  void list_delete(int id, int index) override {
    if (auto* c = combo(id)) c->removeItem(index);
    else if (auto* l = list(id)) delete l->takeItem(index);
  }
  int list_count(int id) override {
    if (auto* c = combo(id)) return c->count();
    if (auto* l = list(id)) return l->count();
    return 0;
  }
  std::string list_text(int id, int index) override {
    if (auto* c = combo(id)) return cp1251(c->itemText(index));
    if (auto* l = list(id); l && l->item(index)) return cp1251(l->item(index)->text());
    return {};
  }
  void list_set_data(int id, int index, std::intptr_t data) override {
    // Stored as a 64-bit integer, wide enough for a pointer; list_data reads it back the same way
    // and gives 0 for an item without data.
    if (auto* c = combo(id)) c->setItemData(index, QVariant::fromValue<qlonglong>(data));
    else if (auto* l = list(id); l && l->item(index)) l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
  }
  std::intptr_t list_data(int id, int index) override {
    if (auto* c = combo(id)) return static_cast<std::intptr_t>(c->itemData(index).toLongLong());
    if (auto* l = list(id); l && l->item(index)) return static_cast<std::intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong());
    return 0;
  }
  void list_select(int id, int index) override {
    // An index past the end clears the combo's selection.
    if (auto* c = combo(id)) c->setCurrentIndex(index < c->count() ? index : -1);
    else if (auto* l = list(id)) l->setCurrentRow(index);
  }
  int list_selection(int id) override {
    if (auto* c = combo(id)) return c->currentIndex();
    if (auto* l = list(id)) return l->currentRow();
    return -1;
  }

  // Scroll bars, up-downs and tabs are not served here.
  void set_range(int, int, int, int) override {}
  void set_pos(int, int) override {}
  int pos(int) override { return 0; }
  int tab_add(int, const char*) override { return -1; }
  void tab_select(int, int) override {}
  int tab_selection(int) override { return -1; }
  bool add_control(const plat::TmplControl&) override { return false; }
  void invalidate() override {
    if (window_) window_->update();
  }
  void set_timer(int, unsigned) override {}
  void kill_timer(int) override {}
  // The window's own code handles its messages: none go through here.
  void post(unsigned, std::uintptr_t, std::intptr_t) override {}
  std::intptr_t send(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
  void end(int) override {}

  void set_hook(int id, plat::TmplProc hook, void* context) override {
    QWidget* w = widget(id);
    // Only the record is dropped. The event filter and the item delegate stay in place, and both
    // fall back to normal behaviour when the id has no hook.
    if (!hook) {
      hooks_.erase(id);
      if (w) w->setContextMenuPolicy(Qt::DefaultContextMenu);
      return;
    }
    if (!w) return;
    // Setting a hook again replaces the old one. Qt keeps a single entry for a repeated event
    // filter, so messages do not arrive twice.
    hooks_[id] = {hook, context};
    w->installEventFilter(this);
    // The right button of a subclassed control is its hook's, not a context menu's.
    w->setContextMenuPolicy(Qt::NoContextMenu);
    // One delegate is enough for later hooks too, as it looks the hook up by id at each call. The
    // plain dynamic_cast is needed because the class has no Q_OBJECT.
    if (auto* c = qobject_cast<QComboBox*>(w); c && !dynamic_cast<HookedItems*>(c->itemDelegate()))
      c->setItemDelegate(new HookedItems(*this, id, c));
  }
  bool control(int id, plat::TmplControl& out) override {
    QWidget* w = widget(id);
    if (!w) return false;
    unsigned style = 0;
    bool style_known = false;
    out = {};
    out.id = id;
    out.cls = plat::tmpl_class_from_name(control_class(w, style, style_known));
    out.style = style;
    // Read-only can change at run time, so it is taken from the widget and added to the style.
    if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) out.style |= plat::ES_READONLY;
    out.rect = rect(id);
    out.text = text(id);
    out.name = w->objectName().toStdString();
    out.enabled = w->isEnabled();
    out.visible = w->isVisibleTo(window_);
    return true;
  }

  // A hooked control's message; 0 when it has no hook or the hook let it pass.
  std::intptr_t to_hook(int id, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    const auto it = hooks_.find(id);
    if (it == hooks_.end()) return 0;
    // Copied because the hook may erase or replace its own record while it runs.
    const Hook h = it->second;
    return plat::call_guarded("control hook", [&] { return h.hook(*this, message, wparam, lparam, h.context); });
  }
  // An owner-drawn item of a combo into `where`; false when the hook drew nothing.
  bool draw_item(int id, int index, QPainter& painter, const QRect& where, unsigned state) {
    auto* c = combo(id);
    // Index -1, a combo without a choice, is refused here, and the caller then draws in the
    // standard way.
    if (!c || index < 0 || where.isEmpty()) return false;
    // The hook draws on a white picture of its own whose origin is the item's corner. It is copied
    // to the painter only if the hook reports success, so a hook that declines leaves no trace.
    plat::qtui::QtSurface picture(nullptr, where.width(), where.height());
    picture.set_font(c->font());
    picture.fill_rect({0, 0, where.width(), where.height()}, 0x00FFFFFF);
    plat::DrawItem d{plat::ODT_COMBOBOX, id, index, plat::ODA_DRAWENTIRE,
                     state | (c->isEnabled() ? 0u : unsigned(plat::ODS_DISABLED)),
                     {0, 0, where.width(), where.height()}, &picture, list_data(id, index), list_text(id, index)};
    if (!to_hook(id, plat::WM_DRAWITEM, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&d))) return false;
    painter.drawImage(where.topLeft(), picture.image());
    return true;
  }
  int item_height(int id, int index, int standard) {
    // The hook starts from the standard height and may change it; the result counts only if it
    // returns nonzero.
    plat::MeasureItem m{plat::ODT_COMBOBOX, id, index, 0, standard, list_data(id, index)};
    return to_hook(id, plat::WM_MEASUREITEM, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&m)) ? m.item_height
                                                                                                      : standard;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    const int id = id_of(w);
    // Passes over controls whose hook was removed and widgets that the id no longer leads to. It
    // also stops all filtering during destruction, when the lookup gives null.
    if (!id || !hooks_.count(id) || widget(id) != w) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        unsigned modifiers = 0;
        if (k->modifiers() & Qt::ControlModifier) modifiers |= plat::KEYMOD_CTRL;
        if (k->modifiers() & Qt::ShiftModifier) modifiers |= plat::KEYMOD_SHIFT;
        if (k->modifiers() & Qt::AltModifier) modifiers |= plat::KEYMOD_ALT;
        // A nonzero answer swallows the key before the widget sees it. The last parameter carries
        // the modifier flags.
        return to_hook(id, plat::WM_KEYDOWN, std::uintptr_t(plat::qtui::vk_from_qt_key(k->key())),
                       std::intptr_t(modifiers)) != 0;
      }
      // Focus events are reported but never swallowed, as the widget needs them for its own caret
      // and frame.
      case QEvent::FocusIn:
        focus_id_ = id;
        to_hook(id, plat::WM_SETFOCUS, 0, 0);
        return false;
      case QEvent::FocusOut:
        // Cleared only by the control that is noted, so another control's loss of focus cannot
        // wipe it.
        if (focus_id_ == id) focus_id_ = 0;
        to_hook(id, plat::WM_KILLFOCUS, 0, 0);
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        return to_hook(id, mouse_message(m), 0,
                       static_cast<std::intptr_t>(plat::make_wparam(unsigned(p.x()), unsigned(p.y())))) != 0;
      }
      // Returning true replaces the combo's own painting; for other widgets the call returns false
      // and they paint themselves.
      case QEvent::Paint: return paint_combo(id);
      default: return false;
    }
  }

 private:
  struct Hook {
    plat::TmplProc hook;
    void* context;
  };

  // A button other than middle or right counts as left. Only the left one has a double-click
  // message; a second quick press of the others is sent as another button-down.
  static unsigned mouse_message(const QMouseEvent* m) {
    if (m->button() == Qt::MiddleButton)
      return m->type() == QEvent::MouseButtonRelease ? plat::WM_MBUTTONUP : plat::WM_MBUTTONDOWN;
    const bool right = m->button() == Qt::RightButton;
    if (m->type() == QEvent::MouseButtonRelease) return right ? plat::WM_RBUTTONUP : plat::WM_LBUTTONUP;
    if (m->type() == QEvent::MouseButtonDblClick && !right) return plat::WM_LBUTTONDBLCLK;
    return right ? plat::WM_RBUTTONDOWN : plat::WM_LBUTTONDOWN;
  }
  QWidget* widget(int id) {
    if (id == 0 || !window_ || dying_) return nullptr;
    auto it = found_.find(id);
    // A deleted widget empties its QPointer, so a control recreated under the same id is looked up
    // anew. Misses are not stored, which lets a control added later be found.
    if (it != found_.end() && it->second) return it->second;
    QWidget* w = find_control(window_, id);
    if (w) found_[id] = w;
    return w;
  }
  QComboBox* combo(int id) { return qobject_cast<QComboBox*>(widget(id)); }
  QListWidget* list(int id) { return qobject_cast<QListWidget*>(widget(id)); }
  // A closed combo whose hook draws its items: the frame by the style, the
  // chosen item by the hook.
  bool paint_combo(int id) {
    auto* c = combo(id);
    // An editable combo shows its text in a line edit of its own, so it keeps its normal painting.
    if (!c || c->isEditable()) return false;
    // Qt allows painting on a widget only during its paint event, so this must be called only from
    // the Paint case of eventFilter.
    QStylePainter painter(c);
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    if (!draw_item(id, c->currentIndex(), painter, field, plat::ODS_COMBOBOXEDIT)) {
      // Without a hook's picture the style draws the text, which initFrom does not fill in.
      opt.currentText = c->currentText();
      painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
    return true;
  }

  QPointer<QWidget> window_;
  std::string name_;
  std::map<int, Hook> hooks_;
  int focus_id_ = 0;  // the hooked control that has the focus
  bool dying_ = false;
  std::map<int, QPointer<QWidget>> found_;
};

QSize HookedItems::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize standard = QStyledItemDelegate::sizeHint(option, index);
  // Only the height is the hook's to choose; the width stays the standard one.
  return {standard.width(), controls_.item_height(id_, index.row(), standard.height())};
}

void HookedItems::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Only the selection is passed on here; draw_item adds the disabled flag itself.
  const unsigned state = (option.state & QStyle::State_Selected) ? unsigned(plat::ODS_SELECTED) : 0u;
  if (!controls_.draw_item(id_, index.row(), *painter, option.rect, state))
    QStyledItemDelegate::paint(painter, option, index);
}

// The template dialog of a control's window and the control's id; null when
// the control has no id or no window.
plat::TmplDialog* controls_of(QWidget* control, int& id) {
  id = id_of(control);
  return id ? cwnd_controls(owner_of(control)) : nullptr;
}

}  // namespace

// Searches the direct children first, so each window has one adapter and hooks set in separate
// calls share one table. A null window gives null.
plat::TmplDialog* cwnd_controls(QWidget* window) {
  if (!window) return nullptr;
  for (QObject* child : window->children())
    if (auto* c = dynamic_cast<WindowControls*>(child)) return c;
  return new WindowControls(window);
}

}  // namespace uiqt

int cwnd_make_calc(QWidget* edit, const double* step, const double* value) {
  int id = 0;
  plat::TmplDialog* d = uiqt::controls_of(edit, id);
  return d ? dlg_make_calc(id, d, step, value) : 0;
}

int edit_set_double(QLineEdit* edit, double step, double value) { return cwnd_make_calc(edit, &step, &value); }

int edit_set_int(QLineEdit* edit, int value) {
  // The value takes the same path as a double, which holds any int exactly.
  const double step = -1, v = value;
  return cwnd_make_calc(edit, &step, &v);
}

int combo_fill_pval_list(QComboBox* box, PVAL_LIST* list, int value) {
  int id = 0;
  plat::TmplDialog* d = uiqt::controls_of(box, id);
  return d ? combo_fill_pval_int(d, id, list, value) : 0;
}

// Passes a draw request on to the value-list code with the same adapter and id that
// combo_fill_pval_list uses for this box.
int combo_drawitem_pval(QComboBox* box, const plat::DrawItem* item) {
  int id = 0;
  plat::TmplDialog* d = uiqt::controls_of(box, id);
  return d ? dlg_drawitem_pval(d, id, item) : 0;
}
