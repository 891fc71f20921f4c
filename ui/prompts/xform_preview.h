// The live feedback of the transformation commands: while the cursor moves,
// the selection's extents box and outline follow the would-be move, rotation,
// mirror or scale, with the distance, angle or factor written at the cursor.
// The commands set the reference points, the base point and mode and the
// first-call flag, then install a callback into their point prompt. Each
// callback answers the redraw continuation answer.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_LIST;

struct XFORM_STATE {
  // The reference points (the selection's box in world coordinates), the base
  // point and the preview mode: 0 no base point, 1 the cursor is the target, 2
  // the cursor is an offset. In the user frame the box is shown as the frame's
  // box about it.
  D_POINT xform_ref_points[2];
  D_POINT xform_base_point;
  int xform_preview_mode;
  int xform_first_call = 1;
  // Objects the previews draw in place of the selection (link slot 1), for a
  // command whose working copies are not selected; null: the selection.
  ENT_LIST* xform_preview_list;
  // The mirror preview reads the prompt's points (0..2 given) from these.
  int xform_mirror_count;
  D_POINT xform_mirror_points[2];
  // The last factor the scale preview showed (the prompt's default number).
  double xform_scale_factor = 1;
  // The matrix the last preview step applied (identity after a step that drew
  // nothing but the box); tests read it.
  MAT4 xform_last_matrix;
  int xform_last_drawn;
};
extern XFORM_STATE xform_state;
// Back to the state at start.
void xform_state_reset();

struct XFORM_PREVIEW_SEAMS {
  // The rotation angle at the cursor (radians). Empty: none.
  int (*dyn_rotate_angle)(int x, int y, double* angle);
};
extern XFORM_PREVIEW_SEAMS xform_preview_seams;

// The box in every usable view (dashed, colour 240) when the display is on; 1 when off.
int view_draw_extents_box(const D_POINT* low, const D_POINT* high, const MAT4* matrix);
// The extents of the selection as the two reference points; with set_base the
// base point becomes their middle, the mode 1 and the last point that middle.
// 0 when the selection has no extents.
int sel_extents_center(int set_base, D_POINT* first, D_POINT* second);
void inp_set_ref_points(const D_POINT* first, const D_POINT* second);

int dyn_move_preview(int x, int y);
// The rotation preview's angle at the cursor (radians): the seam's, else in
// the rotate frame as a picked answer is measured, else about the base point.
// 0 when the cursor gives none.
int dyn_rotate_cursor_angle(int x, int y, double* angle);
int dyn_rotate_preview(int x, int y);
// Sets the list for one prompt and clears it on every way out.
struct XformPreviewListScope {
  explicit XformPreviewListScope(ENT_LIST* list) { xform_state.xform_preview_list = list; }
  ~XformPreviewListScope() { xform_state.xform_preview_list = nullptr; }
  XformPreviewListScope(const XformPreviewListScope&) = delete;
  XformPreviewListScope& operator=(const XformPreviewListScope&) = delete;
};
int dyn_mirror_preview(int x, int y);
// The scale preview. Its measure, which the scale questions also use for a
// picked point: view_dyn_update finds, in the current view, the corner of the
// reference box farthest from the base point and the direction to it (0 when
// it lies on the base point); view_dyn_step gives the factor of a world
// point: its signed distance from the base along that direction, over the
// corner's distance, and the point's foot on that line (foot may be null);
// 0 without a measure.
int view_dyn_update();
int view_dyn_step(const D_POINT* point, double* factor, D_POINT* foot);
int dyn_scale_preview(int x, int y);
// The insert command's preview: the Insert made at the base point (the user
// frame's origin, in the frame's turn), given as the preview list with its
// box as the reference points, is shown moved by the cursor's offset from
// the base point, which is where the command would place it.
int dyn_insert_preview(int x, int y);
