#include "geom/solid/bool_edges.h"

BOOL_EDGE_STATE bool_edge_state{};
void bool_edge_state_clear() { bool_edge_state = BOOL_EDGE_STATE{}; }

int poly_find_open_edge(const CNTR*, const D_POINT*, const D_POINT*, int) { return 0; }
int poly_split_edge_pair(CNTR*, int, int) { return 0; }
int poly_relink_loop_edge(CNTR*, POLY_LOOP_ITEM*, int, int, const D_POINT*, const D_POINT*) { return 0; }
int poly_copy_edge_data(CNTR*, const D_POINT*, const D_POINT*, const CNTR*, int, int, int) { return 0; }
int cntr_vertex_bisector(const CNTR*, int, const CNTR_PLANE*) { return 0; }
int poly_classify_edge(const CNTR*, int, const CNTR*, int, int, int) { return 0; }
int poly_debug_line(const D_POINT*, const D_POINT*) { return 0; }
