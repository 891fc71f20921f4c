// What the engines share: the table of languages and their engines, the run
// scope of the user's break, script lines and objects made by ProgID.
#include "engines/engine.h"

#include "engines/jscript.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/classes.h"
#include "platform/text/codepage.h"

namespace scripteng {
namespace {

std::unique_ptr<ScriptEngine> new_jscript_engine(std::string_view language, ScriptSite& site) {
  auto engine = std::make_unique<js::JScriptEngine>(site, std::string(language));
  // An engine that fails to start is destroyed here, so the caller sees the same null as for an
  // unknown language.
  if (!engine->start()) return nullptr;
  return engine;
}

std::unique_ptr<ScriptEngine> new_vbscript_engine(std::string_view language, ScriptSite& site) {
  return std::make_unique<vbs::VbsEngine>(site, std::string(language));
}

// A language's names (any letter case) and the engine that runs it.
struct EngineLanguage {
  const char* name;
  std::unique_ptr<ScriptEngine> (*make)(std::string_view language, ScriptSite& site);
};

constexpr EngineLanguage kEngineLanguages[] = {
    {"JScript", new_jscript_engine},
    {"JavaScript", new_jscript_engine},
    {"VBScript", new_vbscript_engine},
    {"VBS", new_vbscript_engine},
};

const EngineLanguage* engine_language(std::string_view name) {
  for (const EngineLanguage& l : kEngineLanguages)
    if (plat::cp1251_equal_nocase(name, l.name)) return &l;
  return nullptr;
}

// Counted per thread and across engines, so a script that starts another engine's script on the
// same thread makes 2, not a second 1.
thread_local int t_script_runs = 0;

}  // namespace

bool language_known(std::string_view language) { return engine_language(language) != nullptr; }

std::unique_ptr<ScriptEngine> create_engine(std::string_view language, ScriptSite& site) {
  const EngineLanguage* l = engine_language(language);
  return l != nullptr ? l->make(language, site) : nullptr;
}

// The action runs with the lock held, so it must not call fire() or bind() on the same switch,
// which would lock the mutex twice. In return, once bind() with an empty action comes back, the
// old action is no longer running and cannot start again.
void AbortSwitch::fire() {
  std::lock_guard<std::mutex> hold(lock_);
  fired_ = true;
  if (action_) action_();
}

void AbortSwitch::bind(std::function<void()> action) {
  std::lock_guard<std::mutex> hold(lock_);
  action_ = std::move(action);
  // Covers a switch fired before the engine was bound: fired_ is never reset, so the abort isn't
  // lost.
  if (fired_ && action_) action_();
}

ScriptRunScope::ScriptRunScope() noexcept { ++t_script_runs; }

ScriptRunScope::~ScriptRunScope() {
  // Inner scopes leave the break pending so that the outer runs see it too; only the drop from 1
  // to 0 takes it. The watch_ member is destroyed after this body, so it is still in place here.
  if (--t_script_runs == 0) plat::user_break_take();
}

std::string script_line(std::string_view text, int line) {
  if (line < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  // The end > start test keeps an empty first line from reading before the text.
  if (end > start && text[end - 1] == '\r') --end;
  return std::string(text.substr(start, end - start));
}

plat::ComPtr<plat::IDispatch> create_script_object(std::string_view progid) {
  plat::CLSID clsid;
  plat::ComPtr<plat::IDispatch> object;
  // An unknown ProgID skips the creation, and the pointer is returned still null.
  if (SUCCEEDED(plat::CLSIDFromProgID(progid, &clsid)))
    plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER | plat::CLSCTX_LOCAL_SERVER, plat::IID_IDispatch,
                           object.put_void());
  return object;
}

// The two counters are read one after the other, so the sum is not a single snapshot while other
// threads create or release objects.
std::size_t script_objects_alive() { return js::script_object_count().load() + vbs::object_count().load(); }

}  // namespace scripteng
