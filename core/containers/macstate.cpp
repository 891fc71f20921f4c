/*
 * Manages the single global record of interpreter stacks, and the growable array that three of
 * those stacks use. mac_state_create must run before the reset, hook and unwind functions, which
 * use the record without testing for it. mac_state_reset and the two unwind functions shorten the
 * stacks first and then drop a pending jump that points into the removed part. Calls through
 * app_seams are made only when the pointer is set.
 */
#include "core/containers/macstate.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"

MAC_STATE* mac_state = nullptr;

void garr_init(GARR* a, std::int32_t element_size, std::int32_t capacity, std::int32_t step) {
  a->data = capacity > 0 ? VMalloc(element_size * capacity) : nullptr;
  a->count = 0;
  a->element_size = element_size;
  a->capacity = capacity > 0 ? capacity : 0;
  a->step = step;
}

void garr_append(GARR* a, const void* element) {
  if (a->count >= a->capacity) {
    // A full array with capacity 500 and step 200 moves to a block of 700 elements; a step of 0 or
    // less grows it by one. Pointers into the old block are invalid afterwards.
    const std::int32_t capacity = a->capacity + (a->step > 0 ? a->step : 1);
    void* data = VMalloc(capacity * a->element_size);
    if (a->data) {
      std::memcpy(data, a->data, static_cast<std::size_t>(a->count) * a->element_size);
      VFree(a->data);
    }
    a->data = data;
    a->capacity = capacity;
  }
  if (element)
    std::memcpy(static_cast<std::uint8_t*>(a->data) + static_cast<std::size_t>(a->count) * a->element_size, element,
                a->element_size);
  ++a->count;
}

void garr_truncate(GARR* a, std::int32_t count) {
  // This can only shorten: a negative count or one above the current count is ignored. The memory
  // and capacity are kept for later appends.
  if (count >= 0 && count < a->count) a->count = count;
}

void garr_free(GARR* a) {
  if (a->data) VFree(a->data);
  a->data = nullptr;
  // The element size and step survive, so a later append starts again with a new block of step
  // elements.
  a->count = a->capacity = 0;
}

namespace {

// Kinds of jump targets and the stacks they point into.
bool jump_into(int kind, int first, int second) { return kind == first || kind == second; }

// Cancels the pending jump when it is of one of two kinds and points at or past count.
void cancel_jump(int first_kind, int second_kind, std::int32_t count, bool any_position) {
  // Without the seam the target's kind and position cannot be found, so the jump stays pending.
  if (!mac_state->jump_target || !app_seams.mac_label_position) return;
  int kind = 0;
  std::int32_t position = 0;
  app_seams.mac_label_position(mac_state->jump_target, &kind, &position);
  // With count 10, a jump to position 10 is cancelled and one to 9 is kept. any_position drops the
  // position test and leaves only the kind.
  if (jump_into(kind, first_kind, second_kind) && (any_position || position >= count)) {
    mac_state->jump_target = 0;
    mac_state->jump_words[0] = mac_state->jump_words[1] = 0;
  }
}

}  // namespace

void mac_state_create() {
  if (mac_state) return;
  mac_state = static_cast<MAC_STATE*>(VMalloc(sizeof(MAC_STATE)));
  // Zero filling gives the record no jump target, no owned block and null hooks.
  std::memset(mac_state, 0, sizeof *mac_state);
  garr_init(&mac_state->array1, 26, 1000, 500);
  garr_init(&mac_state->array2, 26, 1000, 500);
  garr_init(&mac_state->array3, 14, 500, 200);
  barr_init(&mac_state->block_a, 12);
  barr_init(&mac_state->block_b, 12);
  bstream_init(&mac_state->stream1);
  barr_init(&mac_state->block_c, 26);
  bstream_init(&mac_state->stream2);
}

void mac_state_free() {
  if (!mac_state) return;
  garr_free(&mac_state->array1);
  garr_free(&mac_state->array2);
  garr_free(&mac_state->array3);
  barr_free(&mac_state->block_a);
  barr_free(&mac_state->block_b);
  bstream_free(&mac_state->stream1);
  barr_free(&mac_state->block_c);
  bstream_free(&mac_state->stream2);
  // The seam runs while mac_state still points to the record; the pointer is cleared only at the
  // very end.
  if (app_seams.mac_values_release) app_seams.mac_values_release();
  if (mac_state->owned_block) VFree(mac_state->owned_block);
  VFree(mac_state);
  mac_state = nullptr;
}

void mac_state_reset() {
  garr_truncate(&mac_state->array2, 0);
  garr_truncate(&mac_state->array3, 0);
  barr_free(&mac_state->block_b);
  barr_init(&mac_state->block_b, 12);
  if (app_seams.mac_values_release) app_seams.mac_values_release();
  std::memset(mac_state->run_flags, 0, sizeof mac_state->run_flags);
  // array2 is now empty, so a jump of kind 5 or 6 is cancelled wherever it points. array1, block_a
  // and jumps of other kinds are left alone.
  cancel_jump(5, 6, 0, true);
}

void mac_state_reset_blocks() {
  barr_free(&mac_state->block_c);
  barr_init(&mac_state->block_c, 26);
  bstream_free(&mac_state->stream2);
  mac_state->block_flag = 0;
}

void mac_state_set_hooks(void* window, std::int16_t value16, void* pointer, std::int32_t value, void (*routine)(),
                         void (*output)(const char* text)) {
  mac_state->hooks = {window, value16, pointer, value, routine, output};
  if (app_seams.mac_tables_init) app_seams.mac_tables_init();
  // The table ends at the entry with null text. Lengths are filled in after the seam has run.
  for (MAC_KEYWORD* k = app_state.mac_keyword_table; k && k->text; ++k)
    k->length = static_cast<std::int16_t>(std::strlen(k->text));
}

void mac_state_unwind2(std::int32_t level1, std::int32_t level_a) {
  garr_truncate(&mac_state->array1, level1);
  barr_truncate(&mac_state->block_a, level_a);
  // The count is read back after truncation because a level1 above the stack's height is ignored
  // and would be the wrong limit.
  cancel_jump(1, 4, mac_state->array1.count, false);
}

void mac_state_unwind3(std::int32_t level2, std::int32_t level_b, std::int32_t level3) {
  garr_truncate(&mac_state->array2, level2);
  barr_truncate(&mac_state->block_b, level_b);
  garr_truncate(&mac_state->array3, level3);
  // Only the height of array2 decides whether the jump survives; level_b and level3 play no part.
  cancel_jump(5, 6, mac_state->array2.count, false);
}
