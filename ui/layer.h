// The user-interface layer's part of the program's start.
#pragma once

// Without widgets (headless) the command window is a model of its own from
// the start: messages and prompts go through it and the command-line reader
// takes the answers. With widgets the frame's command window does it when made.
// The Scene window's procedures are installed in either case.
void ui_layer_init();
// What the command-line reader asks of the frame and the input layer: the
// status bar's duration and cells, the panels' refresh, the click latch and
// the pressed panel button (part of ui_layer_init).
void ui_cmdline_neighbours_install();
