// Template dialogs on real widgets: the form made by the UI loader, its
// controls matched to the template's table by object name, and the widgets'
// signals and events turned into the Windows messages the procedure expects.
// In a scripted run the answer script's steps are played as a user's input.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QClipboard>
#include <QTextCursor>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUiLoader>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/com/classes.h"
#include "platform/com/control.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_list_columns.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_titled_pics.h"
#include "platform/qt/qt_toolbar.h"
#include "platform/qt/qt_tree_pics.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/tmpl_headless.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/tmpl_lists.h"
#include "platform/ui/tree_drag.h"
#include "platform/ui/tree_pics.h"

namespace plat::qtui {
namespace {

// Where a user clicks a check box: on its box. (Qt takes a click only on
// the box and its text, and a box's control is often wider than both.)
QPoint check_box_point(QAbstractButton& button) {
  // The indicator's rectangle comes from the widget's current style: a box of 13 by 13 at (0, 2)
  // gives the point (6, 8). A style that reports no valid rectangle yields (-1, -1), and the
  // caller passes that on to send_click() as it is.
  QStyleOptionButton option;
  option.initFrom(&button);
  const bool radio = qobject_cast<QRadioButton*>(&button) != nullptr;
  const QRect box = button.style()->subElementRect(
      radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &button);
  return box.isValid() ? box.center() : QPoint(-1, -1);
}

using Step = HeadlessUi::DialogStep;

// A list view row's check state as the procedure was last told it.
constexpr int kCheckSeen = Qt::UserRole + 1;
// A tree item's handle and the program's value.
constexpr int kTreeHandle = Qt::UserRole + 2, kTreeData = Qt::UserRole + 3, kTreeState = Qt::UserRole + 4;

// One control: the template's record of it and what this host must remember beside the widget.
// heights, widths and data run parallel to the rows of a list or combo, so list_insert(),
// list_delete() and list_reset() change them together with the widget. The entries live in a
// vector that add_control() can grow, so a Ctl pointer may go stale across a call into the
// procedure; tree_selection_changed() shows the pattern of finding it again by id.
struct Ctl {
  TmplControl def;
  QPointer<QWidget> widget;
  TmplProc hook = nullptr;
  void* hook_context = nullptr;
  std::vector<int> heights;           // owner-drawn items, as measured
  std::vector<int> widths;
  std::vector<std::intptr_t> data;    // the items' data
  int pos = 0;                        // an up-down's position the procedure last saw
  std::shared_ptr<ToolbarCtl> toolbar;  // a toolbar's buttons; its widget paints them
  std::shared_ptr<CTitledPicsWnd> strip;  // a picture strip's pictures; its widget paints them
  ComPtr<IUnknown> object;              // an Object control's object; it outlives its window
  int tree_selection = 0;               // a tree's selected item as the procedure knows it
  int tree_next = 1;                    // the handle of a tree's next item
};

// An Object control: the object made from its class id and its window as a
// child of parent; false when either cannot be made.
bool make_object_control(const TmplControl& c, QWidget* parent, ComPtr<IUnknown>& object, QWidget*& window) {
  // The attempt ends at the first step that fails: a class id that does not parse, a class that
  // gives no IControlWindow in process, a window that is not made. `object` is filled in after the
  // window exists, so on failure it is still as the caller passed it.
  const auto clsid = guid_from_text(c.class_id);
  if (!clsid) return false;
  ComPtr<IControlWindow> control;
  if (FAILED(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IControlWindow, control.put_void())))
    return false;
  // The cast relies on the control making its window as a QWidget with `parent` above it.
  window = static_cast<QWidget*>(control->CreateControlWindow(parent));
  if (!window) return false;
  // The local `control` pointer goes at return. The reference put into `object` is the one the
  // caller stores in the Ctl, and it keeps the object alive beside its window.
  control->QueryInterface(IID_IUnknown, object.put_void());
  window->setProperty("ctlId", c.id);
  window->setGeometry(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
  return true;
}

class QtTmplDialog;

// Owner-drawn items: their height as measured, drawn by the procedure.
class OwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  // Holds the control's id and not a Ctl pointer, so it does not matter when the dialog's vector
  // of controls grows. The parent is the combo or list it draws for, which deletes it.
  OwnerDrawDelegate(QtTmplDialog& dialog, int id, QObject* parent) : QStyledItemDelegate(parent), dialog_(dialog), id_(id) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QtTmplDialog& dialog_;
  int id_;
};

// The pictures a template's labels name by "resBitmap" or "resIcon", scaled
// into the label when it is smaller; a name the resources lack leaves it empty.
void show_resource_pictures(QWidget& form) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    const QVariant bitmap = label->property("resBitmap"), icon = label->property("resIcon");
    if (!bitmap.isValid() && !icon.isValid()) continue;
    std::string png;
    // resIcon wins when a label carries both properties, and the same choice picks the kind of
    // picture asked for in the next line.
    const QByteArray name = (icon.isValid() ? icon : bitmap).toString().toUtf8();
    if (!tmpl_find_picture(name.constData(), icon.isValid() ? 14 : 2, png)) continue;
    QPixmap pixmap;
    if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG")) continue;
    // Pictures are scaled down but not up: 64 by 32 in a label of 32 by 32 becomes 32 by 16, while
    // a picture of 16 by 16 keeps its size.
    if (pixmap.width() > label->width() || pixmap.height() > label->height())
      pixmap = pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(pixmap);
  }
}

// A dialog as the procedure sees it, on top of a QDialog. Input arrives through the signals wired
// in attach() and through the event filter, and goes out as messages through dispatch(). Messages
// from post() wait in posted_ until drain() runs outside of any dispatch. quiet_ and opening_ hold
// back notifications of changes the procedure makes itself. end() sets ended_, which stops the
// posted messages; destroy() sets destroyed_ last, which silences dispatch() and the event filter.
// A life runs: load(), one of the open calls, events or steps, destroy().
class QtTmplDialog final : public QObject,
                           public TmplDialog,
                           public TmplDialogMore,
                           public TmplDialogLists,
                           public TmplDialogListView,
                           public TmplDialogTreePics {
 public:
  QtTmplDialog(std::string name, TmplProc proc, void* context, bool modal)
      : name_(std::move(name)), proc_(proc), context_(context), modal_(modal) {}
  ~QtTmplDialog() override {
    // The controls' filters see the events of their own deletion: by then the
    // dialog is half gone, so they must not look at it.
    destroyed_ = true;
    if (window_) window_->removeEventFilter(this);
    // The child widgets die here, while ctls_, a member, still holds the strips and toolbars they
    // refer to. The windows of child dialogs lie inside this one, so the QPointers in pages_ turn
    // null and the destructors of the pages, which run after this body, delete nothing a second
    // time.
    delete window_.data();
  }

  // Makes the widgets of the form; false when the loader cannot.
  bool load(const std::string& xml, const TmplDialogDesc& desc, QWidget* owner) {
    QByteArray bytes(xml.data(), static_cast<qsizetype>(xml.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    QWidget* form = loader.load(&buffer, owner);
    window_ = qobject_cast<QDialog*>(form);
    // A form whose top widget is not a QDialog is refused. It has to be deleted here, because
    // window_ is null and the destructor would not reach it.
    if (!window_) {
      delete form;
      return false;
    }
    window_->setWindowFlag(Qt::Dialog);
    window_->installEventFilter(this);
    width_ = desc.width, height_ = desc.height;
    show_resource_pictures(*window_);
    for (const TmplControl& c : desc.controls) {
      // Controls are matched by object name. One without a name, or whose name the form lacks,
      // gets no entry in ctls_, so find() will not turn it up under its id.
      QWidget* w = c.name.empty() ? nullptr : window_->findChild<QWidget*>(QString::fromStdString(c.name));
      if (!w) continue;
      if (c.cls == TmplClass::Object) {
        // The form's placeholder gives way to the object's window; a class
        // that cannot be made ends the dialog before it shows.
        ComPtr<IUnknown> object;
        QWidget* made = nullptr;
        // The object's window is made beside the placeholder, takes over its geometry and its
        // hidden state, and only then is the placeholder deleted. isHidden() is asked and not
        // isVisible(), because isVisible() is false for a child as long as its form has not been
        // shown.
        if (!make_object_control(c, w->parentWidget(), object, made)) {
          std::fprintf(stderr, "%s: no control of class %s\n", name_.c_str(), c.class_id.c_str());
          return false;
        }
        made->setGeometry(w->geometry());
        made->setVisible(!w->isHidden());
        delete w;
        attach(c, made);
        // attach() appends to ctls_, so back() is the entry it has just made; nothing that could
        // add a control may come between the two lines.
        ctls_.back().object = std::move(object);
        continue;
      }
      if (c.cls == TmplClass::Pictures) {
        // Likewise a picture strip's own widget.
        std::shared_ptr<CTitledPicsWnd> strip;
        QWidget* made = make_strip(c, w->parentWidget(), strip);
        made->setGeometry(w->geometry());
        made->setVisible(!w->isHidden());
        delete w;
        attach(c, made);
        ctls_.back().strip = std::move(strip);
        continue;
      }
      if (c.cls != TmplClass::Toolbar) {
        attach(c, w);
        continue;
      }
      // The form's placeholder gives way to the toolbar's own widget.
      std::shared_ptr<ToolbarCtl> toolbar;
      QWidget* made = make_toolbar(c, w->parentWidget(), toolbar);
      made->setGeometry(w->geometry());
      made->setVisible(!w->isHidden());
      delete w;
      attach(c, made);
      ctls_.back().toolbar = std::move(toolbar);
    }
    // Focus that moves by a click or by Qt itself reaches move_focus() from here. The walk upwards
    // stops at the nearest control, so focus on a widget inside a control counts as focus on the
    // control. With `this` as the context object, the connection ends with the dialog.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      // A child dialog's window is no top-level one: its own controls are those below it.
      if (!now || !window_ || (now != window_ && !window_->isAncestorOf(now))) return;
      for (QWidget* w = now; w && w != window_; w = w->parentWidget())
        if (const Ctl* c = by_widget(w)) return move_focus(c->def.id);
    });
    return true;
  }

  void open(std::intptr_t param) {
    // The procedure may raise the minimum before the window gets its size: a template 300 wide
    // with a min_width of 320 opens 320 wide. The last two values are offered to the procedure but
    // not read back.
    MinMaxInfo mm{0, 0, 1920, 1080};
    dispatch(WM_GETMINMAXINFO, 0, reinterpret_cast<std::intptr_t>(&mm));
    window_->setMinimumSize(mm.min_width, mm.min_height);
    window_->resize(std::max(width_, mm.min_width), std::max(height_, mm.min_height));
    // Filling the controls during WM_INITDIALOG would raise their change signals; opening_ keeps
    // these from the procedure. What it posts meanwhile is queued and runs in the drain() below,
    // when the flag is off again.
    opening_ = true;
    const std::intptr_t focus_default = dispatch(WM_INITDIALOG, 0, param);
    opening_ = false;
    drain();
    // The procedure may end the dialog from WM_INITDIALOG or from a message it posted there; the
    // window is then not shown at all.
    if (ended_) return;
    window_->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
    // Shown, a window gives its first control the focus unasked; the focus
    // goes where the procedure said, else (nonzero) to the first tab stop.
    window_->setFocusPolicy(Qt::StrongFocus);
    if (!focus_) window_->setFocus();
    window_->show();
    window_->activateWindow();
    pump_pending();
    // A nonzero answer to WM_INITDIALOG leaves the focus to the dialog. It goes to the first
    // control, in the order of ctls_, that has a positive id, is enabled and shown, takes the
    // focus and has WS_TABSTOP. A focus already placed by the procedure is left alone.
    if (focus_default && !focus_)
      for (const Ctl& c : ctls_)
        if (c.def.id > 0 && c.widget && c.widget->isEnabled() && c.widget->isVisibleTo(window_) &&
            tmpl_takes_focus(c.def) && (c.def.style & WS_TABSTOP)) {
          c.widget->setFocus(Qt::TabFocusReason);
          break;
        }
    pump_pending();
    drain();
    // Painted last, when the window has its size and the messages above have run. invalidate()
    // does no painting while opening_ is set, so this call makes up for what was asked during
    // WM_INITDIALOG.
    paint();
  }

  // Plays one step of the answer script and tells whether it could be played. Steps aimed at the
  // window come first; the others need a control that is enabled and shown, since a user could not
  // reach it otherwise. An id this dialog lacks is looked for in its shown pages, and the page
  // found plays the step itself. After input, settle() lets Qt's pending events and the
  // procedure's posted messages run before the script goes on.
  bool step(const Step& s) {
    switch (s.kind) {
      case Step::Enter: send_key(window_, Qt::Key_Return); return settle();
      case Step::Esc: send_key(window_, Qt::Key_Escape); return settle();
      case Step::Close: window_->close(); return settle();
      // Pending layout and paint events run first so that the picture is current. The result of
      // the step is whether the file could be saved.
      case Step::Grab: pump_pending(); return window_->grab().save(QString::fromUtf8(s.text.c_str()), "PNG");
      case Step::Help: send_key(window_, Qt::Key_F1); return settle();
      case Step::Command: return choose_command(s.id);
      case Step::MoveAt: {
        if (s.more.size() != 2 || s.more[0] >= window_->width() || s.more[1] + top_ >= window_->height()) return false;
        // The script counts from the client area's corner, the widget from the top of the menu
        // bar: (10, 5) under a bar 22 high becomes (10, 27).
        const QPointF at(s.more[0], s.more[1] + top_);
        QMouseEvent move(QEvent::MouseMove, at, window_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &move);
        return settle();
      }
      case Step::ClickAt:
        if (s.more.size() != 2 || s.more[0] >= window_->width() || s.more[1] + top_ >= window_->height()) return false;
        send_button(window_, s.value == 1 ? Qt::RightButton : Qt::LeftButton, QPoint(s.more[0], s.more[1] + top_));
        return settle();
      default: break;
    }
    Ctl* c = find(s.id);
    if (!c)
      if (QtTmplDialog* page = shown_page_with(s.id)) return page->step(s);
    if (!c || !c->widget || !c->widget->isEnabled() || !c->widget->isVisibleTo(window_)) return false;
    QWidget* w = c->widget;
    switch (s.kind) {
      case Step::SetText: {
        // Refused for a control whose class has no change notification and for a read-only edit,
        // before the focus is moved.
        if (tmpl_change_notification(c->def) == NO_NOTIFY || (c->def.style & ES_READONLY)) return false;
        take_focus(*c);
        // The old text is selected first, so that what is typed replaces it. For an editable combo
        // it is the inner line edit whose text is selected. An empty text is played as Delete,
        // because typing nothing would leave the old text standing.
        QLineEdit* line = qobject_cast<QLineEdit*>(w);
        if (auto* combo = qobject_cast<QComboBox*>(w)) line = combo->lineEdit();
        if (line) line->selectAll();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->selectAll();
        if (s.text.empty()) send_key(w, Qt::Key_Delete);
        else send_text(w, qstr(s.text));
        return settle();
      }
      case Step::Check: {
        auto* box = qobject_cast<QAbstractButton*>(w);
        if (!box || !tmpl_is_check_box(c->def) || s.value < 0 || s.value > (is_tristate(*c) ? 2 : 1)) return false;
        take_focus(*c);
        // Qt takes a three-state box through unchecked, partly checked and checked, so going from
        // 0 to 1 needs two clicks. Three clicks bring it round, and the bound also ends the loop
        // when the procedure keeps putting the box back. The state is read again after each click
        // has settled, as the procedure may have changed it.
        for (int clicks = 0; clicks < 3 && !ended_ && check(s.id) != s.value; ++clicks)
          send_click(w, check_box_point(*box)), settle();
        return true;
      }
      case Step::Select:
        // A list of several choices takes a whole set of rows. Elsewhere one row is chosen, so a
        // negative row or further rows refuse the step.
        if (tmpl_multi_select(c->def)) return choose_rows(*c, s);
        if (s.value < 0 || !s.more.empty()) return false;
        [[fallthrough]];
      case Step::DoubleClick: {
        if (auto* pics = dynamic_cast<QtTitledPicsWidget*>(w)) {
          int x = 0, y = 0;
          // Brings the strip's layout and scroll offset in line with the viewport before the
          // cell's centre is asked, since the click is aimed at a point in the viewport.
          pics->refresh();
          if (!c->strip || !c->strip->CellCentre(s.value, &x, &y)) return false;
          send_click(pics->viewport(), QPoint(x, y), s.kind == Step::DoubleClick);
          return settle();
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
          if (s.kind == Step::DoubleClick || s.value < 0 || s.value >= tabs->count()) return false;
          // Left unquieted on purpose of the step: the change runs through the tab control's
          // handler, which asks the procedure and then tells it, as a click on the tab would.
          tabs->setCurrentIndex(s.value);
          return settle();
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
          if (s.kind == Step::DoubleClick || s.value < 0 || s.value >= combo->count()) return false;
          take_focus(*c);
          {
            // setCurrentIndex() does not raise activated(), which Qt keeps for a choice made by
            // the user. The index is therefore set quietly and the signal emitted by hand;
            // CBN_SELCHANGE follows from it through the connection in attach().
            const Quiet quiet(*this);
            combo->setCurrentIndex(s.value);
          }
          emit combo->activated(s.value);
          return settle();
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
          // The step counts rows as they show, not handles, so tree_visible_item() translates
          // first. scrollToItem() has to come before the rectangle is asked: a row outside the
          // viewport has its centre where a click would miss it.
          QTreeWidgetItem* item = tree_item(*c, tree_visible_item(s.id, s.value));
          if (!item) return false;
          take_focus(*c);
          tree->scrollToItem(item);
          send_click(tree->viewport(), tree->visualItemRect(item).center(), s.kind == Step::DoubleClick);
          return settle();
        }
        auto* list = qobject_cast<QListWidget*>(w);
        if (!list || s.value < 0 || s.value >= list->count()) return false;
        take_focus(*c);
        QListWidgetItem* item = list->item(s.value);
        list->scrollToItem(item);
        send_click(list->viewport(), list->visualItemRect(item).center(), s.kind == Step::DoubleClick);
        return settle();
      }
      case Step::Scroll:
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
          take_focus(*c);
          const int target = std::clamp(s.value, spin->minimum(), spin->maximum());
          // The number of key presses is fixed beforehand: from 3 to 7 it is at most 4. A
          // procedure that refuses the move leaves the value where it is, and without this bound
          // the loop would not end.
          for (int n = std::abs(target - spin->value()); n > 0 && !ended_ && spin->value() != target; --n)
            send_key(w, target > spin->value() ? Qt::Key_Up : Qt::Key_Down), settle();
          return true;
        }
        if (auto* bar = qobject_cast<QScrollBar*>(w)) {
          // The bar clamps the value to its range and raises valueChanged when it moves, and that
          // signal sends WM_VSCROLL. A bar already at the value sends nothing, and the step still
          // counts as played.
          bar->setValue(s.value);
          return settle();
        }
        return false;
      case Step::Press:
        if (!tmpl_is_push_button(c->def) && !tmpl_is_check_box(c->def)) return false;
        take_focus(*c);
        send_click(w);
        return settle();
      case Step::Focus:
        if (!tmpl_takes_focus(c->def)) return false;
        take_focus(*c);
        return true;
      case Step::Key: {
        // A key code with no Qt counterpart comes back as 0 and refuses the step, as does a
        // control that does not take the focus.
        const int qt_key = qt_key_from_vk(s.value);
        if (!tmpl_takes_focus(c->def) || !qt_key) return false;
        take_focus(*c);
        Qt::KeyboardModifiers mods;
        if (s.modifiers & KEYMOD_CTRL) mods |= Qt::ControlModifier;
        if (s.modifiers & KEYMOD_SHIFT) mods |= Qt::ShiftModifier;
        if (s.modifiers & KEYMOD_ALT) mods |= Qt::AltModifier;
        send_key(w, qt_key, mods);
        return settle();
      }
      case Step::Tick: {
        auto* view = qobject_cast<QListWidget*>(w);
        if (!view || c->def.cls != TmplClass::ListView || s.value < 0 || s.value >= view->count() || s.more.size() != 1)
          return false;
        take_focus(*c);
        // The change raises itemChanged, whose handler in attach() finds the box different from
        // kCheckSeen and sends LVN_ITEMCHANGED. A box that already shows the wanted state raises
        // nothing.
        view->item(s.value)->setCheckState(s.more[0] ? Qt::Checked : Qt::Unchecked);
        return settle();
      }
      case Step::Click: {
        static constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        if (s.value < 0 || s.value > 2) return false;
        QWidget* target = w;
        // In an editable combo the line edit lies on top and would receive a user's click, so the
        // button is sent there.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) target = combo->lineEdit();
        send_button(target, kButtons[s.value]);
        return settle();
      }
      case Step::SetRow: case Step::PressRow:
        if (!tmpl_object_step(c->object.get(), s)) return false;
        return settle();
      case Step::Grid:
        // The messages of a grid step go to the control's hook alone; the dialog's procedure does
        // not get them.
        if (!tmpl_grid_step(s, [&](unsigned m, std::uintptr_t wp, std::intptr_t lp) { return to_hook(*c, m, wp, lp); }))
          return false;
        return settle();
      case Step::ChooseNode:
        if (!tree_choose_path(s.id, s.path)) return false;
        return settle();
      case Step::TreeState: {
        // The check box a state image shows toggled as a click on it would.
        QTreeWidgetItem* item = tree_item(*c, tree_visible_item(s.id, s.value));
        // An item whose state is 0 has no check box to click. The check state set below does not
        // last: the itemChanged handler puts the item's own state back and sends NM_CLICK, which
        // leaves it to the procedure to set a new one.
        if (!qobject_cast<QTreeWidget*>(w) || !item || !item->data(0, kTreeState).toInt()) return false;
        take_focus(*c);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return settle();
      }
      case Step::EditLabel: {
        if (auto* rows = qobject_cast<QListWidget*>(w); rows && c->def.cls == TmplClass::ListView) {
          // The click that selects the row, then the edit.
          if (s.value < 0 || s.value >= rows->count() || !(c->def.style & LVS_EDITLABELS)) return false;
          take_focus(*c);
          // Choosing the row may send LVN_ITEMCHANGED messages; they settle before the edit
          // begins, and a procedure that ends the dialog in answer to them stops the step. When
          // s.more holds something the text is passed as null, in place of an empty one.
          rows->setCurrentRow(s.value);
          settle();
          if (ended_ || !tmpl_list_label_edit(*this, s.id, s.value, s.more.empty() ? s.text.c_str() : nullptr))
            return false;
          return settle();
        }
        // For a drag, s.more carries the mark, the row of the target and the copy flag, in that
        // order. Both rows count shown items.
        if (s.more.size() == 3 && s.more[0] == kTreeDragStepMark) {
          // A drag, played with the mouse on the tree as a user drags.
          const int item = tree_visible_item(s.id, s.value), target = tree_visible_item(s.id, s.more[1]);
          if (!qobject_cast<QTreeWidget*>(w) || !item || !target) return false;
          take_focus(*c);
          if (!mouse_drag(*c, item, target, s.more[2] != 0)) return false;
          return settle();
        }
        const int item = tree_visible_item(s.id, s.value);
        if (!qobject_cast<QTreeWidget*>(w) || !item) return false;
        take_focus(*c);
        if (!tree_label_edit(s.id, item, s.more.empty() ? s.text.c_str() : nullptr)) return false;
        return settle();
      }
      default: return false;
    }
  }

  // Made as a tab's page: a child widget filling the tab's holder, hidden
  // until the program shows it.
  void open_page(std::intptr_t param, QWidget* holder) {
    // load() gave the form the Qt::Dialog flag. As long as it has that it is a window of its own,
    // and the layout could not place it inside the holder.
    window_->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window_);
    window_->hide();
    opening_ = true;
    dispatch(WM_INITDIALOG, 0, param);
    opening_ = false;
    drain();
  }

  // Made as a child dialog: a widget of the parent at `at`, hidden until shown.
  void open_child(std::intptr_t param, QPoint at) {
    // As for a tab's page the window flag must go. No layout sizes the form here, so it gets the
    // template's size, and `at` already includes the parent's menu bar.
    window_->setWindowFlags(Qt::Widget);
    window_->move(at);
    window_->resize(width_, height_);
    window_->hide();
    opening_ = true;
    dispatch(WM_INITDIALOG, 0, param);
    opening_ = false;
    drain();
  }

  // Ends the dialog for good: the pages first, then the hooks of the controls, then the procedure
  // itself, each told WM_DESTROY. The widgets live on until the destructor, so a procedure can
  // still read its controls while it handles the message. ended_ goes up at the start, which keeps
  // posted messages from running; destroyed_ goes up at the end, because dispatch() answers 0 once
  // it is set. A second call does nothing.
  void destroy() {
    if (destroyed_) return;
    for (auto& page : pages_) page->destroy();
    ended_ = true;
    set_capture(false);
    if (window_) window_->hide();
    // Counted by index, since a hook may add a control and so move the vector's entries.
    for (std::size_t i = 0; i < ctls_.size(); ++i)
      if (ctls_[i].hook) to_hook(ctls_[i], WM_DESTROY, 0, 0);
    proc_(*this, WM_DESTROY, 0, 0, context_);
    destroyed_ = true;
  }
  bool ended() const { return ended_; }
  int code() const { return code_; }
  QDialog* window() const { return window_; }
  QWidget* control_widget(int id) {
    Ctl* c = find(id);
    return c ? c->widget.data() : nullptr;
  }

  // TmplDialog.
  WindowHandle handle() override { return window_.data(); }
  bool modal() const override { return modal_; }
  const std::string& name() const override { return name_; }
  bool has_item(int id) override { return find(id) != nullptr; }
  void set_text(int id, const char* text) override {
    Ctl* c = find(id);
    if (!c || !c->widget) return;
    // Needed because QPlainTextEdit raises textChanged for changes made by code as well, and a
    // spin box does the like with its value. Without it the procedure would be told of its own
    // change as if the user had typed it.
    const Quiet quiet(*this);
    const QString t = qstr(text);
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(QString(t).replace("\r\n", "\n"));
    else if (auto* combo = qobject_cast<QComboBox*>(w)) combo->isEditable() ? combo->setEditText(t) : void();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* spin = qobject_cast<QSpinBox*>(w)) spin->setValue(t.toInt());
    else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(t);  // a group box's text is its title
    else w->setProperty("text", t);
  }
  std::string text(int id) override {
    Ctl* c = find(id);
    if (!c || !c->widget) return {};
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return cp1251(e->text());
    // The widget keeps a line's end as a single LF and the program expects CR LF, so set_text()
    // takes the CR out and this puts it back: "a", a line's end and "b" are three characters in
    // the widget and four here.
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return cp1251(p->toPlainText().replace("\n", "\r\n"));
    if (auto* combo = qobject_cast<QComboBox*>(w)) return cp1251(combo->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return cp1251(b->text());
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return std::to_string(spin->value());
    if (auto* group = qobject_cast<QGroupBox*>(w)) return cp1251(group->title());
    return cp1251(w->property("text").toString());
  }
  void set_int(int id, long value) override { set_text(id, std::to_string(value).c_str()); }
  // The whole text has to read as a number: "12" gives 12, while "12a" and an empty text give 0.
  // `ok`, when given, tells such a 0 from one that was really entered.
  long get_int(int id, bool* ok) override {
    bool good = false;
    const long v = qstr(text(id)).toLong(&good);
    if (ok) *ok = good;
    return good ? v : 0;
  }
  void set_check(int id, int state) override {
    Ctl* c = find(id);
    auto* box = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    if (!box) return;
    const Quiet quiet(*this);
    // 2 is the third, partly checked state and another nonzero value checks the box. Buttons that
    // are not a QCheckBox, such as radio buttons, have no third state, so 2 simply checks them.
    if (auto* check = qobject_cast<QCheckBox*>(box)) check->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    else box->setChecked(state != 0);
  }
  int check(int id) override {
    Ctl* c = find(id);
    auto* box = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    if (!box) return 0;
    if (auto* check = qobject_cast<QCheckBox*>(box)) return check->checkState() == Qt::PartiallyChecked ? 2 : check->isChecked();
    return box->isChecked();
  }
  void enable(int id, bool on) override {
    if (Ctl* c = find(id); c && c->widget) c->widget->setEnabled(on);
  }
  bool enabled(int id) override {
    Ctl* c = find(id);
    return c && c->widget && c->widget->isEnabled();
  }
  void show(int id, bool on) override {
    // Id 0 means the dialog's own window, here as in visible(), rect() and move().
    if (id == 0) {
      if (window_) window_->setVisible(on);
    } else if (Ctl* c = find(id); c && c->widget) {
      c->widget->setVisible(on);
    }
  }
  bool visible(int id) override {
    if (id == 0) return window_ && !window_->isHidden();
    Ctl* c = find(id);
    // isVisibleTo() tells whether the control would show if the dialog did, so the answer is of
    // use during WM_INITDIALOG too, when the window is not on the screen yet.
    return c && c->widget && c->widget->isVisibleTo(window_);
  }
  UiRect rect(int id) override {
    // The procedure's coordinates start below the menu bar. top_ is taken off here and added again
    // in move(), so a rectangle read from rect() can be handed back to move() unchanged.
    if (id == 0) return {0, 0, window_->width(), window_->height() - top_};
    Ctl* c = find(id);
    if (!c || !c->widget) return {0, 0, 0, 0};
    // mapTo() adds up the positions of the parents in between, so a control inside a group box or
    // a tab page is also given relative to the dialog. The right and bottom returned lie just
    // outside the control.
    const QRect r(c->widget->mapTo(window_, QPoint(0, 0)), c->widget->size());
    return {r.left(), r.top() - top_, r.left() + r.width(), r.top() - top_ + r.height()};
  }
  void move(int id, const UiRect& r) override {
    if (id == 0) return window_->resize(r.right - r.left, r.bottom - r.top + top_);
    Ctl* c = find(id);
    if (!c || !c->widget) return;
    // setGeometry() wants coordinates of the control's own parent, so the way rect() went is gone
    // back here.
    const QPoint at = c->widget->parentWidget()->mapFrom(window_, QPoint(r.left, r.top + top_));
    c->widget->setGeometry(at.x(), at.y(), r.right - r.left, r.bottom - r.top);
  }
  void set_focus(int id) override {
    if (Ctl* c = find(id); c && c->widget) take_focus(*c);
  }
  int focus() override { return focus_; }
  bool focus_next(bool back) override {
    // The tab order is the order of ctls_: the template's controls first, those from add_control()
    // after them. It is gathered anew at each call, as controls may have been disabled or hidden
    // since. When there is no control to go to, the focus stays and the answer is false.
    std::vector<int> order;
    for (const Ctl& c : ctls_)
      if (c.def.id > 0 && c.widget && c.widget->isEnabled() && c.widget->isVisibleTo(window_) &&
          tmpl_takes_focus(c.def) && (c.def.style & WS_TABSTOP))
        order.push_back(c.def.id);
    const int next = tmpl_next_in_order(order, focus_, back);
    Ctl* c = find(next);
    if (!c) return false;
    take_focus(*c);
    return settle();
  }
  void set_font(int id, FontHandle font) override {
    Ctl* c = find(id);
    // Font handles are looked up by QtBackend; with another backend in place the call leaves the
    // font as it is.
    auto* backend = dynamic_cast<QtBackend*>(&ui());
    if (c && c->widget && backend) c->widget->setFont(backend->font_of(font));
  }
  void set_caption(const char* caption) override { window_->setWindowTitle(qstr(caption)); }

  void set_menu_bar(const std::vector<UiMenuItem>& menus) override {
    // Takes off an earlier bar, which also moves the controls back up; otherwise a second bar
    // would shift them twice.
    remove_menu_bar();
    menu_bar_ = new QMenuBar(window_);
    for (std::size_t i = 0; i < menus.size(); ++i) {
      QMenu* menu = menu_bar_->addMenu(qstr(menus[i].text));
      // aboutToShow comes just before the menu opens, so the procedure can grey or enable commands
      // in time. `i`, the menu's position in the bar, travels as wparam.
      QObject::connect(menu, &QMenu::aboutToShow, this, [this, i] {
        dispatch(WM_INITMENUPOPUP, i, 0);
        drain();
      });
      add_menu_items(menu, menus[i].submenu);
    }
    // top_ has to be set before shift_controls() makes the window higher: WM_SIZE takes top_ off
    // the height. With a bar of 22 a window 200 high grows to 222, and the procedure hears of 200
    // again.
    top_ = menu_bar_->sizeHint().height();
    menu_bar_->setGeometry(0, 0, window_->width(), top_);
    menu_bar_->show();
    shift_controls(top_);
  }
  void remove_menu_bar() override {
    if (!menu_bar_) return;
    delete menu_bar_.data();
    // The actions belonged to the menus of the bar that is now gone.
    actions_.clear();
    shift_controls(-top_);
    top_ = 0;
  }
  bool has_menu_bar() override { return menu_bar_ != nullptr; }
  void menu_enable(int command, bool on) override {
    if (auto it = actions_.find(command); it != actions_.end() && it->second) it->second->setEnabled(on);
  }
  bool menu_enabled(int command) override {
    const auto it = actions_.find(command);
    return it != actions_.end() && it->second && it->second->isEnabled();
  }

  // False means there was nothing to do: no edit under this id, no selection to copy, cut or
  // clear, nothing to undo or to paste, or an edit that is read-only. SelectAll and Copy leave the
  // text alone and return at once; the others settle, so that notifications of the change have run
  // by the time the caller goes on.
  bool edit_op(int id, EditOp op) override {
    Ctl* c = find(id);
    auto* plain = c ? qobject_cast<QPlainTextEdit*>(c->widget) : nullptr;
    auto* line = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr;
    if (!plain && !line) return false;
    const bool read_only = plain ? plain->isReadOnly() : line->isReadOnly();
    const bool selected = plain ? plain->textCursor().hasSelection() : line->hasSelectedText();
    switch (op) {
      case EditOp::SelectAll: plain ? plain->selectAll() : line->selectAll(); return true;
      case EditOp::Copy:
        if (!selected) return false;
        plain ? plain->copy() : line->copy();
        return true;
      case EditOp::Undo:
        if (read_only || !(plain ? plain->document()->isUndoAvailable() : line->isUndoAvailable())) return false;
        plain ? plain->undo() : line->undo();
        break;
      case EditOp::Cut:
        if (read_only || !selected) return false;
        plain ? plain->cut() : line->cut();
        break;
      case EditOp::Clear:
        if (read_only || !selected) return false;
        if (plain) plain->textCursor().removeSelectedText();
        else line->del();
        break;
      case EditOp::Paste:
        if (read_only || QApplication::clipboard()->text().isEmpty()) return false;
        plain ? plain->paste() : line->paste();
        break;
    }
    return settle();
  }
  void edit_selection(int id, int* start, int* end) override {
    *start = *end = 0;
    Ctl* c = find(id);
    if (auto* plain = c ? qobject_cast<QPlainTextEdit*>(c->widget) : nullptr) {
      // Offsets in the text as the program reads it: each line's end is CR LF.
      const QString text = plain->toPlainText();
      // In "ab", a line's end and "cd", a cursor just before the "c" is at 3 in the widget and at
      // 4 for the program: one is added for each LF that lies before it.
      const QTextCursor cursor = plain->textCursor();
      *start = cursor.selectionStart() + int(text.left(cursor.selectionStart()).count('\n'));
      *end = cursor.selectionEnd() + int(text.left(cursor.selectionEnd()).count('\n'));
    } else if (auto* line = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr) {
      *start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
      *end = line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
    }
  }
  void edit_select(int id, int start, int end) override {
    Ctl* c = find(id);
    if (auto* plain = c ? qobject_cast<QPlainTextEdit*>(c->widget) : nullptr) {
      const QString text = plain->toPlainText();
      // Back from CR LF offsets to the widget's.
      const auto to_widget = [&text](int offset) {
        // Counts two for a line's end and one for other characters until the offset is reached. In
        // "a", a line's end and "b", offset 3 gives position 2. An offset between CR and LF lands
        // behind the line's end, and one past the text stops at its end.
        int widget = 0, crlf = 0;
        while (widget < text.size() && crlf < offset) crlf += text[widget++] == '\n' ? 2 : 1;
        return widget;
      };
      QTextCursor cursor = plain->textCursor();
      cursor.setPosition(to_widget(std::max(start, 0)));
      // A negative end selects to the end of the text. An end before the start is raised to the
      // start, which leaves an empty selection there.
      cursor.setPosition(end < 0 ? int(text.size()) : to_widget(std::max(end, start)), QTextCursor::KeepAnchor);
      plain->setTextCursor(cursor);
    } else if (auto* line = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr) {
      const int size = int(line->text().size());
      // A line edit has no line ends to convert, so the offsets are just clamped; setSelection()
      // wants a length, hence the subtraction.
      const int from = std::clamp(start, 0, size);
      line->setSelection(from, (end < 0 ? size : std::clamp(end, from, size)) - from);
    }
  }
  void edit_set_read_only(int id, bool on) override {
    Ctl* c = find(id);
    if (auto* plain = c ? qobject_cast<QPlainTextEdit*>(c->widget) : nullptr) plain->setReadOnly(on);
    if (auto* line = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr) line->setReadOnly(on);
  }
  // The list's rows scroll sideways while they are wider than it (Qt
  // measures the rows itself); the extent is kept for the asking.
  void list_set_extent(int id, int pixels) override {
    Ctl* c = find(id);
    auto* list = c ? qobject_cast<QListWidget*>(c->widget) : nullptr;
    if (!list) return;
    extents_[id] = std::max(pixels, 0);
    list->setHorizontalScrollBarPolicy(pixels > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
  // A list view's columns, on the list widget (platform/qt/qt_list_columns.h).
  QListWidget* list_view_widget(int id) {
    Ctl* c = find(id);
    return c && c->def.cls == TmplClass::ListView ? qobject_cast<QListWidget*>(c->widget) : nullptr;
  }
  void list_set_columns(int id, const std::vector<TmplColumn>& columns) override {
    QListWidget* list = list_view_widget(id);
    if (!list) return;
    const Quiet quiet(*this);
    // The callbacks carry the control's id and look things up again when they run, because a label
    // is edited long after this call has returned. They are handed on only for a list whose style
    // has LVS_EDITLABELS.
    ListColumnsEdit edit{[this, id](int row) { return tmpl_list_label_edit_begins(*this, id, row); },
                         [this, id](int row, const char* text) {
                           tmpl_list_label_edit_ends(*this, id, row, text);
                           drain();
                         },
                         [this, id] { return list_edit_limit(id); }};
    qt_list_set_columns(list, columns, (find(id)->def.style & LVS_EDITLABELS) ? &edit : nullptr);
  }
  std::vector<TmplColumn> list_columns(int id) override {
    QListWidget* list = list_view_widget(id);
    return list ? qt_list_columns(list) : std::vector<TmplColumn>{};
  }
  void list_set_cell(int id, int row, int column, const char* text) override {
    QListWidget* list = list_view_widget(id);
    if (!list) return;
    const Quiet quiet(*this);
    qt_list_set_cell(list, row, column, text ? text : "");
  }
  std::string list_cell(int id, int row, int column) override {
    QListWidget* list = list_view_widget(id);
    return list ? qt_list_cell(list, row, column) : std::string();
  }
  void list_set_edit_limit(int id, int chars) override { list_edit_limits_[id] = chars > 0 ? chars : 0; }
  int list_edit_limit(int id) override {
    const auto at = list_edit_limits_.find(id);
    return at == list_edit_limits_.end() ? 0 : at->second;
  }
  std::map<int, int> list_edit_limits_;
  int list_extent(int id) override {
    const auto at = extents_.find(id);
    return at == extents_.end() ? 0 : at->second;
  }
  void edit_set_limit(int id, int chars) override {
    Ctl* c = find(id);
    QLineEdit* line = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr;
    if (auto* combo = c ? qobject_cast<QComboBox*>(c->widget) : nullptr) line = combo->lineEdit();
    if (!line) return;
    const Quiet quiet(*this);
    // QLineEdit's own default is 32767: "no limit" as far as it goes.
    line->setMaxLength(chars > 0 ? chars : 32767);
  }
  void set_capture(bool on) override {
    if (!window_) return;
    // Both lines compare with the present grabber: the mouse is not grabbed twice, and letting go
    // does not take it from another widget that holds it.
    if (on && QWidget::mouseGrabber() != window_) window_->grabMouse();
    if (!on && QWidget::mouseGrabber() == window_) window_->releaseMouse();
  }
  bool has_capture() override { return window_ && QWidget::mouseGrabber() == window_; }
  std::string caption() override { return cp1251(window_->windowTitle()); }

  void list_reset(int id) override {
    Ctl* c = find(id);
    if (!c) return;
    const Quiet quiet(*this);
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) combo->clear();
    else if (auto* list = qobject_cast<QListWidget*>(c->widget)) list->clear();
    // The arrays go empty together with the rows; otherwise a new row 0 would find the data of the
    // old one.
    c->heights.clear();
    c->widths.clear();
    c->data.clear();
  }
  int list_add(int id, const char* text) override { return list_insert(id, -1, text); }
  int list_insert(int id, int index, const char* text) override {
    Ctl* c = find(id);
    const int count = list_count(id);
    if (!c || !(qobject_cast<QComboBox*>(c->widget) || qobject_cast<QListWidget*>(c->widget))) return -1;
    // An index outside the list means its end: with three rows both -1 and 9 insert at 3.
    if (index < 0 || index > count) index = count;
    {
      const Quiet quiet(*this);
      if (auto* combo = qobject_cast<QComboBox*>(c->widget)) combo->insertItem(index, qstr(text));
      else qobject_cast<QListWidget*>(c->widget)->insertItem(index, qstr(text));
      if (c->def.cls == TmplClass::ListView) {
        QListWidgetItem* item = qobject_cast<QListWidget*>(c->widget)->item(index);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // kCheckSeen starts out equal to the box, so that a later itemChanged caused by a new text
        // is not taken for a click on the box.
        item->setData(kCheckSeen, false);
      }
    }
    // The arrays get their entry before the row is measured, because measuring runs the hook or
    // the procedure, which may ask about this row. Its data is still 0 then, as list_set_data()
    // can be called only once the index is known.
    c->data.insert(c->data.begin() + index, 0);
    c->heights.insert(c->heights.begin() + index, TMPL_ITEM_HEIGHT);
    c->widths.insert(c->widths.begin() + index, 0);
    if (const unsigned type = tmpl_owner_drawn(c->def)) {
      // The procedure is offered the control's width and the default height and may change the
      // height and the item's width. Both are kept at 1 or more, so an answer of 0 does not make a
      // row vanish.
      MeasureItem m{type, id, index, c->widget->width(), TMPL_ITEM_HEIGHT, 0};
      owner_draw(*c, WM_MEASUREITEM, reinterpret_cast<std::intptr_t>(&m));
      c->heights[std::size_t(index)] = std::max(1, m.item_height);
      c->widths[std::size_t(index)] = std::max(1, m.item_width);
    }
    return index;
  }
  void list_delete(int id, int index) override {
    Ctl* c = find(id);
    if (!c || index < 0 || index >= list_count(id)) return;
    const Quiet quiet(*this);
    // takeItem() hands the item over to the caller, hence the delete. The arrays lose the same
    // index, so the rows after it keep their own data and sizes.
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) combo->removeItem(index);
    else if (auto* list = qobject_cast<QListWidget*>(c->widget)) delete list->takeItem(index);
    c->data.erase(c->data.begin() + index);
    c->heights.erase(c->heights.begin() + index);
    c->widths.erase(c->widths.begin() + index);
  }
  int list_count(int id) override {
    Ctl* c = find(id);
    if (!c) return 0;
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(c->widget)) return list->count();
    return 0;
  }
  std::string list_text(int id, int index) override {
    Ctl* c = find(id);
    if (!c || index < 0 || index >= list_count(id)) return {};
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return cp1251(combo->itemText(index));
    return cp1251(qobject_cast<QListWidget*>(c->widget)->item(index)->text());
  }
  void list_set_data(int id, int index, std::intptr_t data) override {
    Ctl* c = find(id);
    if (c && index >= 0 && index < int(c->data.size())) c->data[std::size_t(index)] = data;
  }
  std::intptr_t list_data(int id, int index) override {
    Ctl* c = find(id);
    return c && index >= 0 && index < int(c->data.size()) ? c->data[std::size_t(index)] : 0;
  }
  void list_select(int id, int index) override {
    Ctl* c = find(id);
    if (!c) return;
    const Quiet quiet(*this);
    // An index outside the list clears the choice; -1 is none for a combo and for a list alike.
    if (index < 0 || index >= list_count(id)) index = -1;
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) combo->setCurrentIndex(index);
    else if (auto* list = qobject_cast<QListWidget*>(c->widget)) list->setCurrentRow(index);
  }
  void list_choose(int id, int index, bool on) override {
    Ctl* c = find(id);
    auto* list = c && tmpl_multi_select(c->def) ? qobject_cast<QListWidget*>(c->widget) : nullptr;
    if (!list) return TmplDialog::list_choose(id, index, on);
    const Quiet quiet(*this);
    // A negative index means every row.
    for (int i = 0; i < list->count(); ++i)
      if (index < 0 || i == index) list->item(i)->setSelected(on);
  }
  void list_set_checked(int id, int index, bool on) override {
    Ctl* c = find(id);
    auto* list = c && c->def.cls == TmplClass::ListView ? qobject_cast<QListWidget*>(c->widget) : nullptr;
    if (!list || index < 0 || index >= list->count()) return;
    // The box and kCheckSeen change together, so the itemChanged handler sees no difference and
    // the procedure is not told of its own change.
    const Quiet quiet(*this);
    list->item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    list->item(index)->setData(kCheckSeen, on);
  }
  bool list_checked(int id, int index) override {
    Ctl* c = find(id);
    auto* list = c && c->def.cls == TmplClass::ListView ? qobject_cast<QListWidget*>(c->widget) : nullptr;
    return list && index >= 0 && index < list->count() && list->item(index)->checkState() == Qt::Checked;
  }
  bool list_chosen(int id, int index) override {
    Ctl* c = find(id);
    auto* list = c && tmpl_multi_select(c->def) ? qobject_cast<QListWidget*>(c->widget) : nullptr;
    if (!list) return TmplDialog::list_chosen(id, index);
    return index >= 0 && index < list->count() && list->item(index)->isSelected();
  }
  // For a list this is the current row, which in a list of several choices need not be a chosen
  // one; list_chosen() answers that.
  int list_selection(int id) override {
    Ctl* c = find(id);
    if (!c) return -1;
    if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(c->widget)) return list->currentRow();
    return -1;
  }
  void set_range(int id, int min, int max, int page) override {
    Ctl* c = find(id);
    if (!c) return;
    const Quiet quiet(*this);
    if (auto* spin = qobject_cast<QSpinBox*>(c->widget)) {
      spin->setRange(std::min(min, max), std::max(min, max));
      // setRange() may have clamped the value. pos follows, so that the next UDN_DELTAPOS counts
      // from what the control shows.
      c->pos = spin->value();
    } else if (auto* bar = qobject_cast<QScrollBar*>(c->widget)) {
      // The page takes up part of the range, as in a Windows scroll bar: 0 to 99 with a page of 10
      // lets the position go up to 90. With a page of 0 or 1 the last position is max itself.
      bar->setRange(min, std::max(min, max - std::max(page - 1, 0)));
      bar->setPageStep(std::max(page, 1));
    } else if (auto* progress = qobject_cast<QProgressBar*>(c->widget)) {
      progress->setRange(std::min(min, max), std::max(min, max));
    }
  }
  void set_pos(int id, int pos) override {
    Ctl* c = find(id);
    if (!c) return;
    const Quiet quiet(*this);
    // pos takes the value the spin box really has after clamping, not the one asked for.
    if (auto* spin = qobject_cast<QSpinBox*>(c->widget)) spin->setValue(pos), c->pos = spin->value();
    else if (auto* bar = qobject_cast<QScrollBar*>(c->widget)) bar->setValue(pos);
    else if (auto* progress = qobject_cast<QProgressBar*>(c->widget))
      progress->setValue(std::clamp(pos, progress->minimum(), progress->maximum()));  // Qt ignores one outside
  }
  int pos(int id) override {
    Ctl* c = find(id);
    if (!c) return 0;
    if (auto* spin = qobject_cast<QSpinBox*>(c->widget)) return spin->value();
    if (auto* bar = qobject_cast<QScrollBar*>(c->widget)) return bar->value();
    if (auto* progress = qobject_cast<QProgressBar*>(c->widget)) return progress->value();
    return 0;
  }
  int tab_add(int id, const char* text) override {
    Ctl* c = find(id);
    auto* tabs = c ? qobject_cast<QTabWidget*>(c->widget) : nullptr;
    if (!tabs) return -1;
    const Quiet quiet(*this);
    // The empty widget is the holder that tab_make_page() fills later. The tab's data and picture
    // number are kept as properties of this widget, so they belong to the tab and not to its
    // index.
    return tabs->addTab(new QWidget, qstr(text));
  }
  void tab_select(int id, int index) override {
    Ctl* c = find(id);
    if (auto* tabs = c ? qobject_cast<QTabWidget*>(c->widget) : nullptr) {
      const Quiet quiet(*this);
      tabs->setCurrentIndex(index);
    }
  }
  int tab_selection(int id) override {
    Ctl* c = find(id);
    auto* tabs = c ? qobject_cast<QTabWidget*>(c->widget) : nullptr;
    return tabs ? tabs->currentIndex() : -1;
  }
  QTabWidget* tab_widget(int id) {
    Ctl* c = find(id);
    return c ? qobject_cast<QTabWidget*>(c->widget) : nullptr;
  }
  int tab_count(int id) override {
    QTabWidget* tabs = tab_widget(id);
    return tabs ? tabs->count() : 0;
  }
  void tab_set_data(int id, int index, std::intptr_t data) override {
    QTabWidget* tabs = tab_widget(id);
    if (tabs && index >= 0 && index < tabs->count())
      tabs->widget(index)->setProperty("tabData", QVariant::fromValue(static_cast<qlonglong>(data)));
  }
  std::intptr_t tab_data(int id, int index) override {
    QTabWidget* tabs = tab_widget(id);
    if (!tabs || index < 0 || index >= tabs->count()) return 0;
    return static_cast<std::intptr_t>(tabs->widget(index)->property("tabData").toLongLong());
  }
  void tab_set_image_list(int id, TabImageDraw draw, void* context, int width, int height) override {
    if (!tab_widget(id)) return;
    if (draw) tab_images_[id] = {draw, context, std::max(width, 1), std::max(height, 1)};
    else tab_images_.erase(id);
  }
  bool tab_has_image_list(int id) override { return tab_widget(id) && tab_images_.count(id); }
  void tab_set_image(int id, int index, int image) override {
    QTabWidget* tabs = tab_widget(id);
    if (!tabs || index < 0 || index >= tabs->count()) return;
    // The number is kept even when there is no image list, so tab_image() can answer it. Numbers
    // below 0 are all stored as -1 and clear the icon.
    tabs->widget(index)->setProperty("tabImage", image < 0 ? -1 : image);
    const auto list = tab_images_.find(id);
    if (image < 0 || list == tab_images_.end()) {
      tabs->setTabIcon(index, QIcon());
      return;
    }
    const TabImages& l = list->second;
    tabs->setIconSize(QSize(l.width, l.height));
    // The icon is drawn here, at the moment the picture is set; the tab keeps the finished icon
    // and does not call draw again.
    tabs->setTabIcon(index, icon_of_drawing(l.draw, l.context, image, l.width, l.height));
  }
  int tab_image(int id, int index) override {
    QTabWidget* tabs = tab_widget(id);
    if (!tabs || index < 0 || index >= tabs->count()) return -1;
    const QVariant image = tabs->widget(index)->property("tabImage");
    return image.isValid() ? image.toInt() : -1;
  }
  TmplDialog* tab_make_page(int id, int index, const char* name, TmplProc proc, void* context,
                            std::intptr_t param) override {
    QTabWidget* tabs = tab_widget(id);
    std::string xml, why;
    TmplDialogDesc desc;
    if (!tabs || index < 0 || index >= tabs->count() || !name || !proc || !tmpl_find(name, xml) ||
        !tmpl_parse_ui(xml, desc, &why))
      return nullptr;
    QWidget* holder = tabs->widget(index);
    // The page is a dialog of its own with its own procedure, and its form is a child of the
    // holder. It joins pages_ after WM_INITDIALOG has run, so until then shown_page_with() and
    // destroy() do not see it. If the form cannot be loaded, the unique_ptr drops the half-made
    // page.
    auto page = std::make_unique<QtTmplDialog>(name, proc, context, false);
    if (!page->load(xml, desc, holder)) return nullptr;
    page->open_page(param, holder);
    pages_.push_back(std::move(page));
    return pages_.back().get();
  }
  bool embed_window(WindowHandle window) override {
    // Under a menu bar the client area no longer starts at the window's top.
    QtWindows* layer = qtui::qt_windows();
    // Refuses a window the layer does not know and one that already has a parent, besides the menu
    // bar case above. The last line then checks that the widget really ended up under this dialog.
    if (!layer || !window_ || top_ || !layer->widget(window) || wnd_parent(window)) return false;
    layer->embed(window, window_);
    return layer->widget(window)->parentWidget() == window_;
  }
  TmplDialog* child_make(const char* name, int x, int y, TmplProc proc, void* context, std::intptr_t param) override {
    std::string xml, why;
    TmplDialogDesc desc;
    if (!name || !proc || !tmpl_find(name, xml) || !tmpl_parse_ui(xml, desc, &why)) return nullptr;
    auto page = std::make_unique<QtTmplDialog>(name, proc, context, false);
    if (!page->load(xml, desc, window_)) return nullptr;
    page->open_child(param, QPoint(x, y + top_));
    pages_.push_back(std::move(page));
    return pages_.back().get();
  }
  int tree_add(int id, int parent, const char* text, std::intptr_t data) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!tree) return 0;
    // Parent 0 is the root. An unknown parent adds nothing and returns 0, a handle no item has,
    // because tree_next starts at 1.
    QTreeWidgetItem* under = parent ? tree_item(*c, parent) : tree->invisibleRootItem();
    if (!under) return 0;
    const Quiet quiet(*this);
    auto* item = new QTreeWidgetItem(under, QStringList{qstr(text)});
    const int handle = c->tree_next++;
    item->setData(0, kTreeHandle, handle);
    item->setData(0, kTreeData, QVariant::fromValue(static_cast<qlonglong>(data)));
    return handle;
  }
  void tree_reset(int id) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!tree) return;
    const Quiet quiet(*this);
    tree->clear();
    c->tree_selection = 0;
    c->tree_next = 1;  // numbered from 1 again, as the headless host does: procedures keep tables by handle
  }
  void tree_expand(int id, int item, bool on) override {
    // Opening or closing a branch leaves the selection alone, so no Quiet is needed for it here.
    Ctl* c = find(id);
    if (QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr) i->setExpanded(on);
  }
  void tree_select(int id, int item) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!tree) return;
    const Quiet quiet(*this);
    QTreeWidgetItem* i = tree_item(*c, item);
    // A handle the tree lacks, 0 among them, leaves nothing current or selected. tree_selection is
    // written by hand, because under Quiet the selection handler returns without recording the new
    // item.
    tree->setCurrentItem(i);
    if (!i) tree->clearSelection();
    c->tree_selection = i ? item : 0;
  }
  int tree_selection(int id) override {
    Ctl* c = find(id);
    // Answers the item the procedure was last told of, not the one the widget shows. While
    // TVN_SELCHANGING is being answered this is still the old item.
    return c && qobject_cast<QTreeWidget*>(c->widget) ? c->tree_selection : 0;
  }
  std::intptr_t tree_data(int id, int item) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    return i ? static_cast<std::intptr_t>(i->data(0, kTreeData).toLongLong()) : 0;
  }
  std::string tree_text(int id, int item) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    return i ? cp1251(i->text(0)) : std::string();
  }
  void tree_set_text(int id, int item, const char* text) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    if (!i) return;
    const Quiet quiet(*this);
    i->setText(0, qstr(text));
  }
  void tree_set_state(int id, int item, int state) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    if (!i) return;
    const Quiet quiet(*this);
    // The number itself is kept under kTreeState, and the check box merely shows it: 2 is checked,
    // 3 partly checked, other positive states unchecked. For 0 or less the check state's data is
    // removed, and with it the box; the itemChanged handler then treats changes to the item as no
    // click.
    i->setData(0, kTreeState, state);
    if (state <= 0) {
      i->setData(0, Qt::CheckStateRole, QVariant());
      return;
    }
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(0, state == 2 ? Qt::Checked : state == 3 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  int tree_state(int id, int item) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    return i ? i->data(0, kTreeState).toInt() : 0;
  }
  // Item pictures: platform/qt/qt_tree_pics.
  void tree_set_pictures(int id, const TreePictures& list) override {
    Ctl* c = find(id);
    const Quiet quiet(*this);
    qt_tree_set_pictures(c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr, list);
  }
  int tree_picture_count(int id) override {
    Ctl* c = find(id);
    return qt_tree_picture_count(c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr);
  }
  void tree_set_item_pictures(int id, int item, int normal, int selected) override {
    Ctl* c = find(id);
    const Quiet quiet(*this);
    if (c) qt_tree_set_item_pictures(qobject_cast<QTreeWidget*>(c->widget), tree_item(*c, item), normal, selected);
  }
  bool tree_item_pictures(int id, int item, int* normal, int* selected) override {
    Ctl* c = find(id);
    QTreeWidgetItem* i = c ? tree_item(*c, item) : nullptr;
    if (i) qt_tree_item_pictures(i, normal, selected);
    return i != nullptr;
  }
  int tree_item_at(int id, int x, int y) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    // The point is given in the tree's own area, while itemAt() counts from the viewport, which
    // lies inside the frame. Empty ground gives 0.
    QTreeWidgetItem* item = tree ? tree->itemAt(tree->viewport()->mapFrom(tree, QPoint(x, y))) : nullptr;
    return item ? item->data(0, kTreeHandle).toInt() : 0;
  }
  void set_tooltip(int id, const char* text) override {
    Ctl* c = find(id);
    if (c && c->widget) c->widget->setToolTip(qstr(text ? text : ""));
  }
  std::string tooltip(int id) override {
    Ctl* c = find(id);
    return c && c->widget ? cp1251(c->widget->toolTip()) : std::string();
  }
  int tree_visible_item(int id, int row) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!tree || row < 0) return 0;
    // Counts rows as they show from the top: an item counts when it is not hidden and the branches
    // above it are open. With a root A that has a child A1 and is followed by B, row 1 is A1 while
    // A is open and B while it is closed. A row past the end gives 0.
    int seen = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      bool shown = !(*it)->isHidden();
      for (QTreeWidgetItem* p = (*it)->parent(); p && shown; p = p->parent()) shown = p->isExpanded();
      if (shown && seen++ == row) return (*it)->data(0, kTreeHandle).toInt();
    }
    return 0;
  }
  bool tree_choose_path(int id, const std::vector<std::string>& path) override {
    Ctl* c = find(id);
    auto* tree = c ? qobject_cast<QTreeWidget*>(c->widget) : nullptr;
    if (!tree || path.empty()) return false;
    // Goes down one level for each part of the path and takes the first child with exactly that
    // text, so among siblings of the same name the first wins. A part that is not found ends the
    // search before anything in the tree has been changed.
    QTreeWidgetItem* item = tree->invisibleRootItem();
    for (const std::string& part : path) {
      const QString text = qstr(part);
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; i < item->childCount() && !found; ++i)
        if (item->child(i)->text(0) == text) found = item->child(i);
      if (!found) return false;
      item = found;
    }
    // The user opens the branches down to the node before clicking it.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    take_focus(*c);
    tree->scrollToItem(item);
    send_click(tree->viewport(), tree->visualItemRect(item).center());
    return true;
  }
  ToolbarCtl* toolbar(int id) override {
    Ctl* c = find(id);
    return c ? c->toolbar.get() : nullptr;
  }
  CTitledPicsWnd* pictures(int id) override {
    Ctl* c = find(id);
    return c ? c->strip.get() : nullptr;
  }
  IUnknown* control_object(int id) override {
    Ctl* c = find(id);
    return c ? c->object.get() : nullptr;
  }
  bool add_control(const TmplControl& control) override {
    // A positive id already in use is refused, because find() would keep returning the earlier
    // control. Ids of 0 and below are not looked up, so several controls may share them.
    if (control.cls == TmplClass::Unknown || (control.id > 0 && find(control.id))) return false;
    std::shared_ptr<ToolbarCtl> toolbar;
    std::shared_ptr<CTitledPicsWnd> strip;
    ComPtr<IUnknown> object;
    QWidget* w = nullptr;
    if (control.cls == TmplClass::Toolbar) {
      w = make_toolbar(control, window_, toolbar);
    } else if (control.cls == TmplClass::Pictures) {
      w = make_strip(control, window_, strip);
    } else if (control.cls == TmplClass::Object) {
      if (!make_object_control(control, window_, object, w)) return false;
      // An object's window takes no text and no items from the template, so this branch finishes
      // by itself, after its object has been put into the new entry.
      attach(control, w);
      ctls_.back().object = std::move(object);
      w->setEnabled(control.enabled && !(control.style & WS_DISABLED));
      w->setVisible(control.visible);
      return true;
    } else {
      const char* widget_class = tmpl_widget_for(control.cls, control.style);
      if (!widget_class) return false;
      QUiLoader loader;
      w = loader.createWidget(QString::fromLatin1(widget_class), window_, QString::fromStdString(control.name));
    }
    if (!w) return false;
    w->setGeometry(control.rect.left, control.rect.top, control.rect.right - control.rect.left,
                   control.rect.bottom - control.rect.top);
    attach(control, w);
    // Both are null for other classes, so for them these lines change nothing.
    ctls_.back().toolbar = std::move(toolbar);
    ctls_.back().strip = std::move(strip);
    if (ctls_.back().strip) {
      w->setEnabled(control.enabled && !(control.style & WS_DISABLED));
      w->setVisible(control.visible);
      return true;
    }
    auto* label = qobject_cast<QLabel*>(w);
    if (label && control.cls == TmplClass::Static && (control.style & SS_TYPEMASK) == SS_ICON) {
      // A message box's icon, by its MB_ICON* number.
      const unsigned kind = unsigned(std::strtoul(control.text.c_str(), nullptr, 10));
      // The control's text holds the number. One that names none of the three kinds here, or a
      // text that is no number and so reads as 0, gives the information icon.
      const QStyle::StandardPixmap icon = kind == MB_ICONERROR      ? QStyle::SP_MessageBoxCritical
                                          : kind == MB_ICONQUESTION ? QStyle::SP_MessageBoxQuestion
                                          : kind == MB_ICONWARNING  ? QStyle::SP_MessageBoxWarning
                                                                    : QStyle::SP_MessageBoxInformation;
      label->setPixmap(w->style()->standardIcon(icon).pixmap(w->size()));
      w->setEnabled(control.enabled && !(control.style & WS_DISABLED));
      w->setVisible(control.visible);
      return true;
    }
    // A group box made over other controls lets their clicks through, as
    // the system's group boxes do.
    if (control.cls == TmplClass::Button && (control.style & BS_TYPEMASK) == BS_GROUPBOX)
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Text and items come after attach(), because set_text() and list_add() find the widget
    // through the entry made there. list_add() also measures the items of an owner-drawn list.
    set_text(control.id, control.text.c_str());
    for (const std::string& item : control.items) list_add(control.id, item.c_str());
    w->setEnabled(control.enabled && !(control.style & WS_DISABLED));
    w->setVisible(control.visible);
    return true;
  }
  void invalidate() override {
    for (Ctl& c : ctls_)
      if (c.toolbar && c.widget) c.widget->update();
    // While the dialog is opening nothing is painted for this call; open() paints once at its end.
    if (!opening_) paint();
  }
  void set_timer(int timer_id, unsigned milliseconds) override {
    // Setting a timer that already runs under this id starts it afresh with the new interval. The
    // connection is made with the timer itself, so it is not doubled and WM_TIMER comes once a
    // tick.
    std::unique_ptr<QTimer>& t = timers_[timer_id];
    if (!t) {
      t = std::make_unique<QTimer>();
      QObject::connect(t.get(), &QTimer::timeout, this, [this, timer_id] { dispatch(WM_TIMER, std::uintptr_t(timer_id), 0); });
    }
    t->start(int(milliseconds));
  }
  void kill_timer(int timer_id) override { timers_.erase(timer_id); }
  void post(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override {
    posted_.push_back({message, wparam, lparam});
    // Outside of a dispatch nobody may be about to drain the queue, so a drain is scheduled for
    // Qt's next turn. Inside one nothing is scheduled: the message waits for the next drain() that
    // finds depth_ back at zero. In neither case does the procedure run before post() has
    // returned.
    if (depth_ == 0) QTimer::singleShot(0, this, [this] { drain(); });
  }
  std::intptr_t send(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override {
    return dispatch(message, wparam, lparam);
  }
  void set_hook(int id, TmplProc hook, void* context) override {
    Ctl* c = find(id);
    if (!c) return;
    c->hook = hook, c->hook_context = context;
    // The right button of a subclassed control is its hook's, not a context menu's.
    if (c->widget) c->widget->setContextMenuPolicy(hook ? Qt::NoContextMenu : Qt::DefaultContextMenu);
  }
  bool control(int id, TmplControl& out) override {
    Ctl* c = find(id);
    if (!c || !c->widget) return false;
    // Starts from the template's record and replaces the rectangle, text and state with those the
    // widget has now.
    out = c->def;
    out.rect = rect(id);
    out.text = text(id);
    out.enabled = c->widget->isEnabled();
    out.visible = c->widget->isVisibleTo(window_);
    return true;
  }
  void end(int code) override {
    // The first code stands, later calls are ignored. The window is not closed here: the loop in
    // run_modal() sees ended() and goes on to destroy(), and modeless() hides a dialog that has
    // ended.
    if (ended_) return;
    ended_ = true;
    code_ = code;
    set_capture(false);
  }

  // Owner-drawn items: the height measured, the picture the procedure drew.
  int item_height(int id, int index) {
    Ctl* c = find(id);
    return c && index >= 0 && index < int(c->heights.size()) ? c->heights[std::size_t(index)] : TMPL_ITEM_HEIGHT;
  }
  // A column's width in a list of columns; 0 elsewhere (the list's own width).
  int item_width(int id, int index) {
    Ctl* c = find(id);
    // The width counts only in a list of columns; there the delegate's sizeHint() uses it in place
    // of the row's own width.
    return c && tmpl_multi_column(c->def) && index >= 0 && index < int(c->widths.size()) ? c->widths[std::size_t(index)]
                                                                                         : 0;
  }
  void draw_item(int id, int index, QPainter& painter, const QRect& where, unsigned state) {
    Ctl* c = find(id);
    if (!c || index < 0 || where.isEmpty()) return;
    // The hook or the procedure draws into a picture of the item's size, counting from (0, 0), and
    // the finished picture is copied into place, so drawing cannot run over into neighbouring
    // rows. Disabled and focused are added to the state here; selection comes from the caller.
    QtSurface picture(nullptr, where.width(), where.height());
    picture.set_font(c->widget->font());
    picture.fill_rect({0, 0, where.width(), where.height()}, 0x00FFFFFF);
    DrawItem d{tmpl_owner_drawn(c->def), id, index, ODA_DRAWENTIRE,
               state | (c->widget->isEnabled() ? 0u : unsigned(ODS_DISABLED)) |
                   (focus_ == id ? unsigned(ODS_FOCUS) : 0u),
               {0, 0, where.width(), where.height()}, &picture,
               index < int(c->data.size()) ? c->data[std::size_t(index)] : 0, list_text(id, index)};
    owner_draw(*c, WM_DRAWITEM, reinterpret_cast<std::intptr_t>(&d));
    painter.drawImage(where.topLeft(), picture.image());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (destroyed_) return false;
    if (watched == window_) {
      if (event->type() == QEvent::Close) {
        // A close request is offered as WM_CLOSE first; an answer of 0 turns it into the Cancel
        // command. Qt's own closing is refused in either case, so the window stays until the
        // procedure ends the dialog.
        if (!ended_ && !dispatch(WM_CLOSE, 0, 0)) command(IDCANCEL, BN_CLICKED);
        drain();
        event->ignore();
        return true;
      }
      if (event->type() == QEvent::Resize && menu_bar_) menu_bar_->setGeometry(0, 0, window_->width(), top_);
      // Tells the client's size without the menu bar. A filter installed later runs earlier in Qt,
      // so once surface_ exists its picture already has the new size when the procedure hears
      // WM_SIZE. The resizes made while the dialog opens are not told.
      if (event->type() == QEvent::Resize && !opening_) {
        const QSize s = window_->size();
        dispatch(WM_SIZE, 0,
                 static_cast<std::intptr_t>(make_wparam(unsigned(s.width()), unsigned(std::max(s.height() - top_, 0)))));
      }
      if (event->type() == QEvent::KeyPress) return key(nullptr, static_cast<QKeyEvent*>(event));
      // Moves reach the procedure of a dialog whose template asks for them (mouseTracking).
      if (event->type() == QEvent::MouseMove && window_->hasMouseTracking())
        dispatch(WM_MOUSEMOVE, 0, mouse_point(static_cast<QMouseEvent*>(event)));
      // Clicks beside the controls go to the procedure, and a nonzero answer keeps the event from
      // the window.
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
          event->type() == QEvent::MouseButtonDblClick)
        return dispatch(mouse_message(static_cast<QMouseEvent*>(event)), 0,
                        mouse_point(static_cast<QMouseEvent*>(event))) != 0;
      return false;
    }
    Ctl* c = by_widget(static_cast<QWidget*>(watched));
    if (!c) return false;
    // Comes before the switch, so that mouse moves belonging to a drag are taken before the tree
    // can treat them as a selection.
    if (tree_drag_event(*c, static_cast<QWidget*>(watched), event)) return true;
    switch (event->type()) {
      case QEvent::KeyPress: return key(c, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        // Without a hook the widget handles its mouse by itself and the procedure hears of the
        // outcome through the signals. With one, a nonzero answer keeps the event from the widget.
        if (!c->hook) return false;
        auto* m = static_cast<QMouseEvent*>(event);
        // A tree's viewport tells its point in the tree's own area.
        const QPoint p = static_cast<QWidget*>(watched)->mapTo(c->widget, m->position().toPoint());
        const auto at = static_cast<std::intptr_t>(make_wparam(unsigned(p.x()), unsigned(p.y())));
        return c->hook(*this, mouse_message(m), 0, at, c->hook_context) != 0;
      }
      case QEvent::Paint:
        // Only the closed field of an owner-drawn combo is painted here; the rows of its opened
        // list go through OwnerDrawDelegate.
        if (tmpl_owner_drawn(c->def) == ODT_COMBOBOX) return paint_combo(*c);
        return false;
      default: return false;
    }
  }

 private:
  struct Posted {
    unsigned message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  // Changes the procedure makes raise no notifications.
  struct Quiet {
    // A count and not a flag, so that scopes can nest: when an inner one ends, the outer one still
    // keeps the dialog quiet.
    explicit Quiet(QtTmplDialog& d) : d_(d) { ++d_.quiet_; }
    ~Quiet() { --d_.quiet_; }
    QtTmplDialog& d_;
  };

  // A second press counts as a double click for the left button alone; with the right or middle
  // button it is told as one more press.
  static unsigned mouse_message(const QMouseEvent* m) {
    if (m->button() == Qt::MiddleButton) return m->type() == QEvent::MouseButtonRelease ? WM_MBUTTONUP : WM_MBUTTONDOWN;
    const bool right = m->button() == Qt::RightButton;
    if (m->type() == QEvent::MouseButtonRelease) return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (m->type() == QEvent::MouseButtonDblClick && !right) return WM_LBUTTONDBLCLK;
    return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  }
  static std::intptr_t mouse_point(const QMouseEvent* m) {
    const QPoint p = m->position().toPoint();
    // x goes into the low word and y into the high one, as Windows packs a mouse point.
    return static_cast<std::intptr_t>(make_wparam(unsigned(p.x()), unsigned(p.y())));
  }
  void add_menu_items(QMenu* menu, const std::vector<UiMenuItem>& items) {
    for (const UiMenuItem& item : items) {
      if (item.separator) {
        menu->addSeparator();
      } else if (!item.submenu.empty()) {
        add_menu_items(menu->addMenu(qstr(item.text)), item.submenu);
      } else {
        QAction* action = menu->addAction(qstr(item.text));
        action->setEnabled(!item.greyed);
        const int id = item.command;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
          dispatch(WM_COMMAND, make_wparam(unsigned(id), 0), 0);
          drain();
        });
        // The action is kept by its command, for menu_enable() and choose_command(). When a
        // command occurs twice, the later item is the one they reach.
        actions_[id] = action;
      }
    }
  }
  // The controls moved down (or up) by the menu bar's height; the client keeps its size.
  void shift_controls(int dy) {
    if (!dy) return;
    // Only the direct children are moved; what lies inside them goes along with its parent.
    for (QWidget* w : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != menu_bar_) w->move(w->x(), w->y() + dy);
    window_->resize(window_->width(), window_->height() + dy);
  }
  // A menu bar's item chosen as a user does: its menu opens first.
  bool choose_command(int command) {
    if (!menu_bar_) return false;
    const QList<QAction*> menus = menu_bar_->actions();
    for (int i = 0; i < menus.size(); ++i) {
      QMenu* menu = menus[i]->menu();
      // Looks for the menu that holds the command directly. A command without an action gives a
      // null pointer, which no menu contains.
      if (!menu || !menu->actions().contains(actions_[command])) continue;
      dispatch(WM_INITMENUPOPUP, std::uintptr_t(i), 0);
      drain();
      // Looked up again, because the procedure may have greyed the item or rebuilt the bar while
      // it answered WM_INITMENUPOPUP.
      QAction* action = actions_[command];
      if (ended_ || !action || !action->isEnabled()) return false;
      action->trigger();
      return settle();
    }
    return false;
  }

  Ctl* find(int id) {
    // 0 names the dialog itself and -1 is shared by controls nobody addresses, so neither finds a
    // control. With a repeated id the first entry wins. The pointer holds until a control is
    // added.
    if (id == 0 || id == -1) return nullptr;
    for (Ctl& c : ctls_)
      if (c.def.id == id) return &c;
    return nullptr;
  }
  static QTreeWidgetItem* tree_item(Ctl& c, int handle) {
    auto* tree = qobject_cast<QTreeWidget*>(c.widget);
    if (!tree || handle <= 0) return nullptr;
    // Handles are kept as data of the items and searched for one by one, so a lookup costs time in
    // proportion to the size of the tree. 0 and below were turned away above.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, kTreeHandle).toInt() == handle) return *it;
    return nullptr;
  }
  // A shown child dialog (or tab page) that has the control, searched inside out.
  QtTmplDialog* shown_page_with(int id) {
    for (auto& page : pages_) {
      if (!page->window_ || page->window_->isHidden() || page->ended_) continue;
      if (page->has_item(id)) return page.get();
      if (QtTmplDialog* inner = page->shown_page_with(id)) return inner;
    }
    return nullptr;
  }
  // A tree's selection the user changed: asked, then told; a refused change
  // puts the old item back.
  void tree_selection_changed(int id, QTreeWidget* tree) {
    Ctl* c = find(id);
    if (!c || quiet_ || opening_) return;
    const QList<QTreeWidgetItem*> chosen = tree->selectedItems();
    const int item = chosen.isEmpty() ? 0 : chosen.front()->data(0, kTreeHandle).toInt();
    const int old = c->tree_selection;
    if (item == old) return;
    // Going from item 3 to item 5, the procedure first gets TVN_SELCHANGING with 3 and 5 while
    // tree_selection() still answers 3. A nonzero answer selects 3 again, quietly, and ends it
    // there. Otherwise tree_selection becomes 5 and the same record goes out again as
    // TVN_SELCHANGED.
    TreeViewNotify n{{id, TVN_SELCHANGING}, old, item, tree_data(id, old), tree_data(id, item)};
    if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) {
      if ((c = find(id))) tree_select(id, c->tree_selection);
      return drain();
    }
    // The control is found again after each call into the procedure, since that may have added
    // controls and moved the entries of ctls_.
    if (!(c = find(id))) return;
    c->tree_selection = item;
    n.hdr.code = TVN_SELCHANGED;
    dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
    drain();
  }
  Ctl* by_widget(QWidget* w) {
    for (Ctl& c : ctls_)
      if (c.widget == w) return &c;
    // A tree's clicks arrive on its viewport.
    for (Ctl& c : ctls_)
      if (auto* tree = qobject_cast<QTreeWidget*>(c.widget); tree && tree->viewport() == w) return &c;
    return nullptr;
  }
  static bool is_tristate(const Ctl& c) {
    const unsigned kind = c.def.style & BS_TYPEMASK;
    return kind == BS_3STATE || kind == BS_AUTO3STATE;
  }

  // Wires a control's widget to the messages of its class.
  void attach(const TmplControl& def, QWidget* w) {
    Ctl made;
    made.def = def;
    made.widget = w;
    ctls_.push_back(std::move(made));
    const int id = def.id;
    w->installEventFilter(this);
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) tree->viewport()->installEventFilter(this);
    // Shared by the simple notifications below. It carries the id and finds the control when the
    // signal comes, because a pointer into ctls_ would not outlast the next control added.
    auto note = [this, id](unsigned code) {
      if (quiet_ || opening_) return;
      if (Ctl* c = find(id)) notify(*c, code);
    };
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (auto* check = qobject_cast<QCheckBox*>(w)) check->setTristate(is_tristate(ctls_.back()));
      // With an automatic default Qt's dialog would press a button by itself on Enter. Here key()
      // decides which button Enter means, so both settings are turned off.
      if (auto* push = qobject_cast<QPushButton*>(w)) push->setAutoDefault(false), push->setDefault(false);
      QObject::connect(b, &QAbstractButton::clicked, this, [note] { note(BN_CLICKED); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setReadOnly(def.style & ES_READONLY);
      // textEdited comes for the user's typing and not for setText(), so a text set by the
      // procedure raises no EN_CHANGE even without Quiet.
      QObject::connect(e, &QLineEdit::textEdited, this, [note] { note(EN_CHANGE); });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->setReadOnly(def.style & ES_READONLY);
      // Unlike textEdited this signal also comes for text set by code; here quiet_ and opening_
      // are what keep such changes from the procedure.
      QObject::connect(p, &QPlainTextEdit::textChanged, this, [note] { note(EN_CHANGE); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // The two low bits of the style give the kind of combo. Every kind but the plain drop-down
      // list gets a line edit, and its typing is told as CBN_EDITCHANGE.
      combo->setEditable((def.style & 0x3u) != CBS_DROPDOWNLIST);
      QObject::connect(combo, &QComboBox::activated, this, [note] { note(CBN_SELCHANGE); });
      if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, this, [note] { note(CBN_EDITCHANGE); });
      if (tmpl_owner_drawn(def)) combo->setItemDelegate(new OwnerDrawDelegate(*this, id, combo));
    } else if (auto* view = qobject_cast<QListWidget*>(w); view && def.cls == TmplClass::ListView) {
      // A list view tells each row's change of selection or check box.
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      QObject::connect(view, &QListWidget::currentItemChanged, this,
                       [this, id, view](QListWidgetItem* current, QListWidgetItem* previous) {
                         if (quiet_ || opening_) return;
                         // The row that loses the selection is told before the row that gains it,
                         // so the procedure does not see two rows selected at a time.
                         if (previous) row_changed(id, view, view->row(previous), LVIS_SELECTED, 0);
                         if (current) row_changed(id, view, view->row(current), 0, LVIS_SELECTED);
                       });
      QObject::connect(view, &QListWidget::itemDoubleClicked, this, [this, id, view](QListWidgetItem* item) {
        if (quiet_ || opening_ || ended_) return;
        tmpl_list_activate(*this, id, view->row(item));
        drain();
      });
      QObject::connect(view, &QListWidget::itemChanged, this, [this, id, view](QListWidgetItem* item) {
        const bool checked = item->checkState() == Qt::Checked;
        // itemChanged also comes for a changed text or other data. Only a box that differs from
        // what was last recorded counts, and it is recorded even while quiet, so an unheard change
        // is not told later.
        if (item->data(kCheckSeen).toBool() == checked) return;
        item->setData(kCheckSeen, checked);
        if (quiet_ || opening_) return;
        const int row = view->row(item);
        const unsigned selected = row == view->currentRow() ? LVIS_SELECTED : 0u;
        // Ticking the current row sends selected and unchecked as the old state, selected and
        // checked as the new one; the selection bit is the same in both, so the procedure can tell
        // a click on the box from a change of row.
        row_changed(id, view, row, selected | (checked ? LVIS_UNCHECKED : LVIS_CHECKED),
                    selected | (checked ? LVIS_CHECKED : LVIS_UNCHECKED));
      });
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      if (tmpl_multi_select(def)) {
        list->setSelectionMode((def.style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::MultiSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this, note, id] {
          if (Ctl* c = find(id)) note(tmpl_select_notification(c->def));
        });
      } else {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // For a list of one choice the current row is the selection, so this signal is enough; the
        // list of several choices above needs itemSelectionChanged, as its current row can move
        // without a row being chosen.
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this, note, id] {
          if (Ctl* c = find(id)) note(tmpl_select_notification(c->def));
        });
      }
      QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this, note, id] {
        if (Ctl* c = find(id)) note(tmpl_dblclick_notification(c->def));
      });
      if (tmpl_owner_drawn(def)) list->setItemDelegate(new OwnerDrawDelegate(*this, id, list));
      if (tmpl_multi_column(def)) {
        // Rows run down and wrap into a further column at the bottom, so this kind of list scrolls
        // sideways and has no use for a vertical bar.
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      }
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
      QObject::connect(spin, &QSpinBox::valueChanged, this, [this, id, spin](int value) {
        Ctl* c = find(id);
        if (!c || quiet_ || opening_) return;
        // The widget has already moved when the procedure is asked: from 5 to 6 it gets position 5
        // and a delta of 1. A refusal puts 5 back quietly, otherwise pos becomes 6 and WM_VSCROLL
        // tells the new position.
        UpDownNotify n{{id, UDN_DELTAPOS}, c->pos, value - c->pos};
        if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) {
          const Quiet quiet(*this);
          spin->setValue(c->pos);  // the procedure refused the move
          return;
        }
        c->pos = value;
        dispatch(WM_VSCROLL, make_wparam(SB_THUMBPOSITION, unsigned(value)), id);
        drain();
      });
    } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
      QObject::connect(bar, &QScrollBar::valueChanged, this, [this, id](int value) {
        if (quiet_ || opening_) return;
        dispatch(WM_VSCROLL, make_wparam(SB_THUMBPOSITION, unsigned(value)), id);
        drain();
      });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      tree->setSelectionMode(QAbstractItemView::SingleSelection);
      tree->setHeaderHidden(true);
      QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this,
                       [this, id, tree] { tree_selection_changed(id, tree); });
      // The delegate closes its editor for Enter, for Esc and when the focus leaves; the hint to
      // revert marks the one that was cancelled.
      QObject::connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                       [this, id](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         end_label_edit(id, hint == QAbstractItemDelegate::RevertModelCache);
                       });
      QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, id](QTreeWidgetItem* item) {
        if (quiet_ || opening_ || !item) return;
        TreeClickNotify n{{id, NM_DBLCLK}, item->data(0, kTreeHandle).toInt(), false};
        dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
        drain();
      });
      // A state image's check box the user clicked: the image shows the
      // procedure's state again and the procedure hears of the click.
      QObject::connect(tree, &QTreeWidget::itemChanged, this, [this, id](QTreeWidgetItem* item, int column) {
        if (quiet_ || opening_ || !item || column != 0) return;
        const int handle = item->data(0, kTreeHandle).toInt();
        const int state = item->data(0, kTreeState).toInt();
        if (!state) return;
        // tree_set_state() works under Quiet, so putting the item's state back does not run into
        // this handler a second time. The notification's last field tells that the click was on
        // the state image.
        tree_set_state(id, handle, state);
        TreeClickNotify n{{id, NM_CLICK}, handle, true};
        dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
        drain();
      });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      QObject::connect(tabs, &QTabWidget::currentChanged, this, [this, id, tabs](int now) {
        if (quiet_ || opening_) {
          // Changes made while quiet or opening are still recorded, because the next click needs
          // to know which tab it starts from.
          tab_shown_[id] = now;
          return;
        }
        // Asked with the old tab still current; a nonzero answer keeps it.
        const auto before = tab_shown_.find(id);
        // Qt has switched already when it raises the signal. With tab 0 recorded and tab 2
        // clicked, the code quietly goes back to 0, asks with TCN_SELCHANGING, and on a nonzero
        // answer stays there. Otherwise it quietly goes to 2 again, records it and sends
        // TCN_SELCHANGE. With no tab recorded before, nothing is asked.
        if (before != tab_shown_.end() && before->second != now && before->second >= 0) {
          const int old = before->second;
          {
            const Quiet quiet(*this);
            tabs->setCurrentIndex(old);
          }
          NotifyHeader asking{id, TCN_SELCHANGING};
          if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&asking)) != 0) {
            drain();
            return;
          }
          const Quiet quiet(*this);
          tabs->setCurrentIndex(now);
        }
        tab_shown_[id] = now;
        NotifyHeader h{id, TCN_SELCHANGE};
        dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&h));
        drain();
      });
    }
  }

  QWidget* make_toolbar(const TmplControl& control, QWidget* parent, std::shared_ptr<ToolbarCtl>& toolbar) {
    toolbar = std::make_shared<ToolbarCtl>(control.id, control.style);
    // The toolbar calls a plain function with a context pointer, so the dialog itself travels as
    // that pointer and toolbar_sink() turns it back.
    toolbar->set_sink(&QtTmplDialog::toolbar_sink, this);
    auto* w = new QtToolbarWidget(*toolbar, parent);
    w->setObjectName(QString::fromStdString(control.name));
    return w;
  }
  QWidget* make_strip(const TmplControl& control, QWidget* parent, std::shared_ptr<CTitledPicsWnd>& strip) {
    strip = std::make_shared<CTitledPicsWnd>();
    const int id = control.id;
    // Posted and not sent: the strip's own Click() has returned before the procedure runs, so a
    // procedure that changes the pictures does not do so in the middle of the strip's work.
    strip->set_notify([this, id](int code) { post(WM_COMMAND, make_wparam(unsigned(id), unsigned(code)), 0); });
    auto* w = new QtTitledPicsWidget(*strip, parent);
    w->setObjectName(QString::fromStdString(control.name));
    return w;
  }
  static std::intptr_t toolbar_sink(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
    auto& d = *static_cast<QtTmplDialog*>(context);
    const std::intptr_t r = d.dispatch(message, wparam, lparam);
    // A command may lead the procedure to post further messages, and they run before the button's
    // call returns. Other messages of the toolbar, such as its questions, just bring back their
    // answer.
    if (message == WM_COMMAND) d.drain();
    return r;
  }
  // A list view's row told to the procedure; the check box as it now shows
  // unless the state says it.
  void row_changed(int id, QListWidget* view, int row, unsigned old_state, unsigned new_state) {
    if (row < 0 || row >= view->count()) return;
    // A change of selection arrives without check bits, so both states are given the box as it
    // shows now and differ in the selection alone. A change of the box brings its own bits, which
    // are left as they are.
    const unsigned box = view->item(row)->checkState() == Qt::Checked ? LVIS_CHECKED : LVIS_UNCHECKED;
    if (!(old_state & (LVIS_CHECKED | LVIS_UNCHECKED))) old_state |= box;
    if (!(new_state & (LVIS_CHECKED | LVIS_UNCHECKED))) new_state |= box;
    ListViewNotify n{{id, LVN_ITEMCHANGED}, row, old_state, new_state};
    dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
  }
  std::intptr_t dispatch(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    // The one way to the dialog's procedure for messages, save for WM_DESTROY. depth_ counts the
    // calls under way: the procedure may send itself messages or change a control that sends one,
    // and drain() holds posted messages back until the outermost call has returned.
    if (destroyed_) return 0;
    ++depth_;
    std::intptr_t r = 0;
    r = call_guarded(name_.c_str(), [&] { return proc_(*this, message, wparam, lparam, context_); });
    --depth_;
    return r;
  }
  // True when the control has a hook and the hook answered nonzero, which means it has dealt with
  // the message. A control without a hook gives false, and the callers then go on as if it had
  // none.
  bool to_hook(Ctl& c, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    return c.hook &&
           call_guarded("control hook", [&] { return c.hook(*this, message, wparam, lparam, c.hook_context); }) != 0;
  }
  // An owner-drawn item: the control's hook first (a subclassed control
  // draws its own items), else the procedure.
  void owner_draw(Ctl& c, unsigned message, std::intptr_t item) {
    if (!to_hook(c, message, std::uintptr_t(c.def.id), item)) dispatch(message, std::uintptr_t(c.def.id), item);
  }
  void command(int id, unsigned code) { dispatch(WM_COMMAND, make_wparam(unsigned(id), code), 0); }
  void notify(Ctl& c, unsigned code) {
    // A class without the notification in question hands in NO_NOTIFY. After end() nothing more is
    // told, so controls that change while the dialog goes down stay silent.
    if (code == NO_NOTIFY || ended_) return;
    command(c.def.id, code);
    drain();
  }
  void take_focus(Ctl& c) {
    {
      // A list view makes its first row current when the focus arrives; a
      // list box selects nothing then.
      const Quiet quiet(*this);
      auto* rows = c.def.cls == TmplClass::ListView ? qobject_cast<QListWidget*>(c.widget) : nullptr;
      const int before = rows ? rows->currentRow() : -1;
      c.widget->setFocus(Qt::OtherFocusReason);
      // Lets the pending focus events arrive while the scope is still quiet, so a current row that
      // the list picks on its own is not told as the user's choice.
      pump_pending();
      // A list view of none chosen keeps none, as the headless host does.
      if (rows && before < 0 && rows->currentRow() >= 0) rows->setCurrentRow(-1);
    }
    move_focus(c.def.id);  // also when the window is not the active one
  }
  void move_focus(int id) {
    // Qt's focusChanged and take_focus() may both report the same move; the second finds focus_
    // already set and returns.
    if (focus_ == id) return;
    const int old = focus_;
    // Set before the messages go out, so focus() already answers the new control when the old one
    // hears that it has lost it. The loss is told first, then the gain, and a hook that answers
    // nonzero keeps the notification from the procedure.
    focus_ = id;
    if (Ctl* c = find(old)) {
      if (!to_hook(*c, WM_KILLFOCUS, std::uintptr_t(id), 0)) notify(*c, tmpl_focus_notification(c->def, false));
    }
    if (Ctl* c = find(id)) {
      if (!to_hook(*c, WM_SETFOCUS, std::uintptr_t(old), 0)) notify(*c, tmpl_focus_notification(c->def, true));
    }
  }
  // Enter and Esc: the control's hook first; a multi-line edit that wants
  // Enter keeps it; otherwise the default button (1 when none shows) or 2.
  // F2 on a tree: the procedure is asked (TVN_BEGINLABELEDIT, nonzero refuses)
  // and the selected item's label opens in place; its end is told as the
  // script's treeedit tells it (TVN_ENDLABELEDIT, the text null when Esc
  // cancelled it), and the label takes the text only when the answer is nonzero.
  bool begin_label_edit(Ctl& c) {
    auto* tree = qobject_cast<QTreeWidget*>(c.widget);
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // One label is edited at a time. Without a current item, or with an edit already open, the key
    // goes on to the rest of key().
    if (!item || label_edit_.id) return false;
    const int id = c.def.id, handle = item->data(0, kTreeHandle).toInt();
    TreeLabelNotify n{{id, TVN_BEGINLABELEDIT}, handle, tree_data(id, handle), nullptr};
    if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) {
      drain();
      return true;
    }
    // The old text is kept, because Qt writes the typed text into the item by itself and
    // end_label_edit() has to take it out again. A refusal above has returned true all the same,
    // since the key was dealt with.
    label_edit_ = {id, handle, item->text(0)};
    {
      const Quiet quiet(*this);
      // An item is editable only while its label is open, so Qt does not start an edit of its own,
      // for instance on a double click. Changing the flags raises itemChanged, hence the quiet
      // scope.
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    tree->editItem(item, 0);
    return true;
  }
  void end_label_edit(int id, bool cancelled) {
    if (label_edit_.id != id) return;
    const LabelEdit was = label_edit_;
    // Cleared before the procedure is called, so a second closeEditor signal or a new edit begun
    // in the answer does not meet the old one.
    label_edit_ = {};
    Ctl* c = find(id);
    QTreeWidgetItem* item = c ? tree_item(*c, was.item) : nullptr;
    if (!item) return;
    const std::string text = cp1251(item->text(0));
    {
      const Quiet quiet(*this);
      // Qt has written the new text by now. It is read, the old text put back, and the procedure
      // asked while the tree still shows the old one: renaming "a" to "b" leaves "a" in place
      // until a nonzero answer brings "b".
      item->setText(0, was.before);
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    TreeLabelNotify n{{id, TVN_ENDLABELEDIT}, was.item, tree_data(id, was.item), cancelled ? nullptr : text.c_str()};
    if (dispatch(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) && !cancelled)
      tree_set_text(id, was.item, text.c_str());
    drain();
  }

  // The mouse on a tree's viewport: a left press starts a possible drag;
  // moved past the drag distance it is one (the tree's own handling of the
  // moves kept from it, so the selection stays); the release on another item
  // drops there (Ctrl: a copy). True when the event is taken.
  bool tree_drag_event(Ctl& c, QWidget* viewport, QEvent* event) {
    auto* tree = qobject_cast<QTreeWidget*>(c.widget);
    if (!tree || tree->viewport() != viewport) return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
      return false;
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint at = m->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
      // A new press forgets a drag that was never finished. The press itself goes on to the tree,
      // which selects the item as usual.
      drag_ = {};
      QTreeWidgetItem* item = m->button() == Qt::LeftButton ? tree->itemAt(at) : nullptr;
      if (item) drag_ = {c.def.id, item->data(0, kTreeHandle).toInt(), at, false};
      return false;
    }
    if (drag_.id != c.def.id) return false;
    if (type == QEvent::MouseMove) {
      // A move without the left button held means that its release went elsewhere, so the possible
      // drag is dropped.
      if (!(m->buttons() & Qt::LeftButton)) {
        drag_ = {};
        return false;
      }
      // The distance counts both directions together: with a limit of 10, a move of 4 across and 5
      // down is 9 and still a click, one of 6 and 5 is 11 and starts the drag.
      if (!drag_.moving && (at - drag_.from).manhattanLength() < QApplication::startDragDistance()) return false;
      if (!drag_.moving) viewport->setCursor(Qt::DragMoveCursor);
      drag_.moving = true;
      return true;
    }
    const TreeDragState was = drag_;
    // Cleared before the drop is told, so that what the procedure does in answer starts from a
    // clean state. A press and release without a drag is left to the tree.
    drag_ = {};
    if (!was.moving) return false;
    viewport->unsetCursor();
    QTreeWidgetItem* on = tree->itemAt(at);
    const int target = on ? on->data(0, kTreeHandle).toInt() : 0;
    // Dropped on itself the item stays where it is and nothing is told. A drop on empty ground is
    // passed on with the target 0.
    if (target != was.item) tmpl_tree_drag(*this, was.id, was.item, target, (m->modifiers() & Qt::ControlModifier) != 0);
    drain();
    return true;
  }
  // The script's treedrag: pressed on the item, moved onto the target, released.
  bool mouse_drag(Ctl& c, int item, int target, bool copy) {
    auto* tree = qobject_cast<QTreeWidget*>(c.widget);
    QTreeWidgetItem* from = tree ? tree_item(c, item) : nullptr;
    QTreeWidgetItem* to = tree ? tree_item(c, target) : nullptr;
    if (!from || !to) return false;
    QWidget* view = tree->viewport();
    const QPoint a = tree->visualItemRect(from).center(), b = tree->visualItemRect(to).center();
    const Qt::KeyboardModifiers held = copy ? Qt::ControlModifier : Qt::NoModifier;
    const auto send = [view](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers mods) {
      QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)), button, buttons, mods);
      QCoreApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, held);
    // A point one pixel past the drag distance, so that the first move makes it a drag even when
    // source and target lie close together. sendEvent() delivers at once, so the drop has been
    // handled when the last call returns.
    const QPoint beyond = a + QPoint(0, QApplication::startDragDistance() + 1);
    send(QEvent::MouseMove, beyond, Qt::NoButton, Qt::LeftButton, held);
    send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, held);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, held);
    return true;
  }

  // Handles a key in a fixed order and tells whether it is taken: the control's hook gets
  // WM_KEYDOWN and then the typed characters, F1 asks for help, F2 opens a tree's label, and Enter
  // and Esc become commands. What is left goes to the widget. `c` is null for keys that reach the
  // window itself; then there is no hook to ask.
  bool key(Ctl* c, QKeyEvent* e) {
    unsigned modifiers = 0;
    if (e->modifiers() & Qt::ControlModifier) modifiers |= KEYMOD_CTRL;
    if (e->modifiers() & Qt::ShiftModifier) modifiers |= KEYMOD_SHIFT;
    if (e->modifiers() & Qt::AltModifier) modifiers |= KEYMOD_ALT;
    if (c && c->hook &&
        to_hook(*c, WM_KEYDOWN, std::uintptr_t(vk_from_qt_key(e->key())), std::intptr_t(modifiers)))
      return true;
    // The typed characters next (WM_CHAR, Windows-1251, one a message). A
    // hook that keeps the first puts it in itself and hears the rest of the
    // event's text too; one that does not leaves the event to the widget.
    if (c && c->hook && !(modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) && !e->text().isEmpty() && e->text()[0] >= u' ') {
      const std::string typed = cp1251(e->text());
      // Refused the first character, the widget gets the whole event and puts the text in by
      // itself. Once the hook has taken the first, the event is used up, and the loop below has to
      // bring the remaining characters in.
      if (!to_hook(*c, WM_CHAR, static_cast<unsigned char>(typed[0]), 0)) return false;
      const int id = c->def.id;
      for (std::size_t i = 1; i < typed.size() && !ended_; ++i) {
        // The hook may have added controls or ended the dialog with the character before, so the
        // control is found anew for each one. A character the hook does not take is inserted into
        // a line edit here.
        Ctl* now = find(id);
        if (!now || to_hook(*now, WM_CHAR, static_cast<unsigned char>(typed[i]), 0)) continue;
        if (auto* line = qobject_cast<QLineEdit*>(now->widget)) line->insert(qstr(typed.substr(i, 1)));
      }
      return true;
    }
    if (e->key() == Qt::Key_F1) {
      dispatch(WM_HELP, 0, focus_);
      drain();
      return true;
    }
    if (e->key() == Qt::Key_F2 && c && begin_label_edit(*c)) return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter && e->key() != Qt::Key_Escape) return false;
    // Such an edit gets Enter as a new line. Esc is not held back and still cancels the dialog.
    if (enter && c && c->def.cls == TmplClass::Edit && (c->def.style & ES_MULTILINE) && (c->def.style & ES_WANTRETURN))
      return false;
    int id = IDCANCEL;
    if (enter) {
      id = IDOK;
      // The default button has to be shown, enabled and of a positive id. The first one that fits
      // gives its own id as the command; with none, the command stays IDOK even if the dialog has
      // no such button.
      for (const Ctl& d : ctls_)
        if (d.def.cls == TmplClass::Button && (d.def.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && d.widget &&
            d.widget->isVisibleTo(window_) && d.widget->isEnabled() && d.def.id > 0) {
          id = d.def.id;
          break;
        }
    }
    command(id, BN_CLICKED);
    drain();
    return true;
  }
  void drain() {
    // Posted messages wait until no message is being handled, so the procedure is not entered by
    // them halfway through another one.
    if (depth_ > 0) return;
    while (!ended_ && !posted_.empty()) {
      // Copied and taken off the queue before it is handled, since the procedure may post more
      // meanwhile. Those are appended and handled in this same loop; a procedure that ends the
      // dialog leaves the rest unhandled.
      const Posted p = posted_.front();
      posted_.pop_front();
      dispatch(p.message, p.wparam, p.lparam);
    }
  }
  // A list of several chosen rows left with exactly the step's rows chosen,
  // each row that differs clicked (toggled with Ctrl held in an extended list).
  bool choose_rows(Ctl& c, const Step& s) {
    auto* list = qobject_cast<QListWidget*>(c.widget);
    if (!list) return false;
    std::vector<bool> want(std::size_t(list->count()), false);
    // A negative value with no rows wants an empty choice. Every row is checked against the list
    // before the first click, so a wrong one refuses the step with the choice untouched.
    if (s.value >= 0) {
      std::vector<int> rows = s.more;
      rows.push_back(s.value);
      for (int row : rows) {
        if (row < 0 || row >= list->count()) return false;
        want[std::size_t(row)] = true;
      }
    }
    take_focus(c);
    // Rows the procedure adds or drops on a change are not the step's.
    const int asked = int(want.size());
    // The count is asked again on each turn, because the procedure may remove rows in answer to a
    // click; the loop stays within both the old and the present number.
    for (int i = 0; i < std::min(asked, list->count()) && !ended_; ++i) {
      QListWidgetItem* item = list->item(i);
      if (item->isSelected() == want[std::size_t(i)]) continue;
      // In this mode a click toggles its row and leaves the others. In an extended list a plain
      // click would drop the rows chosen before, so there the one row is set directly, which
      // raises the same selection signal.
      if (list->selectionMode() == QAbstractItemView::MultiSelection) {
        list->scrollToItem(item);
        send_click(list->viewport(), list->visualItemRect(item).center());
      } else {
        item->setSelected(want[std::size_t(i)]);
      }
      settle();
    }
    return true;
  }
  // Qt's pending events come first, as they may make the procedure post messages, and drain() then
  // handles those. It returns true so that a step can end with it.
  bool settle() {
    pump_pending();
    drain();
    return true;
  }
  // The client area as the procedure paints it.
  void paint() {
    // Made at the first painting and kept: from then on it shows itself in the window and follows
    // its size. Each painting starts without a clip and on a fresh grey ground, so nothing of the
    // last picture or of a clip the procedure set remains.
    if (!surface_) surface_ = std::make_unique<QtSurface>(window_, window_->width(), window_->height());
    surface_->set_clip(nullptr);
    surface_->fill_rect({0, 0, surface_->width(), surface_->height()}, 0x00F0F0F0);
    // The cast to Surface2D has to come before the one to an integer: QtSurface has two bases, and
    // the procedure turns the number straight back into a Surface2D pointer.
    dispatch(WM_PAINT, 0, reinterpret_cast<std::intptr_t>(static_cast<Surface2D*>(surface_.get())));
    window_->update();
  }
  // A closed owner-drawn combo: its frame by the style, its item by the procedure.
  bool paint_combo(Ctl& c) {
    auto* combo = qobject_cast<QComboBox*>(c.widget);
    if (!combo) return false;
    QStylePainter painter(combo);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    // The frame is drawn as that of a combo without a line edit. The current item is then drawn by
    // the procedure into the field the style leaves for it; with no current item draw_item()
    // returns and the field stays empty.
    opt.editable = false;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    draw_item(c.def.id, combo->currentIndex(), painter, field, ODS_COMBOBOXEDIT);
    return true;
  }

  std::string name_;
  TmplProc proc_;
  void* context_;
  bool modal_;
  QPointer<QDialog> window_;
  // In the template's order, which is also the tab order; controls added later come after it.
  std::vector<Ctl> ctls_;
  int width_ = 0, height_ = 0;
  QPointer<QMenuBar> menu_bar_;
  // The QPointers turn null by themselves when an action is deleted with its menu.
  std::map<int, QPointer<QAction>> actions_;
  int top_ = 0;  // the menu bar's height above the client area
  // The id of the control the procedure believes to have the focus, 0 for none. It is kept apart
  // from Qt's focus, so it also holds while the window is not the active one.
  int focus_ = 0;
  int quiet_ = 0;
  // The label the user edits in place (id 0: none) and its text before.
  struct LabelEdit {
    int id = 0, item = 0;
    QString before;
  };
  LabelEdit label_edit_;
  // A tree's item pressed with the left button, dragged once the mouse has
  // moved far enough: dropped on another item, the procedure hears it.
  struct TreeDragState {
    int id = 0, item = 0;
    QPoint from;
    bool moving = false;
  };
  TreeDragState drag_;
  // The tab each tab control shows as the program knows it (asked before a change).
  std::map<int, int> tab_shown_;
  std::map<int, int> extents_;
  // How many calls of dispatch() are under way; drain() works only at 0.
  int depth_ = 0;
  bool opening_ = false, ended_ = false, destroyed_ = false;
  int code_ = 0;
  std::deque<Posted> posted_;
  // Tab pages and child dialogs. They are owned here as objects, while their windows belong to
  // this dialog's window.
  std::vector<std::unique_ptr<QtTmplDialog>> pages_;
  struct TabImages {
    TabImageDraw draw;
    void* context;
    int width, height;
  };
  std::map<int, TabImages> tab_images_;  // by tab control id
  std::map<int, std::unique_ptr<QTimer>> timers_;
  std::unique_ptr<QtSurface> surface_;
};

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A width of 0 from item_width() means that the list does not run in columns, and the row takes
  // the width it is offered.
  const int column = dialog_.item_width(id_, index.row());
  return {column > 0 ? column : option.rect.width(), dialog_.item_height(id_, index.row())};
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Only the selection is read from Qt's option; draw_item() adds the disabled and focused bits
  // itself.
  unsigned state = 0;
  if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
  dialog_.draw_item(id_, index.row(), *painter, option.rect, state);
}

class QtTmplHost final : public TmplHost {
 public:
  int run_modal(WindowHandle owner, const char* name, TmplProc proc, void* context, std::intptr_t param) override {
    std::unique_ptr<QtTmplDialog> d = make(owner, name, proc, context, true);
    if (!d) return TMPL_MISSING;
    // Stays so when the dialog goes away without end(), which tells the caller that there was no
    // answer.
    int code = TMPL_MISSING;
    {
      // Lasts until after destroy(), so the procedure's WM_DESTROY is still handled inside the
      // modal scope.
      const ModalScope modal;
      d->open(param);
      auto* backend = dynamic_cast<QtBackend*>(&ui());
      // With a script, or with a backend that is not Qt's, the steps are played in place of a
      // user; otherwise events are handled until the dialog ends or its window is gone. A script
      // that runs out without ending the dialog leads to the message below.
      if (!backend || backend->scripted()) {
        QtTmplDialog& shown = *d;
        tmpl_play_script(
            name, [&shown](const Step& s) { return shown.step(s); }, [&shown] { return shown.ended(); });
      } else {
        while (!d->ended() && d->window() && d->window()->isVisible())
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      if (d->ended()) code = d->code();
      else std::fprintf(stderr, "%s: no way to end the dialog\n", name);
      d->destroy();
    }
    return code;
  }
  TmplDialog* create_modeless(WindowHandle owner, const char* name, TmplProc proc, void* context,
                              std::intptr_t param) override {
    std::unique_ptr<QtTmplDialog> d = make(owner, name, proc, context, false);
    if (!d) return nullptr;
    d->open(param);
    // A procedure that ends the dialog while it opens gets its WM_DESTROY here, and the caller
    // gets null, as there is no dialog left to hold on to.
    if (d->ended()) {
      d->destroy();
      return nullptr;
    }
    modeless_.push_back(std::move(d));
    return modeless_.back().get();
  }
  void destroy_modeless(TmplDialog* dialog) override {
    // The dialog is taken out of the list first and then told; its widgets are deleted when `d`
    // goes at the end of the statement. A pointer the list does not hold does nothing.
    if (auto d = tmpl_take(modeless_, dialog)) d->destroy();
  }
  bool play_modeless(TmplDialog* dialog, const std::function<bool()>& answered) override {
    auto* backend = dynamic_cast<QtBackend*>(&ui());
    // With a real user at the Qt backend nothing is played, and false tells the caller so.
    if (backend && !backend->scripted()) return false;
    for (auto& d : modeless_)
      if (d.get() == dialog) {
        // Refers to the dialog and not to its slot in modeless_: a step may open another dialog
        // and make the vector move its slots. The function returns straight after the script, so
        // the loop does not go on over a changed vector.
        QtTmplDialog& shown = *d;
        tmpl_play_script(
            shown.name().c_str(), [&shown](const Step& s) { return shown.step(s); },
            [&shown, &answered] { return shown.ended() || answered(); });
        return true;
      }
    return false;
  }
  std::vector<TmplDialog*> modeless() override {
    std::vector<TmplDialog*> out;
    for (auto& d : modeless_) {
      // A dialog that has ended is hidden and left out of the answer, but it stays in the list
      // until destroy_modeless() is called for it.
      if (d->ended() && d->window() && d->window()->isVisible()) d->window()->hide();
      if (!d->ended()) out.push_back(d.get());
    }
    return out;
  }

 private:
  static std::unique_ptr<QtTmplDialog> make(WindowHandle owner, const char* name, TmplProc proc, void* context,
                                            bool modal) {
    std::string xml, why;
    TmplDialogDesc desc;
    // A missing template, an unreadable one and a form that cannot be made each leave a message on
    // stderr and return null, before the procedure has received a message.
    if (!name || !proc || !tmpl_find(name, xml)) {
      std::fprintf(stderr, "template missing: %s\n", name ? name : "");
      return nullptr;
    }
    if (!tmpl_parse_ui(xml, desc, &why)) {
      std::fprintf(stderr, "template %s unreadable: %s\n", name, why.c_str());
      return nullptr;
    }
    auto d = std::make_unique<QtTmplDialog>(name, proc, context, modal);
    // An owner that names no live widget (a window of the platform's own
    // layer) leaves the form without a parent rather than handing Qt a stray address.
    if (!d->load(xml, desc, widget_of(owner))) {
      std::fprintf(stderr, "template %s: no dialog made\n", name);
      return nullptr;
    }
    return d;
  }

  std::vector<std::unique_ptr<QtTmplDialog>> modeless_;
};

}  // namespace

TmplHost& qt_tmpl_host() {
  // Made at the first call and shared by later ones, so the modeless dialogs are all in one list.
  static QtTmplHost host;
  return host;
}

QWidget* tmpl_control_widget(TmplDialog& dialog, int id) {
  // A dialog that another host made is not a QtTmplDialog and gives null, as does an id that it
  // does not have.
  auto* d = dynamic_cast<QtTmplDialog*>(&dialog);
  return d ? d->control_widget(id) : nullptr;
}

}  // namespace plat::qtui
