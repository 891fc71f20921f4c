/*
 * Lets the user step a number with two arrows and keeps a buddy field showing it. A mouse press, a
 * timer repeat or an arrow key goes through step to OnDeltaPos, which asks the derived class for
 * the value of the next position, writes it to the buddy, calls the callback and then moves the
 * position. In the other direction SetValue turns a value into a position without calling the
 * callback. The derived classes supply the conversions and set range and precision before Attach,
 * because Attach already converts and clamps the first value with them.
 */
#include "ui/qt/spin_ctrls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text/numfmt.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_headless.h"
#include "ui/qt/cwnd_values.h"

namespace uiqt {

namespace {
constexpr int kRepeatFirstMs = 400, kRepeatMs = 80;
}

CZSpin::CZSpin(QWidget* parent) : QWidget(parent), repeat_(new QTimer(this)) {
  // A click on the arrows leaves the keyboard focus where it was, for instance in the buddy.
  setFocusPolicy(Qt::NoFocus);
  // The timer is started with the long delay and its first timeout switches it to the short one,
  // so a held arrow steps at once, again after 400 ms and then every 80 ms.
  QObject::connect(repeat_, &QTimer::timeout, this, [this] {
    repeat_->setInterval(kRepeatMs);
    if (pressed_) step(pressed_);
  });
}

CZSpin::~CZSpin() = default;

// With these defaults a plain CZSpin stays at the position nearest 0 and its buddy is emptied,
// since no value counts as shown.
int CZSpin::ValueToPos(double) { return 0; }
double CZSpin::PosToValue(int) { return 0.0; }
int CZSpin::IsValueShown(double) { return 0; }
double CZSpin::GetDefaultValue() { return 0.0; }

void CZSpin::Attach(QWidget* buddy, double value, int has_value, ChangeCallback callback) {
  m_pBuddy = buddy;
  m_pfnChanged = callback;
  if (buddy) {
    if (QWidget* parent = buddy->parentWidget()) {
      m_pParent = parent;
      const QVariant id = buddy->property("ctlId");
      m_nBuddyId = id.isValid() ? id.toInt() : 0;
    }
  }
  SetValue(value, has_value);
}

void CZSpin::SetValue(double value, int has_value) {
  const double v = has_value ? value : GetDefaultValue();
  // Only the low 16 bits of the position count, read as signed: 70000 becomes 4464 and 40000
  // becomes -25536, which SetPos then clamps. The buddy gets v itself, not the value of the
  // clamped position.
  SetPos(static_cast<std::int16_t>(static_cast<std::uint16_t>(ValueToPos(v))));
  UpdateLinkedValue(v, has_value);
}

void CZSpin::UpdateLinkedValue(double value, int has_value) {
  // An id of 0 counts as no id, so a buddy whose ctlId is 0 is not written.
  if (!m_pBuddy || !m_pParent || !m_nBuddyId) return;
  const double precision = m_dPrecision;
  if (has_value && IsValueShown(value))
    cwnd_make_calc(m_pBuddy, &precision, &value);
  else
    cwnd_make_calc(m_pBuddy, &precision, nullptr);
}

void CZSpin::OnDeltaPos(int delta) {
  // The position is not clamped yet: at the upper end of 0..100 a step up asks PosToValue for 101,
  // while SetPos below keeps 100.
  const double value = PosToValue(m_nPos + delta);
  UpdateLinkedValue(value, 1);
  if (m_pfnChanged) m_pfnChanged(value, 1);
  SetPos(m_nPos + delta);
}

void CZSpin::SetRange(int lower, int upper) {
  m_nLower = lower, m_nUpper = upper;
  SetPos(m_nPos);
}

void CZSpin::SetPos(int pos) {
  // The bounds may come in either order, but std::clamp has undefined behaviour unless the lower
  // one comes first.
  const int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
  m_nPos = std::clamp(pos, lo, hi);
  update();
}

QSize CZSpin::sizeHint() const { return {16, 24}; }

void CZSpin::step(int delta) {
  plat::call_guarded("spin", [&] { OnDeltaPos(delta); });
}

void CZSpin::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int half = height() / 2;
  // With an odd height the lower half gets the spare pixel: 25 gives 12 and 13.
  const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
  for (int i = 0; i < 2; ++i) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = halves[i];
    const bool down = pressed_ == (i == 0 ? 1 : -1);
    button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = halves[i].adjusted(2, 1, -2, -1).translated(down ? 1 : 0, down ? 1 : 0);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter,
                           this);
  }
}

void CZSpin::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  // The upper arrow counts up, as the up-down control's does.
  pressed_ = event->position().y() < height() / 2 ? 1 : -1;
  step(pressed_);
  repeat_->start(kRepeatFirstMs);
  update();
}

void CZSpin::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  pressed_ = 0;
  repeat_->stop();
  update();
}

void CZSpin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up) return step(1);
  if (event->key() == Qt::Key_Down) return step(-1);
  QWidget::keyPressEvent(event);
}

CScaleSpin::CScaleSpin(QWidget* parent) : CZSpin(parent) {
  m_dPrecision = 0.0001;
  m_nRange = 4;
}

void CScaleSpin::SetDigits(QWidget* buddy, int d, double value, int has_value, ChangeCallback callback) {
  m_nRange = d;
  m_dPrecision = 1.0 / std::pow(10.0, d);
  // For d = 4 the positions run from -73 to 72, one more below zero than above.
  CZSpin::SetRange(-(18 * d + 1), 18 * d);
  Attach(buddy, value, has_value, callback);
}

CShiftSpin::CShiftSpin(QWidget* parent) : CZSpin(parent) {
  m_dPrecision = 0.0001;
  m_nRange = 4;
}

void CShiftSpin::SetDigits(QWidget* buddy, int d, double value, int has_value, ChangeCallback callback) {
  m_nRange = d;
  m_dPrecision = 0.0;
  // For d = 4 the positions run from -37 to 37.
  CZSpin::SetRange(-(9 * d + 1), 9 * d + 1);
  Attach(buddy, value, has_value, callback);
}

CILineSpin::CILineSpin(QWidget* parent) : CZSpin(parent) {}

void CILineSpin::SetRange(QWidget* buddy, int lower, int upper, double value, double default_value, int has_value,
                          ChangeCallback callback) {
  m_dPrecision = 0.0;
  m_nRange = lower;
  m_nUpperPos = upper;
  m_dDefault = default_value;
  // Qualified because the SetRange of this class hides the two-argument one of the base.
  CZSpin::SetRange(lower, upper);
  Attach(buddy, value, has_value, callback);
}

CLineSpin::CLineSpin(QWidget* parent) : CZSpin(parent) {}

void CLineSpin::SetRangeStep(QWidget* buddy, double minimum, double maximum, double step, double value,
                             double default_value, int has_value, ChangeCallback callback) {
  m_dPrecision = 0.0;
  // A refused step also leaves m_dDefault and m_nRange as they were, so Attach works with the
  // earlier default.
  if (spin_line_set(line_, minimum, maximum, step)) {
    m_nRange = line_.lower;
    m_dDefault = default_value;
    CZSpin::SetRange(line_.lower, line_.upper);
  } else {
    plat::headless_ui().journal(
        plat::c_format("CLineSpin::SetRangeStep: step %g for %g..%g refused, range kept", step, minimum, maximum));
  }
  Attach(buddy, value, has_value, callback);
}

}  // namespace uiqt
