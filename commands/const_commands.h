// The constants table's commands: dbvarset (203) loads a set the user names
// from a table the user picks, without emptying the named values; dbconstset
// (204) empties them and loads set 0 of the default table.
#pragma once

int cmd_dbvarset();
int cmd_dbconstset();
void const_commands_set_handlers();
