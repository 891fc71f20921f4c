// The spin controls of the class-library dialogs: an up-down control tied to
// a number field (its buddy) and a change callback. The arrows move the spin
// position; the variant turns the position into a value (ui/values/spin_calc.h),
// writes it into the buddy rounded to the spin's precision and calls the
// callback. Dialogs reposition the spin with SetValue when their value changes.
//
// Positions are 16-bit (the low word of ValueToPos); the control keeps its
// position within its range. Without a buddy, or a buddy with no parent or
// ctlId, nothing is written; a null callback is skipped.
#pragma once

#include <QWidget>

#include "ui/values/spin_calc.h"

class QTimer;

namespace uiqt {

class CZSpin : public QWidget {
 public:
  using ChangeCallback = void (*)(double value, int has_value);

  explicit CZSpin(QWidget* parent = nullptr);
  ~CZSpin() override;

  virtual int ValueToPos(double value);
  virtual double PosToValue(int pos);
  virtual int IsValueShown(double value);
  virtual double GetDefaultValue();

  // Ties the spin to its buddy (null: none) and callback and positions it on
  // value, or on the default value when has_value is 0.
  void Attach(QWidget* buddy, double value, int has_value, ChangeCallback callback);
  // Positions an attached spin and rewrites its buddy.
  void SetValue(double value, int has_value);
  // The value into the buddy when has_value and shown, else the buddy emptied.
  void UpdateLinkedValue(double value, int has_value);
  // One arrow step (+1 up, -1 down) as the arrows make it: the value of the
  // new position goes to the buddy and the callback, then the position moves
  // within the range.
  void OnDeltaPos(int delta);

  // The up-down control itself.
  void SetRange(int lower, int upper);
  void SetPos(int pos);
  int GetPos() const { return m_nPos; }
  int GetRangeLower() const { return m_nLower; }
  int GetRangeUpper() const { return m_nUpper; }

  QWidget* m_pBuddy = nullptr;
  double m_dPrecision = 0.0;
  int m_nBuddyId = 0;
  QWidget* m_pParent = nullptr;
  ChangeCallback m_pfnChanged = nullptr;
  int m_nRange = 0;  // decades of the scale and shift spins, the lowest position of the line ones

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void step(int delta);  // OnDeltaPos guarded: a Qt handler lets no exception out

  int m_nLower = 0, m_nUpper = 100, m_nPos = 0;
  int pressed_ = 0;  // +1 the upper arrow held, -1 the lower
  QTimer* repeat_;
};

class CScaleSpin : public CZSpin {
 public:
  explicit CScaleSpin(QWidget* parent = nullptr);
  int ValueToPos(double value) override { return spin_scale_value_to_pos(value, m_nRange); }
  double PosToValue(int pos) override { return spin_scale_pos_to_value(pos, m_nRange); }
  int IsValueShown(double value) override { return spin_scale_value_shown(value, m_dPrecision) ? 1 : 0; }
  double GetDefaultValue() override { return 1.0; }
  // d decades either side of 1.0, precision 10^-d.
  void SetDigits(QWidget* buddy, int d, double value, int has_value, ChangeCallback callback);
};

class CShiftSpin : public CZSpin {
 public:
  explicit CShiftSpin(QWidget* parent = nullptr);
  int ValueToPos(double value) override { return spin_shift_value_to_pos(value, m_nRange); }
  double PosToValue(int pos) override { return spin_shift_pos_to_value(pos, m_nRange); }
  int IsValueShown(double) override { return 1; }
  void SetDigits(QWidget* buddy, int d, double value, int has_value, ChangeCallback callback);
};

class CILineSpin : public CZSpin {
 public:
  explicit CILineSpin(QWidget* parent = nullptr);
  int ValueToPos(double value) override { return spin_iline_value_to_pos(m_nRange, m_nUpperPos, value); }
  double PosToValue(int pos) override { return spin_iline_pos_to_value(m_nRange, m_nUpperPos, pos); }
  int IsValueShown(double) override { return 1; }
  double GetDefaultValue() override { return m_dDefault; }
  void SetRange(QWidget* buddy, int lower, int upper, double value, double default_value, int has_value,
                ChangeCallback callback);

  int m_nUpperPos = 100;
  double m_dDefault = 0.0;
};

class CLineSpin : public CZSpin {
 public:
  explicit CLineSpin(QWidget* parent = nullptr);
  int ValueToPos(double value) override { return spin_line_value_to_pos(line_, value); }
  double PosToValue(int pos) override { return spin_line_pos_to_value(line_, pos); }
  int IsValueShown(double) override { return 1; }
  double GetDefaultValue() override { return m_dDefault; }
  // A step of 0 or one that is no number is refused (journalled): the range
  // stays, and the spin is attached on it all the same.
  void SetRangeStep(QWidget* buddy, double minimum, double maximum, double step, double value,
                    double default_value, int has_value, ChangeCallback callback);
  const SPIN_LINE& line() const { return line_; }

  double m_dDefault = 0.0;

 private:
  SPIN_LINE line_;
};

}  // namespace uiqt
