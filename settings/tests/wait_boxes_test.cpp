/*
 * Checks two kinds of waiting: for a real child program, and in a box whose timer ticks watch a
 * pipe. The process tests judge by the returned code, by the file that a shell script writes, and
 * by /proc, where an unreaped child shows as a zombie. In the box tests closing the write end of
 * the pipe is the stop signal; the next tick notices it and ends the box. The remaining tests
 * cover the header passed through a pipe and the start and stop calls on the headless host.
 */
#include "settings/dialogs/wait_boxes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/messages.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

// A file that is missing or cannot be opened gives an empty string, not an error; the callers use
// this to tell that a program has not written yet or that a process has gone.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Children of this process that ended and were not reaped.
std::set<long> zombie_children() {
  std::set<long> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(it->path().string() + "/stat");
    // The program name stands in parentheses and may itself hold blanks or a ')', so the fields
    // are counted from the last one: "12 (a) b) Z 7" leaves "Z 7", the state and the parent.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (state == 'Z' && parent == getpid()) found.insert(std::stol(name));
  }
  return found;
}

class WaitProcessTest : public ::testing::Test {
 protected:
  ordel_test::TempFolder dir_{"m16_wait"};
  ordel_test::HeadlessBoxes boxes_;
};

// The child sleeps before it writes its arguments, one a line: the file is
// whole when the call returns only if the call waited for the end.
TEST_F(WaitProcessTest, ReturnsAfterTheProgramEndedWithEachArgumentWhole) {
  const std::string out = dir_.str() + "my out.txt";
  // After sh -c the first argument following the script becomes $0, here the output path, and "$@"
  // holds only those after it.
  const std::string script = "sleep 0.3; printf '%s\\n' \"$@\" > \"$0\"";
  EXPECT_EQ(wait_process_run_args({"/bin/sh", "-c", script, out, "with blanks", "$(touch x)", "два"}), WAIT_ENDED);
  EXPECT_EQ(read_text(out), "with blanks\n$(touch x)\n" + plat::cp1251_to_utf8("два") + "\n");

  // A command line: double quotes keep blanks inside one argument.
  const std::string line = "/bin/sh -c \"sleep 0.2; echo $1 > '" + out + "'\" sh \"a  b\"";
  // Without this the file of the first run could pass for the output of the second.
  std::remove(out.c_str());
  EXPECT_EQ(wait_process_run(line.c_str()), WAIT_ENDED);
  // The argument arrives with both blanks; the unquoted $1 in the script is then split by the
  // shell, and echo joins the words with one.
  EXPECT_EQ(read_text(out), "a b\n");
}

TEST_F(WaitProcessTest, AProgramThatCannotStartSaysSo) {
  EXPECT_EQ(wait_process_run_args({dir_.str() + "no such program"}), WAIT_NOT_STARTED);
  EXPECT_EQ(wait_process_run_args({"m16-no-such-program-on-path"}), WAIT_NOT_STARTED);
  EXPECT_EQ(wait_process_run(""), WAIT_NOT_STARTED);
  EXPECT_EQ(wait_process_run(nullptr), WAIT_NOT_STARTED);
}

TEST_F(WaitProcessTest, AQuitRequestLeavesTheProgramRunning) {
  const std::string out = dir_.str() + "late.txt";
  const std::set<long> earlier = zombie_children();  // other tests' children
  boxes_.ui().request_quit();
  // Past the first two seconds the backend is asked; it is quitting.
  EXPECT_EQ(wait_process_run_args({"/bin/sh", "-c", "sleep 3.5; echo done > \"$0\"", out}), WAIT_LEFT);
  // Still empty, as the child sleeps 3.5 seconds before it writes: the call came back before the
  // program ended.
  EXPECT_EQ(read_text(out), "");
  boxes_.ui().reset_record();
  // Once it has ended, the program left running is reaped: no child of ours
  // stays behind as a zombie.
  for (int i = 0; i < 500 && read_text(out).empty(); ++i) usleep(20000);
  ASSERT_EQ(read_text(out), "done\n");
  std::set<long> left;
  // The file is written before the shell exits, so reaping may come a little later; it is polled
  // for up to 250 times 20 ms, five seconds. Zombies noted in earlier do not count.
  for (int i = 0; i < 250; ++i) {
    left.clear();
    for (long pid : zombie_children())
      if (!earlier.count(pid)) left.insert(pid);
    if (left.empty()) break;
    usleep(20000);
  }
  EXPECT_TRUE(left.empty());
}

}  // namespace

namespace {

// The threaded box's procedure on the headless host over a real pipe: its
// ticks are sent by hand, as that host fires no timers.
class WaitBoxTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    ASSERT_EQ(pipe(fds_), 0);
  }
  void TearDown() override {
    // Descriptors already closed are marked -1, so none is closed twice.
    for (int fd : fds_)
      if (fd >= 0) close(fd);
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  void stop() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  static void tick(plat::TmplDialog* d) { d->send(plat::WM_TIMER, WAIT_BOX_TIMER, 0); }
  int fds_[2] = {-1, -1};
};

TEST_F(WaitBoxTest, OnlyTheStopEndsTheBoxAlsoBeforeItAppeared) {
  for (const bool stopped_first : {false, true}) {
    SCOPED_TRACE(stopped_first);
    // The first pass uses the pipe from SetUp and closes both ends, so the second needs a new one.
    if (stopped_first) {
      ASSERT_EQ(pipe(fds_), 0);
      stop();
    }
    WAIT_BOX box{fds_[0], "Идёт расчёт"};
    plat::TmplDialog* d = plat::tmpl_host().create_modeless(nullptr, "#4013", &wait_box_proc, &box, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(1033), "Идёт расчёт");
    d->send(plat::WM_COMMAND, plat::IDOK, 0);
    d->send(plat::WM_COMMAND, plat::IDCANCEL, 0);
    d->send(plat::WM_CLOSE, 0, 0);
    // Holds in the second pass too, where the pipe was closed before the box was created: only a
    // tick looks at it.
    EXPECT_EQ(box.ended, 0);
    if (!stopped_first) {
      tick(d);
      EXPECT_EQ(box.ended, 0);
      stop();
    }
    tick(d);
    EXPECT_EQ(box.ended, plat::IDOK);
    plat::tmpl_host().destroy_modeless(d);
    close(fds_[0]);
    fds_[0] = -1;
  }
}

TEST_F(WaitBoxTest, TheBarStartsAgainAfterAHundredTicks) {
  WAIT_BOX box{fds_[0], ""};
  plat::TmplDialog* d = plat::tmpl_host().create_modeless(nullptr, "#4013", &wait_box_proc, &box, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->text(1033).empty());  // an empty text keeps the template's
  for (int n = 1; n <= 101; ++n) {
    tick(d);
    if (n == 99) {
      EXPECT_EQ(d->pos(361), 99);
    }
  }
  // The position follows the tick count up to 99 at least, and tick 101 stands at 1 again.
  EXPECT_EQ(d->pos(361), 1);
  EXPECT_EQ(box.ended, 0);
  plat::tmpl_host().destroy_modeless(d);
}

TEST_F(WaitBoxTest, TheHelpersHeaderIsReadBackOrRefused) {
  const std::string whole = wait_box_header("<ui/>", "Подождите");
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"whole", whole, true},
      {"cut short", whole.substr(0, whole.size() - 1), false},
      {"a length past the limit", std::string("\x01\x00\x01\x00", 4) + std::string(16, 'x'), false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    // With the write end closed, a header cut short meets the end of the input; otherwise the
    // reader could block waiting for the rest.
    close(p[1]);
    std::string form, text;
    EXPECT_EQ(wait_box_read_header(p[0], form, text), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(form, "<ui/>");
      EXPECT_EQ(text, "Подождите");
    }
    close(p[0]);
  }
}

TEST_F(WaitBoxTest, HeadlessStartAndStopReturnAtOnceAndTwiceIsHarmless) {
  CWaitDialog wait;
  EXPECT_EQ(wait.text, txt_load(9522));
  wait.StartThread();
  EXPECT_FALSE(wait.Running());
  wait.StopThread();
  wait.StopThread();
  EXPECT_FALSE(wait.Running());
}

}  // namespace
