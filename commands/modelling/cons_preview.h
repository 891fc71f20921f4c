// What the modelling commands share while they ask: the dialogue guard (the
// preview context cleared for the command and given back, the undo step
// cancelled on every way out unless committed) and the rubber bands of the
// rectangle, the regular polygon and the box of the extrusion-like commands,
// with the two line routines and the point-to-length measure they use.
//
// The rubber bands read the preview context (cons_state.cons_ctx, ui/prompts/point_value.h)
// and, for the box, the preview frame (anchors_state.preview_frame, input/anchors.h); the
// rebuild flag is cons_state.cons_first_draw: a command sets it when a count that shapes
// the preview changed and the next call rebuilds what it caches and clears it.
// They draw in colour 240 in every view and answer whether the redraw may go
// on; without views they still compute their points, which stay readable
// (the context's points, modelling_state.box_preview_state). Main thread only.
#pragma once

#include <cstdint>

#include "commands/modelling/modelling_state.h"
#include "geom/kernel/mat4.h"
#include "ui/prompts/point_value.h"

// One command's dialogue. Construction saves the preview context and the
// rebuild flag, clears the context and sets the flag; destruction gives both
// back and cancels an undo step begun and not committed (a thrown error
// included).
class ModcmdDialogue {
 public:
  ModcmdDialogue();
  ~ModcmdDialogue();
  ModcmdDialogue(const ModcmdDialogue&) = delete;
  ModcmdDialogue& operator=(const ModcmdDialogue&) = delete;

  void begin(std::int32_t command);  // undo_begin_step
  void commit();                     // undo_commit_step
  // Cancels an open step now; answers result.
  int cancel(int result);
  // A refused answer: the message (mode 0, argument may be null), then the
  // break check. True when the command must stop (result 0).
  static bool refused(int text, const char* argument = nullptr);

 private:
  CONS_CTX saved_ctx_;
  int saved_flag_;
  bool open_ = false;
};

// The box preview's own state is modelling_state.box_preview_state.

// The rectangle from the context's point 0 (the first corner, in the
// coordinate mode's coordinates) to the cursor, in the current plane; words
// 0..2 the plane axis and the in-plane axes. The four corners (world) go to
// points 1..4.
int rect_preview(int x, int y);
// The regular polygon through the cursor: words as the polygon command sets
// them (3 sides, 4 mode 1 vertex / 2 side middle, from 5 the vertex and the
// next-vertex index lists), doubles sin(pi/n) and cos(pi/n), point 0 the
// centre (coordinate mode), points 1..n the vertices drawn (world); matrices
// a the step rotation, b the placement.
int polygon_preview(int x, int y);

// The foot of p on the line a-b into out; null when a and b coincide within
// the length tolerance.
D_POINT* point_foot_on_line(const D_POINT* p, const D_POINT* a, const D_POINT* b, D_POINT* out);
// The segment a-b moved parallel through p; 0 when a and b coincide.
int segment_through_point(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* a_out, D_POINT* b_out);

// The length along the preview axis that a point of the current view's
// coordinates (what the measures take) gives: the axis is the preview
// kind's coordinate axis of the preview frame (kinds 0, 1, 2: x, y, z;
// kinds 5 and above: z times the context's first double, the sign +1 or
// -1), measured from view point 0. 1 when the
// length is at least the length tolerance, or when the axis points at the
// viewer and the distance from view point 0 was taken instead; 0 otherwise
// (*length then 0 or the short value). point_out (may be null): view point 0
// + axis x length. draw: the measure draws its segment.
int box_length_from_point(const D_POINT* view_point, double* length, int draw, D_POINT* point_out);
// The box between the base corner and the cursor's corner by preview kind:
// 0, 1, 2 only that coordinate follows the cursor; 3 all three; 4 the
// quadrilateral of the segment between view points 0 and 1 and its copy
// through the cursor; 5 and above the length along the axis. Corners are
// view points 0 and 1 (world) in the preview frame; the base corner is the
// first (for kinds 5 and above the context's point 0, world, in the frame
// when the context has points), and for kinds 5 and above the drawn corner
// is the second moved along the axis by the length.
int box_preview(int x, int y);
// The same drawn as a full box.
int box_preview_full(int x, int y);
