// Dialogs built in code on real widgets: the controls by class, rectangle and
// id; the procedure gets the same events as under the headless host.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/modal_hooks.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_input.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_headless.h"

namespace plat::qtui {

// Enter, Esc and the close box go to the procedure instead of ending the
// dialog; focus changes say which control has the focus.
class DialogFilter final : public QObject {
 public:
  DialogFilter(QtBackend& backend, QtBackend::DialogRun& run) : backend_(backend), run_(run) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtBackend& backend_;
  QtBackend::DialogRun& run_;
};

// One dialog and what its procedure has been told. Widgets and signal handlers keep references to
// the run, so it must stay at one address; runs_ therefore holds pointers to runs. The filter is
// declared after the dialog and so is destroyed before it.
struct QtBackend::DialogRun {
  std::unique_ptr<QDialog> dialog;
  std::unique_ptr<DialogFilter> filter;
  UiDialogProc proc = nullptr;
  void* context = nullptr;
  std::vector<std::pair<int, QWidget*>> controls;  // in the order made
  // The id last reported as focused, 0 for none. Both the filter and window_focus compare with it,
  // so one move is reported once.
  int focus = 0;
  bool running = false;
  bool ended = false;
  // Keeps this value when the wait ends without dialog_end, as on a quit request.
  int result = DIALOG_NOT_SHOWN;
  QWidget* control(int id) const {
    for (const auto& [cid, widget] : controls)
      if (cid == id) return widget;
    return nullptr;
  }
  // Gives 0 for a widget that is not in the list, such as the dialog itself; this is why no
  // control may have the id 0.
  int id_of(QObject* widget) const {
    for (const auto& [cid, w] : controls)
      if (w == widget) return cid;
    return 0;
  }
};

// Returning true consumes the event, so QDialog's own accept and reject never run and only the
// procedure decides whether the dialog ends.
bool DialogFilter::eventFilter(QObject* watched, QEvent* event) {
  const auto send = [this](UiDialogEvent kind, int id = 0, int code = 0) {
    backend_.dialog_send(run_, {kind, id, code});
  };
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) send(UiDialogEvent::Enter);
      else if (key == Qt::Key_Escape) send(UiDialogEvent::Esc);
      else return false;
      return true;
    }
    case QEvent::Close:
      if (watched != run_.dialog.get()) return false;
      // Ignoring the event keeps the window open; it is hidden once the procedure has called
      // dialog_end.
      event->ignore();
      send(UiDialogEvent::Close);
      return true;
    case QEvent::FocusIn: {
      const int id = run_.id_of(watched);
      // The new id is stored before the message goes out, so a procedure that asks dialog_focus
      // during it gets the new control.
      if (id && id != run_.focus && run_.running) {
        run_.focus = id;
        send(UiDialogEvent::Focus, id);
      }
      return false;
    }
    default: return false;
  }
}

// Needs the QApplication to exist, since the platform name and the fonts come from it. An
// ORDEL_ANSWERS that is set but empty does not make the run scripted.
QtBackend::QtBackend() : input_hold_(std::make_unique<DrawInputHold>()) {
  clock_.start();
  const QString platform = QGuiApplication::platformName();
  const char* answers = std::getenv("ORDEL_ANSWERS");
  scripted_ = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || (answers && *answers);
  dialog_font_ = QApplication::font("QDialog");
  message_font_ = QApplication::font("QMessageBox");
}

// Defined here and not in the header, where types held by unique_ptr, such as DialogRun, are only
// declared and could not be deleted.
QtBackend::~QtBackend() = default;

QtBackend::DialogRun* QtBackend::run_of(WindowHandle dialog) const {
  for (const std::unique_ptr<DialogRun>& run : runs_)
    if (run->dialog.get() == dialog) return run.get();
  return nullptr;
}

// The single way to the procedure. Once dialog_end has marked the run, later messages are dropped,
// so events still queued cannot reach a procedure that has finished.
void QtBackend::dialog_send(DialogRun& run, const UiDialogMessage& message) {
  if (run.ended || !run.proc) return;
  call_guarded("dialog procedure", [&] { run.proc(run.dialog.get(), message, run.context); });
}

// Makes the widget for one control and connects its signals to dialog_send. The signals used for
// edits, combos and buttons come from the user's actions, not from setText, setCurrentIndex or
// setChecked, so a procedure that changes a control does not get its own change back as a Command.
// Each connection has a widget of the control as its context and ends with it.
QWidget* QtBackend::make_control(DialogRun& run, const UiControl& c) {
  QWidget* parent = run.dialog.get();
  QWidget* w = nullptr;
  const int id = c.id;
  using K = UiControlClass;
  switch (c.kind) {
    case K::Static: {
      auto* label = new QLabel(qstr(c.text), parent);
      label->setAlignment((c.style & UI_ALIGN_CENTER ? Qt::AlignHCenter : c.style & UI_ALIGN_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignTop);
      w = label;
      break;
    }
    case K::Edit: {
      auto* edit = new QLineEdit(qstr(c.text), parent);
      edit->setReadOnly(c.style & UI_READ_ONLY);
      QObject::connect(edit, &QLineEdit::textEdited, edit,
                       [this, &run, id] { dialog_send(run, {UiDialogEvent::Command, id, UI_CHANGED}); });
      w = edit;
      break;
    }
    case K::Combo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(!(c.style & UI_DROP_LIST));
      if (combo->isEditable()) {
        combo->setEditText(qstr(c.text));
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [this, &run, id] { dialog_send(run, {UiDialogEvent::Command, id, UI_CHANGED}); });
      }
      QObject::connect(combo, &QComboBox::activated, combo,
                       [this, &run, id] { dialog_send(run, {UiDialogEvent::Command, id, UI_SELECTED}); });
      w = combo;
      break;
    }
    case K::CheckBox:
    case K::Button: {
      QAbstractButton* button = nullptr;
      if (c.kind == K::CheckBox) {
        button = new QCheckBox(qstr(c.text), parent);
      } else {
        auto* push = new QPushButton(qstr(c.text), parent);
        // Qt makes buttons in a dialog auto-default, which would move the default mark to
        // whichever has the focus; here it stays on the UI_DEFAULT_BUTTON one.
        push->setAutoDefault(false);
        push->setDefault(c.style & UI_DEFAULT_BUTTON);
        button = push;
      }
      QObject::connect(button, &QAbstractButton::clicked, button,
                       [this, &run, id] { dialog_send(run, {UiDialogEvent::Command, id, UI_CLICKED}); });
      w = button;
      break;
    }
    case K::ScrollBar: {
      auto* bar = new QScrollBar(c.style & UI_VERTICAL ? Qt::Vertical : Qt::Horizontal, parent);
      // Qt's own initial range is 0 to 99; the bar stays at 0 until scroll_set_range is called.
      bar->setRange(0, 0);
      QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, &run, id, bar] {
        // The position the action leads to is set after this signal.
        QMetaObject::invokeMethod(bar, [this, &run, id, bar] {
          // Runs from the event queue, when value() is already the new position. The call is
          // dropped if the bar is destroyed first.
          dialog_send(run, {UiDialogEvent::Scroll, id, bar->value()});
        }, Qt::QueuedConnection);
      });
      w = bar;
      break;
    }
    case K::EtchedLine:
    case K::SunkenFrame: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(c.kind == K::EtchedLine ? QFrame::HLine : QFrame::Panel);
      frame->setFrameShadow(QFrame::Sunken);
      w = frame;
      break;
    }
    case K::Picture: w = new QWidget(parent); break;
  }
  w->setProperty("ctlId", id);
  // The rectangle's right and bottom are exclusive, while QRect built from two points includes
  // both: left 10 and right 60 cover 10 to 59, a width of 50.
  w->setGeometry(QRect(QPoint(c.rect.left, c.rect.top), QPoint(c.rect.right - 1, c.rect.bottom - 1)));
  // Edits, combos, buttons and check boxes take the focus with or without UI_TAB_STOP; other kinds
  // need the style.
  w->setFocusPolicy(c.style & UI_TAB_STOP || c.kind == K::Edit || c.kind == K::Combo ? Qt::StrongFocus
                    : c.kind == K::Button || c.kind == K::CheckBox                   ? Qt::StrongFocus
                                                                                     : Qt::NoFocus);
  w->installEventFilter(run.filter.get());
  // The line edit inside an editable combo is a widget of its own; without the filter, Enter or
  // Esc delivered to it would not reach the procedure.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(run.filter.get());
  // Needed for a control added while the dialog is already visible: Qt leaves a new child hidden
  // until it is shown.
  w->show();
  run.controls.emplace_back(id, w);
  return w;
}

// Refuses the id 0, which id_of uses for "none", and an id already present, since control() would
// find only the first. Labels and frames need ids of their own too.
WindowHandle QtBackend::dialog_add_control(WindowHandle dialog, const UiControl& control) {
  DialogRun* run = run_of(dialog);
  if (!run || control.id == 0 || run->control(control.id)) return nullptr;
  return make_control(*run, control);
}

// Builds the dialog, sends Create, shows it, then plays the script or pumps events until the
// procedure calls dialog_end. One control that cannot be made gives up the whole dialog before it
// is shown and before the procedure hears anything.
int QtBackend::run_dialog(WindowHandle owner, const UiDialog& spec, UiDialogProc proc, void* context) {
  runs_.push_back(std::make_unique<DialogRun>());
  DialogRun& run = *runs_.back();
  run.dialog = std::make_unique<QDialog>(static_cast<QWidget*>(owner));
  QDialog& dialog = *run.dialog;
  run.filter = std::make_unique<DialogFilter>(*this, run);
  run.proc = proc;
  run.context = context;
  dialog.setWindowTitle(qstr(spec.caption));
  dialog.setFont(font_of(spec.font));
  dialog.setFixedSize(std::max(spec.width, 1), std::max(spec.height, 1));
  dialog.installEventFilter(run.filter.get());
  for (const UiControl& control : spec.controls) {
    if (!dialog_add_control(&dialog, control)) {
      headless_ui().journal(spec.caption + ": control " + std::to_string(control.id) + " cannot be made");
      return DIALOG_NOT_SHOWN;
    }
  }
  // Centred on the owner, else on the screen.
  const QWidget* parent = static_cast<QWidget*>(owner);
  const QRect area = parent ? parent->window()->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
  // With an 800 by 600 area at 0,0 and a 200 by 100 dialog the centres are 399,299 and 99,49, so
  // the dialog goes to 300,250. Without owner or screen it is not moved.
  if (!area.isEmpty()) dialog.move(area.center() - dialog.rect().center());

  const ModalScope modal;
  // Must precede Create: dialog_end ignores a run that is not running, and the procedure may end
  // the dialog from Create. As Create comes before show(), it can also fill and move controls
  // unseen.
  run.running = true;
  dialog_send(run, {UiDialogEvent::Create});
  dialog.setWindowModality(Qt::ApplicationModal);
  // No control has the focus until the user or the procedure gives it one
  // (the focus would otherwise go to the first control unasked).
  dialog.setFocusPolicy(Qt::StrongFocus);
  if (!dialog.focusWidget()) dialog.setFocus();
  dialog.show();
  last_shown_ = &dialog;
  pump_pending();
  if (scripted_) {
    for (const HeadlessUi::DialogStep& step : headless_ui().take_dialog_steps()) {
      if (run.ended) break;
      // A refused step is only noted in the journal; the steps after it are still played.
      if (!step.more.empty() || !play_step(run, step.kind, step.id, step.value, step.text))
        headless_ui().journal(spec.caption + ": step refused (control " + std::to_string(step.id) + ")");
      pump_pending();
    }
    // Nobody left to answer: confirm, else cancel, else close.
    if (!run.ended) play_step(run, HeadlessUi::DialogStep::Enter, 0, 0, {}), pump_pending();
    // The comma keeps the pump under the same if. Each default is tried only when the procedure
    // let the one before it pass without ending the dialog.
    if (!run.ended) play_step(run, HeadlessUi::DialogStep::Esc, 0, 0, {}), pump_pending();
    if (!run.ended) play_step(run, HeadlessUi::DialogStep::Close, 0, 0, {}), pump_pending();
    // A procedure that ends on none of the three would leave a scripted run waiting forever, so
    // the end is forced.
    if (!run.ended) {
      headless_ui().journal(spec.caption + ": no way to end the dialog");
      run.ended = true;
      run.result = DIALOG_NOT_SHOWN;
    }
  } else {
    while (!run.ended && !quit_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // From here dialog_end has no effect, and window_focus records a move without sending it.
  run.running = false;
  dialog.hide();
  headless_ui().journal(spec.caption + " -> " + std::to_string(run.result));
  return run.result;
}

// Plays one script step as the user would; false means refused. Enter, Esc, Close and Grab need no
// control, while the others need one that exists, is enabled and is visible.
bool QtBackend::play_step(DialogRun& run, int kind, int id, int value, const std::string& text) {
  using Step = HeadlessUi::DialogStep;
  QDialog& dialog = *run.dialog;
  switch (kind) {
    case Step::Enter: send_key(&dialog, Qt::Key_Return); return true;
    case Step::Esc: send_key(&dialog, Qt::Key_Escape); return true;
    case Step::Close: dialog.close(); return true;
    case Step::Grab: pump_pending(); return dialog.grab().save(QString::fromUtf8(text.c_str()), "PNG");
    default: break;
  }
  QWidget* w = run.control(id);
  if (!w || !w->isEnabled() || !w->isVisible()) return false;
  switch (kind) {
    case Step::SetText: {
      auto* combo = qobject_cast<QComboBox*>(w);
      QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
      if (!edit || edit->isReadOnly()) return false;
      window_focus(w);
      // With everything selected, the typed text replaces the old one; typing also raises
      // textEdited, which sends the Command.
      edit->selectAll();
      send_text(edit, qstr(text));
      return true;
    }
    case Step::Check: {
      auto* box = qobject_cast<QCheckBox*>(w);
      if (!box || value < 0 || value > 2) return false;
      window_focus(w);
      if (value == 2) box->setTristate(true);
      box->setCheckState(static_cast<Qt::CheckState>(value));
      // setCheckState does not raise clicked, so the message is sent by hand.
      dialog_send(run, {UiDialogEvent::Command, id, UI_CLICKED});
      return true;
    }
    case Step::Select: {
      auto* combo = qobject_cast<QComboBox*>(w);
      if (!combo || value < 0 || value >= combo->count()) return false;
      window_focus(w);
      combo->setCurrentIndex(value);
      // setCurrentIndex does not raise activated, so it is emitted here and the connection made in
      // make_control sends UI_SELECTED, even when the index was already current.
      emit combo->activated(value);
      return true;
    }
    case Step::Scroll: {
      auto* bar = qobject_cast<QScrollBar*>(w);
      if (!bar) return false;
      scroll_set_pos(bar, value);
      // Reads the position back because Qt limits it to the range: a step to 15 on a bar from 0 to
      // 10 reports 10.
      dialog_send(run, {UiDialogEvent::Scroll, id, scroll_pos(bar)});
      return true;
    }
    case Step::Press: {
      if (!qobject_cast<QAbstractButton*>(w)) return false;
      window_focus(w);
      send_click(w);
      return true;
    }
    default: return false;
  }
}

// Only marks the run; run_dialog notices the mark after the current event, hides the dialog and
// returns the result. The first call wins and later ones are ignored.
void QtBackend::dialog_end(WindowHandle dialog, int result) {
  DialogRun* run = run_of(dialog);
  if (!run || !run->running || run->ended) return;
  run->ended = true;
  run->result = result;
}

void QtBackend::window_move(WindowHandle window, const UiRect& rect) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return;
  if (!w->isWindow()) {
    w->setGeometry(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
    return;
  }
  // A window's rectangle, as window_rect gives it, is its frame's: the
  // client takes what the frame leaves, so that a rectangle read and put
  // back leaves the window where it was.
  const int dw = w->frameGeometry().width() - w->width(), dh = w->frameGeometry().height() - w->height();
  w->move(rect.left, rect.top);
  w->resize(std::max(rect.right - rect.left - dw, 1), std::max(rect.bottom - rect.top - dh, 1));
}

// Relative to the parent for a child, on the screen for a window. QRect::right() is one less than
// left plus width, so the exclusive edges are computed from the size.
UiRect QtBackend::window_rect(WindowHandle window) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return {0, 0, 0, 0};
  const QRect r = w->isWindow() ? w->frameGeometry() : w->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Converts x and y in place; both must point to values. A null window leaves them as they were.
void QtBackend::window_to_screen(WindowHandle window, int* x, int* y) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return;
  const QPoint p = w->mapToGlobal(QPoint(*x, *y));
  *x = p.x(), *y = p.y();
}

void QtBackend::window_focus(WindowHandle window) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  // The window may not be active (offscreen, or not shown yet): the procedure
  // still learns of the move, once.
  for (const std::unique_ptr<DialogRun>& run : runs_) {
    // When the window is active, setFocus has already gone through the filter and stored the id,
    // so the test below skips the second message.
    const int id = run->id_of(w);
    if (!id || run->focus == id) continue;
    run->focus = id;
    if (run->running) dialog_send(*run, {UiDialogEvent::Focus, id});
  }
}

// Answers from the recorded id and not from Qt's focus, so it also holds while the window is
// inactive.
int QtBackend::dialog_focus(WindowHandle dialog) {
  DialogRun* run = run_of(dialog);
  return run ? run->focus : 0;
}

void QtBackend::check_set(WindowHandle button, int state) {
  auto* box = qobject_cast<QCheckBox*>(static_cast<QWidget*>(button));
  if (!box) return;
  state = std::clamp(state, 0, 2);
  if (state == 2) box->setTristate(true);
  box->setCheckState(static_cast<Qt::CheckState>(state));
}

int QtBackend::check_state(WindowHandle button) {
  auto* box = qobject_cast<QCheckBox*>(static_cast<QWidget*>(button));
  return box ? static_cast<int>(box->checkState()) : 0;
}

// Windows' range with a page: the last position shows the last page whole.
void QtBackend::scroll_set_range(WindowHandle bar, int min, int max, int page) {
  auto* b = qobject_cast<QScrollBar*>(static_cast<QWidget*>(bar));
  if (!b) return;
  max = std::max(min, max);
  page = std::max(0, page);
  b->setPageStep(std::max(page, 1));
  // Range 0 to 99 with a page of 10 gives a last position of 90, which shows 90 to 99. A page of 0
  // or 1 leaves 99, and a page longer than the range leaves only min.
  b->setRange(min, std::max(min, max - std::max(page - 1, 0)));
}

// Qt limits the value to the range. No Scroll message follows, as setValue does not raise
// actionTriggered.
void QtBackend::scroll_set_pos(WindowHandle bar, int pos) {
  if (auto* b = qobject_cast<QScrollBar*>(static_cast<QWidget*>(bar))) b->setValue(pos);
}

int QtBackend::scroll_pos(WindowHandle bar) {
  auto* b = qobject_cast<QScrollBar*>(static_cast<QWidget*>(bar));
  return b ? b->value() : 0;
}

}  // namespace plat::qtui
