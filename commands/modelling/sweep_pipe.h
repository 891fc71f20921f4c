// The screw and pipe sweeps: a planar section turned about an axis while it
// moves along it (screw, command 1006), and a section placed across the start
// of a path curve and swept along it (pipe, command 1007); with the pipe's
// helpers that move its working copies and decide whether an open section can
// be closed on a closed ring.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

// The handlers: 3 a body was built; 2 the section question of screw left by
// a keyword; 0 failure or break; else the result of the request that ended
// the dialogue.
int cmd_screw();
int cmd_pipe();

// Inside one redraw batch: erases every object of the list (linked through
// link slot slot), applies the matrix to its tree, adds its extents to the
// scene extents and redraws it. 1, or 0 when a transform failed (the others
// are still moved).
int pipe_move_objects(const MAT4* m, int slot, ENT_LIST* list);

// The path's collected points (CURVE_PT) into out, initialised here. When the
// longest step between collected points of the path and of the sections
// (list in link slot 1, may be null) is more than 300 times the shortest,
// the curve step limit becomes 300 times the shortest (left set for the
// build; the caller restores it) and the path is collected again. 1, or 0.
int pipe_path_points(ENT_HEADER* path, ENT_LIST* sections, BARR* out);

// Whether an open section placed across the start p0 of a closed planar path
// (start direction d) can be closed on the ring. The side vector lies in the
// ring's plane across d, towards the ring's inside. 1 with the end codes (5
// when the section leaves that end along the side vector, else 2), 0 when the
// ray along the side vector from one of its ends crosses the section, -1 when
// the path has no plane or no turning sense. ends[] is 0 unless the answer is 1.
int pipe_check_open_section(const D_POINT* p0, ENT_HEADER* path, const D_POINT* d, ENT_HEADER* section,
                            std::int16_t ends[2]);
// 1 when the segment a-b crosses the ray from origin along +x (in the xy
// plane, within the length tolerance), else 0.
int pipe_ray_crossing(const D_POINT* origin, const D_POINT* a, const D_POINT* b);

// What pipe_face_ends_cb gathers over a section (walk.user[0] points to it):
// the unit tangent at the start of the first piece and at the end of the
// last, in walking order.
struct PIPE_FACE_ENDS {
  int pieces;
  D_POINT start_tangent;
  D_POINT end_tangent;
};
// The element callback of a walk over the section: a Line, Arc or Spline
// piece (a reversed one read from its end); 1, or 0 for a piece without
// tangents (message 13004 with "c_pipe.c").
int pipe_face_ends_cb(ENT_HEADER* piece, OMOD_WALK* walk);

// Puts cmd_screw and cmd_pipe into the command records 1006 and 1007.
void sweep_pipe_set_handlers();
