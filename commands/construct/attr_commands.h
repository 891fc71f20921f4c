// The command words that set the drawing attributes new objects take: color
// (7), ltype (177), lwidth (178), grfcoeff (1078), valcoeff (1084), and the
// background colour of the current view, bgcolor (1056).
//
// The attributes live in the scene's object defaults (scene_state.ent_defaults);
// the background in the core colours. A change is one undo step of kind 14
// (the defaults) under the command's number; an unchanged value or a
// question not answered records nothing. bgcolor records no step. Each
// handler answers its question's result (3 when a value was taken).
#pragma once

int cmd_color();
int cmd_bgcolor();
// ltype, lwidth, grfcoeff and valcoeff, by the number of the command running.
int cmd_line_attr();

// Gives the six words their handlers (construct_set_handlers calls it).
void attr_words_set_handlers();
