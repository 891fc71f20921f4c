// The ray tracer's core: one ray at a time through an octree of triangles,
// the nearest hit or any blocker, the surface at the hit, lighting with hard
// or soft shadows, and reflected and refracted rays followed recursively.
//
// The records hold single-precision geometry; the ray state is double. All
// state is process-wide (rt_state): one current ray, one current hit, one
// colour accumulator. The renderer around it fills the settings and the
// light list, builds meshes, triangles (rt_tri_init) and the octree (with
// rt_node_in_box and rt_tri_box_overlap), then per sample clears the inside
// object and the depths, sets S and E, tests the root with rt_node_hit and
// calls rt_shade. Not re-entrant; main thread only.
//
// Nothing here reports: a degenerate ray is invalid (nothing is hit), a
// degenerate triangle is never hit, and the operations answer 1/0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geom/kernel/vec.h"

// One triangle of a mesh: three corner numbers and the index of its face normal.
struct RT_MESH_TRI {
  std::uint16_t corner[3];
  std::uint16_t normal;
};

// One scene object's mesh. Corners reach their position and normal through
// the two index lists and their texture coordinates directly by number.
struct RT_MESH {
  std::int32_t object = 0;     // inside which object a refracted ray travels
  std::int32_t two_sided = 0;  // seen from both sides, no inside
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per normal
  std::vector<float> uv;         // u, v per corner
  std::vector<std::uint16_t> pos_index;  // per corner
  std::vector<std::uint16_t> nrm_index;  // per corner
  std::vector<RT_MESH_TRI> tris;
};

struct RT_MATERIAL {
  float diffuse[3] = {};
  float ambient[3] = {};
  float specular[3] = {};
  float emission[3] = {};
  float shininess = 0;
  std::int32_t tex_width = 0, tex_height = 0;
  // Rows of width × 3 bytes, row 0 first; a texel's bytes are blue, green, red.
  std::vector<std::uint8_t> texels;
  float reflection = 0;  // 0..1
  float unused = 0;
  float transparency = 0;  // 0..1
  float key[3] = {};
  std::uint8_t tex_mode = 0;    // 0 none, 1 replaces the lit colour, 2..4 multiplies it
  std::uint8_t refraction = 0;  // not 0: a transparent object bends rays
  std::uint8_t key_mode = 0;    // 0 off, 1 key texels are holes, 2+ holes and seen from both sides
};

// Degenerate bits of RT_TRI::degenerate: edge 1, 2, 3 shorter than 1e-200.
constexpr std::uint8_t RT_DEGENERATE_EDGES = 0x07;

struct RT_TRI {
  const RT_MESH* mesh = nullptr;
  const RT_MATERIAL* material = nullptr;
  float box[6] = {};  // min x, y, z, max x, y, z
  std::uint32_t last_ray = 0;
  std::uint16_t c0 = 0, c1 = 0, c2 = 0;  // mesh corners, ordered to agree with the normal
  std::uint16_t normal = 0;              // face normal index
  // In the projection plane: unit normals of edges c0→c1, c1→c2 (with its
  // constant d1) and c2→c0, and the edge tolerance e.
  double a0 = 0, b0 = 0, a1 = 0, b1 = 0, d1 = 0, a2 = 0, b2 = 0, e = 0;
  // The face normal and corner c0 as the hit test reads them, kept here so
  // that a ray's candidates need no look into the mesh.
  D_POINT n{}, p0{};
  std::uint8_t flat = 0;
  std::uint8_t axis = 3;  // 1 x, 2 y, 3 z: the face normal's largest component
  std::uint8_t degenerate = 0;
  std::int8_t side = 1;   // 1 front, -1 back, as the last ray met it
};

// An octree cell. Child k holds the upper half in x for bit 2 of k, in y for
// bit 1, in z for bit 0. A leaf lists the triangles that overlap it.
struct RT_NODE {
  float box[6] = {};
  std::unique_ptr<RT_NODE[]> children;  // eight or none
  std::vector<RT_TRI*> tris;
  // Beside tris (rt_node_add_tri): each triangle's box, six floats, so a
  // ray passes most candidates by without reading the triangles.
  std::vector<float> tri_boxes;
  std::uint8_t used = 0;  // a triangle lies in it or below it
};

// The octree packed for tracing: the cells in one array, the children of a
// cell side by side (only those in use), and the leaves' triangles with
// their boxes in blocks of four, so a ray's walk reads few cache lines and
// tests four boxes at once.
struct RT_PACKED_CELL {
  float mid[3] = {};        // the split planes of a cell with children
  std::uint32_t first = 0;  // the first child in use, or a leaf's first (group) block
  std::uint32_t count = 0;  // a leaf's triangles
  std::uint8_t mask = 0;    // bit k: child k is in use; 0 for a leaf
};
// Four triangles' boxes, widened by the walk's margin, by axis: lane i of
// lo[k] and hi[k] is triangle i's extent along axis k. A leaf's triangles
// come in chunks of up to 64: a top block whose lane g is the union of
// group g (only when the chunk has more than one group), then each group:
// a group block whose lane j is the union of its block j, and up to four
// blocks (four in every group but a chunk's last). Unused lanes hold empty
// boxes (lo +inf, hi -inf).
// Each block fills two cache lines: the triangles beside their boxes.
struct alignas(64) RT_PACKED_BLOCK {
  float lo[3][4];
  float hi[3][4];
  RT_TRI* tri[4];  // null in unused lanes and in top and group blocks
};
struct RT_PACKED_OCTREE {
  float box[6] = {};
  std::vector<RT_PACKED_CELL> cells;  // the root first; none when it is unused
  std::vector<RT_PACKED_BLOCK> blocks;
  // When every leaf lies at one depth (as the renderer builds it) and there
  // are at most 64 a side, the leaves are also a grid the walk steps
  // through cell by cell: grid_side cells a side, the cells' planes along
  // x, then y, then z (grid_side + 1 each, the leaves' own bounds; the
  // outer two stored as -inf and +inf, so a walk finds no crossing past
  // them), and the packed leaf of cell (x · side + y) · side + z, kRtNoCell
  // when unused.
  int grid_side = 0;
  std::vector<float> grid_planes;
  std::vector<std::uint32_t> grid_cells;
};
constexpr std::uint32_t kRtNoCell = 0xFFFFFFFFu;

enum : std::int32_t { RT_LIGHT_POINT = 1, RT_LIGHT_SPOT = 2, RT_LIGHT_DIRECTIONAL = 3 };

struct RT_LIGHT {
  std::int32_t type = RT_LIGHT_POINT;  // 2 spot, 3 directional, other values a point light
  float diffuse[3] = {}, specular[3] = {}, ambient[3] = {};
  D_POINT position{};
  D_POINT direction{0, 0, -1};  // unit, pointing from the light
  float range = 0;              // 0 unlimited
  float spot_exponent = 0;
  float k0 = 1, k1 = 0, k2 = 0;
  float cos_cutoff = -1;
  std::uint32_t shadows = 0;  // low four bits; 0 casts none
};

constexpr int RT_RANDOM_COUNT = 10000;

struct RT_SETTINGS {
  double secondary_length = 100000;
  float ambient[3] = {0.5f, 0.5f, 0.5f};
  int max_reflection = 4;
  int max_refraction = 5;
  double reflection_threshold = 0;
  double transparency_threshold = 0;
  int shadow_samples = 0;  // ns
  int shadow_method = 0;   // 0 hard, 2 grid, other random
  std::vector<float> random;  // RT_RANDOM_COUNT values in 0..1 (empty reads as 0)
  int random_pos = 0;
  float background[3] = {};
  std::vector<RT_LIGHT> lights;
};

// One projection line of the ray: value a x + b y + c at a point of the plane.
struct RT_LINE {
  double a, b, c;
  std::uint8_t on;
};

struct RT_COUNTS {
  std::uint64_t primary, reflected, refracted, shadow, cells;
};

struct RT_STATE {
  RT_SETTINGS settings;
  const RT_NODE* root = nullptr;
  // The same octree packed (rt_octree_pack): the walk takes it when set.
  const RT_PACKED_OCTREE* packed = nullptr;
  // The current ray.
  D_POINT S{}, E{}, D{};
  double L = 0;
  double lo[3] = {}, hi[3] = {};
  int signs = 0;  // bit 2 E.x ≥ S.x, bit 1 y, bit 0 z
  const std::uint8_t* order = nullptr;
  int axis = 1;   // 1, 2, 3: D's largest component
  RT_LINE lines[3] = {};  // xy, xz, yz planes
  std::uint32_t ray_number = 0;
  std::int32_t inside = 0;  // object a refracted ray travels in, 0 none
  int depth_reflection = 0, depth_refraction = 0;
  // The current hit.
  int hit = 0;
  RT_TRI* hit_tri = nullptr;
  const RT_TRI* lit_tri = nullptr;  // the surface a shadow ray leaves
  int lit_side = 1;
  double light_factor = 1;
  // The surface at the hit (rt_surface_setup).
  D_POINT normal{};
  float tex_colour[3] = {};
  int tex_mode = 0;
  const RT_MATERIAL* material = nullptr;
  // The colour accumulator.
  float colour[3] = {};
  float spec[3] = {};
  RT_COUNTS counts{};
};
extern RT_STATE rt_state;

// Back to the state at start: default settings, no lights, no root.
void rt_reset();

// --- Rays -------------------------------------------------------------------------

// D = E − S normalised; when valid, rt_ray_setup. 1 valid, 0 invalid.
int rt_ray_from_points(const D_POINT* s, const D_POINT* e);
// L = |D|; below 1e-200 the ray is invalid (D zero, projection lines off, 0), else D /= L (1).
int rt_ray_normalize();
// E = S + D × L, then rt_ray_setup.
void rt_ray_from_length(const D_POINT* s, const D_POINT* d, double length);
// Normalises D (a zero D stays zero), E = S + D × L with the L in force, rt_ray_setup.
void rt_ray_renormalize();
void rt_ray_bounds();
void rt_ray_setup();

// --- Cells --------------------------------------------------------------------------

// A triangle into a leaf's list, its box beside it.
void rt_node_add_tri(RT_NODE* node, RT_TRI* tri);
// Whether the segment S–E can meet the cell.
int rt_node_hit(const RT_NODE* node);
// Whether the cell overlaps the box (inclusive).
int rt_node_in_box(const RT_NODE* node, const float qmin[3], const float qmax[3]);
// The octree below root packed into out; the walk then visits the same
// cells near to far and meets the same triangles. Packed again after any
// change.
void rt_octree_pack(const RT_NODE* root, RT_PACKED_OCTREE* out);

// --- Tracing -------------------------------------------------------------------------

// The nearest hit along S–E: sets hit, moves E to the hit point, remembers
// the triangle. 1 when something was hit.
int rt_trace_nearest();
// Any opaque blocker along S–E (1): the light factor is then back at its
// start value; transparent blockers scale it and the walk goes on.
int rt_trace_shadow();
// The colour of the current ray into rt_state.colour; recursive.
void rt_shade();

// --- The surface and the lights ----------------------------------------------------------

void rt_surface_setup(const RT_TRI* tri);
// The attenuation of a point or spot light at distance d along unit L.
double rt_light_factor(const RT_LIGHT* light, double d, const D_POINT* l);
void rt_specular(const RT_LIGHT* light, const D_POINT* l, const D_POINT* n, const D_POINT* dir, double f);
void rt_light_hard(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir);
void rt_light_grid(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir);
void rt_light_random(const RT_LIGHT* light, const D_POINT* h, const D_POINT* n, const D_POINT* dir);
// The next value of the random table (cyclic).
double rt_random_next();

// --- Triangles ----------------------------------------------------------------------

// Builds tri from triangle number index of the mesh.
void rt_tri_init(RT_TRI* tri, const RT_MESH* mesh, int index, const RT_MATERIAL* material);
void rt_box_init(float box[6], const float p[3]);
void rt_box_extend(float box[6], const float p[3]);
// The triangle the next overlap tests are about.
void rt_tri_box_setup(const RT_TRI* tri);
// Whether the set-up triangle overlaps the cell enlarged by margin m.
int rt_tri_box_overlap(const RT_NODE* node, double m);
// In the projection plane, relative to c0: the rectangle (u0, v0)–(u1, v1) against the triangle.
int rt_tri_rect_overlap(double u0, double v0, double u1, double v1, double m);
int rt_tri_hit_nearest(RT_TRI* tri);
int rt_tri_hit_shadow(RT_TRI* tri);
// s, t of the point h (see rt_smooth_normal).
void rt_tri_barycentric(const RT_TRI* tri, const D_POINT* h, double* s, double* t);
void rt_flat_normal(const RT_TRI* tri, D_POINT* n);
void rt_smooth_normal(const RT_TRI* tri, double s, double t, D_POINT* n);
void rt_texel(const RT_TRI* tri, double s, double t, float out[3]);
