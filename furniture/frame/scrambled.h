// The module's command words and built-ins whose names the program keeps
// scrambled (core/objects/scramble.h): decoded when the tables are
// registered, held as the module's texts until shutdown.
#pragma once

#include <cstdint>

// Decodes the names and registers the two command words, then the built-ins
// in two groups (1 and 19). Needs the registration open.
void furn_register_scrambled();
// The decoded names (null before registration and after freeing).
const char* furn_scrambled_name(int index);  // 0, 1 the words; 2..21 the built-ins
constexpr int FURN_SCRAMBLED_COUNT = 22;
// Frees the decoded names; a second call frees nothing.
void furn_scrambled_free();
