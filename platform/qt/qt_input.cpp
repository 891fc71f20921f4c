/*
 * Holds back mouse and key events while a long drawing polls for them, so the drawing can notice a
 * click or a break without anything acting on it midway. Each query first pumps the event loop
 * with an application-wide filter in place; the filter clones what arrives into held_ and swallows
 * the original. The queries then scan that list, and the two taking ones remove key presses from
 * it. Posting the rest again is a separate step, run by release or by the first input event that
 * arrives outside a poll.
 */
#include "platform/qt/qt_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_keys.h"

namespace plat::qtui {
namespace {

bool is_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

DrawInputHold::DrawInputHold() = default;

DrawInputHold::~DrawInputHold() {
  if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void DrawInputHold::poll() {
  // The filter goes in at the first poll that finds an application object; until then there is
  // nothing to attach to.
  if (!installed_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
  }
  // Polls nest (a resize inside one redraws and polls again): the outer one keeps holding.
  const bool outer = polling_;
  polling_ = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  polling_ = outer;
}

bool DrawInputHold::peek(InputKind kind) {
  poll();
  return std::any_of(held_.begin(), held_.end(), [kind](const Held& h) { return h.known && h.kind == kind; });
}

bool DrawInputHold::pending(unsigned mask) {
  poll();
  return std::any_of(held_.begin(), held_.end(),
                     [mask](const Held& h) { return h.known && (input_kind_mask(h.kind) & mask); });
}

bool DrawInputHold::take_break_keys() {
  poll();
  bool ctrl = false;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const Held& h = held_[i];
    if (h.event->type() != QEvent::KeyPress) continue;
    if (h.key == Qt::Key_C && (ctrl || h.ctrl)) {
      // The key presses up to it are taken; everything else stays held.
      std::vector<Held> kept;
      for (std::size_t j = 0; j < held_.size(); ++j)
        if (j > i || held_[j].event->type() != QEvent::KeyPress) kept.push_back(std::move(held_[j]));
      held_ = std::move(kept);
      return true;
    }
    // Other events between Ctrl and C are skipped without resetting this, so held Ctrl, mouse
    // move, C counts as a break; Ctrl, X, C does not unless the C itself carries the Ctrl
    // modifier.
    ctrl = h.key == Qt::Key_Control;
  }
  return false;
}

bool DrawInputHold::take_key(int* vk, bool* ctrl) {
  poll();
  const auto it = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.event->type() == QEvent::KeyPress; });
  if (it == held_.end()) return false;
  if (vk) *vk = vk_from_qt_key(it->key);
  if (ctrl) *ctrl = it->ctrl;
  held_.erase(it);
  return true;
}

void DrawInputHold::release() {
  // The list is emptied before posting, so when these events come back through the filter outside
  // a poll, held_ is empty and they pass.
  std::vector<Held> held = std::move(held_);
  held_.clear();
  // A receiver destroyed meanwhile reads as null and its event is freed here; otherwise postEvent
  // takes ownership of the clone.
  for (Held& h : held)
    if (h.receiver) QCoreApplication::postEvent(h.receiver, h.event.release());
}

bool DrawInputHold::eventFilter(QObject* watched, QEvent* event) {
  if (!is_input(event->type())) return false;
  if (!polling_) {
    if (held_.empty()) return false;
    // Events flow again outside a poll: what was held goes first.
    held_.push_back({watched, std::unique_ptr<QEvent>(event->clone()), false, InputKind::MouseMove, 0, false});
    release();
    return true;
  }
  Held h{watched, std::unique_ptr<QEvent>(event->clone()), false, InputKind::MouseMove, 0, false};
  switch (event->type()) {
    case QEvent::MouseMove: h.known = true, h.kind = InputKind::MouseMove; break;
    case QEvent::Wheel: h.known = true, h.kind = InputKind::Wheel; break;
    case QEvent::MouseButtonPress: {
      const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
      h.known = b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
      // Other buttons end up as MiddleDown here, but known is false for them, so no query reports
      // it.
      h.kind = b == Qt::LeftButton ? InputKind::LeftDown : b == Qt::RightButton ? InputKind::RightDown : InputKind::MiddleDown;
      break;
    }
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(event);
      h.known = true;
      h.kind = (k->modifiers() & Qt::AltModifier) || k->key() == Qt::Key_Alt ? InputKind::SysKeyDown : InputKind::KeyDown;
      h.key = k->key();
      h.ctrl = (k->modifiers() & Qt::ControlModifier) != 0;
      break;
    }
    default: break;
  }
  held_.push_back(std::move(h));
  return true;
}

bool QtBackend::input_pending(unsigned mask) { return input_hold_->pending(mask); }
bool QtBackend::input_peek(InputKind kind) { return input_hold_->peek(kind); }
bool QtBackend::input_break_keys() { return input_hold_->take_break_keys(); }
bool QtBackend::input_take_key(int* vk, bool* ctrl) { return input_hold_->take_key(vk, ctrl); }
void QtBackend::input_release() { input_hold_->release(); }

}  // namespace plat::qtui
