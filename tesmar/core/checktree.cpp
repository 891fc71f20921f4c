/*
 * Keeps the tree as one flat vector in which items refer to each other by index, so an index from
 * InsertItem stays good until DeleteAllItems.
 */
#include "tesmar/core/checktree.h"

namespace tesmar {

int CXHtmlTree::InsertItem(const std::string& text, int image, int parent, bool separator) {
  Item item;
  item.text = text;
  item.image = image;
  item.parent = parent;
  item.separator = separator;
  items_.push_back(std::move(item));
  const int index = count() - 1;
  // A parent must already be in the tree; a negative one makes a top-level item.
  if (parent >= 0) items_[parent].children.push_back(index);
  return index;
}

bool CXHtmlTree::ClickCheck(int item) {
  if (items_[item].separator || !items_[item].check_enabled) return false;
  // With one of three children checked the parent counts as checked, so a click on it clears all
  // three.
  SetCheck(item, !GetCheck(item));
  return true;
}

void CXHtmlTree::SetCheck(int item, bool on) {
  items_[item].check = on;
  // Disabled children follow their parent too.
  for (int child : items_[item].children) SetCheck(child, on);
}

bool CXHtmlTree::GetCheck(int item) const {
  const Item& i = items_[item];
  // Once an item has children its own stored flag no longer counts.
  if (i.children.empty()) return i.check;
  for (int child : i.children)
    if (GetCheck(child)) return true;
  return false;
}

std::vector<int> CXHtmlTree::TopLevel() const {
  std::vector<int> out;
  for (int i = 0; i < count(); ++i)
    if (items_[i].parent < 0) out.push_back(i);
  return out;
}

}  // namespace tesmar
