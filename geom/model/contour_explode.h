// Exploding a "PolyLine" object (its data a contour record,
// geom/curves/contour.h) into objects of its contours or pieces.
#pragma once

struct ENT_HEADER;
struct ENT_LIST;

// Exploding a "PolyLine" object into objects appended to the list, each made
// with the polyline as prototype and marked changed: a region gives one
// PolyLine per contour (flag word | 0x1018); any other record one elementary
// object per piece, moved by the placement (arcs of a reversed polyline
// negate their sweep), its flag word 0 and the start point's tag in its
// attribute "$PolyAttr" where that attribute is defined. 1; 0 for another
// type or when an object cannot be made, with every object of this call
// destroyed again.
int cnt_explode_polyline(ENT_HEADER* polyline, ENT_LIST* list);
