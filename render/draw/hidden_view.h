// The hidden-line drawing of a view: in place of the ordinary object drawing,
// a view with VIEW_RENDER_HIDDEN_LINES gets only the visible parts of the edges of what it
// shows. First every object is walked and its face sets (body pieces; lines,
// circles and arcs as wires) go into the hidden-line pass (HlRun) in view
// coordinates, with start and end marks around each object; then, record by
// record, the visible segments are written into the view's display list:
// the object's header, its element reference, one segment group per record
// (each segment tagged with its edge word), and the points of point objects
// that fall within the x-range of a visible segment.
//
// Main thread, one drawing at a time (the pass is process-wide). Answers 1
// (also when there is nothing to draw) or 0 on failure or a user break
// (message 13003); what was written so far stays in the list.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"
#include "geom/solid/hl_types.h"

struct VIEW_REC;

// The objects from first along links[slot] (first alone without a list) into
// the view's display list, which is reset first. mode is the edge mask of the pass.
int view_draw_hidden_lines(ENT_LIST* list, int slot, ENT_HEADER* first, int mode, VIEW_REC* view);
// A visible segment handed back: its ends in view coordinates, the source
// object with its colour and line type; 0 stops the pass.
using HlSegmentFn = int (*)(ENT_HEADER* object, std::uint8_t colour, std::uint8_t line_type, const D_POINT* a,
                            const D_POINT* b, void* user);
// The same pass with the visible segments handed to segment, record by
// record in the objects' order, instead of written into the view's list
// (which is left alone; only the view's projection is read).
int view_hidden_segments(ENT_LIST* list, int slot, ENT_HEADER* first, int mode, VIEW_REC* view, HlSegmentFn segment,
                         void* user);
// The whole list from its first object.
int view_draw_hidden_lines_scene(ENT_LIST* list, int mode, VIEW_REC* view);
// The edge mask views are drawn with: sharp edges (outlines always).
int view_hidden_line_mode();

// 1 when p's x lies strictly inside the x-range of some visible segment,
// widened by the length tolerance on each side.
int hl_point_in_visible_span(const HL_EDGES* visible, const float p[2]);

// The drawing seam of the projected display (SCAN_DISPLAY_SEAMS.draw_projected):
// the list from first into the current view (record: its VIEW_REC, or null
// for the current one).
int view_draw_projected(ENT_LIST* list, int mode, ENT_HEADER* first, int a, void* record);
