// The statements run from macros: let, defarrays, getvar, writestr (into
// files, through links, into FIFOs and devices), readstr and alternative with
// its choice menus.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/service.h"
#include "commands/statements.h"
#include "core/app/seams.h"
#include "core/tests/capture.h"
#include "macro/choice.h"
#include "macro/statements.h"
#include "macro/tests/macro_run_env.h"
#include "platform/files/winerr.h"
#include "testing/device_node.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

// Each test writes a short macro, hands it to run() and then looks at what is left: variables
// through number() and text(), messages through shown(), files in folder_, and error codes in
// test_capture::reports(). A statement that fails ends the macro, so many scripts put an
// assignment or a further statement after it, whose missing effect shows where the macro stopped.
// Handlers, prompts and macro settings are global state, which is why SetUp and TearDown set them
// back around each test.
class StatementsTest : public MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    commands_set_handlers();
    cmd_set_handler(37, &macro_test::stand_in_macro);
    statement_neighbours = {};
    test_capture::reports().clear();
    // The reports list outlives a single test and is emptied before the seam starts to fill it. A
    // null file name is kept as an empty string, so a report can be compared as a plain pair.
    app_seams.msg_compose_by_type = [](int code, const char* file) {
      test_capture::reports().push_back({code, file ? file : ""});
    };
  }
  // Echo and position report go back to 0 and 1 because the MacroMode test leaves them the other
  // way round, and a later test would then find echoed lines among its messages.
  void TearDown() override {
    app_seams.msg_compose_by_type = nullptr;
    statement_neighbours = {};
    macro_state.mac_echo = 0;
    macro_state.mac_position_report = 1;
    MacroRunTest::TearDown();
  }
  // Binary mode keeps the \r\n pairs visible to the comparison. A file that cannot be opened reads
  // as an empty string, the same as an empty file.
  std::string read(const std::string& name) {
    std::ifstream in(folder_.str() + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string quoted(const std::string& name) { return "\"" + folder_.str() + name + "\""; }
};

TEST_F(StatementsTest, LetAssignsAndDefarraysDefinesArrays) {
  // The indices assigned equal the declared sizes, so array elements count from 1: m[3] is the
  // last of three. The last line also shows two assignments standing side by side.
  run("global x m n;\n"
      "let x=2+3\n"
      "defarrays m[3] n[2,2];\n"
      "m[3]=x n[2,2]=7\n");
  EXPECT_EQ(number("x"), 5);
  EXPECT_EQ(number("m[3]"), 5);
  EXPECT_EQ(number("n[2,2]"), 7);
  EXPECT_TRUE(shown().empty());
}

TEST_F(StatementsTest, DefarraysWithoutAnItemGivesTwoAndEndsTheMacro) {
  run("global x;\ndefarrays;\nx=1\n");
  // The global line alone does not make this lookup find x, so a null here means that x=1 was
  // never reached.
  EXPECT_EQ(mac_lookup_var("x", 1, 0) ? 1 : 0, 0);
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, GetvarStoresTheAnswerOrTheKeptDefault) {
  // The answer goes to the variable named by the setname before it. A value after the prompt is
  // the answer (42); with default, a bare semicolon keeps the default ("kept"), while a further
  // value replaces it, so "default 1 2" gives 2.
  run("global a b c;\n"
      "setname a\n"
      "getvar \"Prompt\" 42\n"
      "setname b\n"
      "getvar \"Prompt\" default \"kept\" ;\n"
      "setname c\n"
      "getvar \"Prompt\" default 1 2\n");
  EXPECT_EQ(number("a"), 42);
  EXPECT_EQ(text("b"), "kept");
  EXPECT_EQ(number("c"), 2);
}

TEST_F(StatementsTest, WritestrWritesLinesAndReplacesTheFileOnlyOnEnter) {
  std::ofstream(folder_.str() + "keep.txt") << "old";
  // In the second statement the 1 is a good item and the call of nosuch fails after it. The old
  // content must survive even though part of the new one was already worked out.
  run("writestr " + quoted("out.txt") + " 2.5 \"text\" 3;\n"
      "writestr " + quoted("keep.txt") + " 1 nosuch(1);\n");
  EXPECT_EQ(read("out.txt"), "2.5\r\ntext\r\n3\r\n");
  EXPECT_EQ(read("keep.txt"), "old");
  // The abandoned write must not leave its temporary file beside the target either.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    EXPECT_EQ(entry.path().extension() != ".tmp", true) << entry.path();
}

// lstat looks at the link itself, so a link to a file or device counts as S_IFLNK and not as what
// it points to. A path that does not exist is of no kind and gives false.
bool is_kind(const std::string& path, mode_t kind) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

TEST_F(StatementsTest, WritestrFollowsLinksAndRefusesFifos) {
  const std::string dir = folder_.str();
  std::ofstream(dir + "target.txt") << "old";
  // The mode is set explicitly so that the check for 0640 further down shows the rewritten target
  // keeping its permissions.
  chmod((dir + "target.txt").c_str(), 0640);
  // A relative link target is resolved from the link's own folder, not from the current directory.
  ASSERT_EQ(symlink("target.txt", (dir + "link").c_str()), 0);
  // A link planted under a temporary name one could foresee leads nowhere.
  std::ofstream(dir + "victim.txt") << "untouched";
  const std::string foreseen = dir + "out.txt." + std::to_string(getpid()) + ".tmp";
  ASSERT_EQ(symlink((dir + "victim.txt").c_str(), foreseen.c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "heard").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir + "unheard").c_str(), 0600), 0);
  // With O_NONBLOCK a FIFO opens for reading at once, without waiting for a writer. The open
  // reader also means that a writer would not block here, so only a refusal keeps the text out.
  const int reader = open((dir + "heard").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  run("writestr " + quoted("link") + " 1 \"two\";\n"
      "writestr " + quoted("out.txt") + " 3;\n"
      "writestr " + quoted("heard") + " \"to the reader\";\n"
      "writestr " + quoted("unheard") + " \"nobody\";\n"
      "writestr " + quoted("never.txt") + " 4;\n");
  EXPECT_EQ(read("target.txt"), "1\r\ntwo\r\n");
  struct stat st;
  ASSERT_EQ(stat((dir + "target.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read("out.txt"), "3\r\n");
  EXPECT_EQ(read("victim.txt"), "untouched");
  // A FIFO, read or not, is refused by name and cause before it is opened:
  // its reader gets nothing, and the macro stops there.
  char heard[32] = {};
  // The global read is meant, not the fixture's member of that name. On a FIFO that nobody holds
  // open for writing it returns 0; any bytes written earlier would come back as a positive count.
  EXPECT_EQ(::read(reader, heard, sizeof heard), 0);
  close(reader);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(dir + "heard"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("FIFO"), std::string::npos) << lines[0];
  EXPECT_TRUE(test_capture::reports().empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "never.txt"));
  // The content went to target.txt, so the link must still be a link and not a regular file put in
  // its place.
  EXPECT_TRUE(is_kind(dir + "link", S_IFLNK));
  EXPECT_TRUE(is_kind(foreseen, S_IFLNK));
  for (const char* fifo : {"heard", "unheard"}) EXPECT_TRUE(is_kind(dir + fifo, S_IFIFO)) << fifo;
}

TEST_F(StatementsTest, WritestrRefusesADevice) {
  // Through links to the system's own devices, which every machine has.
  const std::string null_device = folder_.str() + "null", full_device = folder_.str() + "full";
  ASSERT_EQ(symlink("/dev/null", null_device.c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", full_device.c_str()), 0);
  run("global x;\n"
      "writestr \"" + null_device + "\" \"gone\";\n"
      "x=1\n"
      "writestr \"" + full_device + "\" \"lost\";\n"
      "x=2\n");
  // Refused by name before anything goes into it; the macro stops there.
  const std::vector<std::string> lines = shown();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find(null_device), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"gone\""), std::string::npos) << lines[1];  // the line it stopped at
  EXPECT_TRUE(test_capture::reports().empty());
  for (const std::string& device : {null_device, full_device}) EXPECT_TRUE(is_kind(device, S_IFLNK)) << device;
  // Replacing the target, as is done for ordinary files, would have left a regular file where the
  // character device was.
  for (const char* device : {"/dev/null", "/dev/full"}) EXPECT_TRUE(is_kind(device, S_IFCHR)) << device;
}

TEST_F(StatementsTest, NumberedOptionsAskAgainForANumberOutsideTheList) {
  // Fed as typed input and not run as a macro, so 4, outside the three options, brings message
  // 13303 and the question again; the 2 then counts.
  Feed feed{"setname c", "alternative \"Which\" keys \"one\" \"two\" \"three\" done", "4", "2"};
  mac_cmd_loop();
  EXPECT_EQ(number("c"), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13303)});
}

TEST_F(StatementsTest, InAMacroANumberOutsideTheListEndsIt) {
  run("global c;\n"
      "setname c\n"
      "alternative \"Which\" keys \"one\" \"two\" \"three\" done 4 2\n"
      "c=9\n");
  EXPECT_EQ(shown()[0], said(13303));
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, TheOptionsTakeTheDefaultAndTheOptionNames) {
  run("global c d;\n"
      "setname c\n"
      "alternative \"Which\" keys default 3 \"a\" \"b\" \"c\" done\n"
      "done\n"
      "setname d\n"
      "alternative \"Which\" keys \"a\" \"b\" done\n"
      "2\n");
  // Answering done leaves c reading 0, not the default 3.
  EXPECT_EQ(number("c"), 0);
  EXPECT_EQ(number("d"), 2);
  // The option texts are the registry's again afterwards.
  EXPECT_STREQ(keyword_find(17626)->keyword, "1");
}

TEST_F(StatementsTest, ATwentyFifthItemIsRefusedWithTheLimit) {
  std::string items;
  // Items i0 to i24 make 25, one more than the 24 named in the message.
  for (int i = 0; i < 25; ++i) items += " \"i" + std::to_string(i) + "\"";
  run("alternative \"Which\" keys" + items + " ;\n");
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], std::string(txt_load(13304)) + " 24");
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, TheBoxAndListsAnswerFromTheScript) {
  // The scripted choices count from 0 and the statement's results from 1, so button 1 gives b=2
  // and list entry 2 gives l=3. Both must be queued before run(), which goes through the whole
  // macro.
  boxes_.ui().push_button_choices({1});
  boxes_.ui().push_list_choices({2});
  run("global b l e;\n"
      "setname b\n"
      "alternative \"Box\" msgbox \"yes\" \"no\" \"maybe\" text \"Line one\" \"\" done done\n"
      "setname l\n"
      "alternative \"List\" list \"a\" \"b\" \"c\" done\n"
      "setname e\n"
      "alternative \"Empty\" list ;\n");
  EXPECT_EQ(number("b"), 2);
  EXPECT_EQ(number("l"), 3);
  const auto& box = boxes_.ui().button_boxes();
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].caption, "Box");
  EXPECT_EQ(box[0].text, "Line one\r\n ");
  EXPECT_EQ(box[0].buttons, (std::vector<std::string>{"yes", "no", "maybe"}));
  // The empty list at the end opens no list box: only the one with a, b and c is recorded.
  ASSERT_EQ(boxes_.ui().lists().size(), 1u);
  EXPECT_EQ(boxes_.ui().lists()[0].items, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, JoinedLinesShowAnEmptyLineAsABlank) {
  TXT_LIST list{};
  ASSERT_TRUE(txtlist_init(&list, 0));
  txtlist_add(&list, "a");
  txtlist_add(&list, "");
  txtlist_add(&list, "b");
  char out[64];
  // The line break goes between entries and not after the last, and the empty middle entry becomes
  // one blank.
  alt_join_lines(&list, out, sizeof out);
  EXPECT_STREQ(out, "a\r\n \r\nb");
  txtlist_free(&list);
}

TEST_F(StatementsTest, TheRangeChecksOfTheSettings) {
  // Both ends belong to the ranges: 0 to 4 here, -1 to 4 below. The 4.5 shows that a fraction
  // above the top is refused and not cut down to 4.
  for (double ok : {0.0, 1.0, 4.0}) EXPECT_TRUE(alt_check_range4(ok));
  for (double bad : {-1.0, 5.0}) EXPECT_FALSE(alt_check_range4(bad));
  for (double ok : {-1.0, 0.0, 4.0}) EXPECT_TRUE(alt_check_range_m1_4(ok));
  for (double bad : {-2.0, 4.5}) EXPECT_FALSE(alt_check_range_m1_4(bad));
}

TEST_F(StatementsTest, ExpressionCatchesAnErrorIntoItsVariable) {
  const std::string path = folder_.str() + "main.mac";
  // With a second variable, the error text of "1+" lands in e and the macro goes on. "1/0" has no
  // such variable, so its error is shown and ends the macro before f=0, which is why f is still 6.
  run("global r e f;\n"
      "expression \"1+\" r e;\n"
      "expression \"2*3\" f;\n"
      "expression \"1/0\" r;\n"
      "f=0\n");
  EXPECT_EQ(text("e"), txt_load(13031));
  EXPECT_EQ(number("f"), 6);
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], txt_load(13041));
  EXPECT_EQ(lines[2], said(5870, path));
}

TEST_F(StatementsTest, ExpressionRefusesAnEmptyText) {
  // A text of blanks alone counts as empty.
  run("global r;\nexpression \" \" r;\n");
  EXPECT_EQ(shown()[0], said(13275));
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, ReadstrFillsArraysAndSkipsEmptyLines) {
  // The first line fills the whole array a; the empty line and the one of blanks are passed over,
  // so b gets "four". The last line has no line end and is 300 characters long, with 5 and 6 at
  // its two ends for c and d.
  std::ofstream(folder_.str() + "in.txt", std::ios::binary)
      << "1, 2, 3\r\n\r\n   \r\n\"four\"\n" << "5" << std::string(298, ' ') << "6";
  run("global a b c d;\n"
      "defarrays a[3];\n"
      "readstr " + quoted("in.txt") + " a b c d;\n");
  EXPECT_EQ(number("a[1]") + number("a[2]") + number("a[3]"), 6);
  EXPECT_EQ(number("a[3]"), 3);
  EXPECT_EQ(text("b"), "four");
  EXPECT_EQ(number("c"), 5);
  EXPECT_EQ(number("d"), 6);
  EXPECT_TRUE(shown().empty());
}

TEST_F(StatementsTest, ReadstrDiscardsNamesPastTheEndAndRefusesALeadingComma) {
  std::ofstream(folder_.str() + "one.txt") << "7\n";
  std::ofstream(folder_.str() + "comma.txt") << ",7\n";
  run("global a b c;\n"
      "readstr " + quoted("one.txt") + " a b c;\n"
      "readstr " + quoted("comma.txt") + " b;\n"
      "b=1\n");
  EXPECT_EQ(number("a"), 7);
  EXPECT_EQ(mac_lookup_var("b", 1, 0) ? 1 : 0, 1);
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  // The first message is already about comma.txt, so the names b and c left over after the single
  // 7 of one.txt caused none.
  EXPECT_EQ(lines[0], said(13011, folder_.str() + "comma.txt"));
}

// A FIFO would wait for a writer and a device might never end: neither is read.
TEST_F(StatementsTest, ReadstrRefusesWhatIsNotARegularFile) {
  const std::string fifo = folder_.str() + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The trailing dot names the folder itself, a path that exists but is a directory.
  std::vector<std::string> paths = {fifo, folder_.str() + "."};
  // The device joins the list only where one could be made; otherwise the FIFO and the folder are
  // tested alone.
  if (const std::string device = ordel_test::memory_device(folder_.str(), "zero", 5); !device.empty())
    paths.push_back(device);
  for (const std::string& path : paths) {
    // The whole list is compared below, so reports of the path before must not remain in it.
    test_capture::reports().clear();
    run("global a;\nreadstr \"" + path + "\" a;\na=1\n");
    EXPECT_EQ(test_capture::reports(), (std::vector<test_capture::Report>{{200 + plat::kErrorAccessDenied, path}})) << path;
    const auto lines = shown();
    ASSERT_FALSE(lines.empty()) << path;
    EXPECT_EQ(lines[0], said(13011, path));
    EXPECT_EQ(mac_lookup_var("a", 1, 0) ? 1 : 0, 0) << path;
  }
}

// The prompt seam takes a plain function pointer, which cannot carry state, so the calls are
// counted here and the test resets the count.
int g_prompted = 0;
// Returns REQ_DONE without touching the output, as when the question is left with no point given.
int no_point(const char*, int, double*) {
  ++g_prompted;
  return REQ_DONE;
}

TEST_F(StatementsTest, GetStoresTheMissingMarkWhenNoPointIsAllowed) {
  statement_neighbours.point_prompt = &no_point;
  g_prompted = 0;
  run("global x y z;\n"
      "get \"Where\" Expand point x y z\n");
  EXPECT_EQ(g_prompted, 1);
  // The mark is a float constant widened to double. It differs slightly from the double 1e35, so
  // the comparison needs the same cast. One prompt call marks all three variables.
  for (const char* v : {"x", "y", "z"}) EXPECT_EQ(number(v), static_cast<double>(1e35f));
  EXPECT_TRUE(shown().empty());
}

TEST_F(StatementsTest, GetWithoutThePromptsSaysTheyAreNotHere) {
  // SetUp left statement_neighbours empty, so there is no prompt to call; the message names the
  // keyword that needed it.
  run("global x y z;\n"
      "get \"Where\" point x y z\n");
  EXPECT_EQ(shown()[0], said(5367, "point"));
  EXPECT_EQ(number("x"), 0);
  run("global d;\nget \"How far\" distance d\n");
  EXPECT_EQ(shown()[0], said(5367, "distance"));
}

// Answers in radians when asked for an angle and with a plain 12.5 otherwise, so the two uses of
// the one seam can be told apart. The 3 returned stands for a value given, unlike REQ_DONE.
int quarter_turn(const char*, int angle, double* value) {
  *value = angle ? M_PI / 2 : 12.5;
  return 3;
}

TEST_F(StatementsTest, GetTakesDistancesAndAnglesInDegrees) {
  statement_neighbours.value_prompt = &quarter_turn;
  run("global d a;\n"
      "get \"How far\" distance d\n"
      "get \"Which way\" angle a\n");
  EXPECT_EQ(number("d"), 12.5);
  // Pi/2 from the prompt is stored as 90 degrees; the tolerance allows for rounding in the
  // conversion.
  EXPECT_NEAR(number("a"), 90, 1e-9);
}

TEST_F(StatementsTest, GetAsksForAFileName) {
  boxes_.ui().push_file_choice(folder_.str() + "chosen.txt", 1);
  run("global p n;\n"
      "setname n\n"
      "get \"Pick\" filename \"\" \"\" yes p\n");
  // The path goes to p, named in the statement itself, while the setname variable n takes the
  // numeric result.
  EXPECT_EQ(text("p"), folder_.str() + "chosen.txt");
  EXPECT_EQ(number("n"), 1);
}

TEST_F(StatementsTest, MacroModeSwitchesTheEchoAndTheReport) {
  run("global t s;\n"
      "setname t\n"
      "MacroMode Trace yes\n"
      "setname s\n"
      "MacroMode ShowError no\n");
  EXPECT_EQ(number("t"), 1);
  EXPECT_EQ(number("s"), 0);
  EXPECT_EQ(macro_state.mac_echo, 1);
  EXPECT_EQ(macro_state.mac_position_report, 0);
  // The echo starts with the line after the one that switches it on, so "MacroMode Trace yes"
  // itself is not shown.
  EXPECT_EQ(shown(), (std::vector<std::string>{"setname s", "MacroMode ShowError no"}));
}

TEST_F(StatementsTest, WaitReturnsAtOnceHeadless) {
  run("global w;\nwait\nw=1\n");
  EXPECT_EQ(number("w"), 1);
}

}  // namespace
