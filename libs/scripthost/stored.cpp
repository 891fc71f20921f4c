/*
 * Runs scripts held as data: a module's row in table VSCR, a script text handed in, or a compiled
 * project file. The database paths copy the row into a StoredModule through an AdoBinding, then
 * build a host, create the engine, parse the text and call one function by name; project files are
 * unpacked and go on through talk_text. Hosts are built with RunStoredModuleFunction, so a
 * script's ExtCall re-enters this code and loads another module with a binding and host of its
 * own. Values gather in a local Variant and reach the caller through hand_over, only after an
 * engine has started.
 */
#include "stored.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "bindings.h"
#include "conventions.h"
#include "engines/projectfile.h"
#include "host_proxy.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"

namespace scrimo {
namespace {

// The fields are copies of their own, so the recordset and the database are closed again before
// the script runs.
struct StoredModule {
  std::string language;
  int type = 0;
  std::string function;
  std::string parameters;
  std::string script;
};

// The BSTR's length comes from its prefix, so embedded NULs are kept and a null BSTR gives empty
// text. Other types go through to_text; a value that does not convert becomes empty as well.
std::string text_of(const plat::Variant& v) {
  if (v.vt() == plat::VT_BSTR) return plat::utf16_to_cp1251(std::u16string_view(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())));
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

// The module's row, read through the binding; nothing when the database does
// not open or the name matches no row or more than one.
std::optional<StoredModule> read_module(AdoBinding& ado, const char* database, const char* module) {
  CADODataBase* db = ado.VDB_OpenDB(database);
  if (db == nullptr) return std::nullopt;
  const std::string query = "SELECT * FROM VSCR WHERE VSCRName = " + plat::jet_literal(module);
  int rows = 0, columns = 0;
  CADORecordset* rs = ado.VDB_Execute(db, query.c_str(), &rows, &columns);
  std::optional<StoredModule> out;
  // Exactly one row is needed: with two modules of the same name `rows` is 2, `out` stays empty
  // and the callers return 0.
  if (rs != nullptr && rows == 1 && ado.VRS_First(rs) == 1) {
    StoredModule m;
    plat::Variant v;
    // Fields 3 to 6 are positions in SELECT *, so they hold only while the table keeps the column
    // order VSCRNum, VSCRName, VSCRScript, VSCRLang, VSCRType, VSCRFunc, VSCRParam.
    ado.VRS_GetIField(rs, 3, &v);
    m.language = text_of(v);
    ado.VRS_GetIField(rs, 4, &v);
    m.type = v.to_int32().value;
    ado.VRS_GetIField(rs, 5, &v);
    m.function = text_of(v);
    ado.VRS_GetIField(rs, 6, &v);
    m.parameters = text_of(v);
    const int size = ado.VRS_SizeBlob(rs, "VSCRScript");
    if (size > 0) {
      plat::fault_point("scrimo.module.read");
      // A blob of 5 bytes gets a buffer of 6 whose last byte stays zero, so a script stored
      // without a NUL ends there.
      std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
      std::uint32_t needed = 0;
      if (ado.VRS_GetBlob(rs, "VSCRScript", buffer.data(), static_cast<std::uint32_t>(size), &needed) == 1)
        m.script = buffer.c_str();  // up to the first NUL
    }
    out = std::move(m);
  }
  // The recordset is closed before the database it came from, also when no single row matched.
  if (rs != nullptr) ado.VRS_CloseRS(&rs);
  ado.VDB_CloseDB(&db);
  return out;
}

// The common course of the three operations from the engine on.
struct ModuleRun {
  bool engine_started = false;
  CallOutcome outcome;
};

// The host lives for this call only; `value` is the caller's and outlives it. What ParseText
// returns is not looked at, so the function is called even after a script error in the global
// code.
ModuleRun run_module(const StoredModule& m, const std::string& function, std::vector<plat::Variant>* args,
                     bool first_only, bool error_box, plat::Variant& value) {
  ModuleRun run;
  CHost_Proxy host(RunStoredModuleFunction);
  if (!host.CreateEngine(m.language, 0)) return run;
  run.engine_started = true;
  host.ParseText(m.script);
  // A module of another type runs its global code only: `outcome` keeps its defaults and `value`
  // stays empty.
  if (m.type == 0) run.outcome = call_listed(host, function, args, first_only, value, error_box);
  return run;
}

}  // namespace

// Settles function and arguments from the caller's texts and the row, then runs the module. Once
// the engine has started, script_mdb returns 1 whatever the call did, while talk_modul returns 0
// for a failed call. Every earlier exit leaves `result` untouched.
int run_stored_module(StoredCall kind, const char* database, const char* module, const char* function,
                      const char* arguments, plat::Variant* result) {
  if (database == nullptr || module == nullptr || function == nullptr) return 0;
  if (!arguments_fit(arguments)) return 0;
  AdoBinding ado;
  if (!ado.load()) return 0;
  const std::optional<StoredModule> m = read_module(ado, database, module);
  if (!m) return 0;
  // A name shorter than two characters gives way to the stored one: "f" runs the row's function,
  // "go" is called as given.
  const std::string fn = std::strlen(function) > 1 ? std::string(function) : m->function;
  // Null takes the stored parameters; an empty text from the caller is kept and means a call
  // without arguments.
  const std::string args_text = arguments != nullptr ? std::string(arguments) : m->parameters;
  std::optional<std::vector<plat::Variant>> args;
  if (!args_text.empty()) {
    // arguments_fit saw only the caller's text, so a stored parameter text with too many pieces is
    // refused here.
    args = ScriptArgumentList(args_text);
    if (!args) return 0;
  }
  plat::Variant value;
  const bool mdb = kind == StoredCall::script_mdb;
  const ModuleRun run = run_module(*m, fn, args ? &*args : nullptr, !mdb, mdb, value);
  ado.unload();
  if (!run.engine_started) return 0;
  hand_over(value, result);
  return mdb ? 1 : (run.outcome.failed ? 0 : 1);
}

// Takes function and values as given, with no fallback to the row's own. A null database or module
// ends like a row that was not found: 0, with `result` untouched.
int RunStoredModuleFunction(const char* database, const char* module, const char* function, plat::Variant* result,
                            int count, plat::Variant* args) {
  AdoBinding ado;
  if (!ado.load()) return 0;
  const std::optional<StoredModule> m =
      database && module ? read_module(ado, database, module) : std::nullopt;
  if (!m) return 0;
  std::vector<plat::Variant> values;
  // The order is kept: for the call values x, y the vector holds y, x, the layout
  // ScriptArgumentList makes too.
  for (int i = 0; i < count; ++i) values.push_back(args[i]);
  plat::Variant value;
  const ModuleRun run = run_module(*m, function ? function : "", count > 0 ? &values : nullptr, false, true, value);
  ado.unload();
  if (!run.engine_started) return 0;
  hand_over(value, result);
  return 1;
}

// Returns 1 only if the function was found and did not fail, yet `result` is written, perhaps
// empty, whenever the engine started.
int talk_text(const char* script, const char* language, const char* function, const char* arguments,
              plat::Variant* result) {
  if (script == nullptr || language == nullptr || function == nullptr) return 0;
  if (std::strcmp(language, "VBScript") != 0 && std::strcmp(language, "JScript") != 0) return 0;
  if (!arguments_fit(arguments)) return 0;
  CHost_Proxy host(RunStoredModuleFunction);
  if (!host.CreateEngine(language, 0)) return 0;
  host.ParseText(script);
  std::optional<std::vector<plat::Variant>> args;
  if (arguments != nullptr && *arguments != '\0') args = ScriptArgumentList(arguments);
  plat::Variant value;
  const CallOutcome outcome = call_listed(host, function, args ? &*args : nullptr, true, value, false);
  host.ReleaseEngine();
  hand_over(value, result);
  return outcome.found && !outcome.failed ? 1 : 0;
}

// The stored parameters come into play only together with the stored function.
int run_project(const char* project, const char* function, bool stored_function, const char* arguments,
                plat::Variant* result) {
  // An empty name selects the stored function. A null name without `stored_function` is not
  // replaced, and talk_text refuses it.
  if (!stored_function && function != nullptr && *function == '\0') stored_function = true;
  const PackBinding* pack = LoadPackLibrary();
  if (pack == nullptr || project == nullptr) return 0;
  const std::string path = plat::path_to_native(plat::cp1251_to_utf8(project));
  scripteng::ScriptProject p;
  int err = 0;
  // Only a file that cannot be opened shows a box, with the path as the caller wrote it; other
  // read failures return 0 quietly.
  switch (scripteng::read_script_project(path, p, pack->DecompressData, pack->FreeDecompressData, &err)) {
    case scripteng::ProjectRead::ok: break;
    case scripteng::ProjectRead::cannot_open: show_box(plat::file_error_message(err, project)); return 0;
    default: return 0;
  }
  const char* language = p.language == 0 ? "VBScript" : p.language == 1 ? "JScript" : nullptr;
  if (language == nullptr) return 0;
  if (stored_function) {
    const char* args = arguments != nullptr ? arguments : (p.parameters.empty() ? nullptr : p.parameters.c_str());
    return talk_text(p.script.c_str(), language, p.function.c_str(), args, result);
  }
  return talk_text(p.script.c_str(), language, function, arguments, result);
}

}  // namespace scrimo
