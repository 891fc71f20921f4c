// The surface commands' pipeline around the builder record: a definition
// read back into a builder (to edit a surface again), the builder's net made
// of curve records, one row a curve (the ruled net of two), and the surface
// sampled between the parameter lines of its net into a point grid or into
// plain rows.
//
// A builder here is in world coordinates and a definition in the builder's
// construction frame (surf_state.construction_frame): a definition read in is
// carried out of the frame, and the samples are carried back into it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/barr.h"
#include "geom/surface/surf_builder.h"

struct ENT_HEADER;

// Borders of a net that shrink to one point (SURF_BUILDER::flags2 of a
// builder read from a definition).
enum SurfCollapsedEdge : std::uint16_t {
  SURF_POLE_FIRST_ROW = 1,
  SURF_POLE_LAST_ROW = 2,
  SURF_POLE_FIRST_COL = 4,
  SURF_POLE_LAST_COL = 8,
};
// The kind bit of a ruled net.
constexpr std::uint16_t SURF_RULED = 0x20;
// Flag bits of a definition.
constexpr std::uint16_t SURF_DEF_NET = 0x0004;
constexpr std::uint16_t SURF_DEF_CLOSED_FIRST = 0x0100;
constexpr std::uint16_t SURF_DEF_CLOSED_SECOND = 0x0200;
constexpr std::uint16_t SURF_DEF_OWN = 0x0400;  // made by this program

// The builder record's lifecycle and conversions under the names the surface
// commands use.
inline int surf_work_alloc(int kind, int du, int dv, int flags, SURF_BUILDER* w) {
  return surf_builder_init(kind | flags, du, dv, 0, w);
}
inline void surf_work_free(SURF_BUILDER* w) { surf_builder_free(w); }
inline int surf_work_to_record(const SURF_BUILDER* w, SURF_DEF* record) { return surf_builder_to_definition(w, record); }
inline void surf_record_free(SURF_DEF* record) { surf_definition_free(record); }
inline int surf_point(const SURF_BUILDER* w, double u, double v, D_POINT* out) { return surf_builder_point(w, u, v, out); }
inline int surf_eval_grid(SURF_BUILDER* w) { return surf_builder_fill_grid(w); }
// The body faceted from the grid that keeps the definition beside its pieces.
inline ENT_HEADER* surf_body_make(const SURF_DEF* record, SURF_GRID* grid) { return surf_body_from_grid(record, grid); }
// Stores the definition with the body (a BRep or a Group of them). 1 or 0.
inline int surf_record_write(ENT_HEADER* body, const SURF_DEF* record) { return surf_body_keep_definition(body, record); }

// Fills an allocated builder of the definition's degrees from the
// definition: the net out of the construction frame, the parameters, the
// knots, the collapsed borders and the closed flags. Error 4 when the
// builder already holds a net, 5 when the definition does not fit it (other
// degrees, counts past the parameter arrays, no net). 1 or 0.
int surf_record_to_work(const SURF_DEF* record, SURF_BUILDER* w);
// The same into a builder it allocates (kind 1, kept up to date from the
// net), with the definition's densities and its grid at the control
// parameters; only definitions this program made (0x400) with a net. On
// failure the builder is freed. 1 or 0.
int surf_record_load(const SURF_DEF* record, SURF_BUILDER* w);

// Sampling between the net's parameter lines, into the grid (appended; rows
// counts the lines): for each row interval from v_from to v_to the line at
// its first row (flag 0x2000), then nv_extra lines inside it, and the line at
// v_to; along each line the same in u with nu_extra, the samples at the
// columns' parameters flagged 0x1000. Samples are carried into the
// construction frame. 1, or 0 for a range outside the net or a failed
// evaluation.
int surf_tessellate_range(const SURF_BUILDER* w, SURF_GRID* grid, int nu_extra, int nv_extra, int u_from, int u_to,
                          int v_from, int v_to);
// The whole net with the builder's densities.
int surf_tessellate(const SURF_BUILDER* w, SURF_GRID* grid);
// One line at v of such a sampling, its samples flagged line_flag (plus
// 0x1000 at the columns' parameters).
int surf_sample_row(const SURF_BUILDER* w, SURF_GRID* grid, double v, std::uint16_t line_flag, int nu_extra,
                    int u_from, int u_to, const MAT4* back);
// The same samples as plain rows of points (spans: u from, u to, v from,
// v to); degree 1 both ways gives the net's own points of the range.
int surf_sample_rows(const SURF_BUILDER* w, std::vector<std::vector<D_POINT>>* rows, int nu_extra, int nv_extra,
                     const int spans[4]);

// Spline curve records (a BARR of SPLINE in the control-point form) of the
// Spline objects, each raised to the degree; records is initialised here
// and freed again on failure. 1 or 0.
int splines_to_records(ENT_HEADER* const* splines, int count, int degree, BARR* records);
void curve_records_free(BARR* records);
// The net of the builder from the records, one row a record: the kind bits
// (and 0x1000 when closed) added to its flags, the first record's knots and
// parameters in u. The records must share degree (the builder's u degree)
// and control count (splines_make_compatible makes them so). 1 or 0.
int surf_net_from_rows(SURF_BUILDER* w, int bits, const BARR* records, int closed);
// The net of a ruled surface between two records: linear in v on 0..1.
int ruled_net(SURF_BUILDER* w, const BARR* records, int closed);

// New Spline objects of the curves (a Line of degree 1, an Arc or Circle as
// a rational quadratic of quarter turns at most, a Spline copied), appended
// to out; on failure those made are destroyed and out is left empty. 1 or 0.
int curves_to_splines(ENT_HEADER* const* curves, int count, std::vector<ENT_HEADER*>* out);
// Destroys the Spline objects and empties the array.
void splines_free(std::vector<ENT_HEADER*>* splines);

// The body of a tessellated surface with its definition kept: open, the
// surface's own body; closed, its quads and flat ends made of the grid's
// last and first rows (an end too long for one face cut into several). 1
// with the object in *out, else 0 and null.
int surf_body_from_grid(SURF_DEF* def, SURF_GRID* grid, int closed, ENT_HEADER** out);

// The ruled surface between two curves as a body (with its definition kept),
// degree in u the larger of d1 and d2, linear across. Two closed curves give
// a closed body with flat ends made of the last and first sample lines.
// Closed curves are started at their points nearest to starts[0] and
// starts[1] when starts is given. 1 with the object in *out, else 0 and
// null.
int ruled_surface_build(ENT_HEADER* const curves[2], const D_POINT* starts, int d1, int d2, int closed1, int closed2,
                        ENT_HEADER** out);

// The surface editing dialogue over a work record (its preparation, edit
// loop and finish), which the net editor fills at its start-up: 3 when the
// user changed the net and accepted it, else its input request's result.
// While it is empty no surface can be edited and surf_edit answers 0.
struct SURF_EDIT_SEAMS {
  int (*dialogue)(SURF_BUILDER* work) = nullptr;
};
extern SURF_EDIT_SEAMS surf_edit_seams;

// Edits a surface: the definition is read into a work record (its arrays
// freed) and the dialogue runs on it. 3 with the edited definition in
// *record and the new body in *out; the dialogue's other results as they
// are (nothing made); 0 when the work record cannot be made (13012) or the
// body cannot. *out stays null but with 3.
int surf_edit(SURF_DEF* record, ENT_HEADER** out);

// Makes each closed curve's record (records[i] of objects[i]) start at its
// point nearest to starts[i], the parameter rounded to three decimals, and
// puts that point in starts[i]; open curves and curves already starting
// there are left. 1, or 0 when a record could not be cut and joined.
int curves_align_seams(ENT_HEADER* const* objects, BARR* records, D_POINT* starts);
