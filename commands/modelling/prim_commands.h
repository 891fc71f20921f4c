// The primitive body commands box (14), cone (16), torus (18), prism (1048)
// and pyramid (1049): placement points and sizes from points, typed values or
// the parameter dialog (option 17312); the body is built in its own frame,
// moved into place, added to the scene in one undo step (the command's
// number) and stored into the running macro's output variable. Each answers
// 3 when a body was made, else the code that ended a prompt (0 on a break or
// a failure); nothing is left in the scene or the undo history then.
#pragma once

#include <cstdint>

#include "commands/modelling/modelling_state.h"
#include "commands/modelling/prim_solids.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// cylinder (15): base and axis end, then the radius (keywords height and table).
int cmd_cylinder();
int cmd_box();
int cmd_cone();
int cmd_torus();
int cmd_prism();
int cmd_pyramid();

// The defaults kept between runs are modelling_state.prim_defaults.

// The point of the last point answer.
D_POINT prim_answer_point();
// A point, or Enter for the last point when empty_is_last: 3 with it, else
// the prompt's result.
// The box's question (first corner, then the opposite corner or three
// points, and a missing side): 3 with its frame and its sizes in that frame
// and the first corner, else the prompt's result.
int prim_box_prompt(MAT4* frame, D_POINT* size, D_POINT* first);
int prim_ask_point(int prompt, const std::int32_t* keys, int empty_is_last, int (*draw)(int x, int y), D_POINT* out);
// Into the scene in one undo step of the command, stored into the macro's
// output variable; the last point becomes *last (when given). 3.
int prim_add_body(ENT_HEADER* body, std::int32_t command, const D_POINT* last);

void prim_commands_set_handlers();
