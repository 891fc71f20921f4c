// Construction of the wrapper objects that the factories hand out. Each may
// raise plat::ComError (the factories let it pass) and std::bad_alloc.
#pragma once

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/JetEngine.h"

namespace dbx {

CADODataBase* new_database();
CADOCommand* new_command(CADODataBase* db, const char* text, int type);
CADOParameter* new_parameter(int type, long size, int direction, const char* name);
JetEngine* new_jet_engine();
CADORecordset* new_recordset();
CADORecordset* new_recordset(CADODataBase* db);  // bound to the database's connection

// A new database object opened on a connection string, or null after a failure
// (which the object has reported).
CADODataBase* connect_database(const char* connection);

}  // namespace dbx
