// The attribute definitions' table (the definition records, the value table
// and the value heap the attribute values keep in it) and its accessors,
// which the definitions (attr_defs.h) and the values (attr_values.h) share.
// A number that names no definition, or a broken list link, ends the program
// with fatal internal error 302.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/barr.h"
#include "core/containers/blist.h"
#include "core/containers/bstream.h"

constexpr int ATTR_NAME_MAX = 12;
constexpr int ATTR_PROMPT_MAX = 30;

// Value types.
enum : std::uint8_t { ATTR_TEXT = 0, ATTR_NUMBER = 1, ATTR_YESNO = 2, ATTR_LINES = 3 };

// Definition flags. 0x08 (texts), 0x04 (numbers) and 0x02 are options given
// at creation that the attribute dialogs read; numbers with 0x04 are shown as
// colours, 0x02 marks the program's own definitions.
enum : std::uint8_t {
  ATTR_FLAG_SYSTEM = 0x02,
  ATTR_FLAG_COLOUR = 0x04,
  ATTR_FLAG_TEXT_OPTION = 0x08,
  ATTR_FLAG_DEFAULT = 0x10,  // default_value is set
  ATTR_FLAG_LIST = 0x20,     // equal values are kept once, in ascending order
};

struct ATTR_DEF {
  BLIST_LINKS link;
  std::int32_t list;  // the list that holds the record: ATTR_IN_USE or ATTR_IN_FREE
  char name[ATTR_NAME_MAX + 1];
  char prompt[ATTR_PROMPT_MAX + 1];
  std::uint8_t type;
  std::uint8_t flags;
  std::uint8_t width;
  std::uint16_t precision;  // decimals; for texts the longest text stored
  std::int32_t default_value;
  BLIST_HEAD values;
};
enum : std::int32_t { ATTR_IN_USE = 1, ATTR_IN_FREE = 2 };

struct ATTR_TABLE {
  BARR defs;  // ATTR_DEF by number - 1
  BLIST_HEAD used;
  BLIST_HEAD free;
  BARR values;  // ATTR_VALUE (attr_values.h) by number - 1
  BLIST_HEAD values_free;
  BSTREAM heap;                // the bytes of values longer than a record holds
  std::int32_t garbage;        // heap bytes no value refers to any more
  std::int32_t largest;        // the largest value ever stored
  std::int32_t longest_name;
  std::int32_t longest_prompt;
  std::vector<BSTREAM_CHUNK*> chunks;  // the heap's chunks by number, filled as they are reached
};
extern ATTR_TABLE attr_table;

// Fatal error 302; every accessor ends here on a bad number or link.
[[noreturn]] void blk_fatal(const void* where);
ATTR_DEF* blk_at(std::int32_t number);
// The same, null when the number names no definition.
ATTR_DEF* blk_lookup(std::int32_t number);
// The next definition in list order, 0 at the end.
std::int32_t blk_next(std::int32_t number);
