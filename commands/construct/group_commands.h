// The commands group, add, extract and explode: composites made from the
// selection, filled, emptied and taken apart, each in one undo step.
#pragma once

int cmd_group();
int cmd_add();
int cmd_extract();
int cmd_explode();

void group_commands_set_handlers();
