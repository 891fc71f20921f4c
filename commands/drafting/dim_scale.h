// The command word scalecoeff (1077): dimensions, or groups holding them,
// picked and given a new scale, absolute or as a factor on the present one.
// The scale shown is the reciprocal of a dimension's stored coefficient (its
// length factor: 0.01 shows as 100).
#pragma once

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

void dim_scale_set_handlers();
