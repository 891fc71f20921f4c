// The clip box command `visbox` (1076): defines the box (the box question of
// the primitives), switches the clip on and off and shows or hides the box's
// edges; `done` applies the clip and draws the views again.
#pragma once

constexpr int CMD_VISBOX = 1076;

int cmd_visbox();
// Asks the box and sets its corners and planes: 3, or the prompt's result.
int clip_box_define();
void visbox_set_handler();
// The box's bounds as the views' scene extents while the clip is on (after
// the extents were recomputed from the scene, which the clip keeps to give
// back when it goes off).
void clip_box_extents_override();
