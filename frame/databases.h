// The two database connections of a run: the main database beside the program
// (product information kind 12) and the drafting data folder as a folder of
// dBase tables. Opened when work starts, closed at the end.
#pragma once

class CADODataBase;
class CADORecordset;

// The drafting data folder (Windows-1251, ending with '/'); empty until the
// workspace is opened. Set cuts a longer folder to fit.
const char* app_drafting_folder_value();
void app_drafting_folder_set(const char* folder);

// 1 when both connections are open; 0 after reporting why not (the database
// library reports a failed opening; a missing main database is reported by
// its file name; a drafting folder that does not open by its path).
int app_open_databases();
// Closes and destroys what is open. 1.
int app_close_databases();

// The open connections and their recordsets; null when not open.
CADODataBase* app_main_database();
CADODataBase* app_drafting_database();
