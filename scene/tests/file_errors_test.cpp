/*
 * Checks the texts composed for file error codes and the line shown for them. A code selects a
 * text from the message table, usually behind a common prefix, and some codes add the file name
 * after it. The expected strings are built from the same table by id, so they follow its wording,
 * while the fallback for system errors is spelled out here.
 */
#include "scene/files/file_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"

namespace {

class FileErrorsTest : public ::testing::Test {
 protected:
  // The texts must be loaded first, and from the Russian library, since the expected fallback text
  // is Russian.
  void SetUp() override { ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str())); }
  static std::string text(int code, const char* arg) {
    char out[FILE_ERROR_TEXT_MAX + 1];
    return file_error_text(code, arg, out);
  }
  static std::string t(int id) { return txt_load(id); }
};

TEST_F(FileErrorsTest, EachFamilyOfCodes) {
  const std::string base = t(5196) + ": ";
  struct Case {
    int code;
    const char* arg;
    std::string expected;
  };
  // Codes from 200 up are system errors counted from 200, so 235 shows as number 35. Where the
  // argument reads "ignored", it must not appear in the result.
  const Case cases[] = {
      {202, "a.j7", base + t(5797) + ": a.j7"},         // a system error with the file
      {202, nullptr, base + t(5797)},                    // and without
      {205, "b", base + t(5794) + ": b"},
      {467, "c", base + t(5752) + ": c"},                // the last of the table
      {200, nullptr, base + "системная ошибка 0"},       // no text of its own: the format
      {235, "d", base + "системная ошибка 35: d"},       // a gap in the table
      {100, "ignored", base + t(5197)},
      {101, "e.cfg", t(5200) + ": e.cfg"},               // alone, then the file
      {102, "ignored", t(5199)},
      {103, nullptr, t(5198)},
      {104, nullptr, t(5202)},
      {105, "ignored", base + t(5203)},
      {106, nullptr, base + t(5204)},
      {107, nullptr, base + t(5201)},
      {108, "f", base + t(5255) + ": f"},
      {109, nullptr, base + t(5256)},
      {110, nullptr, base + t(5257)},
      {111, "g", base + t(5258) + ": g"},
      {99, "ignored", base + t(5205) + "99"},
      {112, nullptr, base + t(5205) + "112"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.code, c.arg), c.expected) << c.code;
}

TEST_F(FileErrorsTest, ALongNameIsCutAt439Characters) {
  // Longer than the limit by itself, so the cut falls inside the name and the text before it stays
  // whole.
  const std::string name(600, 'n');
  const std::string message = text(202, name.c_str());
  ASSERT_EQ(message.size(), 439u);
  const std::string head = t(5196) + ": " + t(5797) + ": ";
  EXPECT_EQ(message, head + name.substr(0, 439 - head.size()));
}

TEST_F(FileErrorsTest, TheShownMessageIsAnErrorLineOfTheComposedText) {
  // Static, because the hook below is a lambda without captures and can reach only objects that
  // outlive the call.
  static std::vector<std::pair<std::string, int>> lines;
  lines.clear();
  msg_reset();
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  msg_seams.msg_window_add_line = [](const char* line, int mode) { lines.emplace_back(line, mode); };
  file_error_show(202, "h.j7");
  // Unhooked before the checks, so a fatal failure cannot leave the hook in place for later tests.
  msg_seams.msg_window_add_line = nullptr;
  msg_reset();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, t(5196) + ": " + t(5797) + ": h.j7");
  EXPECT_EQ(lines[0].second, 0);
}

}  // namespace
