#include "geom/solid/bool_resplit.h"

int bool_mesh_build(const std::vector<BOOL_FACE>&, double, BOOL_MESH*) { return 0; }
std::vector<std::vector<int>> bool_mesh_shells(const BOOL_MESH&) { return {}; }
int bool_mesh_free_edges(const BOOL_MESH&, const std::vector<int>&) { return 0; }
int bool_resplit_pieces(const BOOL_MESH&, const std::vector<int>&, std::int16_t*, BSTREAM*, std::int16_t*, double*) {
  return 0;
}
