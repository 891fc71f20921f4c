#include "commands/modelling/sweep_extrude.h"

#include "commands/modelling/sweep_common.h"
#include "frame/commands/cmdreg.h"

namespace {

constexpr int kExtrusion = 1004, kRevolve = 1005;

}  // namespace

int cmd_extrusion() {
  SweepGuard guard(kExtrusion);
  return 0;
}

int cmd_revolve() {
  SweepGuard guard(kRevolve);
  return 0;
}

void sweep_extrude_set_handlers() {
  cmd_set_handler(kExtrusion, &cmd_extrusion);
  cmd_set_handler(kRevolve, &cmd_revolve);
}
