// Text lists into and out of a dialog's multi-line edit control.
#include "input/edit_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/msg/msg.h"

namespace {

// Runs the text functions against an edit control reached through a dialog handle that is merely
// the address of an int member. Messages are muted during a test and reset after it.
class EditTextTest : public ::testing::Test {
 protected:
  void SetUp() override { msg_state.msg_mute = 1; }
  void TearDown() override {
    // The stepwise test's handler captures locals by reference, so it is removed before
    // window_set_text can send the control another message.
    plat::ui().set_window_handler(edit(), {});
    plat::ui().window_set_text(edit(), "");
    txtlist_free(&list_);
    msg_reset();
  }
  plat::WindowHandle edit() { return plat::ui().dialog_item(dialog_, kEdit); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    char text[TXTLIST_LINE_MAX + 1];
    // Text list lines are numbered from 1 up to and including the count.
    for (std::int32_t n = 1; n <= txtlist_count(&list_); ++n) {
      txtlist_get(&list_, n, text);
      out.push_back(text);
    }
    return out;
  }
  void fill(const std::vector<std::string>& lines) {
    ASSERT_TRUE(txtlist_init(&list_, 0));
    for (const std::string& l : lines) ASSERT_TRUE(txtlist_add(&list_, l.c_str()));
  }
  static constexpr int kEdit = 1001;
  int dialog_object_ = 0;
  plat::WindowHandle dialog_ = &dialog_object_;
  TXT_LIST list_{};
  volatile int cancel_ = 0;
};

TEST_F(EditTextTest, TrailingEmptyLinesAreLeftOut) {
  // CR LF and a bare LF both end a line, and the closing bare CR leaves no trace in "c". Empty
  // lines between texts are kept; those at the end are dropped, so a text of breaks alone gives an
  // empty list and still returns 1.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\n\r\n", {"one"}},
      {"\r\n\r\n", {}},
      {"", {}},
      {"a\r\n\r\nb\nc\r", {"a", "", "b", "c"}},
  };
  for (const auto& c : cases) {
    plat::ui().window_set_text(edit(), c.text);
    EXPECT_EQ(edit_to_text_list(dialog_, kEdit, &list_), 1) << c.text;
    EXPECT_EQ(lines(), c.lines) << c.text;
    txtlist_free(&list_);
  }
}

TEST_F(EditTextTest, LinesAreJoinedWithoutABreakAfterTheLast) {
  fill({"first", "", "third"});
  EXPECT_EQ(text_list_to_edit(dialog_, kEdit, &list_), 1);
  EXPECT_EQ(plat::ui().window_text(edit()), "first\r\n\r\nthird");
  txtlist_free(&list_);
  // An empty list is no failure: the call returns 1 and clears the text left by the first half.
  fill({});
  EXPECT_EQ(text_list_to_edit(dialog_, kEdit, &list_), 1);
  EXPECT_EQ(plat::ui().window_text(edit()), "");
}

TEST_F(EditTextTest, StepwiseFillingEndsWhenTheControlAsksToStop) {
  fill({"a", "b", "c", "d"});
  plat::ui().window_set_text(edit(), "old");
  text_list_to_edit_stepwise(dialog_, kEdit, &list_, &cancel_);
  EXPECT_EQ(plat::ui().window_text(edit()), "a\r\nb\r\nc\r\nd");

  std::string seen;
  plat::ui().set_window_handler(edit(), [&](unsigned message, std::uintptr_t, std::intptr_t lparam) -> std::optional<std::intptr_t> {
    // nullopt leaves other messages to the control; returning 0 consumes the line, so it never
    // reaches the control's text.
    if (message != EDIT_REPLACE_SELECTION) return std::nullopt;
    seen += reinterpret_cast<const char*>(lparam);
    // After the first line seen holds 3 characters, "a" and its break. The second line takes it
    // past 4 and raises the flag, so "c" and "d" are not sent.
    if (seen.size() > 4) cancel_ = 1;  // a handler run by the second line
    return 0;
  });
  // A flag left set from an earlier run must not stop a new one; were it not cleared, seen would
  // stay empty.
  cancel_ = 1;  // cleared before the first line
  text_list_to_edit_stepwise(dialog_, kEdit, &list_, &cancel_);
  EXPECT_EQ(seen, "a\r\nb\r\n");
  EXPECT_EQ(plat::ui().window_text(edit()), "") << "the handler took the lines";
}

}  // namespace
