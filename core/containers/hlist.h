// Handle-linked lists: an item can be a member of any number of lists at once.
// Its membership nodes live in one shared node table, chained from the link
// word in front of the item, so no list needs a field inside the item. Items
// are records of a chunked record table made with RTAB_LINKED. Errors raise
// internal error 7 (item not in the list, no header, position out of range).
#pragma once

#include <cstdint>

struct HLIST_HEAD {
  void* first;
  void* last;
  std::int32_t count;
  std::int32_t cursor_position;  // 1-based; 0 = no cursor
  void* cursor_item;
};

struct HLIST_NODE {
  std::uint32_t next_node;  // next node of the same item (handle in the node table), 0 = end
  void* next_item;
  void* prev_item;
  HLIST_HEAD* header;
};

// A list object is a pointer to its header, null until the first item is added.
using HLIST = HLIST_HEAD*;

void hlist_append(HLIST* list, void* item);
void hlist_insert_before(HLIST* list, void* position, void* item);
void hlist_remove(HLIST* list, void* item);
void* hlist_first(const HLIST* list);
void* hlist_last(const HLIST* list);
void* hlist_next(HLIST* list, void* item);
void* hlist_prev(HLIST* list, void* item);
void* hlist_item_at(HLIST* list, std::int32_t position);  // 0-based; sets the cursor
std::int32_t hlist_count(const HLIST* list);
void hlist_free(HLIST* list);
void hlist_remove_from_all(void* item);
HLIST_NODE* hlist_node(HLIST* list, void* item);
HLIST_NODE* hlist_node_get_or_add(HLIST* list, void* item);
void hlist_node_drop(HLIST* list, void* item);
HLIST_HEAD* hlist_header(HLIST* list, std::uint8_t create);

// The node and header tables (process-wide); freed at shutdown and by tests.
void hlist_tables_free();
