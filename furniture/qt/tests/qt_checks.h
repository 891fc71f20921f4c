// What the furniture module's Qt dialog tests share: an answer script loaded
// for the next dialog, and a grabbed picture compared with its expected one
// in the test data folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace furn_qt_test {

// The script's text is in the program's code page.
inline void script(const std::string& text) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
}

inline void same_picture(const char* expected, const std::string& written) {
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + expected),
                ordel_test::file_bytes(written)),
            "")
      << written;
}

}  // namespace furn_qt_test
