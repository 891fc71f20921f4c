// The yes/no question and the file-name prompt through the input request.
#include <gtest/gtest.h>

#include <fstream>

#include "macro/tests/macro_test_env.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;

using PromptsTest = MacroTest;

TEST_F(PromptsTest, YesNoTakesTheAnswerAndShowsTheDefaultByName) {
  struct Case {
    int value;
    int third;
    std::string typed;
    int result;
    int after;
  };
  const std::vector<Case> cases = {
      {0, 0, "yes", 3, 1},
      {1, 0, "no", 3, 0},
      {1, 0, "", 3, 1},
      {5, 1, "", 3, 5},
      {-3, 0, "", 3, -3},
      {5, 0, "", 3, 5},
      {0, 1, "undo", 6, 0},
  };
  for (const Case& c : cases) {
    Feed feed{c.typed};
    int value = c.value;
    EXPECT_EQ(req_ask_yes_no(&value, "Go on", c.third, 0, 0, nullptr, 0), c.result) << c.typed;
    EXPECT_EQ(value, c.after) << c.typed;
  }
}

// The default shown while the question is asked.
std::string g_default;
int keep_default(const char* prompt, const std::int32_t*, const std::int32_t*, const char* default_text, ReqLineFn,
                 int) {
  g_default = default_text ? default_text : "";
  macro_test::g_prompts.push_back(prompt);
  return REQ_DONE;
}

TEST_F(PromptsTest, YesNoPromptsEndInAQuestionMarkAndOfferTheDefault) {
  struct Case {
    int value;
    int third;
    int alt;
    const char* prompt;
    const char* shown_prompt;
    const char* shown_default;
  };
  const Case cases[] = {
      {5, 1, 0, "  Go on  ", "Go on?", "undo"},
      {-3, 0, 0, "Ready:", "Ready:", "yes"},
      {0, 0, 1, "Light?", "Light?", "off"},
  };
  for (const Case& c : cases) {
    macro_test::g_prompts.clear();
    auto saved = read_line;
    read_line = &keep_default;
    int value = c.value;
    req_ask_yes_no(&value, c.prompt, c.third, 0, 0, nullptr, c.alt);
    read_line = saved;
    ASSERT_EQ(macro_test::g_prompts.size(), 1u);
    EXPECT_EQ(macro_test::g_prompts[0], c.shown_prompt);
    EXPECT_EQ(g_default, c.shown_default);
  }
}

// The name follows the command word on its line: the end of the line is Enter.
class FilePromptTest : public MacroTest {
 protected:
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  static void typed(const char* text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text);
    cmd_line.pc = 0;
  }
  ordel_test::TempFolder work_{"m16b_prompt"};
};

TEST_F(FilePromptTest, ATypedNameIsCompletedFromTheDefaultPath) {
  const struct {
    const char* typed;
    const char* full;
  } cases[] = {
      {"b", "/w/b"},
      {"sub/b", "/w/sub/b"},
      {"sub\\b.x", "/w/sub\\b.x"},
      {"/other/c", "/other/c"},
      {"//server/share/d", "//server/share/d"},
  };
  for (const auto& c : cases) {
    char out[260];
    inp_complete_path(c.typed, "/w/a.mac", out);
    EXPECT_STREQ(out, c.full) << c.typed;
  }
}

TEST_F(FilePromptTest, TypedNamesGetTheExtensionAndMustExistWhenOpening) {
  const std::string w = work_.str();
  std::filesystem::create_directories(w + "sub");
  std::ofstream(w + "b.mac") << "";
  std::ofstream(w + "sub/b.mac") << "";
  static const char* const kExtensions[] = {".mac", ".zip", nullptr};
  for (const char* text : {"\"b\"", "\"sub/b\""}) {
    typed(text);
    char path[260];
    std::snprintf(path, sizeof path, "%sa.mac", w.c_str());
    int index = 0;
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 3);
    EXPECT_EQ(std::string(path), w + (text[1] == 's' ? "sub/b.mac" : "b.mac"));
    EXPECT_EQ(index, 1);
  }
  // Asked again, the line is used up: Enter, and the dialog.
  typed("\"none\"");
  ui().push_file_choice(w + "b.mac", 1);
  char path[260];
  std::snprintf(path, sizeof path, "%sa.mac", w.c_str());
  int index = 0;
  EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(12529, w + "none.mac"), "\"" + w + "b.mac\""}));
  EXPECT_EQ(std::string(path), w + "b.mac");
}

TEST_F(FilePromptTest, APatternOrEnterOpensTheDialogInTheDefaultFolder) {
  const std::string w = work_.str();
  std::ofstream(w + "picked.mac") << "";
  static const char* const kExtensions[] = {".mac", nullptr};
  ui().push_file_choice(w + "picked.mac", 1);
  ui().push_file_choice(w + "picked", 2);
  ui().push_file_choice("", 0);
  {
    typed("\"*.mac\"");
    char path[260];
    std::snprintf(path, sizeof path, "%sa.mac", w.c_str());
    int index = 0;
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 3);
    EXPECT_EQ(std::string(path), w + "picked.mac");
  }
  {
    typed("");
    char path[260];
    std::snprintf(path, sizeof path, "%sa.mac", w.c_str());
    int index = 1;
    const char* filter = "Macros (*.mac)|*.mac|Archives (*.zip)|*.zip|";
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 1, 0, filter), 3);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(std::string(path), w + "picked.zip");
  }
  {
    typed("");
    char path[260] = "";
    int index = 0;
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 0);
  }
  const auto& dialogs = ui().file_choices();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].initial, w);
  EXPECT_EQ(dialogs[1].initial, w);
  EXPECT_TRUE(dialogs[1].save);
  // The names picked are written as if typed.
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"" + w + "picked.mac\"");
}

}  // namespace
