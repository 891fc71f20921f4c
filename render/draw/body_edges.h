// A body's edge table: the visible edges its drawing puts into the views'
// lists, numbered from 1 in the order drawn over all its pieces. The drawing
// tags each edge's segment with its number (DL_TAG_NO_ELEMENT from there on),
// so that a pick in a view names the edge it hit.
#pragma once

#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_model.h"

// The edges of the body in world coordinates (its placement applied), as
// the current drawing settings draw them; 1, or 0 when the body cannot be
// walked.
int body_edge_table(ENT_HEADER* body, std::vector<LINE_DATA>* edges);
