// The prompts of the path editor: the element list drawn as rubber bands
// with direction arrows, a vertex picked on it or given by its coordinates,
// and the radius of a corner. Results are the input request's: 3 answered,
// 2 an empty answer, 6 a keyword (inp_answer.chosen_id), 0 a break.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

struct PATH_ELEM;

// The last corner radius (the default of the radius prompts) and the
// diameter switch of the radius prompt (every call starts with radius).
struct PATHED_PROMPT_STATE {
  double last_radius = 10;
  std::int16_t diameter = 0;
};
extern PATHED_PROMPT_STATE pathed_prompt_state;

// The first n elements as rubber bands: start markers (shape 3 where a piece
// starts), segments and arc chords, with arrows every tenth of the length
// when asked (turned round when reversed), an end marker on an open list.
void pathed_preview(const BARR* list, std::int32_t n, int arrows, int reversed);
void pathed_preview_erase();
// 1 when one of the first n elements passes through the pick square about
// the screen point, with its number and the nearer vertex.
int pathed_find_vertex_at_pick(std::int32_t* element, int sx, int sy, const BARR* list, std::int32_t n,
                               std::int32_t* vertex);
// A vertex picked on the list, or given by its coordinates after keyword
// 17211 (the coordinate prompt's text); 3 with the element and vertex.
int pathed_pick_vertex(std::int32_t* element, const BARR* list, std::int32_t n, const std::int32_t* keywords,
                       const std::int32_t* options, const char* prompt, const char* coordinate_prompt,
                       std::int32_t* vertex);
// The radius at the corner (entered as a diameter after keyword 17110 or
// 17507); check refuses values (0) before they are taken. 3 with *value.
int pathed_ask_radius(const D_POINT* corner, const char* extra, double* value, int (*check)(double));
// The radius of the corner between A and B (at least the length
// tolerance): text field `field` of 15725. 3 with *value.
int pathed_ask_corner_radius(const PATH_ELEM* a, const PATH_ELEM* b, double* value, int field);
// Rubber lines from view point slots 0 and 1 to the cursor: the two lines
// meeting at a vertex being moved.
int pathed_corner_rubber_cb(int x, int y);
