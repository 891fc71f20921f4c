// A free-standing statement parameter: built with a type, size, direction and
// name, given a value, appended to a command, read back after it ran. Created by
// NewADO_Parameter, destroyed by Destroy(1). The operations (overloads included)
// stand in the order that other programs reach them by; never reorder them.
//
// `long` arguments carry 32-bit values, as the programs have always passed them.
//
// Failures: SetValue, GetValue, SetPrecision and SetScale catch whatever goes
// wrong (a COM error, no memory, any other error), report it when the report
// switch (SetShowErrors) is on, with the operation's call line, to the error
// callback (VSetErrHandle) or else in a message box, and return 0 (or nothing).
// The other operations do not fail; NewADO_Parameter lets the COM error of an
// unknown type or direction pass to the caller.
#pragma once

#include "dabrix/IDbxParameter.h"
#include "dabrix/dabrix.h"
#include "platform/types/variant.h"

class CADOParameter {
 public:
  virtual CADOParameter* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  // A size of 0 becomes the value's own size first (16, 8, 1, the text's bytes, 8, 4, 4).
  virtual int SetValue(plat::Variant value) = 0;
  virtual int SetValue(OleDateTime value) = 0;
  virtual int SetValue(bool value) = 0;
  virtual int SetValue(const char* text) = 0;  // an empty text stores null
  virtual int SetValue(double value) = 0;
  virtual int SetValue(long value) = 0;        // VT_I4
  virtual int SetValue(int value) = 0;         // VT_I2: the low 16 bits
  virtual int GetValue(plat::Variant* out) = 0;
  virtual int GetValue(OleDateTime* out) = 0;  // 0 without a report for a value that is not a date
  virtual int GetValue(double* out) = 0;
  virtual int GetValue(long* out) = 0;
  virtual int GetValue(int* out) = 0;          // 16 bits, sign-extended
  virtual void SetPrecision(int precision) = 0;
  virtual void SetScale(int scale) = 0;
  // Only the name this object reports; the name the command sees stays.
  virtual void SetName(const char* name) = 0;
  virtual plat::Variant GetName() = 0;
  virtual int GetType() = 0;
  // A new reference to the inner parameter; the caller releases it.
  virtual IDbxParameter* GetAdoParameter() = 0;

 protected:
  ~CADOParameter() = default;
};
