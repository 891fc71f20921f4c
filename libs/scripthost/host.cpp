/*
 * Runs one script engine on behalf of an exported call and serves as its site. CreateEngine starts
 * the engine and registers the host under the name "J7F"; ParseText and CallFunction then work on
 * that engine, and the engine comes back through item_info for the host object and through
 * on_error with script errors. ReleaseEngine ends the cycle and may be called repeatedly. The
 * debugging host wraps the same steps with a debug application and, on request, a document.
 */
#include "host.h"

#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace scrimo {
namespace {

constexpr unsigned kMbSetForeground = 0x00010000;
// add_named_item and item_info must use the same name, or the engine's request for the object is
// refused.
constexpr const char* kItemName = "J7F";

}  // namespace

void show_box(std::string_view text) {
  const std::string t(text);
  plat::ui().message_box(plat::ui().main_window(), t.c_str(), "Scrimo", plat::MB_OK | kMbSetForeground);
}

CActiveScriptHost::CActiveScriptHost(const plat::IID& iid, std::vector<plat::Member> members)
    : TableDispatch(iid, std::move(members)) {}

CActiveScriptHost::~CActiveScriptHost() { ReleaseEngine(); }

int CActiveScriptHost::CreateEngine(std::string_view language, int) {
  // A host can be started again: the previous engine is closed first, so two never share this
  // site.
  ReleaseEngine();
  if (!scripteng::language_known(language)) return 0;
  language_ = std::string(language);
  engine_ = scripteng::create_engine(language, *this);
  if (!engine_ || !engine_->add_named_item(kItemName, true)) {
    ReleaseEngine();
    return 0;
  }
  return 1;  // the engine's own type information needs no loading here
}

int CActiveScriptHost::ParseText(std::string_view text) {
  if (!engine_) return 0;
  return engine_->parse(text) ? 1 : 0;
}

HRESULT CActiveScriptHost::CallFunction(const char* name, plat::Variant* args, int count, plat::Variant* result) {
  if (!engine_ || name == nullptr) return E_FAIL;
  plat::ComPtr<plat::IDispatch> global = engine_->script_dispatch();
  if (!global) return E_FAIL;
  plat::DISPID id = plat::DISPID_UNKNOWN;
  const HRESULT hr = plat::dispatch_id_of(global.get(), name, &id, lcid());
  if (FAILED(hr)) return hr;
  // No named arguments are passed, so args goes in unchanged and must be last first: for f(1, 2),
  // args[0] holds 2.
  plat::DISPPARAMS params{args, nullptr, static_cast<std::uint32_t>(count), 0};
  return global->Invoke(id, plat::IID_NULL, lcid(), plat::DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

void CActiveScriptHost::GetFunctionNames(std::vector<std::string>& list) {
  if (!engine_) return;
  for (std::string& name : engine_->function_names()) list.push_back(std::move(name));
}

void CActiveScriptHost::ReleaseEngine() {
  if (!engine_) return;
  engine_->close();  // the engine lets go of "J7F" before the host goes
  engine_.reset();
}

HRESULT CActiveScriptHost::item_info(std::string_view name, scripteng::NamedItem& out) {
  if (!plat::cp1251_equal_nocase(name, kItemName)) return TYPE_E_ELEMENTNOTFOUND;
  // The reference given out cannot delete the host, since final_release does nothing;
  // ReleaseEngine must therefore run while the host is still whole.
  out.object = plat::ComPtr<plat::IDispatch>::share(this);
  GetTypeInfo(0, lcid(), out.type_info.put());
  return S_OK;
}

plat::WindowHandle CActiveScriptHost::window() { return plat::ui().main_window(); }

void CActiveScriptHost::on_error(const scripteng::ScriptError& error) {
  // Kept for callers that read last_error_line() after a failure. Lines count from 0, so an error
  // in the first line shows as Line:0.
  last_error_line_ = error.line;
  show_box(plat::c_format("%s\nSrc: %s\nLine:%d Error:%d Scode:%x", error.description.c_str(), error.source.c_str(),
                          error.line, error.code, static_cast<unsigned>(error.scode)));
}

CActiveScriptHostD::CActiveScriptHostD(const plat::IID& iid, std::vector<plat::Member> members)
    : CActiveScriptHost(iid, std::move(members)) {}

CActiveScriptHostD::~CActiveScriptHostD() {
  // The base destructor would reach just the base ReleaseEngine, so the document has to be
  // detached here, before the application is removed.
  ReleaseEngine();
  if (cookie_ != 0) debug_manager().remove_application(cookie_);
}

int CActiveScriptHostD::CreateEngine(std::string_view language, int register_flag) {
  application_ = debug_manager().create_application("J7 Scripting Code");
  if (register_flag != 0) cookie_ = debug_manager().add_application(application_);
  if (!CActiveScriptHost::CreateEngine(language, register_flag)) return 0;
  if (register_flag == 0) return 1;
  // Attached after the base CreateEngine, which calls the overridden ReleaseEngine and would drop
  // a document made earlier.
  document_ = std::make_shared<DebugDocument>(DebugDocument{"J7 Text Script", "MFC Scripted Current Text", true});
  application_->attach(document_);
  return 1;
}

void CActiveScriptHostD::ReleaseEngine() {
  CActiveScriptHost::ReleaseEngine();
  if (document_ && application_) application_->detach(document_);
  document_.reset();
}

}  // namespace scrimo
