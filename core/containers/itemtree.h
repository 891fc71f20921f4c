// Fixed-size records kept as a tree (or a flat list) over a block array, with
// stable 1-based indexes: index 0 is the root, a freed index goes to the tail
// of the free list and is handed out again by a later add. Payloads never
// move, so callers may keep pointers into them (the material manager builds
// its item objects in place there).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/blist.h"

// The header in front of every payload. In flat mode only `links` is stored.
struct ITEMTREE_HEADER {
  BLIST_LINKS links;  // siblings; the free list reuses them for freed slots
  BLIST_HEAD children;
  std::int32_t parent;  // 0 = top level
};

class ItemTree {
 public:
  // Match and name callbacks answer 0 for "this one".
  using Match = int (*)(std::int32_t index, void* payload, void* arg);
  using NameMatch = int (*)(std::int32_t index, void* payload, const char* name);
  using Removed = void (*)(std::int32_t index, void* payload, void* arg);

  ItemTree() = default;
  ~ItemTree() { reset(); }
  ItemTree(const ItemTree&) = delete;
  ItemTree& operator=(const ItemTree&) = delete;

  // 0 when the element (header + payload) cannot fit a block or the size is negative.
  int set_up(int payload_size, bool tree_mode);
  void reset();
  bool is_set_up() const { return set_up_; }
  bool tree_mode() const { return tree_; }
  int payload_size() const { return payload_size_; }

  // The header of index (0: the root's), null when missing, freed or not set
  // up. In flat mode an element's header is only its links.
  ITEMTREE_HEADER* header(std::int32_t index);
  // Zeroed slot linked before `before` (0: at the end) under parent, filled
  // from source (size 0: a whole payload; otherwise it must fit). Null on failure.
  void* add(std::int32_t before, std::int32_t* out, const void* source, int size, std::int32_t parent);
  void* payload(std::int32_t index);
  void* first_child(std::int32_t parent, std::int32_t* out);
  void* next(std::int32_t index, std::int32_t* out);
  void* previous(std::int32_t index, std::int32_t* out);
  // The parent's payload (null for the top level) and its index in *out.
  void* parent(std::int32_t index, std::int32_t* out);
  std::int32_t child_count(std::int32_t index);
  // Depth-first pre-order below parent; 0 when nothing matches.
  std::int32_t find_first(Match match, void* arg, bool recurse, std::int32_t parent);
  // With a name, only the first child the name callback accepts and its subtree are searched.
  std::int32_t find_nested(Match match, NameMatch name_match, void* arg, bool recurse, std::int32_t parent,
                           const char* name);
  // The element and (tree mode) its descendants, children first; the callback
  // sees each before it is unlinked. 1 on success.
  int remove(std::int32_t index, Removed removed, void* arg);
  // Live elements (the array's size less the free list).
  std::int32_t count() const { return array_.count - free_.count; }

 private:
  int header_size() const {
    return tree_ ? static_cast<int>(sizeof(ITEMTREE_HEADER)) : static_cast<int>(sizeof(BLIST_LINKS));
  }
  BLIST_HEAD* list_of(std::int32_t parent_index);
  void* payload_of(void* element) const { return static_cast<std::uint8_t*>(element) + header_size(); }
  void* payload_out(std::int32_t index, std::int32_t* out);
  std::int32_t search(Match match, void* arg, bool recurse, std::int32_t parent);

  BARR array_{};
  ITEMTREE_HEADER root_{};
  BLIST_HEAD free_{};
  int payload_size_ = 0;
  bool tree_ = false;
  bool set_up_ = false;
};

// Fixed-size zeroed records handed out by pointer and taken back; a freed
// record's first word links to the next free one. Records never move.
struct RECPOOL {
  BARR array;
  void* free_head;
};

int recpool_init(RECPOOL* pool, int record_size);  // 0 when a record cannot hold a pointer or fit a block
void* recpool_take(RECPOOL* pool);
void recpool_give_back(RECPOOL* pool, void* record);
void recpool_clear(RECPOOL* pool);
