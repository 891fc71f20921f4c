// The room's looks through the material organiser: the looks buttons of the
// room dialogs and the face-looks command of the room reach the organiser's
// mapper and texture entries through the room's seams.
#pragma once

// Fills room_seams.run_material_mappers and
// room_command_seams.run_material_textures; the uninstall empties them.
void room_looks_install();
void room_looks_uninstall();
