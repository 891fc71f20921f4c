// The edge-graph built-ins (504-521, 526, 531): a macro opens graphs, adds
// vertices and lines or three-point arcs (each with its offset distance),
// nodes the graph, finds its loops, asks for counts, vertices, edges and
// loops, offsets a loop or the whole graph and cuts a plane element into the
// pieces the loops make of it. The geometry is the edge-graph engine's
// (geom/curves/egraph.h); plane elements come from and go to the store of
// macro/array_builtins.h.
//
// A macro names a graph by its number (id + 1); ids only grow, so a freed
// number stays unknown. Vertices, edges and loops are numbered from 1.
// Failures show the built-in's name, ". " and the text of 12802..12805 or
// 12808 with the number (13001, mode 0), or 12801 as a warning, and fail the
// call with no error pending. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/egraph.h"

// One piece of a plane element cut by a graph's loops, with the two whole
// numbers and two numbers the cut reports with it.
struct GRAPH_PIECE {
  CNT_PRIM element;
  std::int32_t i1, i2;
  double d1, d2;
};
// The cut of a plane element by a graph's loops, in order along the element
// (pieces appended to a BARR of GRAPH_PIECE, which the caller frees with
// their elements): the edge-graph engine's part search, not built yet.
// Empty: the cut fails, and FindObjParts and FindObjEq answer 0.
struct GRAPH_BUILTIN_SEAMS {
  int (*object_parts)(EGRAPH* graph, const CNT_PRIM* element, BARR* pieces);
};
extern GRAPH_BUILTIN_SEAMS graph_builtin_seams;

// The graph of a macro's number; null when none.
EGRAPH* mac_graph_find(std::int32_t number);
// Frees every graph (shutdown, tests); with reset the numbers start again.
void mac_graphs_free(int reset = 0);

int graph_builtin(int code, int count, void* arguments);
// Sets the handler on its rows of the built-in table.
void mac_graph_builtins_install();
