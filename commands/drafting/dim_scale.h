// The command word scalecoeff (1077): dimensions, or groups holding them,
// picked and given a new scale, absolute or as a factor on the present one.
// The scale shown is the reciprocal of a dimension's stored coefficient (its
// length factor: 0.01 shows as 100).
#pragma once

#include <string>

struct ENT_HEADER;

struct DIM_SCALE_STATE {
  // The value prompt's mode, kept between runs: 1 absolute, 0 a factor.
  int absolute = 1;
};
extern DIM_SCALE_STATE dim_scale_state;

int cmd_scalecoeff();
// The common shown scale of the dimensions inside the object (null: inside
// every selected object): -1 when they differ, 0 when there is none.
double dim_common_scale(ENT_HEADER* object);
// The value prompt (absolute or factor by the mode; the common scale as the
// default in absolute mode when it is above 0). A value whose magnitude is
// below 1e-6 is refused and asked again. 3 with *value: absolute, the
// common scale times the factor, or minus the factor when there is no
// common scale.
int dim_scale_prompt(double* value, double common);
// The selection's root finder: the object's top-level owner when it holds a
// dimension; else null.
ENT_HEADER* dim_scale_filter(ENT_HEADER* object);
// What the pointer shows over a candidate: the object's description, then
// on a line of its own the common scale of the dimensions of its top-level
// object (at most 3 decimals), or the word for none when there is no common
// one. Empty for an object the filter refuses.
std::string dim_scale_hover_text(ENT_HEADER* candidate);
// The selection's candidate filter while scalecoeff picks: refuses what
// dim_scale_filter refuses and shows the hover text beside the pointer
// (half the pick box and 3 pixels right and below). candidates: the
// hover's list of one object.
int dim_scale_hover(int x, int y, void* candidates, int flag);

void dim_scale_set_handlers();
