/*
 * Keeps a picture list for each tree in a map beside the widgets, and two picture indexes in each
 * item's data. An item's icon is built from both, and built anew whenever either the list or the
 * indexes change. The two may therefore be given in any order: indexes set before the list show
 * nothing until it arrives.
 */
#include "platform/qt/qt_tree_pics.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <map>

namespace plat::qtui {

namespace {

// Item data roles of the two indexes, above those the template host uses.
constexpr int kTreePicNormal = Qt::UserRole + 20, kTreePicSelected = Qt::UserRole + 21;

std::map<const QTreeWidget*, TreePictures>& tree_pic_lists() {
  static std::map<const QTreeWidget*, TreePictures> lists;
  return lists;
}

const TreePictures* tree_pic_list(const QTreeWidget* tree) {
  auto it = tree_pic_lists().find(tree);
  return it == tree_pic_lists().end() ? nullptr : &it->second;
}

// An empty pixel array gives a null pixmap, which tree_pic_show takes as no picture.
QPixmap tree_pic_pixmap(const TreePictures& list, int index) {
  const std::vector<std::uint32_t> argb = tree_picture_argb(list, index);
  if (argb.empty()) return {};
  // This image only borrows the pixels of argb, with rows of width * 4 bytes (16 pixels make 64);
  // copy() gives the result memory of its own before argb goes.
  QImage image(reinterpret_cast<const uchar*>(argb.data()), list.width, list.height, list.width * 4,
               QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

int tree_pic_index(const QTreeWidgetItem* item, int role) {
  const QVariant v = item->data(0, role);
  return v.isValid() ? v.toInt() : -1;
}

// With no list the icon is empty, which clears an earlier one. Without a selected picture the
// normal one serves both modes.
void tree_pic_show(const QTreeWidget* tree, QTreeWidgetItem* item) {
  const TreePictures* list = tree_pic_list(tree);
  QIcon icon;
  if (list) {
    const QPixmap normal = tree_pic_pixmap(*list, tree_pic_index(item, kTreePicNormal));
    const QPixmap selected = tree_pic_pixmap(*list, tree_pic_index(item, kTreePicSelected));
    if (!normal.isNull()) icon.addPixmap(normal, QIcon::Normal);
    if (!selected.isNull()) icon.addPixmap(selected, QIcon::Selected);
    else if (!normal.isNull()) icon.addPixmap(normal, QIcon::Selected);
  }
  item->setIcon(0, icon);
}

}  // namespace

// The destroyed handler is connected only with a tree's first list, and later calls just replace
// the entry. Without the erase, a new tree at the same address would find the old list. The
// handler uses the pointer as a key and never follows it.
void qt_tree_set_pictures(QTreeWidget* tree, const TreePictures& list) {
  if (!tree) return;
  auto& lists = tree_pic_lists();
  if (!lists.count(tree))
    QObject::connect(tree, &QObject::destroyed, [tree] { tree_pic_lists().erase(tree); });
  lists[tree] = list;
  if (list.width > 0 && list.height > 0) tree->setIconSize(QSize(list.width, list.height));
  for (QTreeWidgetItemIterator it(tree); *it; ++it) tree_pic_show(tree, *it);
}

int qt_tree_picture_count(const QTreeWidget* tree) {
  const TreePictures* list = tree_pic_list(tree);
  return list ? static_cast<int>(list->pictures.size()) : 0;
}

void qt_tree_set_item_pictures(QTreeWidget* tree, QTreeWidgetItem* item, int normal, int selected) {
  if (!tree || !item) return;
  item->setData(0, kTreePicNormal, normal);
  item->setData(0, kTreePicSelected, selected);
  tree_pic_show(tree, item);
}

void qt_tree_item_pictures(const QTreeWidgetItem* item, int* normal, int* selected) {
  *normal = tree_pic_index(item, kTreePicNormal);
  *selected = tree_pic_index(item, kTreePicSelected);
}

}  // namespace plat::qtui
