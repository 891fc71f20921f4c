// Scripts from a script database's table VSCR (one row per module) and from
// compiled project files: the three operations that run a stored module, and
// the project runner behind DoTalkProj and DoTalkProjFn.
#pragma once

#include "platform/types/variant.h"

namespace scrimo {

enum class StoredCall { script_mdb, talk_modul };

// J7DoScriptMdb and DoTalkModul.
int run_stored_module(StoredCall kind, const char* database, const char* module, const char* function,
                      const char* arguments, plat::Variant* result);

// Serves the host object's ExtCall0 to ExtCall5: `count` values (0 to 5) in
// call order, element 0 the last. 1 once the module's engine started.
int RunStoredModuleFunction(const char* database, const char* module, const char* function, plat::Variant* result,
                            int count, plat::Variant* args);

// DoTalkProj (function null: the stored one, and the stored parameters when
// the caller gives none) and DoTalkProjFn.
int run_project(const char* project, const char* function, bool stored_function, const char* arguments,
                plat::Variant* result);

// DoTalkText's body: the language must be "VBScript" or "JScript" exactly.
int talk_text(const char* script, const char* language, const char* function, const char* arguments,
              plat::Variant* result);

}  // namespace scrimo
