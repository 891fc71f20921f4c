/*
 * Carries the window layer on Qt widgets. The headless base keeps the window records, and the on_
 * hooks mirror each change onto a LayerWidget stored in the record's native field. Events travel
 * back through the widget_ methods, which send them as messages to the window's procedure, or for
 * presses, moves and the wheel to the window holding the capture. While next_event waits in its
 * nested loop, mouse events go to pending_ instead, so that a tracking loop can take them one at a
 * time. Procedures may destroy windows, so handles are checked again after a send or a delay.
 */
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QCursor>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/guard.h"

namespace plat::qtui {

namespace {

std::unique_ptr<QtWindows> g_windows;

// An inverted rectangle gets size 0 instead of a negative one: left 10 and right 4 give width 0.
QRect qrect_of(const UiRect& r) { return QRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)); }

unsigned keys_of(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) keys |= MK_ALT;
  return keys;
}

// Whatever is not right or middle counts as left, also the NoButton of a move; message_of looks at
// the kind first, so a move is not affected.
WndEvent::Button button_of(Qt::MouseButton b) {
  return b == Qt::RightButton ? WndEvent::Right : b == Qt::MiddleButton ? WndEvent::Middle : WndEvent::Left;
}

// Only the left button has a double-click message here; a second quick press of another button is
// sent as a plain press.
unsigned message_of(const WndEvent& e, bool twice) {
  if (e.kind == WndEvent::Move) return WM_MOUSEMOVE;
  if (e.kind == WndEvent::ButtonDown) {
    if (e.button == WndEvent::Left) return twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    return e.button == WndEvent::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  }
  return e.button == WndEvent::Left ? WM_LBUTTONUP : e.button == WndEvent::Right ? WM_RBUTTONUP : WM_MBUTTONUP;
}

// Null while the installed backend is not the Qt one, so callers have to check.
QtBackend* qt_backend() { return dynamic_cast<QtBackend*>(&ui()); }

}  // namespace

LayerWidget::LayerWidget(QtWindows& layer, WindowHandle window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), layer_(layer), window_(window) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

LayerWidget::~LayerWidget() {
  // A window still set here means the widget dies before its record, for example along with its Qt
  // parent; the layer then drops its pointer.
  if (window_) layer_.widget_gone(window_);
}

void LayerWidget::paintEvent(QPaintEvent* event) {
  if (!window_) return;
  // The surface lives from one paint to the next and is remade only on a change of size, so a
  // partial paint keeps the pixels outside its clip.
  if (!surface_ || surface_->width() != std::max(1, width()) || surface_->height() != std::max(1, height()))
    surface_ = std::make_unique<QtSurface>(nullptr, width(), height());
  surface_->set_font(font());
  const QRect r = event->rect();
  // QRect's right() and bottom() are the last pixels inside, while UiRect ends one past them: x 0
  // with width 10 has right() 9 and a clip edge of 10.
  const UiRect clip{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  surface_->set_clip(&clip);
  WindowHandle w = window_;
  Surface2D* s = surface_.get();
  call_guarded("window paint", [&] { layer_.send(w, WM_PAINT, 0, reinterpret_cast<std::intptr_t>(s)); });
  // The procedure may have destroyed the window during the send, so the surface is looked at again
  // before it is drawn.
  if (!surface_) return;
  surface_->set_clip(nullptr);
  QPainter painter(this);
  painter.drawImage(r, surface_->image(), r);
}

void LayerWidget::mouse(QMouseEvent* event, WndEvent::Kind kind, bool twice) {
  if (!window_) return;
  const QPoint global = event->globalPosition().toPoint();
  WndEvent e;
  e.kind = kind;
  e.button = button_of(event->button());
  e.x = global.x();
  e.y = global.y();
  // Qt gives the buttons held after the event, so a left press carries MK_LBUTTON and the release
  // of that button does not.
  e.keys = keys_of(event->buttons(), event->modifiers());
  const QPoint local = event->position().toPoint();
  // The event holds screen coordinates; the local point goes along separately and is used only
  // when this same window gets the message.
  layer_.widget_mouse(window_, e, twice, local.x(), local.y());
  event->accept();
}

void LayerWidget::mousePressEvent(QMouseEvent* event) { mouse(event, WndEvent::ButtonDown, false); }
void LayerWidget::mouseReleaseEvent(QMouseEvent* event) { mouse(event, WndEvent::ButtonUp, false); }
void LayerWidget::mouseDoubleClickEvent(QMouseEvent* event) { mouse(event, WndEvent::ButtonDown, true); }
void LayerWidget::mouseMoveEvent(QMouseEvent* event) { mouse(event, WndEvent::Move, false); }

void LayerWidget::wheelEvent(QWheelEvent* event) {
  if (!window_) return;
  const QPoint global = event->globalPosition().toPoint();
  layer_.widget_wheel(window_, keys_of(event->buttons(), event->modifiers()), event->angleDelta().y(), global.x(),
                      global.y());
  event->accept();
}

void LayerWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (window_) layer_.widget_left(window_);
}

// The window's procedure names the tooltip at the point (a toolbar's button).
bool LayerWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !window_) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  TipText tip;
  tip.x = help->pos().x();
  tip.y = help->pos().y();
  WindowHandle w = window_;
  call_guarded("tooltip", [&] { return layer_.send(w, WM_TIPTEXT, 0, reinterpret_cast<std::intptr_t>(&tip)); });
  // The procedure fills a fixed buffer, so the last byte is forced to zero before the text is read
  // as a string.
  tip.text[sizeof tip.text - 1] = '\0';
  if (tip.text[0]) QToolTip::showText(help->globalPos(), qstr(tip.text), this);
  else QToolTip::hideText();
  return true;
}

void LayerWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (window_) layer_.widget_hidden(window_);
}

QtWindows::QtWindows() = default;

// Timers go first, so none fires into a window being taken down. reset() is called here because
// the overrides of this class can no longer be reached from the base destructor.
QtWindows::~QtWindows() {
  timers_.clear();
  reset();
  delete outer_.data();
  delete inner_.data();
}

// The window layer is asked only when the first lookup finds nothing, and only while it is
// installed.
QWidget* widget_of_window(WindowHandle window) {
  if (QWidget* w = widget_of(window)) return w;
  const QtWindows* layer = qt_windows();
  return layer && window ? layer->widget(window) : nullptr;
}

// The native field is stored as a LayerWidget pointer in on_created and must be cast back to
// exactly that type.
QWidget* QtWindows::widget(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? static_cast<LayerWidget*>(r->native) : nullptr;
}

QWidget* QtWindows::top_owner() const {
  QtBackend* backend = qt_backend();
  return backend ? static_cast<QWidget*>(backend->main_window()) : nullptr;
}

// A child window becomes a plain child widget; one without a parent becomes a frameless tool
// window owned by the main window, if there is one. It starts hidden until on_shown.
void QtWindows::on_created(Rec& r) {
  QWidget* parent = r.parent ? static_cast<LayerWidget*>(r.parent->native) : top_owner();
  const Qt::WindowFlags flags = r.parent ? Qt::WindowFlags() : Qt::Tool | Qt::FramelessWindowHint;
  auto* w = new LayerWidget(*this, &r, parent, flags);
  w->setGeometry(qrect_of(r.rect));
  w->hide();
  r.native = w;
}

// The order matters: the record lets go of the widget and the widget forgets the window before it
// is hidden, so that hiding reports nothing back. Deletion is deferred because this may run inside
// one of the widget's own event handlers.
void QtWindows::on_destroying(Rec& r) {
  for (auto it = timers_.begin(); it != timers_.end();)
    it = it->first.first == &r ? timers_.erase(it) : std::next(it);
  auto* w = static_cast<LayerWidget*>(r.native);
  r.native = nullptr;
  if (!w) return;
  w->forget();
  w->hide();
  w->deleteLater();
}

void QtWindows::on_geometry(Rec& r) {
  if (auto* w = static_cast<LayerWidget*>(r.native)) w->setGeometry(qrect_of(r.rect));
}

void QtWindows::on_shown(Rec& r) {
  if (auto* w = static_cast<LayerWidget*>(r.native)) w->setVisible(r.shown);
}

void QtWindows::on_parent(Rec& r) {
  auto* w = static_cast<LayerWidget*>(r.native);
  if (!w) return;
  QWidget* parent = r.parent ? static_cast<LayerWidget*>(r.parent->native) : top_owner();
  // Qt hides a widget when its parent changes, so the geometry and the shown state are applied
  // again afterwards.
  w->setParent(parent, r.parent ? Qt::WindowFlags() : Qt::Tool | Qt::FramelessWindowHint);
  w->setGeometry(qrect_of(r.rect));
  w->setVisible(r.shown);
}

void QtWindows::on_raised(Rec& r) {
  if (auto* w = static_cast<LayerWidget*>(r.native)) w->raise();
}

// Puts a top-level window inside a foreign Qt widget. The record's parent stays null, and its
// rectangle now counts from that widget's corner. Child windows are refused.
void QtWindows::embed(WindowHandle window, QWidget* parent) {
  Rec* r = rec(window);
  auto* w = r ? static_cast<LayerWidget*>(r->native) : nullptr;
  if (!w || r->parent) return;
  w->setParent(parent, Qt::WindowFlags());
  w->setGeometry(qrect_of(r->rect));
  w->setVisible(r->shown);
}

// The position comes from Qt, since the record knows nothing of an embedding parent, and the size
// from the record: a corner mapped to (300, 200) and a rectangle of 100 by 50 give {300, 200, 400,
// 250}.
UiRect QtWindows::screen_rect(WindowHandle window) const {
  QWidget* w = widget(window);
  if (!w) return HeadlessWindows::screen_rect(window);
  const UiRect r = rect(window);
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  return {at.x(), at.y(), at.x() + r.right - r.left, at.y() + r.bottom - r.top};
}

void QtWindows::invalidate(WindowHandle window, const UiRect* rect) {
  QWidget* w = widget(window);
  if (!w) return;
  if (rect) w->update(qrect_of(*rect));
  else w->update();
}

// Paints before returning, unlike invalidate, which leaves the paint to the event loop.
void QtWindows::update(WindowHandle window) {
  if (QWidget* w = widget(window)) w->repaint();
}

// The message is sent from a later turn of the event loop, never from inside this call. The window
// may be destroyed in between, hence the second check.
void QtWindows::post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!exists(window)) return;
  QMetaObject::invokeMethod(
      qApp,
      [this, window, message, wparam, lparam] {
        if (exists(window)) call_guarded("posted message", [&] { return send(window, message, wparam, lparam); });
      },
      Qt::QueuedConnection);
}

// Climbs from the topmost widget at the point, so a foreign widget inside a layer window still
// leads to that window.
WindowHandle QtWindows::window_at(int x, int y) const {
  for (QWidget* w = QApplication::widgetAt(x, y); w; w = w->parentWidget())
    if (auto* layer = dynamic_cast<LayerWidget*>(w))
      if (layer->window() && exists(layer->window())) return layer->window();
  return nullptr;
}

void QtWindows::set_capture(WindowHandle window) {
  if (!exists(window) || capture() == window) return;
  if (QWidget* old = widget(capture())) old->releaseMouse();
  HeadlessWindows::set_capture(window);
  // A hidden window gets the capture in the record only; the mouse is grabbed just for a visible
  // widget.
  if (QWidget* w = widget(window); w && w->isVisible()) w->grabMouse();
}

// The widget is looked up while the capture still names it. If next_event is waiting, its loop is
// ended, and lost_ tells it the reason.
void QtWindows::release_capture() {
  if (QWidget* w = widget(capture())) w->releaseMouse();
  const bool had = capture() != nullptr;
  HeadlessWindows::release_capture();
  if (had && loop_) {
    lost_ = true;
    loop_->exit(0);
  }
}

// Returns one event for the capturing window. With no capture it returns a default event at once;
// then a quit request comes first, queued events next, and only after these does it wait. A
// default event also tells the caller that the capture was lost during the wait.
WndEvent QtWindows::next_event() {
  WndEvent e;
  if (!capture()) return e;
  QtBackend* backend = qt_backend();
  if (backend && backend->quit_requested()) {
    e.kind = WndEvent::Quit;
    return e;
  }
  // The answer script's mouse lines wait on the headless layer, where its
  // reader queues them whichever layer runs.
  if (!pending_.empty() || take_queued(e) || headless_windows().take_queued(e)) {
    // When pending_ holds something, neither take_queued call is made and its oldest event is
    // returned; otherwise e was already filled by one of them.
    if (!pending_.empty()) {
      e = pending_.front();
      pending_.pop_front();
    }
    return e;
  }
  QEventLoop loop;
  // A set loop_ makes widget_mouse queue its events and widget_wheel and widget_left drop theirs.
  loop_ = &loop;
  lost_ = false;
  if (const char* answers = std::getenv("ORDEL_ANSWERS"); answers && *answers) {
    // An answer file plays the user: what its steps put in the queue is
    // taken, and then no mouse comes any more. The capture is lost, as
    // headless when the file has no mouse line left.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pending_.empty() && !lost_ && capture()) {
      loop_ = nullptr;
      release_capture();
      return WndEvent{};
    }
  } else {
    // Returns when widget_mouse queues an event, when release_capture runs, or on a quit.
    loop.exec();
  }
  // The loop is a local, so the pointer must be cleared before returning; it also keeps the
  // release_capture below from ending a finished loop.
  loop_ = nullptr;
  if (!pending_.empty()) {
    e = pending_.front();
    pending_.pop_front();
    return e;
  }
  if (lost_ || !capture()) {
    release_capture();
    return WndEvent{};
  }
  e.kind = WndEvent::Quit;  // the quit request ended the loop
  return e;
}

void QtWindows::widget_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y) {
  if (loop_) {
    pending_.push_back(event);
    loop_->exit(0);
    return;
  }
  // A window holding the capture gets the event wherever the mouse is. Its client point is then
  // worked out from the screen: x 350 over a window whose left is 300 gives 50.
  WindowHandle target = capture() ? capture() : window;
  if (!exists(target)) return;
  const unsigned message = message_of(event, twice);
  int x = client_x, y = client_y;
  if (target != window) {
    const UiRect at = screen_rect(target);
    x = event.x - at.left;
    y = event.y - at.top;
  }
  call_guarded("mouse message", [&] {
    // The cursor message goes ahead of the mouse message, and only without a capture. Its handler
    // may destroy the window, so existence is checked again.
    if (!capture())
      send(target, WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(target),
           wnd_make_lparam(HTCLIENT, static_cast<int>(message)));
    if (exists(target)) send(target, message, event.keys, wnd_make_lparam(x, y));
  });
}

void QtWindows::widget_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y) {
  if (loop_) return;
  WindowHandle target = capture() ? capture() : window;
  if (!exists(target) || delta == 0) return;
  // The high word carries the delta as 16 bits, which keeps its sign: -120 becomes 0xFF88, giving
  // 0xFF880000 with the keys in the low word.
  const auto wparam = static_cast<std::uintptr_t>(keys | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16));
  call_guarded("mouse wheel", [&] { return send(target, WM_MOUSEWHEEL, wparam, wnd_make_lparam(screen_x, screen_y)); });
}

void QtWindows::widget_left(WindowHandle window) {
  if (capture() || loop_) return;
  call_guarded("mouse leave", [&] { return send(window, WM_MOUSELEAVE, 0, 0); });
}

// A hidden window cannot go on tracking the mouse; giving up the capture also ends a waiting
// next_event.
void QtWindows::widget_hidden(WindowHandle window) {
  if (capture() == window) release_capture();
}

void QtWindows::widget_gone(WindowHandle window) {
  if (Rec* r = rec(window)) r->native = nullptr;
}

void QtWindows::cursor_pos(int* x, int* y) const {
  const QPoint p = QCursor::pos();
  *x = p.x();
  *y = p.y();
}

void QtWindows::set_cursor_pos(int x, int y) { QCursor::setPos(x, y); }

void QtWindows::show_cursor(bool show) {
  // Override cursors stack up in Qt, so repeated calls must do nothing: each one set has exactly
  // one restore.
  if (show == !cursor_hidden_) return;
  cursor_hidden_ = !show;
  if (show) QApplication::restoreOverrideCursor();
  else QApplication::setOverrideCursor(Qt::BlankCursor);
}

void QtWindows::place_outline() {
  if (outer_) outer_->setGeometry(qrect_of(outline_rect_));
  if (inner_) {
    // The second band lies one pixel inside the first to make the line look thicker: edges 10 and
    // 50 become 11 and 49.
    const UiRect in{outline_rect_.left + 1, outline_rect_.top + 1, outline_rect_.right - 1, outline_rect_.bottom - 1};
    inner_->setGeometry(qrect_of(in));
  }
}

void QtWindows::outline_show(const UiRect& rect, int thickness) {
  HeadlessWindows::outline_show(rect, thickness);
  outline_rect_ = rect;
  outline_width_ = thickness;
  // The bands have no parent, so their geometry is in screen coordinates. They are made on first
  // use and only hidden afterwards, until the destructor deletes them.
  if (!outer_) outer_ = new QRubberBand(QRubberBand::Rectangle);
  if (thickness > 1 && !inner_) inner_ = new QRubberBand(QRubberBand::Rectangle);
  place_outline();
  outer_->show();
  if (inner_) inner_->setVisible(thickness > 1);
}

void QtWindows::outline_move(const UiRect& rect) {
  HeadlessWindows::outline_move(rect);
  outline_rect_ = rect;
  place_outline();
}

void QtWindows::outline_hide() {
  HeadlessWindows::outline_hide();
  if (outer_) outer_->hide();
  if (inner_) inner_->hide();
}

// Setting an id again keeps its timer and connection and restarts it with the new interval; a
// second connection would send WM_TIMER twice.
bool QtWindows::set_timer(WindowHandle window, unsigned id, unsigned milliseconds) {
  if (!HeadlessWindows::set_timer(window, id, milliseconds)) return false;
  auto& timer = timers_[{window, id}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this, window, id] {
      if (exists(window)) call_guarded("window timer", [&] { return send(window, WM_TIMER, id, 0); });
    });
  }
  // QTimer takes a signed int, so 3000000000 is held to 2147483647 instead of turning negative.
  timer->start(static_cast<int>(std::min<unsigned>(milliseconds, INT32_MAX)));
  return true;
}

void QtWindows::kill_timer(WindowHandle window, unsigned id) {
  HeadlessWindows::kill_timer(window, id);
  timers_.erase({window, id});
}

namespace {

// The user's number conventions from the system locale; what the locale
// cannot say (negative formats, leading zero) keeps the record's defaults.
void install_number_locale() {
  const QLocale loc = QLocale::system();
  plat::NumberLocale n;
  // A sign is taken only if it comes to exactly one byte in code page 1251; an empty or longer one
  // gives way to the fallback.
  const auto one = [](const QString& s, const std::string& fallback) {
    const std::string t = plat::utf16_to_cp1251(s.toStdU16String());
    return t.size() == 1 ? t : fallback;
  };
  n.decimal = n.money_decimal = one(loc.decimalPoint(), ".");
  n.group = (loc.numberOptions() & QLocale::OmitGroupSeparator) ? std::string() : one(loc.groupSeparator(), "");
  n.negative_sign = one(loc.negativeSign(), "-");
  plat::set_number_locale(n);
}

}  // namespace

void install_qt_windows() {
  install_number_locale();
  // A second call keeps the existing layer with its windows and only reads the number conventions
  // again.
  if (!g_windows) g_windows = std::make_unique<QtWindows>();
  wnd_set_layer(g_windows.get());
}

void remove_qt_windows() {
  // Detached before it is destroyed, so the window functions are not left with a pointer to a dead
  // layer.
  wnd_set_layer(nullptr);
  g_windows.reset();
}

QtWindows* qt_windows() { return g_windows.get(); }

}  // namespace plat::qtui
