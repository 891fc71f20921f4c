// The library's own list and tree controls: a QTreeWidget in list mode (no
// expand decoration, one column a sub-item) or in tree mode. Items and nodes
// carry their token, the caller's data pointer and the text handed back.
#pragma once

#include <QTreeWidget>
#include <string>

namespace repvex {

class RepTree final : public QTreeWidget {
 public:
  // A list view with `columns` columns (the caption and its sub-items), or a tree view.
  RepTree(bool tree, int columns, QWidget* parent = nullptr);
  ~RepTree() override;
  void* token() const { return token_; }
  bool is_tree() const { return tree_; }
  int update_depth() const { return updates_; }
  void begin_update();
  void end_update();

 private:
  void* token_;
  bool tree_;
  int updates_ = 0;
};

class RepItem final : public QTreeWidgetItem {
 public:
  explicit RepItem(bool node);
  ~RepItem() override;
  void* token() const { return token_; }
  void* data = nullptr;
  int image = -1, selected_image = -1;
  int subitems = 0;     // list items: the sub-items the item has
  bool deleting = false;
  void set_caption(const char* cp1251);
  // The caption as handed back: valid until it changes or the item goes.
  const char* caption() const { return caption_.c_str(); }

 private:
  void* token_;
  std::string caption_;
};

// Made by the caller of the list and tree functions (tests; no export makes them).
RepTree* new_list_view(int columns, QWidget* parent = nullptr);
RepTree* new_tree_view(QWidget* parent = nullptr);

}  // namespace repvex
