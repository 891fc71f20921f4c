// Prisms from planar contours: every loop of a contour record is swept along
// a vector into a band of side faces, and a closed contour may get flat
// bottom and top faces that keep its holes. The faces are gathered in one
// contour set and handed back as one object (a Group when they fall into
// several bodies). The extrusion command, the room and furniture builders
// and the drawing-to-body conversions make their prisms here.
//
// Failures answer 0 with no object: the set is ended and every point chain
// released on every way out. Nothing is reported here but what the polygon
// records and the set report themselves.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;

// The contour's loops (in its plane coordinates), each mapped by the
// placement when one is given (callers pass the contour's own placement, or
// a frame change times it), are swept by the vector and scaled by the scale
// about the origin (callers pass 1: a plain translation). With a placement the
// vector is taken in the contour's frame: it is turned by the placement in
// place (its length kept), so the caller's vector changes. Caps, when asked
// and the contour is closed (flag 0x01 or 0x20): the bottom face on the
// contour and the top face on its moved copy, holes kept. Options (null:
// zeros): [0] is written into every face of the top cap, [1] into the bottom
// cap's faces; a side face takes the attribute byte of the contour piece it
// comes from. 1 with the object in *out, else 0 and *out null.
int cntr_extrude_prism(const CONTOUR* contour, const MAT4* placement, D_POINT* vector, double scale, int caps,
                       ENT_HEADER** out, const std::uint8_t* options);

// A side strip is a grid of two columns (SURF_GRID, cols 2): each row a chain
// point and its copy moved by the sweep matrix.
// Appends the chain's points in order; 1 when every pair was added.
int extrude_strip_from_chain(SURF_GRID* strip, const BARR* chain, const MAT4* sweep);
// Appends the point and its moved copy, both with the edge mark (the grid
// edge bits of cntr_grid.h) and the edge byte as their face tag.
int extrude_strip_add_pair(std::uint16_t mark, SURF_GRID* strip, const D_POINT* point, const MAT4* sweep,
                           std::uint8_t edge_byte);
