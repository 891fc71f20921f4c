// The 3D export handler installed in the export slot: the format code picks
// the entry that opens the file and drives the format's writers.
#pragma once

struct ENT_LIST;

// Format codes.
enum : int { EXP3D_DXF = 3, EXP3D_VRML = 4, EXP3D_TEXT_STORAGE = 5, EXP3D_STL = 302, EXP3D_POLYGON_DUMP = 304 };

// 1 when the file was written, 0 otherwise (an unknown code touches no file).
// The text storage file takes the given list (the scene's objects when null);
// the others take the scene or the selection by their all-objects options.
int exp3d_dispatch(int code, const char* path, ENT_LIST* objects);

// Puts the writers into the entries' seams and the handler into the slot.
void exp3d_install();
