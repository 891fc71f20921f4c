// Joining the option lists of input requests: lists of 32-bit text ids ended
// by IDLIST_END (32767).
#pragma once

#include <cstdint>

// Copies a, then b (either may be null), then the end mark into out, which
// holds capacity entries. When they do not fit, message 13004 with text 5052
// and out holds the end mark alone. Answers the ids copied.
int optlist_concat(const std::int32_t* a, const std::int32_t* b, std::int32_t* out, int capacity);
// The same into a new list of just the size (free with std::free); *out null
// and 0 when memory fails.
int optlist_join_alloc(std::int32_t** out, const std::int32_t* a, const std::int32_t* b);
