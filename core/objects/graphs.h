// The edge graphs of the macro language's graph functions, each known by a
// number: its edges (straight, in the plane) linked into rings, one ring a
// chain. Deleting marks a record; graph_purge drops the marked ones.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct GRAPH_EDGE {
  std::int32_t deleted;  // marked for purging
  std::int32_t next;     // the next edge of its ring (an index into the edges)
  double from[2], to[2];
};
struct GRAPH_CHAIN {
  std::int32_t first;    // an edge of its ring
  std::int32_t off;      // switched off: left out of the searches
  std::int32_t deleted;  // marked for purging
};
struct EDGE_GRAPH {
  std::int32_t number;
  BARR edges;   // GRAPH_EDGE
  BARR chains;  // GRAPH_CHAIN
};

// Whether the list of graphs is set up (from the first graph_new until graphs_release_all).
int graph_list_is_made();

// A new empty graph of that number at the end of the list (set up on first use); null when it cannot be made.
EDGE_GRAPH* graph_new(std::int32_t number);
// The graph of that number; null when none (an empty or unmade list too).
EDGE_GRAPH* graph_find(std::int32_t number);
// Frees every graph and, when it was set up, the list.
void graphs_release_all();
// Drops the marked edges and chains; the rings and chains are renumbered.
void graph_purge(EDGE_GRAPH* graph);

// Where a segment crosses a graph's edges at an angle.
struct GRAPH_SPLIT {
  double from[2], to[2];  // the segment from its start up to the crossing
  std::int32_t edge;      // the edge crossed
  double angle;           // from the segment's direction to the edge's, radians
};
// Each crossing of the segment with an edge of a chain not switched off,
// along the segment, whose signed angle exceeds graph_angle_tolerance, appended
// to out (GRAPH_SPLIT). 1, or 0 when the graph has no edges (nothing walked).
int graph_segment_splits(EDGE_GRAPH* graph, const double segment[4], BARR* out);
// Sets graph_angle_tolerance (1e-6 at start).
void graph_set_angle_tolerance(double tolerance);
