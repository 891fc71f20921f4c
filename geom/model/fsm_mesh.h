// Display data of one body piece: the edges for the plain views, the edges
// with face planes, or an indexed triangle mesh for the shaded views (smoothing
// groups, normals smoothed across piece borders, box or cylindrical texture
// coordinates, triangles grouped by material, visible edges and silhouette
// candidates). Faces that are not ready triangles, holes included, go through
// the GLU polygon tessellator, which needs no GL context.
//
// The piece is read from a polygon record (the work record unless the caller
// names another) and the record is cleared after each piece. The finished
// buffers go to the writer slots of MODEL_SEAMS (fsm_write_edges,
// fsm_write_edges_planes, fsm_write_mesh, fsm_view_edges); an empty slot
// writes nothing and answers 1. Defects are counted in four error counters
// and never stop a draw. Main thread only: all state is process-wide.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"

struct CNTR;

inline constexpr int FSM_MAX_VERTS = 250;
inline constexpr int FSM_MAX_EDGES = 400;
inline constexpr int FSM_MAX_FACES = 202;
inline constexpr int FSM_MAX_RINGS = 222;

// What the body's draw handler knows of the piece being drawn.
struct FSM_CONTEXT {
  int render_mode;                 // 0 views' display lists, 1 edges and planes, 2 triangle mesh
  std::uint16_t draw_flags;        // edge kinds drawn (CntrEdgeFlag bits)
  const MAT4* matrix;              // the walk's current matrix; null identity
  int closure;                     // the walk's closure answer; 1 draws the piece two-sided
  int side_rule;                   // 1..10; others become 1
  std::uint8_t cylinder_codes[6];  // 1, 2, 3 cylinder about x, y, z; 0 ends the list
  const std::uint8_t* side_material;  // 10 bytes by side code 0..9; null: the side code is the material
  CNTR* piece;                     // null: the work record
};

// A render vertex: indices into the positions and normals, material, texture coordinates.
struct FSM_RVERT {
  std::uint16_t position;
  std::uint16_t normal;
  std::uint8_t material;
  float u, v;
};

struct FSM_TRI {
  std::uint16_t corner[3];  // render vertices
  std::uint8_t material;
  std::int16_t flat_normal;  // -1 none
};

struct FSM_SILHOUETTE {
  std::int16_t normal[2];
  std::uint16_t vertex[2];  // 0-based
};

struct FSM_RUN {
  std::uint8_t material;
  std::int32_t count, first;
};

struct FSM_UV_BOUNDS {
  std::uint8_t material;
  float u_min, v_min, u_max, v_max;
};

// The buffers handed to the writers.
struct FSM_MESH {
  std::vector<float> positions;      // xyz per vertex, world coordinates
  std::vector<float> own_positions;  // the same before the walk's matrix
  std::vector<float> normals;        // xyz each
  std::vector<FSM_RVERT> verts;
  std::vector<FSM_TRI> tris;         // sorted into the runs, then material 0 and 255
  std::vector<std::uint16_t> edges;  // visible edges, pairs of position indices
  std::vector<FSM_SILHOUETTE> silhouettes;
  std::vector<float> planes;         // modes 0 and 1: a, b, c, d per drawn face, world coordinates
  std::vector<FSM_RUN> runs;         // ascending material
  std::vector<FSM_UV_BOUNDS> bounds; // ascending material
  double box_own[6], box_world[6];   // minimum x, y, z, maximum x, y, z
  int two_sided;                     // 1: no back-face culling, two-sided lighting
  int error;                         // the piece had a defect
};

struct FSM_ERRORS {
  std::uint32_t bad_length;  // a piece over the limits
  std::uint32_t bad_index;   // an index outside the record, a foreign side, a face without group
  std::uint32_t bad_plane;   // a face whose normal vanishes
  std::uint32_t bad_tri;     // the tessellator reported an error
  int redraw_error;          // some piece had a defect since the last clear
};

int fsm_alloc();
void fsm_free();
// Draws the piece in ctx->render_mode; 1, or 0 when a writer failed.
int fsm_draw_piece(const FSM_CONTEXT* ctx);
// The tessellator: made once (0 when it cannot be), deleted when a draw ends.
int fsm_tess_create();
void fsm_tess_delete();
void fsm_errors_clear();
FSM_ERRORS fsm_errors_get();
// The buffers of the last piece drawn (valid until the next one).
const FSM_MESH& fsm_last_mesh();
