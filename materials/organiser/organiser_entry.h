// The material organiser's entries: the functions through which commands open
// the organiser and its companion dialogs. The organiser keeps its folders and
// materials as a virtual file library over tables of the program's database
// (CAnyStrLibVrt); the entries make sure the tables exist, open the library,
// run the dialog and hand its results back.
//
// Table and column names are fixed here, not taken from the language texts,
// so a language switch never splits the data. The tables are made on the
// program's own connection before the organiser's transaction begins: SQLite
// allows one writer, and a second connection inside that transaction would
// find the file busy.
#pragma once

#include <string>

class CAnyStrLibVrt;
struct EXT_WORK;
struct MAPSET;

// The organiser's tables: the material records, the library rows (Id, Path,
// Name), and the numeric and text parameters (Key0..Key3, ParCode, ParValue).
constexpr const char* MATORG_TABLE_RECORDS = "RivEdedaduzoRecords";
constexpr const char* MATORG_TABLE_LIBRARY = "RivEdedaduzo";
constexpr const char* MATORG_TABLE_NUM = "RivEdedaduzoNum";
constexpr const char* MATORG_TABLE_STR = "RivEdedaduzoStr";

constexpr const char* MATORG_MAPPERS_SETTING = "RivEdedaduzo.Mappers";
constexpr const char* MATORG_TEXTURES_SETTING = "RivEdedaduzo.Ts";

// The dialogs behind the entries, filled by the dialogs as they are built.
// Each gets the opened library and the entry's working values, and answers 1
// for OK. Empty: the dialog is not there yet and the entry answers 0 after its
// own part (tables, settings, messages).
struct MATORG_SEAMS {
  int (*organizer_dialog)(CAnyStrLibVrt* library, std::string* path, int mode, int mode2, const char* extension);
  int (*sets_dialog)(CAnyStrLibVrt* library, EXT_WORK* record, void* data, int value, void* object);
  int (*mappers_dialog)(CAnyStrLibVrt* library, MAPSET* sets, int count, std::string* path, std::string* previous);
  int (*textures_dialog)(CAnyStrLibVrt* library, MAPSET* set, int index, std::string* path, std::string* previous);
  // The scene file browser: the folder and the chosen path in and out.
  int (*browse_dialog)(std::string* folder, std::string* path);
};
extern MATORG_SEAMS matorg_seams;

// Unless cancelled, the browser's folder and chosen path come back; the
// browser's result flag (0 when it is not there).
int RunBrowseDialog(std::string* folder, std::string* path);
// The folder chooser (caption null: text 9001; the title is text 9002); 1 and
// the folder with a trailing '/' when the user confirmed, else 0 and out as it was.
int RunFolderDialog(std::string* out, const char* caption);
// 0 without a connection or when a table cannot be made, else 1 + the number
// of tables made. Verbose messages on: text 13953 field 1 when any were made.
int EnsureOrganizerTables();
// The organiser inside one transaction of the program's connection: OK (1)
// commits and hands back the dialog's path, anything else rolls back (0).
int RunMaterialOrganizer(std::string* path, int mode, int mode2, const char* extension);
// The sets dialog on a working copy of the record; OK copies it back and marks
// the document modified, else the record stays byte for byte. 1 when it ran.
int RunMaterialSets(EXT_WORK* record, void* data, int value, void* object);
// The mappers dialog on copies of the count sets; OK copies them back and
// stores the two paths. 1 then, else 0.
int RunMaterialMappers(std::string* path, int count, MAPSET* sets);
// The textures dialog on a copy of the set at one element (0..count - 1).
int RunMaterialTextures(std::string* path, MAPSET* set, int index);

// Fills the frame's organiser slot (menu 1319): until the organiser's dialog
// is there, the slot says so (5367) as an empty one did.
void matorg_install();
