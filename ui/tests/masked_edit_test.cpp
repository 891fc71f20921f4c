// The masked edit's rules and the placement of the kit's tip windows.
#include "ui/dialogs/masked_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialogs/tip_place.h"

namespace {

// Accepts texts of digits only, and remembers what it was given.
class DigitsOnly final : public CMaskValidator {
 public:
  // The text is recorded before the verdict, so seen also holds texts that are refused. An empty
  // return accepts, and an empty text passes because it contains no character outside the digits.
  std::string Check(std::string& text) override {
    seen.push_back(text);
    return text.find_first_not_of("0123456789") == std::string::npos ? "" : "digits only";
  }
  std::vector<std::string> seen;
};

// The caret goes behind the last character with nothing selected: "12" gives a selection from 2 to
// 2.
MASK_EDIT_STATE at_end(const std::string& text) {
  const int n = static_cast<int>(text.size());
  return {text, n, n};
}

TEST(MaskedEdit, TabCharacterAllowedCharactersAndLength) {
  MASK_RULES rules;
  MASK_EDIT_STATE s = at_end("12");
  // With untouched rules a '.' asks to move on to the next field instead of being entered.
  MASK_CHAR_RESULT r = masked_edit_char(rules, s, '.');
  EXPECT_TRUE(r.move_on);
  EXPECT_EQ(s.text, "12");  // nothing entered

  rules.m_pszAllowed = "0123456789";
  r = masked_edit_char(rules, s, 'a');
  EXPECT_TRUE(r.beep);
  EXPECT_EQ(s.text, "12");
  // Code 8 is not among the allowed digits, yet it gets through and deletes the '2' before the
  // caret.
  r = masked_edit_char(rules, s, 8);  // backspace still works
  EXPECT_FALSE(r.beep);
  EXPECT_EQ(s.text, "1");

  // The move comes with the character that fills the field: '3' makes three of four characters,
  // '4' makes four and is still entered.
  rules.m_nMaxLen = 4;
  s = at_end("12");
  EXPECT_FALSE(masked_edit_char(rules, s, '3').move_on);
  EXPECT_TRUE(masked_edit_char(rules, s, '4').move_on);
  EXPECT_EQ(s.text, "1234");
}

TEST(MaskedEdit, SignRules) {
  MASK_RULES one;
  one.m_bOneSign = true;
  MASK_EDIT_STATE s = at_end("-5");
  EXPECT_TRUE(masked_edit_char(one, s, '-').beep);
  EXPECT_EQ(s.text, "-5");
  // sel_end is still 2, so the selection covers all of "-5" and the old sign goes with it. The
  // result has one sign, which the rule permits.
  s.sel_start = 0;  // the whole text selected: the sign replaces it
  EXPECT_FALSE(masked_edit_char(one, s, '-').beep);
  EXPECT_EQ(s.text, "-");

  MASK_RULES first;
  first.m_bSignFirst = true;
  s = at_end("12");
  // The sign is typed at caret 2 but lands in front, so the caret moves on to 3 to stay behind the
  // '2'.
  masked_edit_char(first, s, '-');
  EXPECT_EQ(s.text, "-12");
  EXPECT_EQ(s.sel_start, 3);
  masked_edit_char(first, s, '+');
  EXPECT_EQ(s.text, "+12");
  EXPECT_EQ(masked_count_signs("+1-2+"), 3);
  // All signs are taken out and the last one is put in front, which is also why '+' typed into
  // "-12" gives "+12".
  EXPECT_EQ(masked_sign_first("1-2+3"), "+123");
  EXPECT_EQ(masked_sign_first("123"), "123");
}

TEST(MaskedEdit, TheValidatorSeesTheTextAsItWillBe) {
  DigitsOnly digits;
  MASK_RULES rules;
  rules.m_bCheckChars = true;
  rules.m_pValidator = &digits;
  MASK_EDIT_STATE s{"1289", 2, 2};  // the caret in the middle
  MASK_CHAR_RESULT r = masked_edit_char(rules, s, '5');
  EXPECT_EQ(digits.seen.back(), "12589");
  EXPECT_EQ(r.message, MaskMessage::hide);
  EXPECT_EQ(s.text, "12589");
  // The selection from 1 to 3 covers "28", so the validator gets "1" + "0" + "9".
  s = {"1289", 1, 3};  // over the selection
  masked_edit_char(rules, s, '0');
  EXPECT_EQ(digits.seen.back(), "109");
  r = masked_edit_char(rules, s, 'x');
  EXPECT_TRUE(r.beep);
  EXPECT_EQ(r.message, MaskMessage::show);
  EXPECT_EQ(r.message_text, "digits only");
  EXPECT_EQ(s.text, "109");
  const std::size_t checks = digits.seen.size();
  EXPECT_EQ(masked_edit_char(rules, s, 8).message, MaskMessage::hide);  // not printable: no check
  EXPECT_EQ(digits.seen.size(), checks);
}

TEST(MaskedEdit, LeavingChecksUnlessForCancel) {
  DigitsOnly digits;
  MASK_RULES rules;
  std::string text = "1a";
  EXPECT_FALSE(masked_edit_leave(rules, text, false).checked);  // no validator
  rules.m_pValidator = &digits;
  // Leaving for a cancel must not call the validator at all, hence the empty record below.
  EXPECT_FALSE(masked_edit_leave(rules, text, true).checked);
  EXPECT_TRUE(digits.seen.empty());
  MASK_LEAVE_RESULT r = masked_edit_leave(rules, text, false);
  EXPECT_EQ(r.error, "digits only");
  EXPECT_FALSE(r.refocus);
  // The focus is taken back only when the text fails and m_bKeepFocus is set; "12" passes and lets
  // it go.
  rules.m_bKeepFocus = true;
  EXPECT_TRUE(masked_edit_leave(rules, text, false).refocus);
  text = "12";
  EXPECT_FALSE(masked_edit_leave(rules, text, false).refocus);
}

TEST(TipPlace, RectanglesBesideTheEdit) {
  const plat::UiRect edit{100, 50, 180, 70};
  TIP_PLACE above = tip_place_edit_tip(edit, 40, 16, 0, 2, 2);
  EXPECT_EQ(above.text.bottom, 48);    // 2 pixels above
  EXPECT_EQ(above.window.bottom, 47);  // 3 pixels above
  // The window's left edge is 100 - 3, the same 3 pixels it keeps above the edit.
  EXPECT_EQ(above.window.left, 97);
  TIP_PLACE right = tip_place_edit_tip(edit, 40, 16, 3, 2, 2);
  EXPECT_EQ(right.text.left, 184);  // 4 pixels right
  EXPECT_EQ(right.window.left, 181);  // 1 pixel right
  EXPECT_EQ(tip_place_edit_tip(edit, 40, 16, 2, 2, 2).text.top, 72);
  EXPECT_EQ(tip_place_edit_tip(edit, 40, 16, 1, 2, 2).text.right, 98);
  EXPECT_EQ(tip_place_edit_tip(edit, 40, 16, 7, 2, 2).text.bottom, 48);  // unknown: above

  // The side codes differ from those of the edit tip: here 1 is below, 2 left and 8 right. The gap
  // on the right is 2 pixels, not 4.
  EXPECT_EQ(tip_place_mask_info(edit, 40, 16, 1, 2, 2).text.top, 72);
  EXPECT_EQ(tip_place_mask_info(edit, 40, 16, 8, 2, 2).text.left, 182);
  EXPECT_EQ(tip_place_mask_info(edit, 40, 16, 2, 2, 2).text.right, 98);
  EXPECT_EQ(tip_place_mask_info(edit, 40, 16, 0, 2, 2).text.bottom, 48);
}

TEST(TipPlace, ListItemsGetATipWhenTheirTextDoesNotFit) {
  EXPECT_TRUE(list_tip_wanted(1, false, 97, 100));   // 3 pixels narrower
  EXPECT_FALSE(list_tip_wanted(1, false, 95, 100));  // 5 pixels narrower
  EXPECT_FALSE(list_tip_wanted(0, false, 500, 100));
  // Mode 2 disregards the width: 10 of 100 pixels still gets a tip, unless the flag is set.
  EXPECT_TRUE(list_tip_wanted(2, false, 10, 100));
  EXPECT_FALSE(list_tip_wanted(2, true, 10, 100));
}

}  // namespace
