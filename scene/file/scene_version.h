// The start of a scene body: its version code and the table of type names
// that follows it in later codes. The readers of whole bodies, of layers
// from a scene file and of old headers share them.
#pragma once

#include <cstdint>
#include <vector>

struct BFS;

constexpr int SCENE_CODE_OLDEST = 13614;
constexpr int SCENE_CODE_NEWEST = 13638;
constexpr int SCENE_CODE_TYPE_NAMES = 13629;  // the type name table follows the version from here on
constexpr int SCENE_TYPE_NAMES_MAX = 256;

// "WINDOWS V1" and two digits 00..17 give 13621 + n; "O_MODEL V1" and a u16
// 13614..13638 give that code. 1, or 0 for anything else.
int scene_read_version(BFS* stream, std::int32_t* code);
// The same; a failure is reported as a bad section header (file message 4): -1.
std::int32_t scene_read_version_checked(BFS* stream);
// Old bodies written under a header of version 172 or lower count one short
// from code 13626 on.
std::int32_t scene_code_adjusted(std::int32_t code, int header_version);

// The type name table: a u32 count 1..256, then as many length-byte strings
// (length byte at least 2, ending in a zero byte). With skip set the names are
// checked and passed over; else map (when given) gets each name's registered
// type index, -1 when the program has no such type. 1, or 0.
int scene_read_type_names(int skip, BFS* stream, std::vector<std::int32_t>* map = nullptr);
