// A symmetric byte scrambler of the program's own: transforms a buffer in place
// under a short key text; the same call scrambles and unscrambles. It hides
// bytes of the program's files from casual reading and nothing more: it is no
// cipher, so never use it to protect a password or any other secret.
#pragma once

#include <cstdint>

// 0 for a length of 0 or less, else 1. Only the key's first 8 bytes count.
int scramble_block(void* buffer, std::int32_t length, const char* key, std::int32_t key_length);
// Builds the key block and the three tables (process-wide, main thread only); 1.
int scramble_key_schedule(std::int32_t key_length, const char* key);

// The tables of the last schedule, for tests: the permutation, its inverse, the reflector.
const std::uint8_t* scramble_table(int which);
