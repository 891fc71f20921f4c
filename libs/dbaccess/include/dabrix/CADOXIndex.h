// One index of a table: an existing one, or a fresh one that is named, given
// columns and flags here and then appended by CADOXTable::AddIndex. Created by
// NewADOX_Index/NewADOX_IndexS/NewADOX_IndexI, destroyed by Destroy(1). The
// operations stand in the order that other programs reach them by; never
// reorder them. Flags read back as -1 (true) or 0.
//
// Failures: the operations not marked "raises" catch whatever goes wrong (a COM
// error, no memory, any other error), report it when the report switch
// (SetShowErrors) is on, to the error callback (VSetErrHandle) or else in a
// message box, and return 0 (or the failure value noted). Those marked
// "raises" let plat::ComError pass to the caller.
#pragma once

#include "platform/types/variant.h"

class CADOXIndex {
 public:
  virtual CADOXIndex* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  // Sets both the primary-key and the unique flag. Raises.
  virtual void SetPrimaryKey(bool primary) = 0;
  virtual int Open(int index) = 0;         // raises
  virtual int Open(const char* name) = 0;  // raises
  virtual plat::Variant GetIndexName() = 0;
  virtual int SetIndexName(const char* name) = 0;
  virtual long GetCountColumns() = 0;
  virtual int GetPrimaryKey() = 0;         // raises
  virtual int SetUnique(int unique) = 0;   // raises
  virtual int GetUnique() = 0;             // raises
  virtual long GetCountIndexProp() = 0;
  virtual plat::Variant GetIndexNameProp(int index) = 0;  // the empty text after a failure
  virtual int GetIndexValueProp(int index, plat::Variant* out) = 0;
  virtual int GetIndexValueProp(const char* name, plat::Variant* out) = 0;
  virtual int SetIndexValueProp(int index, plat::Variant* value) = 0;
  virtual int SetIndexValueProp(const char* name, plat::Variant* value) = 0;
  virtual int AddField(const char* column, int type, int size) = 0;

 protected:
  ~CADOXIndex() = default;
};
