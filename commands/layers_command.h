// The command word layers (1075): the scene's layer table from the command
// line. Lists, creates, makes current, switches off and on, locks, deletes
// layers and changes a layer's colour, line type, line-type scale and line
// width, each change saved in undo step 1075 (the layer kinds 12 and 13 of
// scene/layers, the defaults' kind 14).
//
// Results: 3 done, 2 nothing done or refused, 0 failed, or the prompt's own
// ending code. A refused action (an unknown name, the current layer switched
// off, locked or deleted, layer 0 or a layer in use deleted) shows its
// message with the layer's name and answers 2; the scene is not marked
// changed by it. Main thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t CMD_LAYERS = 1075;
// Room of a listing line, its terminator not counted.
constexpr int LAYERS_LIST_LINE_MAX = 179;

// What the command asks of parts above it. Empty: the Enter answer shows
// message 5367 and the command answers 2.
struct LAYERS_SEAMS {
  // The layers dialog (its in-use flags refreshed first): 1 when it changed
  // the table, 0 when not, -1 when it could not run.
  int (*layers_dialog)();
};
extern LAYERS_SEAMS layers_seams;

int cmd_layers();

// Asks a layer by name (prompt text_id), the layer *layer offered quoted.
// allow_all offers the keyword all (17003). 3 with the layer's index in
// *layer (-1 when no layer has that name) and the name in name (32 bytes);
// 6 when all was chosen; an empty answer picks an object and takes its
// layer (3, or the pick's result). Other results as the request gives them.
int layer_prompt(int text_id, int* layer, char* name, int allow_all);

// Gives command 1075 its handler.
void layers_command_set_handlers();
