// Section files: small scene files named by the catalogue (drawn sections of
// profiles, bands and panels), found below a folder with each name component
// exact, else without regard to letter case. Nothing here reports; failures
// answer 0 or null and keep nothing of the file.
#pragma once

#include <string>

struct CONTOUR;
struct ENT_HEADER;

// Section files: scene files named by the catalogue, found below the current
// scene's folder, else below the module's profile folder (each name component
// exact, else without regard to case).
// The file's curves as one contour moved to its first point, its first side
// along +x; 1 with a new allocation in out.
int section_contour_from_file(const char* name, CONTOUR* out);
// The same in the plane of its own frame, turned a quarter round.
int section_contour_placed(const char* name, CONTOUR* out);
// A drawn profile section in a scene file below the folder: its curves' outline
// with the height along x and the width along y, the drawing's lowest corner
// at the origin (a flat drawing stands with its x across and its y up; one
// drawn upright with its y across and its z up); width and height its
// extents. 1 with a new allocation in out.
int section_drawing_contour(const std::string& folder, const char* name, CONTOUR* out, double* width,
                            double* height);
// A contour file below the folder (the module's data folder): its curves as
// one contour as drawn. 1 with a new allocation in out.
int section_contour_in_folder(const std::string& folder, const char* name, CONTOUR* out);
// All the file's objects in one new group (not in the scene); null when it
// cannot be read.
ENT_HEADER* section_group_from_file(const char* name);
// The file's one object; null (and nothing kept) for more or none.
ENT_HEADER* section_object_from_file(const char* name);
// Moves the contour to its first point and turns its first side onto +x.
void contour_normalise(CONTOUR* contour);
// The folder section files are looked for in (the current scene's; the
// working folder without one).
std::string section_folder();

// The points turned about the origin (radians); x negated.
void contour_turn(CONTOUR* c, double angle);
void contour_mirror_x(CONTOUR* c);
