// The numeric edit over a small edit of its own: checks, values, formatting
// and the typed characters it keeps or takes back.
#include "libs/texvault/numedit.h"

#include <gtest/gtest.h>

#include "libs/texvault/texts.h"
#include "testing/headless_boxes.h"

namespace {

using namespace texvault;

// An edit with a caret and a selection, and characters typed ahead.
class SmallEdit final : public EditAccess {
 public:
  std::string text() override { return text_; }
  void set_text(const std::string& t) override {
    text_ = t;
    // Puts the caret behind the new text with nothing selected.
    start_ = end_ = t.size();
  }
  void insert_typed(char c) override {
    // A typed character replaces the selection, or goes in at the caret when start_ and end_ are
    // equal.
    text_.replace(start_, end_ - start_, 1, c);
    start_ = end_ = start_ + 1;
  }
  void select_all() override {
    start_ = 0;
    end_ = text_.size();
  }
  void drop_pending_chars() override { pending.clear(); }
  // Also true for an empty text, which is why the typing test checks for that separately.
  bool all_selected() const { return start_ == 0 && end_ == text_.size(); }

  // Types the characters in turn, the ones typed ahead waiting behind each.
  void type(CNumEdit& e, const std::string& chars) {
    pending = chars;
    while (!pending.empty()) {
      const char c = pending.front();
      // Taken out before OnChar runs, so that if the edit drops the pending characters, only those
      // behind this one are lost and the loop ends.
      pending.erase(0, 1);
      e.OnChar(c);
    }
  }
  std::string pending;

 private:
  std::string text_;
  std::size_t start_ = 0, end_ = 0;
};

TEST(NumEdit, ChecksTextsAgainstTheRange) {
  SmallEdit edit;
  CNumEdit e(edit);
  e.SetRange(0, 1);
  struct Case {
    const char* text;
    int result;
  };
  // "nan" reads as a number but lies in no range, while a lone sign is incomplete because digits
  // may still follow.
  const Case cases[] = {{"0.5", NUM_VALID}, {"1", NUM_VALID}, {"0", NUM_VALID},        {"1.", NUM_VALID},
                        {" .25 ", NUM_VALID}, {"1.5", NUM_OUT_OF_RANGE}, {"-0.1", NUM_OUT_OF_RANGE},
                        {"nan", NUM_OUT_OF_RANGE}, {"0.5abc", NUM_NOT_A_NUMBER}, {"", NUM_NOT_A_NUMBER},
                        {"abc", NUM_NOT_A_NUMBER}, {".", NUM_NOT_A_NUMBER}, {"-", NUM_INCOMPLETE},
                        {"+", NUM_INCOMPLETE}};
  for (const Case& c : cases) EXPECT_EQ(e.CheckText(c.text), c.result) << c.text;
  edit.set_text(".");
  EXPECT_EQ(e.Check(), NUM_VALID);  // the edit's own lone point passes
  EXPECT_EQ(e.GetValue(), 0.0f);    // and reads as the minimum
}

TEST(NumEdit, TypingKeepsWhatChecksAndTakesBackTheRest) {
  struct Case {
    float start;  // below 0: an empty edit
    const char* typed;
    const char* text;
    bool selected;
  };
  // In "1.57" the 5 makes 1.5, which is above 1, so the edit falls back to "1.000" and selects it.
  // The waiting 7 must be dropped as well, or it would replace the selected text.
  const Case cases[] = {
      {-1, "1", "1", false},
      {-1, "1.", "1.", false},
      {-1, "1.5", "1.000", true},
      {-1, "1.57", "1.000", true},  // what was typed ahead goes too
      {-1, "-", "-", false},
      {0.5f, " ", "0.500", false},
      {0.5f, "x", "0.500", true},
  };
  for (const Case& c : cases) {
    SmallEdit edit;
    CNumEdit e(edit);
    e.SetRange(0, 1);
    if (c.start >= 0) {
      ASSERT_TRUE(e.SetValue(c.start));
    }
    edit.type(e, c.typed);
    EXPECT_EQ(edit.text(), c.text) << c.typed;
    EXPECT_EQ(edit.all_selected() && !edit.text().empty(), c.selected) << c.typed;
    EXPECT_EQ(edit.pending, "") << c.typed;
  }
  SmallEdit edit;
  CNumEdit e(edit);
  e.SetRange(0, 1);
  edit.type(e, "-");
  // A lone sign may stay in the edit while typing, but its value reads as 0.
  EXPECT_EQ(e.GetValue(), 0.0f);
}

TEST(NumEdit, SetValueKeepsTheRangeAndIncrementStaysInside) {
  ordel_test::HeadlessBoxes boxes;
  SmallEdit edit;
  CNumEdit e(edit);
  e.SetRange(0, 1);
  e.SetStep(0.3f);
  EXPECT_TRUE(e.SetValue(0.25f));
  EXPECT_EQ(edit.text(), "0.250");
  EXPECT_FALSE(e.SetValue(2));
  EXPECT_EQ(edit.text(), "0.250");
  // Two steps of 0.3 from 0.25 give 0.85. One more would give 1.15 and stops at 1, and ten steps
  // down stop at 0.
  EXPECT_TRUE(e.Increment(2));
  EXPECT_EQ(edit.text(), "0.850");
  EXPECT_TRUE(e.Increment(1));
  EXPECT_EQ(edit.text(), "1.000");
  EXPECT_TRUE(e.Increment(-10));
  EXPECT_EQ(edit.text(), "0.000");

  // Set directly in the edit, past the range check of SetValue, so that Check has something to
  // refuse.
  edit.set_text("7");
  EXPECT_EQ(e.Check(), NUM_OUT_OF_RANGE);
  // Check shows a box only in verbose mode, so the same refusal is silent here and gives a message
  // after SetVerbose.
  EXPECT_EQ(boxes.count(), 0u);
  e.SetVerbose(true);
  EXPECT_EQ(e.Check(), NUM_OUT_OF_RANGE);
  EXPECT_EQ(boxes.last_text(), text(TXT_OUT_OF_RANGE));
  edit.set_text("q");
  EXPECT_EQ(e.Check(), NUM_NOT_A_NUMBER);
  EXPECT_EQ(boxes.last_text(), text(TXT_NOT_A_NUMBER));
  EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
