// A one-dimensional array of values, indexed from 0, handed out by
// CADORecordset::RequeryOneRow (one element per field, in field order). The
// caller owns the reference it receives and releases it. Nothing here fails:
// the values are made when the array is handed out.
#pragma once

#include "dabrix/IDbxUnknown.h"
#include "platform/types/variant.h"

class IDbxVariantArray : public IDbxUnknown {
 public:
  virtual int GetCount() = 0;
  // GetCount() elements, valid while the array lives; null when it is empty.
  virtual const plat::Variant* GetData() = 0;

 protected:
  ~IDbxVariantArray() = default;
};
