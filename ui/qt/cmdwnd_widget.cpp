/*
 * Puts the command window model into a Qt scroll area. Qt events become window messages for
 * cmdwnd_wnd_proc, and the model answers through the host callbacks for measuring, updating and
 * focus; sync() then copies its scroll state to the bar and asks for a repaint, which cmdwnd_paint
 * fills. The host is set before the create message and stays until after the destroy message.
 * Scripted keys are sent to g_widget as Qt key events, so they take the same path as typed ones.
 */
#include "ui/qt/cmdwnd_widget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/keys.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"

namespace uiqt {
namespace {

CmdWndWidget* g_widget = nullptr;  // one command window a process

// Widths are asked for by byte value, so each byte is first turned into its character.
bool measure(void* context, int widths[256], int* line_height) {
  const QFontMetrics fm(static_cast<CmdWndWidget*>(context)->font());
  for (int b = 0; b < 256; ++b) {
    const QString s = plat::qtui::qstr(std::string(1, static_cast<char>(b)));
    // A byte that stands for no character counts as the model's default.
    const bool none = s.size() != 1 || s[0].category() == QChar::Other_Control;
    widths[b] = none ? CMDWND_DEFAULT_WIDTH : fm.horizontalAdvance(s[0]);
  }
  *line_height = fm.height();
  return true;
}

void host_update(void* context, bool) { static_cast<CmdWndWidget*>(context)->sync(); }
void host_focus(void* context) { static_cast<CmdWndWidget*>(context)->setFocus(Qt::MouseFocusReason); }

unsigned modifiers_of(Qt::KeyboardModifiers mods) {
  return (mods & Qt::ControlModifier ? plat::KEYMOD_CTRL : 0u) | (mods & Qt::ShiftModifier ? plat::KEYMOD_SHIFT : 0u) |
         (mods & Qt::AltModifier ? plat::KEYMOD_ALT : 0u);
}

std::intptr_t send(CmdWndWidget* w, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  return cmdwnd_wnd_proc(w, message, wparam, lparam);
}

// The answer script's keys and texts as real key events of the widget.
void script_key(const plat::KeyChord& key) {
  if (!g_widget) return;
  Qt::KeyboardModifiers mods;
  if (key.ctrl) mods |= Qt::ControlModifier;
  if (key.shift) mods |= Qt::ShiftModifier;
  if (key.alt) mods |= Qt::AltModifier;
  const int qt_key = plat::qt_key_of_vk(key.vk);
  // Only Enter, Esc and Backspace carry text here; other keys have none and so reach the key-down
  // branch of keyPressEvent.
  const QString text = key.ctrl || key.alt                           ? QString()
                       : key.vk == static_cast<int>(plat::VK_RETURN) ? QStringLiteral("\r")
                       : key.vk == static_cast<int>(plat::VK_ESCAPE) ? QStringLiteral("\x1B")
                       : key.vk == static_cast<int>(plat::VK_BACK)   ? QStringLiteral("\b")
                                                                     : QString();
  QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
  QApplication::sendEvent(g_widget, &press);
}

void script_text(const std::string& text) {
  if (!g_widget) return;
  // Key 0 leaves keyPressEvent to judge the event by its text, so the whole string arrives at once
  // and goes on byte by byte as characters.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, plat::qtui::qstr(text));
  QApplication::sendEvent(g_widget, &press);
}

}  // namespace

CmdWndWidget::CmdWndWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("CmdWnd"));
  setProperty("winClass", QStringLiteral("CmdWnd"));
  setProperty("ctlId", CMDWND_CHILD_ID);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  resize(width(), 100);
  if (ui_record && ui_record->cmd_font_handle) {
    // The program's fonts are the backend's; its description gives the face and size.
    plat::LogFont lf{};
    if (plat::ui().font_description(ui_record->cmd_font_handle, lf)) {
      QFont f(plat::qtui::qstr(lf.face_name));
      // The sign is dropped, so heights -13 and 13 both give 13 pixels; 0 leaves the default size.
      if (lf.height) f.setPixelSize(lf.height < 0 ? -lf.height : lf.height);
      setFont(f);
    }
  }
  g_widget = this;
  CmdWndHost host;
  host.context = this;
  host.measure = &measure;
  host.update = &host_update;
  host.focus = &host_focus;
  cmdwnd_set_host(host);
  send(this, CMDWND_WM_CREATE, 0, 0);
  // actionTriggered comes from the user's handling of the bar, not from setValue, so sync() does
  // not set off a scroll.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { scroll_action(action); });
  sync();
}

CmdWndWidget::~CmdWndWidget() {
  // The model is told while the host still stands; after that the host is emptied so that no
  // callback reaches the destroyed widget.
  send(this, CMDWND_WM_NCDESTROY, 0, 0);
  cmdwnd_set_host({});
  if (g_widget == this) {
    g_widget = nullptr;
    cmdline_seams.cmdline_input = {};
  }
}

void CmdWndWidget::set_command_font(const QFont& font) {
  setFont(font);
  // The widths and line height came from the old font and must be measured anew.
  cmdwnd_measure(this, 1);
}

void CmdWndWidget::sync() {
  if (syncing_) return;
  syncing_ = true;
  const CmdWndView v = cmdwnd_view();
  QScrollBar* bar = verticalScrollBar();
  // Negative values from the model are raised to the least the bar is given: 0 for range and
  // position, 1 for the page.
  bar->setRange(0, std::max(v.newest, 0));
  bar->setPageStep(std::max(v.rows, 1));
  bar->setValue(std::max(v.current, 0));
  // The caret shows at once and its half-second count starts again, so it does not vanish just
  // after a change.
  caret_on_ = true;
  if (hasFocus()) blink_.start(500, this);
  viewport()->update();
  syncing_ = false;
}

// Turns a bar action into a scroll message, the code in the low 16 bits and the position above it.
// Qt sets the bar's value itself after this signal, so sync() is queued; run at once, its value
// would be overwritten by Qt's.
void CmdWndWidget::scroll_action(int action) {
  QScrollBar* bar = verticalScrollBar();
  unsigned code = plat::SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = plat::SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = plat::SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = plat::SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = plat::SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: code = plat::SB_THUMBTRACK; break;
    case QAbstractSlider::SliderToMinimum: code = plat::SB_THUMBPOSITION; break;
    case QAbstractSlider::SliderToMaximum: code = plat::SB_THUMBPOSITION; break;
    default: return;
  }
  // At this signal value() is still the old one, while sliderPosition() already holds the new
  // place.
  const int position = action == QAbstractSlider::SliderToMinimum   ? 0
                       : action == QAbstractSlider::SliderToMaximum ? bar->maximum()
                                                                     : bar->sliderPosition();
  send(this, plat::WM_VSCROLL, code | (static_cast<unsigned>(position) << 16), 0);
  // The model decides where the bar stands.
  QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

void CmdWndWidget::paintEvent(QPaintEvent*) {
  QWidget* port = viewport();
  plat::qtui::QtSurface surface(nullptr, port->width(), port->height());
  surface.set_font(font());
  cmdwnd_paint(surface, true);
  QPainter p(port);
  p.drawImage(0, 0, surface.image());
  if (caret_visible()) {
    const plat::UiRect r = cmdwnd_caret_rect();
    // Exclusive-or with white inverts the pixels below, so the caret shows on dark and light
    // alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::white);
  }
}

void CmdWndWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QSize s = viewport()->size();
  // Width in the low 16 bits, height above: 640 by 100 gives 640 + 100 * 65536 = 6554240.
  send(this, plat::WM_SIZE, 0, (s.width() & 0xFFFF) | ((s.height() & 0xFFFF) << 16));
}

void CmdWndWidget::keyPressEvent(QKeyEvent* event) {
  const unsigned mods = modifiers_of(event->modifiers());
  const int vk = plat::vk_of_qt_key(event->key());
  const bool plain = !(mods & (plat::KEYMOD_CTRL | plat::KEYMOD_ALT));
  // Enter, Esc and Backspace give their key and their control character.
  if (vk == static_cast<int>(plat::VK_RETURN) || vk == static_cast<int>(plat::VK_ESCAPE) ||
      vk == static_cast<int>(plat::VK_BACK)) {
    send(this, plat::WM_KEYDOWN, static_cast<std::uintptr_t>(vk), mods);
    const std::uintptr_t c = vk == static_cast<int>(plat::VK_RETURN) ? 13u : vk == static_cast<int>(plat::VK_ESCAPE) ? 27u : 8u;
    // With Ctrl or Alt held the key message goes alone.
    if (plain) send(this, plat::WM_CHAR, c, 0);
    event->accept();
    return;
  }
  const QString text = event->text();
  // Text is tried before the key code, so a letter arrives as a character without a key message.
  // Control characters such as Tab's fail the test and go on as keys.
  if (plain && !text.isEmpty() && text[0] >= QChar(' ')) {
    // The cast keeps bytes above 127 positive: 0xC0 is sent as 192, not as a huge sign-extended
    // value.
    for (const char c : plat::qtui::cp1251(text)) send(this, plat::WM_CHAR, static_cast<unsigned char>(c), 0);
    event->accept();
    return;
  }
  if (vk) {
    send(this, plat::WM_KEYDOWN, static_cast<std::uintptr_t>(vk), mods);
    event->accept();
    return;
  }
  // Keys with neither printable text nor a known code are left to Qt.
  QAbstractScrollArea::keyPressEvent(event);
}

void CmdWndWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  send(this, plat::WM_SETFOCUS, 0, 0);
  caret_on_ = true;
  blink_.start(500, this);
  viewport()->update();
}

void CmdWndWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  send(this, plat::WM_KILLFOCUS, 0, 0);
  // sync() restarts the blinking only while the widget has focus, so it ends here.
  blink_.stop();
  viewport()->update();
}

void CmdWndWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const std::intptr_t point = (at.x() & 0xFFFF) | ((at.y() & 0xFFFF) << 16);
  const std::uintptr_t shift = event->modifiers() & Qt::ShiftModifier ? std::uintptr_t{plat::KEYMOD_SHIFT} : 0;
  switch (event->button()) {
    case Qt::LeftButton: send(this, plat::WM_LBUTTONDOWN, shift, point); break;
    case Qt::MiddleButton: send(this, plat::WM_MBUTTONDOWN, shift, point); break;
    case Qt::RightButton: send(this, plat::WM_RBUTTONDOWN, shift, point); break;
    default: QAbstractScrollArea::mousePressEvent(event); return;
  }
  event->accept();
}

void CmdWndWidget::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caret_on_ = !caret_on_;
  viewport()->update();
}

// Tab is no way out of the command window.
bool CmdWndWidget::focusNextPrevChild(bool) { return false; }

QWidget* cmdwnd_widget_create(QWidget* parent) {
  auto* widget = new CmdWndWidget(parent);
  // The destructor empties cmdline_input again, so scripts stop reaching a widget that is gone.
  cmdline_seams.cmdline_input.key = &script_key;
  cmdline_seams.cmdline_input.text = &script_text;
  msg_seams.msg_window_add_line = &cmdline_message_line;
  cmdline_install();
  return widget;
}

}  // namespace uiqt
