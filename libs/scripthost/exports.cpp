// The library's exports. Each runs through guarded(), builds its host for the
// one call and destroys it before returning.
#include <cstring>
#include <optional>

#include "conventions.h"
#include "engines/engine.h"
#include "guarded.h"
#include "host_proxy.h"
#include "platform/libraries/export.h"
#include "scrimo/scrimo.h"
#include "stored.h"

namespace {

using scrimo::CallOutcome;
using scrimo::CHost_Proxy;
using scrimo::CHost_ProxyD;

// Maps the exports' language number to an engine name: 0 gives "VBScript", 1 gives "JScript", and
// a number such as 2 gives null, on which the callers answer 0 before a host is built.
const char* language_name(int language) {
  return language == 0 ? "VBScript" : language == 1 ? "JScript" : nullptr;
}

bool empty(const char* text) { return text == nullptr || *text == '\0'; }

// DoTalkVbs and DoTalkJs.
int talk_file(const char* language, const char* file, const char* function, const char* arguments,
              plat::Variant* result) {
  if (file == nullptr || function == nullptr || !scrimo::arguments_fit(arguments)) return 0;
  CHost_Proxy host(scrimo::RunStoredModuleFunction);
  if (!host.CreateEngine(language, 0)) return 0;
  const std::optional<std::string> text = scrimo::read_script_file(file);
  if (!text) return 0;
  // The parse result is not looked at: the function is tried even after the global code failed,
  // and the outcome of that call decides the answer.
  host.ParseText(*text);
  std::optional<std::vector<plat::Variant>> args;
  // Without arguments the optional stays unset, so call_listed gets null and not an empty vector.
  if (!empty(arguments)) args = scrimo::ScriptArgumentList(arguments);
  plat::Variant value;
  const CallOutcome outcome = scrimo::call_listed(host, function, args ? &*args : nullptr, true, value, false);
  host.ReleaseEngine();
  scrimo::hand_over(value, result);
  // hand_over has run by now, so the value goes out with a 0 as well. A function that was not
  // found and one that failed give the same 0.
  return outcome.found && !outcome.failed ? 1 : 0;
}

}  // namespace

ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  if (info == nullptr) return E_INVALIDARG;
  dll_version_fill(info, SCRIMO_VERSION_MAJOR, SCRIMO_VERSION_MINOR);
  return S_OK;
}

// Runs a file's global code and calls no function. With a flag other than 0 the file is not read,
// and the 1 then says just that the engine started; a script error does not change the 1 either.
ORDEL_EXPORT int J7DoHostModul(int language, int flag, const char* file) {
  return scrimo::guarded(0, [&] {
    const char* name = language_name(language);
    if (name == nullptr) return 0;
    CHost_Proxy host(scrimo::RunStoredModuleFunction);
    if (!host.CreateEngine(name, 0)) return 0;
    if (flag == 0)
      if (const std::optional<std::string> text = scrimo::read_script_file(file)) host.ParseText(*text);
    return 1;
  });
}

// Answers 1 once the engine has started and the body runs to its end, whatever the function's
// outcome. When flag is not 0, function is null or the file gives no text, value stays empty and
// is still handed over.
ORDEL_EXPORT int J7DoHostFunc(int language, int flag, const char* file, const char* function,
                              const char* arguments, plat::Variant* result) {
  return scrimo::guarded(0, [&] {
    const char* name = language_name(language);
    if (name == nullptr || !scrimo::arguments_fit(arguments)) return 0;
    CHost_Proxy host(scrimo::RunStoredModuleFunction);
    if (!host.CreateEngine(name, 0)) return 0;
    plat::Variant value;
    if (flag == 0 && function != nullptr) {
      if (const std::optional<std::string> text = scrimo::read_script_file(file)) {
        host.ParseText(*text);
        std::optional<std::vector<plat::Variant>> args;
        if (!empty(arguments)) args = scrimo::ScriptArgumentList(arguments);
        scrimo::call_listed(host, function, args ? &*args : nullptr, false, value, true);
      }
    }
    host.ReleaseEngine();
    scrimo::hand_over(value, result);
    return 1;
  });
}

ORDEL_EXPORT int DoTalkVbs(const char* file, const char* function, const char* arguments, plat::Variant* result) {
  return scrimo::guarded(0, [&] { return talk_file("VBScript", file, function, arguments, result); });
}

ORDEL_EXPORT int DoTalkJs(const char* file, const char* function, const char* arguments, plat::Variant* result) {
  return scrimo::guarded(0, [&] { return talk_file("JScript", file, function, arguments, result); });
}

// The script comes before the language here, while J7ScriptGetInfo and J7ScriptRunFunc take the
// language first; both are const char*, so the compiler will not catch a swap.
ORDEL_EXPORT int DoTalkText(const char* script, const char* language, const char* function, const char* arguments,
                            plat::Variant* result) {
  return scrimo::guarded(0, [&] { return scrimo::talk_text(script, language, function, arguments, result); });
}

// Parsing also runs the global code, so asking for the names has the script's side effects. A
// failed parse answers 0 with its line in error_line; an engine that cannot be created answers 1
// and appends no names.
ORDEL_EXPORT int J7ScriptGetInfo(const char* language, const char* script, const ScrimoNameList* names,
                                 int* debugger_present, int* error_line) {
  return scrimo::guarded(0, [&] {
    if (debugger_present) *debugger_present = 1;  // the library's debug manager is always there
    CHost_ProxyD host(scrimo::RunStoredModuleFunction);
    if (!host.CreateEngine(language ? language : "", 0)) return 1;
    if (!host.ParseText(script ? script : "")) {
      if (error_line) *error_line = host.last_error_line();
      return 0;
    }
    std::vector<std::string> list;
    host.GetFunctionNames(list);
    // The pointers last until list is destroyed, so append must copy what it keeps.
    if (names && names->append)
      for (const std::string& name : list) names->append(names->context, name.c_str());
    return 1;
  });
}

ORDEL_EXPORT int J7ScriptRunFunc(const char* language, const char* script, const char* function,
                                 const char* arguments, int debug, plat::Variant* result, int* error_line) {
  return scrimo::guarded(0, [&] {
    if (empty(script) || empty(function) || !scrimo::arguments_fit(arguments)) return 0;
    // Held by the base type, whose virtual destructor lets either host clean up fully on an early
    // return.
    std::unique_ptr<scrimo::CActiveScriptHost> host;
    if (debug != 0) host = std::make_unique<CHost_ProxyD>(scrimo::RunStoredModuleFunction);
    else host = std::make_unique<CHost_Proxy>(scrimo::RunStoredModuleFunction);
    if (!host->CreateEngine(language ? language : "", debug)) return 0;
    std::optional<std::vector<plat::Variant>> args;
    if (!empty(arguments)) args = scrimo::ScriptArgumentList(arguments);
    host->ParseText(script);
    plat::Variant value;
    // CallFunction wants the last argument at index 0 and the list goes in as it came, so
    // ScriptArgumentList must build it last first.
    const HRESULT hr = args ? host->CallFunction(function, args->data(), static_cast<int>(args->size()), &value)
                            : host->CallFunction(function, nullptr, 0, &value);
    // This is the line of the last error the host was told of, which may stem from ParseText
    // above; it is -1 when there was no report.
    if (FAILED(hr) && error_line) *error_line = host->last_error_line();
    host->ReleaseEngine();
    scrimo::hand_over(value, result);
    return FAILED(hr) ? 0 : 1;
  });
}

// The alias below refers to this function by its linker name and needs it defined in the same
// translation unit, so renaming or moving it breaks J7ScriptMdbDialog.
ORDEL_EXPORT int J7HostDialog() { return 0; }
// The same function under its second name.
extern "C" __attribute__((visibility("default"), alias("J7HostDialog"))) int J7ScriptMdbDialog();

ORDEL_EXPORT int J7DoScriptMdb(const char* database, const char* module, const char* function, const char* arguments,
                               plat::Variant* result) {
  return scrimo::guarded(0, [&] {
    return scrimo::run_stored_module(scrimo::StoredCall::script_mdb, database, module, function, arguments, result);
  });
}

ORDEL_EXPORT int DoTalkModul(const char* database, const char* module, const char* function, const char* arguments,
                             plat::Variant* result) {
  return scrimo::guarded(0, [&] {
    return scrimo::run_stored_module(scrimo::StoredCall::talk_modul, database, module, function, arguments, result);
  });
}

ORDEL_EXPORT int DoTalkProj(const char* project, const char* arguments, plat::Variant* result) {
  return scrimo::guarded(0, [&] { return scrimo::run_project(project, nullptr, true, arguments, result); });
}

// A null function here is not the same call as DoTalkProj, which also passes true for the flag.
ORDEL_EXPORT int DoTalkProjFn(const char* project, const char* function, const char* arguments,
                              plat::Variant* result) {
  return scrimo::guarded(0, [&] { return scrimo::run_project(project, function, false, arguments, result); });
}

ORDEL_EXPORT HRESULT DllRegisterServer() { return S_OK; }  // the library has no classes to register

// COM wants the out pointer nulled on failure, so a caller that ignores the result holds no stray
// pointer.
ORDEL_EXPORT HRESULT DllGetClassObject(const plat::CLSID&, const plat::IID&, void** out) {
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE keeps the library loaded: a script object still held outside needs its code for later
// calls and its release.
ORDEL_EXPORT HRESULT DllCanUnloadNow() { return scripteng::script_objects_alive() > 0 ? S_FALSE : S_OK; }
