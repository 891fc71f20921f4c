// The settings layer's start: fills the seams through which the layers below
// reach its boxes. Called once from the program's entry, before the core starts.
#pragma once

void settings_layer_init();
