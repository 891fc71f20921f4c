// The profile of a sweep: one curve, or a closed planar outer contour with
// closed holes inside it. Every picked curve is checked (closed, planar, in
// the outer contour's plane, not crossing itself or the others, inside the
// outer contour, holes not nested), holes are turned to run against the
// outer contour, and the contours come back in a list (link slot 1, the
// outer contour first) with the profile's plane. The picked curves stay
// highlighted (header flag 0x2) for the caller.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct ENT_LIST;

// holes: holes may follow the outer contour; open_ok: the first pick may be
// an open curve. plane: normal (x, y, z) and offset d with n . p + d = 0.
// *planar: 1 for a closed planar profile; for one open curve 1 when it has a
// plane, 2 when it is straight, -1 when it is not planar.
// 3 a profile was selected; 2 or a keyword's result when the user left; 0 a
// break or a failure. Anything but 3 leaves the list empty and nothing highlighted.
int profile_select(int holes, int open_ok, ENT_LIST* list, int* planar, double plane[4]);
// extra1, extra2: option lists (ending 32767) offered beside the standard
// ones; first_prompt and next_prompt the prompts of the first and further
// picks (next_prompt required with holes: else message 13001 with field 5 of
// text 15554).
int profile_select_ex(int holes, int open_ok, ENT_LIST* list, int* planar, double plane[4],
                      const std::int32_t* extra1, const std::int32_t* extra2, const char* first_prompt,
                      const char* next_prompt);
// 1 when the curve was accepted (a hole is then appended and *count raised),
// else 0 with its message unless silent. flags_out: the curve flag word.
int profile_check(std::uint16_t* flags_out, int* region_out, ENT_HEADER* curve, const double plane[4],
                  ENT_LIST* list, int* count, int holes, int open_ok, int outer_orientation, int silent);

