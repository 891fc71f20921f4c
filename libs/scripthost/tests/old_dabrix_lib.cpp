// A stand-in database library of version 3.0 for the binder's test: copied
// into a program folder as libDabrix.so, it must be refused with its box.
#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  dll_version_fill(info, 3, 0);
  return S_OK;
}
