// Settings of the shapes the construction commands build from a point and a
// size; an options page changes them.
#pragma once

#include <cstdint>

// Segments round a sphere made by the sphere command (24 at start, at least 3).
extern std::int16_t sphere_segment_count;
