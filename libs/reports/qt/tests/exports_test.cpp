// The built library shows exactly its eighteen exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "testing/run_program.h"

namespace {

TEST(RepvexLibrary, ExportsExactlyItsEighteenNames) {
  const ordel_test::ProgramRun nm =
      ordel_test::run_program("/usr/bin/nm", {"-D", "--defined-only", plat::program_folder() + "libRepvex.so"});
  if (nm.status != 0) GTEST_SKIP() << "nm is not available: " << nm.output;
  std::vector<std::string> names;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.rfind(' ');
    if (blank != std::string::npos) names.push_back(line.substr(blank + 1));
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "_AddListViewItem", "_AddTreeNode",      "_CenterFormOnScreen", "_CreateRPvForm",  "_CreateReports",
      "_FormShow",        "_GetFormSize",      "_GetIncludeVersion",  "_InsertTreeNodeAfter", "_ListItemAction",
      "_ListViewAction",  "_MoveTreeNode",     "_RPvFormAction",      "_RunIIForm",      "_SetApplicationHandler",
      "_SetFormSize",     "_TreeNodeAction",   "_TreeViewAction"};
  EXPECT_EQ(names, expected);
}

}  // namespace
