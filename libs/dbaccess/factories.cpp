// The factories: the library's objects are made and freed inside the library.
// A construction's COM error passes to the caller; no memory gives no object.
#include <new>

#include "libs/dbaccess/dbx_wrappers.h"

DABRIX_EXPORT CADODataBase* NewADO_Database() {
  try {
    return dbx::new_database();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DABRIX_EXPORT CADOCommand* NewADO_Command(CADODataBase* db, const char* text, int type) {
  try {
    return dbx::new_command(db, text, type);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DABRIX_EXPORT CADOParameter* NewADO_Parameter(int type, long size, int direction, const char* name) {
  try {
    return dbx::new_parameter(type, size, direction, name);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DABRIX_EXPORT JetEngine* NewJET_Engine() {
  try {
    return dbx::new_jet_engine();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DABRIX_EXPORT CADORecordset* NewADO_Recordset() {
  try {
    return dbx::new_recordset();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DABRIX_EXPORT CADORecordset* NewADO_RecordsetD(CADODataBase* db) {
  try {
    return dbx::new_recordset(db);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
