// A stand-in language library for the preview's cursor: LangResource finds the
// one resource the test hands it (name, kind and bytes).
#include <cstring>
#include <string>

#include "platform/libraries/export.h"

namespace {
std::string g_name, g_bytes;
int g_kind = 0;
}  // namespace

ORDEL_EXPORT void CursorLangSet(const char* name, int kind, const char* data, int length) {
  g_name = name, g_kind = kind, g_bytes.assign(data, static_cast<std::size_t>(length));
}

ORDEL_EXPORT int LangResource(const char* name, int kind, const void** data, int* length) {
  if (!name || g_name != name || kind != g_kind) return 0;
  *data = g_bytes.data();
  *length = static_cast<int>(g_bytes.size());
  return 1;
}
