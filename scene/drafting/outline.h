// Plain outlines of scene objects for panels, placement and exports: the
// lines, arcs, circles, splines and PolyLine contours of an object (with what
// it contains) added to a contour builder in a frame's plane, and a closed
// planar contour prepared from a PolyLine object.
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// An object and how it is taken: mode 1 takes a PolyLine's contour even
// when it is not flat.
struct CONTOUR_ITEM {
  ENT_HEADER* object;
  std::int32_t mode;
};

// Walks the object and adds the outline of each line, circle (two half
// arcs), arc, spline and PolyLine it holds to the builder, every point mapped
// by the frame (model space to the builder's plane, z dropped; null:
// identity). A curve walked from its end (its reversed bit, or that of a path
// holding it) is added from its end. Other objects add nothing. 1, or 0 when
// a piece cannot be added.
int obj_outline_collect(CNT_BUILDER* builder, ENT_HEADER* object, const MAT4* frame);

// A PolyLine that is flat (contour flag 0x1) or taken in mode 1: its contour
// copied into the target; a closed single contour (0x20 without 0x1) becomes
// flat and runs counter-clockwise; an object with flags2 bit 0x20 is mirrored
// (points by y -> -y, placement turned by pi about its X axis).
// Any other curve (Line, Arc, Circle, Spline, Path, PolyLine) heads a chain
// of curves linked in the slot (a section list: the outer curve, then its
// holes). The target's frame is a PolyLine's own placement, else origin at
// the first curve's start and z along its plane's normal, for a straight
// curve its object's frame; a curve without a plane shows 12552 and gives 0.
// When the first curve is closed the chain becomes a region (each curve
// that comes back to its start closes a contour; the holes are turned
// against the outer one), else one open contour (what an open section
// sweeps into sides only). 1, or 0 for anything else or a failed build.
int contour_entity_prepare(const CONTOUR_ITEM* item, CONTOUR* target, int slot);
