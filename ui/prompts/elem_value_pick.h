// Taking an element's value (0 to 255) from the scene: the user points at a
// face of a body and a click takes the value it carries; when the pick finds
// the body but no face, the value is typed and must be one the body carries.
// Runs inside a counted block of the running macro. Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;

struct ELEM_VALUE_PICK_SEAMS {
  // The element pick of the views with the prompt, option and keyword lists
  // (ending with 32767, either may be null): the input result; with 3 the
  // body, the face's value (-1 when no face was hit) and a flag set when the
  // body hit has no faces to pick. Filled by the views' element picking;
  // empty: nothing is there to pick (the pick answers 2).
  int (*pick_element)(const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                      ENT_HEADER** body, int* value, int* no_elements) = nullptr;
  // Marks in carried[256] the values the body's faces carry; 1, or 0 when the
  // body could not be read. elem_body_values (input/elem_value.h) unless replaced.
  int (*body_values)(ENT_HEADER* body, std::uint8_t carried[256]) = nullptr;  // see the definition
};
extern ELEM_VALUE_PICK_SEAMS elem_value_pick_seams;

// 3 with *value and *body, 2 cancelled, 6 a keyword (inp_answer.chosen_id
// tells which), 0 after a break, other input results as they come. A body
// without faces shows 13416 and asks again; a typed value the body does not
// carry shows 13418 and asks again.
int elem_value_pick(const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                    ENT_HEADER** body, std::uint8_t* value);
