// Construction of the wrapper objects that the factories hand out. Each may
// raise plat::ComError (the factories let it pass) and std::bad_alloc.
#pragma once

#include <memory>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXIndex.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/CADOXView.h"
#include "dabrix/JetEngine.h"
#include "platform/libraries/export.h"

namespace dbx {

using plat::Owned;

CADODataBase* new_database();
CADOCommand* new_command(CADODataBase* db, const char* text, int type);
CADOParameter* new_parameter(int type, long size, int direction, const char* name);
JetEngine* new_jet_engine();
CADORecordset* new_recordset();
CADORecordset* new_recordset(CADODataBase* db);  // bound to the database's connection

// The catalogue's wrappers, constructed as their factories construct them.
CADOXCatalog* new_catalog();
CADOXTable* new_table(CADOXCatalog* catalog, const char* name);  // empty name: fresh
CADOXTable* new_table(CADOXCatalog* catalog, int index);         // -1: fresh
CADOXColumn* new_column(CADOXTable* table, const char* name);
CADOXColumn* new_column(CADOXTable* table, int index);
CADOXIndex* new_index();
CADOXIndex* new_index(CADOXTable* table, const char* name);
CADOXIndex* new_index(CADOXTable* table, int index);
CADOXKey* new_key();
CADOXKey* new_key(CADOXTable* table, const char* name);
CADOXKey* new_key(CADOXTable* table, int index);
CADOXColumnIndex* new_column_index(CADOXIndex* index, const char* name);
CADOXColumnIndex* new_column_index(CADOXIndex* index, int position);
CADOXColumnKey* new_column_key(CADOXKey* key, const char* name);
CADOXColumnKey* new_column_key(CADOXKey* key, int position);
CADOXUser* new_user(CADOXCatalog* catalog);
CADOXView* new_view(CADOXCatalog* catalog);
CADOXProcedure* new_procedure(CADOXCatalog* catalog);

// A new database object opened on a connection string, or null after a failure
// (which the object has reported).
CADODataBase* connect_database(const char* connection);

}  // namespace dbx
