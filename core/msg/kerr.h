// Internal errors of the object kernel, by number. Each number has a definition
// (flags, parameter, text); the current error record holds the last one. An
// error whose definition says so is raised as the exception VERROR, which
// carries a copy of the record; the others are returned for the caller to show.
// A second routine tells the user why a scene or block file could not be read.
#pragma once

#include <cstdint>
#include <exception>

constexpr int ERR_TEXT_SIZE = 256;
constexpr int ERR_EXTRA_MAX = 127;

// Flag bits of a definition.
enum : std::uint8_t {
  ERR_RAISE_BY_MASK = 1,  // raised when the raise mask has bit 0
  ERR_RETURNED = 2 | 4,
  ERR_ALWAYS_RAISE = 0x80,
};

struct ERR_RECORD {
  std::int32_t code;
  std::uint8_t flags;
  std::int32_t parameter;
  char text[ERR_TEXT_SIZE];
  char extra[ERR_EXTRA_MAX + 1];
};

// The kernel's error exception: the current record at the time of raising.
class VERROR : public std::exception {
 public:
  explicit VERROR(const ERR_RECORD& r) : record(r) {}
  const char* what() const noexcept override { return record.text; }
  ERR_RECORD record;
  std::uint8_t status = 0;
};

// The current record, which err_check_raise fills.
const ERR_RECORD& err_current_record();

// Appends a definition; the text is the given one, else the language text of
// text_id (none for 0). The new code, 0 on failure.
std::int32_t err_define(std::uint8_t flags, std::int32_t parameter, int text_id, const char* text);
// err_define when expected is the next code; otherwise error 3.
std::int32_t err_define_checked(std::int32_t expected, std::uint8_t flags, std::int32_t parameter, int text_id,
                                const char* text);
// Fills the record from the definition of code ("Internal error #code" when it has no text).
void err_code_text(ERR_RECORD* record, std::int32_t code);
// Fills the current record; raises VERROR when the definition says so, when
// flag bit 7 is set or when force is non-zero; else a value whose low byte is the flags.
int err_check_raise(std::int32_t code, std::uint8_t force);
void err_reset(ERR_RECORD* record);
ERR_RECORD* err_reset_ret(ERR_RECORD* record);
void err_reset_current();
void err_add_text(ERR_RECORD* record, const char* text);
void err_add_text_current(const char* text);
// A block from VMalloc; error 2 when the size is not positive.
void* err_alloc(std::int32_t size);
// Tells the user why a file could not be read (failure kinds 1..13).
void err_report_read_failure(std::int16_t kind);

// The kernel's 48 definitions, registered once with their texts; sets the raise mask.
void err_kernel_init();
// Drops every definition and the texts (shutdown, tests).
void err_kernel_free();
std::int32_t err_definition_count();
