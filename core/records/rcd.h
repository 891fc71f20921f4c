// The record file: the program's reader and writer of dBase III tables. A
// handle opens a table, indexes its visible records in memory, moves over them,
// reads and writes field values by number or name, appends, deletes by mark,
// finds records with a condition of the macro language and narrows them with a
// filter. A handle can instead be bound to a table of a database connection;
// then each operation goes to the record-file back end (rcd_backend).
//
// Results are 1/0; every failure leaves a code 1..18 in the handle, which
// rcd_put_message shows (texts 13361..13378). Text values are Windows-1251.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/records/dbf/dbf.h"

class CADODataBase;
class CADORecordset;

// The field description callers give to rcd_create and get from rcd_field_info.
struct RCD_FIELD {
  char name[11];
  char type;  // 'C', 'N', 'L'; any letter on open
  std::uint8_t width;
  std::uint8_t decimals;
  std::uint8_t spare[16];
};

struct RCD_INDEX_ENTRY {
  std::int32_t record;    // in the file, 1-based
  std::int32_t position;  // byte position of the record
};

enum : std::int16_t {
  RCD_ERR_OPEN = 1, RCD_ERR_INVALID, RCD_ERR_ENCRYPTED, RCD_ERR_MEMORY, RCD_ERR_NO_RECORD, RCD_ERR_INDEX,
  RCD_ERR_READ, RCD_ERR_POSITION, RCD_ERR_FIELD, RCD_ERR_EMPTY_NUMBER, RCD_ERR_NOT_NUMBER, RCD_ERR_TYPE,
  RCD_ERR_NAME, RCD_ERR_CLOSE, RCD_ERR_ASSIGN, RCD_ERR_CONDITION, RCD_ERR_FIELDS, RCD_ERR_WRITE,
};

struct RCD {
  BFS stream;
  BARR index;  // RCD_INDEX_ENTRY
  std::int16_t field_count;
  DBF_FIELD* fields;  // owned
  std::uint16_t record_length;
  std::uint8_t* record;  // owned; the current record
  std::int32_t data_start;
  std::int32_t file_count;
  std::int32_t visible;
  std::int32_t position;  // 1-based; 0 before the first, visible + 1 after the last
  std::int32_t current;   // record number of the current record, 0 when none
  char* filter;           // owned
  std::uint8_t new_record;
  std::uint8_t not_found;
  std::int16_t error;
  std::uint8_t cp1251;    // text fields in Windows-1251 (language byte 0xC9)
  CADODataBase* connection;  // the back end's, when table-backed
  CADORecordset* recordset;
  std::int32_t backend_rows;
  std::int32_t backend_fields;
  std::int32_t backend_navigation;
  std::int32_t index_navigation;
};

// The connection a table-backed handle opens its table through: a database
// file or a folder of dBase tables (Windows-1251), and whether the table
// argument is a whole SELECT statement (1) rather than a table name (0).
struct RCD_CONNECTION {
  const char* path;
  int statement;
};

int rcd_open(RCD* h, RCD_CONNECTION* connection, const char* name, const char* filter, int read_only);
int rcd_open_keyed(RCD* h, RCD_CONNECTION* connection, const char* name, const char* key_field, const double* keys,
                   int key_count, int read_only);
int rcd_create(RCD* h, RCD_CONNECTION* connection, const char* name, const RCD_FIELD* fields, int field_count);
int rcd_close(RCD* h);
int rcd_goto(RCD* h, std::int32_t n);
int rcd_first(RCD* h);
int rcd_last(RCD* h);
int rcd_skip(RCD* h, std::int32_t delta, std::int32_t record_number);
int rcd_skip_fwd(RCD* h);
int rcd_skip_back(RCD* h);
int rcd_bof(RCD* h);
int rcd_eof(RCD* h);
std::int32_t rcd_recno(RCD* h);
std::int32_t rcd_count(RCD* h);
std::int32_t rcd_field_count(RCD* h);
int rcd_field_info(RCD* h, int n, RCD_FIELD* out);
int rcd_field_index(RCD* h, const char* name, std::int16_t* out);
// A text into out (size 0: no limit; out holds width + 1) or a double into out.
int rcd_get(RCD* h, int n, void* out, int size);
int rcd_get_text(RCD* h, int n, char* out);
int rcd_get_text_by_name(RCD* h, const char* name, char* out);
// A VMalloc block with the value (text: width + 1 bytes; number, logical: a double); null on failure.
void* rcd_get_alloc(RCD* h, int n);
void* rcd_get_alloc_by_name(RCD* h, const char* name);
// value: a text, or a pointer to a double; null writes blanks.
int rcd_put(RCD* h, int n, const void* value);
int rcd_put_by_name(RCD* h, const char* name, const void* value);
int rcd_blank(RCD* h);
int rcd_update(RCD* h);
int rcd_delete(RCD* h);
int rcd_find(RCD* h, const char* condition);
int rcd_find_next(RCD* h, const char* condition);
int rcd_find_prev(RCD* h, const char* condition);
int rcd_find_last(RCD* h, const char* condition);
int rcd_not_found(RCD* h);
int rcd_set_filter(RCD* h, const char* condition);
void rcd_put_message(RCD* h);
// Whether the current record meets a condition of the macro language, its
// fields set as variables: 1, 0, or -1 with the error in the handle. Fields
// of a table-backed handle other than C, F, L and N are left out, and so is
// field f when use is given and use[f] is 0.
int rcd_match(RCD* h, const char* condition, const std::uint8_t* use = nullptr);
// Whether the condition's text holds the field name anywhere (Latin letters
// compared without regard to case): a field it does not name need not be set.
int rcd_names_field(const char* condition, const char* name);

// The back end of table-backed handles (filled by the catalogue subsystem).
struct RCD_BACKEND {
  int (*open)(RCD* h, RCD_CONNECTION* c, const char* name, const char* filter);
  int (*open_keyed)(RCD* h, RCD_CONNECTION* c, const char* name, const char* key, const double* keys, int count);
  int (*create)(RCD* h, RCD_CONNECTION* c, const char* name, const RCD_FIELD* fields, int count);
  int (*go_to)(RCD* h, std::int32_t n);
  int (*first)(RCD* h);
  int (*last)(RCD* h);
  int (*next)(RCD* h);
  int (*prev)(RCD* h);
  int (*skip)(RCD* h, std::int32_t delta, std::int32_t record_number);
  int (*bof)(RCD* h);
  int (*eof)(RCD* h);
  std::int32_t (*field_count)(RCD* h);
  std::int32_t (*count)(RCD* h);
  int (*get)(RCD* h, int n, void* out);
  int (*put)(RCD* h, int n, const void* value);
  int (*field_index)(RCD* h, const char* name, std::int16_t* out);
  int (*update)(RCD* h);
  int (*remove)(RCD* h);
  int (*find)(RCD* h, const char* condition, int which);  // 0 first, 1 next, 2 previous, 3 last
  int (*set_filter)(RCD* h, const char* condition);
  void* (*get_alloc)(RCD* h, int n);
};
extern RCD_BACKEND rcd_backend;
