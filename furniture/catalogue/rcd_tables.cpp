/*
 * Serves the tables of a database file or a dBase folder through one table handle, using the
 * functions of dbb. Opening runs a statement, describes the columns as fields and lists the rows
 * to be seen in the handle's index. From then on position counts within the index, while current
 * holds the row number in the recordset, or 0 when no row can be read. Filters rebuild the index;
 * adding and deleting rows adjust it. The functions are reached through rcd_backend once
 * rcd_tables_install has filled it.
 */
#include "furniture/catalogue/rcd_tables.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/text/textutil.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/ado_enums.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"

namespace {

// Values of backend_navigation; RcdJetSetFilter writes 0 when the index simply lists all rows.
constexpr std::int32_t kFiltered = 1;
constexpr std::int32_t kKeyed = 2;
const char kDbaseProperties[] = ";Extended Properties=dBase IV";

// Returns 0 so that a caller can record the code and leave in one statement; functions returning a
// pointer add nullptr after a comma.
int fail(RCD* h, std::int16_t code) {
  h->error = code;
  return 0;
}

std::string native(const char* path) { return plat::path_to_native(plat::cp1251_to_utf8(path ? path : "")); }

bool is_folder(const char* path) { return path && *path && plat::folder_exists(native(path)); }

// A folder is opened through a Jet connection string with the dBase property, anything else as a
// database file. A missing path or an unset function gives null, which callers report as
// RCD_ERR_OPEN.
CADODataBase* open_database(const RCD_CONNECTION* c) {
  if (!c || !c->path) return nullptr;
  if (is_folder(c->path))
    return dbb.VCR_Connect ? dbb.VCR_Connect((dbb_jet_connection(c->path) + kDbaseProperties).c_str()) : nullptr;
  return dbb.VDB_OpenDB ? dbb.VDB_OpenDB(c->path) : nullptr;
}

// The value as cp1251 text. Null, empty and unconvertible values all give an empty string, so a
// caller that must tell them apart has to look at the variant itself.
std::string text_of(const plat::Variant& v) {
  if (v.is_null() || v.is_empty()) return {};
  if (v.vt() == plat::VT_BSTR) return plat::utf16_to_cp1251(v.bstr() ? std::u16string_view(v.bstr()) : u"");
  plat::Variant text;
  if (v.change_type(plat::VT_BSTR, text) != S_OK) return {};
  return plat::utf16_to_cp1251(text.bstr() ? std::u16string_view(text.bstr()) : u"");
}

// Maps a column type to the field letter that decides how values are read. Floating and decimal
// columns get a nominal 3 decimals; '?' marks a type that RcdJetGetValue and RcdJetPutValue
// refuse.
char letter_of(int ado, std::uint8_t* decimals) {
  *decimals = 0;
  switch (ado) {
    case ado::adSmallInt: case ado::adInteger: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt: case ado::adUnsignedInt: case ado::adBigInt: case ado::adUnsignedBigInt:
      return 'N';
    case ado::adDouble: case ado::adSingle: case ado::adDecimal: case ado::adNumeric:
      *decimals = 3;
      return 'F';
    case ado::adCurrency: return 'R';
    case ado::adDate: case ado::adDBDate: case ado::adDBTimeStamp: return 'D';
    case ado::adBoolean: return 'L';
    case ado::adChar: case ado::adWChar: case ado::adVarChar: case ado::adVarWChar: case ado::adLongVarChar:
    case ado::adLongVarWChar: case ado::adBSTR:
      return 'C';
    case ado::adLongVarBinary: case ado::adVarBinary: case ado::adBinary: return 'B';
    default: return '?';
  }
}

// The reverse mapping for new columns in a database file. N depends on its decimals: with 0 it
// becomes adInteger and reads back as 'N', with 2 it becomes adDouble and reads back as 'F'.
int ado_of(const RCD_FIELD& f) {
  switch (f.type) {
    case 'B': case 'b': return ado::adLongVarBinary;
    case 'C': case 'c': return ado::adVarWChar;
    case 'D': case 'd': return ado::adDate;
    case 'L': case 'l': return ado::adBoolean;
    case 'N': case 'n': return f.decimals > 0 ? ado::adDouble : ado::adInteger;
    case 'R': case 'r': return ado::adCurrency;
    default: return 0;
  }
}

// The field descriptions of the recordset's columns. A width above a byte
// (a memo) reads as 255: cut to a byte it would read every text empty.
int describe(RCD* h) {
  const int n = h->backend_fields;
  // Room for at least one field, so that a result without columns, which RcdJetOpenKeyed accepts,
  // does not ask for a block of zero bytes.
  h->fields = static_cast<DBF_FIELD*>(VMalloc(static_cast<std::int32_t>(sizeof(DBF_FIELD) * (n > 0 ? n : 1))));
  for (int i = 0; i < n; ++i) {
    DBF_FIELD& f = h->fields[i];
    plat::Variant name;
    if (dbb.VRS_GetFieldName(h->recordset, i, &name) < 1) return fail(h, RCD_ERR_FIELD);
    const std::string text = text_of(name);
    // Longer column names are cut here, and RcdJetFieldIndex compares with the cut name.
    std::memcpy(f.name, text.data(), std::min<std::size_t>(text.size(), DBF_NAME_MAX));
    f.type = letter_of(dbb.VRS_GetType(h->recordset, i), &f.decimals);
    const int size = dbb.VRS_GetSize(h->recordset, i);
    f.width = static_cast<std::uint8_t>(size < 0 ? 0 : size > 255 ? 255 : size);
    // A text column that reports no size takes the full width, because RcdJetGetValue cuts text to
    // the width and would return an empty string for 0.
    if (f.type == 'C' && size <= 0) f.width = 255;
  }
  return 1;
}

// Turns a 1-based visible position into the 0-based place in the index.
RCD_INDEX_ENTRY* entry_at(RCD* h, std::int32_t n) {
  return static_cast<RCD_INDEX_ENTRY*>(barr_at(&h->index, n - 1));
}

// Makes a row visible at the end of the index. visible must equal the index count after every
// change, as the range checks of all moves rely on it.
int index_row(RCD* h, std::int32_t row) {
  RCD_INDEX_ENTRY e{row, 0};
  if (!barr_append(&h->index, &e)) return fail(h, RCD_ERR_MEMORY);
  h->visible = h->index.count;
  return 1;
}

// Moves the recordset to the row of visible position n (1-based).
int move_to(RCD* h, std::int32_t n) {
  RCD_INDEX_ENTRY* e = entry_at(h, n);
  if (!e) return fail(h, RCD_ERR_INDEX);
  // position and current change only after the recordset has moved, so a failed move leaves the
  // handle's old place recorded.
  if (dbb.VRS_GoTo(h->recordset, e->record) < 1) return fail(h, RCD_ERR_POSITION);
  h->position = n;
  h->current = e->record;
  return 1;
}

// Runs the statement (or reads the whole table) into the handle.
int execute(RCD* h, RCD_CONNECTION* c, const char* table) {
  h->connection = open_database(c);
  if (!h->connection) return fail(h, RCD_ERR_OPEN);
  // With the statement flag set, table holds the SQL itself; otherwise it is a name. "PARTS"
  // becomes SELECT * FROM [PARTS], where the brackets allow names with spaces.
  const std::string sql = c->statement ? std::string(table ? table : "") : "SELECT * FROM [" + std::string(table ? table : "") + "]";
  int rows = 0, fields = 0;
  h->recordset = dbb.VDB_Execute(h->connection, sql.c_str(), &rows, &fields);
  // The connection is closed again here, so after a failed execute callers return at once;
  // close_table is for failures after it has succeeded.
  if (!h->recordset) {
    dbb.VDB_CloseDB(&h->connection);
    return fail(h, RCD_ERR_OPEN);
  }
  // An empty result still has its columns.
  if (fields == 0) fields = dbb.VRS_ColCount(h->recordset);
  h->backend_rows = rows < 0 ? 0 : rows;
  h->backend_fields = fields < 0 ? 0 : fields;
  barr_init(&h->index, sizeof(RCD_INDEX_ENTRY));
  return 1;
}

// Closes a half-opened handle but keeps the error code of the failure that led here, whatever
// rcd_close does to it.
void close_table(RCD* h) {
  const std::int16_t code = h->error;
  rcd_close(h);
  h->error = code;
}

int numeric_key(int ado) { return ado == ado::adInteger || ado == ado::adDouble; }

std::string quoted_name(const char* name) { return "[" + std::string(name) + "]"; }

// The column type for a CREATE TABLE statement, or null for B and R, which a dBase folder does not
// get here. The result may point into buffer, so it holds only while buffer is unchanged.
const char* dbase_type(const RCD_FIELD& f, std::string& buffer) {
  switch (f.type) {
    case 'C': case 'c': buffer = "TEXT(" + std::to_string(f.width ? f.width : 1) + ")"; return buffer.c_str();
    case 'D': case 'd': return "DATETIME";
    case 'L': case 'l': return "BIT";
    case 'N': case 'n': return "DOUBLE";
    default: return nullptr;
  }
}

// A table of a dBase folder: a new file made by the statement.
int create_in_folder(RCD* h, RCD_CONNECTION* c, const char* table, const RCD_FIELD* fields, int n) {
  std::string sql = "CREATE TABLE " + quoted_name(table) + " (";
  for (int i = 0; i < n; ++i) {
    std::string buffer;
    const char* type = dbase_type(fields[i], buffer);
    if (!type) return fail(h, RCD_ERR_FIELDS);
    // strnlen bounds the read, since a name that fills its array has no terminating zero.
    sql += (i ? ", " : "") + quoted_name(std::string(fields[i].name, strnlen(fields[i].name, 11)).c_str()) + " " + type;
  }
  sql += ")";
  CADODataBase* db = open_database(c);
  if (!db) return fail(h, RCD_ERR_OPEN);
  CADORecordset* rs = dbb.VDB_Modify(db, sql.c_str());
  const int made = rs != nullptr;
  if (rs) dbb.VRS_CloseRS(&rs);
  dbb.VDB_CloseDB(&db);
  return made ? 1 : fail(h, 2);
}

// Makes a new database file, with the table if one is named, or adds the table to an existing
// file.
int create_in_file(RCD* h, RCD_CONNECTION* c, const char* table, const RCD_FIELD* fields, int n) {
  // Sized once in advance: descs keeps pointers into these strings, which growing the vector could
  // make invalid.
  std::vector<std::string> names(n);
  std::vector<DbFieldDesc> descs(n);
  for (int i = 0; i < n; ++i) {
    names[i].assign(fields[i].name, strnlen(fields[i].name, sizeof fields[i].name));
    descs[i] = DbFieldDesc{names[i].c_str(), ado_of(fields[i]), 0, fields[i].width, 0, 1, 0, 0};
  }
  if (!plat::file_exists(native(c->path))) {
    const DbTableDesc t{table, n, descs.data()};
    // Without a table name the tree has 0 tables and only the file is made.
    const DbTreeDesc tree{c->path, table && *table ? 1 : 0, &t, 0, nullptr};
    if (dbb.VCR_Tree(&tree) != 1) return fail(h, table && *table ? 2 : RCD_ERR_FIELDS);
    return 1;
  }
  // VCR_Open leaves the file open between calls, so each way out after it goes through VCR_Close.
  if (dbb.VCR_Open(c->path) != 1) return fail(h, 2);
  if (dbb.VCR_AddTable(table) != 1) {
    dbb.VCR_Close();
    return fail(h, 2);
  }
  for (const DbFieldDesc& d : descs)
    if (dbb.VCR_AddField(table, d.name, d.type, 0, d.size, 1, 0, 0) != 1) {
      dbb.VCR_Close();
      return fail(h, RCD_ERR_FIELDS);
    }
  dbb.VCR_Close();
  return 1;
}

}  // namespace

// Opens a table or statement with all rows visible, or only those that pass the filter, and stands
// on the first. A result without rows succeeds with visible 0; one without columns fails.
int RcdJetOpen(RCD* h, RCD_CONNECTION* c, const char* table, const char* filter) {
  if (!execute(h, c, table)) return 0;
  if (h->backend_fields <= 0) {
    h->backend_fields = 0;
    close_table(h);
    return fail(h, RCD_ERR_OPEN);
  }
  if (!describe(h)) {
    close_table(h);
    return 0;
  }
  // RcdJetSetFilter builds the index itself, so the plain listing below is skipped.
  if (filter && *filter) return RcdJetSetFilter(h, filter) ? 1 : (close_table(h), 0);
  for (std::int32_t r = 1; r <= h->backend_rows; ++r)
    if (!index_row(h, r)) {
      close_table(h);
      return 0;
    }
  if (h->visible > 0) RcdJetFirst(h);
  return 1;
}

// Shows only the rows whose key field equals one of the n keys. Rows keep the table's order, not
// that of the keys: keys 7, 3, 7 on rows holding 3, 5, 7 show rows 1 and 3.
int RcdJetOpenKeyed(RCD* h, RCD_CONNECTION* c, const char* table, const char* key_field, const double* keys, int n) {
  if (!execute(h, c, table)) return 0;
  if (!describe(h)) {
    close_table(h);
    return 0;
  }
  h->backend_navigation = kKeyed;
  // An empty table succeeds before the key field is looked up, so a wrong field name goes
  // unreported in that case.
  if (h->backend_rows == 0 || h->backend_fields == 0) return 1;
  int key = -1;
  for (int i = 0; i < h->backend_fields && key < 0; ++i) {
    plat::Variant name;
    if (dbb.VRS_GetFieldName(h->recordset, i, &name) > 0 && text_of(name) == (key_field ? key_field : "")) key = i;
  }
  // Keys are compared as doubles, so the column has to be an integer or a double.
  if (key < 0 || !numeric_key(dbb.VRS_GetType(h->recordset, key))) {
    close_table(h);
    return fail(h, RCD_ERR_NAME);
  }
  int more = dbb.VRS_First(h->recordset);
  for (std::int32_t r = 1; r <= h->backend_rows && more > 0; ++r) {
    plat::Variant value, number;
    dbb.VRS_ValueAt(h->recordset, key, &value);
    // A value that does not convert to a number matches no key and its row is left out.
    if (value.change_type(plat::VT_R8, number) == S_OK)
      for (int k = 0; k < n; ++k)
        if (keys[k] == number.real()) {
          if (!index_row(h, r)) {
            close_table(h);
            return 0;
          }
          // Stops at the first equal key, so a key given twice does not list the row twice.
          break;
        }
    more = r < h->backend_rows ? dbb.VRS_Next(h->recordset) : 0;
  }
  if (h->visible > 0) RcdJetFirst(h);
  return 1;
}

// Checks the fields, creates the table and opens it. Without a table name it stops after creating
// and leaves the handle unopened.
int RcdJetCreate(RCD* h, RCD_CONNECTION* c, const char* table, const RCD_FIELD* fields, int n) {
  if (!c || !c->path || n < 0 || (n > 0 && !fields)) return fail(h, RCD_ERR_FIELDS);
  for (int i = 0; i < n; ++i)
    if (!std::strchr("BCDLNRbcdlnr", fields[i].type) || fields[i].type == '\0') return fail(h, RCD_ERR_FIELDS);
  const int made = is_folder(c->path) ? create_in_folder(h, c, table, fields, n) : create_in_file(h, c, table, fields, n);
  if (!made) return 0;
  if (!table || !*table) return 1;
  // A connection with the statement flag at 0, so that table is taken as a name even if the
  // caller's connection has the flag set.
  RCD_CONNECTION plain{c->path, 0};
  return RcdJetOpen(h, &plain, table, nullptr);
}

int RcdJetClose(RCD* h) { return rcd_close(h); }

// Every move to a row passes this range check; in an empty table first and last fail here too.
int RcdJetGoto(RCD* h, std::int32_t n) {
  if (n < 1 || n > h->visible) return fail(h, RCD_ERR_POSITION);
  return move_to(h, n);
}

int RcdJetFirst(RCD* h) { return RcdJetGoto(h, 1); }
int RcdJetLast(RCD* h) { return RcdJetGoto(h, h->visible); }

// At the last row it returns 0 without setting an error and stays there, so a loop can end on 0;
// only an empty table counts as an error.
int RcdJetNext(RCD* h) {
  if (h->visible == 0) return fail(h, RCD_ERR_POSITION);
  if (h->position >= h->visible) return 0;
  return RcdJetGoto(h, h->position < 1 ? 1 : h->position + 1);
}

// From past the end it goes to the last visible row, from the first it returns 0 and stays.
int RcdJetPrev(RCD* h) {
  if (h->visible == 0) return fail(h, RCD_ERR_POSITION);
  if (h->position <= 1) return 0;
  return RcdJetGoto(h, h->position > h->visible ? h->visible : h->position - 1);
}

int RcdJetIsBof(RCD* h) { return h->visible == 0 || h->position < 1 ? 1 : 0; }
int RcdJetIsEof(RCD* h) { return h->visible == 0 || h->position > h->visible ? 1 : 0; }

// With a record number it looks for that row in the index and ignores n. Otherwise it moves by n
// and may leave the rows: with 5 visible, position 4 and n 3, position becomes 6, current 0 and
// the result 1. Another step the same way then fails.
int RcdJetSkip(RCD* h, std::int32_t n, std::int32_t record_number) {
  if (record_number) {
    for (std::int32_t p = 1; p <= h->visible; ++p)
      if (entry_at(h, p)->record == record_number) return RcdJetGoto(h, p);
    return fail(h, RCD_ERR_NO_RECORD);
  }
  if ((n < 0 && RcdJetIsBof(h)) || (n > 0 && RcdJetIsEof(h))) return fail(h, RCD_ERR_POSITION);
  const std::int32_t to = h->position + n;
  if (to >= 1 && to <= h->visible) return RcdJetGoto(h, to);
  h->position = to > h->visible ? h->visible + 1 : 0;
  h->current = 0;
  return 1;
}

std::int32_t RcdJetRecordCount(RCD* h) { return h->visible; }
std::int32_t RcdJetFieldCount(RCD* h) { return h->backend_fields; }

// Finds a field by name without regard to case, the first match winning; out is untouched on
// failure.
int RcdJetFieldIndex(RCD* h, const char* name, std::int16_t* out) {
  for (int i = 0; i < h->backend_fields; ++i)
    if (text_cmp_nocase(h->fields[i].name, name ? name : "") == 0) {
      *out = static_cast<std::int16_t>(i);
      return 1;
    }
  return fail(h, RCD_ERR_NAME);
}

// Text fills up to width + 1 bytes of out, including the zero; F, L and N always give a double of
// 8 bytes. Other types are refused.
int RcdJetGetValue(RCD* h, int i, void* out) {
  if (i < 0 || i >= h->backend_fields) return fail(h, RCD_ERR_FIELD);
  // A row being added has no row number yet, so new_record also permits reading.
  if (!h->new_record && h->current == 0) return fail(h, RCD_ERR_POSITION);
  const DBF_FIELD& f = h->fields[i];
  if (f.type != 'C' && f.type != 'F' && f.type != 'L' && f.type != 'N') return fail(h, RCD_ERR_TYPE);
  plat::Variant value;
  if (dbb.VRS_ValueAt(h->recordset, i, &value) < 1) return fail(h, RCD_ERR_READ);
  if (f.type == 'C') {
    const std::string text = text_of(value);
    const std::size_t n = std::min<std::size_t>(text.size(), f.width);
    std::memcpy(out, text.data(), n);
    static_cast<char*>(out)[n] = '\0';
    return 1;
  }
  // A null number has no value, as a blank number field of a file.
  if (value.is_null() || value.is_empty()) return fail(h, RCD_ERR_EMPTY_NUMBER);
  double d = 0;
  // Integers and doubles as they are; only other kinds go through a conversion.
  switch (value.vt()) {
    case plat::VT_I4: case plat::VT_I8: d = static_cast<double>(value.integer()); break;
    case plat::VT_R8: d = value.real(); break;
    default: {
      plat::Variant number;
      if (value.change_type(plat::VT_R8, number) != S_OK) return fail(h, RCD_ERR_NOT_NUMBER);
      d = number.real();
    }
  }
  // A true value may convert to -1; it is stored as 1.0.
  if (f.type == 'L') d = d != 0 ? 1.0 : 0.0;
  std::memcpy(out, &d, sizeof d);
  return 1;
}

// The block is width + 1 bytes for text or one double, and the caller releases it with VFree. A
// failed read frees it here and leaves the error of RcdJetGetValue.
void* RcdJetGetValueAlloc(RCD* h, int i) {
  if (i < 0 || i >= h->backend_fields) return fail(h, RCD_ERR_FIELD), nullptr;
  const char type = h->fields[i].type;
  if (type != 'C' && type != 'F' && type != 'L' && type != 'N') return fail(h, RCD_ERR_TYPE), nullptr;
  void* block = VMalloc(type == 'C' ? h->fields[i].width + 1 : static_cast<std::int32_t>(sizeof(double)));
  if (!RcdJetGetValue(h, i, block)) {
    VFree(block);
    return nullptr;
  }
  return block;
}

void* RcdJetGetValueByName(RCD* h, const char* name) {
  std::int16_t i = 0;
  return RcdJetFieldIndex(h, name, &i) ? RcdJetGetValueAlloc(h, i) : nullptr;
}

// Written by column number: a column name longer than a field name still takes its value.
int RcdJetPutValue(RCD* h, int i, const void* value) {
  if (i < 0 || i >= h->backend_fields) return fail(h, RCD_ERR_FIELD);
  plat::Variant v;
  switch (h->fields[i].type) {
    case 'C': v = plat::Variant::from_text(plat::cp1251_to_utf16(value ? static_cast<const char*>(value) : "")); break;
    case 'F': case 'L': case 'N': {
      double d = 0;
      // A null value is written as 0, or as empty text for a C field.
      if (value) std::memcpy(&d, value, sizeof d);
      v = plat::Variant::from_r8(d);
      break;
    }
    default: return fail(h, RCD_ERR_TYPE);
  }
  return dbb.VRS_PutIField(h->recordset, i, &v) > 0 ? 1 : fail(h, RCD_ERR_WRITE);
}

// Starts a new row; it joins the index only when RcdJetUpdate has saved it.
int RcdJetAppend(RCD* h) {
  h->new_record = 1;
  return dbb.VRS_AddNew(h->recordset) > 0 ? 1 : fail(h, RCD_ERR_WRITE);
}

// Saves the current or the new row. A new one is numbered after the last and becomes visible
// without being tested against the filter: with 10 rows and 4 visible it is row 11 at position 5.
int RcdJetUpdate(RCD* h) {
  if (!h->new_record && h->current == 0) return fail(h, RCD_ERR_POSITION);
  if (dbb.VRS_Update(h->recordset) < 1) return fail(h, RCD_ERR_WRITE);
  if (!h->new_record) return 1;
  // Cleared only after a successful save, so a failed one can be tried again.
  h->new_record = 0;
  ++h->backend_rows;
  if (!index_row(h, h->backend_rows)) {
    close_table(h);
    return 0;
  }
  return RcdJetGoto(h, h->visible);
}

int RcdJetDelete(RCD* h) {
  if (h->position < 1 || h->position > h->visible) return fail(h, RCD_ERR_POSITION);
  // VRS_DelRow removes the row the recordset stands on, so it is first brought to the handle's
  // position.
  if (!move_to(h, h->position)) return 0;
  if (dbb.VRS_DelRow(h->recordset) < 1) return fail(h, RCD_ERR_WRITE);
  const std::int32_t was = h->position;
  // Read before the entry is removed, since the numbers of the later rows are corrected against
  // it.
  const std::int32_t gone = entry_at(h, was)->record;
  barr_delete_at(&h->index, was - 1);
  // The rows after the deleted one move up by one.
  for (std::int32_t p = 1; p <= h->index.count; ++p) {
    RCD_INDEX_ENTRY* e = entry_at(h, p);
    if (!e) return fail(h, RCD_ERR_INDEX);
    // With rows 2, 5, 9 visible, deleting 5 leaves 2 and 8.
    if (e->record > gone) --e->record;
  }
  h->visible = h->index.count;
  --h->backend_rows;
  h->current = 0;
  if (h->visible == 0) {
    h->position = 0;
    return 1;
  }
  // The following row takes over the position, so a loop that deletes must not also call
  // RcdJetNext, or it passes over that row. After deleting the last visible row the handle stands
  // past the end.
  if (was <= h->visible) return RcdJetGoto(h, was);
  h->position = h->visible + 1;
  return 1;
}

// Keeps its own copy of the filter and rebuilds the index from all rows, which also replaces a
// selection by keys. An empty or null filter shows everything. No match is still a success, with
// visible 0.
int RcdJetSetFilter(RCD* h, const char* filter) {
  if (h->filter) VFree(h->filter);
  h->filter = nullptr;
  if (filter && *filter) {
    const auto n = static_cast<std::int32_t>(std::strlen(filter) + 1);
    h->filter = static_cast<char*>(VMalloc(n));
    std::memcpy(h->filter, filter, n);
  }
  h->backend_navigation = h->filter ? kFiltered : 0;
  barr_truncate(&h->index, 0);
  h->visible = 0;
  h->position = 0;
  h->current = 0;
  // Rows come from the database one by one: only the fields the filter names are read for it.
  std::vector<std::uint8_t> use(static_cast<std::size_t>(h->backend_fields));
  for (int f = 0; f < h->backend_fields && h->filter; ++f) use[f] = rcd_names_field(h->filter, h->fields[f].name);
  int more = h->backend_rows > 0 ? dbb.VRS_First(h->recordset) : 0;
  for (std::int32_t r = 1; r <= h->backend_rows && more > 0; ++r) {
    // Set while the row is tested, because RcdJetGetValue refuses to read when current is 0. The
    // recordset is stepped along with r, so both mean the same row.
    h->current = r;
    const int m = h->filter ? rcd_match(h, h->filter, use.data()) : 1;
    h->current = 0;
    // A negative result is a failed test, not a mismatch; the search ends with the index only
    // partly built.
    if (m < 0) return 0;
    if (m && !index_row(h, r)) return 0;
    if (r < h->backend_rows) more = dbb.VRS_Next(h->recordset);
  }
  if (h->visible > 0) RcdJetFirst(h);
  return 1;
}

// The same filter text reuses the index and just returns to the first row; another text causes a
// full new pass.
int RcdJetFindFirst(RCD* h, const char* filter) {
  if (h->filter && filter && std::strcmp(h->filter, filter) == 0) return RcdJetFirst(h);
  return RcdJetSetFilter(h, filter);
}

int RcdJetFindNext(RCD* h, const char* filter) {
  if (!(h->filter && filter && std::strcmp(h->filter, filter) == 0) && !RcdJetSetFilter(h, filter)) return 0;
  return RcdJetNext(h);
}

// Steps only within the filter already in force; for another text it returns 0 and sets no error.
int RcdJetSkipFiltered(RCD* h, const char* filter, int back) {
  if (!h->filter || !filter || std::strcmp(h->filter, filter) != 0) return 0;
  return back ? RcdJetPrev(h) : RcdJetNext(h);
}

namespace {

// The catalogue on the connection, its tables walked until visit answers true.
template <class Visit>
int walk_tables(const std::string& connection, Visit visit) {
  if (!dbb.NewADOX_Catalog || !dbb.NewADOX_TableS) return 0;
  CADOXCatalog* catalog = dbb.NewADOX_Catalog();
  if (!catalog) return 0;
  catalog->SetShowErrors(0);
  int found = 0;
  if (catalog->Open(connection.c_str())) {
    const int count = catalog->GetTableCount();
    for (int i = 0; i < count && !found; ++i) {
      const std::string name = text_of(catalog->GetTableName(i));
      found = visit(catalog, name) ? 1 : 0;
    }
  }
  catalog->Destroy(1);
  return found;
}

}  // namespace

// The name must match exactly, including case.
int MdbHasTable(const char* path, const char* table) {
  if (!path || !table || !plat::file_exists(native(path))) return 0;
  return walk_tables(dbb_jet_connection(path), [&](CADOXCatalog*, const std::string& name) { return name == table; });
}

// Kind 1 means path is a database file; otherwise it is a dBase folder, where the table must exist
// as a file: folder data and table PARTS need data/PARTS.dbf.
int DbTableHasField(int kind, const char* path, const char* table, const char* field) {
  if (!path || !table || !field) return 0;
  std::string connection = dbb_jet_connection(path);
  if (kind == 1) {
    if (!plat::file_exists(native(path))) return 0;
  } else {
    std::string file = native(path);
    if (!file.empty() && file.back() != '/') file += '/';
    if (!plat::file_exists(file + plat::cp1251_to_utf8(table) + ".dbf")) return 0;
    connection += kDbaseProperties;
  }
  return walk_tables(connection, [&](CADOXCatalog* catalog, const std::string& name) {
    if (name != table) return false;
    CADOXTable* t = dbb.NewADOX_TableS(catalog, table);
    if (!t) return false;
    t->SetShowErrors(0);
    bool has = false;
    const int columns = t->GetCountColumns();
    for (int i = 0; i < columns && !has; ++i) has = text_of(t->GetColumnName(i)) == field;
    // The table object is released before the result is returned, while its catalogue is still
    // open.
    t->Destroy(1);
    return has;
  });
}

namespace {

// Codes 0, 1 and 2 stand for first, next and previous; any other applies the condition and goes to
// the last match, with no match counting as success.
int backend_find(RCD* h, const char* condition, int which) {
  switch (which) {
    case 0: return RcdJetFindFirst(h, condition);
    case 1: return RcdJetFindNext(h, condition);
    case 2: return RcdJetSkipFiltered(h, condition, 1);
    default: return RcdJetSetFilter(h, condition) && (h->visible == 0 || RcdJetLast(h));
  }
}

int backend_update(RCD* h) { return RcdJetUpdate(h); }

}  // namespace

// The entries are assigned by place, so their order must follow the members of RCD_BACKEND.
void rcd_tables_install() {
  rcd_backend = RCD_BACKEND{&RcdJetOpen,        &RcdJetOpenKeyed,  &RcdJetCreate,   &RcdJetGoto,
                            &RcdJetFirst,       &RcdJetLast,       &RcdJetNext,     &RcdJetPrev,
                            &RcdJetSkip,        &RcdJetIsBof,      &RcdJetIsEof,    &RcdJetFieldCount,
                            &RcdJetRecordCount, &RcdJetGetValue,   &RcdJetPutValue, &RcdJetFieldIndex,
                            &backend_update,    &RcdJetDelete,     &backend_find,   &RcdJetSetFilter,
                            &RcdJetGetValueAlloc};
}

// Empties the table, so calls through rcd_backend no longer reach these functions.
void rcd_tables_uninstall() { rcd_backend = RCD_BACKEND{}; }
