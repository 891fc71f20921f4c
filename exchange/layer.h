// The exchange layer's start: the export options' start values, the 3D
// writers in the export entries' seams and the export handler in its slot.
// Called once from the program's entry, before the core starts.
#pragma once

void exchange_layer_init();
