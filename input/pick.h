// The two element picks of the views' tool modes: one element of the accepted
// types (or a part of one), and a pair of two different elements, the second
// asked with its own prompt. The pick itself belongs to the object picking of
// the views, reached through pick_seams; while it is not there every pick
// answers "nothing there" (4).
//
// Results: 3 picked by pointing (the current pick record and point hold it),
// 15 given as an object without a point, 4 nothing (further) of the accepted
// types under the pointer, 1 nothing taken and a message shown; other values
// are the input request's own (stop, keyword, option), passed on.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"
#include "render/views/view_pick.h"

struct ENT_HEADER;

enum : int { PICK_POINTED = 3, PICK_NOTHING = 4, PICK_SHOWN = 1, PICK_GIVEN = 15 };

// What a pick found: the top-level object and the element picked inside it,
// with the hit itself (its geometry in world coordinates and the matrix of
// the Inserts passed; it owns no point list).
struct PICK_RECORD {
  ENT_HEADER* top;
  ENT_HEADER* leaf;
  std::int32_t type;
  PICK_HIT hit;
};

// The current pick record and point, which the pick fills; the climb flag
// is set while the tool modes pick (PickClimbPaths): an element inside Paths,
// or an object typed inside them, stands for its outermost Path, which is then
// tested and taken (whole, when typed, even without geometry of its own).
// The running flag is 1 while a prompt that picks a part of an object under
// the cursor (a panel's side, a profile's end) waits, so that cursor
// callbacks can tell a pick from a plain point.
struct INP_PICK_STATE {
  PICK_RECORD inp_pick_current;
  D_POINT inp_pick_point;
  int inp_pick_climb_paths;
  int inp_pick_running;
};
extern INP_PICK_STATE inp_pick_state;
// Back to the state at start (all zero).
void inp_pick_state_reset();

class PickClimbPaths {
 public:
  PickClimbPaths() : kept_(inp_pick_state.inp_pick_climb_paths) { inp_pick_state.inp_pick_climb_paths = 1; }
  ~PickClimbPaths() { inp_pick_state.inp_pick_climb_paths = kept_; }
  PickClimbPaths(const PickClimbPaths&) = delete;
  PickClimbPaths& operator=(const PickClimbPaths&) = delete;

 private:
  int kept_;
};

// The request flags of an element pick.
constexpr std::uint32_t PICK_PART_FLAGS = 0x40409;

struct PICK_SEAMS {
  // The element pick with the two type sets and the request flags (no keyword
  // or option list); fills the current record and point.
  int (*pick_element)(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts, std::uint32_t flags);
  // Goes on at the screen point of the last pick to the next element of an
  // accepted type.
  int (*pick_next_at_point)(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts);
  // Before the second pick: the request's number list cleared, the prompt set
  // and the rubber band's callback cleared.
  void (*second_prompt)(const char* prompt);
};
extern PICK_SEAMS pick_seams;

int inp_pick_part(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts);
// Two different elements: the first in *first_record (and *point when it was
// pointed at), the second in the current record. The same element twice shows
// message 13147 and gives 1.
int inp_pick_part_pair(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts, const char* prompt, D_POINT* point,
                       PICK_RECORD* first_record);
