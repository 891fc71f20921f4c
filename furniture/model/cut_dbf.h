// The cutting table "J7Ras.dbf": one dBase record of 42 fields per sheet and
// long detail of the scene (sizes, material, bands with their texts, grooves,
// fixing flag, group and block marks, the order number), written through the
// record files in code page 866 with its language byte.
#pragma once

struct ENT_HEADER;
struct RCD;

// Creates the table and writes the records after renumbering the units. 1,
// or 0 when the table cannot be created (its message and 13001 with the
// path) or written (the partial table is removed).
int WriteCuttingDbf(const char* path);
// Fills and appends the record of one visited object at its depth; 1 when a
// record was appended, 0 when the object gives none, -1 on a write error.
int CollectCuttingDbfRecord(ENT_HEADER* object, int depth, RCD* table);
