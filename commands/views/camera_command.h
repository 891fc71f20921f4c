// The camera command (83) and the view-line dialogues it shares with `view`:
// a view line built from two points, from a view or towards the origin, then
// edited from a menu (move a point or the whole line, along it, roll, near
// and far clipping, bind to a view). A bound camera's view is set aside while
// it is edited and takes the camera when the edit ends.
//
// Results are the requests': 3 done, 0 broken off, 2 cancelled, 6 a keyword
// (its id in inp_answer.chosen_id). Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

constexpr int CMD_CAMERA = 83;

// The view line the dialogues edit, for the rubber band and the set-aside
// view; and `view`'s user coordinate switch (the origin the view point is
// taken from).
struct CAMERA_EDIT_STATE {
  VIEW_CAMERA* line = nullptr;
  int use_ucs = 0;
};
extern CAMERA_EDIT_STATE camera_edit_state;

int cmd_camera();
// number: the camera 0..3, or -1 for a view line that is no camera (`view`);
// view_io: the view a bound line belongs to.
int camera_new_by_points(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                         const std::int32_t* keywords);
int camera_new_from_view(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                         const std::int32_t* keywords);
int camera_new_toward_origin(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                             const std::int32_t* keywords);
// The edit menu; 3 when it ended normally (a bound line is then put into its
// view), else the result that ended it. The line is changed only by
// sub-dialogues that succeed.
int camera_edit_loop(VIEW_CAMERA* line, int* view_io);
// A camera in use by a pick in a view or its number 1..4: 3 with the index.
int camera_pick(int* number_out, const std::int32_t* keywords, const std::int32_t* options, const char* prompt);
// Message 13223 (13224 reversed) with the camera's number, or 13225 (13226).
void camera_report(const VIEW_CAMERA* line, int number);
// The markers of one line in the preview slot of the cameras; all cameras'
// markers (drawn set once they are there).
int camera_draw_markers(const VIEW_CAMERA* line, int size);
int camera_draw_all_markers(int size, int* drawn);
void camera_erase_markers();
// The line into view 0..3 (history pushed as a camera change, saved; the view
// rebuilt): 3, or 0 when the view refuses it.
int camera_line_to_view(const VIEW_CAMERA* line, int view);
// The set-aside view (camera_store.set_aside) drawn once as the line sees
// it, its own projection and state kept; marks it drawn over. 0 when no view
// is set aside or the line gives no view.
int camera_preview_aside(const VIEW_CAMERA* line);
// The same drawing in view 0..3 (the rubber band's preview view); only the
// set-aside view is marked drawn over. 0 for no view or a line giving none.
int camera_preview_in(int view, const VIEW_CAMERA* line);
// The rubber band of the command's point and distance questions: the line
// follows the pointer (cam_preview_callback, the set-aside view its preview
// view) and that view shows the scene as the line then sees it; the rubber
// band's answer.
int camera_aside_follow(int x, int y);
// The rubber band's direction constraint (cam_preview_seams.constrain): the
// point projected onto the line being edited, from its eye to its target
// (the clipping distances of a parallel camera count from the target), and
// its distance from there along the line; 0 when the line has no length.
int camera_constrain(const D_POINT* point, D_POINT* out, double* distance);
// The first camera whose projected line crosses the pick box about (x, y)
// in the current view's coordinates; -1 none.
int camera_pick_at(double x, double y);

void camera_command_set_handler();
