// Replaying a view's display list: the plain replay (redraws, printing,
// pictures), the fast replay for small previews and the replay with curve
// recovery for the 2D drawing output, which hands circles, arcs, lines, texts
// and dimensions lying in the view plane to its caller as whole curves; and
// the point markers.
//
// The hooks and flags are process-wide and installed by the caller before a
// replay; replays do not nest. A record code the replay does not draw (11 and
// up), a continuation outside the list or a payload running past its end ends
// the replay with contour error 200; what was drawn stays. A break request
// ends it quietly.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vp2.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"

struct VIEW_REC;

// World coordinates of the view plane.
using DL_LINE_HOOK = void (*)(const VP2_MAP* view, double x1, double y1, double x2, double y2);
using DL_COLOUR_HOOK = int (*)(int colour);
using DL_WIDTH_HOOK = void (*)(int width_class);
// kind: 0 text, 2 line, 3 circle, 4 arc, 8 dimension, -1 no curve (the object
// goes as segments); record: the object's data moved into the view, or null.
using DL_CURVE_HOOK = void (*)(const VP2_MAP* view, int kind, const void* record, ENT_HEADER* object,
                               ENT_HEADER* owning_path);
using DL_CURVE_END_HOOK = void (*)();

struct DL_REPLAY_HOOKS {
  DL_LINE_HOOK line = nullptr;
  DL_COLOUR_HOOK colour = nullptr;
  DL_WIDTH_HOOK width = nullptr;            // optional
  DL_CURVE_HOOK curve = nullptr;            // curve recovery only
  DL_CURVE_END_HOOK curve_end = nullptr;    // optional
};
extern DL_REPLAY_HOOKS dl_replay_hooks;

enum : int { DL_CONTOUR_ERROR_BAD_RECORD = 200 };

// From the list's start, or, with a start position, exactly the one object
// starting there. colour 240: each object's own colour. save: where the
// reader's position is kept (cleared at the end); may be null.
void view_displist_replay(const VP2_MAP* view, const BSTREAM* list, const DL_POS* start, int colour,
                          BSTREAM_POS* save);
// Through the raster's view line at one pixel of fast mode; nothing while
// the replay is locked.
void view_displist_replay_fast(VIEW_REC* view, const DL_POS* start, int colour);
void view_displist_replay_curves(const VP2_MAP* view, const BSTREAM* list, const DL_POS* start, int colour,
                                 const D_POINT* view_normal, const MAT4* view_matrix);

// Kinds 0..6 through the line hook; 2 and 7 up draw nothing.
void view_draw_marker(int kind, const VP2_MAP* view, const float point[2]);
// Through the raster's view line; colour 244 becomes 245 in the current view
// and 246 elsewhere, the raster colour is put back afterwards.
void view_draw_marker_in_view(int view, int kind, const float point[2]);
// Passes the colour to the raster's colour hook; 0.
int displist_colour_forward(int colour);
