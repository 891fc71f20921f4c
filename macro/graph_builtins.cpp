/*
 * Lets macros build planar graphs of line and arc edges, find the closed loops in them, offset
 * graphs or loops, and cut stored elements by them. Graphs live by value in one table, and a macro
 * names a graph by its id plus one. Except for 504, which makes a graph, the handler first looks
 * up the graph in the first argument and then branches on the code. Vertices, edges and loops are
 * also numbered from 1 for the macro and from 0 inside, so results gain one and arguments lose
 * one. A refused argument gives 0 with the error set. Graph pointers hold only until the table
 * next changes.
 */
#include "macro/graph_builtins.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/curves/seg2d.h"
#include "macro/array_builtins.h"
#include "macro/builtins.h"
#include "macro/number_builtins.h"
#include "macro/value.h"

// While object_parts is empty, codes 521 and 531 give 0 pieces instead of an error.
GRAPH_BUILTIN_SEAMS graph_builtin_seams{};

namespace mac_graphs {

constexpr int kBareMessage = 13001;
constexpr int kWrongElement = 12801, kNoGraph = 12802, kNoLoop = 12803, kNoVertex = 12804, kNoEdge = 12805,
              kNoElement = 12808;

// element_size stays 0 until the first append, which is how append_graph knows the table still has
// to be initialised.
BARR g_table{};  // EGRAPH, in the order made
// Grows with each append and goes back only on a reset, so the number of a freed graph is not
// given to a later one.
std::int32_t g_next_id = 0;

// Serves only the message texts; 531 has no case of its own and takes the default.
const char* name_of(int code) {
  switch (code) {
    case 504: return "BeginGraph";
    case 505: return "FreeGraph";
    case 506: return "AddEdgeGraph";
    case 507: return "InterGraph";
    case 508: return "FindLoops";
    case 510: return "EquidLoop";
    case 511: return "LoopByPoint";
    case 512: return "AddVertGraph";
    case 513: return "GetVertGraph";
    case 514: return "GetEdgeGraph";
    case 515: return "GetVertLoop";
    case 516: return "GetEdgeLoop";
    case 517: return "GetNumLoops";
    case 518: return "GetNumVerts";
    case 519: return "GetNumEdges";
    case 520: return "EquidGraph";
    case 521: return "FindObjParts";
    case 526: return "DelLoops";
    default: return "FindObjEq";
  }
}

// The name, ". " and the text of id with the number; the call fails.
MAC_REF refuse(int code, int id, std::int32_t number) {
  char text[512];
  const int n = std::snprintf(text, sizeof text, "%s. ", name_of(code));
  // The loaded text is itself the format, so it may hold at most one conversion, for a 32-bit
  // integer. The longest name has 12 characters, so n is at most 14 and at least 498 bytes remain;
  // a longer text is cut there.
  std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), txt_load(id), number);
  msg_show(kBareMessage, text, 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
  return 0;
}

// Reads a number that must be integral: 3.0 passes, while 3.5 and NaN set a type error. On failure
// *out is left untouched.
bool whole(MAC_REF ref, std::int32_t* out) {
  double x = 0;
  if (!mac_get_number(ref, &x)) return false;
  // The 2e9 limit lies below 2147483647, so the cast further down cannot overflow.
  if (!std::isfinite(x) || std::fabs(x) > 2e9 || x != std::trunc(x)) {
    mac_set_error(MAC_ERR_TYPE, nullptr);
    return false;
  }
  *out = static_cast<std::int32_t>(x);
  return true;
}

// Turns a macro's graph number into a table position, and the two drift apart once graphs are
// freed: with 1, 2 and 3 made and 2 freed, number 3 is at position 1.
std::int32_t index_of(std::int32_t number) {
  for (std::int32_t i = 0; i < g_table.count; ++i)
    if (static_cast<EGRAPH*>(barr_at(&g_table, i))->number + 1 == number) return i;
  return -1;
}

// On success the table entry takes over whatever g owns, so the caller must not free its own
// struct; on nullptr the caller still owns it and must free it. The id is used up either way.
EGRAPH* append_graph(EGRAPH* g) {
  if (!g_table.element_size) barr_init(&g_table, sizeof(EGRAPH));
  g->number = g_next_id++;
  if (!barr_append(&g_table, g)) return nullptr;
  return static_cast<EGRAPH*>(barr_at(&g_table, g_table.count - 1));
}

// Takes the macro's number, not the id. The graph's contents are freed first, since deleting the
// slot loses the only handle to them; an unknown number is ignored.
void remove_graph(std::int32_t number) {
  const std::int32_t i = index_of(number);
  if (i < 0) return;
  egraph_free(static_cast<EGRAPH*>(barr_at(&g_table, i)));
  barr_delete_at(&g_table, i);
}

// The graph of a number argument; 12802 when none.
EGRAPH* graph_arg(int code, MAC_REF ref) {
  std::int32_t number = 0;
  if (!whole(ref, &number)) return nullptr;
  EGRAPH* g = mac_graph_find(number);
  if (!g) refuse(code, kNoGraph, number);
  return g;
}

// The element returned belongs to the plane element store, so callers only read it or copy from
// it.
const CNT_PRIM* element_arg(int code, MAC_REF ref) {
  std::int32_t number = 0;
  if (!whole(ref, &number)) return nullptr;
  const CNT_PRIM* e = unobj_store_find(number);
  if (!e) refuse(code, kNoElement, number);
  return e;
}

// Loops are always found afresh over the current edges.
void refind(EGRAPH* g) {
  egraph_reset_loops(g);
  egraph_find_loops(g);
}

// A store number of 0 means the add failed, so a macro can tell a valid number from failure.
MAC_REF stored(const CNT_PRIM* e) {
  const std::int32_t n = unobj_store_add(e);
  if (!n) {
    mac_set_error(MAC_ERR_NO_MEMORY, nullptr);
    return 0;
  }
  return mac_number_result(n);
}

// An edge's element into the array (start, end, then an arc's middle), or
// into the plane element store without an array.
MAC_REF give_edge(const EGRAPH_EDGE* edge, MAC_REF array) {
  const CNT_PRIM& e = edge->element;
  if (!array) return stored(&e);
  MAC_ARRAY a;
  if (!mac_get_array_arg(array, &a)) return 0;
  double v[6];
  int n = 0;
  if (e.kind == CNTP_LINE) {
    const double l[4] = {e.g.line.start.x, e.g.line.start.y, e.g.line.end.x, e.g.line.end.y};
    std::copy(l, l + 4, v);
    n = 4;
  } else if (e.kind == CNTP_ARC) {
    // The element keeps an arc as start, middle, end; the array wants the middle last, hence
    // indices 0, 2, 1.
    const double c[6] = {e.g.arc[0].x, e.g.arc[0].y, e.g.arc[2].x, e.g.arc[2].y, e.g.arc[1].x, e.g.arc[1].y};
    std::copy(c, c + 6, v);
    n = 6;
  }
  for (int i = 0; i < n; ++i)
    if (!mac_array_store_number(a, i + 1, v[i])) break;
  // An element that is neither line nor arc leaves n at 0: nothing is written and the macro gets
  // 0.
  return mac_number_result(n);
}

// The k-th edge (1-based) of a loop, stepping along the next links from its first.
std::int32_t loop_edge(const EGRAPH* g, std::int32_t loop, std::int32_t k) {
  const EGRAPH_LOOP* l = egraph_loop(g, loop);
  if (!l || l->removed || k < 1) return -1;
  std::int32_t e = l->first;
  for (std::int32_t step = 1; e >= 0 && step < k; ++step) {
    e = egraph_edge(g, e)->next;
    // Coming back to the first edge means k exceeds the loop's length. In a loop of four edges, k
    // = 4 takes three steps and succeeds, while k = 5 returns here with -1.
    if (e == l->first) return -1;
  }
  return e;
}

// Offsets one loop and keeps the outline as a new graph, whose number is the result. The source
// graph is not used after the append, which could leave g dangling.
MAC_REF equid_loop(int code, EGRAPH* g, MAC_REF* args) {
  std::int32_t loop = 0;
  if (!whole(args[1], &loop)) return 0;
  const EGRAPH_LOOP* l = egraph_loop(g, loop - 1);
  if (!l || l->removed) return refuse(code, kNoLoop, loop);
  BARR outlines{};
  barr_init(&outlines, sizeof(CONTOUR));
  if (!egraph_offset_loop(g, loop - 1, &outlines)) {
    cnt_list_free_points(&outlines);
    barr_free(&outlines);
    return refuse(code, kNoLoop, loop);
  }
  std::int32_t result = 0;
  // Only a single outline becomes a graph; none or several give 0 without an error.
  if (outlines.count == 1) {
    EGRAPH w;
    egraph_init(&w);
    if (egraph_add_contour(&w, static_cast<CONTOUR*>(barr_at(&outlines, 0)))) {
      refind(&w);
      if (EGRAPH* kept = append_graph(&w)) result = kept->number + 1;
    }
    // A zero result means the table did not take w over, so it is freed here; freeing it after a
    // successful append would destroy the stored graph.
    if (!result) egraph_free(&w);
  }
  // The outlines' points go first, because they are reached through the array freed next.
  cnt_list_free_points(&outlines);
  barr_free(&outlines);
  return mac_number_result(result);
}

// Cuts the element by the graph's loops and writes the pieces' rows.
MAC_REF object_parts(EGRAPH* g, const CNT_PRIM* element, MAC_REF array) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(array, &a)) return 0;
  BARR pieces{};
  barr_init(&pieces, sizeof(GRAPH_PIECE));
  const int ok = graph_builtin_seams.object_parts && graph_builtin_seams.object_parts(g, element, &pieces);
  std::int32_t n = 0;
  bool written = true;
  for (std::int32_t i = 0; ok && written && i < pieces.count; ++i) {
    const GRAPH_PIECE* p = static_cast<GRAPH_PIECE*>(barr_at(&pieces, i));
    const std::int32_t number = unobj_store_add(&p->element);
    const double row[5] = {static_cast<double>(number), static_cast<double>(p->i1), p->d1,
                           static_cast<double>(p->i2), p->d2};
    for (int c = 0; written && c < 5; ++c) {
      // The array needs columns, as each piece fills one row of five: element number, i1, d1, i2,
      // d2. Without columns the cell is 0 and the call ends in an index error.
      const MAC_REF cell = a.columns ? mac_array_elem_ptr(a, i + 1, c + 1) : 0;
      written = cell && mac_store_value(cell, MAC_NUMBER, &row[c]);
    }
    ++n;
  }
  for (std::int32_t i = 0; i < pieces.count; ++i) cntprim_free(&static_cast<GRAPH_PIECE*>(barr_at(&pieces, i))->element);
  barr_free(&pieces);
  if (!written) {
    // An error already set by the failed store is kept, and the range error only fills in when
    // there is none. Pieces stored before the failure stay in the element store.
    if (!app_state.mac_error_code) mac_set_error(MAC_ERR_INDEX_RANGE, nullptr);
    return 0;
  }
  return mac_number_result(ok ? n : 0);
}

}  // namespace mac_graphs

// The pointer goes into the table itself, so look it up again after anything that adds or removes
// a graph.
EGRAPH* mac_graph_find(std::int32_t number) {
  const std::int32_t i = mac_graphs::index_of(number);
  return i >= 0 ? static_cast<EGRAPH*>(barr_at(&mac_graphs::g_table, i)) : nullptr;
}

void mac_graphs_free(int reset) {
  using namespace mac_graphs;
  for (std::int32_t i = 0; i < g_table.count; ++i) egraph_free(static_cast<EGRAPH*>(barr_at(&g_table, i)));
  barr_free(&g_table);
  // Clearing the struct sets element_size to 0, so the next append initialises the table again.
  g_table = BARR{};
  if (reset) g_next_id = 0;
}

int graph_builtin(int code, int count, void* arguments) {
  using namespace mac_graphs;
  MAC_REF* args = mac_args(arguments);
  // Handled before the graph lookup, as there is no graph argument yet.
  if (code == 504) {
    EGRAPH g;
    egraph_init(&g);
    EGRAPH* made = append_graph(&g);
    if (!made) {
      egraph_free(&g);
      mac_set_error(MAC_ERR_NO_MEMORY, nullptr);
      return 0;
    }
    return mac_number_result(made->number + 1);
  }
  EGRAPH* g = graph_arg(code, args[0]);
  if (!g) return 0;
  switch (code) {
    case 505:
      remove_graph(g->number + 1);
      return mac_number_result(1);
    case 506: {
      CNT_PRIM e;
      cntprim_clear(&e);
      double offset = 0;
      // With four or more arguments the edge comes as kind, coordinate array and offset; with
      // fewer, as a stored element and offset.
      if (count >= 4) {
        std::int32_t kind = 0;
        MAC_ARRAY a;
        if (!whole(args[1], &kind)) return 0;
        // Kind 1 is a line read from four array values, kind 2 an arc read from six.
        if (kind != 1 && kind != 2) {
          msg_show(kWrongElement, name_of(code), 2);
          mac_set_error(MAC_ERR_NONE, nullptr);
          return 0;
        }
        if (!mac_get_array_arg(args[2], &a) || !mac_get_number(args[3], &offset)) return 0;
        double v[6] = {};
        for (int i = 0; i < (kind == 1 ? 4 : 6); ++i)
          if (!mac_array_read_number(a, i + 1, &v[i])) return 0;
        if (kind == 1)
          seg2d_set_line(&e, v[0], v[1], v[2], v[3]);
        else
          seg2d_set_arc(&e, v[0], v[1], v[2], v[3], v[4], v[5]);
      } else {
        const CNT_PRIM* from = element_arg(code, args[1]);
        if (!from || !mac_get_number(args[2], &offset)) return 0;
        if (from->kind != CNTP_LINE && from->kind != CNTP_ARC) {
          msg_show(kWrongElement, name_of(code), 2);
          mac_set_error(MAC_ERR_NONE, nullptr);
          return 0;
        }
        e = *from;
      }
      // The offset changes sign on the way in: a macro's 5 reaches the graph as -5. A negative
      // index means no edge was added and becomes 0.
      const std::int32_t edge = egraph_add_element(g, &e, 1, -offset);
      return mac_number_result(edge >= 0 ? edge + 1 : 0);
    }
    case 507:
      // Loops refer to edges by index, so they are dropped before the intersection changes the
      // edges; the macro has to find them again afterwards.
      egraph_reset_loops(g);
      egraph_intersect(g);
      return mac_number_result(1);
    case 508:
      refind(g);
      return mac_number_result(g->loops.count);
    case 510: return equid_loop(code, g, args);
    case 511: {
      double x = 0, y = 0;
      if (!mac_get_number(args[1], &x) || !mac_get_number(args[2], &y)) return 0;
      const D_POINT p{x, y, 0};
      return mac_number_result(egraph_loop_by_point(g, &p) + 1);
    }
    case 512: {
      D_POINT p{};
      if (count >= 3) {
        if (!mac_get_number(args[1], &p.x) || !mac_get_number(args[2], &p.y)) return 0;
      } else {
        const CNT_PRIM* e = element_arg(code, args[1]);
        if (!e) return 0;
        if (e->kind != CNTP_POINT) {
          msg_show(kWrongElement, name_of(code), 2);
          mac_set_error(MAC_ERR_NONE, nullptr);
          return 0;
        }
        p = {e->g.point.x, e->g.point.y, 0};
      }
      return mac_number_result(egraph_add_node(g, &p) + 1);
    }
    case 513:
    case 515: {
      std::int32_t n = 0, vertex = -1;
      if (!whole(args[1], &n)) return 0;
      // 515 takes the start vertex of the loop's edge at the given position, 513 a vertex number
      // directly; both then share the output code.
      if (code == 515) {
        std::int32_t position = 0;
        if (!egraph_loop(g, n - 1)) return refuse(code, kNoLoop, n);
        if (!whole(args[2], &position)) return 0;
        const std::int32_t edge = loop_edge(g, n - 1, position);
        if (edge < 0) return refuse(code, kNoLoop, position);
        vertex = egraph_edge(g, edge)->start;
      } else {
        // With exactly three arguments 513 answers 0 without checking the vertex number.
        if (count == 3) return mac_number_result(0);
        if (!egraph_node(g, n - 1)) return refuse(code, kNoVertex, n);
        vertex = n - 1;
      }
      const EGRAPH_NODE* node = egraph_node(g, vertex);
      // Four arguments make 513 write x and y into two references and return 1, whereas 515 fills
      // an array and returns the vertex number. Otherwise the vertex is stored as a point element
      // and its number returned.
      if (code == 513 && count == 4) {
        if (!mac_store_value(args[2], MAC_NUMBER, &node->x) || !mac_store_value(args[3], MAC_NUMBER, &node->y))
          return 0;
        return mac_number_result(1);
      }
      if (code == 515 && count == 4) {
        MAC_ARRAY a;
        if (!mac_get_array_arg(args[3], &a)) return 0;
        mac_array_store_number(a, 1, node->x);
        mac_array_store_number(a, 2, node->y);
        return mac_number_result(vertex + 1);
      }
      CNT_PRIM point;
      cntprim_clear(&point);
      seg2d_set_point(&point, node->x, node->y);
      return stored(&point);
    }
    case 514: {
      std::int32_t n = 0;
      if (!whole(args[1], &n)) return 0;
      const EGRAPH_EDGE* edge = egraph_edge(g, n - 1);
      if (!edge) return refuse(code, kNoEdge, n);
      return give_edge(edge, count >= 3 ? args[2] : 0);
    }
    case 516: {
      std::int32_t loop = 0, position = 0;
      if (!whole(args[1], &loop)) return 0;
      if (!egraph_loop(g, loop - 1)) return refuse(code, kNoLoop, loop);
      if (!whole(args[2], &position)) return 0;
      const std::int32_t edge = loop_edge(g, loop - 1, position);
      if (edge < 0) return refuse(code, kNoEdge, position);
      return give_edge(egraph_edge(g, edge), count >= 4 ? args[3] : 0);
    }
    // Counts the list's entries without looking at their removed flag, so a counted loop can still
    // be turned down by loop_edge.
    case 517: return mac_number_result(g->loops.count);
    case 518: return mac_number_result(g->nodes.count);
    case 519: return mac_number_result(g->edges.count);
    case 520: {
      EGRAPH* target = graph_arg(code, args[1]);
      if (!target) return 0;
      egraph_reset_loops(g);
      // The graph in the second argument receives the offset of the first; the result is 1 only if
      // it ends up with edges.
      return mac_number_result(egraph_offset(target, g) && target->edges.count ? 1 : 0);
    }
    case 521: {
      const CNT_PRIM* e = element_arg(code, args[1]);
      return e ? object_parts(g, e, args[2]) : 0;
    }
    case 526:
      egraph_reset_loops(g);
      return mac_number_result(1);
    case 531: {
      const CNT_PRIM* e = element_arg(code, args[1]);
      if (!e) return 0;
      // Kept as a number because the append below can move the table and leave g pointing at old
      // memory.
      const std::int32_t source = g->number + 1;
      EGRAPH t;
      egraph_init(&t);
      EGRAPH* temp = append_graph(&t);
      if (!temp) {
        egraph_free(&t);
        mac_set_error(MAC_ERR_NO_MEMORY, nullptr);
        return 0;
      }
      const std::int32_t temp_number = temp->number + 1;
      // The table may have grown: both are looked up again.
      EGRAPH* src = mac_graph_find(source);
      // The source graph loses its loops here too, so they must be found again before loops are
      // asked for by number.
      egraph_reset_loops(src);
      egraph_offset(mac_graph_find(temp_number), src);
      const MAC_REF r = object_parts(mac_graph_find(temp_number), e, args[2]);
      // The temporary graph goes whether or not the cut succeeded, but its number stays used: with
      // graph 1 as the only one made, the temporary is 2 and the next new graph is 3.
      remove_graph(temp_number);
      return r;
    }
    default:
      mac_set_error(MAC_ERR_INTERNAL, nullptr);
      return 0;
  }
}

void mac_graph_builtins_install() {
  static const std::int16_t kCodes[] = {504, 505, 506, 507, 508, 510, 511, 512, 513, 514,
                                        515, 516, 517, 518, 519, 520, 521, 526, 531, -1};
  mac_builtin_set_handler(&graph_builtin, kCodes);
  // The lambda is needed because a plain function pointer would not carry the default value of the
  // reset argument.
  mac_builtin_store_add([] { mac_graphs_free(); });
}
