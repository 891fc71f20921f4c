// The core's free-form curve: a rational B-spline held in one working record,
// given either by fit points (with optional tangents) that it passes through,
// or by its weighted control points. The record, its scene-object data,
// homogeneous points, the basis and evaluation, and the interpolation that
// turns fit points into control points.
//
// Counts, indices and capacities are 16-bit and never exceed 32767. Knot
// vectors are clamped and parameters run over 0..1. Operations answer 1 or 0;
// failures the user should see are reported through spline_error_message
// (text 5159 and the code's text, shown in error mode), except the one
// message of spline_to_object_data. A failed interpolation leaves the fit
// points and tangents as they were.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// Option bits (edited by the spline commands).
constexpr std::int16_t SPL_OPT_REPARAM = 0x01;
constexpr std::int16_t SPL_OPT_CHORD = 0x40;
// Flag bits.
constexpr std::int32_t SPL_FROM_BEZIER = 0x02;
constexpr std::int32_t SPL_CLOSED = 0x20;
constexpr std::int32_t SPL_RATIONAL = 0x100;  // the control-point form

constexpr int SPL_MAX_COUNT = 0x7fff;
// Records grow by this many entries when an append or a replacement needs room.
constexpr int SPL_GROW_STEP = 17;
// The dense interpolation matrix is refused beyond this size, before anything
// is allocated: a fit of about 2,900 points.
constexpr std::int64_t SPL_MATRIX_BUDGET_BYTES = std::int64_t{64} << 20;

// Interpolation kinds.
enum SplineKind : int {
  SPLK_OPEN = 0,             // an open spline through its fit points
  SPLK_CLOSED = 1,           // closed, equal first and second derivatives at the seam
  SPLK_TANGENTS = 2,         // open, with given tangents
  SPLK_CLOSED_TANGENTS = 3,  // closed, with given tangents
};

// Codes of spline_error_message.
enum SplineError : int {
  SPL_ERR_MEMORY = 1,    // a record or table could not be allocated
  SPL_ERR_GROW = 2,      // an array could not be reallocated while growing
  SPL_ERR_CAPACITY = 3,  // a capacity would exceed 32767
  SPL_ERR_DEGREE = 4,    // no valid degree, a singular system, bad object data
  SPL_ERR_EDIT = 6,      // deleting a point would make its neighbours coincide
};

// Text ids of the spline messages.
enum SplineText : int {
  SPL_TXT_PREFIX = 5159,
  SPL_TXT_MEMORY = 5160,
  SPL_TXT_GROW = 5161,
  SPL_TXT_CAPACITY = 5163,
  SPL_TXT_DEGREE = 5166,
  SPL_TXT_EDIT = 5168,
  SPL_TXT_OTHER = 5186,         // followed by the code in decimal
  SPL_TXT_TOO_FEW_CTRL = 12624,  // fewer control points than degree + 1
  SPL_TXT_EDIT_FIELDS = 5986,    // '~' fields of the spline editing messages
};

// A homogeneous control point: the Cartesian coordinates times the weight, then the weight.
struct HPOINT {
  double x, y, z, w;
};

// The tangent of one fit point; its length matters: it is the curve's first derivative there.
struct SPLINE_TANGENT {
  D_POINT v;
  std::int16_t given;  // 1 when the tangent is given
};

struct SPLINE {
  std::int16_t options;
  std::int32_t flags;
  std::int16_t degree;
  D_POINT* fit_points;
  std::int16_t fit_count;
  SPLINE_TANGENT* tangents;  // one per fit point
  std::int16_t tangent_count;  // fit points whose tangent is given
  HPOINT* ctrl;
  std::int16_t ctrl_count;
  // The curve parameter of each fit point (fit form) or control point
  // (control-point form); room for the larger of fit_cap and ctrl_cap.
  double* params;
  double* knots;
  std::int16_t knot_count;
  std::int16_t fit_cap;
  std::int16_t ctrl_cap;
  std::int16_t knot_cap;
  std::int16_t tangent_cap;
};

// The extra record of a spline object: a tangent and the index of its fit
// point (fit form), or the weight in v.y (control-point form).
struct SPLINE_EXTRA {
  D_POINT v;
  std::int16_t index;
};

// Kind bits of SPLINE_DATA.
constexpr std::int16_t SPL_DATA_KIND = 4;
constexpr std::int16_t SPL_DATA_CLOSED = 0x100;
constexpr std::int16_t SPL_DATA_CTRL = 0x200;

// The type data of a "Spline" scene object. It holds native pointers, so its
// registered size is its sizeof; the scene file writes its fields with their
// own widths. Arrays made by spline_to_object_data are released with
// spline_data_free.
struct SPLINE_DATA {
  std::int16_t kind;
  D_POINT* points;      // fit points, or Cartesian control points
  SPLINE_EXTRA* extra;  // tangent records, or one weight per control point
  double* knots;        // null with knot_count 0: computed on loading
  std::int16_t point_count;
  std::int16_t extra_count;
  std::int16_t knot_count;
  std::int16_t degree;
};

// Record lifecycle. spline_init zeroes the record, sets flags and degree, gives
// every array capacity n (knots degree + n + 1); spline error 1 or 3 and 0 when
// that cannot be had.
int spline_init(int degree, std::int32_t flags, SPLINE* s, int n);
// Frees the arrays and zeroes the record.
void spline_free(SPLINE* s);
// The same as a list callback.
int spline_free_cb(void* record);
// 1 when every capacity + n stays at most 32767, else spline error 3 and 0.
int spline_check_room(int n, const SPLINE* s);
// Every array n entries larger, contents kept; spline error 3 and 0 past 32767.
int spline_grow(SPLINE* s, int n);
// Capacities at least those given, contents kept (the parameters follow the
// larger of fit and control points); spline error 3 past 32767, 2 when an
// array cannot be had, and then nothing changes.
int spline_reserve(SPLINE* s, int fit, int ctrl, int knots, int tangents);
// The degree an interpolation or evaluation uses: degree lowered until the
// defining points (control points in the control-point form, else fit points)
// number at least degree + 1; 0 when there are fewer than two.
int spline_effective_degree(const SPLINE* s);

// A Bézier piece as the block arrays of pieces keep it: degree n (at most 10)
// and n + 1 points, each Cartesian x, y, z and the weight w.
constexpr int BEZIER_MAX_POINTS = 11;
struct BEZIER_PIECE {
  std::int16_t degree;
  HPOINT points[BEZIER_MAX_POINTS];
};
// A control-point record of the piece's degree on 0..1. With weighted set
// each point is read as Cartesian and weight, else as homogeneous as it stands.
int spline_from_bezier(const BEZIER_PIECE* piece, SPLINE* s, int weighted);

// Object data. To: message 12624 and 0 when the control points are fewer than
// degree + 1. From: the data is checked first (counts, a degree of at least 1,
// finite points and positive weights, finite non-decreasing knots whose count
// is 0 or the one its form needs); bad data is spline error 4 and 0. The
// record's definition is then rebuilt, and its result is the answer.
int spline_to_object_data(const SPLINE* s, SPLINE_DATA* data);
void spline_data_free(SPLINE_DATA* data);
int spline_from_object_data(const SPLINE_DATA* data, SPLINE* s);
int spline_fill_from_object_data(const SPLINE_DATA* data, SPLINE* s);

// Homogeneous points.
void hpoint_from_point(HPOINT* out, const D_POINT* p, double w);
// Divided by w (by 1 when w is exactly 0); the weight through *w when not null.
void hpoint_to_point(const HPOINT* h, D_POINT* out, double* w);
double hpoint_distance(const HPOINT* a, const HPOINT* b);
double hpoint_distance_cart(const HPOINT* a, const HPOINT* b);

// Span search over the n + p + 1 knots of n control points: the multiplicity s
// of t (knots within geo_angle_tolerance) and the span k. When s = p + 1 the
// span is the first knot of that group; else the half-open span holding t,
// with t = 1.0 exactly in the last non-empty span ending there. 0 only for an
// empty knot vector.
int knot_find_span(const double* knots, int p, double t, int n, int* s, int* k);
// N(i, p)(t) by the Cox-de Boor recursion; a term with an exactly zero
// denominator is 0.
double nurbs_basis(int i, int p, const double* knots, double t);
// Knots 0 (p + 1 times), averages of p consecutive parameters, 1 (p + 1 times)
// for parameters t0..tn; answers n + p + 2.
int knots_by_averaging(int n, int p, const double* params, double* knots);
// Σ N·P / Σ N·w over the control points whose basis value is not 0.
void nurbs_point_from_basis(const double* basis, const SPLINE* s, D_POINT* out);
// Adds Σ N(i, p)(t) · (x·w, y·w, z·w) to *io.
void nurbs_point_poly(const SPLINE* s, int p, double t, D_POINT* io);
// Adds the first or second derivative of that sum to *io, then scales *io by
// p (order 1) or p (p - 1) (order 2).
void nurbs_derivative_poly(const SPLINE* s, int p, double t, D_POINT* io, int order);
// The rational curve and its first derivative at t. 0 (and a zero result)
// when the knot count does not fit the control points and p.
int spline_eval_point(const SPLINE* s, int p, double t, D_POINT* out);
int spline_eval_derivative(const SPLINE* s, int p, double t, D_POINT* out);
// The first derivative from basis values of degree p - 1 (index i for
// N(i, p - 1)) and degree p.
void nurbs_rational_derivative(const SPLINE* s, int p, D_POINT* out, const double* basis_low,
                               const double* basis);

// The point (kind 0) or first derivative (kind 1) of a spline record at t.
// t within geo_angle_tolerance of 0 or 1 is taken as that end, a t further
// outside (or NaN) gives 0 with out zero; at most two
// control points are the straight segment between them, traversed as their
// weights say (the rational curve of degree 1). 0 with out zero for a record
// whose knots do not fit its control points.
int curve_point_at(const SPLINE* s, double t, double out[3], int kind);

// Parameters and knots. n is the last point index; the knot array needs room
// for the counts the Interfaces of each give (n + p + 2, n + p + 4, and one
// more per given tangent). Each answers the knot count written (0 when p,
// lowered to n, is not positive; nothing is written then).
int spline_params_uniform(int n, int p, const D_POINT* points, double* params, double* knots);
int spline_params_closed(int n, int p, const D_POINT* points, double* params, double* knots);
int spline_params_tangents(int n, int p, const D_POINT* points, const SPLINE_TANGENT* tangents, double* params,
                           double* knots);
int spline_params_closed_tangents(int n, int p, const D_POINT* points, const SPLINE_TANGENT* tangents,
                                  double* params, double* knots);
// params, and with knots_flag the knots and knot_count, for the kind (the
// knots of kind 2 always). The knot count is what the parameter routine wrote.
int nurbs_prepare(SPLINE* s, int kind, int knots_flag);
// The kind spline_rebuild chooses, and the knot count nurbs_prepare makes for
// it, for f fit points of degree p (lowered as interpolation lowers it).
int spline_kind_of(std::int32_t flags, int tangent_count, const SPLINE_TANGENT* tangents);
int spline_fit_knot_count(int kind, int f, int p, const D_POINT* points, const SPLINE_TANGENT* tangents);

// The interpolation system. The matrix is a row table of (M + 1) rows of
// M + 1 doubles for M = tangent_count + fit_count (mat_rows_alloc).
void spline_fill_rhs(SPLINE* s, int kind);
// Tangent rows are normalised together with their right-hand sides in ctrl.
void spline_fill_matrix(SPLINE* s, int p, double** matrix, int kind);
// Gaussian elimination on rows 0..m with the x, y, z of rhs as right-hand
// sides; the pivot is the entry of largest magnitude in its column. 1, or 0
// when singular (no pivot but 0).
int spline_solve_system(double** rows, HPOINT* rhs, int m);
// Control-point form: the display fit points. Fit form: the control points.
int spline_solve(SPLINE* s, int kind);
// Chooses the kind, prepares and solves; fewer than 3 defining points change
// nothing but the display points of the control-point form.
int spline_rebuild(SPLINE* s, int knots_flag);
// Appends a point at index n (which must be the current count) and rebuilds.
int nurbs_append_point(SPLINE* s, const D_POINT* point, int n);

// Shows text 5159 followed by the code's text through message 13001 in error mode.
void spline_error_message(int code);
void num_swap(double* a, double* b);

// The allocation behind the spline arrays: count elements of size bytes,
// zero-filled. Null for a count of 0 or less (nothing is asked for), for a
// block beyond 2 GiB, and where the test fault point "spline.alloc" fires.
void* spl_alloc(std::int64_t count, std::int64_t size);
template <typename T>
inline T* spl_alloc_of(std::int64_t count) {
  return static_cast<T*>(spl_alloc(count, sizeof(T)));
}
