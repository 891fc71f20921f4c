/*
 * Decides what a typed character does to a masked edit's text and selection, and whether its text
 * is checked on leaving. A character passes the Tab character, the allowed set, the one-sign rule
 * and the validator in that order before it is applied; the sign and length rules then look at the
 * outcome. Nothing is kept between calls: the caller holds the state and acts on the returned
 * result.
 */
#include "ui/dialogs/masked_edit.h"

#include <algorithm>

namespace {

bool is_sign(char c) { return c == '+' || c == '-'; }
bool printable(int c) { return c >= 32 && c != 127; }

// The text after the edit's own handling of c: inserted over the selection,
// backspace deleting it (or the character before the caret).
void apply_char(MASK_EDIT_STATE& s, int c) {
  const int len = static_cast<int>(s.text.size());
  // The selection may come reversed or reach past the text; ordering and clamping keep erase and
  // replace in range.
  int a = std::clamp(std::min(s.sel_start, s.sel_end), 0, len), b = std::clamp(std::max(s.sel_start, s.sel_end), 0, len);
  if (c == 8) {
    if (a == b && a > 0) --a;
    s.text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    s.sel_start = s.sel_end = a;
    return;
  }
  if (!printable(c)) return;
  s.text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), 1, static_cast<char>(c));
  s.sel_start = s.sel_end = a + 1;
}

}  // namespace

int masked_count_signs(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), is_sign));
}

std::string masked_sign_first(const std::string& text) {
  if (masked_count_signs(text) == 0) return text;
  // The blank is a slot for the sign, and each later sign overwrites it: "1-2+3" gives "+123".
  std::string out = " ";
  for (char c : text) {
    if (is_sign(c)) out[0] = c;
    else out += c;
  }
  return out;
}

MASK_CHAR_RESULT masked_edit_char(const MASK_RULES& rules, MASK_EDIT_STATE& state, int c) {
  MASK_CHAR_RESULT r;
  if (c == rules.m_chTab) {
    r.move_on = true;
    return r;
  }
  if (rules.m_pszAllowed && (c < 1 || c > 255 || rules.m_pszAllowed->find(static_cast<char>(c)) == std::string::npos)) {
    // Backspace missing from the set still edits, but returns before the validator, sign and
    // length rules.
    if (printable(c)) r.beep = true;
    else apply_char(state, c);
    return r;
  }
  if (is_sign(static_cast<char>(c)) && rules.m_bOneSign && masked_count_signs(state.text) > 0) {
    const int len = static_cast<int>(state.text.size());
    const int a = std::min(state.sel_start, state.sel_end), b = std::max(state.sel_start, state.sel_end);
    // A second sign gets in only when the selection covers the whole text, as the old sign then
    // goes with it.
    if (!(a == 0 && b >= len)) {
      r.beep = true;
      return r;
    }
  }
  if (!rules.m_bCheckChars || !rules.m_pValidator) {
    apply_char(state, c);
  } else if (printable(c)) {
    // The text as it will be with c at the caret, or over the selection.
    MASK_EDIT_STATE next = state;
    // Tried on a copy, so a refused character leaves text and selection as they were.
    apply_char(next, c);
    const std::string error = rules.m_pValidator->Check(next.text);
    if (!error.empty()) {
      r.beep = true;
      r.message = MaskMessage::show;
      r.message_text = error;
    } else {
      r.message = MaskMessage::hide;
      apply_char(state, c);
    }
  } else {
    r.message = MaskMessage::hide;
    apply_char(state, c);
  }
  if (rules.m_bSignFirst && masked_count_signs(state.text) > 0) {
    state.text = masked_sign_first(state.text);
    state.sel_start = state.sel_end = static_cast<int>(state.text.size());
  }
  if (rules.m_nMaxLen != -1 && static_cast<int>(state.text.size()) >= rules.m_nMaxLen) r.move_on = true;
  return r;
}

MASK_LEAVE_RESULT masked_edit_leave(const MASK_RULES& rules, std::string& text, bool to_cancel) {
  MASK_LEAVE_RESULT r;
  if (to_cancel || !rules.m_pValidator) return r;
  r.checked = true;
  r.error = rules.m_pValidator->Check(text);
  r.refocus = !r.error.empty() && rules.m_bKeepFocus;
  return r;
}
