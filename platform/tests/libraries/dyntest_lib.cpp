// Tiny shared objects for dynlib_test, built into the program folder from this
// one source in several flavours; a compile definition picks the flavour.
#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

#if defined(DYNTEST_GOOD)
// Insists on the caller's cbSize, as the Windows shell libraries do.
ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = 3;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}
#elif defined(DYNTEST_FAILING_VERSION)
ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO*) { return E_FAIL; }
#elif defined(DYNTEST_UNRESOLVED)
// Defined by no library, so binding the object with RTLD_NOW fails.
extern "C" int dyntest_defined_nowhere();
ORDEL_EXPORT int DynTestUnresolved() { return dyntest_defined_nowhere(); }
#endif

ORDEL_EXPORT int DynTestAdd(int a, int b) { return a + b; }

// Not exported: the library's own visibility is hidden.
int DynTestHidden() { return 42; }
