// The point request with measured values: a length or an angle that the user
// types, takes as the default or shows with the mouse (the distance from the
// last point, or the polar angle around it), with a second stage (",") that
// offers the object-snap modes and measuring by two or three points. Also the
// measuring routines, the stock rubber bands that preview them, and the angle
// prompt that echoes a mouse-given angle.
//
// Results are the input request's: 3 value, 4 point (when the caller asked
// for one), 6 keyword, 2 cancelled, 0 stop; other codes pass through. Angles
// are typed and shown in degrees and returned in radians. Echoed numbers are
// written in the C locale. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "macro/scanner.h"

struct ENT_HEADER;

// What a construction command hands its rubber bands (a callback gets only
// the cursor): its words (a mode record; a modelling command's word 0 counts
// the points entered, the next ones its counts and mode), its doubles (a
// measure, sizes), its points (a direction, or the first corner or centre
// followed by the outline's vertices), two matrices the callbacks cache, a
// spare word and a cell holding an object. A command clears it at its start
// and gives it back when it ends.
struct CONS_CTX {
  std::uint16_t* mode;
  double* measure;
  D_POINT* direction;
  MAT4 a, b;
  std::int16_t word;
  ENT_HEADER** object;
};
// The vertex-angle preview: direction word, vertex, first point, the vertex
// frame and the scale of the angle mark.
struct VERTEX_RBAND {
  std::int16_t mode;
  D_POINT vertex;
  D_POINT first;
  MAT4 matrix;
  double indicator_scale;
};

struct CONS_STATE {
  CONS_CTX cons_ctx;
  // Set when a preview starts afresh (a new request, another current view): a
  // callback rebuilds what it caches and clears it.
  int cons_first_draw = 1;
  VERTEX_RBAND rband_vertex;
  // The value of the construction tools that the validators check.
  double cons_value;
  // The frame the rotate preview turns about and angle answers are measured in
  // (its z axis through its origin, the angle read in its xy plane); null: the
  // work plane's normal through the base point.
  const MAT4* xform_rotate_frame;
};
extern CONS_STATE cons_state;
// Back to the state at start.
void cons_state_reset();

// Flags req_get_point_ex reads itself.
enum : std::uint32_t {
  RPX_DEFAULT_BITS = 0x1e0,  // any of them: *value is the default
  RPX_NO_BLOCK = 0x800,      // the caller counts the macro block
  RPX_POSITIVE = 0x10000,    // a value greater than 0
};

int req_get_point_ex(int angle, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                     std::uint32_t flags, int (*check)(), ReqPointFn draw, D_POINT* point_out, double* value);

// Measuring; 1, or 0 when a preview was cut off. Each publishes its value as
// the request's live number. View points are in the current view's plane.
int meas_dist_from_point(const D_POINT* view_point, double* value, D_POINT* point_out, int draw,
                         const D_POINT* ref);
int meas_angle_around(const D_POINT* view_point, const D_POINT* centre, double* value, D_POINT* point_out, int draw);
int meas_angle_around_last(const D_POINT* view_point, double* value, D_POINT* point_out, int draw);
// The angle (radians, 0..2pi) of a view point about the frame's z axis, read
// where the view's ray through it meets the frame's xy plane; with that plane
// edge-on to the view, the view-plane angle about the last point. An angle
// question measures its picked points so while a rotate frame is set.
int meas_angle_in_frame(const D_POINT* view_point, const MAT4* frame, double* value);
int meas_dist_along_line(const D_POINT* view_point, const D_POINT* a, const D_POINT* b, double* value,
                         D_POINT* point_out, int draw, int (*accept)(double), void (*adjust)(double*));
int meas_dist_along_line_simple(const D_POINT* view_point, const D_POINT* a, const D_POINT* b, double* value,
                                D_POINT* point_out, int draw);
// The angle at a vertex from the first ray to the second: counter-clockwise
// about the plane's normal (turned towards the work plane's), clockwise and
// negative with direction set. The frame is made from the three points; the
// matrix argument is the caller's cached one and is not needed for that.
int geo_vertex_angle(const MAT4* matrix, const D_POINT* vertex, const D_POINT* first, const D_POINT* second,
                     int direction, double* angle_out, int draw, double indicator_scale);

// Rubber bands (the cursor position; nonzero to go on).
int rband_distance(int x, int y);
int rband_angle(int x, int y);
int rband_circle(int x, int y);
int rband_vertex_angle(int x, int y);
int rband_dist_step(int x, int y, double* value, D_POINT* point_out, int draw);
int rband_angle_step(int x, int y, double* value, D_POINT* point_out, int draw);

// The angle prompt (text 15695); an accepted angle given with the mouse is
// echoed in degrees ("%8.3f") into the command window and the journal.
int ask_angle_echo(double* angle, std::uint32_t flags, ReqPointFn rband, const std::int32_t* keywords,
                   const std::int32_t* options);
int ask_angle(double* angle, std::uint32_t flags);

// A new command-window line holding the text (headless, and in a scripted
// run, also standard output); the point prompt's echo seam. Not journalled.
void prompt_echo_line(const char* text);
// An echo line in the command window (headless: standard output) and the
// journal; continue_line types it after the line's input and continues the
// journal's line.
void prompt_echo_text(const char* text, int continue_line);

// Values shown by points and the validators such values are checked with.

// Sets the rotate frame for one prompt and clears it on every way out.
struct XformRotateFrameScope {
  explicit XformRotateFrameScope(const MAT4* frame) { cons_state.xform_rotate_frame = frame; }
  ~XformRotateFrameScope() { cons_state.xform_rotate_frame = nullptr; }
  XformRotateFrameScope(const XformRotateFrameScope&) = delete;
  XformRotateFrameScope& operator=(const XformRotateFrameScope&) = delete;
};

// 1 when cons_state.cons_value is 0 or more; else message 13202 and 0.
int value_not_negative();
// 1 when 0 <= cons_state.cons_value < 360; else message 13202 (negative) or 13201 and 0.
int value_angle_range();

// The first point (16061), then the second (16062) with a rubber line; the
// keyword 17510/17798, unless positive_only, reverses the sign. check (may be
// null) accepts cons_value. The request's result (3 with *value); the input
// state is restored on every way out.
int meas_distance_by_points(int (*check)(), int positive_only, double* value);
// The vertex (16063), a point on the first ray (16064; not at the vertex:
// 13192) and one on the second (16065) with the angle preview; degrees; the
// keyword reverses the direction.
int meas_angle_by_points(int (*check)(), int positive_only, double* value);
