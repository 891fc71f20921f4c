/*
 * Holds the sphere segment count as a changeable global, starting at 24.
 */
#include "input/shape_settings.h"

std::int16_t sphere_segment_count = 24;
