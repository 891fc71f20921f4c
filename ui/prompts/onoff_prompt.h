// Two small command-line prompts: the on/off/switch keyword prompt of the
// attribute, grid, snap, view-image and coordinate-mode commands, and the
// block name prompt of the block, insert and attribute commands. Results are
// the input request's (macro/scanner.h). Main thread only.
#pragma once

#include <cstdint>

enum : std::int32_t { KW_ON = 17031, KW_OFF = 17032, KW_SWITCH = 17033 };

// The new state for an answer: on 1, switch the opposite of current, any other 0.
int prompt_choice_accepts(int current, std::int32_t keyword);
// Asks on, off or switch; a keyword sets *state by the rule above, an empty
// answer or the default sets it to 1 (3 then). 2 when the request asks again
// (result 1); other results as they are.
int prompt_on_off(int* state);
// Asks a block name (name holds 256 bytes) until it passes: with must_exist an
// existing definition's name (else message 12567 and asked again), without it
// a name no definition has (else 12566). An empty answer picks from the list
// of block names in use (0 when it is closed without a choice, or when the
// name chosen does not pass). 3 with the name; 0 when the command must stop
// after a message; other results as they are.
// no_block keeps the prompt out of the running macro's counted block.
int inp_block_name_prompt(const char* prompt, char* name, int must_exist, int no_block);
