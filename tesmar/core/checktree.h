// A tree of items with check boxes, without a window: smart checks (a parent
// passes its state to every child, and counts as checked while any child is),
// separator items, disabled boxes and text colours. The comparison editor's
// tree is this model shown by a tree view. Texts are Windows-1251.
#pragma once

#include <string>
#include <vector>

namespace tesmar {

class CXHtmlTree {
 public:
  struct Item {
    std::string text;
    int parent = -1;
    int image = 0;
    bool separator = false;
    bool check = false;
    bool check_enabled = true;
    unsigned color = 0;  // RGB as 0x00BBGGRR
    std::vector<int> children;
  };

  void DeleteAllItems() { items_.clear(); }
  int InsertItem(const std::string& text, int image, int parent = -1, bool separator = false);
  void SetItemColor(int item, unsigned color) { items_[item].color = color; }
  void EnableCheck(int item, bool on) { items_[item].check_enabled = on; }
  // What the user does: a disabled box does not change.
  bool ClickCheck(int item);
  // The program's setting: a parent's state goes to all its children.
  void SetCheck(int item, bool on);
  bool GetCheck(int item) const;

  int count() const { return static_cast<int>(items_.size()); }
  const Item& item(int index) const { return items_[index]; }
  std::vector<int> TopLevel() const;

 private:
  std::vector<Item> items_;
};

}  // namespace tesmar
