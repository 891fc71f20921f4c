// The surface builder record: a rational spline surface assembled as a net of
// homogeneous control points with knots and parameters in two directions
// (the first runs fastest in the net), its grid of points at the control
// parameters, the compact definition made of it, and its sampling into a
// point grid from which a body is faceted.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/spline.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;

enum SurfBuilderFlag : std::uint16_t {
  SURF_NET = 0x0004,           // the grid is kept up to date from the control net
  SURF_CLOSED_FIRST = 0x1000,  // closed in the first direction
  SURF_CLOSED_SECOND = 0x2000,
};

constexpr int SURF_PARAMS_MAX = 350;

struct SURF_BUILDER {
  std::uint16_t flags;
  std::uint16_t flags2;   // the border bits of the net editor
  std::int16_t du, dv;    // degrees of the first and the second direction
  BARR grid;              // D_POINT: the surface at the control parameters
  double* u_params;       // SURF_PARAMS_MAX each
  double* v_params;
  std::int16_t nv, nu;    // control counts of the second and the first direction
  BARR ctrl;              // HPOINT, row by row (first direction fastest)
  double* u_knots;        // 2 x degree + 702 each
  double* v_knots;
  std::int16_t u_knot_count, v_knot_count;
  std::int16_t u_density, v_density;  // extra sample lines per knot span
};

#pragma pack(push, 1)
struct SURF_PARAM {
  double u;
  double w;
  double v;
  std::uint16_t zero;
};
#pragma pack(pop)
static_assert(sizeof(SURF_PARAM) == 26);

// The compact definition: Cartesian control points (carried back by the
// inverse of the construction frame), the knots of both directions, one
// parameter record per point.
struct SURF_DEF {
  std::uint16_t flags;  // 4 a control net, 0x100 closed first, 0x200 closed second, 0x400 always
  D_POINT* points;
  double* knots;        // first direction, then second
  SURF_PARAM* params;
  std::int16_t nu, nv, n, du, dv;
  std::int16_t c;       // 0
  std::int16_t reserved;
  std::int16_t u_density, v_density;
};

// Shows a surface error: 5015, then 5017 (1), 5034 (4), 5036 (5), 5040 (6),
// 5044 (7), else 5186 and the code.
void surf_error_message(int code);

// Zeroed and allocated, flags_a ORed into flags and flags_d into flags2;
// on failure freed, surf_error_message(1), 0.
int surf_builder_init(int flags_a, int du, int dv, int flags_d, SURF_BUILDER* b);
void surf_builder_free(SURF_BUILDER* b);
// The grid at the control parameters (a copy of the net for degree 1 x 1).
int surf_builder_fill_grid(SURF_BUILDER* b);
// surf_error_message(5) and 0 when a control count is below degree + 1.
int surf_builder_to_definition(const SURF_BUILDER* b, SURF_DEF* def);
void surf_definition_free(SURF_DEF* def);
// The point of the surface at (u, v).
int surf_builder_point(const SURF_BUILDER* b, double u, double v, D_POINT* out);
// The whole surface sampled into the grid: every knot span of each direction
// cut into density + 1 steps; 0x1000 on the samples of the first direction's
// knot lines, 0x2000 on the second's.
int surf_builder_sample(const SURF_BUILDER* b, SURF_GRID* grid);
// The grid faceted into a new body (the definition is not stored with it yet).
ENT_HEADER* surf_body_from_grid(const SURF_DEF* def, SURF_GRID* grid);
