// Small routines that form no module of their own: transactions on a database
// connection, field reads that turn a null field into a default, the look-up of
// a field by name, a property-row description, a command-to-direction map, the
// journal command, and two builders of scene objects from points.
//
// The database routines reach the database library only through the objects
// it hands out (bound by the database entry table); the builders go through
// the object services of the kernel (core/app/seams.h) and build nothing while
// those are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"

// Begin sets *counter to 1 (when given) and closes rs (when given) first; the
// new nesting level, 0 after a failure. Commit and roll back answer 0 at once
// for a counter below 1, else lower it, close rs and answer 1 when the
// connection committed (rolled back), 0 when it failed.
int db_trans_begin(CADODataBase* db, int* counter, CADORecordset* rs);
int db_trans_commit(CADODataBase* db, int* counter, CADORecordset* rs);
int db_trans_rollback(CADODataBase* db, int* counter, CADORecordset* rs);

// The read's result; a field whose value is null gives 0 or the default. What
// a field holds is read as itself, whatever its bits.
int rs_get_double_or_zero(CADORecordset* rs, const char* name, double* out);
int rs_get_double_or(CADORecordset* rs, const char* name, double* out, double by_default);
int rs_get_int_or_zero(CADORecordset* rs, const char* name, std::int32_t* out);
int rs_get_int_or(CADORecordset* rs, const char* name, std::int32_t* out, std::int32_t by_default);
int rs_get_short_or(CADORecordset* rs, const char* name, std::int16_t* out, std::int16_t by_default);
// The index of the first field of that name (letter case ignored), or -1; its
// description into out when given.
int rs_field_index(CADORecordset* rs, const char* name, RsFieldInfo* out);
// 1 when the recordset has a field of that name.
int rs_find_field(CADORecordset* rs, const char* name, RsFieldInfo* out);
// The field's value as text (Windows-1251); empty when the field is missing or null.
std::string rs_field_text(CADORecordset* rs, const char* name);

// One row of a property list.
struct PROP_DESC {
  std::int32_t first;
  std::int16_t second;
  std::int32_t kind;
  std::int32_t caption_id;
  std::int32_t flag;
  std::int32_t reserved;
  std::int32_t hint_id;
  std::int16_t value_kind;
  std::int32_t list_id;
  std::int16_t value_option;
  void* data;
  std::int32_t final_value;
};
PROP_DESC* prop_desc_init(PROP_DESC* row, int kind, int caption_id, int flag, int reserved, int hint_id,
                          int value_kind, int list_id, int value_option, void* data, int final_value, int first,
                          int second);

// 27, 28, 29 give 0; 30..34 give 1..5; others -1.
int key_to_dir_code(int code);
// The command "journal": the options dialog at page 9; 3 when confirmed, else 0.
int cmd_journal();

// A polyline of lines between consecutive points that differ by more than the
// length tolerance, closed (flag 0x10) when the ends meet; null for fewer than
// two points, no line at all, or a failure (nothing is left behind). Points
// are three doubles each.
void* obj_polyline_from_points(const double* points, int count);
// The arc through three points into the kernel's arc record, laid in the XY
// plane (normal 0, 0, 1) with its start angle recomputed; 1, or 0.
int obj_arc_from_3_points(const double* p1, const double* p2, const double* p3, void* arc);

// Statements with their values bound to the '?' markers in order: a number
// (32-bit integer or double), a text (at most 255 characters; an empty text is
// null) or null. Made through the library's command factory on the connection;
// the command reports nothing itself. Null when the factory is missing or
// refuses, or a value cannot be bound.
struct DB_VALUE {
  enum Kind { kInt, kDouble, kText, kNull } kind;
  std::int32_t i = 0;
  double d = 0;
  const char* text = nullptr;
  DB_VALUE(std::int32_t v) : kind(kInt), i(v) {}
  DB_VALUE(double v) : kind(kDouble), d(v) {}
  DB_VALUE(const char* v) : kind(kText), text(v) {}
  DB_VALUE(std::nullptr_t) : kind(kNull) {}
};
plat::Owned<CADOCommand> db_command(CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values);
// Sets the value of a command's parameter made by db_command; 1, or 0.
int db_command_set(CADOCommand* command, int ordinal, const DB_VALUE& value);
// Runs a statement that returns no rows; 1, or 0.
int db_execute(CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values);
// Opens the rows of a statement in rs (closed first); 1, or 0.
int db_open_rows(CADORecordset* rs, CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values);
// A table's or column's name as the statement's identifier ("[name]", quoted
// by the database library); empty for a name no statement can hold (empty,
// holding ']', beginning with '@') or while the library is not bound.
std::string db_name(const std::string& name);
