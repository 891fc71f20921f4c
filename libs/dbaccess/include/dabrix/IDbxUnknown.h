// Counted references to the library's inner objects (connection, recordset,
// command, parameter). An operation that hands one out gives the caller a new
// reference, which the caller releases; the object goes when the last one does.
// Counting never fails.
#pragma once

#include <cstdint>

class IDbxUnknown {
 public:
  virtual std::uint32_t AddRef() = 0;   // the new count
  virtual std::uint32_t Release() = 0;  // the new count; 0 means the object is gone

 protected:
  ~IDbxUnknown() = default;
};
