// A recordset as callers hold it: handed out by the recordset object, counted by
// CADODataBase::GetRecordCount. Nothing here fails: GetState reads the state,
// the rest is the counting of IDbxUnknown.
#pragma once

#include "dabrix/IDbxUnknown.h"

class IDbxRecordset : public IDbxUnknown {
 public:
  virtual int GetState() = 0;  // ado::adStateClosed or ado::adStateOpen

 protected:
  ~IDbxRecordset() = default;
};
