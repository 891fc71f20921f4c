// The compacting engine: copies a database into a new, compacted file. Created
// by NewJET_Engine, destroyed by Destroy(1). The operations stand in the order
// that other programs reach them by; never reorder them.
//
// Failures: CCompactDatabase catches whatever goes wrong (a COM error, no
// memory, any other error), reports it under the database object's heading
// when the report switch (SetShowErrors) is on, with its call line, to the error
// callback (VSetErrHandle) or else in a message box, and returns 0; the target
// file is then not left behind. The other operations do not fail.
#pragma once

class JetEngine {
 public:
  virtual JetEngine* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  // Both arguments are connection strings; the destination file must not exist.
  // 1 on success, 0 after a reported failure.
  virtual int CCompactDatabase(const char* source, const char* destination) = 0;

 protected:
  ~JetEngine() = default;
};
