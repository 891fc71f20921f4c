// The prompt table: the texts of registered id ranges, loaded once at start-up
// so that the hundreds of prompt look-ups of the program never reach the
// language library. Ids are 16-bit numbers; a look-up of an id that is not
// preloaded gives the empty text, never a null one.
#pragma once

#include <cstdint>

#include "core/msg/ui_text.h"

struct TEXT_RANGE {
  std::int32_t first, last;  // inclusive
};

// The text of an id into buf (at most cap - 1 characters); its length, 0 none.
using TextSourceFn = int (*)(int id, char* buf, int cap);

// Builds the table from the ranges, each text at most 255 characters (empty
// ones are left out); the language library is the source unless one is given.
// A previous table is freed first. 1, or 0 with the table empty when a range
// is past the 16-bit ids.
int prompt_table_load(const TEXT_RANGE* ranges, int count, TextSourceFn source = nullptr);
void prompt_table_free();
int prompt_table_count();

// The shared result pair {id, text}, overwritten by the next call. Not found,
// or no table: {id, ""}.
const TEXT_ID_PAIR* prompt_text_by_id(int id);
