// The setvar statement in the command registry, with the record dialog it
// shows through the macro language's seam.
#pragma once

// Fills the seam and gives command 166 its handler (when work starts).
void setvar_set_handlers();
