/*
 * Runs dialogs, message boxes, menus, cursors, fonts, timers, the clipboard and plain window
 * operations on Qt widgets. Handles are bare pointers to Qt objects: a window is its QWidget, a
 * font its QFont, and text crosses between cp1251 and QString at this border. The modal dialogs
 * meet in run_modal, which either runs the event loop until the user answers or, when scripted,
 * plays the answers of headless_ui() as clicks and keys on the real widgets. Message boxes and
 * text prompts asked for on another thread are first queued to the thread of the QCoreApplication,
 * while the asker waits under foreign_lock_. A quit sets quit_, which ends the waiting loops here
 * until quit_served clears it.
 */
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/qt/qt_events.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal_hooks.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace plat::qtui {
namespace {

// Its address serves as the wait cursor's handle, so it must stay distinct from the QCursor
// objects; the value is never read.
char g_wait_cursor_tag;

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is
// ignored.
QColor qcolor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The reverse of qcolor, with alpha dropped: red 1, green 2, blue 3 give 0x030201.
std::uint32_t bgr(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

// Both font conversions below scale by this value, so a size survives the way there and back.
// Without a screen it falls back to 96.
double screen_dpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// At 96 dpi a height of -16 is 16 pixels, thus 12 points; a height of 20 is taken as 20 * 0.8 = 16
// pixels, also 12 points. A height of 0 gives 12 points at whatever resolution.
QFont from_logfont(const LogFont& lf) {
  // strnlen bounds the read, as a face name may fill its array without a closing zero.
  QFont font(qstr(std::string_view(lf.face_name, strnlen(lf.face_name, sizeof lf.face_name))));
  // Negative: the character height; positive: the cell's, of which the
  // characters take the most part.
  const double pixels = lf.height < 0 ? -lf.height : lf.height > 0 ? lf.height * 0.8 : 12.0 * screen_dpi() / 72.0;
  font.setPointSizeF(pixels * 72.0 / screen_dpi());
  // A weight of 0 or less means unset and becomes 400, the normal weight; the clamp keeps the rest
  // within the 1 to 1000 that QFont takes.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight > 0 ? lf.weight : 400, 1, 1000)));
  font.setItalic(lf.italic != 0);
  font.setUnderline(lf.underline != 0);
  font.setStrikeOut(lf.strike_out != 0);
  return font;
}

// QFontInfo gives the family Qt really matched, which may differ from the one the font asks for.
// Just two answers exist: Russian when that family covers Cyrillic, else ANSI.
int charset_of(const QFont& font) {
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(QFontInfo(font).family());
  return systems.contains(QFontDatabase::Cyrillic) ? RUSSIAN_CHARSET : ANSI_CHARSET;
}

LogFont to_logfont(const QFont& font) {
  LogFont lf{};
  // pixelSize() is -1 for a font sized in points, so the size is then worked out from the points:
  // 12 points at 96 dpi make 16 pixels.
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * screen_dpi() / 72.0;
  // Stored negative, as a character height, so that from_logfont reads it back without the 0.8
  // factor.
  lf.height = -static_cast<std::int32_t>(std::lround(pixels));
  lf.weight = font.weight();
  lf.italic = font.italic();
  lf.underline = font.underline();
  lf.strike_out = font.strikeOut();
  lf.char_set = static_cast<std::uint8_t>(charset_of(font));
  const std::string face = cp1251(font.family());
  // lf starts zeroed and the copy leaves the last byte alone, so a name too long is cut and still
  // ends in a zero.
  std::strncpy(lf.face_name, face.c_str(), sizeof lf.face_name - 1);
  return lf;
}

// Returns a null pixmap when the type asks for no known icon; callers test isNull() and leave the
// icon out.
QPixmap box_icon(unsigned icon) {
  QStyle::StandardPixmap kind;
  switch (icon & MB_ICONMASK) {
    case MB_ICONERROR: kind = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: kind = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONWARNING: kind = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONINFORMATION: kind = QStyle::SP_MessageBoxInformation; break;
    default: return {};
  }
  return QApplication::style()->standardIcon(kind).pixmap(32, 32);
}

void add_icon(QHBoxLayout& row, unsigned icon) {
  const QPixmap pixmap = box_icon(icon);
  if (pixmap.isNull()) return;
  // The label has no parent yet. It gets one when the row's layout joins the dialog's column, and
  // the dialog then owns it.
  auto* label = new QLabel;
  label->setPixmap(pixmap);
  label->setAlignment(Qt::AlignTop);
  row.addWidget(label);
}


// Holds the picture already taken, so saving works even after the window has changed or closed.
// Paths come in UTF-8 here, unlike the cp1251 text of the widgets. Both saves return false when Qt
// can't write the file.
class QtCapture final : public WindowCapture {
 public:
  explicit QtCapture(QImage image) : image_(std::move(image)) {}
  bool save_jpeg(const std::string& utf8_path, int quality) override {
    return image_.save(QString::fromUtf8(utf8_path), "JPG", quality);
  }
  bool save_png(const std::string& utf8_path) override { return image_.save(QString::fromUtf8(utf8_path), "PNG"); }

 private:
  QImage image_;
};

}  // namespace

// Finds the widget by comparing addresses and never follows the handle, so a handle whose widget
// is gone gives null instead of a crash. qApp is tested because there is no widget list without an
// application.
QWidget* widget_of(WindowHandle window) {
  if (!window || !qApp) return nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w == window) return w;
  return nullptr;
}

void QtBackend::set_window_handler(WindowHandle window, WindowMessageHandler handler) {
  // Noted before the base call: a window that had a handler already has its destroyed hook, and
  // replacing the handler must not add a second one.
  const bool had = window_handlers_.count(window) != 0;
  UiBackend::set_window_handler(window, std::move(handler));
  // Counted again, since the hook is needed just when the call left a new entry behind.
  if (had || !window_handlers_.count(window)) return;
  // The entry goes with the widget, or a later widget at the same address would inherit its
  // handler. handler_guard_ is the connection's context, so the hook dies with that object.
  if (QWidget* w = widget_of(window))
    QObject::connect(w, &QObject::destroyed, handler_guard_.get(), [this, window] { window_handlers_.erase(window); });
}

// Centres the window on the owner's top-level window; without an owner the place is left to Qt.
void QtBackend::show_near(QWidget& window, WindowHandle owner) {
  if (auto* parent = static_cast<QWidget*>(owner)) {
    // The size must be settled first, as the centre is taken from it. With the owner's centre at
    // (500, 400), a 200 by 100 window has its own centre at (99, 49) and moves to (401, 351).
    window.adjustSize();
    const QRect area = parent->window()->frameGeometry();
    window.move(area.center() - window.rect().center());
  }
}

// Shows the dialog and returns its result once it is closed. A scripted run calls play, which
// answers by sending input to the widgets; otherwise play is not called and events are processed
// until the user closes the dialog or a quit is posted. It must run on the user-interface thread,
// and the dialog stays the caller's.
int QtBackend::run_modal(QDialog& dialog, const std::function<void()>& play) {
  const ModalScope modal;
  // A box another thread asked for is found by that thread's id while it is
  // open; the boxes this thread shows meanwhile are its own.
  if (box_asker_ != std::thread::id()) foreign_open_.emplace_back(box_asker_, &dialog);
  // Cleared as soon as this dialog is listed, because event handlers run below may open further
  // boxes that don't belong to the asking thread.
  box_asker_ = std::thread::id();
  // Takes the dialog off the list however the function is left, and sweeps out entries whose
  // dialog has been destroyed, which their QPointer shows as null.
  struct Forget {
    std::vector<std::pair<std::thread::id, QPointer<QDialog>>>& open;
    QDialog* dialog;
    ~Forget() {
      open.erase(std::remove_if(open.begin(), open.end(), [&](const auto& e) { return !e.second || e.second == dialog; }),
                 open.end());
    }
  } forget{foreign_open_, &dialog};
  // Has to come before show(): Qt doesn't apply a changed modality to a visible window.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  last_shown_ = &dialog;
  pump_pending();
  if (scripted_) {
    // The guard keeps a failing script from leaving the dialog open: the fallback steps below
    // still run.
    call_guarded("answer script", play);
    pump_pending();
    // Nobody left to answer: confirm, else cancel, else close.
    if (dialog.isVisible()) send_key(&dialog, Qt::Key_Return), pump_pending();
    if (dialog.isVisible()) send_key(&dialog, Qt::Key_Escape), pump_pending();
    if (dialog.isVisible()) dialog.close(), pump_pending();
    // The qualified call bypasses an overridden reject() that refuses to close, as
    // ButtonBoxDialog's does without a cancel button, so a scripted run can't hang here.
    if (dialog.isVisible()) dialog.QDialog::reject();
  } else {
    while (dialog.isVisible() && !quit_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Reached with the dialog still visible when quit_ ended the loop; the caller then sees a
    // cancelled dialog.
    if (dialog.isVisible()) dialog.QDialog::reject();
  }
  return dialog.result();
}

// Runs a dialog built elsewhere; the scripted answers are a list of steps instead of one value.
// Steps left over after the dialog has closed are not played, and a step of another kind is
// written to the journal and skipped.
int QtBackend::run_modal_window(QDialog& dialog) {
  return run_modal(dialog, [&] {
    using Step = HeadlessUi::DialogStep;
    for (const Step& step : headless_ui().take_dialog_steps()) {
      if (!dialog.isVisible()) break;
      switch (step.kind) {
        case Step::Grab:
          // Pending layout and paint work is done first, so that the picture shows the result of
          // the step before.
          pump_pending();
          if (!dialog.grab().save(QString::fromUtf8(step.text.c_str()), "PNG"))
            headless_ui().journal("grab: " + step.text);
          break;
        case Step::Enter: send_key(&dialog, Qt::Key_Return); break;
        case Step::Esc: send_key(&dialog, Qt::Key_Escape); break;
        case Step::Close: dialog.close(); break;
        default: headless_ui().journal(cp1251(dialog.windowTitle()) + ": step refused"); break;
      }
      pump_pending();
    }
  });
}

// Boxes asked for on another thread (a running script's) are made on the
// user-interface thread, where widgets live; the asking thread waits for the
// answer, or until its boxes are ended (a stopped run): the body keeps its
// own copies and result, so the asker may go while the box is still open.
struct QtBackend::ForeignAsk {
  // The thread that waits; end_boxes_of finds its asks by this id.
  std::thread::id asker;
  bool started = false;   // the body runs: a box may be open
  bool finished = false;  // the result is there
  bool released = false;  // the asker's boxes were ended: it goes without the result
  // Waited on with foreign_lock_, which also guards the flags above; signalled when the ask
  // finishes or is released.
  std::condition_variable changed;
};

// Adds the typed result to the common part, so that foreign_waiting_ can hold asks for different
// answer types side by side.
template <class R>
struct QtBackend::ForeignAskOf final : ForeignAsk {
  R result{};
};

template <class R>
std::optional<R> QtBackend::ask_on_ui_thread(std::function<R()> body, R ended) {
  // An empty optional means the caller is already on the right thread, or no application exists,
  // and must do the work itself. Otherwise the body is queued and this thread blocks, so the
  // user-interface thread has to keep processing events for an answer to come. The value in ended
  // is returned when the asker's boxes are ended.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return std::nullopt;
  // Shared with the queued call, because a released asker returns while that call may still be
  // waiting or running.
  auto ask = std::make_shared<ForeignAskOf<R>>();
  ask->asker = std::this_thread::get_id();
  {
    // The test and the listing share one lock with end_boxes_of. An asker ended just now is
    // therefore either seen in ended_askers_ here or found in the list and released; it can't slip
    // between the two and wait for good.
    std::lock_guard<std::mutex> hold(foreign_lock_);
    if (ended_askers_.count(ask->asker)) return ended;
    foreign_waiting_.push_back(ask);
  }
  QMetaObject::invokeMethod(
      app,
      [this, ask, body = std::move(body)] {
        {
          std::lock_guard<std::mutex> hold(foreign_lock_);
          // Released before its turn came: no box is shown at all.
          if (ask->released) return;
          ask->started = true;
        }
        // Kept and put back because asks can nest: while one box pumps events, the queued call of
        // another thread may run inside it. The restore also covers a body that showed no box and
        // so never reached run_modal.
        const std::thread::id outer = box_asker_;
        box_asker_ = ask->asker;
        R result = call_guarded("box", [&] { return body(); });
        box_asker_ = outer;
        {
          std::lock_guard<std::mutex> hold(foreign_lock_);
          // Stored even if the asker has been released meanwhile; the shared pointer keeps the
          // place alive and the value is then dropped with it.
          ask->result = result;
          ask->finished = true;
          foreign_waiting_.erase(std::remove(foreign_waiting_.begin(), foreign_waiting_.end(), ask),
                                 foreign_waiting_.end());
        }
        ask->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> hold(foreign_lock_);
  // The condition is tested before sleeping, so an ask finished or released before this point
  // isn't missed, and a spurious wake-up goes back to waiting.
  ask->changed.wait(hold, [&] { return ask->finished || ask->released; });
  // A real result wins: if the box was ended but its body finished before this thread woke, the
  // body's answer is returned. The lock is still held while it is read.
  return ask->finished ? ask->result : ended;
}

// With on set, marks the thread as ended, frees it from its waits and closes its open boxes; later
// asks return at once until a call with on false lifts the mark. May be called from any thread.
void QtBackend::end_boxes_of(std::thread::id asker, bool on) {
  {
    std::lock_guard<std::mutex> hold(foreign_lock_);
    if (!on) {
      ended_askers_.erase(asker);
      return;
    }
    // The mark is set before the waiting asks are released, all under one lock, so a thread that
    // wakes and asks again gets its default answer straight away.
    ended_askers_.insert(asker);
    for (auto it = foreign_waiting_.begin(); it != foreign_waiting_.end();) {
      if ((*it)->asker != asker) {
        ++it;
        continue;
      }
      (*it)->released = true;
      (*it)->changed.notify_all();
      // Only the list forgets the ask; the asker and the queued call still hold it.
      it = foreign_waiting_.erase(it);
    }
  }
  // The lock is given up by now. Closing a dialog runs Qt signals and handlers, and one that came
  // back to foreign_lock_ would block on a mutex this thread already holds.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread())
    close_boxes_of(asker);
  else
    QMetaObject::invokeMethod(app, [this, asker] { close_boxes_of(asker); }, Qt::QueuedConnection);
}

// Runs on the user-interface thread, as run_modal does, so foreign_open_ needs no lock. Closing
// ends the wait in run_modal, which then removes the entry itself.
void QtBackend::close_boxes_of(std::thread::id asker) {
  // Closed, not destroyed: the body that shows the box returns as for a box closed without a click.
  for (const auto& [who, dialog] : foreign_open_)
    if (who == asker && dialog) dialog->done(QDialog::Rejected);
}

// Returns the id of the button pressed. On another thread the call is handed over with copies of
// both strings, since the asker may return and free its own while the box is open; the second call
// then finds itself on the right thread and builds the box. An ended asker gets the type's default
// answer.
int QtBackend::message_box(WindowHandle owner, const char* text, const char* caption, unsigned type) {
  if (const std::optional<int> handed = ask_on_ui_thread<int>(
          [this, owner, text = std::string(text ? text : ""), caption = std::string(caption ? caption : ""), type] {
            return message_box(owner, text.c_str(), caption.c_str(), type);
          },
          message_box_default_answer(type)))
    return *handed;
  struct Button {
    int id;
    const char* text;
    QMessageBox::ButtonRole role;
  };
  std::vector<Button> buttons;
  // The low bits of type choose the set of buttons; a set not listed here becomes a lone OK.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "ОК", QMessageBox::AcceptRole}, {IDCANCEL, "Отмена", QMessageBox::RejectRole}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{IDABORT, "Прервать", QMessageBox::RejectRole}, {IDRETRY, "Повторить", QMessageBox::AcceptRole},
                 {IDIGNORE, "Пропустить", QMessageBox::AcceptRole}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{IDYES, "Да", QMessageBox::YesRole}, {IDNO, "Нет", QMessageBox::NoRole},
                 {IDCANCEL, "Отмена", QMessageBox::RejectRole}};
      break;
    case MB_YESNO: buttons = {{IDYES, "Да", QMessageBox::YesRole}, {IDNO, "Нет", QMessageBox::NoRole}}; break;
    case MB_RETRYCANCEL:
      buttons = {{IDRETRY, "Повторить", QMessageBox::AcceptRole}, {IDCANCEL, "Отмена", QMessageBox::RejectRole}};
      break;
    default: buttons = {{IDOK, "ОК", QMessageBox::AcceptRole}}; break;
  }
  QMessageBox box(static_cast<QWidget*>(owner));
  box.setWindowTitle(qstr(caption));
  box.setText(qstr(text));
  const QPixmap icon = box_icon(type);
  if (!icon.isNull()) box.setIconPixmap(icon);
  // Keeps each button beside its answer id, because buttons added with a custom text have no
  // standard code to read back.
  std::vector<std::pair<QAbstractButton*, int>> ids;
  for (const Button& b : buttons) ids.emplace_back(box.addButton(QString::fromUtf8(b.text), b.role), b.id);
  // The default button's number sits in the second byte: MB_DEFBUTTON2 is 0x100, thus index 1, the
  // "Нет" of a yes and no box. An index beyond the set falls on the last button, so the third of
  // two means the second.
  const std::size_t def = std::min<std::size_t>((type & MB_DEFMASK) >> 8, ids.size() - 1);
  box.setDefaultButton(static_cast<QPushButton*>(ids[def].first));
  // Esc answers Cancel, or OK when that is the only button; else it does nothing.
  for (const auto& [button, id] : ids)
    if (id == IDCANCEL || ids.size() == 1) box.setEscapeButton(button);
  const auto answer_of = [&ids](QAbstractButton* clicked) {
    for (const auto& [button, id] : ids)
      if (button == clicked) return id;
    // No id is 0, so 0 stands for a box closed without a click, when clickedButton() is null.
    return 0;
  };
  run_modal(box, [&] {
    // The scripted answer presses the real button. An answer that matches no button clicks
    // nothing, and run_modal then confirms with Enter, which takes the default button.
    const int answer = headless_ui().message_box(owner, text, caption, type);
    for (const auto& [button, id] : ids)
      if (id == answer) send_click(button);
  });
  const int answer = answer_of(box.clickedButton());
  // Closed without a button, by a quit or by end_boxes_of: the answer is the same default an ended
  // asker gets.
  return answer ? answer : message_box_default_answer(type);
}

int QtBackend::message_icon_size() { return QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize); }

// The kind of sound is dropped, as Qt has a single beep; the count goes up for each call.
void QtBackend::beep(unsigned) {
  ++beeps_;
  QApplication::beep();
}

CursorHandle QtBackend::wait_cursor() { return &g_wait_cursor_tag; }

// Decodes the PNG at once, so the caller may free the bytes afterwards. Empty or unreadable data
// gives null. The handle stays owned by cursors_, where the unique_ptr keeps its address fixed as
// the vector grows.
CursorHandle QtBackend::create_cursor(const void* png, int length, int hot_x, int hot_y) {
  QPixmap picture;
  if (!png || length <= 0 || !picture.loadFromData(static_cast<const uchar*>(png), static_cast<uint>(length), "PNG"))
    return nullptr;
  cursors_.push_back(std::make_unique<QCursor>(picture, hot_x, hot_y));
  return cursors_.back().get();
}

// Makes a cursor at its first request and hands out the same handle from then on. shape indexes
// both the table and stock_, so the range test must come first, and a new shape needs a place in
// both.
CursorHandle QtBackend::stock_cursor(int shape) {
  static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::BlankCursor, Qt::SizeAllCursor,
                                                Qt::SplitHCursor,    Qt::SplitVCursor,  Qt::CrossCursor};
  if (shape < CURSOR_ARROW || shape > CURSOR_CROSS) return nullptr;
  if (!stock_[shape]) {
    cursors_.push_back(std::make_unique<QCursor>(kShapes[shape]));
    stock_[shape] = cursors_.back().get();
  }
  return stock_[shape];
}

// Keeps at most one entry of its own on Qt's stack of override cursors and returns the handle set
// before. A null or unknown handle is remembered but shows no override, which brings back the
// widgets' own cursors.
CursorHandle QtBackend::set_cursor(CursorHandle cursor) {
  const CursorHandle previous = cursor_;
  // Setting the same cursor again must leave the stack alone.
  if (cursor == previous) return previous;
  // Looks the handle up among the owned cursors by address, so a foreign pointer is never
  // followed.
  auto made = [this](CursorHandle c) {
    for (const auto& own : cursors_)
      if (own.get() == c) return own.get();
    return static_cast<QCursor*>(nullptr);
  };
  // Pops just when the previous handle had pushed something; an unmatched restore could take away
  // an override set by other code.
  if (previous == &g_wait_cursor_tag || made(previous)) QApplication::restoreOverrideCursor();
  if (cursor == &g_wait_cursor_tag) QApplication::setOverrideCursor(Qt::WaitCursor);
  else if (QCursor* own = made(cursor)) QApplication::setOverrideCursor(*own);
  cursor_ = cursor;
  return previous;
}

bool QtBackend::pump_events(int max_events) {
  // processEvents has no count; a positive limit bounds the time instead, so
  // a busy loop still answers its windows without waiting.
  if (max_events > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  else QCoreApplication::processEvents(QEventLoop::AllEvents);
  // False from post_quit on, until quit_served; callers end their loops by it.
  return !quit_;
}

bool QtBackend::wait_events() {
  // After a quit it must not wait: no further event may come and the call would block.
  if (!quit_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return !quit_;
}

bool QtBackend::clipboard_has_text() {
  const QClipboard* board = QGuiApplication::clipboard();
  // The mime data can be null as well as the clipboard itself; both mean there is no text.
  const QMimeData* data = board ? board->mimeData() : nullptr;
  return data && data->hasText();
}

std::string QtBackend::clipboard_text() {
  const QClipboard* board = QGuiApplication::clipboard();
  // Characters are converted to cp1251, so the result is bytes in that code page and not UTF-8.
  return board ? qtui::cp1251(board->text()) : std::string();
}

void QtBackend::set_clipboard_text(const std::string& text) {
  if (QClipboard* board = QGuiApplication::clipboard()) board->setText(qtui::qstr(text));
}

// Starts a repeating timer and returns its id for timer_stop; 0 means none was started. fn and
// context must stay valid until the timer is stopped, and ticks arrive while events are processed
// on the thread that started it.
int QtBackend::timer_start(unsigned milliseconds, TimerFn fn, void* context) {
  if (!fn || milliseconds == 0) return 0;
  auto timer = std::make_unique<QTimer>();
  // QTimer takes an int, so longer spans are capped: 3000000000 ms becomes 2147483647 instead of a
  // negative interval.
  timer->setInterval(static_cast<int>(std::min<unsigned>(milliseconds, INT32_MAX)));
  // Nothing may be thrown through Qt's event loop, so the callback runs inside the guard.
  QObject::connect(timer.get(), &QTimer::timeout, [fn, context] { call_guarded("timer", [&] { fn(context); }); });
  timer->start();
  const int id = ++last_qt_timer_;
  timers_[id] = std::move(timer);
  return id;
}

// Dropping the entry deletes the QTimer, which stops it; an unknown id does nothing.
void QtBackend::timer_stop(int id) { timers_.erase(id); }

// The cast keeps the low 32 bits, so the count wraps after 2^32 ms, about 49.7 days. Unsigned
// differences between two counts stay right across one wrap.
std::uint32_t QtBackend::tick_count() { return static_cast<std::uint32_t>(clock_.elapsed()); }

// Two kinds of loop have to hear of it: the flag ends the processEvents loops of this class, and
// exit() ends a running exec().
void QtBackend::post_quit(int exit_code) {
  quit_ = true;
  quit_code_ = exit_code;
  QCoreApplication::exit(exit_code);
}

// Lets the program go on after a quit has been dealt with, so that later dialogs and loops run
// again. Does nothing when no quit is pending.
void QtBackend::quit_served() {
  if (!quit_) return;
  quit_ = false;
  // QCoreApplication::exit keeps every later event loop from starting until
  // the application's own loop has run once more.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// Takes the active window, else the main one, else the first visible top-level window, and returns
// null when nothing is visible.
std::unique_ptr<WindowCapture> QtBackend::capture_program_windows() {
  QWidget* window = QApplication::activeWindow();
  if (!window || !window->isVisible()) window = main_window_.data();
  if (!window || !window->isVisible()) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) {
        window = w;
        break;
      }
  }
  if (!window || !window->isVisible()) return nullptr;
  // grab() has the widget paint itself, so windows lying over it don't show in the picture.
  return std::make_unique<QtCapture>(window->grab().toImage());
}

// Returns the colour in the low-byte-red form, or -1 when cancelled; a real colour is never
// negative, as it fits in 24 bits. The 16 custom colours go in before the dialog and come back
// after it.
long QtBackend::choose_color(WindowHandle owner, long initial, std::uint32_t custom[16]) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, qcolor(custom[i]));
  QColorDialog dialog(qcolor(static_cast<std::uint32_t>(initial)), static_cast<QWidget*>(owner));
  // Qt's own dialog is made of widgets, which the scripted keys sent in run_modal can reach; a
  // native one would not take them.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    const long answer = headless_ui().choose_color(owner, initial, custom);
    if (answer < 0) return send_key(&dialog, Qt::Key_Escape);
    dialog.setCurrentColor(qcolor(static_cast<std::uint32_t>(answer)));
    send_key(&dialog, Qt::Key_Return);
  });
  // Copied back after a cancel too, since the user may have changed the custom colours before
  // giving up.
  for (int i = 0; i < 16; ++i) custom[i] = bgr(QColorDialog::customColor(i));
  return result == QDialog::Accepted ? static_cast<long>(bgr(dialog.currentColor())) : -1;
}

// text holds the starting value and, when the result is true, the answer; on false it is left as
// it was.
bool QtBackend::ask_text(WindowHandle owner, const char* prompt, const char* title, std::string& text) {
  using Answer = std::pair<bool, std::string>;
  if (const std::optional<Answer> given = ask_on_ui_thread<Answer>(
          [this, owner, prompt = std::string(prompt ? prompt : ""), title = std::string(title ? title : ""), text] {
            // The body edits a copy of its own, and flag and text travel back together. The
            // caller's string is written only on the asking thread, which may have left by the
            // time the box closes.
            Answer a{false, text};
            a.first = ask_text(owner, prompt.c_str(), title.c_str(), a.second);
            return a;
          },
          Answer{false, text})) {
    if (given->first) text = given->second;
    return given->first;
  }
  QInputDialog dialog(static_cast<QWidget*>(owner));
  // Keeps the input a QLineEdit, which the script below looks for.
  dialog.setOption(QInputDialog::UsePlainTextEditForTextInput, false);
  dialog.setWindowTitle(qstr(title));
  dialog.setLabelText(qstr(prompt));
  dialog.setTextValue(qstr(text));
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    std::string answer = text;
    if (!headless_ui().ask_text(owner, prompt, title, answer)) return send_key(&dialog, Qt::Key_Escape);
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
      // The click gives the field the focus, and the selection makes the typed answer replace the
      // starting text instead of adding to it.
      send_click(edit);
      edit->selectAll();
      send_text(edit, qstr(answer));
      send_key(edit, Qt::Key_Return);
    }
  });
  if (result != QDialog::Accepted) return false;
  text = cp1251(dialog.textValue());
  return true;
}

// Looks up a classic system colour number in the application palette, read afresh at each call so
// that a changed theme shows. Numbers without a row, such as 10, 11 and 19, give 0, which is
// black.
std::uint32_t QtBackend::system_color(int index) {
  struct Row {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  static constexpr Row kRows[] = {
      {0, QPalette::Active, QPalette::Mid},               // scroll bar
      {1, QPalette::Active, QPalette::Window},            // desktop
      {2, QPalette::Active, QPalette::Highlight},         // active caption
      {3, QPalette::Inactive, QPalette::Highlight},       // inactive caption
      {4, QPalette::Active, QPalette::Window},            // menu
      {5, QPalette::Active, QPalette::Base},              // window
      {6, QPalette::Active, QPalette::Shadow},            // window frame
      {7, QPalette::Active, QPalette::WindowText},        // menu text
      {8, QPalette::Active, QPalette::Text},              // window text
      {9, QPalette::Active, QPalette::HighlightedText},   // caption text
      {12, QPalette::Active, QPalette::Dark},             // MDI background
      {13, QPalette::Active, QPalette::Highlight},        // selection
      {14, QPalette::Active, QPalette::HighlightedText},  // selected text
      {15, QPalette::Active, QPalette::Button},           // button face
      {16, QPalette::Active, QPalette::Dark},             // button shadow
      {17, QPalette::Disabled, QPalette::Text},           // grey text
      {18, QPalette::Active, QPalette::ButtonText},       // button text
      {20, QPalette::Active, QPalette::Light},            // button highlight
      {21, QPalette::Active, QPalette::Shadow},           // dark shadow
      {22, QPalette::Active, QPalette::Midlight},         // light
      {23, QPalette::Active, QPalette::ToolTipText},      // hint text
      {24, QPalette::Active, QPalette::ToolTipBase},      // hint background
  };
  const QPalette palette = QApplication::palette();
  for (const Row& row : kRows)
    if (row.index == index) return bgr(palette.color(row.group, row.role));
  return 0;
}

// Searches the whole tree of children, not just the direct ones, for the control number kept in
// the property "ctlId"; null when none matches.
WindowHandle QtBackend::dialog_item(WindowHandle dialog, int id) {
  auto* parent = static_cast<QWidget*>(dialog);
  if (!parent) return nullptr;
  // isValid() matters for id 0: a widget without the property also converts to 0 and would pass
  // for that control.
  for (QWidget* child : parent->findChildren<QWidget*>())
    if (child->property("ctlId").toInt() == id && child->property("ctlId").isValid()) return child;
  return nullptr;
}

// The type of the widget decides which text is meant; a widget of no listed kind gets a window
// title. The handle is cast and used directly, so it must be null or a live widget.
void QtBackend::window_set_text(WindowHandle window, const char* text) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return;
  const QString t = qstr(text);
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(t);
  else if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(t);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(t);
  else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A fixed list can show only its own entries: the matching one is selected, and a text not
    // found gives index -1, which clears the selection.
    if (combo->isEditable()) combo->setEditText(t);
    else combo->setCurrentIndex(combo->findText(t));
  } else w->setWindowTitle(t);
}

// Tests the types in the same order as window_set_text, so a text set there is read from the same
// place.
std::string QtBackend::window_text(WindowHandle window) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return {};
  if (auto* label = qobject_cast<QLabel*>(w)) return cp1251(label->text());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return cp1251(edit->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return cp1251(button->text());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return cp1251(combo->currentText());
  return cp1251(w->windowTitle());
}

void QtBackend::window_enable(WindowHandle window, bool enable) {
  if (auto* w = static_cast<QWidget*>(window)) w->setEnabled(enable);
}

void QtBackend::window_show(WindowHandle window, bool show) {
  if (auto* w = static_cast<QWidget*>(window)) w->setVisible(show);
}

// State 0 minimises, 1 restores and shows, and other values hide the window.
void QtBackend::window_show_state(WindowHandle window, int state) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return;
  if (state == 0) w->showMinimized();
  else if (state == 1) w->showNormal();
  else w->hide();
}

int QtBackend::window_state(WindowHandle window) {
  const auto* w = static_cast<const QWidget*>(window);
  if (!w) return 1;
  // Minimised is tested first, because a window minimised from full size keeps its maximised flag
  // as well. A null window counts as normal.
  return w->isMinimized() ? 0 : w->isMaximized() ? 3 : 1;
}

void QtBackend::window_set_font(WindowHandle window, FontHandle font) {
  if (auto* w = static_cast<QWidget*>(window)) w->setFont(font_of(font));
}

void QtBackend::combo_reset(WindowHandle combo) {
  if (auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo))) c->clear();
}

// Returns the new item's index, or -1 when the handle is no combo box. The item's data starts as
// 0, so combo_data has a number to read from the beginning.
int QtBackend::combo_add(WindowHandle combo, const char* text) {
  auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo));
  if (!c) return -1;
  c->addItem(qstr(text), QVariant::fromValue<qlonglong>(0));
  return c->count() - 1;
}

void QtBackend::combo_set_data(WindowHandle combo, int index, std::intptr_t data) {
  // Kept as a 64-bit integer, wide enough for a pointer-sized value, and read back by combo_data
  // the same way.
  if (auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo)))
    c->setItemData(index, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
}

std::intptr_t QtBackend::combo_data(WindowHandle combo, int index) {
  auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo));
  // A bad index or another kind of widget also gives 0, which can't be told from a stored 0.
  return c && index >= 0 && index < c->count() ? static_cast<std::intptr_t>(c->itemData(index).toLongLong()) : 0;
}

int QtBackend::combo_count(WindowHandle combo) {
  auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo));
  return c ? c->count() : 0;
}

void QtBackend::combo_select(WindowHandle combo, int index) {
  // Index -1 clears the selection, and combo_selection then answers -1.
  if (auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo))) c->setCurrentIndex(index);
}

int QtBackend::combo_selection(WindowHandle combo) {
  auto* c = qobject_cast<QComboBox*>(static_cast<QWidget*>(combo));
  return c ? c->currentIndex() : -1;
}

TreeItemHandle QtBackend::tree_item_at_cursor(WindowHandle tree) {
  auto* t = qobject_cast<QTreeWidget*>(static_cast<QWidget*>(tree));
  // itemAt() expects viewport coordinates, so the screen position is mapped there first. It gives
  // null when the cursor is over no item.
  return t ? t->itemAt(t->viewport()->mapFromGlobal(QCursor::pos())) : nullptr;
}

void QtBackend::tree_select(WindowHandle tree, TreeItemHandle item) {
  if (auto* t = qobject_cast<QTreeWidget*>(static_cast<QWidget*>(tree)))
    t->setCurrentItem(static_cast<QTreeWidgetItem*>(item));
}

namespace {

// The item when it belongs to that tree; null otherwise.
QTreeWidgetItem* tree_item_of(WindowHandle tree, TreeItemHandle item) {
  auto* t = qobject_cast<QTreeWidget*>(static_cast<QWidget*>(tree));
  if (!t || !item) return nullptr;
  // Looked for among the tree's items: a handle may be stale or another tree's.
  for (QTreeWidgetItemIterator it(t); *it; ++it)
    if (*it == item) return *it;
  return nullptr;
}

}  // namespace

// False means the item isn't in that tree, and *value is then untouched. value may be null when
// just that question matters.
bool QtBackend::tree_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t* value) {
  QTreeWidgetItem* i = tree_item_of(tree, item);
  if (!i) return false;
  if (value) *value = static_cast<std::intptr_t>(i->data(0, Qt::UserRole).toLongLong());
  return true;
}

void QtBackend::tree_set_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t value) {
  // Column 0 and Qt::UserRole are the place tree_item_data reads; an item that isn't in the tree
  // is ignored.
  if (QTreeWidgetItem* i = tree_item_of(tree, item)) i->setData(0, Qt::UserRole, static_cast<qlonglong>(value));
}

void QtBackend::cursor_position(int* x, int* y) {
  const QPoint p = QCursor::pos();
  if (x) *x = p.x();
  if (y) *y = p.y();
}

void QtBackend::send_command(WindowHandle owner, int command) {
  // Recorded before the sink runs, so the command is on the list even if its handler fails or
  // sends further commands.
  commands_.emplace_back(owner, command);
  if (command_sink_) call_guarded("menu command", [&] { command_sink_(owner, command); });
}

namespace {

// The items into a menu; each action carries its command id (0 a submenu's title).
void fill_menu(QMenu* menu, const std::vector<UiMenuItem>& items, const std::shared_ptr<MenuChoiceFn>& chosen) {
  for (const UiMenuItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    // An item with children becomes a submenu and its own command is not attached, so choosing the
    // title sends nothing.
    if (!item.submenu.empty()) {
      QMenu* sub = menu->addMenu(qstr(item.text));
      sub->setEnabled(!item.greyed);
      fill_menu(sub, item.submenu, chosen);
      continue;
    }
    QAction* action = menu->addAction(qstr(item.text));
    action->setEnabled(!item.greyed);
    // Checkable only when checked, so plain items show no empty check mark.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    // Copied, because item belongs to the caller's list, which may be gone when the user picks.
    // The shared function lives as long as an action still refers to it.
    const int command = item.command;
    action->setData(command);
    QObject::connect(action, &QAction::triggered, menu, [chosen, command] {
      if (*chosen) (*chosen)(command);
    });
  }
}

}  // namespace

// Returns as soon as the menu is up, true unless there were no items. The choice comes later
// through send_command, and closing without a choice sends nothing.
bool QtBackend::popup_menu(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y, const UiRect*) {
  if (items.empty()) return false;
  auto* menu = new QMenu(static_cast<QWidget*>(owner));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto send = [this, owner](int command) { send_command(owner, command); };
  fill_menu(menu, items, std::make_shared<MenuChoiceFn>(send));
  menu->popup(QPoint(x, y));
  last_shown_ = menu;
  // Closing deletes the menu.
  const QPointer<QMenu> alive(menu);
  if (scripted_) {
    pump_pending();
    // A choice of 0 means none. Only the top level is searched, and a missing or greyed item
    // closes the menu with Esc.
    const int chosen = headless_ui().take_menu_choice();
    QAction* target = nullptr;
    for (QAction* action : menu->actions())
      if (chosen && !action->isSeparator() && action->data().toInt() == chosen) target = action;
    // Clicked in the middle of its rectangle, so the choice takes the same way as a user's.
    if (target && target->isEnabled()) send_click(menu, menu->actionGeometry(target).center());
    else send_key(menu, Qt::Key_Escape);
    pump_pending();
    // The click or key may already have closed and deleted the menu; the QPointer is null by then.
    if (alive && alive->isVisible()) alive->close();
  }
  return true;
}

namespace {

// The menu as it stands, in the journal's form (menu_items_text).
std::string shown_text(const QMenu* menu) {
  // An enabled Copy, a greyed Paste, a separator and a checked Grid read "Copy, (Paste), -,
  // Grid*"; a submenu follows its title as "More {A, B}".
  std::string out;
  for (const QAction* action : menu->actions()) {
    if (!out.empty()) out += ", ";
    if (action->isSeparator()) {
      out += '-';
      continue;
    }
    const std::string text = cp1251(action->text());
    out += action->isEnabled() ? text : "(" + text + ")";
    if (action->isChecked()) out += '*';
    if (const QMenu* sub = action->menu()) out += " {" + shown_text(sub) + "}";
  }
  return out;
}

// Searches depth first through the submenus and returns the first action with that command. A
// submenu's title is never returned itself.
QAction* action_of(QMenu* menu, int command) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (QMenu* sub = action->menu()) {
      if (QAction* inner = action_of(sub, command)) return inner;
    } else if (action->data().toInt() == command) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

// Like popup_menu, but the choice goes to the given function and not to send_command. The function
// is moved into shared ownership because the menu outlives this call; it is not called when the
// menu closes without a choice.
bool QtBackend::popup_menu_to(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y,
                              MenuChoiceFn chosen) {
  if (items.empty()) return false;
  auto* menu = new QMenu(static_cast<QWidget*>(owner));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  fill_menu(menu, items, std::make_shared<MenuChoiceFn>(std::move(chosen)));
  menu->popup(QPoint(x, y));
  last_shown_ = menu;
  const QPointer<QMenu> alive(menu);
  if (scripted_) {
    pump_pending();
    const int choice = headless_ui().take_menu_choice(HeadlessUi::MenuKind::Prompt);
    QAction* target = choice && alive ? action_of(menu, choice) : nullptr;
    const bool taken = target && target->isEnabled();
    // Written before the choice is made, since the click can delete the menu and target with it.
    headless_ui().journal("popup " + (alive ? shown_text(menu) : std::string()) + " -> " +
                          (taken ? cp1251(target->text())
                           : choice ? std::to_string(choice) + " (refused)"
                                    : std::string("(nothing)")));
    // A rectangle to click exists just for items of the open top menu. One inside a submenu, which
    // isn't open, is triggered directly; that leaves the top menu showing, and it is closed below.
    if (taken && menu->actions().contains(target)) send_click(menu, menu->actionGeometry(target).center());
    else if (taken) target->trigger();
    else send_key(menu, Qt::Key_Escape);
    pump_pending();
    if (alive && alive->isVisible()) alive->close();
  }
  return true;
}

bool QtBackend::take_frame_step(FrameStep& out) { return headless_ui().take_frame_step(out); }
bool QtBackend::peek_frame_step(FrameStep& out) { return headless_ui().peek_frame_step(out); }

bool QtBackend::choose_font(WindowHandle owner, LogFont& font, std::uint32_t& color) {
  return font_dialog(owner, font, color, false);
}

bool QtBackend::choose_fixed_font(WindowHandle owner, LogFont& font, std::uint32_t& color) {
  return font_dialog(owner, font, color, true);
}

// Shared by both font choosers; font and color change only when the dialog is accepted. The Qt
// dialog has no colour field, so outside a scripted run the colour comes back as it was given.
bool QtBackend::font_dialog(WindowHandle owner, LogFont& font, std::uint32_t& color, bool fixed_only) {
  QFontDialog dialog(from_logfont(font), static_cast<QWidget*>(owner));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (fixed_only) dialog.setOption(QFontDialog::MonospacedFonts);
  last_font_fixed_ = fixed_only;
  // The script writes into this copy, so a cancelled answer can't alter the caller's colour.
  std::uint32_t chosen_color = color;
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    LogFont answer = font;
    if (!headless_ui().choose_font(owner, answer, chosen_color)) return send_key(&dialog, Qt::Key_Escape);
    dialog.setCurrentFont(from_logfont(answer));
    send_key(&dialog, Qt::Key_Return);
  });
  if (result != QDialog::Accepted) return false;
  // selectedFont() is the font settled by accepting, while currentFont() just follows the
  // highlight.
  font = to_logfont(dialog.selectedFont());
  color = chosen_color;
  return true;
}

// The handle is the address of a QFont owned by fonts_ and holds until delete_font; the unique_ptr
// keeps it fixed as the vector grows.
FontHandle QtBackend::create_font(const LogFont& font) {
  fonts_.push_back(std::make_unique<QFont>(from_logfont(font)));
  return fonts_.back().get();
}

void QtBackend::delete_font(FontHandle font) {
  // Compared by address, so null, an unknown handle or the built-in dialog and message fonts match
  // nothing and stay untouched.
  std::erase_if(fonts_, [font](const std::unique_ptr<QFont>& f) { return f.get() == font; });
}

FontHandle QtBackend::dialog_font() { return &dialog_font_; }
FontHandle QtBackend::message_font() { return &message_font_; }

// Null stands for the dialog font. The copy returned stays usable after the handle is deleted.
QFont QtBackend::font_of(FontHandle font) const { return font ? *static_cast<const QFont*>(font) : dialog_font_; }

bool QtBackend::font_description(FontHandle font, LogFont& out) {
  out = to_logfont(font_of(font));
  return true;
}

int QtBackend::font_screen_charset(FontHandle font) { return charset_of(font_of(font)); }

// The width depends on the text, but the height is the font's own and is the same for an empty
// string. Either pointer may be null.
void QtBackend::text_size(FontHandle font, const char* text, int* cx, int* cy) {
  const QFontMetrics metrics(font_of(font));
  if (cx) *cx = metrics.horizontalAdvance(qstr(text));
  if (cy) *cy = metrics.height();
}

DisplayCaps QtBackend::display_caps() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return UiBackend::display_caps();
  const QSizeF mm = screen->physicalSize();
  // Filled by position: size in pixels, size in millimetres, dots per inch across and down, colour
  // depth. The dots are the logical ones that fonts scale by, so they need not agree with pixels
  // divided by millimetres.
  return {screen->geometry().width(),
          screen->geometry().height(),
          static_cast<int>(std::lround(mm.width())),
          static_cast<int>(std::lround(mm.height())),
          static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
          static_cast<int>(std::lround(screen->logicalDotsPerInchY())),
          screen->depth()};
}

UiRect QtBackend::work_area() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return UiBackend::work_area();
  const QRect r = screen->availableGeometry();
  // The right and bottom edges lie one past the last pixel. QRect::right() would give 1919 for a
  // 1920 wide screen at 0, so the edge is added up to 1920.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Returns the chosen row, or LIST_CANCELLED. Widgets are made without parents and pass to the
// dialog when their layouts join it, so they go with it at the end.
int QtBackend::choose_list_item(WindowHandle owner, const UiListDialog& spec) {
  QDialog dialog(static_cast<QWidget*>(owner));
  dialog.setWindowTitle(qstr(spec.caption));
  dialog.setFont(font_of(spec.font));
  auto* column = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  add_icon(*top, spec.icon);
  auto* message = new QLabel(qstr(spec.message));
  message->setWordWrap(true);
  top->addWidget(message, 1);
  column->addLayout(top);
  if (!spec.label.empty()) column->addWidget(new QLabel(qstr(spec.label)));
  auto* list = new QListWidget;
  for (const UiListItem& item : spec.items) list->addItem(qstr(item.text));
  list->setCurrentRow(spec.selected);
  // Row height times rows plus the frame on both sides: 5 rows of 18 pixels with a 1 pixel frame
  // make 92. Without an item there is no row to measure, so the list keeps its natural height.
  if (spec.rows > 0 && list->count() > 0)
    list->setFixedHeight(list->sizeHintForRow(0) * spec.rows + 2 * list->frameWidth());
  column->addWidget(list);
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(qstr(spec.ok_text), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(qstr(spec.cancel_text), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  show_near(dialog, owner);
  const int result = run_modal(dialog, [&] {
    const int answer = headless_ui().choose_list_item(owner, spec);
    if (answer < 0) return send_click(cancel);
    // An answer beyond the list selects nothing, and OK then takes the row selected at the start.
    if (QListWidgetItem* item = list->item(answer)) send_click(list->viewport(), list->visualItemRect(item).center());
    send_click(ok);
  });
  // Accepting with no row selected, as in an empty list, counts as cancelled, so the caller never
  // gets a negative row as a choice.
  if (result != QDialog::Accepted || list->currentRow() < 0) return LIST_CANCELLED;
  return list->currentRow();
}

namespace {

// The button box's dialog: Esc and the close box press the cancel button (or
// do nothing without one); Enter the default button (or nothing).
class ButtonBoxDialog final : public QDialog {
 public:
  ButtonBoxDialog(QWidget* owner, int cancel) : QDialog(owner), cancel_(cancel) {}
  // Stays BOX_NOT_SHOWN until a button or the cancel path sets it, so a box closed by force
  // reports no choice.
  int chosen = BOX_NOT_SHOWN;

 protected:
  // Qt sends both Esc and the close box through here. Without a cancel index the base is not
  // called and the dialog stays open.
  void reject() override {
    if (cancel_ >= 0) {
      chosen = cancel_;
      QDialog::reject();
    }
  }

 private:
  int cancel_;
};

}  // namespace

// Returns the index of the button pressed; without buttons no dialog is made, as nothing could
// close it.
int QtBackend::button_box(WindowHandle owner, const UiButtonBox& box) {
  const int count = static_cast<int>(box.buttons.size());
  if (count == 0) return BOX_NOT_SHOWN;
  // A cancel index past the last button counts as none, so reject() never reports a button that
  // doesn't exist.
  ButtonBoxDialog dialog(static_cast<QWidget*>(owner), box.cancel_button < count ? box.cancel_button : -1);
  dialog.setWindowTitle(qstr(box.caption));
  dialog.setFont(font_of(box.font));
  auto* column = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  add_icon(*top, box.icon);
  auto* text = new QLabel(qstr(box.text));
  text->setWordWrap(true);
  text->setAlignment(box.alignment == 1 ? Qt::AlignHCenter : box.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
  top->addWidget(text, 1);
  column->addLayout(top);
  QBoxLayout* row = box.vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
  // The stretch pushes a horizontal row of buttons to the right edge.
  if (!box.vertical) row->addStretch();
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < count; ++i) {
    auto* button = new QPushButton(qstr(box.buttons[static_cast<std::size_t>(i)]));
    // In a dialog push buttons are auto-default from the start, and Enter would press one of them
    // even without a default button. Turned off, it leaves Enter to default_button alone.
    button->setAutoDefault(false);
    button->setDefault(i == box.default_button);
    // i is copied, as the loop variable is gone by the time of the click. The choice is stored
    // before accept() ends the dialog.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, i] {
      dialog.chosen = i;
      dialog.accept();
    });
    row->addWidget(button);
    buttons.push_back(button);
  }
  column->addLayout(row);
  show_near(dialog, owner);
  // The result is ignored, as chosen tells more. A scripted answer outside the buttons sends Esc;
  // if there is no cancel button that is refused, and run_modal goes on to Enter and the forced
  // close.
  run_modal(dialog, [&] {
    const int answer = headless_ui().button_box(owner, box);
    if (answer >= 0 && answer < count) send_click(buttons[static_cast<std::size_t>(answer)]);
    else send_key(&dialog, Qt::Key_Escape);
  });
  return dialog.chosen;
}

// Makes one surface per widget at the first request, at the widget's size of that moment, and
// returns the same one later. It belongs to surfaces_ and lasts until the widget is destroyed, so
// callers must not delete or outlive it.
Surface2D* QtBackend::window_surface(WindowHandle window) {
  auto* w = static_cast<QWidget*>(window);
  if (!w) return nullptr;
  std::unique_ptr<QtSurface>& surface = surfaces_[w];
  if (!surface) {
    surface = std::make_unique<QtSurface>(w, w->width(), w->height());
    QObject::connect(w, &QObject::destroyed, surface.get(), [this, w] {
      auto it = surfaces_.find(w);
      // The surface is the context of this very connection, so it isn't deleted while its handler
      // runs: it is released from the map and left to the event loop. The empty entry is erased
      // next, so a new widget at the same address starts afresh.
      if (it != surfaces_.end()) it->second.release()->deleteLater();
      surfaces_.erase(w);
    });
  }
  return surface.get();
}

void QtBackend::draw_lines(WindowHandle window, const UiLine* lines, int count) {
  // The cast holds because window_surface makes nothing but QtSurface objects. A null window draws
  // nothing.
  if (auto* surface = static_cast<QtSurface*>(window_surface(window))) surface->draw_lines(lines, count);
}

}  // namespace plat::qtui
