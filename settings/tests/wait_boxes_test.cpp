#include "settings/dialogs/wait_boxes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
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
  const std::string script = "sleep 0.3; printf '%s\\n' \"$@\" > \"$0\"";
  EXPECT_EQ(wait_process_run_args({"/bin/sh", "-c", script, out, "with blanks", "$(touch x)", "два"}), WAIT_ENDED);
  EXPECT_EQ(read_text(out), "with blanks\n$(touch x)\n" + plat::cp1251_to_utf8("два") + "\n");

  // A command line: double quotes keep blanks inside one argument.
  const std::string line = "/bin/sh -c \"sleep 0.2; echo $1 > '" + out + "'\" sh \"a  b\"";
  std::remove(out.c_str());
  EXPECT_EQ(wait_process_run(line.c_str()), WAIT_ENDED);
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
  boxes_.ui().request_quit();
  // Past the first two seconds the backend is asked; it is quitting.
  EXPECT_EQ(wait_process_run_args({"/bin/sh", "-c", "sleep 3.5; echo done > \"$0\"", out}), WAIT_LEFT);
  EXPECT_EQ(read_text(out), "");
  boxes_.ui().reset_record();
}

}  // namespace
