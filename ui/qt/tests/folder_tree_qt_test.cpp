/*
 * Checks a folder tree widget against real folders made in a temporary directory. Qt is started
 * once for the whole suite, while each test builds its own tree and must call Populate before it
 * selects anything. Selecting a path walks down from "/" and reads folders on the way, so the
 * tests reach their own folder first and then look at its children. One test follows when a
 * folder's children are read, the other which folder a complete, partly missing or slash-ended
 * path leads to.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "platform/qt/qt_ui.h"
#include "testing/temp_folder.h"
#include "ui/qt/folder_tree.h"

namespace folder_tree_cases {

class FolderTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so that the argument strings and the array stay valid after this function returns,
    // for as long as Qt runs.
    static char name[] = "t";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  void SetUp() override {
    // Folder a gets two children and empty gets none, which is what the expand button and the
    // child counts are checked against.
    for (const char* d : {"a/b", "a/c", "empty"}) std::filesystem::create_directories(dir_.path() / d);
  }
  // The item of the test's folder, reached from "/".
  QTreeWidgetItem* base(CShellFolderTree& tree) {
    // A failed selection is recorded but does not stop the test here; callers check the returned
    // item for null themselves.
    EXPECT_EQ(tree.SelectPath(QString::fromStdString(dir_.path().string())), 1);
    return tree.currentItem();
  }
  // Finds a direct child by its shown text. It accepts a null item and gives null for it, so
  // lookups can be chained before one assertion.
  static QTreeWidgetItem* child(QTreeWidgetItem* item, const char* name) {
    for (int i = 0; item && i < item->childCount(); ++i)
      if (item->child(i)->text(0) == name) return item->child(i);
    return nullptr;
  }
  ordel_test::TempFolder dir_{"folder_tree"};
};

TEST_F(FolderTree, FoldersAreReadOnceWhenExpandedOrSelected) {
  CShellFolderTree tree;
  ASSERT_EQ(tree.Populate(), 1);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "/");
  EXPECT_EQ(CShellFolderTree::PathOf(tree.topLevelItem(1)), QDir::homePath());
  // Selecting the test's folder also reads its children, without which the lookups of a and empty
  // below would find nothing.
  QTreeWidgetItem* top = base(tree);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(CShellFolderTree::PathOf(top), QString::fromStdString(dir_.path().string()));
  QTreeWidgetItem* a = child(top, "a");
  QTreeWidgetItem* empty = child(top, "empty");
  ASSERT_TRUE(a && empty);
  EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);  // no expand button
  EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // The expand button is already right although a's children have not been read into the tree.
  EXPECT_FALSE(CShellFolderTree::Filled(a));
  // selecting fills without expanding; expanding afterwards adds nothing
  tree.setCurrentItem(a);
  EXPECT_TRUE(CShellFolderTree::Filled(a));
  EXPECT_FALSE(a->isExpanded());
  EXPECT_EQ(a->childCount(), 2);
  // The second expansion is the point: a repeated read would append b and c again and give 4
  // children instead of 2.
  a->setExpanded(true);
  a->setExpanded(false);
  a->setExpanded(true);
  EXPECT_EQ(a->childCount(), 2);
  QString path;
  ASSERT_EQ(tree.GetSelectedPath(&path), 1);
  EXPECT_EQ(path, QString::fromStdString((dir_.path() / "a").string()));
}

TEST_F(FolderTree, SelectingAPathStopsAtItsDeepestFolder) {
  CShellFolderTree tree;
  ASSERT_EQ(tree.Populate(), 1);
  const QString a = QString::fromStdString((dir_.path() / "a").string());
  EXPECT_EQ(tree.SelectPath(a + "/c"), 1);
  EXPECT_EQ(CShellFolderTree::PathOf(tree.currentItem()), a + "/c");
  EXPECT_EQ(tree.SelectPath(a + "/missing"), 1);  // its parent exists: the parent is selected
  EXPECT_EQ(CShellFolderTree::PathOf(tree.currentItem()), a);
  // A trailing slash leads to the same item, and PathOf gives the path back without it.
  EXPECT_EQ(tree.SelectPath(a + "/"), 1);
  EXPECT_EQ(CShellFolderTree::PathOf(tree.currentItem()), a);
  const struct {
    const char* path;
    int ok;
  } names[] = {{"/", 1}, {"relative", 0}, {"/no/such/folder/x", 0}};
  for (const auto& n : names) EXPECT_EQ(CFileName(n.path).CheckFolder(), n.ok) << n.path;
}

}  // namespace folder_tree_cases
