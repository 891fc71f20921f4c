// blend (1052) skins a row of picked section curves, each with a start point
// and a direction, into one body, with planar end faces when both end
// sections are closed planar contours and the user asks for them; version
// (1051) shows the program's version line.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// 3 body made, 2 ended with fewer than two sections, 0 failure, else the
// code that ended a prompt.
int cmd_blend();
int cmd_version();

// The arrow along the section's direction at its start point P, 30 pixels
// long; 0 (message 13004) when P is no end of the section's elements.
int blend_section_arrow(const D_POINT* p, ENT_HEADER* section);
// The start point of a closed section picked with the mouse: on a circle a
// point asked until it lies on it (5140), else the element end nearest the
// pick. 1 with the point, else 0.
int blend_pick_start(ENT_HEADER* section, D_POINT* out);

void blend_command_set_handlers();
