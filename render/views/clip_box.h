// The clip box: a box in any frame that every view clips its drawing against
// (its six faces after the view's own planes) while the clip is on, and whose
// bounds are then the scene extents, so a fit fits the box. Its edges may be
// drawn in the views. The box and the switches live for the run.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct VIEW_PROJ;

struct CLIP_BOX_STATE {
  int clip_on = 0;
  int defined = 0;
  int edges_shown = 1;
  D_POINT corners[8] = {};  // 0..3 one face, corner i + 4 above corner i
  D_POINT plane_normals[6] = {};  // the faces in world coordinates (the OpenGL clip planes)
  double plane_d[6] = {};
  // The scene extents while the clip was off, given back when it goes off.
  D_POINT saved_extents[2] = {};
  int extents_saved = 0;
  int colour_active = 1, colour_inactive = 8;
};
extern CLIP_BOX_STATE clip_box_state;

// The faces and edges as corner indices.
extern const int clip_box_faces[6][3];
extern const int clip_box_edges[12][2];

// The box of sizes (sx, sy, sz) in the frame: its corners and world planes.
void clip_box_set(const MAT4* frame, const D_POINT* size);
// The six planes in the view's coordinates after its own planes (flag
// VIEW_CLIP_BOX); nothing while no box is defined.
void view_clip_box_planes(VIEW_PROJ* view);
void views_clip_box_planes_all();
void views_clip_box_remove_all();
// The clip switched: on takes the box's bounds as the scene extents (the
// extents before are kept), off gives those back exactly; the views' planes
// follow. 0 when the clip was asked on without a box (it stays off).
int clip_box_switch(int on);
// The box's edges in a view (when shown and defined). 0 when a drawing step stopped.
int view_clip_box_draw(int view);
