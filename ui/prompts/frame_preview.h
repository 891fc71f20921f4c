// The coordinate frame being built, shown as an axis tripod that follows the
// cursor, and the prompt that gets a frame from one point or from an origin
// and a direction point.
//
// The commands that set a user frame or an object's local frame fill
// frame_preview_state (mode, axis numbers, points, the first-call flag) and
// install frame_preview as their point prompt's draw callback. A frame
// matrix has the unit axes as its first three columns and the origin as its
// translation (frame to world). Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

// Prompts and the option of frame_points_prompt.
enum : int {
  TXT_FRAME_POINT = 15780,
  TXT_FRAME_ORIGIN = 15781,
  TXT_FRAME_DIRECTION = 15782,
  KW_FRAME_TWO_POINTS = 17109,
  TXT_FRAME_SAME_POINTS = 5041,
};

struct FRAME_PREVIEW_STATE {
  // 1 P0 follows the cursor; 2 P1 (axis a shown); 3 P2 (axis b shown); 4 P0 =
  // base + the cursor's displacement; 5 P0 = P2 + (cursor - P1); 6 a rotation
  // about the frame's z axis by the cursor's angle.
  int mode = 1;
  int axis_a = 1, axis_b = 2;  // 1 x, 2 y, 3 z
  D_POINT points[3] = {};      // P0, P1, P2
  D_POINT base = {};           // mode 4
  D_POINT origin = {};         // the tripod's
  D_POINT extents = {};        // the tripod's axis ends
  MAT4 frame = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  int first_call = 1;
  // The frame prompt: its step (0 one point, 1 the origin, 2 the direction
  // point) and the frame it set, with its inverse.
  int step = 0;
  MAT4 result = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MAT4 result_inverse = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};
extern FRAME_PREVIEW_STATE frame_preview_state;
void frame_preview_state_reset();

// The tripod: axes from O to (E.x, O.y, O.z), (O.x, E.y, O.z), (O.x, O.y,
// E.z), each through the matrix when one is given, drawn in every view with
// the labels "X", "Y", "Z"; the highlighted axis (0..2, -1 none) drawn wide.
// The view drawer's answer: 0 when the drawing was interrupted.
int frame_tripod_draw(const D_POINT* origin, const D_POINT* extents, int highlight, const MAT4* matrix);

// The tripod of a frame (frame to world) at the preview's size; the redraw's answer.
int frame_tripod_show(const MAT4* frame);

// The frame from P0 (origin), P1 (on axis a) and P2 (in the plane of axes a
// and b), right-handed; with offset set the frame keeps its axes and moves
// to P0. 0 when the points give no frame (the frame is then left as it was).
int geo_frame_from_points(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, int axis_a, int axis_b,
                          int offset, MAT4* frame);

// Mode 6: the frame turned by angle (radians) about its z axis; an angle
// within the angle tolerance of 0 or of 2 pi changes nothing (0). 1 when turned.
int frame_preview_rotate(double angle, MAT4* out);

// The draw callback: 1 to keep previewing (the redraw's answer), 0 when the
// cursor point cannot be had.
int frame_preview(int x, int y);

// A frame at one point (work-plane orientation) or from an origin towards a
// direction point (option "2points"); 3 when set (frame_preview_state.result),
// otherwise the prompt's result (0 on a break).
int frame_points_prompt();
