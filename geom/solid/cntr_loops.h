// The area and inside tests of the loops of a polygon record.
//
// Nothing reports. Loop walks stop after the record's edge count and on an
// edge or loop number out of range, so a broken ring read from a file neither
// loops nor reads outside the arrays; such a walk answers as a degenerate loop.
#pragma once

#include "geom/solid/cntr.h"

// Twice the area vector of loop l projected on face f's plane normal: positive
// when the loop runs counter-clockwise seen from the normal's side. 0 for a
// spike (the value still written), an unclosed or a broken loop (value 0).
int cntr_loop_area_along_normal(const CNTR* r, int f, int l, double* value);
// The crossings of loop l with the ray from vertex v in +b within the (b, c)
// projection; 2 when v lies on the loop, nothing crosses, or the loop is broken.
int cntr_loop_crossings(const CNTR* r, int v, int l, int b, int c);
// 1 when the first vertex of loop a lies inside loop b, projected along face f's normal.
int cntr_vertex_in_loop(const CNTR* r, int f, int a, int b);
