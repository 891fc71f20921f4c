// The radius stage of circle: a radius typed or shown with the mouse from the
// centre, with a live circle; the keyword 17110 switches to a diameter (halved
// when taken) and back (17507), 17335 takes the circle's normal from a point
// given relative to the centre. The macro block counter, the construction
// context, the anchor slot 0 and the last point are as they were on every way
// out. Main thread only.
#pragma once

#include "geom/kernel/vec.h"

// check (may be null) accepts the typed or measured number (cons_state.cons_value);
// with a check, a diameter whose half is below the length tolerance is
// refused (12528) and asked again;
// suffix (may be null or empty) follows the prompt after a blank; normal_io
// gets the work-plane normal unless a normal was given by a point. 3 with
// *radius_out, else the request's result.
int circle_radius_prompt(double* radius_out, int (*check)(), const D_POINT* centre, const char* prompt_suffix,
                         D_POINT* normal_io);

// The value check of lengths: 1 when cons_state.cons_value is not below the length
// tolerance, else message 12528 and 0.
int check_value_positive();
