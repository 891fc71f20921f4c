// The core's service commands of the command loop: quit ends the loop,
// setname names the variable that receives the next command's result.
#pragma once

// Fills the frame's seam that sets the core's command handlers when work starts.
void commands_layer_init();
// Gives the service commands (and the macro layer's) their handlers.
void commands_set_handlers();

int cmd_quit();
int cmd_setname();
