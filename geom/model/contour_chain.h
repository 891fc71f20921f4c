// Curve objects that meet end to end chained into one contour (a Path),
// pieces reversed as needed. Lines, Arcs, Paths and Splines chain; the rest
// of a list is passed over. Pieces are taken out of the candidate list (kept
// in the given link slot) into the Path's member list; those not used stay
// in the list, those of a chain that cannot be made go back to it.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct ENT_LIST;

// Flag word bits used while chaining.
enum : std::uint32_t {
  CHAIN_VISITED = 0x2000,  // taken or excluded
};

// 1 with *out the single piece (taken out of the list) or a new Path outside the
// scene of two or more pieces (checked as a contour: closed, flat and simple
// marks); 0 with *out null when no piece can start a chain or the Path
// cannot be built.
int contour_chain_from_list(ENT_LIST* list, int slot, ENT_HEADER** out);
// Gives a piece back: its flag bits 0xe0 and owner cleared, moved from the
// member list to the end of the candidate list.
void contour_chain_undo_piece(ENT_LIST* members, ENT_HEADER* piece, ENT_LIST* list, int slot);
