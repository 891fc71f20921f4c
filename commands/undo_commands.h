// The undo journal's commands and start-up: undo (27) takes back steps and
// switches, clears and limits the journal, redo (28) repeats undone steps,
// and the core's change kinds are registered with the journal. Each command
// returns 3 when it did its work, 0 when a step failed, and otherwise the
// result of the prompt that ended it.
#pragma once

int cmd_undo();
int cmd_redo();
// The limit question (keyword bufsize of undo).
int undo_limit_dialogue();
// Registers the journal's change kinds through the interface registration.
void undo_kinds_register();

// Gives undo and redo their handlers.
void undo_commands_set_handlers();
// Fills the seams through which the frame and the journal reach this layer.
void undo_commands_layer_init();
