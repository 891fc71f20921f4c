// Crossing tests of point chains: whether a chain crosses itself and whether
// two chains cross each other. A chain is a block array of records that begin
// with a D_POINT (CHAIN_PT); segment k joins points k - 1 and k. Points that
// repeat their predecessor within the length tolerance are passed over.
//
// Results: 1 no crossing, 2 crossing, 0 failure or break (a chain with a
// point that is not finite fails). A failing segment
// intersection shows message 13001 with text 5048; a user break in the self
// test shows 13003. The box test comes first; a long chain's self test tries
// only the segments near each through a grid, the others every pair. They
// run under a progress level with text 5047.
#pragma once

#include "core/containers/barr.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"

enum ChainCrossText : int {
  CHAIN_TXT_PROGRESS = 5047,
  CHAIN_TXT_SEGMENT_FAILED = 5048,
};

// closed: the first and the last segment meet at the closing point.
int chain_self_crosses(const BARR* chain, int closed);
int chains_cross(const BARR* a, const BARR* b);
// The names the construction tools know them by.
inline int chain_self_check(const BARR* chain, int closed) { return chain_self_crosses(chain, closed); }
inline int chain_pair_check(const BARR* a, const BARR* b) { return chains_cross(a, b); }

// 1 when the boxes overlap within the length tolerance on every axis.
int boxes_overlap(const D_POINT* min_a, const D_POINT* max_a, const D_POINT* min_b, const D_POINT* max_b);
// The point's position along the segment, on the first coordinate (x, y, z)
// in which the segment's extent exceeds the length tolerance; 0 when none does.
double segment_param(const D_POINT* start, const D_POINT* end, const D_POINT* p);
// Two segments on one line: 0 apart, 1 touching at one end, -1 overlapping.
int collinear_overlap_kind(const LINE_DATA* a, const LINE_DATA* b);
