// The flat interface over database and recordset handles (VDB_, VRS_): the
// objects' operations as integer result codes. The objects report their own
// failures as well; an error that escapes them meets the library's boundary
// quietly and gives the function's code for a caught error, never an exception
// to the caller.
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "dabrix/ado_enums.h"
#include "dabrix/dabrix_flat.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/conversions.h"
#include "libs/dbaccess/engine/ref.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"
#include "libs/dbaccess/objects/recordset_object.h"

namespace {

using namespace ado;

using RecordsetPtr = plat::Owned<CADORecordset>;
using ConnectionRef = dbx::Ref<IDbxConnection>;

// A null handle and a closed object are refused alike, so the exports that test this first give
// one code for both and may use the pointer afterwards.
bool open_db(CADODataBase* db) { return db && db->IsOpen(); }
bool open_rs(CADORecordset* rs) { return rs && rs->IsOpen(); }

// The recordsets VDB_Modify handed out: a statement leaves its recordset
// closed, yet the caller must be able to end it through VRS_CloseRS.
class StatementRecordsets {
 public:
  // Stores the address alone. The caller owns the recordset from the moment VDB_Modify returns it.
  void add(CADORecordset* rs) {
    const std::lock_guard<std::mutex> lock(mutex_);
    handed_out_.insert(rs);
  }
  // Lookup and removal happen under one lock, so of two calls with the same pointer just one gets
  // true. The pointer is compared and not dereferenced.
  bool take(CADORecordset* rs) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return handed_out_.erase(rs) != 0;
  }

 private:
  std::mutex mutex_;
  std::set<CADORecordset*> handed_out_;
};

// A function-local static is built on first use, and the language makes that safe between threads.
// VDB_Modify fills this one set and VRS_CloseRS empties it.
StatementRecordsets& statement_recordsets() {
  static StatementRecordsets recordsets;
  return recordsets;
}

// A row entry's eight data bytes, as the field's type reads them. The VARIANT
// layout puts them at byte 8.
template <class T>
T data_of(const plat::Variant& entry) {
  static_assert(sizeof(T) <= 8);
  T value;
  // memcpy reads the bytes without alignment or aliasing trouble. The entry's own type tag is not
  // consulted and nothing is converted: a VT_I4 entry given for a double field has its bits taken
  // as a double, so the caller must fill each entry by the field's type.
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&entry) + 8, sizeof value);
  return value;
}

// Writes the fields of the row being added or edited from a row buffer, by each
// field's type; a single-precision field reads a double (VRS_PutRow) or a float
// (VDB_AddRow). A text entry's BSTR is freed and the entry left VT_EMPTY; only
// a VT_BSTR entry carries a text (any other gives null).
void write_row(CADORecordset* rs, int fields, plat::Variant* row, bool single_as_double) {
  // The caller must have checked that row holds at least `fields` entries and have started the row
  // with AddNew or Edit. It must also call Update afterwards, whose result is the one the exports
  // report.
  for (int i = 0; i < fields; ++i) {
    RsFieldInfo info;
    rs->GetFieldInfo(i, &info);
    plat::Variant& entry = row[i];
    switch (info.type) {
      // A VARIANT boolean is a 16-bit value (-1 for true, 0 for false), so it is read just like a
      // small integer.
      case adSmallInt: case adBoolean: rs->SetFieldValue(i, data_of<short>(entry)); break;
      case adInteger:
        // The database numbers auto-increment fields itself, so their entry is skipped, though it
        // still takes its place in the buffer. The value is read as 32 bits because `long` is
        // wider on some platforms and would take in bytes beyond a VT_I4.
        if (!info.auto_increment) rs->SetFieldValue(i, static_cast<long>(data_of<std::int32_t>(entry)));
        break;
      case adSingle:
        // The width must match what the caller stored. The double 1.5 has zeros in its low four
        // bytes, so reading it as a float would give 0.
        if (single_as_double)
          rs->SetFieldValue(i, data_of<double>(entry));
        else
          rs->SetFieldValue(i, data_of<float>(entry));
        break;
      case adDouble: rs->SetFieldValue(i, data_of<double>(entry)); break;
      // Currency is a 64-bit integer in ten-thousandths (12.34 is 123400). The units are passed on
      // whole, so no rounding through a double occurs.
      case adCurrency: rs->SetFieldValue(i, OleCurrency{data_of<std::int64_t>(entry), kOleValid}); break;
      case adDate: rs->SetFieldValue(i, OleDateTime{data_of<double>(entry), kOleValid}); break;
      case adVarChar: case adVarWChar: {
        // The text must be copied out before the entry is cleared on the next line, since clearing
        // frees the BSTR it came from.
        const std::string text = dbx::cp1251_of(entry.bstr());
        if (entry.vt() == plat::VT_BSTR) entry = plat::Variant();
        rs->SetFieldValue(i, text.c_str());
        break;
      }
      // Fields of other types, long text and binary among them, are not written and their entries
      // are ignored.
      default: break;
    }
  }
}

// Reads a field of the current row as a row entry by its type; other types
// leave the entry as it is.
template <class Key>
void read_entry(CADORecordset* rs, Key field, int type, plat::Variant& entry) {
  // The type must be the one GetFieldInfo gave for this same field, as it alone decides which kind
  // of value is asked for. Key is a field index or a field name.
  switch (type) {
    case adSmallInt: {
      // Starting from zero, here and in the integer, floating and boolean cases, means that a
      // GetFieldValue that stores nothing yields a zero entry and not a stray value.
      short v = 0;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_i2(v);
      break;
    }
    case adInteger: {
      long v = 0;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_i4(static_cast<std::int32_t>(v));
      break;
    }
    // Singles come out as doubles. VRS_PutRow reads them back as doubles, so a row from VRS_GetRow
    // can be handed to it unchanged; VDB_AddRow expects a float there instead.
    case adSingle: case adDouble: {
      double v = 0;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_r8(v);
      break;
    }
    case adCurrency: {
      OleCurrency v;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_cy(v.units);
      break;
    }
    case adDate: {
      OleDateTime v;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_date(v.date);
      break;
    }
    case adBoolean: {
      bool v = false;
      rs->GetFieldValue(field, v);
      entry = plat::Variant::from_bool(v);
      break;
    }
    case adVarChar: case adVarWChar: entry = rs->GetFieldAsStr(field); break;
    default: break;
  }
}

// The Variant type that VRS_PutField converts a value to for a field's type.
bool put_type(int ado_type, plat::VarType& vt) {
  // For a type not listed, such as adLongVarBinary, vt is left unset and false returned, so vt may
  // be used only after true. Long binary fields are written through VRS_PutBlob.
  switch (ado_type) {
    case adEmpty: vt = plat::VT_EMPTY; return true;
    case adSmallInt: vt = plat::VT_I2; return true;
    // The 64-bit field types also go through VT_I4, so a value written this way lies between
    // -2147483648 and 2147483647.
    case adInteger: case adUnsignedInt: case adBigInt: case adUnsignedBigInt: vt = plat::VT_I4; return true;
    case adSingle: vt = plat::VT_R4; return true;
    // Decimal and numeric values travel as doubles, which hold about 15 significant decimal digits
    // exactly.
    case adDouble: case adDecimal: case adNumeric: vt = plat::VT_R8; return true;
    case adCurrency: vt = plat::VT_CY; return true;
    case adDate: case adDBDate: case adDBTime: vt = plat::VT_DATE; return true;
    case adBSTR: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar:
      vt = plat::VT_BSTR;
      return true;
    case adBoolean: vt = plat::VT_BOOL; return true;
    case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt: vt = plat::VT_UI1; return true;
    default: return false;
  }
}

// Shared by the exports that read by name and by index. The field is looked up before out is
// tested, so an unknown field gives VRS_BAD_FIELD even when out is null.
template <class Key>
int get_field(CADORecordset* rs, Key field, plat::Variant* out) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    RsFieldInfo info;
    if (!rs->GetFieldInfo(field, &info)) return VRS_BAD_FIELD;
    if (!out) return VRS_FAILED;
    // A type that read_entry does not handle leaves *out as it was and still gives 1, so the
    // caller should set up *out beforehand.
    read_entry(rs, field, info.type, *out);
    return 1;
  }, dbx::quietly);
}

// Shared by the exports that write by name and by index. It sets the field without calling Update,
// which the caller does through VRS_Update once the fields are set.
template <class Key>
int put_field(CADORecordset* rs, Key field, const plat::Variant* value) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    RsFieldInfo info;
    if (!rs->GetFieldInfo(field, &info)) return VRS_BAD_FIELD;
    rs->Edit();
    plat::VarType vt;
    if (!value || !put_type(info.type, vt)) return VRS_FAILED;
    // The conversion makes a new Variant, so the caller's value keeps its type and contents. One
    // that cannot be converted gives VRS_FAILED before the field is touched.
    plat::VarResult<plat::Variant> copy = dbx::change_type(*value, vt);
    if (!copy) return VRS_FAILED;
    return rs->SetFieldValue(field, std::move(copy.value)) ? 1 : VRS_BAD_FIELD;
  }, dbx::quietly);
}

// A recordset on a whole table of the database, or null when it did not open.
RecordsetPtr open_table(CADODataBase* db, const char* table) {
  RecordsetPtr rs(dbx::new_recordset());
  // adopt takes over the reference that GetActiveConnection hands out, so it is released when this
  // function ends, whether or not the table opened.
  const ConnectionRef connection = ConnectionRef::adopt(db->GetActiveConnection());
  // The 2 goes with a table name, while VDB_Execute and VDB_Modify pass 1 with statement text. On
  // failure the Owned pointer destroys the recordset.
  if (!rs->Open(connection.get(), table, 2)) return nullptr;
  return rs;
}

// What the quoting exports give: the bytes `text` needs with its zero, copied
// into out when they fit (out then empty when size allows that much).
int quoted_out(const std::optional<std::string>& text, char* out, int size) {
  // The size plus its zero must fit an int, so INT_MAX - 1 bytes is the longest text accepted. An
  // empty text still needs 1, which keeps 0 free to mean that there is no result.
  if (!text || text->size() >= static_cast<std::size_t>(INT_MAX)) return 0;
  const int needed = static_cast<int>(text->size()) + 1;
  // For a text of 8 bytes needed is 9: a size of 9 copies it all, a size of 8 writes just a zero
  // at the start. No truncated text is ever given, since half a quoted name would be wrong SQL.
  if (out && size >= needed) {
    std::memcpy(out, text->c_str(), static_cast<std::size_t>(needed));
  } else if (out && size > 0) {
    out[0] = '\0';
  }
  // The same number is returned whether or not the text was copied, so the caller compares it with
  // size to tell.
  return needed;
}

}  // namespace

namespace dbx {

// The new object is destroyed by its Owned pointer if Open fails or throws. Only after success is
// it released, and then the caller owns it.
CADODataBase* connect_database(const char* connection) {
  Owned<CADODataBase> db(new_database());
  return db->Open(connection, "", "") ? db.release() : nullptr;
}

}  // namespace dbx

// A call with a null out gives the length to allocate and a second call fills the buffer. A null
// name gives 0, as does one that cannot be quoted.
ORDEL_EXPORT int VDB_QuoteName(const char* name, char* out, int size) {
  return name ? quoted_out(dbx::jet_quote_name(name), out, size) : 0;
}

// Quotes for use inside a connection string, not in SQL, under the same buffer rules as
// VDB_QuoteName.
ORDEL_EXPORT int VDB_QuoteValue(const char* value, char* out, int size) {
  return value ? quoted_out(dbx::quote_conn_value(value), out, size) : 0;
}

// The data-access components here are the library itself, never older than
// callers expect, so no version is checked before opening.
ORDEL_EXPORT CADODataBase* VDB_OpenDB(const char* path) {
  return dbx::boundary(
      nullptr,
      [&] {
        // The temporary string lives until the whole expression ends, so its c_str stays valid
        // throughout the connect. A null path is treated as an empty one.
        return dbx::connect_database(dbx::jet_connection(path ? path : "").c_str());
      },
      dbx::quietly);
}

// A database in a transaction stays open: closing it would fail.
ORDEL_EXPORT int VDB_CloseDB(CADODataBase** db) {
  // Success sets the caller's variable to null, so a second call with that variable ends here with
  // VDB_BAD_DB. If Close throws, Destroy is not reached and the handle remains usable.
  if (!db || !open_db(*db)) return VDB_BAD_DB;
  return dbx::boundary(VRS_FAILED, [&] {
    (*db)->Close();
    (*db)->Destroy(1);
    *db = nullptr;
    return 1;
  }, dbx::quietly);
}

ORDEL_EXPORT CADORecordset* VDB_Execute(CADODataBase* db, const char* query, int* rows, int* fields) {
  if (!open_db(db)) return nullptr;
  return dbx::boundary(
      nullptr,
      [&] {
        RecordsetPtr rs(dbx::new_recordset());
        const ConnectionRef connection = ConnectionRef::adopt(db->GetActiveConnection());
        rs->Open(connection.get(), query, 1);
        const int n = rs->GetRecordCount();
        if (rows) *rows = n;
        // An empty result reports 0 fields even though the query has columns; VRS_ColCount gives
        // their number. The test is for non-zero, so a negative count would be treated as having
        // rows.
        const int columns = n != 0 ? rs->GetFieldCount() : 0;
        if (fields) *fields = columns;
        // Leaves the caller on the first row, ready to read. An empty recordset is not moved,
        // because that would report an error.
        if (n != 0) rs->MoveFirst();
        return rs.release();
      },
      dbx::quietly);
}

ORDEL_EXPORT CADORecordset* VDB_Modify(CADODataBase* db, const char* statement) {
  if (!open_db(db)) return nullptr;
  return dbx::boundary(
      nullptr,
      [&] {
        RecordsetPtr rs(dbx::new_recordset());
        const ConnectionRef connection = ConnectionRef::adopt(db->GetActiveConnection());
        rs->Open(connection.get(), statement, 1);
        // Registered while the Owned pointer still holds it: if the insertion runs out of memory,
        // the recordset is destroyed and not lost.
        statement_recordsets().add(rs.get());
        return rs.release();
      },
      dbx::quietly);
}

// The three transaction exports pass on the database object's own result. A null handle gives 0
// and an escaping error VRS_FAILED; whether the database is open is left to the object.
ORDEL_EXPORT int VDB_BegTransDB(CADODataBase* db) {
  return db ? dbx::boundary(VRS_FAILED, [&] { return db->BeginTransaction(); }, dbx::quietly) : 0;
}

ORDEL_EXPORT int VDB_EndTransDB(CADODataBase* db) {
  return db ? dbx::boundary(VRS_FAILED, [&] { return db->CommitTransaction(); }, dbx::quietly) : 0;
}

ORDEL_EXPORT int VDB_BackTransDB(CADODataBase* db) {
  return db ? dbx::boundary(VRS_FAILED, [&] { return db->RollbackTransaction(); }, dbx::quietly) : 0;
}

// A table that does not open, or a row that cannot be started, fails rather
// than "succeeding" with nothing written.
ORDEL_EXPORT int VDB_AddRow(CADODataBase* db, const char* table, plat::Variant* row, int entries) {
  if (!open_db(db)) return VDB_BAD_DB;
  return dbx::boundary(VRS_FAILED, [&] {
    // The table is opened anew for each row added, and the recordset is destroyed on return
    // whatever the outcome.
    const RecordsetPtr rs = open_table(db, table);
    if (!rs) return VRS_FAILED;
    const int fields = rs->GetFieldCount();
    // Checked before AddNew, so a short buffer leaves no half-started row. One entry is needed for
    // each field, auto-increment ones included; extra entries are ignored.
    if (!row || entries < fields) return VRS_BAD_FIELD;
    if (!rs->AddNew()) return VRS_FAILED;
    // Singles are read as floats here. Text entries are emptied as they are written, so after a
    // failed Update the caller must fill them again before another try.
    write_row(rs.get(), fields, row, false);
    return rs->Update() ? 1 : VRS_FAILED;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_CloseRS(CADORecordset** rs) {
  // The address is taken out before the object is destroyed, so a later recordset that happens to
  // get the same address is not mistaken for a statement's.
  const bool from_statement = rs && *rs && statement_recordsets().take(*rs);
  // A closed recordset is accepted only if VDB_Modify handed it out; any other closed one gives
  // VRS_BAD_RS.
  if (!rs || (!from_statement && !open_rs(*rs))) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    if ((*rs)->IsOpen()) (*rs)->Close();
    (*rs)->Destroy(1);
    *rs = nullptr;
    return 1;
  }, dbx::quietly);
}

// Counting also moves to the first row, so calling this in the middle of a walk loses the
// position. A null or closed handle gives 0, the same as an empty recordset.
ORDEL_EXPORT int VRS_RowCount(CADORecordset* rs) {
  if (!open_rs(rs)) return 0;
  return dbx::boundary(VRS_FAILED, [&] {
    const int n = rs->GetRecordCount();
    if (n != 0) rs->MoveFirst();
    return n;
  }, dbx::quietly);
}

// Only a recordset with rows moves to its first one: an empty one would report.
ORDEL_EXPORT int VRS_ColCount(CADORecordset* rs) {
  if (!open_rs(rs)) return 0;
  return dbx::boundary(VRS_FAILED, [&] {
    const int n = rs->GetFieldCount();
    // Being at both ends at once is how a recordset shows that it has no rows. Otherwise this
    // moves to the first row, as VRS_RowCount does.
    if (n != 0 && !(rs->IsEof() && rs->IsBof())) rs->MoveFirst();
    return n;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_First(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    if (rs->GetRecordCount() == 0) return VRS_NO_ROW;
    rs->MoveFirst();
    return 1;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_Last(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  // The comma makes the lambda's result the int 1, whatever MoveLast itself returns.
  return dbx::boundary(VRS_FAILED, [&] { return rs->MoveLast(), 1; }, dbx::quietly);
}

// Never leaves the position beyond either end.
ORDEL_EXPORT int VRS_Next(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    rs->MoveNext();
    if (!rs->IsEof()) return 1;
    // On row 3 of 3, MoveNext passes the end, MoveLast returns to row 3 and the caller gets
    // VRS_NO_ROW. The last row stays current and can still be read.
    rs->MoveLast();
    return VRS_NO_ROW;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_Prev(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    rs->MovePrevious();
    if (!rs->IsBof()) return 1;
    // The mirror of VRS_Next: a step back from row 1 ends on row 1 again with VRS_NO_ROW.
    rs->MoveFirst();
    return VRS_NO_ROW;
  }, dbx::quietly);
}

// Rows count from 1: row 0 or below is out of range as well.
ORDEL_EXPORT int VRS_GoTo(CADORecordset* rs, int row) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_RS, [&] {
    // With 5 rows, 1 to 5 are accepted, while 0 and 6 give VRS_NO_ROW and leave the position
    // alone.
    if (row < 1 || rs->GetRecordCount() < row) return VRS_NO_ROW;
    rs->SetAbsolutePosition(row);
    return 1;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_IsEOF(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    // Tells whether the current row is the last, by stepping ahead, looking and stepping back. On
    // row 3 of 3 the step reaches the end; on row 2 it reaches row 3, which is not the end. Either
    // way the starting row is current again.
    rs->MoveNext();
    const int last = rs->IsEOF();
    rs->MovePrevious();
    return last;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_IsBOF(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    // The same probe in the other direction: true when the current row is the first. The steps
    // must stay paired, or asking would move the caller's position.
    rs->MovePrevious();
    const int first = rs->IsBOF();
    rs->MoveNext();
    return first;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetBmk(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(0, [&] { return rs->GetBookmark(); }, dbx::quietly);
}

// Takes no bookmark from the caller: the recordset itself keeps the place, which VRS_GetBmk has it
// record.
ORDEL_EXPORT int VRS_SetBmk(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] { return rs->SetBookmark(), 1; }, dbx::quietly);
}

ORDEL_EXPORT int VRS_AddNew(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] { return rs->AddNew() ? 1 : VRS_BAD_FIELD; }, dbx::quietly);
}

ORDEL_EXPORT int VRS_DelRow(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    if (rs->GetRecordCount() == 0) return VRS_NO_ROW;
    if (!rs->Delete()) return VRS_BAD_RS;
    // A deleted row stays current until the position moves, so this steps off it: deleting row 3
    // leaves row 2 current.
    rs->MovePrevious();
    return 1;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_Update(CADORecordset* rs) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] { return rs->Update() ? 1 : VRS_BAD_RS; }, dbx::quietly);
}

// The buffer needs an entry for each field. Entries whose field type read_entry does not handle
// keep their old contents, so set them up before the call.
ORDEL_EXPORT int VRS_GetRow(CADORecordset* rs, plat::Variant* row, int entries) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    const int fields = rs->GetFieldCount();
    if (!row || entries < fields) return VRS_BAD_FIELD;
    for (int i = 0; i < fields; ++i) {
      RsFieldInfo info;
      rs->GetFieldInfo(i, &info);
      read_entry(rs, i, info.type, row[i]);
    }
    return 1;
  }, dbx::quietly);
}

// Gives the result of the update that writes the row, as VRS_Update does.
ORDEL_EXPORT int VRS_PutRow(CADORecordset* rs, plat::Variant* row, int entries) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    const int fields = rs->GetFieldCount();
    if (!row || entries < fields) return VRS_BAD_FIELD;
    // Edit comes after the buffer check, so a refused buffer does not begin an edit. write_row
    // then reads singles as doubles and empties the text entries.
    rs->Edit();
    write_row(rs, fields, row, true);
    return rs->Update() ? 1 : VRS_BAD_RS;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetField(CADORecordset* rs, const char* name, plat::Variant* out) { return get_field(rs, name, out); }
ORDEL_EXPORT int VRS_GetIField(CADORecordset* rs, int index, plat::Variant* out) { return get_field(rs, index, out); }

ORDEL_EXPORT int VRS_PutField(CADORecordset* rs, const char* name, const plat::Variant* value) {
  return put_field(rs, name, value);
}
ORDEL_EXPORT int VRS_PutIField(CADORecordset* rs, int index, const plat::Variant* value) {
  return put_field(rs, index, value);
}

ORDEL_EXPORT int VRS_ValueAt(CADORecordset* rs, int index, plat::Variant* out) {
  // The class is final: its own type is the one test a walk's every read needs.
  if (!rs || !out || typeid(*rs) != typeid(dbx::RecordsetObject)) return VRS_BAD_RS;
  // The exact type was just compared, so the static_cast is valid and spares each read a
  // dynamic_cast.
  const auto* object = static_cast<const dbx::RecordsetObject*>(rs);
  return dbx::boundary(VRS_BAD_FIELD, [&] { return object->field_type_and_value(index, *out); }, dbx::quietly);
}

ORDEL_EXPORT int VRS_ReadAt(CADORecordset* rs, int index, VRS_READ* out) {
  if (!rs || !out || typeid(*rs) != typeid(dbx::RecordsetObject)) return VRS_BAD_RS;
  const auto* object = static_cast<const dbx::RecordsetObject*>(rs);
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    const dbx::Cell* cell = nullptr;
    // This must set cell before it returns, since the lines below read through it without a test.
    const int type = object->field_type_and_cell(index, cell);
    VRS_READ read{VRS_READ_OTHER, 0, 0, nullptr};
    if (cell->is_null() || cell->is_empty()) {
      read.kind = VRS_READ_NULL;
    } else if (const std::optional<std::u16string_view> text = cell->text()) {
      // The characters are not copied: the pointer leads into the recordset's own cell, so the
      // caller must not free it or keep it once that cell changes. The length counts UTF-16 units
      // ("abc" gives 3), and a view promises no closing zero.
      read = {VRS_READ_TEXT, static_cast<std::int32_t>(text->size()), 0, text->data()};
    } else if (const std::optional<double> x = cell->number()) {
      read = {VRS_READ_NUMBER, 0, *x, nullptr};
    }
    *out = read;
    return type;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetType(CADORecordset* rs, int index) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    RsFieldInfo info;
    return rs->GetFieldInfo(index, &info) ? info.type : VRS_BAD_FIELD;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_FieldTypeAt(CADORecordset* rs, int index) {
  // dynamic_cast gives null for a null handle as well as for any other class, so one test covers
  // both.
  const auto* object = dynamic_cast<const dbx::RecordsetObject*>(rs);
  if (!object) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] { return object->field_type(index); }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetSize(CADORecordset* rs, int index) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    RsFieldInfo info;
    // This is the size the field is declared with; VRS_SizeBlob gives the size of the current
    // row's data.
    return rs->GetFieldInfo(index, &info) ? info.defined_size : VRS_BAD_FIELD;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetFieldName(CADORecordset* rs, int index, plat::Variant* out) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    RsFieldInfo info;
    if (!out || !rs->GetFieldInfo(index, &info)) return VRS_BAD_FIELD;
    *out = dbx::text_variant(info.name);
    return 1;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetFieldNum(CADORecordset* rs, const char* name) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    const int fields = rs->GetFieldCount();
    for (int i = 0; i < fields; ++i) {
      RsFieldInfo info;
      // Case matters, so "ID" does not find "Id", and the first match wins. Indexes start at 0, so
      // a result of 0 means the first field was found. A null name is searched for as an empty
      // one.
      if (rs->GetFieldInfo(i, &info) && std::strcmp(info.name, name ? name : "") == 0) return i;
    }
    return VRS_BAD_FIELD;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_PutBlob(CADORecordset* rs, const char* name, const void* bytes, std::uint32_t count) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    RsFieldInfo info;
    // Checked before Edit, so a wrong field leaves the row alone. As with VRS_PutField, storing
    // the row takes a later VRS_Update.
    if (!rs->GetFieldInfo(name, &info) || info.type != adLongVarBinary) return VRS_BAD_FIELD;
    rs->Edit();
    return rs->AppendChunk(name, bytes, count) ? 1 : VRS_BAD_FIELD;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_SizeBlob(CADORecordset* rs, const char* name) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_FAILED, [&] {
    RsFieldInfo info;
    // 0 stands for an empty blob, an unknown field and a field of another type alike.
    return rs->GetFieldInfo(name, &info) && info.type == adLongVarBinary ? info.actual_size : 0;
  }, dbx::quietly);
}

ORDEL_EXPORT int VRS_GetBlob(CADORecordset* rs, const char* name, void* buffer, std::uint32_t size,
                              std::uint32_t* needed) {
  if (!open_rs(rs)) return VRS_BAD_RS;
  return dbx::boundary(VRS_BAD_FIELD, [&] {
    RsFieldInfo info;
    if (!rs->GetFieldInfo(name, &info) || info.type != adLongVarBinary) return VRS_BAD_FIELD;
    const auto actual = static_cast<std::uint32_t>(info.actual_size);
    // Set before the size test so that a caller with a short buffer learns what to allocate: for a
    // blob of 5000 bytes and a size of 4096, needed becomes 5000, the result is VRS_BAD_FIELD and
    // the buffer is untouched.
    if (needed) *needed = actual;
    if (size < actual) return VRS_BAD_FIELD;
    return rs->GetChunk(name, buffer, size) ? 1 : VRS_BAD_FIELD;
  }, dbx::quietly);
}

// The exports are what the header says they are: callers, and the script
// library's binding, call them through these types (a row buffer with its
// number of entries, a blob buffer with its size).
static_assert(std::is_same_v<decltype(&VDB_OpenDB), VDB_OpenDBFn>);
static_assert(std::is_same_v<decltype(&VDB_CloseDB), VDB_CloseDBFn>);
static_assert(std::is_same_v<decltype(&VDB_Execute), VDB_ExecuteFn>);
static_assert(std::is_same_v<decltype(&VDB_Modify), VDB_ModifyFn>);
static_assert(std::is_same_v<decltype(&VDB_BegTransDB), VDB_TransFn>);
static_assert(std::is_same_v<decltype(&VDB_EndTransDB), VDB_TransFn>);
static_assert(std::is_same_v<decltype(&VDB_BackTransDB), VDB_TransFn>);
static_assert(std::is_same_v<decltype(&VDB_AddRow), VDB_AddRowFn>);
static_assert(std::is_same_v<decltype(&VRS_CloseRS), VRS_CloseRSFn>);
// The exports that take just a recordset handle share VRS_Fn, so giving one of them another
// parameter stops the build here until it has a type of its own.
static_assert(std::is_same_v<decltype(&VRS_RowCount), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_ColCount), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_First), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_Last), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_Next), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_Prev), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_GoTo), VRS_GoToFn>);
static_assert(std::is_same_v<decltype(&VRS_IsEOF), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_IsBOF), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_GetBmk), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_SetBmk), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_AddNew), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_DelRow), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_Update), VRS_Fn>);
static_assert(std::is_same_v<decltype(&VRS_GetRow), VRS_RowFn>);
static_assert(std::is_same_v<decltype(&VRS_PutRow), VRS_RowFn>);
static_assert(std::is_same_v<decltype(&VRS_GetField), VRS_GetFieldFn>);
static_assert(std::is_same_v<decltype(&VRS_GetIField), VRS_GetIFieldFn>);
static_assert(std::is_same_v<decltype(&VRS_PutField), VRS_PutFieldFn>);
static_assert(std::is_same_v<decltype(&VRS_PutIField), VRS_PutIFieldFn>);
static_assert(std::is_same_v<decltype(&VRS_GetType), VRS_FieldIntFn>);
static_assert(std::is_same_v<decltype(&VRS_GetSize), VRS_FieldIntFn>);
static_assert(std::is_same_v<decltype(&VRS_FieldTypeAt), VRS_FieldIntFn>);
static_assert(std::is_same_v<decltype(&VRS_ValueAt), VRS_ValueAtFn>);
static_assert(std::is_same_v<decltype(&VRS_ReadAt), VRS_ReadAtFn>);
static_assert(std::is_same_v<decltype(&VRS_GetFieldName), VRS_GetFieldNameFn>);
static_assert(std::is_same_v<decltype(&VRS_GetFieldNum), VRS_NameFn>);
static_assert(std::is_same_v<decltype(&VRS_PutBlob), VRS_PutBlobFn>);
static_assert(std::is_same_v<decltype(&VRS_SizeBlob), VRS_NameFn>);
static_assert(std::is_same_v<decltype(&VRS_GetBlob), VRS_GetBlobFn>);
