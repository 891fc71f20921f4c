// The list record: fixed-size text elements in one growable buffer behind a
// list control, which mirrors them when one is attached. Dialog controls keep
// one; scene and object dialogs collect, sort and find names in it.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

struct REC_LIST {
  std::int16_t count;
  std::int16_t current;     // counted from top
  std::int16_t top;         // the first element shown
  std::int16_t parameter1;  // the owning control's
  std::int16_t parameter2;
  std::int32_t element_size;  // text length + 1
  std::int16_t growth;        // elements added per enlargement
  std::int32_t multiple;      // not 0: an element's last byte is its selected flag
  std::int32_t user_value;
  char* buffer;               // count x element_size bytes (VMalloc)
  // The mirror: a list of a template dialog, or none.
  plat::TmplDialog* box_dialog;
  std::int32_t box_id;
};

constexpr std::int16_t REC_LIST_MAX = 0x7FFF;

// Zeroes the record; growth is the given one when it is positive and at most
// 0x7FFF / text_length, else 30.
void rec_list_prepare(REC_LIST* list, int text_length, int growth, std::int16_t parameter1, std::int16_t parameter2,
                      int multiple_selection, int user_value);
// Appends a copy of text (cut to element_size - 1; null: empty), enlarging the
// buffer by growth elements when count is a multiple of it. 0 when the list
// holds 0x7FFF elements already (nothing changed).
int rec_list_add(REC_LIST* list, const char* text);
// Frees the buffer; count, current and top 0.
void rec_list_clear(REC_LIST* list);
// 1 when an element equals text; it becomes current. 0 otherwise, nothing changed.
int rec_list_find(REC_LIST* list, const char* text);
// Multiple-selection lists only: element index's selected flag.
void rec_list_set_sel(REC_LIST* list, int index, int selected);
// Sorts the elements (a qsort comparison); top and current 0, or with
// keep_current the first element whose first 78 characters equal those of the
// element current before. A mirror is filled again in the new order.
void rec_list_sort(REC_LIST* list, int keep_current, int (*compare)(const void*, const void*));
// Element i (0-based), null outside the list.
char* rec_list_at(const REC_LIST* list, int i);
// Attaches a mirror (null: none) and fills it with the elements.
void rec_list_attach(REC_LIST* list, plat::TmplDialog* dialog, int id);
