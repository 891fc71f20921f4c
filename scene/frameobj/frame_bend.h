// The bend of Frame objects and the bend's conversion of one element: what
// the conversion walk of the bend command (geom/model/conv_walk.h) calls
// through conv_seams, which bend_conversions_install fills.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct BEND_RECORD;
struct ENT_HEADER;
struct ENT_LIST;

// The Frame's Line, Circle and Arc items bent (lines as lines, circles and
// arcs as chains of segments; other items are not carried over) and written
// again as items with their own header fields. Every 32,000 items written
// become a Frame appended to `full` (slot 0); the rest is the returned
// Frame, in world coordinates, with the source's drawing attributes. Null
// when a Frame cannot be made (what was appended to `full` stays there for
// the caller).
ENT_HEADER* bend_frame_object(ENT_HEADER* frame, const BEND_RECORD* r, const MAT4* bend_frame, ENT_LIST* full);

// The conversion record: the bend record and the bend frame of a bend round
// the circle through three points (centre in points[3]) with the radius and
// the angle (radians). 1, or 0 when the points give no frame.
int bend_transform_record(const D_POINT points[4], double radius, double angle, std::uint8_t* record);
// One element (in the walk's transform) bent by the record into `made`:
// Points, Lines, curves and Frames; other kinds make nothing. An element
// whose bend fails is left out. Always 1.
int bend_convert_element(const std::uint8_t* record, ENT_HEADER* element, const MAT4* transform, ENT_LIST* made);
// Fills conv_seams with the two above.
void bend_conversions_install();
