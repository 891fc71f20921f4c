// The rules of the masked edit: what a typed character does to the text (a
// character that acts as Tab, the allowed characters, one sign only, the sign
// kept in front, a move to the next control at a length, a check by the
// dialog's validator) and the check when the edit is left. Toolkit-free; the
// widget (ui/qt/masked_edit.h) applies the outcome. Texts are Windows-1251.
#pragma once

#include <optional>
#include <string>

// The dialog's check of a masked edit's text: the error text, empty when the
// text is valid. It may change the text (the edit then shows it changed).
class CMaskValidator {
 public:
  virtual ~CMaskValidator() = default;
  virtual std::string Check(std::string& text) = 0;
};

struct MASK_RULES {
  int m_chTab = '.';                        // typed, it moves on instead of being entered
  int m_nMaxLen = -1;                       // -1: no length that moves on
  std::optional<std::string> m_pszAllowed;  // none: every character
  bool m_bOneSign = false;
  bool m_bSignFirst = false;
  bool m_bCheckChars = false;
  bool m_bKeepFocus = false;
  std::string m_strDefault;
  CMaskValidator* m_pValidator = nullptr;  // not owned; null: no checks
};

// The edit's text and selection (caret = an empty selection), in characters.
struct MASK_EDIT_STATE {
  std::string text;
  int sel_start = 0, sel_end = 0;
};

enum class MaskMessage { keep, show, hide };

struct MASK_CHAR_RESULT {
  bool move_on = false;  // a Tab key press is to follow
  bool beep = false;     // the character was refused
  MaskMessage message = MaskMessage::keep;
  std::string message_text;
};

// One typed character (8 is backspace; other characters below 32 change no
// text). The state is left as the edit is to show it.
MASK_CHAR_RESULT masked_edit_char(const MASK_RULES& rules, MASK_EDIT_STATE& state, int c);
// The number of '+' and '-' in a text.
int masked_count_signs(const std::string& text);
// The last sign of the text moved to its front, the others removed; a text
// without a sign is left.
std::string masked_sign_first(const std::string& text);

struct MASK_LEAVE_RESULT {
  bool checked = false;  // the validator ran (text may have changed)
  std::string error;
  bool refocus = false;  // with keep-focus and an error: the focus comes back, the text selected
};
// Leaving the edit: no check when the focus goes to Cancel or there is no validator.
MASK_LEAVE_RESULT masked_edit_leave(const MASK_RULES& rules, std::string& text, bool to_cancel);
