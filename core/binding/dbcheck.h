// Whether a database, a folder of dBase tables or a record file has a table
// and columns, through the database library's catalogue factory (Dabrix) or
// the record file. Results: 0 no table (also: no catalogue factory bound, no
// file); 1 the table is there (the column absent or not asked); k + 2 for a
// column found at position k or a field missing at position i, as each says.
// Nothing reports. Main thread only.
#pragma once

class CADODataBase;
class CADORecordset;
class CADOXCatalog;

// Mode 1: path is a database file; 0: a folder of dBase tables. Names are
// compared without regard to case.
int db_find_table_column(int mode, const char* path, const char* table, const char* column);
// The product's main database (product information kind 12 with the flag
// set, else 13) in the program folder.
int db_table_check(int flag, const char* table, const char* column);
// On an open catalogue, names compared case-sensitively.
int db_catalog_find_table_column(CADOXCatalog* catalog, const char* table, const char* column);
// 0 no table; 1 every column there; i + 2 for the first missing column i
// (names compared without regard to case).
int db_check_columns(CADOXCatalog* catalog, const char* table, const char* const* columns, int count);
// A catalogue opened on the connection (the file, when given, must exist);
// 1 with it in *out (Destroy(1) it), 0 with *out null.
int db_catalog_open(const char* connection, const char* file, CADOXCatalog** out);
// The record file's fields: 0 file missing, -1 it cannot be opened, 1 all
// there, i + 2 for the first missing name i.
int rcd_check_fields(const char* path, int count, const char* const* names);
// 0 file missing, -1 cannot be opened, i + 2 when it is field i, 1 absent.
int rcd_field_position(const char* path, const char* name);
// Closes each object that is open, destroys it and clears its pointer
// (either may be null or point at null).
void db_objects_release(CADORecordset** recordset, CADODataBase** database);
