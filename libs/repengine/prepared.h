// Prepared reports (".fp3"): the laid-out pages in a bounded container of our
// own, little-endian: "ORFP", u16 version 1, u16 columns, u16 lines per page,
// u16 title length and the title, u32 page count (1..kMaxPages), then per page
// u16 line count (at most the lines per page) and per line u16 length (at most
// the columns) and its bytes (Windows-1251). Nothing may follow the last page.
#pragma once

#include <string>

#include "libs/repengine/layout.h"

namespace repengine {

// Written to a temporary file beside the target and renamed over it. False
// with the reason when the file cannot be written.
bool prepared_save(const std::string& path, const PreparedReport& report, std::string* error);
// False with the reason when the file does not read or breaks the format;
// *out is then empty.
bool prepared_load(const std::string& path, PreparedReport* out, std::string* error);
bool prepared_parse(const std::string& bytes, PreparedReport* out, std::string* error);
std::string prepared_bytes(const PreparedReport& report);

}  // namespace repengine
