// The surface builder record: a rational spline surface assembled as a net of
// homogeneous control points with knots and parameters in two directions
// (the first runs fastest in the net), its grid of points at the control
// parameters, the compact definition made of it, and its sampling into a
// point grid from which a body is faceted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
  std::int16_t reserved;              // carried to and from the definition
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
// The grid faceted into a new body that keeps the definition with it (a
// Group of bodies when the grid falls into several shells, each keeping it);
// null on failure.
ENT_HEADER* surf_body_from_grid(const SURF_DEF* def, SURF_GRID* grid);

// The definition as the surface record a body's shape keeps beside its pieces
// (what the scene file stores): ten 16-bit values (flags, nu, nv, n, c, du,
// dv, reserved, u density, v density), the n points, the knots of the first
// and then the second direction (nu + du + 1 and nv + dv + 1), the n
// parameter records. And back: 0 when the record is shorter than its counts
// say, its counts disagree (n is not nu x nv, a count below degree + 1) or a
// value is not finite.
std::vector<std::uint8_t> surf_definition_record(const SURF_DEF* def);
int surf_definition_from_record(const std::uint8_t* record, std::size_t size, SURF_DEF* def);
// Keeps the definition with the body (a BRep, or each BRep of a Group) in
// place of one it had; 1, or 0 when the body has no shape.
int surf_body_keep_definition(ENT_HEADER* body, const SURF_DEF* def);
// The definition a body keeps (the first surface record of its shape); 0
// when it keeps none or the record is unreadable.
int surf_body_definition(const ENT_HEADER* body, SURF_DEF* def);
