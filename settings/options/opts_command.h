// The "options" command word: asks for the node to show (empty: the last
// one used) and runs the options dialog over the whole tree.
#pragma once

int cmd_options();
