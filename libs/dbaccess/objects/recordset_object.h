// The recordset object over the library's recordset engine (dbx::Recordset).
// Its operations live in three units: recordset_object.cpp (construction,
// opening, navigation, the error report), recordset_object_fields.cpp (field
// values) and recordset_object_edit.cpp (editing, search, persistence,
// properties).
#pragma once

#include <set>
#include <string>

#include "dabrix/CADORecordset.h"
#include "libs/dbaccess/engine/command.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/properties.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/engine/ref.h"
#include "libs/dbaccess/objects/boundary.h"

namespace dbx {

// A field as an operation was given it: by name, or by index (of which the low
// 16 bits count).
struct FieldKey {
  const char* name;  // null for the index form
  int index;

  static FieldKey of(const char* name) { return {text_or_empty(name), 0}; }
  static FieldKey of(int index) { return {nullptr, index}; }
  // As a call line prints it: the name, or the index as a 16-bit number.
  std::string text() const;
};

class RecordsetObject final : public CADORecordset {
 public:
  explicit RecordsetObject(CADODataBase* db = nullptr);
  ~RecordsetObject() { teardown(); }

  int Clone(CADORecordset* target) override;
  void SetShowErrors(int show) override { reporting_.show = show; }

  int SetFieldValue(const char* name, plat::Variant value) override;
  int SetFieldValue(int index, plat::Variant value) override;
  int SetFieldValue(const char* name, OleCurrency value) override;
  int SetFieldValue(int index, OleCurrency value) override;
  int SetFieldValue(const char* name, bool value) override;
  int SetFieldValue(int index, bool value) override;
  int SetFieldValue(const char* name, OleDateTime value) override;
  int SetFieldValue(int index, OleDateTime value) override;
  int SetFieldValue(const char* name, const char* value) override;
  int SetFieldValue(int index, const char* value) override;
  int SetFieldValue(const char* name, double value) override;
  int SetFieldValue(int index, double value) override;
  int SetFieldValue(const char* name, float value) override;
  int SetFieldValue(int index, float value) override;
  int SetFieldValue(const char* name, std::uint32_t value) override;
  int SetFieldValue(int index, std::uint32_t value) override;
  int SetFieldValue(const char* name, long value) override;
  int SetFieldValue(int index, long value) override;
  int SetFieldValue(const char* name, int value) override;
  int SetFieldValue(int index, int value) override;
  int SetFieldValue(const char* name, short value) override;
  int SetFieldValue(int index, short value) override;
  int SetFieldEmpty(const char* name) override;
  int SetFieldEmpty(int index) override;

  HRESULT CancelUpdate() override;
  int Update() override;
  void Edit() override;
  int AddNew(DbxRecordBinding* binding) override;
  int AddNew() override;
  int Find(const char* criteria, int direction) override;
  int FindFirst(const char* criteria) override;
  int FindNext() override;

  CADORecordset* Destroy(int flags) override;

  plat::Variant GetQuery() override;
  void SetQuery(const char* query) override { query_ = text_or_empty(query); }
  int RecordBinding(DbxRecordBinding* binding) override;
  int GetRecordCount() override;
  int IsOpen() override;
  void Close() override;
  int GetLockType() override { return rs().lock_type(); }
  int SetLockType(int type) override;
  int GetCursorType() override { return rs().cursor_type(); }
  int SetCursorType(int type) override;
  int GetCursorLocation() override { return rs().cursor_location(); }
  int SetCursorLocation(int location) override;
  int GetCacheSize() override { return static_cast<int>(rs().cache_size()); }
  int SetCasheSize(int rows) override;
  int GetMaxRecords() override { return static_cast<int>(rs().max_records()); }
  int SetMaxRecords(int rows) override;

  int GetCountRsProp() override;
  plat::Variant GetRsNameProp(int index) override;
  int GetRsValueProp(int index, plat::Variant* out) override;
  int GetRsValueProp(const char* name, plat::Variant* out) override;
  int SetRsValueProp(int index, plat::Variant* value) override;
  int SetRsValueProp(const char* name, plat::Variant* value) override;

  int Open(const char* text, int kind) override;
  int Open(CADODataBase* db, const char* text, int kind) override;
  int Open(IDbxConnection* connection, const char* text, int kind) override;
  int OpenSchema(int schema, const char* schema_id) override;
  int GetFieldCount() override;

  int GetFieldValue(const char* name, plat::Variant& value) override;
  int GetFieldValue(int index, plat::Variant& value) override;
  int GetFieldValue(const char* name, OleCurrency& value, const OleCurrency& by_default) override;
  int GetFieldValue(int index, OleCurrency& value, const OleCurrency& by_default) override;
  int GetFieldValue(const char* name, OleCurrency& value) override;
  int GetFieldValue(int index, OleCurrency& value) override;
  int GetFieldValue(const char* name, bool& value, bool by_default) override;
  int GetFieldValue(int index, bool& value, bool by_default) override;
  int GetFieldValue(const char* name, bool& value) override;
  int GetFieldValue(int index, bool& value) override;
  int GetFieldValue(int index, OleDateTime& value, const OleDateTime& by_default) override;
  int GetFieldValue(const char* name, OleDateTime& value, const OleDateTime& by_default) override;
  int GetFieldValue(int index, OleDateTime& value) override;
  int GetFieldValue(const char* name, OleDateTime& value) override;
  int GetFieldValue(int index, double& value, double by_default) override;
  int GetFieldValue(const char* name, double& value, double by_default) override;
  int GetFieldValue(int index, double& value) override;
  int GetFieldValue(const char* name, double& value) override;
  int GetFieldValue(int index, long& value, long by_default) override;
  int GetFieldValue(const char* name, long& value, long by_default) override;
  int GetFieldValue(int index, long& value) override;
  int GetFieldValue(const char* name, long& value) override;
  int GetFieldValue(int index, int& value, int by_default) override;
  int GetFieldValue(const char* name, int& value, int by_default) override;
  int GetFieldValue(int index, int& value) override;
  int GetFieldValue(const char* name, int& value) override;
  int GetFieldValue(int index, std::uint32_t& value, std::uint32_t by_default) override;
  int GetFieldValue(const char* name, std::uint32_t& value, std::uint32_t by_default) override;
  int GetFieldValue(int index, std::uint32_t& value) override;
  int GetFieldValue(const char* name, std::uint32_t& value) override;
  int GetFieldValue(int index, short& value, short by_default) override;
  int GetFieldValue(const char* name, short& value, short by_default) override;
  int GetFieldValue(int index, short& value) override;
  int GetFieldValue(const char* name, short& value) override;

  plat::Variant GetFieldAsStr(int index, const char* by_default) override;
  plat::Variant GetFieldAsStr(const char* name, const char* by_default) override;
  plat::Variant GetFieldAsStr(int index) override;
  plat::Variant GetFieldAsStr(const char* name) override;
  int IsFieldNull(int index) override;
  int IsFieldNull(const char* name) override;
  int IsFieldEmpty(int index) override;
  int IsFieldEmpty(const char* name) override;

  int IsEof() override;
  int IsEOF() override;
  int IsBof() override;
  int IsBOF() override;
  int MoveFirst() override;
  int MoveNext() override;
  int MovePrevious() override;
  int MoveLast() override;
  int GetAbsolutePage() override;
  int SetAbsolutePage(int page) override;
  int GetPageCount() override;
  int GetPageSize() override;
  void SetPageSize(int rows) override;
  int GetAbsolutePosition() override;
  int SetAbsolutePosition(int position) override;

  int GetFieldInfo(int index, RsFieldInfo* info) override;
  int GetFieldInfo(const char* name, RsFieldInfo* info) override;
  int GetCountFieldProp(int index) override;
  int GetCountFieldProp(const char* name) override;
  plat::Variant GetFieldNameProp(int index, int property) override;
  plat::Variant GetFieldNameProp(const char* name, int property) override;
  int GetFieldValuePropSS(const char* name, const char* property, plat::Variant* out) override;
  int GetFieldValuePropIS(int index, const char* property, plat::Variant* out) override;
  int GetFieldValuePropSI(const char* name, int property, plat::Variant* out) override;
  int GetFieldValuePropII(int index, int property, plat::Variant* out) override;

  int AppendChunk(int index, const void* bytes, std::uint32_t count) override;
  int AppendChunk(const char* name, const void* bytes, std::uint32_t count) override;
  int GetMemo(int index, plat::Variant* out) override;
  int GetMemo(const char* name, plat::Variant* out) override;
  int GetChunk(int index, void* buffer, std::uint32_t size) override;
  int GetChunk(const char* name, void* buffer, std::uint32_t size) override;
  plat::Variant GetString(const char* column_separator, const char* row_separator, const char* null_text,
                          int rows) override;

  plat::Variant GetLastErrorString() override;
  std::uint32_t GetLastErrorCode() override { return static_cast<std::uint32_t>(last_error_code_); }
  int GetBookmark() override;
  int SetBookmark() override;
  int Delete() override;
  int IsConnectionOpen() override;
  IDbxRecordset* GetRecordset() override;
  IDbxConnection* GetActiveConnection() override;
  int SetFilter(const char* criteria) override;
  int SetSort(const char* sort) override;
  int SaveAsXML(const char* path) override;
  int OpenXML(const char* path) override;
  int Execute(CADOCommand* command) override;
  int Requery() override;
  int Resync() override;
  int Reserved1() override { return 0; }
  int Reserved2(int, int, int) override { return 0; }
  IDbxVariantArray* RequeryOneRow(const char* key_field) override;
  IDbxVariantArray* RequeryOneRow(int key_field) override;
  int GetBookmarkValue() override;
  int GoToBookmark(int bookmark) override;

  // The type of the field at index, as GetFieldInfo gives it, without the rest
  // of the description and without a report; raises kErrItemNotFound or
  // E_POINTER.
  int field_type(int index) const;
  // The same type, and the current row's value of the field into out (raises
  // kErrNoCurrentRecord besides, out untouched).
  int field_type_and_value(int index, plat::Variant& out) const;
  // The same type, and the current row's cell of the field (valid until the
  // recordset moves, changes or closes).
  int field_type_and_cell(int index, const Cell*& out) const;

 private:
  // The engine's recordset; raises E_POINTER when there is none.
  Recordset& rs() const;
  // The field's index in the engine; raises kErrItemNotFound.
  long locate(const FieldKey& key) const;
  // The field's value in the current row; raises kErrItemNotFound or kErrNoCurrentRecord.
  const Cell& current(const FieldKey& key) const;

  // An operation at the library's boundary: a failure writes its call line
  // (line()) and is reported, giving `failure`.
  template <class Failure, class Body, class Line>
  auto guard(Failure&& failure, Body&& body, Line&& line) -> decltype(body()) {
    return boundary(failure, body, [&](const plat::ComError& e) {
      line();
      report(e);
    });
  }
  // The recordset's error report: records the failure and delivers it.
  void report(const plat::ComError& e);

  // Field values (recordset_object_fields.cpp).
  template <class T, class Line>
  int get_typed(const FieldKey& key, T& value, const T* by_default, Line&& line);
  int get_variant(const FieldKey& key, plat::Variant& value);
  int set_value(const FieldKey& key, plat::Variant value);
  plat::Variant field_as_text(const FieldKey& key, const char* by_default, bool with_default);
  int field_null(const FieldKey& key, bool or_empty);
  int field_info(const FieldKey& key, RsFieldInfo* info);
  int count_field_properties(const FieldKey& key);
  plat::Variant field_property_name(const FieldKey& key, int property);
  int field_property_value(const FieldKey& key, const char* property, int property_index, plat::Variant* out,
                           const char* line_format);
  int append_chunk(const FieldKey& key, const void* bytes, std::uint32_t count);
  int get_memo(const FieldKey& key, plat::Variant* out);
  int get_chunk(const FieldKey& key, void* buffer, std::uint32_t size);

  // Opening (recordset_object.cpp).
  // Opens the stored query on connection (the steps after binding).
  int open_on(const Ref<Connection>& connection, int kind);
  // A new engine recordset for a result that ADO would hand back (a command's,
  // a schema's): the stored cursor location, read-only.
  Ref<Recordset> result_recordset() const;
  // Navigation: `move` on the engine, reported under its name.
  int move(void (Recordset::*step)(), const char* name);
  int at_end(bool (Recordset::*test)() const, const char* name);

  // Editing (recordset_object_edit.cpp): the engine's bookmark as the kept Variant and back.
  static plat::Variant bookmark_variant(long bookmark);
  static long engine_bookmark(const plat::Variant& bookmark);
  // Finds the stored criteria from start (empty: the current row), skipping
  // skip rows; keeps the found row's bookmark.
  int search(long skip, int direction, const plat::Variant& start);
  void end_edit();
  Properties recordset_properties();

  void teardown() noexcept;

  Ref<Recordset> recordset_;
  Ref<Command> command_;
  Ref<Connection> connection_;
  int search_direction_ = 1;
  std::string search_criteria_;
  plat::Variant search_bookmark_;
  plat::Variant kept_bookmark_;
  int edit_mode_ = 0;
  std::string last_error_text_;
  HRESULT last_error_code_ = 0;
  std::string query_;
  int cursor_location_ = 3;
  int cursor_type_ = 3;
  int lock_type_ = 3;
  Reporting reporting_;
  // The fields that AppendChunk wrote since the pending change began.
  std::set<long> chunked_;
};

}  // namespace dbx
