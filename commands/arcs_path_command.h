// The command arcs_path: replaces a closed path picked by the user with its
// approximation by arcs (a two-arc full circle becomes one Circle); options
// set the two remembered tolerances first.
#pragma once

// The command's handler (the request's result: 3 replaced, 0 failed).
int cmd_arcs_path();
void arcs_path_set_handlers();
