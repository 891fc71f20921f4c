// Growable arrays, and the macro interpreter's run-time record: its stacks (three
// growable arrays, four block arrays, two chunked byte streams) and a pending
// jump target. The program creates the record at start-up and frees it at the
// end. Evaluating callers note the stack levels first and unwind to them after,
// which drops what the evaluation left and cancels a jump into the dropped part.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"

// Contiguous elements; growing copies them into a block of capacity + step.
struct GARR {
  void* data;
  std::int32_t count;
  std::int32_t element_size;
  std::int32_t capacity;
  std::int32_t step;
};

void garr_init(GARR* a, std::int32_t element_size, std::int32_t capacity, std::int32_t step);
// A null element leaves the new slot's bytes as they are.
void garr_append(GARR* a, const void* element);
void garr_truncate(GARR* a, std::int32_t count);
void garr_free(GARR* a);

struct MAC_HOST_HOOKS {
  void* window;
  std::int16_t value16;
  void* pointer;
  std::int32_t value;
  void (*routine)();
  void (*output)(const char* text);
};

struct MAC_STATE {
  GARR array1;  // 26-byte elements
  GARR array2;  // 26-byte elements
  GARR array3;  // 14-byte elements
  BARR block_a;  // 12-byte elements
  BARR block_b;  // 12-byte elements
  BSTREAM stream1;
  BARR block_c;  // 26-byte elements
  BSTREAM stream2;
  std::int32_t run_flags[3];
  std::uint8_t block_flag;
  MAC_HOST_HOOKS hooks;
  void* owned_block;  // released with the record
  std::int32_t jump_target;  // 0 = none
  std::int16_t jump_words[2];
};

extern MAC_STATE* mac_state;

void mac_state_create();
void mac_state_free();
void mac_state_reset();
void mac_state_reset_blocks();
void mac_state_set_hooks(void* window, std::int16_t value16, void* pointer, std::int32_t value, void (*routine)(),
                         void (*output)(const char* text));
void mac_state_unwind2(std::int32_t level1, std::int32_t level_a);
void mac_state_unwind3(std::int32_t level2, std::int32_t level_b, std::int32_t level3);
