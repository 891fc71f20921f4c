// FRG drawings: the old binary drawing format of 28-byte records with 6-byte
// reals (lines, circles, arcs and groups of them), read by the import.
//
// A record: state byte, a byte, i16 code, four 6-byte reals A B C D (all
// little-endian). Reading stops at the first record that comes short, so a
// trailing partial record is ignored; the elements read so far stay.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_LIST;

constexpr int FRG_RECORD = 28;
enum Real48Direction : int { REAL48_FROM_DOUBLE = 2, REAL48_TO_DOUBLE = 3 };

// Direction 2 writes *value as a 6-byte real into r48; 3 reads r48 into
// *value. The exponent keeps its low 8 bits and the mantissa its top 39, so
// values outside the 6-byte range wrap and finer bits are cut.
void real48_convert(int direction, std::uint8_t r48[6], double* value);

// Passes over whole records until at least `bytes` bytes are passed. 1, or 0
// when a record comes short or the count is negative (the file's end is
// then reached at once, without reading what is left).
int frg_skip_bytes(std::int32_t bytes, BFS* stream);

// Reads the file's lines, circles and arcs (state 1) into the list through
// the import's element buffer (colour 9; collect: into Frames). Without
// collect, a group (codes 9 .. 10) becomes one Path; a group left open at the
// end is dropped. The number of elements read.
std::int32_t frg_import_file(BFS* stream, ENT_LIST* list, int collect);

// The group's objects made the members of a new Path appended to the target
// (its box from them, its contour marks checked). 1, or 0 with the group's
// objects left in the group.
int frg_make_path_from_group(ENT_LIST* group, ENT_LIST* target);
