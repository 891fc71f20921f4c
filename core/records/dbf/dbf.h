// The dBase III table layout, shared by the record file of the program and by
// the database library's dBase folders: the 32-byte header, the 32-byte field
// descriptors, and the field values (C, N, L written and read; F and D read
// too). Byte buffers in, byte buffers out: the callers do their own file work.
//
// Text fields are code page 866, except in tables whose language-driver byte
// is 0xC9, which hold Windows-1251; the program's texts are Windows-1251.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DBF_HEADER_SIZE = 32;
constexpr int DBF_DESCRIPTOR_SIZE = 32;
constexpr int DBF_MAX_FIELDS = 255;
constexpr int DBF_MAX_RECORD = 4000;
constexpr int DBF_NAME_MAX = 10;
constexpr std::uint8_t DBF_TERMINATOR = 0x0D;
constexpr std::uint8_t DBF_END_MARK = 0x1A;
constexpr std::uint8_t DBF_LANG_866 = 0x65;
constexpr std::uint8_t DBF_LANG_1251 = 0xC9;
constexpr char DBF_DELETED = '*';

// Results of the layout checks; the same numbers as the record file's errors.
enum : int { DBF_OK = 0, DBF_INVALID = 2, DBF_ENCRYPTED = 3, DBF_BAD_FIELDS = 17 };

struct DBF_FIELD {
  char name[DBF_NAME_MAX + 1];
  char type;  // as stored, upper case when written
  std::uint8_t width;
  std::uint8_t decimals;
  std::uint16_t offset;  // in the record, after the deletion flag
};

struct DBF_LAYOUT {
  std::uint8_t version;
  std::uint8_t date[3];  // year - 1900, month, day
  std::int32_t count;    // records the header claims
  std::uint16_t header_length;
  std::uint16_t record_length;
  std::uint8_t language;
  std::int32_t field_count;
  DBF_FIELD fields[DBF_MAX_FIELDS];
};

// Header length and record length from the first 32 bytes, before the
// descriptors are read; DBF_INVALID when they cannot describe a table.
int dbf_header_peek(const std::uint8_t* header, std::uint16_t* header_length, std::uint16_t* record_length);
// Checks the header and descriptor block (header_length bytes) against the
// file's size. Whole records beyond the stored count (a write cut off before
// the count) are ignored; any other size is invalid. DBF_OK, DBF_INVALID or DBF_ENCRYPTED.
int dbf_layout_read(const std::uint8_t* block, std::size_t block_size, std::uint64_t file_size, DBF_LAYOUT* out);

// Which check of dbf_layout_read a header failed, for a report that says what
// is wrong: the kind, the field (from 0) it concerns, the value found and,
// where the check compares, the value it wanted.
enum DbfFaultKind : int {
  DBF_FAULT_NONE,
  DBF_FAULT_SHORT,           // the file is shorter than the header (found: its size, wanted: the header's)
  DBF_FAULT_VERSION,         // the first byte is no dBase table's (found: the byte)
  DBF_FAULT_HEADER_LENGTH,   // found: the header length
  DBF_FAULT_RECORD_LENGTH,   // found: the record length
  DBF_FAULT_COUNT,           // more records claimed than the file holds (found: room, wanted: the count)
  DBF_FAULT_ENCRYPTED,
  DBF_FAULT_SIZE,            // the file's size is no whole number of records (found: the size, wanted: the data's end)
  DBF_FAULT_NAME_EMPTY,      // a field without a name
  DBF_FAULT_NAME_LONG,       // a field name without its terminating zero
  DBF_FAULT_FIELDS_TOO_WIDE, // the fields overrun the record (found: the record length, wanted: what they need)
  DBF_FAULT_DECIMALS,        // decimals not below the width (found: the decimals, wanted: the width)
  DBF_FAULT_DECIMALS_TYPE,   // decimals in a field that is no number
  DBF_FAULT_TERMINATOR,      // no 0x0D after the descriptors
};
struct DBF_FAULT {
  int kind = DBF_FAULT_NONE;
  int field = -1;
  std::uint64_t found = 0, wanted = 0;
};
// dbf_layout_read, telling in `fault` what failed (DBF_FAULT_NONE for DBF_OK).
int dbf_layout_check(const std::uint8_t* block, std::size_t block_size, std::uint64_t file_size, DBF_LAYOUT* out,
                     DBF_FAULT* fault);
// The header and descriptor block of a new table of n fields (DBF_OK or
// DBF_BAD_FIELDS): names of 1..10 characters, types C, L, N or D, decimals
// below the width; an 'L' field is one byte wide, a 'D' field eight. `out` holds 32 x n + 33 bytes.
int dbf_layout_build(const DBF_FIELD* fields, int n, std::uint8_t language, const std::uint8_t date[3],
                     DBF_LAYOUT* layout, std::uint8_t* out);
// The record count at offset 4 of a header.
void dbf_set_count(std::uint8_t* header, std::uint32_t count);
// Today as the header stores it (year - 1900, month, day); 109, 1, 22 when the time is unknown.
void dbf_today(std::uint8_t date[3]);
bool dbf_is_1251(const DBF_LAYOUT* layout);

// Field values of a record (record[0] is the deletion flag).
enum : int { DBF_VALUE = 1, DBF_BLANK = 0, DBF_NOT_A_NUMBER = -1, DBF_UNSUPPORTED = -2 };
// Windows-1251, trailing blanks cut, at most size - 1 characters (size 0: no limit; out holds width + 1).
int dbf_get_text(const DBF_FIELD* f, const std::uint8_t* record, bool cp1251, char* out, int size);
// N and F: DBF_VALUE, DBF_BLANK for an all-blank field, DBF_NOT_A_NUMBER.
int dbf_get_number(const DBF_FIELD* f, const std::uint8_t* record, double* out);
// 'T', 'Y', 't', 'y' are true.
double dbf_get_logical(const DBF_FIELD* f, const std::uint8_t* record);
// D: year, month, day from YYYYMMDD; DBF_BLANK, or DBF_NOT_A_NUMBER for
// anything else, a day the month does not have (20240230) included.
int dbf_get_date(const DBF_FIELD* f, const std::uint8_t* record, int* year, int* month, int* day);
// Whether the field holds blanks only.
bool dbf_field_blank(const DBF_FIELD* f, const std::uint8_t* record);

// The field filled with blanks (a null value).
void dbf_put_blank(const DBF_FIELD* f, std::uint8_t* record);
// Left-aligned, blank-padded; 0 when the text is longer than the width and
// strict is set (nothing written), else the text is cut.
int dbf_put_text(const DBF_FIELD* f, std::uint8_t* record, const char* text, bool cp1251, bool strict);
// Right-aligned with the field's decimals; strict: 0 when the number needs more
// than the width (nothing written) instead of the formatter's best effort.
int dbf_put_number(const DBF_FIELD* f, std::uint8_t* record, double value, bool strict);
void dbf_put_logical(const DBF_FIELD* f, std::uint8_t* record, bool value);
int dbf_put_date(const DBF_FIELD* f, std::uint8_t* record, int year, int month, int day);
