// The room's looks through the material organiser: the looks buttons of the
// room dialogs and the face-looks command of the room reach the organiser's
// mapper and texture entries through the room's seams, and so does the
// furniture database menu's mapping option.
#pragma once

// Fills room_seams.run_material_mappers, room_command_seams.run_material_textures
// and the database menu's furn_elem_seams.param_sets.material_mappers (over
// the module's mapping settings); the uninstall empties them.
void room_looks_install();
void room_looks_uninstall();
