// Construction of the wrapper objects that the factories hand out. Each may
// raise plat::ComError (the factories let it pass) and std::bad_alloc.
#pragma once

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/JetEngine.h"

namespace dbx {

CADODataBase* new_database();
CADOCommand* new_command(CADODataBase* db, const char* text, int type);
CADOParameter* new_parameter(int type, long size, int direction, const char* name);
JetEngine* new_jet_engine();

}  // namespace dbx
