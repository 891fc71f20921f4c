// The library's four exports; everything else is reached through the objects.
#include "libs/xml/objects.h"

namespace {
void* g_error_handler = nullptr;
void* g_error_target = nullptr;
std::int32_t g_error_value = 0;
}  // namespace

// Fills the record whatever its size field says.
ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  if (info == nullptr) return E_POINTER;
  dll_version_fill(info, MARKLO_VERSION_MAJOR, MARKLO_VERSION_MINOR);
  return S_OK;
}

// A failure shows the box and leaves as marklo::CComException.
ORDEL_EXPORT J7XmlDocument* New_DOMDocument() { return marklo::new_document(); }

// Kept for callers that set them; failures are reported by the box alone.
ORDEL_EXPORT void* XmlErrHandle(void* handler) {
  g_error_handler = handler;
  return handler;
}

ORDEL_EXPORT void* XmlErrOut(void* target, std::int32_t value) {
  g_error_target = target;
  g_error_value = value;
  return target;
}
