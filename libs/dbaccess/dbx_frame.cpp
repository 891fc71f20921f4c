// The library frame: version, the process-wide error callback and the output slot.
#include "libs/dbaccess/dbx_frame.h"

namespace {
VErrHandleFn g_err_handle = nullptr;
void* g_out_target = nullptr;
std::int32_t g_out_value = 0;
}  // namespace

VErrHandleFn dbx_error_handler() { return g_err_handle; }

// Fills the record whatever its size field says, as callers have always relied on.
DABRIX_EXPORT DLLVERSIONINFO* DllGetVersion(DLLVERSIONINFO* info) {
  info->cbSize = sizeof(DLLVERSIONINFO);
  info->dwMajorVersion = DABRIX_VERSION_MAJOR;
  info->dwMinorVersion = DABRIX_VERSION_MINOR;
  info->dwBuildNumber = 0;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return info;
}

DABRIX_EXPORT VErrHandleFn VSetErrHandle(VErrHandleFn handler) {
  g_err_handle = handler;
  return handler;
}

DABRIX_EXPORT void* VDBerr_out(void* target, std::int32_t value) {
  g_out_target = target;
  g_out_value = value;
  return target;
}
