// Virtual file libraries: named containers of items in folders, whatever keeps
// them (a compound file, a ZIP archive, rows of a database table). Every
// library shows its content as a tree of folder and file nodes, addresses an
// item by a path of names joined with its separator ('|' unless another is
// given; a folder's path ends with it) and reads, writes, adds, renames and
// deletes items through one face, CLibVRT.
//
// Results are 1 or 0 (null for nodes) unless said otherwise; every tree
// operation answers null or 0 for a null node. Names compare without regard
// to letter case, as the program compares texts (text_cmp_nocase).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/filelib/vrt_images.h"
#include "core/params/ocarray.h"

namespace plat {
class TmplDialog;
}

// The payload of a tree node.
class CBaseNodeVRT {
 public:
  CBaseNodeVRT() = default;
  CBaseNodeVRT(const CBaseNodeVRT&) = default;
  CBaseNodeVRT& operator=(const CBaseNodeVRT&) = default;
  // The name emptied, then tag, name and kind taken from the other node.
  virtual void Assign(const CBaseNodeVRT& other);
  virtual ~CBaseNodeVRT() = default;
  virtual void SetName(const char* text);
  virtual void SetTag(std::int32_t value);
  virtual std::string GetName() const;
  virtual std::int32_t GetTag() const;
  // Answers 0.
  virtual int NodeQuery(int a, int b) const;

  std::string name;       // one path component; never holds the separator
  std::int32_t tag = 0;   // the concrete library's number (the string library's row Id)
  std::int32_t is_file = 0;
};

class CFileNodeVRT : public CBaseNodeVRT {};

// One node of the tree: links, then the payload.
template <class T>
struct CCTreeNode {
  CCTreeNode* next = nullptr;
  CCTreeNode* prev = nullptr;
  CCTreeNode* parent = nullptr;
  CCTreeNode* first_child = nullptr;
  T data;
};

// The node tree: a sentinel whose first child is the library root node, and
// the number of nodes made.
template <class T>
class CCTree {
 public:
  using Node = CCTreeNode<T>;
  CCTree() = default;
  CCTree(const CCTree&) = delete;
  CCTree& operator=(const CCTree&) = delete;
  ~CCTree() { FreeChildren(&sentinel); }

  Node* NewNode(const T& data) {
    auto* n = new Node;
    n->data = data;
    ++count;
    return n;
  }
  // Unlinks the node from its parent and siblings.
  void Unlink(Node* n) {
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    if (n->parent && n->parent->first_child == n) n->parent->first_child = n->next;
    n->next = n->prev = n->parent = nullptr;
  }
  void FreeChildren(Node* n) {
    while (Node* c = n->first_child) {
      FreeChildren(c);
      Unlink(c);
      delete c;
      --count;
    }
  }

  Node sentinel;
  std::int32_t count = 0;
};

template <class T>
class CLibVRT {
 public:
  using Node = CCTreeNode<T>;

  CLibVRT() = default;
  CLibVRT(const CLibVRT&) = delete;
  CLibVRT& operator=(const CLibVRT&) = delete;
  virtual ~CLibVRT() = default;

  // The operations each library supplies; one it does not support answers 0.
  // masks: a comma-separated list of item masks ("*.*", "*.dat").
  virtual int Create(const char* path, const char* title, const char* masks, char separator) = 0;
  virtual int Open(const char* path, const char* title, const char* masks, char separator) = 0;
  virtual int Close() = 0;
  // append 1: after the last child of its folder; 0: before the first.
  virtual int AddFolder(const char* path, int append) = 0;
  // Leaves the new item open as the current item.
  virtual int AddFile(const char* path, int append) = 0;
  virtual int OpenItem(const char* path) = 0;
  virtual int CloseItem() = 0;
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;  // bytes read
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  virtual std::int32_t GetLength() = 0;  // of the current item
  virtual std::int64_t Seek(std::int32_t offset, int origin) = 0;
  virtual int Delete(const char* path, int flag) = 0;
  // 0 when equal, ignoring letter case.
  virtual int CompareNames(const char* a, const char* b);

  // The non-empty components between separators, in order.
  static void SplitPath(const char* text, char separator, std::vector<std::string>& out);
  // The node a path names. A component that matches nothing is passed over
  // while nothing has matched yet (a leading title); after a match every
  // component must match.
  Node* FindNode(const char* path);
  // The node of the longest prefix of the path that exists: the library root
  // node for a one-component path, null when the first component is missing.
  Node* FindDeepestNode(const char* path);
  // The node's library path; "" for the library root node.
  void GetNodePath(const Node* node, std::string& out) const;
  int IsFile(const Node* node) const { return node ? node->data.is_file : 0; }
  T* GetNodeData(Node* node) { return node ? &node->data : &tree.sentinel.data; }
  Node* GetRoot() { return &tree.sentinel; }
  // The library root node (the first child of the sentinel).
  Node* GetLibraryRoot() { return tree.sentinel.first_child; }
  Node* GetFirstChild(Node* node) const { return node ? node->first_child : nullptr; }
  Node* GetLastChild(Node* node) const;
  Node* GetNextSibling(Node* node) const { return node ? node->next : nullptr; }
  Node* GetParent(Node* node) const { return node ? node->parent : nullptr; }
  int HasChildren(const Node* node) const { return node && node->first_child ? 1 : 0; }
  int GetChildren(Node* node, OCArray<Node*>& out) const;
  // as_child 1: the first child of node; 0: right after node. Refused for a
  // null node, and for a file node as_child.
  Node* AddFolderNode(Node* node, const T& payload, int as_child);
  Node* AddFileNode(Node* node, const T& payload, int as_child);  // counts in file_count
  // Into a folder node: its first child when empty, else after its last child
  // (append) or before its first.
  Node* AddNode(Node* folder, const T& payload, int is_folder, int append);
  int SetNodeData(Node* node, const T& payload);
  void RemoveNode(Node* node);
  void RemoveChildren(Node* node);
  void ClearTree();
  // Below the node: the children in order, each compared, a folder that does
  // not match searched through before the next sibling.
  Node* FindInSubtree(Node* node, const char* name);
  // 1 when a mask is "*.*" or has the name's extension (letter case ignored).
  int MatchesMask(const char* name);
  // The library's image list made anew (the old one deleted) with these
  // values, the strip picture added to it; 1, or 0 when the strip holds no
  // picture of that size (the new list stays, empty).
  int CreateImageList(const std::uint32_t* bitmap, int bitmap_width, int bitmap_height, int width, int height,
                      unsigned flags, int initial, int grow) {
    image_list = std::make_unique<VrtImageList>(width, height, flags, initial, grow);
    return image_list->Add(bitmap, bitmap_width, bitmap_height) >= 0 ? 1 : 0;
  }
  // The list for the tree's icons; null until one was made.
  std::unique_ptr<VrtImageList> image_list;
  // The colour of the list's pixels that are not drawn (0x00BBGGRR); -1 none.
  std::int64_t image_mask = -1;
  // The list made anew from the language resources' bitmap of that number:
  // 16-pixel pictures, growing by 1, white left clear. 0, and no list, when
  // the bitmap is missing or holds no picture.
  int LoadImageList(int bitmap_id);

  // A template dialog's tree control filled from the library; every item
  // keeps its node as its value and the node's name as its text. Item 0: the
  // tree emptied, the image list (when there is one) given to it, the tree's
  // top (the library root node with everything below it) added at the top
  // level and the first top-level item titled with the library's title. Another item: its text set again from
  // its node and its node's children added below it (a template tree cannot
  // drop items, so callers refill items that have none).
  void FillTreeCtrl(plat::TmplDialog& dialog, int tree_id, int item);
  // The node's children added last below the parent item in the library's
  // order, folders with everything below them; with an image list, folders
  // show picture 0 and files picture 1 in both states.
  void AddChildItems(plat::TmplDialog& dialog, int tree_id, int parent_item, Node* node);

  // After the last '.'; the whole name when there is none.
  static std::string GetExtension(const std::string& name);
  // While a container is read depth first (depth counted by the reader).
  Node* AddAtDepth(const char* name, int as_folder);

  std::vector<std::string> masks;
  std::int32_t open = 0;
  std::string path;
  std::string title;
  char separator = '|';
  CCTree<T> tree;
  std::int32_t file_count = 0;
  Node* cursor = nullptr;
  std::int32_t last_depth = 0;
  std::int32_t depth = 0;

 protected:
  // The mask list from a comma-separated text (at most 1,023 characters),
  // empty elements dropped.
  void SetMasks(const char* text);
  // An empty tree with the library root node of that name; cursor on it.
  Node* StartTree(const char* root_name);
  // Puts a node in by its container path's components (the last one names
  // it) into the folder the others lead to from the library root node, after
  // its last child; null when that folder is not in the tree.
  Node* AddByComponents(const std::vector<std::string>& parts, const T& payload, int is_folder);
  // The folder the first `count` components lead to from the library root
  // node (the root itself for none); null when it is not in the tree.
  Node* FolderByComponents(const std::vector<std::string>& parts, std::size_t count);
  // The folder that receives the element a path names: the library root node
  // for one component, else the folder node all but the last component name;
  // null when that folder does not exist.
  Node* FindParentFolder(const char* path);
  // The last component of a path ("" when it has none).
  static std::string LastComponent(const char* path, char separator);
};

using CFileLibVRT = CLibVRT<CFileNodeVRT>;
using VRT_NODE = CCTreeNode<CFileNodeVRT>;

extern template class CLibVRT<CFileNodeVRT>;
