// A statement with parameters, bound to the connection of an open database
// object. Created by NewADO_Command, destroyed by Destroy(1). The operations
// (overloads included) stand in the order that other programs reach them by;
// never reorder them.
//
// `long` arguments and results carry 32-bit values. Parameters and properties
// are addressed by their ordinal from 0.
//
// Failures: AddParameter, Execute and the parameter and property operations
// catch whatever goes wrong (a COM error, no memory, any other error), report
// it when the report switch (SetShowErrors) is on, with the operation's call
// line, to the error callback (VSetErrHandle) or else in a message box, and
// return the failure value noted (0 where none is). The setters of the timeout,
// text and type let plat::ComError pass to the caller; the other operations do
// not fail.
#pragma once

#include "dabrix/CADOParameter.h"
#include "dabrix/IDbxCommand.h"
#include "dabrix/dabrix.h"
#include "platform/types/variant.h"

class CADOCommand {
 public:
  virtual CADOCommand* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  // These three let plat::ComError pass to the caller.
  virtual void SetCommandTimeout(long seconds) = 0;
  virtual void SetCommandText(const char* text) = 0;
  virtual void SetCommandType(int type) = 0;  // an ado::CommandType
  virtual int GetCommandType() = 0;
  // Appends a new parameter; 1, or 0.
  virtual int AddParameter(const char* name, int type, int direction, long size, plat::Variant value,
                           int precision, int scale) = 0;
  virtual int AddParameter(const char* name, int type, int direction, long size, OleDateTime value) = 0;
  virtual int AddParameter(const char* name, int type, int direction, long size, const char* value) = 0;
  virtual int AddParameter(const char* name, int type, int direction, long size, double value, int precision,
                           int scale) = 0;
  virtual int AddParameter(const char* name, int type, int direction, long size, long value) = 0;
  virtual int AddParameter(const char* name, int type, int direction, long size, short value) = 0;
  virtual int AddParameter(CADOParameter* parameter) = 0;
  virtual plat::Variant GetCommandText() = 0;  // VT_NULL when empty
  // Runs the command; rows of a query are not kept. 1, or 0.
  virtual int Execute() = 0;
  virtual int GetRecordsAffected() = 0;
  // A new reference to the inner command; the caller releases it.
  virtual IDbxCommand* GetAdoCommand() = 0;
  virtual int RefreshParameters() = 0;                      // 0 after a failure
  virtual long GetCountParameters() = 0;                    // -1
  virtual plat::Variant GetParameterName(int ordinal) = 0;  // VT_NULL
  virtual int GetParameterType(int ordinal) = 0;            // -1
  virtual int GetParameterDirection(int ordinal) = 0;       // -1
  virtual long GetParameterSize(int ordinal) = 0;           // 0
  virtual long GetParameterAttributes(int ordinal) = 0;     // 0
  virtual plat::Variant GetParameterValue(int ordinal) = 0; // VT_EMPTY
  virtual int SetParameterValue(int ordinal, plat::Variant value) = 0;  // 0 for all five
  virtual int SetParameterValue(int ordinal, const char* text) = 0;
  virtual int SetParameterValue(int ordinal, double value) = 0;
  virtual int SetParameterValue(int ordinal, float value) = 0;
  virtual int SetParameterValue(int ordinal, int value) = 0;  // VT_I4
  virtual long GetCommandCountProp() = 0;                      // 0
  virtual plat::Variant GetCommandPropName(int ordinal) = 0;   // VT_EMPTY
  virtual int GetCommandPropType(int ordinal) = 0;             // -1
  virtual plat::Variant GetCommandPropValue(int ordinal) = 0;  // VT_EMPTY

 protected:
  ~CADOCommand() = default;
};
