// The editing commands of lines, arcs and paths: their handlers set on their
// command words at start-up.
#pragma once

void edit_commands_set_handlers();
