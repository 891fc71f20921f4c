// Small services of the project file set that the furniture module writes
// beside a scene: paths in the module's root folder, CR LF lines on a binary
// stream, the whole scene as "CUSTOM.J7", a module report (".exd") run over
// the scene into a table, and the material library manager's release at the
// end of work. Paths are Windows-1251; results are 1 or 0.
#pragma once

#include <string>

struct BFS;

// The module's root folder with its separator: the module folder when one is
// set, else the current scene's folder; empty without either.
std::string ArtExportRootFolder();

constexpr int MODULE_PATH_SIZE = 260;  // a path of at most 259 characters and its NUL

// The module's root folder (with its separator) followed by the file name,
// into destination (MODULE_PATH_SIZE bytes). 0 with destination empty when
// there is no root folder or the path would exceed 259 characters.
int MakeModulePath(char* destination, const char* file_name);
// A module report file (".exd") of that name: the root folder's when it has
// one (a project's own), else the one the build puts in the program folder;
// into destination (MODULE_PATH_SIZE bytes). 0 with destination empty when
// neither is there.
int ModuleReportPath(char* destination, const char* report_name);
// The text without its terminator, then bytes 13, 10; 0 when a write fails.
int WriteLineCRLF(const char* text, BFS* stream);
// Saves every object (all 1) or the selection as "CUSTOM.J7" of the root
// folder, in the user frame when the save command is set to it; the path goes
// out (MODULE_PATH_SIZE bytes). A failed save leaves no file behind.
int WriteCustomScene(char* path, int all_objects);
// Runs the module report file of that name (ModuleReportPath) over every
// object (all 1) or the selection into the table at output. 0 without a
// message when the report file is missing; the report run's messages
// otherwise (report_run_table_file).
int RunModuleReport(const char* output, const char* report_name, int all_objects);
// Clears the material library manager's libraries and deletes it (the end of
// work). Nothing happens when there is no manager.
void ReleaseMatLibManager();

// Fills the core's line writer. (The production export's report and scene
// steps are wired by the file set's own part.)
void project_files_install();
