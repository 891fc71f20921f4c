// A copy that stands in a scene object's place while a property sheet
// rebuilds it, the object itself hidden and unchanged until the sheet ends.
#pragma once

struct ENT_HEADER;

// Hides the object (when it is in the scene) behind a drawn and selected
// copy of it, on the current layer when asked; the copy, or null.
ENT_HEADER* SheetStandInBegin(ENT_HEADER* object, bool current_layer);
// Takes the stand-in (whatever the sheet left in its slot) out of the scene
// and destroys it; null does nothing.
void SheetStandInEnd(ENT_HEADER* stand_in);
