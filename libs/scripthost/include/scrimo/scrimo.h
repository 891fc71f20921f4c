// The exports of the script host library (libScrimo.so) and the types to bind
// them as. Every export runs on the caller's thread, builds a fresh script
// host for the one call and destroys it before returning. Texts are 8-bit,
// NUL-terminated, Windows-1251, owned by the caller. A result VARIANT, when the
// caller passes one, receives the script function's value, which then belongs
// to the caller.
//
// How they fail: an export never throws. It returns its failure value (0 for
// the int exports, an HRESULT for the component-server ones) as each says;
// script errors have then shown the library's error box (one per error, with
// the 0-based line), missing or outdated libraries their boxes, and anything
// else (memory, a file that cannot be read) fails quietly. Error lines handed
// back are -1 when the failure was no script error.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/types/variant.h"
#include "platform/types/wintypes.h"

// The caller's list of names for J7ScriptGetInfo: the library appends each name
// through the caller's own operation; the name is copied by the callee.
struct ScrimoNameList {
  void* context;
  void (*append)(void* context, const char* name);
};

extern "C" {
using J7DoHostModulProc = int (*)(int language, int flag, const char* file);
using J7DoHostFuncProc = int (*)(int language, int flag, const char* file, const char* function,
                               const char* arguments, plat::Variant* result);
using DoTalkFileProc = int (*)(const char* file, const char* function, const char* arguments,
                             plat::Variant* result);  // DoTalkVbs, DoTalkJs
using DoTalkTextProc = int (*)(const char* script, const char* language, const char* function, const char* arguments,
                             plat::Variant* result);
using J7ScriptGetInfoProc = int (*)(const char* language, const char* script, const ScrimoNameList* names,
                                  int* debugger_present, int* error_line);
using J7ScriptRunFuncProc = int (*)(const char* language, const char* script, const char* function,
                                  const char* arguments, int debug, plat::Variant* result, int* error_line);
using J7HostDialogProc = int (*)();  // also J7ScriptMdbDialog
// J7DoScriptMdb, DoTalkModul
using J7DoScriptMdbProc = int (*)(const char* database, const char* module, const char* function,
                                const char* arguments, plat::Variant* result);
using DoTalkProjProc = int (*)(const char* project, const char* arguments, plat::Variant* result);
using DoTalkProjFnProc = int (*)(const char* project, const char* function, const char* arguments,
                               plat::Variant* result);
using DllRegisterServerProc = HRESULT (*)();
using DllGetClassObjectProc = HRESULT (*)(const plat::CLSID& clsid, const plat::IID& iid, void** out);
using DllCanUnloadNowProc = HRESULT (*)();
}

// Reported through DllGetVersion: 3.1, build 0.
constexpr std::uint32_t SCRIMO_VERSION_MAJOR = 3;
constexpr std::uint32_t SCRIMO_VERSION_MINOR = 1;
// At most this many argument pieces; a longer argument text is refused and nothing runs.
constexpr int SCRIMO_MAX_ARGUMENTS = 20;
