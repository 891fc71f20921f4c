/*
 * Reads sub-folders from the disk into tree items as they are needed. An item carries its path and
 * a filled mark in data roles. Expanding and selecting both lead to FillFolder, where the mark
 * turns a second call into a no-op. SelectPath walks down from the root by filling the current
 * item and letting FindSibling choose among its children, so the current item is the cursor of the
 * walk.
 */
#include "ui/qt/folder_tree.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>

#include "core/msg/txt.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// Hidden folders are left out because QDir::Hidden is not asked for; the Readable filter drops
// those the user may not read.
QStringList sub_folders(const QString& path) {
  QDir dir(path);
  return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
}

}  // namespace

// Checks the text before the last slash: "/a/b/" looks for "/a", "/a" looks for "/", and a name
// without a slash gives 0.
int CFileName::CheckFolder() const {
  std::string p = path;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return 0;
  const std::string holder = slash == 0 ? "/" : p.substr(0, slash);
  return QFileInfo(QString::fromStdString(holder)).isDir() ? 1 : 0;
}

CShellFolderTree::CShellFolderTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanding(item); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
}

QTreeWidgetItem* CShellFolderTree::AddFolder(QTreeWidgetItem* parent, const QString& name, const QString& path) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, name);
  item->setData(0, kPathRole, path);
  item->setData(0, kFilledRole, false);
  // The disk is read here just to choose the expand button, so filling a folder also lists each of
  // its sub-folders once.
  item->setChildIndicatorPolicy(sub_folders(path).isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                            : QTreeWidgetItem::ShowIndicator);
  return item;
}

int CShellFolderTree::Populate() {
  clear();
  QTreeWidgetItem* root = AddFolder(nullptr, "/", "/");
  const QString home = QDir::homePath();
  if (home != "/") AddFolder(nullptr, QDir(home).dirName(), home);
  // Expanding emits itemExpanded, which fills the root.
  root->setExpanded(true);
  if (!root->isExpanded()) return 0;
  setCurrentItem(root);
  return currentItem() == root ? 1 : 0;
}

bool CShellFolderTree::Filled(const QTreeWidgetItem* item) { return item && item->data(0, kFilledRole).toBool(); }
QString CShellFolderTree::PathOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kPathRole).toString() : QString();
}

void CShellFolderTree::FillFolder(QTreeWidgetItem* item) {
  if (!item || Filled(item)) return;
  // Marked whatever the disk gives: an empty folder is not read again, and a sub-folder created
  // later shows only after Populate rebuilds the tree.
  item->setData(0, kFilledRole, true);
  const QString path = PathOf(item);
  for (const QString& name : sub_folders(path))
    AddFolder(item, name, path.endsWith('/') ? path + name : path + '/' + name);
}

void CShellFolderTree::OnItemExpanding(QTreeWidgetItem* item) { FillFolder(item); }

void CShellFolderTree::OnSelChanged(QTreeWidgetItem* current) {
  // Filled without being expanded, so that a later expansion adds nothing.
  if (current && current->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) FillFolder(current);
}

int CShellFolderTree::GetSelectedPath(QString* path) const {
  const QTreeWidgetItem* item = currentItem();
  if (!item || !path) return 0;
  *path = PathOf(item);
  return path->isEmpty() ? 0 : 1;
}

// An exact match ends the search; until then the first match that ignores case is kept. Among
// "Docs" and "docs", the text "docs" takes the second and "DOCS" the first. Making the item
// current also runs OnSelChanged, which may fill it.
int CShellFolderTree::FindSibling(QTreeWidgetItem* first, const QString& text, int mode) {
  if (!first) return 0;
  QTreeWidgetItem* parent = first->parent();
  const int start = parent ? parent->indexOfChild(first) : indexOfTopLevelItem(first);
  const int count = parent ? parent->childCount() : topLevelItemCount();
  QTreeWidgetItem* loose = nullptr;
  for (int i = start; i < count; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : topLevelItem(i);
    const QString key = mode == 0 ? PathOf(item) : item->text(0);
    if (key == text) {
      loose = item;
      break;
    }
    if (!loose && key.compare(text, Qt::CaseInsensitive) == 0) loose = item;
  }
  if (!loose) return 0;
  scrollToItem(loose);
  setCurrentItem(loose);
  return 1;
}

int CShellFolderTree::SelectPath(const QString& path) {
  const std::string p = path.toStdString();
  if (!CFileName(p).CheckFolder()) {
    const std::string shown = plat::utf8_to_cp1251(p);
    plat::ui().message_box(nullptr, shown.c_str(), txt_load(6198), plat::MB_OK | plat::MB_ICONERROR);
    return 0;
  }
  if (topLevelItemCount() == 0 || !FindSibling(topLevelItem(0), "/", 0)) return 0;
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    QTreeWidgetItem* at = currentItem();
    FillFolder(at);
    // A part that is not found ends the walk with its parent still selected, and the result stays
    // 1: "/usr/nope" selects "/usr".
    if (!at || at->childCount() == 0 || !FindSibling(at->child(0), part, 1)) break;
  }
  return 1;
}

void CShellFolderTree::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }
