// The pair intersection of the solid operations on piece records: every face
// of one piece crossed with every face of the other whose plane it reaches,
// both faces cut by the other's plane, and the stretches where the two cuts
// overlap taken as the segments the surfaces cross along. Faces in parallel
// planes give no segment (their contact is the classification's business).
#pragma once

#include <vector>

#include "geom/solid/bool_section.h"
#include "geom/solid/cntr.h"

// The segments where the faces of a and b cross, appended to out (both
// records with planes; their upper vertex regions are used and reset). 1,
// or 0 when a crossing list could not be made.
int bool_pair_intersect(CNTR* a, CNTR* b, std::vector<BOOL_SEG>* out);
