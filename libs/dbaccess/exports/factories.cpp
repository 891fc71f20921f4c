// The factories: the library's objects are made and freed inside the library.
// A construction's COM error passes to the caller; no memory gives no object.
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace {

// Every factory meets the library's boundary the same way: the object, or null
// without memory; any other error passes to the caller as its COM error.
template <class Make>
auto made(Make&& make) -> decltype(make()) {
  return dbx::boundary(
      [](const plat::ComError& error) -> decltype(make()) {
        // The handler spells out its return type because nullptr alone would deduce
        // std::nullptr_t, not the object pointer.
        if (error.code() == E_OUTOFMEMORY) return nullptr;
        // Throws a copy of the error it was handed, so the code and description reach the caller.
        throw error;
      },
      make, dbx::quietly);
}

}  // namespace

// Null here means that memory ran out, so callers test the result before using it.
ORDEL_EXPORT CADODataBase* NewADO_Database() {
  return made([] { return dbx::new_database(); });
}

// Capturing by reference is enough: the construction finishes before this function returns, while
// the arguments are still alive.
ORDEL_EXPORT CADOCommand* NewADO_Command(CADODataBase* db, const char* text, int type) {
  return made([&] { return dbx::new_command(db, text, type); });
}

ORDEL_EXPORT CADOParameter* NewADO_Parameter(int type, long size, int direction, const char* name) {
  return made([&] { return dbx::new_parameter(type, size, direction, name); });
}

ORDEL_EXPORT JetEngine* NewJET_Engine() {
  return made([] { return dbx::new_jet_engine(); });
}

ORDEL_EXPORT CADORecordset* NewADO_Recordset() {
  return made([] { return dbx::new_recordset(); });
}

// Passing db selects the other dbx::new_recordset overload; a null db is not filtered out here.
ORDEL_EXPORT CADORecordset* NewADO_RecordsetD(CADODataBase* db) {
  return made([&] { return dbx::new_recordset(db); });
}

ORDEL_EXPORT CADOXCatalog* NewADOX_Catalog() {
  return made([] { return dbx::new_catalog(); });
}

ORDEL_EXPORT CADOXTable* NewADOX_TableS(CADOXCatalog* catalog, const char* name) {
  return made([&] { return dbx::new_table(catalog, name); });
}

ORDEL_EXPORT CADOXTable* NewADOX_TableI(CADOXCatalog* catalog, int index) {
  return made([&] { return dbx::new_table(catalog, index); });
}

ORDEL_EXPORT CADOXColumn* NewADOX_ColumnS(CADOXTable* table, const char* name) {
  return made([&] { return dbx::new_column(table, name); });
}

// The index goes through unchecked. VCR_AddField gives -1 to the same dbx::new_column before
// naming the column with Create, so a range check here would split the two paths.
ORDEL_EXPORT CADOXColumn* NewADOX_ColumnI(CADOXTable* table, int index) {
  return made([&] { return dbx::new_column(table, index); });
}

ORDEL_EXPORT CADOXIndex* NewADOX_Index() {
  return made([] { return dbx::new_index(); });
}

ORDEL_EXPORT CADOXIndex* NewADOX_IndexS(CADOXTable* table, const char* name) {
  return made([&] { return dbx::new_index(table, name); });
}

// As with columns, -1 must get through: VCR_AddField starts a new index that way and then names it
// with Create.
ORDEL_EXPORT CADOXIndex* NewADOX_IndexI(CADOXTable* table, int index) {
  return made([&] { return dbx::new_index(table, index); });
}

// Takes no table, unlike the two forms below, which look to a table for the key.
ORDEL_EXPORT CADOXKey* NewADOX_Key() {
  return made([] { return dbx::new_key(); });
}

ORDEL_EXPORT CADOXKey* NewADOX_KeyS(CADOXTable* table, const char* name) {
  return made([&] { return dbx::new_key(table, name); });
}

ORDEL_EXPORT CADOXKey* NewADOX_KeyI(CADOXTable* table, int index) {
  return made([&] { return dbx::new_key(table, index); });
}

ORDEL_EXPORT CADOXColumnIndex* NewADOX_ColumnIndexS(CADOXIndex* index, const char* name) {
  return made([&] { return dbx::new_column_index(index, name); });
}

ORDEL_EXPORT CADOXColumnIndex* NewADOX_ColumnIndexI(CADOXIndex* index, int position) {
  return made([&] { return dbx::new_column_index(index, position); });
}

// Same pairing as for index columns, with a key as the parent.
ORDEL_EXPORT CADOXColumnKey* NewADOX_ColumnKeyS(CADOXKey* key, const char* name) {
  return made([&] { return dbx::new_column_key(key, name); });
}

ORDEL_EXPORT CADOXColumnKey* NewADOX_ColumnKeyI(CADOXKey* key, int position) {
  return made([&] { return dbx::new_column_key(key, position); });
}

// Users, views and procedures take just their catalog; no name or index is passed at construction.
ORDEL_EXPORT CADOXUser* NewADOX_User(CADOXCatalog* catalog) {
  return made([&] { return dbx::new_user(catalog); });
}

ORDEL_EXPORT CADOXView* NewADOX_View(CADOXCatalog* catalog) {
  return made([&] { return dbx::new_view(catalog); });
}

ORDEL_EXPORT CADOXProcedure* NewADOX_Procedure(CADOXCatalog* catalog) {
  return made([&] { return dbx::new_procedure(catalog); });
}
