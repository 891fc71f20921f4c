// "longsjoining" (command 7064): two long elements of one kind, picked one
// after the other, are joined where they meet: profiles at a corner (mitre,
// or butt for sub-kind 5) or end to end, panels such as worktops at a corner
// (plain or euro joint) or end to end, balustrades likewise. Both
// descriptions are changed, both elements are built again and replace the
// old objects in one undo step 7064; a second element left at 10 or less is
// not built again, so it disappears.
//
// The joint option last chosen is kept for the module's life: one value for
// the long-element kinds 0 and 1, one for kind 5. Process-wide, main thread
// only.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr std::int32_t JOINING_COMMAND = 7064;
// The joint options: 28646 the butt (kind 5) or plain (panels) variant, the
// other two the mitre or euro variant.
constexpr std::int32_t JOIN_OPTION_SIMPLE = 28646, JOIN_OPTION_RADIUS = 28647, JOIN_OPTION_FILLET = 28648;
constexpr std::int32_t JOIN_OPTION_UNSET = 32767;

struct JOIN_STATE {
  std::int32_t kind_filter = -1;  // the long-element kind a pick accepts, -1 any
  std::int32_t panels_option = JOIN_OPTION_UNSET;  // kinds 0 and 1
  std::int32_t kind5_option = JOIN_OPTION_UNSET;
  // The second pick's options: done, then the three joint options.
  std::int32_t options[5] = {17002, JOIN_OPTION_SIMPLE, JOIN_OPTION_RADIUS, JOIN_OPTION_FILLET, 32767};
};
extern JOIN_STATE join_state;
// Back to the start: nothing remembered, any kind picked.
void join_state_reset();

// The option a first element of long-element kind k joins with: the one
// remembered for k, else the work options' default (0 plain, 1 the other
// variant). 0 for kinds that have no choice.
std::int32_t JoinOptionFor(int kind);
// Remembers the option for kinds 0 and 1 (one value) or 5; others keep none.
void JoinRememberOption(int kind, std::int32_t option);
// The check marks and the enabling of the second pick's options for kind k:
// all three disabled for kinds other than 0, 1 and 5; kind 5 offers no
// 28647. The option checked.
std::int32_t JoinOptionMarks(int kind);

// Pick filter of both picks: the tooltip of the element under the cursor
// (the first candidate, kind 1 only); it never refuses one.
int JoinHoverInfo(int x, int y, void* candidates, int kind);
// Root finder of both picks: the picked object's top-level owner when it is
// a long element (ObjType 1) that is not highlighted (so the first element
// cannot be picked again) and whose kind passes the kind filter.
ENT_HEADER* JoinPickFilter(ENT_HEADER* picked);

// Where the two joined elements go: each one's placement, and whether the
// second is still there (its new length above 10).
struct JOIN_RESULT {
  MAT4 first_place{};
  MAT4 second_place{};
  int second_kept = 0;
};
// The joint on the two descriptions (same element kind; 1 panels, 2 and 3
// profiles, 4 balustrades) placed as given: both changed and the result
// filled, 1. 0 when they cannot be joined (the descriptions may be partly
// changed: the caller then builds nothing).
int JoinElemDescs(std::int32_t option, ElemDesc* first, ElemDesc* second, const MAT4* first_place,
                  const MAT4* second_place, JOIN_RESULT* out);
// Reads both objects (top-level groups or bodies of the scene), joins them
// and replaces them in the scene in undo step 7064: 3, or 0 with the scene
// unchanged.
int JoinElems(std::int32_t option, ENT_HEADER* first, ENT_HEADER* second);

// Handler of 7064.
int LongsJoiningCommand();
void joining_command_install();
