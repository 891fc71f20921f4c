/*
 * Checks the kernel error table and the ways an error is raised, returned, defined or shown. The
 * fixture loads the language texts and then fills the table; tests look rows up by code, or call
 * err_check_raise() and examine the thrown VERROR or the current record. That record is shared
 * state which later calls overwrite, so it is checked right after the call that set it.
 */
#include "core/msg/kerr.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"

namespace {

class KernelErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_env::load_language());
    err_kernel_init();
  }
  // Undoes SetUp in reverse: the table goes before the language texts.
  void TearDown() override {
    err_kernel_free();
    txt_lang_free();
  }
};

TEST_F(KernelErrors, TheTableHoldsItsRowsInCodeOrder) {
  EXPECT_EQ(err_definition_count(), 48);
  ERR_RECORD r;
  const struct {
    int code;
    int flags;
    int text_id;
  } rows[] = {{1, 4, 0}, {2, 2, 6500}, {9, 1, 0}, {11, 4, 6502}, {18, 1, 0}, {19, 4, 6601}, {34, 4, 6616},
              {35, 4, 6624}, {48, 4, 6637}};
  for (const auto& row : rows) {
    err_code_text(&r, row.code);
    EXPECT_EQ(r.flags, row.flags) << row.code;
    // A row without a text number falls back to a generic message that carries its code.
    const std::string want = row.text_id ? txt_load(row.text_id) : "Internal error #" + std::to_string(row.code);
    EXPECT_EQ(r.text, want) << row.code;
  }
}

TEST_F(KernelErrors, RaisedAndReturnedErrors) {
  try {
    err_check_raise(3, 0);
    FAIL() << "code 3 is raised";
  } catch (const VERROR& e) {
    EXPECT_EQ(e.record.code, 3);
    EXPECT_STREQ(e.record.text, "Internal error #3");
  }
  // An error that is returned and not thrown has its code in the low byte; the rest of the value
  // is masked off.
  EXPECT_EQ(err_check_raise(2, 0) & 0xFF, 2);
  EXPECT_STREQ(err_current_record().text, txt_load(6500));
  EXPECT_THROW(err_check_raise(2, 1), VERROR);  // forced
  // The codes just outside the table, 0 and 49, are raised with the generic text and flag 1.
  for (int code : {0, 49}) {
    try {
      err_check_raise(code, 0);
      FAIL() << code;
    } catch (const VERROR& e) {
      EXPECT_EQ(e.record.flags, 1);
      EXPECT_EQ(std::string(e.record.text), "Internal error #" + std::to_string(code));
    }
  }
}

TEST_F(KernelErrors, DefinitionsAndExtraText) {
  // The new row takes the next free code, 49 after the 48 built in.
  EXPECT_EQ(err_define(0x80, 7, 0, "own text"), 49);
  EXPECT_THROW(err_check_raise(49, 0), VERROR);  // bit 7 always raises
  EXPECT_EQ(err_current_record().parameter, 7);
  // Codes must follow on without a gap: 50 is next, so 51 is refused, and the error raised is code
  // 3.
  EXPECT_THROW(err_define_checked(51, 4, 0, 0, "skips 50"), VERROR);
  EXPECT_EQ(err_current_record().code, 3);

  err_reset_current();
  EXPECT_EQ(err_current_record().flags, 4);
  err_add_text_current(std::string(100, 'a').c_str());
  err_add_text_current(std::string(100, 'b').c_str());
  // The extra text holds 127 characters: all 100 a's and the first 27 b's. What goes beyond is
  // cut.
  EXPECT_EQ(std::string(err_current_record().extra), std::string(100, 'a') + std::string(27, 'b'));
}

TEST_F(KernelErrors, ReadFailuresAreShownWithTheirTexts) {
  test_capture::Capture capture;
  err_report_read_failure(5);
  err_report_read_failure(2);
  ASSERT_EQ(test_capture::lines().size(), 2u);
  // Kind 5 is shown by its number after a general text, while kind 2 has a text of its own.
  EXPECT_NE(test_capture::lines()[0].find(std::string(txt_load(5241)) + "5"), std::string::npos);
  EXPECT_NE(test_capture::lines()[1].find(std::string(txt_load(13004)) + ": " + txt_load2(5233)),
            std::string::npos);
}

// The kinds the scene reader gives: a section it does not recognise (4),
// data beyond its size limits (12), numbers that are no numbers (13); each
// text says which.
TEST_F(KernelErrors, TheSceneReadersKindsSayWhatWentWrong) {
  test_capture::Capture capture;
  for (int kind : {4, 12, 13}) err_report_read_failure(static_cast<std::int16_t>(kind));
  ASSERT_EQ(test_capture::lines().size(), 3u);
  // Looks for word stems only, so the endings in the language file may vary.
  EXPECT_NE(test_capture::lines()[0].find("заголов"), std::string::npos) << test_capture::lines()[0];
  EXPECT_NE(test_capture::lines()[1].find("размер"), std::string::npos) << test_capture::lines()[1];
  EXPECT_NE(test_capture::lines()[2].find("числ"), std::string::npos) << test_capture::lines()[2];
}

}  // namespace
