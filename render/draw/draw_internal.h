// What the drawing units share among themselves.
#pragma once

#include <cstdint>

struct OMOD_WALK;

// The pen of the object being drawn: its colour, 252 when highlighted.
extern std::uint8_t draw_pen;
// A write into a list failed during the current draw.
extern int draw_write_failed;
// The edge kinds of the current draw.
std::uint16_t draw_current_flags();
// Draws a light record (a Light's data or one an object carries) under the walk.
int draw_light_record(const std::uint8_t* record, const OMOD_WALK* walk);
// Objects waiting in the transparency list.
int render_transparent_count();
// Any change of a list makes the size order stale.
void render_sorted_invalidate();
