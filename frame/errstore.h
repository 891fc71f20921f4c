// The error-text store: the definitions of the internal errors that the core
// raises (their codes, flags and texts) and a pool of blocks copied for
// others. Made before start-up and released after shutdown.
#pragma once

#include <cstdint>

// Makes the store; a second call while it exists raises internal error 3.
void errstore_init();
// The 48 built-in error definitions with the language library's texts, while
// registration is open: -1; 0 while it is closed.
int errstore_register_texts();
// A copy of a block in the store (its size rounded up to a multiple of 4),
// kept until the store is freed.
void* errstore_copy(const void* block, std::int32_t size);
// Frees the definitions and the pool; the store is not made afterwards.
void errstore_free();
int errstore_made();
