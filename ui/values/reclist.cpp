/*
 * Keeps texts as equal-sized slots in one block that is replaced by a larger one as it fills, and
 * repeats the contents in an attached dialog list. rec_list_prepare has to run first, since the
 * other functions rely on its element size and nonzero growth. Adding appends to both sides, while
 * sorting and attaching refill the dialog list from the buffer. Pointers into the buffer go stale
 * once it is enlarged or cleared.
 */
#include "ui/values/reclist.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc/alloc.h"

namespace {

constexpr int kKeptCharacters = 78;

// The capacity is not stored but follows from count and growth, so growth must stay fixed while
// elements exist: with 30, the buffer is replaced at counts 0, 30 and 60.
void grow(REC_LIST* list) {
  const std::int32_t bytes = (list->count + list->growth) * list->element_size;
  char* fresh = static_cast<char*>(VMalloc(bytes));
  if (list->buffer) {
    std::memcpy(fresh, list->buffer, static_cast<std::size_t>(list->count) * std::size_t(list->element_size));
    VFree(list->buffer);
  }
  list->buffer = fresh;
}

void mirror_fill(REC_LIST* list) {
  if (!list->box_dialog) return;
  list->box_dialog->list_reset(list->box_id);
  for (int i = 0; i < list->count; ++i) list->box_dialog->list_add(list->box_id, rec_list_at(list, i));
}

}  // namespace

void rec_list_prepare(REC_LIST* list, int text_length, int growth, std::int16_t parameter1, std::int16_t parameter2,
                      int multiple_selection, int user_value) {
  // This drops the buffer pointer without freeing it, so a record that holds elements needs
  // rec_list_clear first.
  std::memset(list, 0, sizeof *list);
  if (text_length < 1) text_length = 1;
  list->element_size = text_length + 1;
  // For text_length 100 the limit is 32767 / 100 = 327: a growth of 327 is kept, 328 becomes 30.
  list->growth = static_cast<std::int16_t>(growth > 0 && growth <= 0x7FFF / text_length ? growth : 30);
  list->parameter1 = parameter1;
  list->parameter2 = parameter2;
  list->multiple = multiple_selection;
  list->user_value = user_value;
}

int rec_list_add(REC_LIST* list, const char* text) {
  if (list->count >= REC_LIST_MAX) return 0;
  if (list->count % list->growth == 0) grow(list);
  char* element = list->buffer + static_cast<std::size_t>(list->count) * std::size_t(list->element_size);
  // The strncpy below never writes the last byte, so this zero ends a cut text and starts the
  // element unselected.
  std::memset(element, 0, static_cast<std::size_t>(list->element_size));
  if (text) std::strncpy(element, text, static_cast<std::size_t>(list->element_size) - 1);
  ++list->count;
  if (list->box_dialog) list->box_dialog->list_add(list->box_id, element);
  return 1;
}

void rec_list_clear(REC_LIST* list) {
  if (list->buffer) VFree(list->buffer);
  list->buffer = nullptr;
  list->count = list->current = list->top = 0;
}

char* rec_list_at(const REC_LIST* list, int i) {
  if (!list->buffer || i < 0 || i >= list->count) return nullptr;
  return list->buffer + static_cast<std::size_t>(i) * std::size_t(list->element_size);
}

int rec_list_find(REC_LIST* list, const char* text) {
  for (int i = 0; i < list->count; ++i)
    if (std::strcmp(rec_list_at(list, i), text ? text : "") == 0) {
      list->current = static_cast<std::int16_t>(i);
      return 1;
    }
  return 0;
}

void rec_list_set_sel(REC_LIST* list, int index, int selected) {
  char* element = list->multiple ? rec_list_at(list, index) : nullptr;
  if (!element) return;
  element[list->element_size - 1] = static_cast<char>(selected);
  if (list->box_dialog && selected) list->box_dialog->list_select(list->box_id, index);
}

void rec_list_sort(REC_LIST* list, int keep_current, int (*compare)(const void*, const void*)) {
  char kept[kKeptCharacters + 1] = {};
  const char* current = keep_current ? rec_list_at(list, list->top + list->current) : nullptr;
  // Copied because qsort moves the elements; afterwards the old pointer only tells that there is a
  // text to look for.
  if (current) std::strncpy(kept, current, kKeptCharacters);
  if (list->buffer && list->count > 1 && compare)
    std::qsort(list->buffer, static_cast<std::size_t>(list->count), static_cast<std::size_t>(list->element_size),
               compare);
  list->top = list->current = 0;
  if (current)
    for (int i = 0; i < list->count; ++i)
      if (std::strncmp(rec_list_at(list, i), kept, kKeptCharacters) == 0) {
        list->current = static_cast<std::int16_t>(i);
        break;
      }
  mirror_fill(list);
}

void rec_list_attach(REC_LIST* list, plat::TmplDialog* dialog, int id) {
  list->box_dialog = dialog;
  list->box_id = id;
  mirror_fill(list);
}
