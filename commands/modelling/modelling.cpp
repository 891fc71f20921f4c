/*
 * Connects the command words of the modelling modules to their code through a single call. Each
 * module registers its own words in its own routine, so the command numbers stay beside the
 * functions that serve them and this code knows only the names of those routines. It keeps no
 * state and checks no results.
 */
#include "commands/modelling/modelling.h"

#include "commands/modelling/blend_command.h"
#include "commands/modelling/block_commands.h"
#include "commands/modelling/contour_commands.h"
#include "commands/modelling/curve_body_commands.h"
#include "commands/modelling/ellipsoid_band.h"
#include "commands/modelling/esurf_command.h"
#include "commands/modelling/face_commands.h"
#include "commands/modelling/light_commands.h"
#include "commands/modelling/look_commands.h"
#include "commands/modelling/mass_commands.h"
#include "commands/modelling/measure_commands.h"
#include "commands/modelling/object_service_commands.h"
#include "commands/modelling/objinfo_commands.h"
#include "commands/modelling/plane_cut.h"
#include "commands/modelling/prim_commands.h"
#include "commands/modelling/prim_edit.h"
#include "commands/modelling/rect_polygon.h"
#include "commands/modelling/ruled_command.h"
#include "commands/modelling/skin_command.h"
#include "commands/modelling/spline_mesh_commands.h"
#include "commands/modelling/sweep_extrude.h"
#include "commands/modelling/sweep_pipe.h"
#include "commands/modelling/swung_command.h"
#include "commands/modelling/switch_command.h"
#include "commands/modelling/visibility_commands.h"

// A module added to this group needs both its include above and a call here; with the include
// alone the code still compiles, but this routine leaves the module's words without a handler. The
// calls pass nothing to one another.
void modelling_set_handlers() {
  mass_commands_set_handlers();
  look_commands_set_handlers();
  measure_commands_set_handlers();
  contour_commands_set_handlers();
  visibility_commands_set_handlers();
  block_commands_set_handlers();
  object_service_commands_set_handlers();
  objinfo_commands_set_handlers();
  prim_commands_set_handlers();
  prim_edit_set_handler();
  ellipsoid_band_set_handlers();
  face_commands_set_handlers();
  light_commands_set_handlers();
  esurf_commands_set_handlers();
  plane_cut_set_handlers();
  curve_body_commands_set_handlers();
  blend_command_set_handlers();
  rect_polygon_set_handlers();
  ruled_command_set_handler();
  skin_command_set_handler();
  spline_mesh_commands_set_handlers();
  sweep_extrude_set_handlers();
  sweep_pipe_set_handlers();
  switch_command_set_handler();
  swung_command_set_handler();
}
