// The block definitions of a step.

#include "scene/undo/undo_internal.h"

int undo_blocks_redo(UNDO_RECORD*) { return 1; }
void undo_blocks_undo(UNDO_RECORD*) {}
void undo_blocks_release(UNDO_RECORD*) {}
