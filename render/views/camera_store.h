// The scene's four cameras: view lines that the camera commands edit, drawn
// as symbols in the views (the eye-target segment, point markers and, when
// asked, the frustum), counted in a view's extents, and able to set one view
// aside while a camera bound to it is edited.
//
// A camera is a VIEW_CAMERA whose flag byte also carries CAMERA_IN_USE and
// CAMERA_BOUND. A camera of the reversed kind (VIEWDEF_PARALLEL) is taken
// with its two points in the other order: its eye marker sits on the record's
// target, its clip distances are measured from there, and it has no frustum.
// The display switches are camera_settings' (shown, frustum). Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

constexpr int CAMERA_MAX = 4;
enum : std::uint8_t { CAMERA_IN_USE = 0x08, CAMERA_BOUND = 0x10 };
// The colour a highlighted camera is drawn in: the views' backgrounds (245 in
// the current view, 246 in the others), so it takes the camera off the screen.
constexpr int CAMERA_HIGHLIGHT = 244;
// Marker kinds of the figure.
enum : int { CAMERA_MARK_EYE = 3, CAMERA_MARK_TARGET = 4, CAMERA_MARK_FAR = 5, CAMERA_MARK_NEAR = 6 };
constexpr int CAMERA_FRUSTUM_POINTS = 14;
constexpr int CAMERA_FRUSTUM_EDGES = 12;
constexpr int CAMERA_NO_VIEW = 4;

struct CAMERA_STORE {
  VIEW_CAMERA cameras[CAMERA_MAX] = {};
  std::int16_t camera_views[CAMERA_MAX] = {};
  int camera_count = 0;
  int colour_bound = 15;
  int colour = 14;
  int marker_size = 4;
  int set_aside = CAMERA_NO_VIEW;  // the view hidden while a camera is edited
  int edit_pending = 0;
  int preview_drawn = 0;  // the set-aside view shows the camera's picture

};
extern CAMERA_STORE camera_store;

// The four records and the count zeroed (a new scene, start-up).
void camera_store_clear();

// The cameras as the scene file's frame keeps them: four view lines of
// VIEW_DEF_SIZE bytes (zeros for a record out of use) and the count as the
// answer. The binding is not written, as the file has no place for the bound
// view's index: a reopened camera is a free one.
constexpr int CAMERA_TABLE_SIZE = CAMERA_MAX * VIEW_DEF_SIZE;
int camera_store_table(std::uint8_t out[CAMERA_TABLE_SIZE]);
// Takes such a table in place of the four cameras. A record in use whose
// numbers are not finite, whose eye meets its target or whose clipping
// distances are out of order is dropped; the count is the records kept. The
// count the file gives is not trusted.
void camera_store_take_table(const std::uint8_t table[CAMERA_TABLE_SIZE]);

// Clip points of a camera: [0] the eye, [1] the target (exchanged for the
// reversed kind), [2] the near point, [3] the far point (each on the line at
// its distance from the eye; written whatever the clipping switches). The
// handles (may be null) are the direction added to the near point and taken
// off the far point.
void camera_clip_points(const VIEW_CAMERA* camera, D_POINT points[4], D_POINT handles[2]);

// The frustum in world coordinates, set up through `view` (a copy of the
// bound view's projection; null: a view of its own): [1] the eye, [2..5] the
// far rectangle without far clipping, [6..9] the near rectangle, [10..13] the
// far rectangle with far clipping. 0 for the reversed kind or a camera that
// gives no view.
int camera_frustum_points(const VIEW_CAMERA* camera, const VIEW_PROJ* view, D_POINT out[CAMERA_FRUSTUM_POINTS]);
// The frustum's edges as index pairs into those points: none for the
// reversed kind, 12 with near clipping, else 8.
int camera_frustum_edges(const VIEW_CAMERA* camera, int first[CAMERA_FRUSTUM_EDGES],
                         int second[CAMERA_FRUSTUM_EDGES]);

// A camera as one view sees it, in that view's coordinates (clipped to its
// planes): segments (the eye-target one first, then the frustum's edges) and
// markers (kind and position).
struct CAMERA_FIGURE {
  int segment_count = 0;
  double segments[1 + CAMERA_FRUSTUM_EDGES][4] = {};
  int marker_count = 0;
  int marker_kinds[4] = {};
  double markers[4][2] = {};
  D_POINT marker_points[4] = {};  // the markers' world points
};
// frustum_view: the view whose projection the frustum takes (0..3, else its
// own). 0 when the view is no 3D view in use or nothing of the camera is seen.
int camera_figure(const VIEW_CAMERA* camera, int frustum_view, int view, CAMERA_FIGURE* out);

// Drawing (nothing while the camera display is off): the camera in every
// shown 3D view, in the highlight colour, else the bound or the plain colour.
int camera_draw_in_views(const VIEW_CAMERA* camera, int frustum_view, int highlighted);
// Camera index when it is in use, with its own view when bound.
int camera_draw_one(int index, int highlighted);
int camera_draw_all(int highlighted);
// Every camera in use in one view, in its own colour: what a redraw of the
// view draws after its objects.
int camera_draw_view(int view);
// Widens a view's 2D box (view coordinates) by every camera in use that the
// view shows; nothing for a 2D view or while the camera display is off.
void camera_extents_in_view(int view, double low[2], double high[2]);

// Sets the view aside (hidden) while a camera is edited: only outside layout
// 0 and while the current view is not maximised. Ending it forgets the
// preview mark as well; whoever drew the preview redraws the view.
void view_hide_temporary(int view);
void view_unhide_temporary();
