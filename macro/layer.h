// The macro layer's start: fills the seams through which the frame and the
// core reach the interpreter, the command loop and the line reader.
#pragma once

// Called once from the program's entry, before the core starts; the core's
// start-up then sets the interpreter up (mac_setup) and its shutdown releases it.
void mac_layer_init();
// The core commands the macro layer serves (cancel), set in the registry once
// its command index exists.
void mac_set_core_handlers();

// Sets the interpreter up over the core's record (which must exist): the
// host types of the core, the standard terminator test and error hook, the
// built-in table from the registry, and the core's seams into the
// interpreter (evaluation, assignment, raised errors, the prompt). And its
// release: the seams emptied, the record files closed, the built-in table
// freed (the stores stay the core's).
void mac_setup();
void mac_release();
