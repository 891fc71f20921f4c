/*
 * Turns calls on the database library's entry table, dbb, into the plain answers macros work with:
 * 0 or 1, a type letter, a clamped count, a code, or a text in the program's code page. Recordsets
 * from a query or statement pass through unless_failed, so the caller holds either a usable one or
 * null. Field routines accept a name or a position and mostly settle the name first through
 * position_of. Some entries are tested for null before the call and the others are called
 * directly, so the table must be bound first.
 */
#include "macro/adb_wrappers.h"

#include <cstring>
#include <string_view>

#include "core/binding/dbbind.h"
#include "dabrix/ado_enums.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

std::string adb_text_of(const plat::Variant& v) {
  const auto text = v.to_text();
  return text ? plat::utf16_to_cp1251(text.value) : std::string();
}

CADODataBase* adb_connect(const char* connection) {
  char chosen[VCR_CONNSTR_SIZE] = {};
  if (!connection || !*connection) {
    // With no text given the chooser fills the buffer. Null is returned when the chooser is
    // absent, answers 0 or leaves the buffer empty, so VCR_Connect is not tried with an empty
    // text.
    if (!dbb.VCR_GetConnStr || !dbb.VCR_GetConnStr(chosen) || !chosen[0]) return nullptr;
    connection = chosen;
  }
  return dbb.VCR_Connect ? dbb.VCR_Connect(connection) : nullptr;
}

// The entry gets the address of the parameter, which is a local copy. The caller's own pointer
// keeps its old value and must be dropped after the close.
int adb_disconnect(CADODataBase* db) { return dbb.VDB_CloseDB && dbb.VDB_CloseDB(&db) != 0 ? 1 : 0; }

namespace adb_wrap_impl {

// The library hands back the recordset of a statement that failed too (its
// error kept): such a one is closed here and counts as none.
CADORecordset* unless_failed(CADORecordset* rs, bool rows_wanted) {
  if (!rs) return nullptr;
  // A query must also leave the recordset open. A statement without rows may rightly hand back a
  // closed one, so adb_modify passes false.
  if (rs->GetLastErrorCode() == 0 && (!rows_wanted || rs->IsOpen())) return rs;
  if (dbb.VRS_CloseRS(&rs) != 1 && rs) rs->Destroy(1);
  return nullptr;
}

}  // namespace adb_wrap_impl

CADORecordset* adb_execute(CADODataBase* db, const char* sql) {
  int rows = 0, fields = 0;
  return adb_wrap_impl::unless_failed(dbb.VDB_Execute ? dbb.VDB_Execute(db, sql, &rows, &fields) : nullptr, true);
}

int adb_rs_close(CADORecordset* rs) { return dbb.VRS_CloseRS && dbb.VRS_CloseRS(&rs) != 0 ? 1 : 0; }

int adb_rs_col_count(CADORecordset* rs) {
  const int n = dbb.VRS_ColCount ? dbb.VRS_ColCount(rs) : 0;
  return n < 0 ? 0 : n;
}

int adb_rs_row_count(CADORecordset* rs) {
  const int n = dbb.VRS_RowCount ? dbb.VRS_RowCount(rs) : 0;
  return n < 0 ? 0 : n;
}

namespace adb_wrap_impl {

// A name becomes a position; a negative answer is the library's code.
int position_of(CADORecordset* rs, int position, const char* name) {
  // When a name is given the position is ignored. Callers test the result for a negative value
  // before using it as a position.
  return name ? adb_rs_field_num(rs, name) : position;
}

}  // namespace adb_wrap_impl

const char* adb_type_letter(int type) {
  switch (type) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21: return "N";
    case 5: return "F";
    case 6: return "R";
    case 7: return "D";
    case 11: return "L";
    case 202: return "C";
    case 205: return "B";
    default: return "?";
  }
}

const char* adb_rs_type_letter(CADORecordset* rs, int position, const char* name) {
  const int at = adb_wrap_impl::position_of(rs, position, name);
  if (at < 0 || !dbb.VRS_GetType) return "?";
  return adb_type_letter(dbb.VRS_GetType(rs, at));
}

int adb_rs_field_size(CADORecordset* rs, int position, const char* name) {
  const int at = adb_wrap_impl::position_of(rs, position, name);
  if (at < 0 || !dbb.VRS_GetSize) return 0;
  const int size = dbb.VRS_GetSize(rs, at);
  return size < 0 ? 0 : size;
}

int adb_rs_get_ifield(CADORecordset* rs, int position, const char* name, plat::Variant* out) {
  const int at = adb_wrap_impl::position_of(rs, position, name);
  // The name, the type and the value are asked for in that order, and the first negative code is
  // the answer. On success the type code is returned, not what VRS_GetIField answered.
  if (at < 0) return at;
  const int type = dbb.VRS_GetType(rs, at);
  if (type < 0) return type;
  const int got = dbb.VRS_GetIField(rs, at, out);
  return got < 0 ? got : type;
}

int adb_rs_get_variant(CADORecordset* rs, int position, const char* name, plat::Variant* out) {
  if (!rs) return 0;
  try {
    // Reads by position try the quickest entry first and fall back step by step. A read by name
    // goes straight to the field description.
    if (!name && dbb.VRS_ValueAt) {
      // Type and value in one call; a failure takes the paths below, which report it.
      const int type = dbb.VRS_ValueAt(rs, position, out);
      if (type > 0) return type;
    }
    if (!name && dbb.VRS_FieldTypeAt) {
      // The type alone: a walk reads fields by position row after row. Any
      // failure takes the description's path below, which reports it.
      const int type = dbb.VRS_FieldTypeAt(rs, position);
      // Once the type is known there is no further fallback: a failed value read answers 0 here.
      if (type > 0) return rs->GetFieldValue(position, *out) ? type : 0;
    }
    RsFieldInfo info{};
    const int known = name ? rs->GetFieldInfo(name, &info) : rs->GetFieldInfo(position, &info);
    if (!known) return 0;
    const int got = name ? rs->GetFieldValue(name, *out) : rs->GetFieldValue(position, *out);
    return got ? info.type : 0;
  } catch (const plat::ComError&) {
    return 0;
  }
}

int adb_rs_read_at(CADORecordset* rs, int position, VRS_READ* out) {
  if (!rs || !dbb.VRS_ReadAt) return 0;
  const int type = dbb.VRS_ReadAt(rs, position, out);
  return type > 0 ? type : 0;
}

int adb_rs_first(CADORecordset* rs) { return dbb.VRS_First(rs); }
int adb_rs_last(CADORecordset* rs) { return dbb.VRS_Last(rs); }

namespace adb_wrap_impl {

int move_quiet(CADORecordset* rs, bool forward) {
  if (!rs) return 0;
  rs->SetShowErrors(0);
  const int moved = forward ? rs->MoveNext() : rs->MovePrevious();
  rs->SetShowErrors(1);
  return moved ? 1 : 0;
}

}  // namespace adb_wrap_impl

int adb_rs_next_quiet(CADORecordset* rs) { return adb_wrap_impl::move_quiet(rs, true); }
int adb_rs_prev_quiet(CADORecordset* rs) { return adb_wrap_impl::move_quiet(rs, false); }

int adb_rs_goto(CADORecordset* rs, int n) {
  if (!rs) return VRS_BAD_RS;
  int cursor = ado::adOpenStatic;
  try {
    cursor = rs->GetCursorType();
  } catch (const plat::ComError&) {
    return VRS_BAD_RS;
  }
  // Other cursors can jump by themselves. A forward-only one is walked from its first record with
  // n - 1 moves: for n = 3 on two records, the second move reaches the end and the answer is 0.
  if (cursor != ado::adOpenForwardOnly) return dbb.VRS_GoTo(rs, n);
  if (n < 1) return 0;
  rs->MoveFirst();
  for (int i = 1; i < n; ++i) {
    if (rs->IsEOF()) return 0;
    rs->MoveNext();
  }
  return rs->IsEOF() ? 0 : 1;
}

int adb_modify(CADODataBase* db, const char* sql) {
  CADORecordset* rs = adb_wrap_impl::unless_failed(dbb.VDB_Modify ? dbb.VDB_Modify(db, sql) : nullptr, false);
  if (!rs) return 0;
  // A statement's recordset carries no rows the caller wants.
  if (dbb.VRS_CloseRS(&rs) != 1 && rs) rs->Destroy(1);
  return 1;
}

int adb_rs_delete(CADORecordset* rs) { return dbb.VRS_DelRow(rs); }
int adb_rs_update(CADORecordset* rs) { return dbb.VRS_Update(rs); }

int adb_transaction(CADODataBase* db, int code) {
  const VDB_TransFn fn = code == 361 ? dbb.VDB_BegTransDB : code == 362 ? dbb.VDB_EndTransDB
                         : code == 363 ? dbb.VDB_BackTransDB : nullptr;
  if (!fn) return 0;
  // Begin answers the new nesting level; commit and roll back answer 0 when
  // done (a failure's HRESULT otherwise).
  const int answer = fn(db);
  // A nested begin that answers level 2 gives 1, and a commit that answers 0 gives 1 as well.
  return (code == 361 ? answer >= 1 : answer == 0) ? 1 : 0;
}

int adb_rs_is_bof(CADORecordset* rs) { return rs && rs->IsBOF() ? 1 : 0; }
int adb_rs_is_eof(CADORecordset* rs) { return rs && rs->IsEOF() ? 1 : 0; }

int adb_rs_field_num(CADORecordset* rs, const char* name) { return dbb.VRS_GetFieldNum(rs, name); }

int adb_rs_field_name(CADORecordset* rs, int position, char* out) {
  plat::Variant name;
  if (dbb.VRS_GetFieldName(rs, position, &name) != 1) return 0;
  const std::string text = adb_text_of(name);
  // At most 255 bytes are copied, so the terminator still fits the caller's 256-byte buffer.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return 1;
}

int adb_rs_put_value(CADORecordset* rs, int position, const char* name, int is_text, double number,
                     const char* text) {
  // A null text is stored as an empty one. The number is ignored when is_text is set, and the text
  // when it is not.
  const plat::Variant value = is_text ? plat::Variant::from_text(plat::cp1251_to_utf16(text ? text : ""))
                                      : plat::Variant::from_r8(number);
  return position < 0 ? dbb.VRS_PutField(rs, name, &value) : dbb.VRS_PutIField(rs, position, &value);
}

int adb_is_interbase(CADODataBase* db) {
  if (!db) return 0;
  plat::Variant v;
  if (!db->GetConnValueProp("DBMS Name", &v)) return 0;
  const std::string name = adb_text_of(v);
  // The search is case-sensitive and accepts the word anywhere in the name, so a version or vendor
  // text around it does no harm.
  return name.find("Interbase") != std::string::npos || name.find("Firebird") != std::string::npos ? 1 : 0;
}
