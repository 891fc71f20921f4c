// The built library shows exactly its eighteen exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "testing/exported_names.h"
#include "testing/oracle.h"

namespace {

// Compares the symbols that nm finds in the built library beside the test program with a fixed
// list. Whole vectors are compared, so an extra, missing, renamed or misplaced name fails.
TEST(RepvexLibrary, ExportsExactlyItsEighteenNames) {
  std::string why;
  const auto names = ordel_test::exported_names(plat::program_folder() + "libRepvex.so", &why);
  ORDEL_REQUIRE_ORACLE(names) << "nm is not available: " << why;
  // Byte order, capitals before small letters, so _CreateRPvForm stands ahead of _CreateReports; a
  // new name goes in by the same rule.
  const std::vector<std::string> expected = {
      "_AddListViewItem", "_AddTreeNode",      "_CenterFormOnScreen", "_CreateRPvForm",  "_CreateReports",
      "_FormShow",        "_GetFormSize",      "_GetIncludeVersion",  "_InsertTreeNodeAfter", "_ListItemAction",
      "_ListViewAction",  "_MoveTreeNode",     "_RPvFormAction",      "_RunIIForm",      "_SetApplicationHandler",
      "_SetFormSize",     "_TreeNodeAction",   "_TreeViewAction"};
  EXPECT_EQ(*names, expected);
}

}  // namespace
