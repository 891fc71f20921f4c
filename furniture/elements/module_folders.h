// The module's folders, where the files it opens at run time are found: the
// data folder (the program folder, which the build fills), the profile folder
// of the setting texts (text 1, relative to the data folder) and the folder
// of the module's own prototype library. Paths are UTF-8 with their trailing
// separator.
#pragma once

#include <string>

// The data folder: catalogue tables, report definitions, models.
std::string ModuleDataFolder();
// The profile folder: text 1 of the setting texts when it names one, else
// "Data/Profiles/" of the data folder.
std::string ModuleProfileFolder();
// The folder of the module's prototype library "Vevor.ptl" and its macros.
std::string ModuleProtoFolder();
// The folder that holds a drawn section file (a stored name, Windows-1251):
// the current scene's first (a project's own drawing), then the profile
// folder. "" when neither has it.
std::string FindProfileSectionFolder(const char* name);

// Fills furn_elem_seams.folders, the data folder's model and contour files
// (furn_elem_seams.files: a model file's one object or a group of its
// objects; a contour file's curves as drawn), and the material records'
// section files from the catalogue items' text "S3" while no one else gives
// them.
void module_folders_install();
