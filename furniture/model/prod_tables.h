// The production tables of the scene's furniture, dBase tables in DOS text:
// "BOutTbl" (a row per furniture object), "LOutTbl" (a row per long element
// with its end cuts), "BendTbl" (a row per banded side or angle) and "STDET"
// (a row per furniture unit). Each is created new (STDET may be extended),
// filled by one walk over the scene's objects or the selection, and closed.
// Missing attributes give their defaults; a table that cannot be created or
// finished gives 0 after the record file's message (nothing is left of it).
#pragma once

struct ENT_HEADER;
struct RCD;

int WriteUnitOutTable(const char* path, int whole_scene);
int WriteLongOutTable(const char* path, int whole_scene);
int WriteBandTable(const char* path, int whole_scene);
// "STDET.dbf" in the current scene file's folder: mode 0 a new table of 25
// fields; otherwise rows appended to the one there, or a new table of 21.
int WriteStdDetailTable(int mode);
// The same into the path (the current scene's folder's table above).
int WriteStdDetailTableAt(const char* path, int mode);

// The row collectors (walk visits; depth 1 at the top): 1 go on, 3 go on
// without the object's members (a long element in "BOutTbl"), 0 a write
// failed.
int CollectUnitOutRow(ENT_HEADER* object, int depth, RCD* table, int whole_scene);
int CollectLongOutRow(ENT_HEADER* object, RCD* table);
int CollectBandRows(ENT_HEADER* object, RCD* table);
int CollectStdDetailRow(ENT_HEADER* object, int depth, RCD* table);
