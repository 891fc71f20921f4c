// The configuration commands: config (1022) saves the parameter blocks of
// configuration files into a ".cfg" file, rconfig (1041) loads one in place
// of the configuration in force (which stays when the file is refused). Each
// returns 3 when done, 0 when it failed, else the prompt's result.
#pragma once

int cmd_config();
int cmd_rconfig();

// Gives config and rconfig their handlers.
void config_commands_set_handlers();
