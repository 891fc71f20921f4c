// The number and yes/no questions and the file-name prompt through the input request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "macro/tests/macro_test_env.h"
#include "scene/files/file_errors.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;

using PromptsTest = MacroTest;

// An answer of yes or no stores 1 or 0 and returns 3. Enter also returns 3 but leaves the value as
// it was, even one such as 5 or -3 that is neither yes nor no. "undo" is tried with third set,
// returns 6 and stores nothing.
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

// Enter counts as no here, unlike in req_ask_yes_no, where it keeps the caller's value.
TEST_F(PromptsTest, TheRepairQuestionIsYesOnlyWhenAnsweredYes) {
  for (const auto& [typed, repair] : std::vector<std::pair<std::string, int>>{{"yes", 1}, {"no", 0}, {"", 0}}) {
    Feed feed{typed};
    EXPECT_EQ(req_ask_body_repair(), repair) << typed;
  }
}

// The default shown while the question is asked.
std::string g_default;
// Takes the place of the line reader: it notes the prompt and the default and ends the question at
// once with REQ_DONE, so no line has to be fed. The default is copied, since its text may lie in a
// buffer that is used again, and a null default is noted as "".
int keep_default(const char* prompt, const std::int32_t*, const std::int32_t*, const char* default_text, ReqLineFn,
                 int) {
  g_default = default_text ? default_text : "";
  macro_test::g_prompts.push_back(prompt);
  return REQ_DONE;
}

// The default's name follows the value and the two flags: 5 with third set shows "undo", -3
// without it shows "yes", and 0 with alt set shows "off" in place of "no". A prompt that already
// ends in ':' gets no question mark.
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
    auto saved = macro_seams.read_line;
    macro_seams.read_line = &keep_default;
    int value = c.value;
    req_ask_yes_no(&value, c.prompt, c.third, 0, 0, nullptr, c.alt);
    macro_seams.read_line = saved;
    ASSERT_EQ(macro_test::g_prompts.size(), 1u);
    EXPECT_EQ(macro_test::g_prompts[0], c.shown_prompt);
    EXPECT_EQ(g_default, c.shown_default);
  }
}

// The blanks go first, then the text is cut to 256 characters, then the mark is added unless a ':'
// or '?' already ends it. So 300 letters become 256 and a colon, 257 in all, while 255 letters and
// their own '?' fit exactly and stay as they are. A blank prompt stays empty and gets no mark.
TEST(PromptShapeTest, PromptsAreTrimmedCutAndMarkedOnce) {
  const std::string long_text(300, 'a');
  const struct {
    std::string prompt;
    char mark;
    std::string shown;
  } cases[] = {
      {"  Height \t", ':', "Height:"},
      {"Count?", ':', "Count?"},
      {"Ready:", '?', "Ready:"},
      {"   ", ':', ""},
      {long_text, ':', std::string(256, 'a') + ":"},
      {std::string(255, 'b') + "?", '?', std::string(255, 'b') + "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(req_prompt_shape(c.prompt.c_str(), c.mark), c.shown) << c.prompt.size();
}

TEST_F(PromptsTest, WholeNumbersAreTruncatedAndEmptyAnswersTranslated) {
  // A keyword list is a row of text ids closed by IDLIST_END.
  static const std::int32_t kUndoOnly[] = {17007, IDLIST_END};
  struct Case {
    std::string typed;
    int wide;
    const std::int32_t* keywords;
    int result;
    int after;
  };
  // 3 is a number taken, with its fraction dropped toward zero: 7.9 gives 7 and -7.9 gives -7. 6
  // is a keyword, 2 the semicolon; an empty line is 11 when wide is set and REQ_DONE when it is
  // not. The last expression is infinity less infinity, which is not a number: it returns 0 and,
  // like the other answers without a number, leaves the 4 alone.
  const Case cases[] = {
      {"7.9", 0, nullptr, 3, 7},       {"-7.9", 0, nullptr, 3, -7}, {"undo", 0, kUndoOnly, 6, 4},
      {";", 1, nullptr, 2, 4},         {"", 1, nullptr, 11, 4},     {",", 1, nullptr, 11, 4},
      {"", 0, nullptr, REQ_DONE, 4},   {"1e300*1e300-1e300*1e300", 0, nullptr, 0, 4},
  };
  for (const Case& c : cases) {
    Feed feed{c.typed};
    int value = 4;
    // Cleared for each case, so that the id checked below must come from this question and not
    // from an earlier one.
    inp_answer.chosen_id = 0;
    EXPECT_EQ(req_ask_int(c.wide, c.keywords, c.keywords, &value, "Count", nullptr, 0, nullptr), c.result)
        << c.typed;
    EXPECT_EQ(value, c.after) << c.typed;
    if (c.result == 6) {
      EXPECT_EQ(inp_answer.chosen_id, 17007);
    }
  }
  // One line for each of the two questions below: 12.5 is stored as 12, then -2 replaces it.
  Feed feed{"12.5", "-2"};
  std::int16_t small = 1;
  EXPECT_EQ(req_ask_short_simple(0, &small, "Sides", nullptr), 3);
  EXPECT_EQ(small, 12);
  EXPECT_EQ(req_ask_short(0, nullptr, nullptr, &small, "Sides", nullptr), 3);
  EXPECT_EQ(small, -2);
}

// An empty line either counts as accepting the default, with result 3, or is reported as 11 when
// empty_is_result is set. The semicolon gives 2 in both modes. The exact comparison holds because
// 2.5 and 1.25 have exact binary forms.
TEST_F(PromptsTest, RealNumbersKeepTheDefaultOnAnEmptyAnswerUnlessAskedNotTo) {
  struct Case {
    std::string typed;
    int empty_is_result;
    int result;
    double after;
  };
  const Case cases[] = {
      {"2.5", 0, 3, 2.5}, {"", 0, 3, 1.25}, {"", 1, 11, 1.25}, {";", 0, 2, 1.25}, {";", 1, 2, 1.25},
  };
  for (const Case& c : cases) {
    Feed feed{c.typed};
    double value = 1.25;
    EXPECT_EQ(req_ask_double(c.empty_is_result, nullptr, nullptr, &value, "Length", nullptr), c.result) << c.typed;
    EXPECT_EQ(value, c.after) << c.typed;
  }
}

TEST_F(PromptsTest, NumberQuestionsShowTheirPromptAndDefault) {
  // The recording reader stays in place for the whole row of questions and is put back before the
  // results are compared.
  auto saved = macro_seams.read_line;
  macro_seams.read_line = &keep_default;
  struct Shown {
    std::string prompt, shown;
  };
  std::vector<Shown> seen;
  // Runs one question and notes what it showed. The default is first set to "?", so a question
  // that showed an empty default differs from one that never reached the reader.
  auto ask = [&](auto&& call) {
    macro_test::g_prompts.clear();
    g_default = "?";
    call();
    seen.push_back({macro_test::g_prompts.empty() ? "" : macro_test::g_prompts[0], g_default});
  };
  int n = 5;
  double x = 2.5;
  ask([&] { req_ask_int(0, nullptr, nullptr, &n, "Count", nullptr, 0, nullptr); });
  // A default text given by the caller is shown in place of the number.
  ask([&] { req_ask_int(0, nullptr, nullptr, &n, "Count?", nullptr, 0, "many"); });
  // The 1 before the default text hides the default, even though a text is given.
  ask([&] { req_ask_int(0, nullptr, nullptr, &n, "Count", nullptr, 1, "many"); });
  ask([&] { req_ask_double(0, nullptr, nullptr, &x, " Length ", nullptr); });
  // Texts by id share one buffer, which the question's reset reuses.
  const std::string sides = txt_load(15614);
  ask([&] { req_ask_int_simple(0, &n, txt_load(15614), nullptr); });
  // The default text lies in the shared buffer when the question starts, and still has to be shown
  // whole.
  ask([&] { req_ask_int(0, nullptr, nullptr, &n, "Count", nullptr, 0, txt_load(15614)); });
  macro_seams.read_line = saved;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Count:", "5"},          {"Count?", "many"}, {"Count:", ""}, {"Length:", "2.5"},
      {req_prompt_shape(sides.c_str(), ':'), "5"}, {"Count:", sides}};
  // Asserted, since the loop uses the same index in both lists.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].prompt, expected[i].first) << i;
    EXPECT_EQ(seen[i].shown, expected[i].second) << i;
  }
}

TEST_F(PromptsTest, RangeChecksAcceptTheirBoundsAndNameTheFault) {
  // message is the id of the text shown on refusal, 0 when nothing may be shown.
  const struct {
    int (*check)(double);
    double value;
    int accepted;
    int message;
  } cases[] = {
      {&chk_segments, 3, 1, 0},       {&chk_segments, 1024, 1, 0},  {&chk_segments, 2, 0, 12669},
      {&chk_segments, 1025, 0, 12669}, {&chk_positive, 0, 0, 12528}, {&chk_positive, 1e-9, 1, 0},
      {&chk_non_negative, 0, 1, 0},   {&chk_non_negative, -1, 0, 12528}, {&chk_0_254, 254, 1, 0},
      {&chk_0_254, 255, 0, 12729},    {&chk_0_254, -1, 0, 12729},   {&chk_fail_12528, 1, 0, 12528},
  };
  // shown() hands over the lines since its last call, so each case is compared with its own
  // message alone. Both ends of a range belong to it: 3 and 1024 segments pass, 2 and 1025 do not.
  // For chk_positive the 0 itself is refused, which chk_non_negative takes.
  for (const auto& c : cases) {
    EXPECT_EQ(c.check(c.value), c.accepted) << c.value;
    EXPECT_EQ(shown(), c.message ? std::vector<std::string>{said(c.message)} : std::vector<std::string>{})
        << c.value;
  }
  // Through the question a refused number asks again.
  Feed feed{"2", "1025", "24"};
  int segments = 8;
  EXPECT_EQ(req_ask_int_simple(0, &segments, "Segments", &chk_segments), 3);
  EXPECT_EQ(segments, 24);
  EXPECT_EQ(macro_test::g_prompts.size(), 3u);

  // A whole-number question checks the number it stores: 0.5 is 0 there,
  // which "greater than 0" refuses; 2.9 is 2.
  macro_test::g_prompts.clear();
  // Drops the two refusals of the question above, which would otherwise be counted with the next
  // ones.
  shown();
  // 0.5 and -0.2 both become 0 and are refused with the same text; 2.9 becomes 2 and passes.
  Feed fractions{"0.5", "-0.2", "2.9"};
  int count = 8;
  EXPECT_EQ(req_ask_int_simple(0, &count, "Count", &chk_positive), 3);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(macro_test::g_prompts.size(), 3u);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(12528), said(12528)}));
}

// The name follows the command word on its line: the end of the line is Enter.
class FilePromptTest : public MacroTest {
 protected:
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  // Puts the text on the command line as if it followed the command word, and sets the reading
  // position back to the start. An empty text leaves nothing to read, which the prompt takes as
  // Enter.
  static void typed(const char* text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text);
    cmd_line.pc = 0;
  }
  ordel_test::TempFolder work_{"m16b_prompt"};
};

// The folder comes from the default path, "/w/" out of "/w/a.mac", and the typed name is put
// behind it. A name that starts with '/' is whole already and is taken as typed, server names
// included. A backslash is kept as it stands, and no extension is added at this stage.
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
    prompt_complete_path(c.typed, "/w/a.mac", out);
    EXPECT_STREQ(out, c.full) << c.typed;
  }
}

TEST_F(FilePromptTest, TypedNamesGetTheExtensionAndMustExistWhenOpening) {
  const std::string w = work_.str();
  std::filesystem::create_directories(w + "sub");
  std::ofstream(w + "b.mac") << "";
  std::ofstream(w + "sub/b.mac") << "";
  // The list ends in a null pointer, and the index handed back counts from 1: ".mac" is 1.
  static const char* const kExtensions[] = {".mac", ".zip", nullptr};
  for (const char* text : {"\"b\"", "\"sub/b\""}) {
    typed(text);
    char path[260];
    // path works both ways: going in it names the default file, whose folder the typed name is
    // completed with, and coming out it holds the full name.
    std::snprintf(path, sizeof path, "%sa.mac", w.c_str());
    int index = 0;
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 3);
    // The first character of the typed text is the quotation mark, so the second one tells "sub/b"
    // from "b".
    EXPECT_EQ(std::string(path), w + (text[1] == 's' ? "sub/b.mac" : "b.mac"));
    EXPECT_EQ(index, 1);
  }
  // Asked again, the line is used up: Enter, and the dialog.
  typed("\"none\"");
  // Queued for the dialog that follows the refusal: none.mac does not exist, the name is reported
  // with its full path, and the second asking finds an empty line. The dialog's pick is then
  // written in quotation marks, which makes the second line expected below.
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
  // Three choices for the three blocks below, used in this order. The number is the filter picked,
  // counted from 1; 0 with an empty name is a cancelled dialog.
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
    // Pairs of a label and a pattern. The second pair was picked, so the name "picked" gets ".zip"
    // from the filter, although the extension list knows only ".mac". The file need not exist,
    // because the 1 in the call below asks for a name to save under.
    const char* filter = "Macros (*.mac)|*.mac|Archives (*.zip)|*.zip|";
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 1, 0, filter), 3);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(std::string(path), w + "picked.zip");
  }
  {
    typed("");
    char path[260] = "";
    int index = 0;
    // A cancelled dialog ends the prompt with 0.
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "File", kExtensions, 0, 0, nullptr), 0);
  }
  const auto& dialogs = ui().file_choices();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].initial, w);
  EXPECT_EQ(dialogs[1].initial, w);
  EXPECT_TRUE(dialogs[1].save);
  // The names picked are written as if typed.
  const auto lines = shown();
  // Two lines for three dialogs: the cancelled one writes nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"" + w + "picked.mac\"");
}

// Replacing a file: asked once, and only agreed to; nothing is moved by asking.
TEST_F(FilePromptTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysOverwrite) {
  const std::string w = work_.str();
  std::ofstream(w + "a.j7") << "old";
  static const char* const kExtensions[] = {".j7", nullptr};
  // pending tells whether the file's full path is left in inp_overwrite_pending, the mark that
  // prompt_backup_begin later works from.
  struct Case {
    const char* file;
    const char* line;  // the line typed; "" is Enter
    int box;           // the box's answer after Enter (0: no box)
    int result;
    bool pending;
  };
  const Case cases[] = {
      {"a.j7", "overwrite", 0, 3, true},
      {"a.j7", "cancel", 0, 0, false},
      {"a.j7", "", plat::IDYES, 3, true},
      {"a.j7", "", plat::IDNO, 0, false},
      {"new.j7", "overwrite", 0, 3, false},  // nothing to replace: nothing asked
  };
  for (const Case& c : cases) {
    // The question comes after the command's line: the answer is the next line.
    typed("");
    Feed feed{c.line};
    // An answer is queued only where a box is due; a typed "overwrite" or "cancel" has to settle
    // the question without one.
    if (c.box) ui().push_answers({c.box});
    // The boxes add up over the cases, so the check below looks at the growth since this point.
    const std::size_t boxes = ui().boxes().size();
    char path[260];
    std::snprintf(path, sizeof path, "%s%s", w.c_str(), c.file);
    int index = 1;
    EXPECT_EQ(inp_resolve_file_path(path, "Save", kExtensions, nullptr, &index, 0), c.result) << c.line;
    // A refusal, or a name with nothing to replace, must leave the mark empty even right after a
    // case that set it; otherwise a later save would set aside a file nobody agreed to replace.
    EXPECT_EQ(std::string(inp_overwrite_pending), c.pending ? w + "a.j7" : "") << c.line;
    EXPECT_EQ(ui().boxes().size(), boxes + (c.box ? 1u : 0u)) << c.line;
    EXPECT_EQ(std::string(path), w + c.file);
  }
  // After five askings, two of them agreed to, the file still has its old bytes and no backup has
  // been made.
  std::ifstream in(w + "a.j7");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_FALSE(std::filesystem::exists(w + "a.~j7"));
}

// "a" has no folder, so it goes to the prompt, where the empty line opens the dialog. By the
// second call path is complete, and the final 1 forces the prompt all the same; cancelling that
// one gives 0.
TEST_F(FilePromptTest, ANameWithoutAFolderOrForceGoesThroughThePrompt) {
  const std::string w = work_.str();
  static const char* const kExtensions[] = {".j7", nullptr};
  ui().push_file_choice(w + "picked", 1);
  typed("");
  char path[260] = "a";
  int index = 1;
  // Here the extensions follow as separate arguments, and the null pointer closes them as it
  // closes the lists elsewhere.
  EXPECT_EQ(inp_resolve_file_path_va(path, "Save", nullptr, 0, ".j7", nullptr), 3);
  EXPECT_EQ(std::string(path), w + "picked.j7");
  ui().push_file_choice("", 0);
  typed("");
  EXPECT_EQ(inp_resolve_file_path(path, "Save", kExtensions, nullptr, &index, 1), 0);
  EXPECT_EQ(ui().file_choices().size(), 2u);
}

// A file that cannot be opened reads as empty, so a comparison with expected text fails for a
// missing file too.
std::string content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The new file replaces the old one by a rename, as the replace streams do.
void write_new(const std::string& path, const char* bytes) {
  // The stream closes at the end of this statement, so the rename moves a file that is complete.
  std::ofstream(path + ".new") << bytes;
  std::filesystem::rename(path + ".new", path);
}

TEST_F(FilePromptTest, TheBackupIsSetAsideOnlyWhenTheNewFileIsWhole) {
  const std::string w = work_.str();
  char backup[260];
  // The tilde goes behind the last dot of the file's name. A dot in the folder's name does not
  // count, so "/w/a.b/c" has no extension and becomes "/w/a.b/c.~".
  prompt_backup_name("/w/a.b/c.j7", backup);
  EXPECT_STREQ(backup, "/w/a.b/c.~j7");
  prompt_backup_name("/w/a.b/c", backup);
  EXPECT_STREQ(backup, "/w/a.b/c.~");

  std::ofstream(w + "a.j7") << "old";
  std::ofstream(w + "a.~j7") << "older";
  // A failed save: the old file at its name, the older backup kept, nothing else.
  std::snprintf(inp_overwrite_pending, sizeof inp_overwrite_pending, "%sa.j7", w.c_str());
  // Begin and end enclose the save. What end is told decides the outcome: 0 leaves both files as
  // they were, 1 turns the old file into the backup.
  EXPECT_EQ(prompt_backup_begin(), 1);
  prompt_backup_end(0);
  EXPECT_EQ(content(w + "a.j7"), "old");
  EXPECT_EQ(content(w + "a.~j7"), "older");
  // Two entries, the file and its backup: nothing that served to keep the old bytes may stay
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w), {}), 2);
  EXPECT_STREQ(inp_overwrite_pending, "");

  // Set again by hand, because the end of the failed save emptied the mark.
  std::snprintf(inp_overwrite_pending, sizeof inp_overwrite_pending, "%sa.j7", w.c_str());
  EXPECT_EQ(prompt_backup_begin(), 1);
  write_new(w + "a.j7", "new");
  prompt_backup_end(1);
  EXPECT_EQ(content(w + "a.j7"), "new");
  // The old bytes have taken the place of the older backup; one backup is kept, not a row of them.
  EXPECT_EQ(content(w + "a.~j7"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w), {}), 2);
  EXPECT_TRUE(shown().empty());

  // A file that cannot be kept: said, and the caller stops.
  std::snprintf(inp_overwrite_pending, sizeof inp_overwrite_pending, "%sgone.j7", w.c_str());
  EXPECT_EQ(prompt_backup_begin(), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5259, w + "gone.j7")}));
  // After a begin that returned 0 there is nothing to set aside, so even an end that reports
  // success makes no backup.
  prompt_backup_end(1);
  EXPECT_FALSE(std::filesystem::exists(w + "gone.~j7"));
}

// Links around a save: a scene that is a link keeps a backup of the bytes it
// named before the save (the new ones go through the link to its file), and a
// link lying at the backup's name (or at the name an older build kept the
// old file under) is replaced or left, never written through.
TEST_F(FilePromptTest, TheBackupHoldsTheOldBytesAndFollowsNoLink) {
  namespace fs = std::filesystem;
  const std::string w = work_.str();
  std::ofstream(w + "real.j7") << "old";
  std::ofstream(w + "victim") << "victim";
  // The targets are relative and are looked up from the folder of the link, so each names a file
  // beside it.
  fs::create_symlink("real.j7", w + "t.j7");
  fs::create_symlink("victim", w + "t.~j7");
  fs::create_symlink("victim", w + ".~t.j7.kept");
  std::snprintf(inp_overwrite_pending, sizeof inp_overwrite_pending, "%st.j7", w.c_str());
  EXPECT_EQ(prompt_backup_begin(), 1);
  write_new(w + "real.j7", "new");  // the replace stream writes the link's file
  prompt_backup_end(1);
  EXPECT_TRUE(fs::is_symlink(w + "t.j7"));
  EXPECT_EQ(content(w + "t.j7"), "new");
  // The link has given way to a plain file with the old bytes. Had the backup been written through
  // it, victim would hold "old" instead.
  EXPECT_FALSE(fs::is_symlink(w + "t.~j7"));
  EXPECT_EQ(content(w + "t.~j7"), "old");
  EXPECT_EQ(content(w + "victim"), "victim");
  EXPECT_TRUE(fs::is_symlink(w + ".~t.j7.kept"));
  // The five are real.j7, victim, t.j7, t.~j7 and .~t.j7.kept.
  EXPECT_EQ(std::distance(fs::directory_iterator(w), {}), 5);
  EXPECT_TRUE(shown().empty());
}

// A path longer than the program's 259-character names is refused with the
// file error that says so, never cut short; one of 259 characters is taken.
TEST_F(FilePromptTest, APathTooLongIsRefusedNeverCut) {
  // Makes the file errors compose their text for this test, so that their lines can be compared;
  // set back to null at its end.
  app_seams.msg_compose_by_type = &file_error_show;
  const std::string w = work_.str();
  static const char* const kExtensions[] = {".j7", nullptr};
  // The 3 leaves room for ".j7". With a folder text of 20 characters the name gets 236 letters,
  // and 20 + 236 + 3 is 259, which with the closing null fills the 260 of path. One letter more is
  // too long.
  const std::string fits(259 - w.size() - 3, 'a');
  const std::string too_long = fits + "b";
  for (const std::string& name : {too_long, fits}) {
    typed(("\"" + name + "\"").c_str());
    char path[260];
    std::snprintf(path, sizeof path, "%sx.j7", w.c_str());
    int index = 1;
    const bool fit = name.size() == fits.size();
    EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "Save", kExtensions, 1, 0, nullptr) == 3, fit);
    // A refused name leaves the default path as it was, not half written.
    EXPECT_EQ(std::string(path), fit ? w + name + ".j7" : w + "x.j7");
    const auto lines = shown();
    if (fit) {
      EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      // The texts come in one shared buffer: each is copied before the next.
      std::string expected = txt_load(5196);
      expected += ": ";
      expected += txt_load(5754);
      // rfind with position 0 looks at the start of the line alone, so the line may go on after
      // the expected text.
      EXPECT_EQ(lines[0].rfind(expected, 0), 0u) << lines[0];
    }
  }
  // A dialog's choice that long is said too, and nothing is chosen.
  ui().push_file_choice(w + std::string(300, 'c') + ".j7", 1);
  typed("");
  char path[260];
  std::snprintf(path, sizeof path, "%sx.j7", w.c_str());
  int index = 1;
  EXPECT_EQ(inp_file_name_prompt_simple(&index, path, "Save", kExtensions, 1, 0, nullptr), 0);
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(txt_load(5754)), std::string::npos) << lines[0];
  app_seams.msg_compose_by_type = nullptr;
}

}  // namespace
