// The macro layer's start: fills the seams through which the frame and the
// core reach the interpreter, the command loop and the line reader. Called
// once from the program's entry, before the core starts.
#pragma once

void mac_layer_init();
// The core commands the macro layer serves (cancel), set in the registry once
// its command index exists.
void mac_set_core_handlers();
