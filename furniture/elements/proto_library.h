// Prototype libraries: the files of a library (the library file ".ptl" with
// its title, and the record files ".ptt" prototypes, ".ptp" parameters,
// ".pts" list values beside it), the process-wide current library and the
// history of libraries current before, the validity check, the lookup of a
// library by its file name, the previews of library files, and the title,
// size and picture of a library kept as a database (".mdb").
//
// Paths are Windows-1251 in buffers of PROTO_PATH_SIZE. Results are 1 or 0
// unless a line says otherwise; the operations that report say so, with the
// message ids of the library texts.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

constexpr int PROTO_PATH_SIZE = 260;   // a path of at most 259 characters
constexpr int PROTO_TITLE_SIZE = 256;  // a title of at most 255 characters

// The parts of a library that ProtoLibPartPath builds.
enum : int { PROTO_PART_TITLE = 0, PROTO_PART_PTT = 1, PROTO_PART_PTP = 2, PROTO_PART_PTS = 3, PROTO_PART_FOLDER = 4 };

// Makes path (empty: none) the current library. An old current path that
// differs from it goes to the head of the history unless the history holds
// it already; both compared without regard to letter case, Cyrillic too.
void SetProtoLibPath(const char* path);
// The current library's path ("" when none).
const char* CurProtoLibPath();
// Releases the history (the end of work).
void ClearProtoLibHistory();
// The history, newest first.
std::vector<std::string> ProtoLibHistory();

// Part 1, 2, 3: the library path with the table's extension (always 1).
// Part 0: the library's title (its first token, which may be empty). Part 4:
// the library's folder with its separator, when the file has a title and a
// second token that is a text that is not empty. 0 when the library file
// cannot be opened or a token fails.
int ProtoLibPartPath(char* destination, const char* library, int part);
int CurProtoLibPartPath(int part, char* destination);
// 1 when the library file has its two tokens and the three tables exist.
// With report 1 a failure is shown: 13382 (the library file) or 13383 (the
// first missing table); with 0 nothing is shown.
int CheckProtoLibraryFiles(const char* path, int report);
// The same check, quietly: 0 valid (title filled), 1 not a library file, 2,
// 3, 4 the ".ptt", ".ptp", ".pts" table missing.
int ProtoLibInfo(const char* path, char* title);
// The first history entry with that file name (no regard to letter case)
// whose file still exists; entries whose file has gone are passed over.
// With check 1 it must pass the reported check, else the search ends with 0.
// 1 with its path.
int FindProtoLibraryInHistory(const char* file_name, char* destination, int check);
// A library by its file name (".ptl" added when it has none): the current
// library, else the history, else the module's own library folder
// (ModuleProtoFolder), else (ask 1) the name itself and then the
// file prompt 16298 unless a macro feeds the command line. 12727 with the
// name when nothing is found; a prompt left with another answer than 3 or 2
// gives 0 without a message.
int LocateProtoLibrary(const char* name, char* destination, int ask);
// The library history dialog (furn_elem_seams.protos; empty: the file
// dialog at once); its browse button opens the file dialog (title 13381).
// 1 with the path chosen.
int ChooseProtoLibFromHistory(char* destination);

// The preview of a library file for the file dialogs: its title, its count of
// prototypes (13983 field 0) and the first prototype's picture, or 13983
// field 1 with the letter of what is wrong (L, T, P, S).
int ProtoLibPreview(plat::WindowHandle picture, plat::WindowHandle title, plat::WindowHandle info, const char* path);
int ProtoLibDrawPicture(const char* path, plat::Surface2D* surface, const plat::UiRect* rect);
// The letter the preview shows for a library ('\0' when it is valid), and
// for a valid one its prototype count and first picture file (a full path,
// "" when it has none).
char ProtoLibPreviewState(const char* path, int* count, std::string* picture);

// A database library: the title (ArrayStr row ParCode 1). 0 read; 1 no
// file; 2 the connection fails; 3 the query fails; 4 no record; 5 the record
// cannot be reached.
int LoadProtoArrayStr(const char* path, char* title);
// Its title, prototype count (13996 field 1) and first picture (PTT by Sort).
int LoadProtoPictures(plat::WindowHandle picture, plat::WindowHandle title, plat::WindowHandle info,
                      const char* path);
int ProtoDbDrawPicture(const char* path, plat::Surface2D* surface, const plat::UiRect* rect);
// The count and first picture (full path) of a database library; 1 when it has a prototype.
int ProtoDbFirstPicture(const char* path, int* count, std::string* picture);
void ClearProtoDbHistory();

// Fills the macro built-ins' library folder, the model's library lookup, the
// history dialog and the previews of library files.
void proto_library_install();
// The checks and registration of library paths at the catalogue's start, and
// the current library and history the openings' prototype texts name.
void proto_library_paths_install();
void proto_library_paths_uninstall();
