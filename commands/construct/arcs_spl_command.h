// The command word arcs_spl (3001): a picked Spline replaced in the scene by
// a new Path of arcs and lines that follows it within the approximation
// accuracy (kept between runs; either keyword of the pick asks for it). The
// spline stays. Results: 3 done, 0 failed, other prompt results as they came.
#pragma once

int cmd_arcs_spl();
// The accuracy the next run uses (positive).
double arcs_spl_accuracy();
void arcs_spl_set_handlers();
