#include "commands/modelling/sweep_pipe.h"

#include "frame/commands/cmdreg.h"

int cmd_screw() { return 0; }
int cmd_pipe() { return 0; }
int pipe_move_objects(const MAT4*, int, ENT_LIST*) { return 0; }
int pipe_check_open_section(const D_POINT*, ENT_HEADER*, const D_POINT*, ENT_HEADER*, std::int16_t ends[2]) {
  ends[0] = ends[1] = 0;
  return -1;
}
int pipe_ray_crossing(const D_POINT*, const D_POINT*, const D_POINT*) { return 0; }
int pipe_face_ends_cb(ENT_HEADER*, OMOD_WALK*) { return 0; }

void sweep_pipe_set_handlers() {
  cmd_set_handler(1006, &cmd_screw);
  cmd_set_handler(1007, &cmd_pipe);
}
