// The database connection as callers hold it: handed out by
// CADODataBase::GetActiveConnection, taken by recordsets and commands. Nothing
// here fails: GetState reads the state, the rest is the counting of IDbxUnknown.
#pragma once

#include "dabrix/IDbxUnknown.h"

class IDbxConnection : public IDbxUnknown {
 public:
  virtual int GetState() = 0;  // ado::adStateClosed or ado::adStateOpen

 protected:
  ~IDbxConnection() = default;
};
