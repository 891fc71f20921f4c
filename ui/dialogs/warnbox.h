// Two small questions that commands and windows share: the warning box whose
// text is made of two parts, and the list of block definition names that a
// block name prompt offers when it is answered with Enter. Texts are
// Windows-1251.
#pragma once

#include <cstdint>

// Shows the core's warning box (owned by the main window) with the title and
// the first text, an empty line and the second text (either may be null; only
// the one given when only one is). answers: keyword ids ending with
// IDLIST_END. The low 16 bits of *index are the answer offered first; when an
// answer was chosen its index comes back there (sign-extended) and the result
// is nonzero. 0 when the box was not shown: *index is left as it was.
int warn_dialog_two_texts(const char* title, const char* first, const char* second, const std::int32_t* answers,
                          std::int32_t* index);

// Rows the block name list shows at most.
constexpr int BLOCK_NAME_ROWS = 30;
// Buffer of a block name: 79 characters and the terminator.
constexpr int BLOCK_NAME_BUFFER = 80;

// Lists the names of the block definitions in use that are counted (cut to 79
// characters, table order) with the prompt; name (BLOCK_NAME_BUFFER bytes)
// holds the name offered first and receives the one chosen. flags is passed
// to the list as its style. 1 when a name was chosen, else 0 (name unchanged).
int block_name_pick(const char* prompt, char* name, int flags);
