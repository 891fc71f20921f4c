// The library's own entry points: its version, the process-wide error callback
// and the output slot.
#include "dabrix/dabrix.h"
#include "libs/dbaccess/objects/boundary.h"

namespace {
void* g_out_target = nullptr;
std::int32_t g_out_value = 0;
}  // namespace

// Fills the record whatever its size field says, as callers have always relied on.
ORDEL_EXPORT DLLVERSIONINFO* DllGetVersion(DLLVERSIONINFO* info) {
  dll_version_fill(info, DABRIX_VERSION_MAJOR, DABRIX_VERSION_MINOR);
  return info;
}

ORDEL_EXPORT VErrHandleFn VSetErrHandle(VErrHandleFn handler) {
  dbx_set_error_handler(handler);
  return handler;
}

ORDEL_EXPORT void* VDBerr_out(void* target, std::int32_t value) {
  g_out_target = target;
  g_out_value = value;
  return target;
}
