/*
 * Turns the raw bytes of a dBase table into a checked DBF_LAYOUT, builds the header bytes of a new
 * table, and reads and writes single field values in a record buffer. The value functions take
 * width, offset and decimals from a DBF_FIELD and do not check them against the record, so the
 * field should come from a layout that was checked or built successfully. No state is kept between
 * calls; callers supply the buffers and pass the code page choice with each text call.
 */
#include "core/records/dbf/dbf.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/text/numbers/numtext.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more shifted by 24
// would not fit an int.
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The field's bytes as a terminated text, as stored.
void raw(const DBF_FIELD* f, const std::uint8_t* record, char* out) {
  std::memcpy(out, record + f->offset, f->width);
  out[f->width] = '\0';
}

// What is wrong with the first 32 bytes, before the descriptors are read.
int header_fault(const std::uint8_t* h, std::uint16_t header_length, std::uint16_t record_length) {
  if ((h[0] & 3) != 3) return DBF_FAULT_VERSION;
  if (header_length < DBF_HEADER_SIZE + DBF_DESCRIPTOR_SIZE + 1 || (header_length - 33) % 32 != 0 ||
      (header_length - 33) / 32 > DBF_MAX_FIELDS)
    return DBF_FAULT_HEADER_LENGTH;
  if (record_length < 1 || record_length > DBF_MAX_RECORD) return DBF_FAULT_RECORD_LENGTH;
  return DBF_FAULT_NONE;
}

}  // namespace

// Needs 32 readable bytes. Both lengths are stored even when the answer is DBF_INVALID, so use
// them only after DBF_OK; the header length is then the block size dbf_layout_check needs.
int dbf_header_peek(const std::uint8_t* h, std::uint16_t* header_length, std::uint16_t* record_length) {
  *header_length = u16(h + 8);
  *record_length = u16(h + 10);
  return header_fault(h, *header_length, *record_length) == DBF_FAULT_NONE ? DBF_OK : DBF_INVALID;
}

int dbf_layout_read(const std::uint8_t* block, std::size_t block_size, std::uint64_t file_size, DBF_LAYOUT* out) {
  DBF_FAULT fault;
  return dbf_layout_check(block, block_size, file_size, out, &fault);
}

// Checks run from the fixed header to the descriptors, each relying on the earlier ones, and the
// first failure ends the call. A failure among the descriptors leaves out partly filled, so its
// contents count only with DBF_OK.
int dbf_layout_check(const std::uint8_t* block, std::size_t block_size, std::uint64_t file_size, DBF_LAYOUT* out,
                     DBF_FAULT* fault) {
  std::memset(out, 0, sizeof *out);
  *fault = DBF_FAULT{};
  const auto failed = [&](int kind, std::uint64_t found = 0, std::uint64_t wanted = 0, int field = -1) {
    *fault = DBF_FAULT{kind, field, found, wanted};
    return kind == DBF_FAULT_ENCRYPTED ? DBF_ENCRYPTED : DBF_INVALID;
  };
  if (block_size < DBF_HEADER_SIZE) return failed(DBF_FAULT_SHORT, block_size, DBF_HEADER_SIZE);
  const std::uint16_t hl = u16(block + 8), rl = u16(block + 10);
  switch (header_fault(block, hl, rl)) {
    case DBF_FAULT_VERSION: return failed(DBF_FAULT_VERSION, block[0]);
    case DBF_FAULT_HEADER_LENGTH: return failed(DBF_FAULT_HEADER_LENGTH, hl);
    case DBF_FAULT_RECORD_LENGTH: return failed(DBF_FAULT_RECORD_LENGTH, rl);
    default: break;
  }
  const std::uint32_t count = u32(block + 4);
  // The number of whole records that fit after the header, used only in the fault report.
  const std::uint64_t room = file_size > hl ? (file_size - hl) / rl : 0;
  // The layout keeps the count as a signed 32-bit number.
  if (count > 0x7FFFFFFF) return failed(DBF_FAULT_COUNT, room, count);
  if (block[15] != 0) return failed(DBF_FAULT_ENCRYPTED);
  if (block_size < hl) return failed(DBF_FAULT_SHORT, block_size, hl);
  // Computed in 64 bits, because 4000 bytes times a large count overflows 32.
  const std::uint64_t base = hl + static_cast<std::uint64_t>(rl) * count;
  if (file_size < base) return failed(DBF_FAULT_COUNT, room, count);
  // With a header of 65, records of 10 and a count of 2, the data ends at 85: sizes 85, 86, 95 and
  // 96 pass, while 90 leaves 5 stray bytes and fails.
  const std::uint64_t extra = file_size - base;
  // Extra whole records (with or without the end mark) come from a write cut
  // off before the count; they are not part of the table.
  if (extra > 1 && extra % rl != 0 && (extra - 1) % rl != 0) return failed(DBF_FAULT_SIZE, file_size, base);

  out->version = block[0];
  std::memcpy(out->date, block + 1, 3);
  out->count = static_cast<std::int32_t>(count);
  out->header_length = hl;
  out->record_length = rl;
  out->language = block[29];
  out->field_count = (hl - 33) / 32;
  // Offset 0 is the deletion flag, so the first field starts at 1.
  std::uint32_t offset = 1;
  for (int i = 0; i < out->field_count; ++i) {
    const std::uint8_t* d = block + DBF_HEADER_SIZE + i * DBF_DESCRIPTOR_SIZE;
    DBF_FIELD& f = out->fields[i];
    if (d[0] == 0) return failed(DBF_FAULT_NAME_EMPTY, 0, 0, i);
    // The eleventh name byte must be zero, which makes the copy below a terminated string.
    if (d[10] != 0) return failed(DBF_FAULT_NAME_LONG, 0, 0, i);
    std::memcpy(f.name, d, DBF_NAME_MAX + 1);
    f.type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    f.offset = static_cast<std::uint16_t>(offset);
    // This also keeps the next offset within the record length, at most 4000, so the 16-bit cast
    // above loses nothing.
    if (offset + f.width > rl) return failed(DBF_FAULT_FIELDS_TOO_WIDE, rl, offset + f.width, i);
    // A field of width 0 without decimals is accepted, which is why the value functions handle a
    // zero width.
    if (f.decimals >= f.width && !(f.width == 0 && f.decimals == 0))
      return failed(DBF_FAULT_DECIMALS, f.decimals, f.width, i);
    if (f.decimals != 0 && upper(f.type) != 'N' && upper(f.type) != 'F') return failed(DBF_FAULT_DECIMALS_TYPE, 0, 0, i);
    offset += f.width;
  }
  if (block[hl - 1] != DBF_TERMINATOR) return failed(DBF_FAULT_TERMINATOR);
  return DBF_OK;
}

// The byte block is written only after every field has passed, so DBF_BAD_FIELDS leaves out
// untouched, though layout may be partly filled.
int dbf_layout_build(const DBF_FIELD* fields, int n, std::uint8_t language, const std::uint8_t date[3],
                     DBF_LAYOUT* layout, std::uint8_t* out) {
  if (n < 1 || n > DBF_MAX_FIELDS) return DBF_BAD_FIELDS;
  // The layout is cleared before the fields are read, so fields must not point into it.
  std::memset(layout, 0, sizeof *layout);
  std::uint32_t record_length = 1;
  for (int i = 0; i < n; ++i) {
    const DBF_FIELD& f = fields[i];
    const char type = upper(f.type);
    const std::size_t name_length = strnlen(f.name, DBF_NAME_MAX + 1);
    if (name_length == 0 || name_length > DBF_NAME_MAX) return DBF_BAD_FIELDS;
    if (type != 'C' && type != 'L' && type != 'N' && type != 'D') return DBF_BAD_FIELDS;
    // Tested on the width as given, before L and D get their fixed widths, so those too need a
    // width of at least 1.
    if (f.decimals >= f.width) return DBF_BAD_FIELDS;
    DBF_FIELD& g = layout->fields[i];
    std::memset(&g, 0, sizeof g);
    std::memcpy(g.name, f.name, name_length);
    g.type = type;
    g.width = type == 'L' ? 1 : type == 'D' ? 8 : f.width;
    g.decimals = type == 'N' ? f.decimals : 0;
    // Even 255 fields of 255 bytes end at 65026, so the cast is lossless before the record limit
    // is tested below the loop.
    g.offset = static_cast<std::uint16_t>(record_length);
    record_length += g.width;
  }
  if (record_length > DBF_MAX_RECORD) return DBF_BAD_FIELDS;
  layout->version = 3;
  std::memcpy(layout->date, date, 3);
  layout->header_length = static_cast<std::uint16_t>(32 * n + 33);
  layout->record_length = static_cast<std::uint16_t>(record_length);
  layout->language = language;
  layout->field_count = n;

  // The zeros also give a record count of 0, a clear encryption byte and zero-padded names.
  std::memset(out, 0, layout->header_length);
  out[0] = 3;
  std::memcpy(out + 1, date, 3);
  put16(out + 8, layout->header_length);
  put16(out + 10, layout->record_length);
  out[29] = language;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* d = out + DBF_HEADER_SIZE + i * DBF_DESCRIPTOR_SIZE;
    const DBF_FIELD& g = layout->fields[i];
    std::memcpy(d, g.name, std::strlen(g.name));
    d[11] = static_cast<std::uint8_t>(g.type);
    d[16] = g.width;
    d[17] = g.decimals;
  }
  out[layout->header_length - 1] = DBF_TERMINATOR;
  return DBF_OK;
}

// Writes the lowest byte first whatever the host's byte order: 258 becomes 2, 1, 0, 0.
void dbf_set_count(std::uint8_t* header, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(count >> (8 * i));
}

void dbf_today(std::uint8_t date[3]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) {
    date[0] = 109, date[1] = 1, date[2] = 22;
    return;
  }
  date[0] = static_cast<std::uint8_t>(local.tm_year);
  date[1] = static_cast<std::uint8_t>(local.tm_mon + 1);
  date[2] = static_cast<std::uint8_t>(local.tm_mday);
}

bool dbf_is_1251(const DBF_LAYOUT* layout) { return layout->language == DBF_LANG_1251; }

int dbf_get_text(const DBF_FIELD* f, const std::uint8_t* record, bool cp1251, char* out, int size) {
  char text[256];
  raw(f, record, text);
  if (!cp1251 && f->width > 0) plat::cp866_to_1251_buf(text, text, f->width);
  // Counting starts from the width, not from a terminator, so only trailing blanks are cut and
  // leading ones stay.
  int n = f->width;
  while (n > 0 && text[n - 1] == ' ') --n;
  if (size > 0 && n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

bool dbf_field_blank(const DBF_FIELD* f, const std::uint8_t* record) {
  for (int i = 0; i < f->width; ++i)
    if (record[f->offset + i] != ' ') return false;
  return true;
}

int dbf_get_number(const DBF_FIELD* f, const std::uint8_t* record, double* out) {
  char text[256];
  raw(f, record, text);
  std::int16_t error = 0;
  // A failed parse without an error code means there was nothing to read, hence blank.
  if (text_parse_number_only(text, out, &error)) return DBF_VALUE;
  return error == 0 ? DBF_BLANK : DBF_NOT_A_NUMBER;
}

// Blank and unknown marks read as 0.0 just like F; dbf_field_blank tells an empty field apart.
double dbf_get_logical(const DBF_FIELD* f, const std::uint8_t* record) {
  const char c = f->width ? static_cast<char>(record[f->offset]) : ' ';
  return c == 'T' || c == 'Y' || c == 't' || c == 'y' ? 1.0 : 0.0;
}

// The outputs stay untouched unless all eight characters are digits, but an impossible day such as
// 20240230 is rejected only after they are set.
int dbf_get_date(const DBF_FIELD* f, const std::uint8_t* record, int* year, int* month, int* day) {
  if (dbf_field_blank(f, record)) return DBF_BLANK;
  if (f->width < 8) return DBF_NOT_A_NUMBER;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    const char c = static_cast<char>(record[f->offset + i]);
    if (c < '0' || c > '9') return DBF_NOT_A_NUMBER;
    v[i] = c - '0';
  }
  *year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  *month = v[4] * 10 + v[5];
  *day = v[6] * 10 + v[7];
  return plat::civil_date_valid(*year, *month, *day) ? DBF_VALUE : DBF_NOT_A_NUMBER;
}

void dbf_put_blank(const DBF_FIELD* f, std::uint8_t* record) { std::memset(record + f->offset, ' ', f->width); }

// Both code pages use one byte per character, so the length of the text can be compared with the
// width before conversion.
int dbf_put_text(const DBF_FIELD* f, std::uint8_t* record, const char* text, bool cp1251, bool strict) {
  const std::size_t length = std::strlen(text);
  if (strict && length > f->width) return 0;
  const std::size_t n = length < f->width ? length : f->width;
  dbf_put_blank(f, record);
  char* field = reinterpret_cast<char*>(record + f->offset);
  if (cp1251)
    std::memcpy(field, text, n);
  else if (n > 0)  // a count of 0 would convert up to the NUL and write it
    plat::cp1251_to_866_buf(text, field, n);
  return 1;
}

// Strict guards the width, not the precision: with width 5 and 2 decimals, 12.5 fits as 12.50 and
// 1.239 is stored rounded, but 123.45 needs six characters and is refused.
int dbf_put_number(const DBF_FIELD* f, std::uint8_t* record, double value, bool strict) {
  char text[TEXT_NUMBER_SIZE];
  // Strict: only a value whose fixed form fits the width, so the formatter
  // neither drops decimals nor turns to an exponent or stars.
  if (strict && (!std::isfinite(value) || f->width == 0 || f->width > TEXT_NUMBER_WIDTH ||
                 plat::c_snprintf(text, sizeof text, "%.*f", f->decimals, value) > f->width))
    return 0;
  text_format_number(value, f->width, f->decimals, 0, 0, 0, text);
  dbf_put_blank(f, record);
  const std::size_t n = std::strlen(text);
  // The copy starts at the field's first byte, so right alignment depends on the formatter's
  // padding; the bound protects the next field.
  std::memcpy(record + f->offset, text, n < f->width ? n : f->width);
  return 1;
}

void dbf_put_logical(const DBF_FIELD* f, std::uint8_t* record, bool value) {
  dbf_put_blank(f, record);
  if (f->width) record[f->offset] = value ? 'T' : 'F';
}

int dbf_put_date(const DBF_FIELD* f, std::uint8_t* record, int year, int month, int day) {
  // These ranges keep the text at exactly eight digits, which fills text with its terminator.
  if (f->width < 8 || year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  char text[9];
  plat::c_snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  dbf_put_blank(f, record);
  std::memcpy(record + f->offset, text, 8);
  return 1;
}
