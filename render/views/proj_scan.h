// The projection scan: every body of a list (or one object) walked piece by
// piece, each piece's vertices, edges with their flags and the normals of
// the faces on both sides prepared as its projection input and projected
// into the current view's display list (edges_project), one segment group a
// piece after the object's header. It serves the projected display's scan
// (scan_display_seams.scan_run). Main thread only.
#pragma once

#include "geom/model/o_list.h"
#include "render/views/edge_project.h"

struct CNTR;
struct MAT4;

// The projection input of one body piece, its vertices and normals through
// the placement (null: none); always-drawn mask: the sharp edges.
void proj_input_from_piece(CNTR* piece, const MAT4* placement, int mode, PROJ_INPUT* out);

// The list from its first object (or the object alone) into the current
// view's list; mode is the drawing mode of edges_project. 1, or 0 when a
// walk or a write failed.
int proj_scan_run(ENT_LIST* list, int mode, ENT_HEADER* object, int flag);
