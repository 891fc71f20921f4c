// Joins the drawing of objects to the rest of the program.
#pragma once

// With the scene model's start-up: the light set, and the draw row's cells
// for the method table's build. 1 done.
int draw_start();
// At shutdown: the render list, the play's lists and the light set.
void draw_stop();
// Once the model's own seams are in: the model's drawing calls, the views'
// table of the object operations, the views' scene drawing and list
// rebuild, the back end's light list and the scene reader's lamp markers;
// the drawing's break poll, edge-pass setting and cache reset, the screen's
// suppression flag and the list drawings' transform.
void draw_fill_seams();
