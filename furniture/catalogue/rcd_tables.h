// Record files on database tables: the back end behind a record-file handle
// opened with a connection (RCD_CONNECTION). The table is a table of a
// database file, or a file of a folder of dBase tables, reached through the
// database library; columns read as dBase-style fields (C, N, F, L, D, R, B)
// and the visible rows (all, those a filter of the macro language selects,
// or those whose key is one of given numbers) are kept in the handle's index.
//
// Positions are 1-based as for file-backed handles: first, last and goto move
// to a visible row; next at the last row and previous at the first stay and
// answer 0; bof and eof are 1 before the first and after the last row, and
// both when no row is visible. Failures leave the record-file error codes.
#pragma once

#include <cstdint>

#include "core/records/rcd.h"

int RcdJetOpen(RCD* h, RCD_CONNECTION* c, const char* table, const char* filter);
int RcdJetOpenKeyed(RCD* h, RCD_CONNECTION* c, const char* table, const char* key_field, const double* keys, int n);
// Letters B, C, D, L, N and R only (others: error 17, nothing made); the new
// table is then open on the handle.
int RcdJetCreate(RCD* h, RCD_CONNECTION* c, const char* table, const RCD_FIELD* fields, int n);
int RcdJetClose(RCD* h);
int RcdJetFirst(RCD* h);
int RcdJetLast(RCD* h);
int RcdJetNext(RCD* h);
int RcdJetPrev(RCD* h);
int RcdJetIsBof(RCD* h);
int RcdJetIsEof(RCD* h);
int RcdJetSkip(RCD* h, std::int32_t n, std::int32_t record_number);
int RcdJetGoto(RCD* h, std::int32_t n);
std::int32_t RcdJetRecordCount(RCD* h);
std::int32_t RcdJetFieldCount(RCD* h);
int RcdJetFieldIndex(RCD* h, const char* name, std::int16_t* out);
int RcdJetGetValue(RCD* h, int i, void* out);
void* RcdJetGetValueAlloc(RCD* h, int i);
void* RcdJetGetValueByName(RCD* h, const char* name);
int RcdJetPutValue(RCD* h, int i, const void* value);
int RcdJetAppend(RCD* h);
int RcdJetUpdate(RCD* h);
int RcdJetDelete(RCD* h);
int RcdJetSetFilter(RCD* h, const char* filter);
int RcdJetFindFirst(RCD* h, const char* filter);
int RcdJetFindNext(RCD* h, const char* filter);
int RcdJetSkipFiltered(RCD* h, const char* filter, int back);

// Whether the database file at path (Windows-1251) has a table of exactly that name.
int MdbHasTable(const char* path, const char* table);
// kind 1: a database file; other kinds: a folder of dBase tables, whose file
// table + ".dbf" must exist. 1 when the table has the field (exact names).
int DbTableHasField(int kind, const char* path, const char* table, const char* field);

// Fills and empties the record files' back end (rcd_backend).
void rcd_tables_install();
void rcd_tables_uninstall();
