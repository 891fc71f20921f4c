// The command fillet: rounds the corner of two straight segments with an Arc
// of the remembered radius and, with trimming on, shortens (or lengthens) the
// segments to the arc's ends, all in one undo step.
#pragma once

// The remembered radius and trim flag (1 trim), kept between runs.
struct FILLET_SETTINGS {
  double radius = 10;
  int trim = 1;
};
extern FILLET_SETTINGS fillet_settings;

// 3 when the arc was made, 0 after a refusal, else the code that ended a prompt.
int cmd_fillet();
void fillet_set_handlers();
