// The leader of a text note: where it meets the text's box, seen from the
// target it points at, and the note's attachment point kept up to date.
// A note's first point is its target, its second the attachment point.
#pragma once

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The middle of the box side facing the target (box corners in the text
// frame, the matrix text frame to world; in a corner region the side the
// target lies further beyond); the target itself when it lies within the box.
void leader_attach_point(const D_POINT* box_hi, const D_POINT* box_lo, const MAT4* text_matrix, const D_POINT* target,
                         D_POINT* out);
// The box of the note's laid-out text in its own frame; 0 when the text
// draws nothing.
int note_text_box(const ENT_HEADER* note, D_POINT* lo, D_POINT* hi);
// The attachment point from the note's text box and target; 0 when the text
// draws nothing or the placement has no inverse.
int note_update_leader(ENT_HEADER* note);
