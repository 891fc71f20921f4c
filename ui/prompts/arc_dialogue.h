// Arcs and circles built from up to three input steps: the dialogue of the
// arc command, the engine that turns the steps gathered so far into an arc
// (also for the live preview), the values a dragged radius, chord or angle
// gives, and the step routines the line command shares.
//
// Each step gives a point, an object to touch or a value, chosen by
// keywords. The steps live in one construction record that the running
// command points arc_cons at and clears when it ends; arc_dialogue points it
// at a record of its own when it finds it empty. Everything runs on the main
// thread. Failures leave a text id in geo_error and answer 0.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "ui/prompts/line_build.h"

// Input kinds of a step (the step's mode word).
enum : std::uint16_t {
  ARC_IN_START = 1,
  ARC_IN_END = 2,
  ARC_IN_PASS = 4,  // a point the arc passes through
  ARC_IN_CENTRE = 8,
  ARC_IN_CHORD = 16,
  ARC_IN_RADIUS = 32,
  ARC_IN_ANGLE = 64,
  ARC_IN_TANGENT = 128,    // a point giving the direction at the start
  ARC_IN_VALUE = ARC_IN_CHORD | ARC_IN_RADIUS | ARC_IN_ANGLE,
  ARC_IN_OBJECT = 0x1000,  // added: the input is an object to touch
  ARC_IN_THIRD = 0x2000,   // a third point on the arc (angle measure only)
  ARC_IN_NO_SUM = 0x8000,  // leaves the kinds' sum at 0
};

// Keywords of the dialogue.
enum : std::int32_t {
  ARC_KEY_START = 17500,
  ARC_KEY_END = 17501,
  ARC_KEY_CENTRE = 17502,
  ARC_KEY_OBJECT = 17503,
  ARC_KEY_CONTINUE = 17504,
  ARC_KEY_PASS = 17505,
  ARC_KEY_ANGLE = 17506,
  ARC_KEY_CHORD = 17508,
  ARC_KEY_RADIUS = 17507,
  ARC_KEY_TANGENT = 17509,
  ARC_KEY_CLOCKWISE = 17510,
  ARC_KEY_COUNTER = 17511,
  ARC_KEY_COUNTER2 = 17798,
  ARC_KEY_PICK_CONTINUE = 17514,
  ARC_KEY_CIRCLE_ON = 17360,
  ARC_KEY_CIRCLE_OFF = 17361,
};

// Texts the dialogue shows.
enum : int {
  ARC_TXT_PROMPT_START = 16051,  // + the kind's row: 16051..16058
  ARC_TXT_ON_OBJECT = 16059,     // appended to the prompt of an object step
  ARC_TXT_PICK_CONTINUE = 16060,
  ARC_ERR_NO_PLANE = 13182,      // a value asked before the plane is known
  ARC_ERR_RADIUS = 13184,
  ARC_ERR_CHORD = 13185,
  ARC_ERR_ANGLE = 13186,
  ARC_ERR_MISSES = 13194,        // the result misses an object it must touch
  ARC_ERR_UNAVAILABLE = 5367,    // no solver for the objects given
};

// Result kinds of the engine.
enum : int { ARC_RESULT_NONE = 1, ARC_RESULT_CIRCLE = 3, ARC_RESULT_ARC = 4 };

// Plane states of the construction.
enum : std::int16_t {
  ARC_PLANE_NONE = 0,
  ARC_PLANE_NEXT = 1,   // the next input must lie in the plane
  ARC_PLANE_WORK = 2,   // through the first point with the work plane's normal
  ARC_PLANE_FIXED = 3,  // fixed by the inputs
};

struct ARC_PLANE {
  D_POINT normal;  // unit
  double d;        // n·p + d = 0
};

// The construction record of one arc.
struct ARC_CONS {
  // [0] current step (0..2); [1] plane state; [2] the step of the start
  // point, [3] of the end point, [4] of any other point kind (-1 none);
  // [5] the kinds of steps 0..[0] or'd; [7] circle mode (the result is a
  // full circle).
  std::int16_t state[8];
  // Per step: mode = the input kind (+ ARC_IN_OBJECT), kind = the picked
  // element's kind (1 point, 2 line, 3 circle, 4 arc), constraint = its
  // geometry, point = the step's point in the model.
  LINE_STAGE steps[3];
  D_POINT local[3];  // the step points in the working frame
  double value;      // the radius, chord or angle (radians) of a value step
  ARC_PLANE plane;
  MAT4 to_plane;    // model -> working frame (the plane on z = 0)
  MAT4 from_plane;  // its inverse
  int value_kind;   // 2 radius, 3 chord, 4 or 5 angle: what the preview measures
  D_POINT work_normal;
};
struct ARC_STATE {
  // The record of the running construction; null outside one.
  ARC_CONS* arc_cons;
  // The arc runs clockwise in the working frame when set.
  int arc_clockwise;
};
extern ARC_STATE arc_state;
// Back to the state at start (no construction, counter-clockwise).
void arc_state_reset();

// Record cleared, no plane, steps recorded as none, step 0 a start point.
void arc_cons_reset(ARC_CONS* c);

// The three steps asked. 3 when *arc is complete (*circle: make a Circle,
// not an Arc; *mode: the engine's result kind, 3 or 4), another request
// result when the user left, 0 after a break. The macro block counter, the
// construction context, arc_cons and the last point are as they were on
// every way out.
int arc_dialogue(int* circle, ARC_DATA* arc, int* mode);

// The engine for the current step (arc_cons->state[0]) with its input at
// point: 1 when the steps so far agree (at step 2: the arc is in *arc), 0
// with the reason in geo_error. *kind: 1 nothing yet, 3 circle, 4 arc.
// preview gets up to 4 points (two segments) of what shows before an arc
// exists; *frame_changed is set when the working frame was made anew.
int arc_build(const D_POINT* point, const D_POINT* work_normal, int final, int* kind, ARC_DATA* arc,
              int* preview_count, D_POINT* preview, int* frame_changed);
int arc_build_final(const D_POINT* point, const D_POINT* work_normal, int* kind, ARC_DATA* arc);

// arc_build for the current step with the point put on the working plane
// along the view direction and the step's kind set to temp_kind for the
// call; kind and plane state restored after. 1 with *arc built.
int arc_measure(const D_POINT* point, std::uint16_t temp_kind, ARC_DATA* arc);
// The point carried along the current view's line of sight onto the
// working plane: in a perspective view along the ray from the eye through
// the point (headless: along the plane's normal).
void arc_point_on_plane(const D_POINT* point, D_POINT* out);
// The value the pointer gives for a radius, chord or angle step (angles in
// radians), rounded to the snap steps; 0 with 13184, 13185 or 13186.
int arc_value_radius(const D_POINT* point, double* value);
int arc_value_chord(const D_POINT* point, double* value);
int arc_value_angle(const D_POINT* point, double* value);

// The rubber band of the dialogue's requests.
int arc_preview(int x, int y);

// Step becomes the current one with its kind; [5] is the kinds of steps
// 0..step or'd (0 when kind has ARC_IN_NO_SUM).
void cstep_set_kind(int step, std::uint16_t kind);
// The first plane test of a point or object step (see the engine): 1, or 0
// when the step leaves a plane of state 1. *out: 0 the step lies in the
// plane, 1 it does not, 2 the plane was made afresh through the first
// point with the work plane's normal and holds steps 0..step.
int cstep_plane_check(int step, std::int16_t plane_state, const D_POINT* work_normal, ARC_PLANE* plane,
                      const LINE_STAGE* steps, int* out);
// Appends the segment a-b to a preview buffer.
void preview_add_segment(const D_POINT* a, int* count, D_POINT* buffer, const D_POINT* b);
// The direction keyword of a list (ended by 32767, room for one more
// entry): 17510 while arc_clockwise is clear; while set, 17511 then 17798
// (option lists) or 17798 alone (keyword lists).
void option_list_direction(std::int32_t* list);
void option_list_direction2(std::int32_t* list);

// What the dialogue cannot do itself. The tangent solver (tangent circles
// and tangent arcs of geom/curves/arc_tangent) gets the steps in the
// working frame (2D objects as geom/curves/arc_construct reads them) and
// fills the arc there; empty, such a step shows 5367 and is asked again.
struct ARC_SEAMS {
  // kinds[3] / objects[9]: each step's 2D kind (0 a point at points[i]) and
  // object; radius: 0 for an arc through or touching all three, else the
  // arc of that radius touching the first two. 1, or 0 with geo_error.
  // Filled with arc_tangent_solve by circle_commands_set_handlers.
  int (*tangent_arc)(const std::int32_t kinds[3], const double objects[9], const D_POINT points[3], double radius,
                     int clockwise, ARC_DATA* out) = nullptr;
};
extern ARC_SEAMS arc_seams;
// The tangent solver of geom/curves/arc_tangent in the form tangent_arc
// takes; a point step counts as a circle of no radius. Three conditions give
// the arc from the first to the second that passes the third.
int arc_tangent_solve(const std::int32_t kinds[3], const double objects[9], const D_POINT points[3], double radius,
                      int clockwise, ARC_DATA* out);
