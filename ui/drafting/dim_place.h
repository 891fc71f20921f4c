// A dimension placed while the cursor moves: the work state the dimension
// commands set up, the plane the entered points and the cursor are taken
// into, and the update that rebuilds the dimension record from them. The
// same update runs once more with the point finally entered, so what the
// rubber band showed is what is stored.
//
// Main thread only; the work state is process-wide while a command runs.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "scene/drafting/dim_settings.h"
#include "scene/drafting/draft_types.h"

// Radial forms (dim_work.state[0] of a radius or diameter).
enum : std::int16_t { DIM_RADIAL_OUTSIDE = 7, DIM_RADIAL_NORMAL = 8 };
// The record's kind of a diameter (the layout draws it as a straight line).
constexpr std::int16_t DIM_KIND_DIAMETER = 3;
// Text states (dim_work.state[1]) of an edited dimension's text: along the
// line by a point (4) or a typed share (7); at a free point (5) turned
// towards a direction point (6); with a leader from the line, its share by a
// point (8) or typed (9), its start (10) and its end (11).
enum : std::int16_t {
  DIM_STATE_TEXT_ALONG = 4,
  DIM_STATE_TEXT_POINT = 5,
  DIM_STATE_TEXT_DIRECTION = 6,
  DIM_STATE_TEXT_SHARE = 7,
  DIM_STATE_LEADER_ALONG = 8,
  DIM_STATE_LEADER_SHARE = 9,
  DIM_STATE_LEADER_START = 10,
  DIM_STATE_LEADER_END = 11,
};
// Text modes (the record's leader byte): on the line at its share, at a free
// point, at a free point with a leader.
enum : std::uint8_t { DIM_TEXT_ON_LINE = 0, DIM_TEXT_FREE = 1, DIM_TEXT_WITH_LEADER = 2 };
// Codes of an update that gives no dimension.
enum : std::int16_t { DIM_CODE_NONE = 0, DIM_CODE_WITHIN_PREVIOUS = 1, DIM_CODE_NO_RADIUS = 2 };

struct DIM_WORK {
  // [0] linear kind, radial form or grip; [1] interaction state; [2] 0 while
  // a prompt's number stage is active.
  std::int16_t state[3] = {0, 0, 1};
  D_POINT points[6] = {};
  int count = 0;
  // The direction byte of the angle chained from.
  std::uint8_t previous_arc_dir = 0;
  // Model to plane (the record's frame is its inverse).
  MAT4 inverse = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // The command's record and the styles it was built with; none outside a command.
  DIM_REC* dim = nullptr;
  const std::uint8_t* font = nullptr;
  const char* text_template = nullptr;
  // The fixed direction of the plane's normal and the text angle that goes with it.
  int fixed_set = 0;
  D_POINT fixed_direction = {0, 0, 1};
  double fixed_angle = 0;
  // The share typed in the text states 7 and 9.
  double text_share = 0;
};
extern DIM_WORK dim_work;
// Cleared: no record, no points, no fixed direction.
void dim_work_clear();

// The rebuilt record when the cursor (model) gives a dimension, else null
// with the code.
DIM_REC* dim_update(const D_POINT* cursor, std::int16_t* code);
DIM_REC* dim_update_linear(const D_POINT* cursor, std::int16_t* code);
// Legs P0-P1 and P2-P3 (new), or the previous angle's D1, D2, E1, E2 and
// centre (chained); the direction byte from state[0].
DIM_REC* dim_update_angular(const D_POINT* cursor, std::int16_t* code);

// The text of the record moved by the cursor (model) in the text states
// 4..11, the rest of the record as it is; null when the record does not
// build or the cursor cannot reach its plane.
DIM_REC* dim_update_text(const D_POINT* cursor, std::int16_t* code);
// The point of the dimension line (of the arc for an angle) at a share of
// its length (0 at D1, 1 at D2), in the record's plane; 0 when the line
// cannot be formed.
int dim_point_at_share(const DIM_REC* d, double share, D_POINT* out);
// The share of the dimension line (arc) at the foot of a plane point; 0 when
// the line cannot be formed.
int dim_share_of_point(const DIM_REC* d, const D_POINT* point, double* share);

// A grip of an edited dimension moved to the cursor (model); the grip
// (0, 1 a measured point, 2 the dimension line) in state[0], the work points
// D1, D2, E1, E2 and the centre in the record's own coordinates.
DIM_REC* dim_move_grip_linear(const D_POINT* cursor, std::int16_t* code);
DIM_REC* dim_move_grip_radial(const D_POINT* cursor, std::int16_t* code);
// The first of the model points whose screen position lies within the
// aperture (pixels) of the screen position; -1 when none.
int dim_grip_at_cursor(int x, int y, int aperture, int count, const D_POINT* points);

// The normal turned towards the viewer, or towards the fixed direction.
void dim_orient_normal(D_POINT* normal);
// The cursor moved along the view direction onto the plane z = 0 of the
// frame (plane to model), in plane coordinates; unchanged when the view looks
// along the plane. 0 when the result is not finite.
int dim_cursor_to_plane(const MAT4* frame, const MAT4* inverse, const D_POINT* cursor, D_POINT* out);
// The plane through the first entered point square to the normal: kept in
// the record and the work state; the first count entered points and the
// cursor in its coordinates. 0 for a null normal or a cursor off the plane.
int dim_set_plane(DIM_REC* d, const D_POINT* normal, D_POINT* out_points, int count, const D_POINT* cursor,
                  D_POINT* out_cursor);
// The distance of the cursor from the measured line P0P1 in text heights,
// shown as the prompt's default number; P0 and P1 moved by the offset when asked.
double dim_offset_value(const D_POINT* cursor, D_POINT* first, D_POINT* second);

// The rubber band of the dimension under the cursor (a ReqPointFn): the
// record updated for the cursor, then drawn as the dimension prompts' rubber
// lines (ui/prompts/dim_preview.h).
int dim_preview_rband(int x, int y);
// Draws the current record as those rubber lines; 0 when a waiting mouse
// move or the view stopped it.
int dim_preview();

// The dimension builder of dim_create (draft_seams.dim_builder): answers[0]
// the builder's option (2 linear, 1 angular, 3 radius, 5 diameter), the points
// the first, the second and the text point. An angle is placed by the rules
// above as a new angle in the plane of its points: the vertex the first point,
// its legs through the second and the text point, the arc at the second
// point's distance between them. The other kinds keep the drafting's own
// placement (dim_place_default). The work state is given back as it was.
struct ENT_HEADER;
ENT_HEADER* dim_place_builder(DIM_REC* prepared, const std::int32_t answers[3], const D_POINT points[3]);
// Fills draft_seams.dim_builder.
void dim_place_install();
