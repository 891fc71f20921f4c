// The user-interface layer's part of the program's start.
#pragma once

// Without widgets (headless) the command window is a model of its own from
// the start: messages and prompts go through it and the command-line reader
// takes the answers. With widgets the frame's command window does it when made.
// The Scene window's procedures are installed in either case.
void ui_layer_init();
