// One small routine per database library call, between the adb built-ins (and
// the table built-ins that read recordsets into arrays) and the bound entry
// table of the database library. They take the library's objects themselves;
// turning a macro's number into an object is the handle table's business.
// Texts in and out are the program's code page. The library must be bound.
#pragma once

#include <string>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix_flat.h"
#include "platform/types/variant.h"

// An empty or missing text asks the library's chooser for one (none chosen: null).
CADODataBase* adb_connect(const char* connection);
// 1 when the library answered any nonzero code.
int adb_disconnect(CADODataBase* db);
// The rows of a query, or null.
CADORecordset* adb_execute(CADODataBase* db, const char* sql);
int adb_rs_close(CADORecordset* rs);
// Counts, never negative; a non-empty recordset is left on its first record.
int adb_rs_col_count(CADORecordset* rs);
int adb_rs_row_count(CADORecordset* rs);
// A field by name (when given) or by 0-based position: its type as one letter
// ("?" for any other type and any failure), its defined size (0 on failure).
const char* adb_rs_type_letter(CADORecordset* rs, int position, const char* name);
const char* adb_type_letter(int type);
int adb_rs_field_size(CADORecordset* rs, int position, const char* name);
// The field's value through the flat interface; the type code, or the
// library's negative code (an unknown name is answered at once).
int adb_rs_get_ifield(CADORecordset* rs, int position, const char* name, plat::Variant* out);
// The field's value through the recordset object; the type code, 0 when the
// field is unknown.
int adb_rs_get_variant(CADORecordset* rs, int position, const char* name, plat::Variant* out);
// The value by position without a Variant (VRS_ReadAt); the type code, or 0
// when the library has no such call or the read failed (unreported: the
// Variant's path reads it again and reports).
int adb_rs_read_at(CADORecordset* rs, int position, VRS_READ* out);
// The library's codes (1, or negative).
int adb_rs_first(CADORecordset* rs);
int adb_rs_last(CADORecordset* rs);
// A move with the recordset's error reports off: 1 moved, 0 not.
int adb_rs_next_quiet(CADORecordset* rs);
int adb_rs_prev_quiet(CADORecordset* rs);
// To record n (from 1): 1 there; VRS_NO_ROW or VRS_BAD_RS on a scrolling
// cursor, 0 on a forward-only one that ended first.
int adb_rs_goto(CADORecordset* rs, int n);
// Runs a statement; 1 when the library took it, 0 not.
int adb_modify(CADODataBase* db, const char* sql);
int adb_rs_delete(CADORecordset* rs);
int adb_rs_update(CADORecordset* rs);
// code 361 begin, 362 commit, 363 roll back; 1 done, 0 not.
int adb_transaction(CADODataBase* db, int code);
int adb_rs_is_bof(CADORecordset* rs);
int adb_rs_is_eof(CADORecordset* rs);
// The 0-based position of a named field, or VRS_BAD_RS / VRS_BAD_FIELD.
int adb_rs_field_num(CADORecordset* rs, const char* name);
// The name of a field into out (256 bytes, cut at 255); 1, or 0 with out untouched.
int adb_rs_field_name(CADORecordset* rs, int position, char* out);
// Stores a text (with is_text) or a number into the field of the row being
// edited: by name when position is negative, else by position; the library's code.
int adb_rs_put_value(CADORecordset* rs, int position, const char* name, int is_text, double number,
                     const char* text);
// 1 when the connection's "DBMS Name" says Interbase or Firebird.
int adb_is_interbase(CADODataBase* db);

// A library text (UTF-16) in the program's code page.
std::string adb_text_of(const plat::Variant& v);
