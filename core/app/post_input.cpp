/*
 * Passes answers through the application record: a text with its pending flag, an integer with its
 * kind, which taking it clears. Without the record nothing is posted or taken.
 */
#include "core/app/post_input.h"

#include <cstring>

#include "core/app/app_record.h"

void txtparam_set_string(const char* text, int force) {
  if (!ui_record) return;
  if (text && !text[0] && !force) return;
  // One byte stays free for the terminator written below.
  const std::size_t n = text ? strnlen(text, UI_PENDING_SIZE - 1) : 0;
  if (n) std::memcpy(ui_record->pending_command, text, n);
  ui_record->pending_command[n] = '\0';
  ui_record->pending_flag = 1;
}

void txtparam_set_value(int value) {
  if (!ui_record) return;
  ui_record->deferred_value = value;
  ui_record->deferred_kind = POSTED_KIND_INTEGER;
}

int txtparam_take_value(int* value) {
  if (!ui_record || ui_record->deferred_kind != POSTED_KIND_INTEGER) return 0;
  ui_record->deferred_kind = 0;
  *value = ui_record->deferred_value;
  return 1;
}
