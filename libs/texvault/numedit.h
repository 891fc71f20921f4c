// The editor's field for one floating-point value: a range, a step, three
// decimals, and typed characters that would leave the text out of range or
// not a number taken back. It watches an edit through EditAccess, which the
// dialog's edit control provides.
#pragma once

#include <string>

namespace texvault {

// What the numeric edit needs of the edit it watches.
class EditAccess {
 public:
  virtual std::string text() = 0;
  virtual void set_text(const std::string& text) = 0;
  // A typed character put in at the caret, over the selection, as the edit itself would.
  virtual void insert_typed(char c) = 0;
  // The whole text selected and the caret scrolled into view.
  virtual void select_all() = 0;
  // Characters typed ahead for this edit and not yet delivered are dropped.
  virtual void drop_pending_chars() = 0;

 protected:
  ~EditAccess() = default;
};

// Check results.
enum : int { NUM_VALID = 0, NUM_OUT_OF_RANGE = 1, NUM_NOT_A_NUMBER = 2, NUM_INCOMPLETE = 3 };

class CNumEdit {
 public:
  explicit CNumEdit(EditAccess& edit) : edit_(edit) {}
  CNumEdit(const CNumEdit&) = delete;
  CNumEdit& operator=(const CNumEdit&) = delete;
  virtual ~CNumEdit() = default;

  // value + steps x step, cut into the range, through SetValue.
  virtual bool Increment(int steps);
  virtual float GetStep() const { return step_; }
  virtual void SetStep(float step) { step_ = step; }
  virtual void GetRange(float& minimum, float& maximum) const;
  virtual void SetRange(float minimum, float maximum);
  virtual bool GetVerbose() const { return verbose_; }
  virtual void SetVerbose(bool verbose) { verbose_ = verbose; }
  // The check of a text (a lone "." is not a number here).
  virtual int CheckText(const std::string& text) const;
  // The check of the edit's own text (a lone "." passes), said in a box when verbose.
  virtual int Check();
  // False (text unchanged) outside the range; else the text shows the value.
  virtual bool SetValue(float value);
  // The text's value when it checks valid, else the minimum.
  virtual float GetValue();
  virtual const char* GetFormat(float value) const;

  // A character typed into the edit. It reaches the edit only through
  // insert_typed here: a space never, others to be taken back when they spoil the text.
  void OnChar(char c);

 private:
  int check(const std::string& text, int lone_point) const;

  EditAccess& edit_;
  bool verbose_ = false;
  float step_ = 1;
  float minimum_ = -3.4028235e38f;
  float maximum_ = 3.4028235e38f;
};

}  // namespace texvault
