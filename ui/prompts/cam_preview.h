// Placing a view camera interactively: the rubber band of the `view`
// command's point and distance prompts. While the pointer moves, the working
// camera follows it by the step kind, its glyph (eye, target, window and the
// clipping planes) is drawn in every visible view and, with a preview view
// chosen, that view shows the scene as the camera would see it.
//
// The command fills cam_preview_state (camera, step kind, base points,
// preview view) before its request runs and takes the camera back after it.
// The callback never shows messages: a refused point stops the rubber band
// for that movement (0). Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

// Step kinds: what the pointed point P changes.
enum : std::int16_t {
  CAM_STEP_EYE = 0,         // the eye becomes P, unless P is the target
  CAM_STEP_TARGET = 1,      // the target becomes P, unless P is the eye
  CAM_STEP_MOVE = 2,        // both move by P from their base points
  CAM_STEP_TWIST = 3,       // the twist: P's angle about the active view's window centre
  CAM_STEP_EYE_ALONG = 6,   // 0, P constrained
  CAM_STEP_TARGET_ALONG = 7,  // 1, P constrained
  CAM_STEP_MOVE_ALONG = 8,  // eye = second base + (P - base eye), target = base target + the same
  CAM_STEP_BACK_CLIP = 9,   // the constraint's distance as the back (second) clipping distance
  CAM_STEP_FRONT_CLIP = 10, // ... as the front (first) one
};

struct CAM_PREVIEW_STATE {
  VIEW_CAMERA camera{};
  std::int16_t step = CAM_STEP_EYE;
  D_POINT base_eye{}, base_target{}, base_second{};
  int preview_view = 4;        // 0..3, 4 none
  int pixel_size_stale = 0;    // recompute the views' pixel size first
};
extern CAM_PREVIEW_STATE cam_preview_state;
void cam_preview_state_reset();

struct CAM_PREVIEW_SEAMS {
  // The command's direction constraint (kinds 6..10): the constrained
  // point and the distance along it; 0 refuses. Empty: refused.
  int (*constrain)(const D_POINT* point, D_POINT* out, double* distance) = nullptr;
  // The preview view drawn from the scene as the camera sees it, the view's
  // own projection and state given back after; its lists then hold that
  // picture, so whoever chose the view rebuilds it when the preview ends.
  // 0 when the camera gives no view. Empty: the scene extents box is drawn.
  int (*scene_through)(int view, const VIEW_CAMERA* camera) = nullptr;
};
extern CAM_PREVIEW_SEAMS cam_preview_seams;

// The rubber band (the request's drawing callback): 0 to stop, else the
// redraw's may-continue answer.
int cam_preview_callback(int x, int y);
// The angle (0..2 pi) of the point about the centre of the active view's
// window; 0 when the point lies on the centre.
int cam_angle_from_point(const D_POINT* point, double* angle, int mode);
// The glyph of the camera (view set up from it, with the outline) in every
// visible view; 0 when a drawing was interrupted or the camera gives no view.
int cam_draw_glyph_all(const VIEW_CAMERA* camera, VIEW_PROJ* view);
// The glyph in one view (0 when the view number is out of range, the camera
// gives no view or the drawing was interrupted).
int cam_draw_glyph_in(const VIEW_CAMERA* camera, VIEW_PROJ* view, int target_view);
