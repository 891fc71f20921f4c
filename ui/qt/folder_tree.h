// A folder browser on a Qt tree: the root folder and the home folder at the
// top, each folder's sub-folders read from the disk the first time it is
// expanded or selected, never twice. Folders only; a folder without
// sub-folders has no expand button. A right click offers nothing and is
// passed on. Items carry their folder's path.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <string>

// A path holder: CheckFolder answers 1 when the folder that holds the path's
// last component exists (one trailing '/' dropped first).
class CFileName {
 public:
  explicit CFileName(std::string p = {}) : path(std::move(p)) {}
  virtual ~CFileName() = default;
  int CheckFolder() const;

  std::string path;
};

class CShellFolderTree : public QTreeWidget {
 public:
  explicit CShellFolderTree(QWidget* parent = nullptr);

  // Clears the tree, adds "/" and the home folder, expands and selects the
  // first. 1 when it was selected.
  int Populate();
  // Adds the sub-folders of the item, sorted by name; once per item.
  void FillFolder(QTreeWidgetItem* item);
  // 1 when the item's sub-folders have been read.
  static bool Filled(const QTreeWidgetItem* item);
  static QString PathOf(const QTreeWidgetItem* item);
  // The selected folder's path; 1 when set. Selecting fills the folder.
  int GetSelectedPath(QString* path) const;
  // Among first and its following siblings: mode 0 the item whose path, mode
  // 1 whose name equals text (exactly, else ignoring letter case); made
  // visible and current. 1 found.
  int FindSibling(QTreeWidgetItem* first, const QString& text, int mode);
  // Selects the folder of a path, or its deepest existing parent below "/".
  // A path whose holding folder does not exist is told (text 6198) and
  // selects nothing; 0 then.
  int SelectPath(const QString& path);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnItemExpanding(QTreeWidgetItem* item);
  void OnSelChanged(QTreeWidgetItem* current);
  QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& name, const QString& path);
};
