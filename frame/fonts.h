// The command window's and the status bar's fonts: made with the frame,
// applied again when the settings change, freed at the end.
#pragma once

// Reads the command window's font settings, makes its font and background,
// and prepares the status font.
void frame_create_fonts();
// Keeps the size step within 2..10 and makes both fonts anew; the caller lays
// the frame out for them.
void frame_apply_fonts();
// Frees the dialog kit's and the named resources' objects, then both fonts.
void app_free_fonts();
