/*
 * Keeps numbered edge graphs in one list for the whole program, compacts them and finds where a
 * segment crosses their edges. graph_new sets the list up on first use, and graphs_release_all
 * returns it to the unmade state, from which it can be set up again. Edges and chains refer to
 * each other by index, so removing records means rewriting those links first, which graph_purge
 * does.
 */
#include "core/objects/graphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

BARR graph_list{};  // EDGE_GRAPH
int graph_list_made = 0;
// In radians and shared by all graphs; a change affects later searches only.
double graph_angle_tolerance = 1e-6;

// Frees the two arrays a graph owns, not its record, which lies in graph_list; so this must run
// before the list itself is freed.
void graph_free(EDGE_GRAPH* g) {
  barr_free(&g->edges);
  barr_free(&g->chains);
}

struct Crossing {
  double t;  // along the segment, 0..1
  double at[2];
  std::int32_t edge;
};

}  // namespace

EDGE_GRAPH* graph_new(std::int32_t number) {
  if (!graph_list_made) {
    if (!barr_init(&graph_list, sizeof(EDGE_GRAPH))) return nullptr;
    graph_list_made = 1;
  }
  auto* g = static_cast<EDGE_GRAPH*>(barr_push(&graph_list, nullptr));
  if (!g) return nullptr;
  // The number is not checked for duplicates; graph_find returns the earliest graph that has it.
  g->number = number;
  if (!barr_init(&g->edges, sizeof(GRAPH_EDGE)) || !barr_init(&g->chains, sizeof(GRAPH_CHAIN))) return nullptr;
  return g;
}

EDGE_GRAPH* graph_find(std::int32_t number) {
  for (std::int32_t i = 0; i < graph_list.count; ++i) {
    auto* g = static_cast<EDGE_GRAPH*>(barr_at(&graph_list, i));
    if (g && g->number == number) return g;
  }
  return nullptr;
}

int graph_list_is_made() { return graph_list_made; }

void graph_set_angle_tolerance(double tolerance) { graph_angle_tolerance = tolerance; }

void graphs_release_all() {
  for (std::int32_t i = 0; i < graph_list.count; ++i) graph_free(static_cast<EDGE_GRAPH*>(barr_at(&graph_list, i)));
  if (graph_list_made) barr_free(&graph_list);
  graph_list = BARR{};
  graph_list_made = 0;
}

void graph_purge(EDGE_GRAPH* graph) {
  if (!graph) return;
  // New numbers of the edges that stay (-1 for the dropped ones).
  const std::int32_t n = graph->edges.count;
  // With edges 0 to 3 and edge 1 marked, this becomes 0, -1, 1, 2; a link from edge 0 to edge 1
  // then moves on to old edge 2, new number 1.
  std::vector<std::int32_t> renumber(static_cast<std::size_t>(n), -1);
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (!static_cast<GRAPH_EDGE*>(barr_at(&graph->edges, i))->deleted) renumber[static_cast<std::size_t>(i)] = kept++;
  // A ring skips its dropped edges: each kept edge links to the next kept one along it.
  auto next_kept = [&](std::int32_t from) {
    std::int32_t e = from;
    // The step limit ends the walk in a ring whose edges are all dropped, which would otherwise go
    // round forever; the answer is then -1.
    for (std::int32_t steps = 0; steps <= n; ++steps) {
      if (e < 0 || e >= n) return std::int32_t{-1};
      if (renumber[static_cast<std::size_t>(e)] >= 0) return renumber[static_cast<std::size_t>(e)];
      e = static_cast<GRAPH_EDGE*>(barr_at(&graph->edges, e))->next;
    }
    return std::int32_t{-1};
  };
  for (std::int32_t i = 0; i < n; ++i) {
    auto* e = static_cast<GRAPH_EDGE*>(barr_at(&graph->edges, i));
    // Links can be rewritten in place because next_kept follows only the links of dropped edges,
    // and those keep their old numbers.
    if (!e->deleted) e->next = next_kept(e->next);
  }
  for (std::int32_t i = 0; i < graph->chains.count; ++i) {
    auto* c = static_cast<GRAPH_CHAIN*>(barr_at(&graph->chains, i));
    c->first = next_kept(c->first);
  }
  // Deleting from the end keeps the lower indices valid while the loop runs.
  for (std::int32_t i = n - 1; i >= 0; --i)
    if (renumber[static_cast<std::size_t>(i)] < 0) barr_delete_at(&graph->edges, i);
  for (std::int32_t i = graph->chains.count - 1; i >= 0; --i)
    if (static_cast<GRAPH_CHAIN*>(barr_at(&graph->chains, i))->deleted) barr_delete_at(&graph->chains, i);
}

int graph_segment_splits(EDGE_GRAPH* graph, const double segment[4], BARR* out) {
  if (!graph || graph->edges.count == 0) return 0;
  const double sx = segment[2] - segment[0], sy = segment[3] - segment[1];
  std::vector<Crossing> found;
  // Marks are shared by all chains: they stop the walk when a ring closes, and an edge reached
  // from two chains is tested once.
  std::vector<char> walked(static_cast<std::size_t>(graph->edges.count), 0);
  for (std::int32_t c = 0; c < graph->chains.count; ++c) {
    const auto* chain = static_cast<const GRAPH_CHAIN*>(barr_at(&graph->chains, c));
    if (chain->off || chain->deleted) continue;
    for (std::int32_t e = chain->first; e >= 0 && e < graph->edges.count && !walked[static_cast<std::size_t>(e)];) {
      walked[static_cast<std::size_t>(e)] = 1;
      const auto* edge = static_cast<const GRAPH_EDGE*>(barr_at(&graph->edges, e));
      const double ex = edge->to[0] - edge->from[0], ey = edge->to[1] - edge->from[1];
      const double d = sx * ey - sy * ex;
      // A zero cross product means parallel directions or a zero length, so an edge lying along
      // the segment gives no crossing.
      if (!edge->deleted && d != 0) {
        const double qx = edge->from[0] - segment[0], qy = edge->from[1] - segment[1];
        // t is the place along the segment, u along the edge. Segment (0,0)-(4,0) and edge
        // (1,-1)-(1,1) give d = 8, t = 0.25, u = 0.5: they cross at (1,0). Both ends count, so a
        // corner can be found on two edges.
        const double t = (qx * ey - qy * ex) / d, u = (qx * sy - qy * sx) / d;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
          found.push_back({t, {segment[0] + t * sx, segment[1] + t * sy}, e});
      }
      e = edge->next;
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
  for (const Crossing& x : found) {
    const auto* edge = static_cast<const GRAPH_EDGE*>(barr_at(&graph->edges, x.edge));
    // The edge cut to end at the crossing keeps its direction there.
    const double angle = std::atan2(sx * (edge->to[1] - edge->from[1]) - sy * (edge->to[0] - edge->from[0]),
                                    sx * (edge->to[0] - edge->from[0]) + sy * (edge->to[1] - edge->from[1]));
    // The angle is signed: the edge in that example gives +pi/2 and is kept, while the same edge
    // reversed gives -pi/2 and is dropped.
    if (!(angle > graph_angle_tolerance)) continue;
    GRAPH_SPLIT split{{segment[0], segment[1]}, {x.at[0], x.at[1]}, x.edge, angle};
    barr_append(out, &split);
  }
  return 1;
}
