// `look` (1071) hands the scene to the outside material editor Tintor as a
// look file; `lookback` (1072) reads the editor's look file back into the
// bodies' material and texture attributes.
#pragma once

int cmd_look();
int cmd_lookback();
void look_commands_set_handlers();
