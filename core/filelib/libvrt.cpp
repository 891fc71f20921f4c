/*
 * Builds, searches and clears the node tree that the concrete file libraries share, and matches
 * names, paths and masks against it. StartTree comes first: it makes the library root node,
 * without which the path lookups answer null. Nodes then arrive either depth first through
 * AddAtDepth, which remembers its place in cursor and last_depth, or by container path through
 * AddByComponents. Lookups split a path at the library's separator and compare one component per
 * level with CompareNames. The tree counts all its nodes, while file_count is raised separately
 * where items are added.
 */
#include "core/filelib/libvrt.h"

#include <algorithm>
#include <cstring>

#include "core/text/textutil.h"

// The other node must be a different object, since the name is emptied before the other's is read.
void CBaseNodeVRT::Assign(const CBaseNodeVRT& other) {
  name.clear();
  tag = other.GetTag();
  name = other.GetName();
  is_file = other.is_file;
}

void CBaseNodeVRT::SetName(const char* text) { name = text ? text : ""; }
void CBaseNodeVRT::SetTag(std::int32_t value) { tag = value; }
std::string CBaseNodeVRT::GetName() const { return name; }
std::int32_t CBaseNodeVRT::GetTag() const { return tag; }
int CBaseNodeVRT::NodeQuery(int, int) const { return 0; }

template <class T>
int CLibVRT<T>::CompareNames(const char* a, const char* b) {
  return text_cmp_nocase(a, b);
}

// The end of the text is handled like a separator, so the last component is stored too; with '|',
// "a||b|" gives "a" and "b".
template <class T>
void CLibVRT<T>::SplitPath(const char* text, char sep, std::vector<std::string>& out) {
  out.clear();
  if (!text) return;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == sep || *p == '\0') {
      if (!part.empty()) out.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
}

template <class T>
std::string CLibVRT<T>::LastComponent(const char* path, char sep) {
  std::vector<std::string> parts;
  SplitPath(path, sep, parts);
  return parts.empty() ? std::string() : parts.back();
}

// With a folder "a" holding "b" under the root, "Title|a|b" passes over "Title", then matches "a"
// and "b". "a|x|b" answers null at "x", because "a" has already matched.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::FindNode(const char* path) {
  std::vector<std::string> parts;
  SplitPath(path, separator, parts);
  Node* current = GetLibraryRoot();
  if (parts.empty() || !current) return nullptr;
  bool matched = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Node* child = current->first_child;
    while (child && CompareNames(child->data.name.c_str(), parts[i].c_str()) != 0) child = child->next;
    if (child) {
      current = child;
      matched = true;
      if (i + 1 == parts.size()) return current;
    } else if (matched) {
      return nullptr;
    }
  }
  return nullptr;
}

// Each longer prefix is looked up from the root again, and the last one found is kept. A single
// component answers the root without being looked up.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::FindDeepestNode(const char* path) {
  std::vector<std::string> parts;
  SplitPath(path, separator, parts);
  if (parts.size() == 1) return GetLibraryRoot();
  Node* deepest = nullptr;
  std::string prefix;
  for (const std::string& part : parts) {
    prefix += part + separator;
    Node* n = FindNode(prefix.c_str());
    if (!n) break;
    deepest = n;
  }
  return deepest;
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::FindParentFolder(const char* path) {
  std::vector<std::string> parts;
  SplitPath(path, separator, parts);
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return GetLibraryRoot();
  std::string parent;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent += parts[i] + separator;
  Node* n = FindNode(parent.c_str());
  return n && !n->data.is_file ? n : nullptr;
}

// Climbs from the node to the root, putting each name in front of the text so far; an item "b" in
// folder "a" gives "a|b" with the separator '|'.
template <class T>
void CLibVRT<T>::GetNodePath(const Node* node, std::string& out) const {
  out.clear();
  const Node* root = tree.sentinel.first_child;
  for (const Node* n = node; n && n != root && n != &tree.sentinel; n = n->parent)
    out.insert(0, n->data.is_file ? n->data.name : n->data.name + separator);
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::GetLastChild(Node* node) const {
  Node* c = node ? node->first_child : nullptr;
  while (c && c->next) c = c->next;
  return c;
}

template <class T>
int CLibVRT<T>::GetChildren(Node* node, OCArray<Node*>& out) const {
  out.RemoveAll();
  for (Node* c = node ? node->first_child : nullptr; c; c = c->next) out.Add(c);
  return out.GetSize();
}

namespace {

// Links n in as the first child of parent, or right after sibling.
template <class Node>
void link_first_child(Node* parent, Node* n) {
  // The node must be fresh from NewNode: its prev is not set here and has to be null already.
  n->parent = parent;
  n->next = parent->first_child;
  if (n->next) n->next->prev = n;
  parent->first_child = n;
}

template <class Node>
void link_after(Node* sibling, Node* n) {
  // The parent's first_child needs no change, as the new node always has a sibling before it.
  n->parent = sibling->parent;
  n->prev = sibling;
  n->next = sibling->next;
  if (n->next) n->next->prev = n;
  sibling->next = n;
}

}  // namespace

// The refusals come before NewNode, so a refused call allocates and counts nothing. The kind is
// set after the payload is copied, whatever the payload says.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::AddFolderNode(Node* node, const T& payload, int as_child) {
  if (!node || (node->data.is_file && as_child)) return nullptr;
  if (!as_child && !node->parent) return nullptr;  // the sentinel has no siblings
  Node* n = tree.NewNode(payload);
  n->data.is_file = 0;
  if (as_child)
    link_first_child(node, n);
  else
    link_after(node, n);
  return n;
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::AddFileNode(Node* node, const T& payload, int as_child) {
  Node* n = AddFolderNode(node, payload, as_child);
  if (!n) return nullptr;
  n->data.is_file = 1;
  ++file_count;
  return n;
}

// Leaves file_count alone; a caller that adds an item counts it, as AddByComponents does.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::AddNode(Node* folder, const T& payload, int is_folder, int append) {
  if (!folder || folder->data.is_file) return nullptr;
  Node* n = tree.NewNode(payload);
  n->data.is_file = is_folder ? 0 : 1;
  // Testing for an empty folder first also keeps link_after from getting a null last child.
  if (!folder->first_child || !append)
    link_first_child(folder, n);
  else
    link_after(GetLastChild(folder), n);
  return n;
}

// The payload's kind replaces the node's as well, so is_file must be right in it.
template <class T>
int CLibVRT<T>::SetNodeData(Node* node, const T& payload) {
  if (!node) return 0;
  node->data.Assign(payload);
  return 1;
}

// The sentinel is a member of the tree and must not be deleted. FreeChildren counts down only the
// nodes below, so this node is taken off the count by hand.
template <class T>
void CLibVRT<T>::RemoveNode(Node* node) {
  if (!node || node == &tree.sentinel) return;
  if (cursor == node) cursor = nullptr;
  tree.FreeChildren(node);
  tree.Unlink(node);
  delete node;
  --tree.count;
}

template <class T>
void CLibVRT<T>::RemoveChildren(Node* node) {
  if (node) tree.FreeChildren(node);
}

template <class T>
void CLibVRT<T>::ClearTree() {
  file_count = 0;
  cursor = nullptr;
  tree.FreeChildren(&tree.sentinel);
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::FindInSubtree(Node* node, const char* name) {
  for (Node* c = node ? node->first_child : nullptr; c; c = c->next) {
    if (CompareNames(c->data.name.c_str(), name) == 0) return c;
    if (!c->data.is_file)
      if (Node* found = FindInSubtree(c, name)) return found;
  }
  return nullptr;
}

// A name without a dot is its own extension, so the mask "dat" works like "*.dat".
template <class T>
std::string CLibVRT<T>::GetExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

template <class T>
int CLibVRT<T>::MatchesMask(const char* name) {
  const std::string ext = GetExtension(name ? name : "");
  // "*.*" needs its own test, because its extension "*" would equal only a literal "*". With no
  // masks nothing matches.
  for (const std::string& mask : masks)
    if (CompareNames(mask.c_str(), "*.*") == 0 || CompareNames(GetExtension(mask).c_str(), ext.c_str()) == 0)
      return 1;
  return 0;
}

// The reader sets depth before each call; after StartTree the root's children are at depth 1. A
// deeper entry becomes the first child of cursor. Otherwise cursor climbs to the entry's level and
// the new node follows it: from last_depth 3 to depth 1 it climbs two parents. A refused node
// leaves last_depth as it was.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::AddAtDepth(const char* name, int as_folder) {
  if (!cursor) return nullptr;
  T payload;
  payload.SetName(name);
  Node* n = nullptr;
  if (last_depth < depth) {
    n = as_folder ? AddFolderNode(cursor, payload, 1) : AddFileNode(cursor, payload, 1);
  } else {
    for (int up = last_depth - depth; up > 0 && cursor->parent; --up) cursor = cursor->parent;
    n = as_folder ? AddFolderNode(cursor, payload, 0) : AddFileNode(cursor, payload, 0);
  }
  if (n) {
    cursor = n;
    last_depth = depth;
  }
  return n;
}

template <class T>
void CLibVRT<T>::SetMasks(const char* text) {
  masks.clear();
  std::string copy(text ? text : "");
  if (copy.size() > 1023) copy.resize(1023);
  std::vector<std::string> parts;
  SplitPath(copy.c_str(), ',', parts);
  masks = std::move(parts);
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::StartTree(const char* root_name) {
  ClearTree();
  T payload;
  payload.SetName(root_name);
  Node* root = AddFolderNode(&tree.sentinel, payload, 1);
  cursor = root;
  last_depth = depth = 0;
  return root;
}

// The last component is only left off to find the folder; the node's name comes from the payload,
// which must already hold it.
template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::AddByComponents(const std::vector<std::string>& parts, const T& payload,
                                                       int is_folder) {
  if (parts.empty()) return nullptr;
  Node* folder = FolderByComponents(parts, parts.size() - 1);
  if (!folder) return nullptr;
  Node* n = AddNode(folder, payload, is_folder, 1);
  if (n && !is_folder) ++file_count;
  return n;
}

template <class T>
typename CLibVRT<T>::Node* CLibVRT<T>::FolderByComponents(const std::vector<std::string>& parts, std::size_t count) {
  Node* folder = GetLibraryRoot();
  // Each folder on the way is a child of the one before it, so an entry never
  // lands in a folder of the same name elsewhere in the tree.
  for (std::size_t i = 0; folder && i < count && i < parts.size(); ++i) {
    // Files are passed over, so an item named like a folder does not hide it. Unlike in FindNode,
    // the first component must match too.
    Node* c = folder->first_child;
    while (c && (c->data.is_file || CompareNames(c->data.name.c_str(), parts[i].c_str()) != 0)) c = c->next;
    folder = c;
  }
  return folder;
}

// The bodies above are visible only here and the header declares this instantiation extern, so
// another payload type needs a line of its own.
template class CLibVRT<CFileNodeVRT>;
