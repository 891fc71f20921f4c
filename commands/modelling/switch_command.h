// The command word switch (21): shows one of the program's on/off switches
// (core/settings/switches.h) by its keyword with its state and sets it on or
// off, in one undo step (21). An empty answer to the first question opens the
// options dialog (the command then answers 0); an empty answer to the second
// leaves the switch as it is. 3 after a change, else the request's result.
#pragma once

int cmd_switch();
void switch_command_set_handler();
