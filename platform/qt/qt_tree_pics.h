// Tree item pictures on Qt widgets: the tree's picture list kept beside the
// tree for its life, an item's two indexes kept in its data and shown as its
// icon (the selected picture in the icon's selected mode).
#pragma once

#include "platform/ui/tree_pics.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace plat::qtui {

// The list copied; the icons of the items already there made anew.
void qt_tree_set_pictures(QTreeWidget* tree, const TreePictures& list);
int qt_tree_picture_count(const QTreeWidget* tree);
void qt_tree_set_item_pictures(QTreeWidget* tree, QTreeWidgetItem* item, int normal, int selected);
// -1 for what was never given.
void qt_tree_item_pictures(const QTreeWidgetItem* item, int* normal, int* selected);

}  // namespace plat::qtui
