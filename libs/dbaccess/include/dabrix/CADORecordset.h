// The recordset object: the rows of a query, a table or a command, moved over,
// read and written field by field. Created by NewADO_Recordset (no database) or
// NewADO_RecordsetD (bound to a database's connection), destroyed by
// Destroy(1). The operations, overloads included, stand in the order that other
// programs reach them by; never reorder them.
//
// Texts are Windows-1251. A field is chosen by its name (without regard to case)
// or by its index from 0, of which only the low 16 bits count (65537 is field
// 1). Fields are named as Jet names them: a field that two tables of a query
// share is "Table.Field" (the table under the name the query gives it), and
// the bare name finds neither. Flags are 1 or 0. `long` arguments and results
// carry 32-bit values.
//
// Failures: an operation with a failure value noted catches whatever goes wrong
// (a COM error, no memory, any other error), keeps it for GetLastErrorCode and
// GetLastErrorString, reports it when the report switch (SetShowErrors) is on,
// with the operation's call line, to the error callback (VSetErrHandle) or else
// in a message box, and returns that value. Those marked "raises" let
// plat::ComError pass to the caller.
//
// Long binary values have no Variant form here: the variant getters give
// VT_EMPTY for them and the typed getters fail; GetChunk and AppendChunk read
// and write them.
#pragma once

#include <cstdint>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/IDbxConnection.h"
#include "dabrix/IDbxRecordset.h"
#include "dabrix/IDbxVariantArray.h"
#include "dabrix/dabrix.h"
#include "dabrix/dabrix_flat.h"
#include "platform/types/variant.h"

// A caller's binding of its own variables to a recordset's fields, passed
// through to the recordset's record-binding interface. This library offers no
// such interface: RecordBinding raises E_NOINTERFACE and AddNew(binding) fails.
struct DbxRecordBinding;

class CADORecordset {
 public:
  // Gives target a clone of this recordset's rows (its own position); 0.
  virtual int Clone(CADORecordset* target) = 0;
  virtual void SetShowErrors(int show) = 0;

  // Setters: write the field of the row being added or edited; 0 without a
  // report outside AddNew/Edit, 0 after a failure. An empty or null text writes
  // null; the status of a currency or a date is not looked at. A text set into
  // a Date/Time field is the date CDate reads in it ("5.3.2025 9:7"); one that
  // reads as no date fails.
  virtual int SetFieldValue(const char* name, plat::Variant value) = 0;
  virtual int SetFieldValue(int index, plat::Variant value) = 0;
  virtual int SetFieldValue(const char* name, OleCurrency value) = 0;
  virtual int SetFieldValue(int index, OleCurrency value) = 0;
  virtual int SetFieldValue(const char* name, bool value) = 0;
  virtual int SetFieldValue(int index, bool value) = 0;
  virtual int SetFieldValue(const char* name, OleDateTime value) = 0;
  virtual int SetFieldValue(int index, OleDateTime value) = 0;
  virtual int SetFieldValue(const char* name, const char* value) = 0;
  virtual int SetFieldValue(int index, const char* value) = 0;
  virtual int SetFieldValue(const char* name, double value) = 0;
  virtual int SetFieldValue(int index, double value) = 0;
  virtual int SetFieldValue(const char* name, float value) = 0;
  virtual int SetFieldValue(int index, float value) = 0;
  virtual int SetFieldValue(const char* name, std::uint32_t value) = 0;  // VT_UI4
  virtual int SetFieldValue(int index, std::uint32_t value) = 0;
  virtual int SetFieldValue(const char* name, long value) = 0;  // VT_I4
  virtual int SetFieldValue(int index, long value) = 0;
  virtual int SetFieldValue(const char* name, int value) = 0;  // VT_I4
  virtual int SetFieldValue(int index, int value) = 0;
  virtual int SetFieldValue(const char* name, short value) = 0;
  virtual int SetFieldValue(int index, short value) = 0;
  virtual int SetFieldEmpty(const char* name) = 0;
  virtual int SetFieldEmpty(int index) = 0;

  // Drops the pending new or edited row. Raises.
  virtual HRESULT CancelUpdate() = 0;
  // Writes the pending row; 1 also when nothing is pending. A failed write is
  // reported and cancelled: 0; so is an edit (Edit) of a recordset that
  // cannot write its rows back.
  virtual int Update() = 0;
  // Starts editing the current row (the setters write from now on).
  virtual void Edit() = 0;
  virtual int AddNew(DbxRecordBinding* binding) = 0;
  // Starts a new row; 1, or 0.
  virtual int AddNew() = 0;
  // Searches from the current row for the criteria ("Name = 'x'", "Qty > 5"),
  // direction 1 forward or -1 backward; 1 on the found row, 0 at the end
  // reached or for any other direction.
  virtual int Find(const char* criteria, int direction) = 0;
  virtual int FindFirst(const char* criteria) = 0;
  // The next row of the last Find, past the row it found.
  virtual int FindNext() = 0;

  // Closes and releases everything; bit 0 of flags also frees the object.
  virtual CADORecordset* Destroy(int flags) = 0;

  virtual plat::Variant GetQuery() = 0;
  virtual void SetQuery(const char* query) = 0;
  virtual int RecordBinding(DbxRecordBinding* binding) = 0;  // raises
  // Rows of the open recordset; a forward-only one is counted and left on its
  // first row. 0 after a failure, without a report.
  virtual int GetRecordCount() = 0;
  virtual int IsOpen() = 0;
  // Cancels a pending change and closes; never fails.
  virtual void Close() = 0;

  // Settings; the three stored ones are applied at every Open. An
  // ado::LockType, CursorType, CursorLocation; out-of-range values become
  // optimistic, static and client. The getters and these setters raise.
  virtual int GetLockType() = 0;
  virtual int SetLockType(int type) = 0;
  virtual int GetCursorType() = 0;
  virtual int SetCursorType(int type) = 0;
  virtual int GetCursorLocation() = 0;
  virtual int SetCursorLocation(int location) = 0;
  virtual int GetCacheSize() = 0;
  virtual int SetCasheSize(int rows) = 0;  // 0 after a failure
  virtual int GetMaxRecords() = 0;
  virtual int SetMaxRecords(int rows) = 0;  // 0 after a failure; only while closed

  // The recordset's own properties, by index from 0 or by name.
  virtual int GetCountRsProp() = 0;                          // 0
  virtual plat::Variant GetRsNameProp(int index) = 0;        // empty text
  virtual int GetRsValueProp(int index, plat::Variant* out) = 0;   // 0
  virtual int GetRsValueProp(const char* name, plat::Variant* out) = 0;
  virtual int SetRsValueProp(int index, plat::Variant* value) = 0;  // 0, also for a nameless property
  virtual int SetRsValueProp(const char* name, plat::Variant* value) = 0;

  // Opens a statement or a table's name (kind 0 or 1), a table (2) or a stored
  // procedure (3), closing first; an empty text opens the stored query again.
  // 1, or 0 (any other kind gives 0 without a report). The first form opens on
  // the object's own connection; the others bind the object to the given
  // connection when it has none yet. A name that is no field fails; one in
  // brackets is a parameter, which only a command gives a value ("too few
  // parameters" here). A computed field has its expression's Jet type.
  virtual int Open(const char* text, int kind) = 0;
  virtual int Open(CADODataBase* db, const char* text, int kind) = 0;
  virtual int Open(IDbxConnection* connection, const char* text, int kind) = 0;
  // A schema rowset of the object's connection, with the OLE DB rowset's
  // columns: an ado schema number of 4 columns, 12 indexes, 16 procedures, 20
  // tables, 26 procedure parameters, 27 foreign keys or 28 primary keys; 1, or
  // 0 for the others.
  virtual int OpenSchema(int schema, const char* schema_id) = 0;
  virtual int GetFieldCount() = 0;  // 0

  // Getters: the current row's value, converted to the variable's type. An
  // empty or null value gives the default, or 0 (false, 30.12.1899) without
  // one; dates and currencies get the status valid. After a failure the forms
  // with a default give the default, the others leave the variable; 0.
  virtual int GetFieldValue(const char* name, plat::Variant& value) = 0;  // as stored, null included
  virtual int GetFieldValue(int index, plat::Variant& value) = 0;
  virtual int GetFieldValue(const char* name, OleCurrency& value, const OleCurrency& by_default) = 0;
  virtual int GetFieldValue(int index, OleCurrency& value, const OleCurrency& by_default) = 0;
  virtual int GetFieldValue(const char* name, OleCurrency& value) = 0;
  virtual int GetFieldValue(int index, OleCurrency& value) = 0;
  virtual int GetFieldValue(const char* name, bool& value, bool by_default) = 0;
  virtual int GetFieldValue(int index, bool& value, bool by_default) = 0;
  virtual int GetFieldValue(const char* name, bool& value) = 0;
  virtual int GetFieldValue(int index, bool& value) = 0;
  virtual int GetFieldValue(int index, OleDateTime& value, const OleDateTime& by_default) = 0;
  virtual int GetFieldValue(const char* name, OleDateTime& value, const OleDateTime& by_default) = 0;
  virtual int GetFieldValue(int index, OleDateTime& value) = 0;
  virtual int GetFieldValue(const char* name, OleDateTime& value) = 0;
  virtual int GetFieldValue(int index, double& value, double by_default) = 0;
  virtual int GetFieldValue(const char* name, double& value, double by_default) = 0;
  virtual int GetFieldValue(int index, double& value) = 0;
  virtual int GetFieldValue(const char* name, double& value) = 0;
  virtual int GetFieldValue(int index, long& value, long by_default) = 0;
  virtual int GetFieldValue(const char* name, long& value, long by_default) = 0;
  virtual int GetFieldValue(int index, long& value) = 0;
  virtual int GetFieldValue(const char* name, long& value) = 0;
  virtual int GetFieldValue(int index, int& value, int by_default) = 0;
  virtual int GetFieldValue(const char* name, int& value, int by_default) = 0;
  virtual int GetFieldValue(int index, int& value) = 0;
  virtual int GetFieldValue(const char* name, int& value) = 0;
  // The 32-bit value's bits, for callers that keep colours and flags unsigned.
  virtual int GetFieldValue(int index, std::uint32_t& value, std::uint32_t by_default) = 0;
  virtual int GetFieldValue(const char* name, std::uint32_t& value, std::uint32_t by_default) = 0;
  virtual int GetFieldValue(int index, std::uint32_t& value) = 0;
  virtual int GetFieldValue(const char* name, std::uint32_t& value) = 0;
  virtual int GetFieldValue(int index, short& value, short by_default) = 0;
  virtual int GetFieldValue(const char* name, short& value, short by_default) = 0;
  virtual int GetFieldValue(int index, short& value) = 0;
  virtual int GetFieldValue(const char* name, short& value) = 0;

  // The value as text; an empty or null value, and a failure, give the default
  // (the empty text without one).
  virtual plat::Variant GetFieldAsStr(int index, const char* by_default) = 0;
  virtual plat::Variant GetFieldAsStr(const char* name, const char* by_default) = 0;
  virtual plat::Variant GetFieldAsStr(int index) = 0;
  virtual plat::Variant GetFieldAsStr(const char* name) = 0;
  virtual int IsFieldNull(int index) = 0;   // 0 after a failure
  virtual int IsFieldNull(const char* name) = 0;
  virtual int IsFieldEmpty(int index) = 0;  // empty or null; 0 after a failure
  virtual int IsFieldEmpty(const char* name) = 0;

  // Past the last row / before the first; 1 also after a failure, so that a
  // loop until the end stops.
  virtual int IsEof() = 0;
  virtual int IsEOF() = 0;
  virtual int IsBof() = 0;
  virtual int IsBOF() = 0;
  virtual int MoveFirst() = 0;  // 0 after a failure
  virtual int MoveNext() = 0;
  virtual int MovePrevious() = 0;
  virtual int MoveLast() = 0;
  // Pages and positions count from 1; ADO's negative position codes pass through.
  virtual int GetAbsolutePage() = 0;  // -1 after a failure
  virtual int SetAbsolutePage(int page) = 0;  // 0
  virtual int GetPageCount() = 0;  // -1
  virtual int GetPageSize() = 0;   // -1
  virtual void SetPageSize(int rows) = 0;
  virtual int GetAbsolutePosition() = 0;  // -1
  // The position read back; -1 after a failure.
  virtual int SetAbsolutePosition(int position) = 0;

  // Fills info (zeroed first); 1, or 0.
  virtual int GetFieldInfo(int index, RsFieldInfo* info) = 0;
  virtual int GetFieldInfo(const char* name, RsFieldInfo* info) = 0;
  // A field's provider properties: BASETABLENAME, BASECOLUMNNAME (null for an
  // expression), KEYCOLUMN, ISAUTOINCREMENT.
  virtual int GetCountFieldProp(int index) = 0;  // 0
  virtual int GetCountFieldProp(const char* name) = 0;
  // Empty text after a failure; a field that does not exist raises.
  virtual plat::Variant GetFieldNameProp(int index, int property) = 0;
  virtual plat::Variant GetFieldNameProp(const char* name, int property) = 0;
  virtual int GetFieldValuePropSS(const char* name, const char* property, plat::Variant* out) = 0;  // 0
  virtual int GetFieldValuePropIS(int index, const char* property, plat::Variant* out) = 0;
  virtual int GetFieldValuePropSI(const char* name, int property, plat::Variant* out) = 0;
  virtual int GetFieldValuePropII(int index, int property, plat::Variant* out) = 0;

  // Long values. A field that does not exist raises; other failures give 0.
  // AppendChunk adds the bytes to the value of the row being added or edited
  // (the first call of an edit replaces it). GetChunk copies the value into
  // buffer when it holds size bytes (the value's size is the field's
  // actual_size); with too small a buffer it writes nothing and fails.
  virtual int AppendChunk(int index, const void* bytes, std::uint32_t count) = 0;
  virtual int AppendChunk(const char* name, const void* bytes, std::uint32_t count) = 0;
  virtual int GetMemo(int index, plat::Variant* out) = 0;  // the whole text
  virtual int GetMemo(const char* name, plat::Variant* out) = 0;
  virtual int GetChunk(int index, void* buffer, std::uint32_t size) = 0;
  virtual int GetChunk(const char* name, void* buffer, std::uint32_t size) = 0;
  // The rows from the current one on as text (rows 0: all), moving past them;
  // empty separators are "\t" and "\r". Raises.
  virtual plat::Variant GetString(const char* column_separator, const char* row_separator, const char* null_text,
                                  int rows) = 0;

  virtual plat::Variant GetLastErrorString() = 0;  // "Query = ...\n" and the report
  virtual std::uint32_t GetLastErrorCode() = 0;
  // Keeps the current row's bookmark and returns it (0 for none); raises.
  virtual int GetBookmark() = 0;
  // Returns to the kept bookmark; 0 when none is kept. Raises.
  virtual int SetBookmark() = 0;
  // Deletes the current row; 1, or 0 with the pending change cancelled.
  virtual int Delete() = 0;
  virtual int IsConnectionOpen() = 0;
  // New references (null when there is none); the caller releases them.
  virtual IDbxRecordset* GetRecordset() = 0;
  virtual IDbxConnection* GetActiveConnection() = 0;
  // Shows only the rows that match (criteria as Find takes them, with AND and
  // OR; "" shows all) / orders them ("Name DESC, Qty"; "" the read order).
  virtual int SetFilter(const char* criteria) = 0;
  virtual int SetSort(const char* sort) = 0;
  // The rows to / from an XML file. A recordset opened from a file has no
  // connection of its own: on an object without one, IsOpen gives 0 after it.
  virtual int SaveAsXML(const char* path) = 0;
  virtual int OpenXML(const char* path) = 0;
  // Opens the rows of a command object's statement.
  virtual int Execute(CADOCommand* command) = 0;
  // Read the source again / the current values of the rows; 1 while closed.
  virtual int Requery() = 0;
  virtual int Resync() = 0;
  virtual int Reserved1() = 0;  // always 0
  virtual int Reserved2(int a, int b, int c) = 0;  // always 0
  // The current row read again from the database, found by the key field (an
  // empty name or index -1: the fields that are key columns); one value per
  // field. Null when it cannot be read. The name form raises.
  virtual IDbxVariantArray* RequeryOneRow(const char* key_field) = 0;
  virtual IDbxVariantArray* RequeryOneRow(int key_field) = 0;
  // A row's bookmark as a value its caller keeps (GetBookmark keeps one only):
  // the current row's, 0 without a current row or on a forward-only cursor.
  // Sorting, filtering, adding and deleting other rows leave a row's value as
  // it is. Never fails.
  virtual int GetBookmarkValue() = 0;
  // Makes the row of that bookmark current: 1, or 0 without a report when the
  // row is not in the recordset (deleted, filtered out, never there).
  virtual int GoToBookmark(int bookmark) = 0;

 protected:
  ~CADORecordset() = default;
};
