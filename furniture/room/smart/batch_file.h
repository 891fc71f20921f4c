// The walk over a list of furniture files that the catalogue hands out one
// request at a time (slot 4, the furniture pick): the cursor keeps the list
// and the current name; when the list is used up a new request is made.
#pragma once

#include <cstdint>
#include <string>

// The ten answers of the last request, in order. The list is a handle of the
// catalogue's handle table (cat_handle_*, CAT_H_ARRAY), checked on every use.
struct BATCH_CURSOR {
  std::uint32_t list;    // 1: the ';'-separated names, 0 none
  std::int32_t count;    // 2
  std::int32_t index;    // 3: 0-based, the current name
  std::int32_t offset;   // 4: of the current name in the text
  std::int32_t length;   // 5
  std::int32_t kind;     // 6: its low four bits tell the caller what to do
  std::int32_t value7;   // 7
  std::int32_t value8;   // 8: also the module's last batch value
  std::int32_t value9;   // 9
  std::int32_t value10;  // 10
};

// 1 when the cursor designates a (new) current name, 0 when the request was
// refused (the cursor is then clear).
int NextBatchFile(BATCH_CURSOR* cursor);
// The current name; empty when the cursor holds no live list or the name
// does not lie inside the text.
std::string BatchCurrentName(const BATCH_CURSOR* cursor);
// Frees the list (with the slot's allocator) and clears the cursor.
void BatchRelease(BATCH_CURSOR* cursor);
// The module's last batch value (field 8 of the last answer).
extern std::int32_t batch_last_value;
