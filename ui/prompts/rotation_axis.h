// The axis question of the turning commands: a point makes the current user
// frame, moved to it, the rotation frame; the keyword asks two points and
// the axis runs from the first to the second. The frame's z axis is the
// rotation axis and its origin lies on it.
#pragma once

#include "geom/kernel/mat4.h"

// 3 with *frame; other results of the point prompt are passed on.
int ask_rotation_axis(MAT4* frame);
