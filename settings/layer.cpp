#include "settings/layer.h"

#include "commands/statements.h"
#include "settings/dialogs/wait_boxes.h"

void settings_layer_init() { statement_neighbours.wait_run = &wait_process_run_args; }
