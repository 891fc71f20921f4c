// The angle prompt of the bending command: the arc of the record shown while
// the user types an angle or picks a point.
#pragma once

#include "macro/request.h"

struct ARC_RECORD;

// Asks for the angle (text 15858, typed in degrees; *angle, in radians, is
// the default), `preview` drawing the arc; option 17311 only redraws and asks
// again. 3: the angle stored into the record and *angle (radians), and the
// arc redrawn from the record (the preview is called with no cursor: it
// draws the record); 4 (a picked point, in inp_answer): the caller
// re-centres the arc; any other answer as it came.
int arc_angle_prompt(ARC_RECORD* arc, double* angle, ReqPointFn preview);
