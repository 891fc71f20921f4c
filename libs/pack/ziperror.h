// Failures of the archive engine: the process-wide last cause and the
// exceptions they are thrown as inside the library; the library's boundary
// (guarded.h) turns them into plat::ComError.
#pragma once

#include <cstdint>

#include <zip.h>

namespace squeza {

// The cause number of the last archive failure, reset to 0.
std::int32_t take_last_cause();

// The cause number a libzip error stands for; 0 for file and memory errors,
// which are not archive failures.
std::int32_t cause_of(int zip_code, int system_code);

// Throws what a libzip error stands for: std::bad_alloc for memory,
// std::system_error for file errors, otherwise std::runtime_error after
// storing the cause number.
[[noreturn]] void throw_zip_error(int zip_code, int system_code);
[[noreturn]] void throw_zip_error(const zip_error_t* error);

// Stores the cause and throws std::runtime_error.
[[noreturn]] void throw_archive_failure(std::int32_t cause, const char* what);

}  // namespace squeza
