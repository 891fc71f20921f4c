// The exchange layer's start: the export options' start values, the 3D
// writers in the export entries' seams, the export handler in its slot and
// the exp3d and exp2d commands among the furniture module's handlers, and the
// print commands.
// Called once from the program's entry, before the core starts.
#pragma once

void exchange_layer_init();
