// What the drawing units share among themselves.
#pragma once

#include <cstdint>

struct FSM_MESH;
struct OMOD_WALK;

// The edge kinds of the current draw.
std::uint16_t draw_current_flags();
// Draws a light record (a Light's data or one an object carries) under the walk.
int draw_light_record(const std::uint8_t* record, const OMOD_WALK* walk);
// Objects waiting in the transparency list.
int render_transparent_count();
// Any change of a list makes the size order stale.
void render_sorted_invalidate();
// The display-mesh writers of bodies (the model's writer slots) and the
// body's draw cell.
int draw_body_write_mesh(const FSM_MESH* mesh);
int draw_body_write_edges(const FSM_MESH* mesh);
// The plain views' edges of a piece, between section marks when it had a defect.
int draw_body_view_edges(const FSM_MESH* mesh);
int draw_body_cells();
