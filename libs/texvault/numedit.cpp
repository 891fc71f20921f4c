/*
 * Keeps the text of an edit a number within a range. One private check classifies a text, and the
 * public checks, GetValue and OnChar rest on it. The value is not stored: the edit's text is the
 * only copy, which GetValue parses and SetValue rewrites.
 */
#include "libs/texvault/numedit.h"

#include <algorithm>
#include <cctype>

#include "libs/texvault/texts.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace texvault {

namespace {

// The number at the start of a text with nothing but blanks after it, as
// reading "%f%s" finds exactly one item; false otherwise.
bool read_number(const std::string& text, float& out) {
  // An end pointer still at the start means no number was read. "12 " passes and "12a" does not.
  char* end = nullptr;
  const double v = plat::c_strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  if (!std::all_of(static_cast<const char*>(end), text.c_str() + text.size(),
                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
    return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

void CNumEdit::GetRange(float& minimum, float& maximum) const {
  minimum = minimum_;
  maximum = maximum_;
}

void CNumEdit::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

int CNumEdit::check(const std::string& text, int lone_point) const {
  if (text.size() == 1) {
    // A sign alone may be the start of "-5", so it gets its own result, which OnChar lets stand.
    if (text[0] == '+' || text[0] == '-') return NUM_INCOMPLETE;
    if (text[0] == '.') return lone_point;
  }
  float v = 0;
  if (!read_number(text, v)) return NUM_NOT_A_NUMBER;
  // The lower bound is tested negated so that a NaN, which fails every comparison, also counts as
  // out of range.
  if (v > maximum_ || !(v >= minimum_)) return NUM_OUT_OF_RANGE;
  return NUM_VALID;
}

int CNumEdit::CheckText(const std::string& text) const { return check(text, NUM_NOT_A_NUMBER); }

int CNumEdit::Check() {
  const int result = check(edit_.text(), NUM_VALID);
  if (verbose_ && (result == NUM_OUT_OF_RANGE || result == NUM_NOT_A_NUMBER))
    show_message(text(result == NUM_OUT_OF_RANGE ? TXT_OUT_OF_RANGE : TXT_NOT_A_NUMBER), plat::MB_ICONERROR);
  return result;
}

bool CNumEdit::SetValue(float value) {
  if (value > maximum_ || !(value >= minimum_)) return false;
  edit_.set_text(plat::c_format(GetFormat(value), static_cast<double>(value)));
  return true;
}

float CNumEdit::GetValue() {
  const std::string t = edit_.text();
  float v = 0;
  if (check(t, NUM_VALID) != NUM_VALID || !read_number(t, v)) return minimum_;
  return v;
}

const char* CNumEdit::GetFormat(float) const { return "%.3f"; }

bool CNumEdit::Increment(int steps) {
  // The sum is made in double and clamped before narrowing: with range 0 to 1 and step 0.25, one
  // step from 0.9 gives 1.15, cut to 1.
  const double v = static_cast<double>(GetValue()) + static_cast<double>(steps) * static_cast<double>(step_);
  return SetValue(static_cast<float>(std::clamp(v, static_cast<double>(minimum_), static_cast<double>(maximum_))));
}

void CNumEdit::OnChar(char c) {
  if (c == ' ') return;
  // Read before the character goes in, since the text is the only store of the value to restore.
  const float before = GetValue();
  edit_.insert_typed(c);
  const int result = check(edit_.text(), NUM_VALID);
  if (result == NUM_OUT_OF_RANGE || result == NUM_NOT_A_NUMBER) {
    SetValue(before);
    edit_.select_all();
    edit_.drop_pending_chars();
  }
}

}  // namespace texvault
