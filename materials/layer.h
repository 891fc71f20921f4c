// The materials layer's start: the material manager's slots in the seams that
// lower layers call. Called once from the program's entry, before the core starts.
#pragma once

void materials_layer_init();
