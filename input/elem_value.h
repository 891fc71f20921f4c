// The display text of an element's value (0 to 255: the small number a body
// face carries, shown and edited by the material dialogs and the value
// prompts).
#pragma once

#include <cstdint>

// How the caller's values are named: with ELEM_VALUE_KEYED_LIST in flags and
// a list id, by the entries of that keyed parameter list.
struct ELEM_VALUE_DESC {
  std::uint32_t flags;
  std::uint16_t list_id;
};
constexpr std::uint32_t ELEM_VALUE_KEYED_LIST = 0x20000;

// The text ids naming the values 0 to 14.
extern const std::int32_t elem_value_text_ids[15];

struct ELEM_VALUE_SEAMS {
  // Appends to out (cap bytes in all) the entry of keyed parameter list id
  // for value; 0 when the list has no such entry. Filled by the owner of the
  // keyed parameter lists; empty: values are named as without a list.
  int (*list_text)(std::uint16_t list_id, int value, char* out, int cap) = nullptr;
};
extern ELEM_VALUE_SEAMS elem_value_seams;

// Writes the value's text into out (cap bytes, always terminated): "<value>."
// first when numbered; value 0 with zero_plain the name of 0; else the keyed
// list's entry, or the number for values of 15 and above (nothing more when
// already numbered), or the name of the value. 1, or the list's answer.
int elem_value_text(const ELEM_VALUE_DESC* desc, int numbered, int zero_plain, std::uint8_t value, char* out,
                    int cap);

struct ENT_HEADER;
// Marks in carried[256] the values the faces of the body's pieces carry
// (every face's value byte, 0 included); 1, or 0 when the body could not be
// read (not a body, or a piece that cannot be read).
int elem_body_values(ENT_HEADER* body, std::uint8_t carried[256]);
