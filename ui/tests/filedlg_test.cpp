/*
 * These tests run the file dialogs with no window: answers are queued first with push_file_choice,
 * push_file_choices or push_file_press, and the dialog call that follows takes them in order. A
 * dialog that finds no answer left returns 0, as if cancelled, and leaves its path alone. Dialogs
 * that open are recorded in file_choices(), in order, with the start path, the filter and the open
 * or save mode, which the tests read back afterwards. The helpers for filters, extensions,
 * previews and the information line are also called directly. The kind registry, the look routine,
 * the preview switch and the type flag keep their values between dialogs, so tests that change
 * them put them back at their end.
 */
#include "ui/files/filedlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filelib/compound.h"
#include "core/files/fileio.h"
#include "core/msg/txt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"
#include "platform/ui/file_dialog_more.h"
#include "render/pictures/pictures.h"
#include "testing/temp_folder.h"

namespace {

// Pairs of description and patterns, counted from 1. The text is irregular on purpose: pair 3 has
// two patterns, pair 4 has no dot, and pair 5 ends without a closing '|'. The expected results
// below depend on these positions, so add or reorder pairs only together with the case tables.
constexpr const char* kFilter = "Чертежи (*.dxf)|*.dxf|Все|*.*|Два вида|*.a;*.b|Без точки|*|Рисунки|*.BMP";

// Names compare through the program's case tables; the language serves the filters of kinds.
class FileDialogTest : public frame_test::StoreTest {
 protected:
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
};

// The extension is what stands from the first dot of the chosen pair's patterns up to the next
// separator. For index 3, "*.a;*.b" therefore gives ".a;*.b" with the second pattern still in it,
// which callers can tell from a plain extension.
TEST_F(FileDialogTest, TheExtensionOfEachFilter) {
  const struct {
    int n;
    int ok;
    const char* ext;
  } cases[] = {
      {1, 1, ".dxf"}, {2, 1, ".*"}, {3, 1, ".a;*.b"},
      {4, 0, ""},     // no dot in its own patterns: none, not the next filter's
      {5, 0, ""},     // no separator closes the last filter
      {6, 0, ""}, {0, 0, ""}, {-1, 0, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, because the failing cases expect an empty string: the function has to
    // clear the buffer even when it returns 0.
    char out[32] = "x";
    EXPECT_EQ(filter_ext_of_index(out, sizeof out, kFilter, c.n, '|'), c.ok) << c.n;
    EXPECT_STREQ(out, c.ext) << c.n;
  }
  char small[4];
  EXPECT_EQ(filter_ext_of_index(small, sizeof small, kFilter, 1, '|'), 0);  // ".dxf" needs 5
  // A null filter text gives 0, just as an index outside the list does.
  EXPECT_EQ(filter_ext_of_index(small, sizeof small, nullptr, 1, '|'), 0);
}

TEST_F(FileDialogTest, ASavedNameGetsThePlainExtension) {
  const struct {
    const char* path;
    int n;
    const char* result;
  } cases[] = {
      {"/w/plan", 1, "/w/plan.dxf"},
      {"/w/plan.DXF", 1, "/w/plan.DXF"},       // the same in capitals stays
      {"/w/plan.txt", 1, "/w/plan.txt.dxf"},   // another extension: added after it
      {"/w.d/plan", 1, "/w.d/plan.dxf"},       // a dot in a folder is no extension
      {"/w/plan", 2, "/w/plan"},               // ".*" adds nothing
      {"/w/plan", 3, "/w/plan"},               // two patterns add nothing
      {"/w/ПЛАН.ДАТ", 1, "/w/ПЛАН.ДАТ.dxf"},
  };
  for (const auto& c : cases) {
    char path[PATH_BUFFER_SIZE];
    // The extension is added in place, so each case works on its own copy in a buffer of full
    // size.
    std::strcpy(path, c.path);
    path_add_filter_ext(path, kFilter, c.n);
    EXPECT_STREQ(path, c.result) << c.path;
  }
  char full[PATH_BUFFER_SIZE];
  // 257 letters and the four characters of ".dxf" would make 261, plus the terminator. The call
  // has to give up before writing anything, which is why the length is checked again afterwards.
  std::memset(full, 'a', 257);
  full[257] = '\0';
  EXPECT_EQ(path_add_filter_ext(full, kFilter, 1), 0);  // never past the buffer
  EXPECT_EQ(std::strlen(full), 257u);
}

// The result is the filter picked in the dialog, not the one passed in. The first call passes 2
// (".*"), but the answer picks 1, so ".dxf" is added; the second answer picks 3, whose two
// patterns add nothing. The third call finds the queue empty and is a cancel.
TEST_F(FileDialogTest, TheChosenFilterNamesTheExtension) {
  char path[PATH_BUFFER_SIZE] = "/w/a";
  ui().push_file_choice("/w/plan", 1);
  ui().push_file_choice("/w/plan", 3);
  EXPECT_EQ(file_dialog_filtered(kFilter, 2, path, "Сохранить", 1), 1);
  EXPECT_STREQ(path, "/w/plan.dxf");
  EXPECT_EQ(file_dialog_filtered(kFilter, 1, path, "Сохранить", 1), 3);
  EXPECT_STREQ(path, "/w/plan");
  EXPECT_EQ(file_dialog_filtered(kFilter, 1, path, "Сохранить", 1), 0);  // cancelled: unchanged
  EXPECT_STREQ(path, "/w/plan");
  // Two answers but three records: the cancelled dialog was opened too and is counted.
  ASSERT_EQ(ui().file_choices().size(), 3u);
  EXPECT_EQ(ui().file_choices()[0].initial, "/w/a");
  EXPECT_TRUE(ui().file_choices()[0].save);

  // A chosen path that the buffer cannot hold is not taken.
  ui().push_file_choices({std::string(300, 'x')});
  // A name that is too long ends like a cancel, with 0 and the old path kept, rather than a
  // shortened name.
  EXPECT_EQ(file_dialog_filtered(kFilter, 1, path, "Открыть", 0), 0);
  EXPECT_STREQ(path, "/w/plan");
}

TEST_F(FileDialogTest, AKindGivesTheFilterAndOnlySavingAddsTheExtension) {
  char path[PATH_BUFFER_SIZE] = "";
  ui().push_file_choices({"/w/m", "/w/m", "/w/l"});
  // Here the caller passes only the patterns of a kind, and the result is 1 or 0. Four calls share
  // three answers, so the last one is a cancel.
  EXPECT_EQ(file_dialog_filtered_ex("*.mac", path, "Макрос", 0, nullptr), 1);
  EXPECT_STREQ(path, "/w/m");
  EXPECT_EQ(file_dialog_filtered_ex("*.mac", path, "Макрос", 1, nullptr), 1);
  EXPECT_STREQ(path, "/w/m.mac");
  EXPECT_EQ(file_dialog_filtered_ex("*.lst;*.txt", path, "Списки", 1, nullptr), 1);
  EXPECT_STREQ(path, "/w/l");  // two patterns: nothing added
  EXPECT_EQ(file_dialog_filtered_ex("*.mac", path, "Макрос", 1, nullptr), 0);
}

// The look button is offered on open dialogs only, and only while a look is set.
TEST_F(FileDialogTest, OpenDialogsOfferTheLookWhileItIsSet) {
  // Static, so that the lambda below can count without a capture; a lambda with a capture would
  // not convert to a plain function pointer.
  static int looks = 0;
  const FileDialogLookFn look = [](plat::WindowHandle, const char*) { return ++looks; };
  char path[PATH_BUFFER_SIZE] = "/w/a";
  file_dialog_look_set(look, "Знаки");
  EXPECT_EQ(file_dialog_look(), look);
  EXPECT_STREQ(file_dialog_look_text(), "Знаки");
  // No answers are queued in this test, so these dialogs are cancelled; the records still tell
  // whether the button was offered.
  file_dialog_filtered(kFilter, 1, path, "Открыть", 0);
  file_dialog_filtered(kFilter, 1, path, "Сохранить", 1);
  // Taking the routine away drops its caption too, even though a text is passed with the null.
  file_dialog_look_set(nullptr, "Знаки");
  EXPECT_STREQ(file_dialog_look_text(), "");
  file_dialog_filtered(kFilter, 1, path, "Открыть", 0);
  ASSERT_EQ(ui().file_choices().size(), 3u);
  EXPECT_TRUE(ui().file_choices()[0].info_button);
  EXPECT_FALSE(ui().file_choices()[1].info_button);
  EXPECT_FALSE(ui().file_choices()[2].info_button);
  // Offering the button must not run the routine by itself.
  EXPECT_EQ(looks, 0);
}

TEST_F(FileDialogTest, ThePreviewPaneShowsWhatThePictureRegistryKnows) {
  pictures_install();
  const ordel_test::TempFolder folder{"filedlg_preview"};
  const std::string text = folder.str() + "notes.txt", other = folder.str() + "a.cfg";
  ASSERT_TRUE(plat::write_file_atomic(text, "one\r\ntwo\r\n"));
  ASSERT_TRUE(plat::write_file_atomic(other, "x"));
  // The addresses of these three locals serve as distinct window handles; the headless interface
  // keeps the text set for each, so the information can be read back through &info.
  int pane = 0, info = 0, title = 0;
  EXPECT_EQ(file_dialog_preview(&pane, &info, &title, text.c_str()), 1);
  char expected[100];
  // Two lines and ten bytes: each line is three letters and a two-byte line end.
  std::snprintf(expected, sizeof expected, txt_load(13972), 2, 10);
  EXPECT_EQ(plat::ui().window_text(&info), expected);
  EXPECT_EQ(file_dialog_preview(&pane, &info, &title, other.c_str()), 0);  // no kind of the registry
  EXPECT_EQ(file_dialog_preview(&pane, &info, &title, nullptr), 0);
  filetype_registry_clear();
}

}  // namespace

namespace {

TEST_F(FileDialogTest, FiltersReachTheDialogAsTheirStrings) {
  EXPECT_EQ(filter_strings("Чертежи|*.dxf|Все|*.*|"), (std::vector<std::string>{"Чертежи", "*.dxf", "Все", "*.*"}));
  // The last written \0 and the literal's own terminator together make the empty string that ends
  // such a list.
  static const char kZeros[] = "Чертежи\0*.dxf\0Все\0*.*\0";
  EXPECT_EQ(filter_from_strings(kZeros), "Чертежи|*.dxf|Все|*.*|");
  char path[PATH_BUFFER_SIZE] = "/w/a.dxf";
  ui().push_file_choice("/w/b.dxf", 2);
  // The last argument is 1 for opening, the opposite of file_dialog_filtered, where 1 means
  // saving. Filter 1 is passed and the answer picks 2, which is what comes back.
  EXPECT_EQ(file_dialog_run(nullptr, path, "Открыть", "Чертежи|*.dxf|Все|*.*|", 1, "dxf", 1), 2);
  EXPECT_STREQ(path, "/w/b.dxf");
  ASSERT_EQ(ui().file_choices().size(), 1u);
  EXPECT_FALSE(ui().file_choices()[0].save);
  EXPECT_EQ(filter_strings(ui().file_choices()[0].filter).size(), 4u);
}

TEST_F(FileDialogTest, AFilterOverFiveHundredCharactersIsRefusedAtOnce) {
  char path[PATH_BUFFER_SIZE] = "/w/a";
  // Four characters in front, FILE_DIALOG_FILTER_MAX - 5 stars and one separator give exactly the
  // limit, which is still accepted; the extra 'x' goes one over.
  const std::string longest = "Все|" + std::string(FILE_DIALOG_FILTER_MAX - 5, '*') + "|";
  const std::string over = longest + "x";
  ui().push_file_choices({"/w/b", "/w/c"});
  EXPECT_EQ(file_dialog_run(nullptr, path, "Открыть", over.c_str(), 1, nullptr, 1), 0);
  EXPECT_EQ(file_dialog_run_simple(nullptr, path, "Открыть", over.c_str(), 1, nullptr, 1), 0);
  // The refusal comes before a dialog opens: nothing is recorded and no answer is used up, so the
  // next call still receives "/w/b".
  EXPECT_TRUE(ui().file_choices().empty());
  EXPECT_EQ(file_dialog_run_simple(nullptr, path, "Открыть", longest.c_str(), 1, nullptr, 1), 1);
  EXPECT_STREQ(path, "/w/b");
}

// A run of any length shrinks to one backslash, not to half its length: four become one, and so do
// three standing alone. The dialog applies this to its start path, and it takes its filters as
// zero-separated strings.
TEST_F(FileDialogTest, AtAFolderDoubledBackslashesBecomeOne) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a\\\\b", "a\\b"}, {"a\\\\\\\\b", "a\\b"}, {"a\\b", "a\\b"}, {"\\\\\\", "\\"}, {"", ""}};
  for (const auto& c : cases) {
    std::string p = c.in;
    path_collapse_backslashes(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
  static const char kFilters[] = "Сцены\0*.j7\0";
  char path[PATH_BUFFER_SIZE] = "C:\\\\work\\\\a.j7";
  const std::string cwd = std::filesystem::current_path().string();
  ui().push_file_choice("/w/b.j7", 1);
  EXPECT_EQ(file_dialog_run_at_folder(nullptr, path, sizeof path, "Открыть", kFilters, 1, 1), 1);
  EXPECT_STREQ(path, "/w/b.j7");
  ASSERT_EQ(ui().file_choices().size(), 1u);
  EXPECT_EQ(ui().file_choices()[0].initial, "C:\\work\\a.j7");
  EXPECT_EQ(ui().file_choices()[0].filter, "Сцены|*.j7|");
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);  // the current folder never changes
  // An empty path starts at the current folder; a short buffer does not take a long path.
  char empty[PATH_BUFFER_SIZE] = "";
  ui().push_file_choice("/w/c.j7", 1);
  EXPECT_EQ(file_dialog_run_at_folder(nullptr, empty, sizeof empty, "Сохранить", kFilters, 1, 0), 1);
  // Records pile up within a test, so the second dialog is at index 1. Its start is the current
  // folder with a closing slash.
  EXPECT_EQ(ui().file_choices()[1].initial, cwd + "/");
  char small[6] = "x";
  // Ten characters and a terminator do not fit into six, so the call returns 0 and the buffer
  // keeps its "x".
  ui().push_file_choice("/w/long.j7", 1);
  EXPECT_EQ(file_dialog_run_at_folder(nullptr, small, sizeof small, "Сохранить", kFilters, 1, 0), 0);
  EXPECT_STREQ(small, "x");
}

TEST_F(FileDialogTest, RegisteredDocumentTypesByExtension) {
  // The record holds a kind number and no extension; the extension, ".dxf" for 42, is looked up
  // from the kind.
  static const FILETYPE_REC kTypes[] = {{nullptr, nullptr, 42, 0, 0}};
  filetype_registry_clear();
  filetype_register(kTypes, 1);
  // A value the function does not give, so that both outcomes are seen to be written: the record's
  // index when found, -1 when not. Only the last extension counts, and a name without a dot has
  // none.
  int index = -7;
  EXPECT_EQ(file_ext_is_registered("/w/Plan.DXF", &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(file_ext_is_registered("/w/plan.dxf.bak", &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(file_ext_is_registered("/w/dxf", &index), 0);
  filetype_registry_clear();
}

}  // namespace

namespace {

TEST_F(FileDialogTest, TheInformationLineGivesSizeAndDateOrSaysTheFileIsHeld) {
  const ordel_test::TempFolder folder{"filedlg_info"};
  const std::string file = folder.str() + "a.dxf", held = folder.str() + "held.jcf";
  ASSERT_TRUE(plat::write_file_atomic(file, std::string(1234, 'x')));
  const std::string line = file_dialog_info_text(file.c_str());
  // The expected line is built from the same size and date texts, joined by two spaces, so the
  // test does not depend on the clock.
  char size[64], date[64];
  ASSERT_TRUE(file_info_text(file.c_str(), size, date));
  EXPECT_EQ(line, std::string(size) + "  " + date);
  EXPECT_NE(line.find(txt_load(5309)), std::string::npos);
  EXPECT_EQ(file_dialog_info_text((folder.str() + "none").c_str()), "");
  EXPECT_EQ(file_dialog_info_text(nullptr), "");
  CCompoundLibVrt library;  // holds its file alone while open
  ASSERT_TRUE(library.Create(held.c_str(), "", "*.*", '|'));
  EXPECT_EQ(file_dialog_info_text(held.c_str()), txt_load(5767));
  library.Close();
  // Once the library lets go of its file, the line no longer says that it is held.
  EXPECT_NE(file_dialog_info_text(held.c_str()), txt_load(5767));
}

TEST_F(FileDialogTest, TheDefaultExtensionCompletesANameWithoutOne) {
  const ordel_test::TempFolder folder{"filedlg_ext"};
  const std::string base = folder.str();
  ASSERT_TRUE(plat::write_file_atomic(base + "plan.dxf", "x"));
  ASSERT_TRUE(plat::write_file_atomic(base + "both", "x"));
  ASSERT_TRUE(plat::write_file_atomic(base + "both.dxf", "x"));
  const struct {
    const char* chosen;
    const char* ext;
    int open;
    std::string result;
  } cases[] = {
      {"new", "dxf", 0, base + "new.dxf"},      // saving: always
      {"new", ".dxf", 0, base + "new.dxf"},     // with its dot
      {"new.txt", "dxf", 0, base + "new.txt"},  // a name with an extension keeps it
      {"plan", "dxf", 1, base + "plan.dxf"},    // opening: the name with it exists
      {"both", "dxf", 1, base + "both"},        // ... unless the name alone does
      {"none", "dxf", 1, base + "none"},        // ... or neither does
      {"new", nullptr, 0, base + "new"},
      {"new", "", 0, base + "new"},
  };
  // Both dialogs must complete names by the same rules. The first run uses up its answer and
  // changes the path, so the answer is queued again and the path emptied before the second.
  for (const auto& c : cases) {
    char path[PATH_BUFFER_SIZE] = "";
    ui().push_file_choice(base + c.chosen, 1);
    EXPECT_EQ(file_dialog_run(nullptr, path, "", "Чертежи|*.dxf|", 1, c.ext, c.open), 1) << c.chosen;
    EXPECT_EQ(path, c.result) << c.chosen << " " << (c.ext ? c.ext : "null");
    std::strcpy(path, "");
    ui().push_file_choice(base + c.chosen, 1);
    EXPECT_EQ(file_dialog_run_simple(nullptr, path, "", "Чертежи|*.dxf|", 1, c.ext, c.open), 1) << c.chosen;
    EXPECT_EQ(path, c.result) << c.chosen;
  }
}

}  // namespace

namespace {

// The extended dialog's collapse button: collapsed, the dialog ends a pixel
// above the preview's information line; expanded, its height comes back,
// twice over. Pressed headless through the answer script, as Qt would.
TEST_F(FileDialogTest, CollapseAndExpandTwiceRestoreTheHeight) {
  // The steps depend on each other, because the height to restore is remembered from the collapse
  // before. 400 lies below the information line at 300, so it becomes 300 - 1 = 299; then 299 goes
  // back to 400, a number the second call is not given. The caption names what the next press will
  // do.
  const struct {
    int height, info_top, want;
    int caption;
  } steps[] = {{400, 300, 299, 13734}, {299, 300, 400, 13733}, {380, 250, 249, 13734}, {249, 250, 380, 13733}};
  for (const auto& s : steps) {
    int height = -1;
    EXPECT_EQ(file_dialog_resize(s.height, s.info_top, &height), txt_load(s.caption));
    EXPECT_EQ(height, s.want);
  }
  std::vector<std::string> journal;
  ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  // Presses are played while the dialog is open and the choice ends it, so the four presses have
  // to be queued first.
  for (int k = 0; k < 4; ++k) ui().push_file_press(plat::file_control_answer(202, 0));
  ui().push_file_choice("/w/b.dxf", 1);
  char path[PATH_BUFFER_SIZE] = "/w/a.dxf";
  ASSERT_EQ(file_dialog_run(nullptr, path, "Открыть", "Чертежи|*.dxf|", 1, nullptr, 1), 1);
  const int full = plat::kHeadlessFileDialogHeight, low = plat::kHeadlessFileDialogInfoTop - 1;
  const std::string collapse = txt_load(13733), expand = txt_load(13734);
  // Each press leaves a line with the button's new caption and the new height; the last line is
  // the chosen path.
  const std::vector<std::string> want = {
      "Открыть: 202 -> " + expand + ", " + std::to_string(low),
      "Открыть: 202 -> " + collapse + ", " + std::to_string(full),
      "Открыть: 202 -> " + expand + ", " + std::to_string(low),
      "Открыть: 202 -> " + collapse + ", " + std::to_string(full), "Открыть: /w/b.dxf"};
  EXPECT_EQ(journal, want);
  // The simple dialog has none of it.
  journal.clear();
  // A press on a control that the dialog lacks is journaled and passed over; the dialog goes on to
  // the choice and still returns 1.
  ui().push_file_press(plat::file_control_answer(202, 0));
  ui().push_file_choice("/w/b.dxf", 1);
  ASSERT_EQ(file_dialog_run_simple(nullptr, path, "Открыть", "Чертежи|*.dxf|", 1, nullptr, 1), 1);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0], "Открыть: 202: not there or disabled");
  // The sink refers to the local journal, so it must be removed before the test returns.
  ui().set_journal_sink(nullptr);
}

// The preview switch (432) and the document type flag (431): with the
// switch off nothing is previewed; the flag only for a kind registered with
// the view button, and it reaches the kind's preview. The options button
// (201) is there, disabled, without an options routine.
int g_preview_calls = 0, g_preview_flag = -1;
// Stands in for a kind's preview routine: it counts its calls and keeps the flag it was given, and
// its 1 reports a preview as shown.
int counting_preview(plat::WindowHandle, plat::WindowHandle, plat::WindowHandle, int, const char*, int flag, int) {
  ++g_preview_calls;
  g_preview_flag = flag;
  return 1;
}

TEST_F(FileDialogTest, ThePreviewSwitchAndTheTypeFlag) {
  // Both kinds share the preview routine and differ in the view button, so a difference in how
  // control 431 behaves comes from that flag.
  static const FILETYPE_REC kTypes[] = {{&counting_preview, nullptr, 42, FILETYPE_VIEW_BUTTON, 0},
                                        {&counting_preview, nullptr, 43, 0, 0}};
  filetype_registry_clear();
  filetype_register(kTypes, 2);
  file_dialog_look_set([](plat::WindowHandle, const char*) { return 1; }, "Знаки");
  std::vector<std::string> journal;
  ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  char path[PATH_BUFFER_SIZE] = "/w/a.dxf";
  const char* kTwo = "Чертежи|*.dxf|Таблицы|*.dbf|";
  // Runs one dialog: the counters are reset, the control presses are played in the order given,
  // then a file is previewed, and a choice closes it. The controls come before the file so that
  // the preview already sees their new state.
  const auto run = [&](std::initializer_list<std::pair<int, int>> controls, const char* previewed) {
    g_preview_calls = 0;
    g_preview_flag = -1;
    for (const auto& [control, value] : controls) ui().push_file_press(plat::file_control_answer(control, value));
    // A press that is a plain path, not a control's answer, makes the dialog preview that file.
    ui().push_file_press(previewed);
    ui().push_file_choice("/w/b.dxf", 1);
    // The previous run left the chosen name in the path. It must name the file under test again,
    // because the controls are pressed before the file itself and their state follows the kind of
    // the start path.
    std::strcpy(path, previewed);
    return file_dialog_run(nullptr, path, "Открыть", kTwo, 1, nullptr, 1);
  };
  // Kind 42 is ".dxf" (with the view button), 43 ".lst".
  const std::string with_button = "/w/a.dxf";
  ASSERT_EQ(run({{432, 0}}, with_button.c_str()), 1);
  EXPECT_EQ(g_preview_calls, 0);
  EXPECT_EQ(file_dialog_preview_on(), 0);
  // The switch stayed off after the last dialog, so it has to be turned on again before a preview
  // can be counted.
  ASSERT_EQ(run({{432, 1}, {431, 0}}, with_button.c_str()), 1);
  EXPECT_EQ(g_preview_calls, 1);
  EXPECT_EQ(g_preview_flag, 0);
  EXPECT_EQ(file_dialog_type_flag(), 0);
  // 432 is not pressed here: the preview runs because the switch is still on from the run before.
  ASSERT_EQ(run({{431, 1}}, with_button.c_str()), 1);
  EXPECT_EQ(g_preview_flag, 1);
  // The journal has gathered the lines of all runs so far; this one comes from the second.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Открыть: 431 -> 0"), journal.end());
  // A kind without the view button leaves the flag alone.
  journal.clear();
  ASSERT_EQ(run({{431, 0}}, "/w/a.lst"), 1);
  // Still the 1 set two checks earlier, as the press on 431 was refused.
  EXPECT_EQ(file_dialog_type_flag(), 1);
  EXPECT_EQ(journal[0], "Открыть: 431: not there or disabled");
  file_dialog_look_set(nullptr, nullptr);
  journal.clear();
  ui().push_file_press(plat::file_control_answer(201, 0));
  ui().push_file_choice("/w/b.dxf", 1);
  ASSERT_EQ(file_dialog_run(nullptr, path, "Открыть", kTwo, 1, nullptr, 1), 1);
  EXPECT_EQ(journal[0], "Открыть: 201: not there or disabled");
  ui().set_journal_sink(nullptr);
  // The switch and the flag outlive the dialog, so both are left on for the tests that follow.
  file_dialog_preview_set(1);
  file_dialog_type_flag_set(1);
  filetype_registry_clear();
}

}  // namespace
