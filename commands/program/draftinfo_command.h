// The command `draftinfo` (170): drafting definitions typed at the command
// line, byte by byte: arrowheads (kind 2, "arrow"), shapes (kind 3, "shape"),
// line types (kind 4, "linetype") and hatches (kind 5, "hatch"), each stored
// in its list of the draft record under its name (a name already there is
// replaced); entries renamed or deleted; "done" writes the definitions file.
//
// An entry: bytes 0..7 the name, byte 8 a 0, then the kind's data (signed
// single bytes, or doubles for kinds 4 and 5). At most 10,001 bytes.
#pragma once

#include <cstdint>
#include <vector>

constexpr int DRAFT_ENTRY_MAX = 10001;

// Value questions: a whole number min..max (13335 with "(min-max)" refuses
// another and asks again unless a break is asked for: 0), a real (positive:
// greater than 0). 3 with the value, 0 on a break, else the request's result.
int draft_ask_byte(int max, int* out, int min);
int draft_ask_real(int positive, double* out);

// One entry of a kind into the buffer: 3 with its size, 2 to stop entering
// this kind, 6 with the keyword "rename" (17071) or "delete" (17530) in
// *keyword, 0 on an error.
int draft_entry_kind2(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword);
int draft_entry_kind3(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword);
int draft_entry_kind4(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword);
int draft_entry_kind5(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword);
// An entry of the kind's list renamed (a missing name: 13332 and asked again)
// or deleted (3 also when it was not there).
int draft_entry_rename(int kind);
int draft_entry_delete(int kind);

int cmd_draftinfo();
void draftinfo_set_handler();
