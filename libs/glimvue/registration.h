// The library's registration in the registry file's classes root (both
// ProgIDs, the class key with its threading, control and misc status keys,
// the type library) and its removal.
#pragma once

#include <string>

#include "glimvue/glimvue.h"

namespace glimvue {

HRESULT register_server(const std::string& type_description);
HRESULT unregister_server();

}  // namespace glimvue
