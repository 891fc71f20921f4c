// The script engines the suite runs scripts with, behind one interface: an
// engine is made for a language, given its site (what the host answers), named
// items (objects published to the script) and script texts, whose global code
// runs as they are parsed; the host then calls the script's functions through
// the namespace's dispatch interface. JScript runs on Duktape; VBScript on our
// own interpreter (vbscript/). Texts are Windows-1251; lines count from 0.
//
// How its functions fail: nothing here throws to its caller. create_engine()
// returns null for a language that has no engine; parse() and the namespace's
// Invoke report every script error to the site once and then answer failure
// (false, DISP_E_EXCEPTION); an engine that is closed answers E_UNEXPECTED.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/ui/ui.h"
#include "platform/ui/user_break.h"

namespace scripteng {

// What the engine tells its site about a script error.
struct ScriptError {
  std::string description;  // in the site's language (English texts for locale 9)
  std::string source;       // "JScript compilation error", "JScript runtime error"
  std::uint16_t code = 0;   // the language's error number
  HRESULT scode = 0;        // 0x800A0000 + code
  int line = -1;            // from 0
  int column = 0;           // from 0
  std::string line_text;    // the script line the error is on
};

// An object published to the script, as the site hands it out.
struct NamedItem {
  plat::ComPtr<plat::IDispatch> object;
  plat::ComPtr<plat::ITypeInfo> type_info;  // may be empty
};

// What the engine asks of its host.
class ScriptSite {
 public:
  virtual plat::LCID lcid() = 0;
  // The object of a named item (any result but S_OK: no such item).
  virtual HRESULT item_info(std::string_view name, NamedItem& out) = 0;
  virtual plat::WindowHandle window() = 0;  // null when there is none
  virtual void on_error(const ScriptError& error) = 0;

 protected:
  ~ScriptSite() = default;
};

class ScriptDebugger;

// Ends an engine's runs from any thread without waiting for the engine or for
// a debugger call in progress (an evaluation whose expression never ends):
// the script raises its abort at its next statement until its outermost run
// ends, a stopped script is let go so, an evaluation in progress fails and the
// debugger lets go of the script; later runs of the engine end at once.
// Firing never blocks on the script. The switch may outlive its engine.
class AbortSwitch {
 public:
  void fire();
  bool fired() const { return fired_.load(); }
  // The engine's side: what firing does to it (done at once when already
  // fired); empty once the engine closes.
  void bind(std::function<void()> action);

 private:
  std::atomic<bool> fired_{false};
  std::mutex lock_;
  std::function<void()> action_;
};

class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;

  virtual const std::string& language() const = 0;
  // Publishes a named item; with global_members its members are global names too.
  virtual bool add_named_item(std::string_view name, bool global_members) = 0;
  // Parses a text (global code runs); false after a script error.
  virtual bool parse(std::string_view text) = 0;
  // The namespace as a dispatch object (a new reference); null when closed.
  virtual plat::ComPtr<plat::IDispatch> script_dispatch() = 0;
  // The global functions the script's texts added, in their order.
  virtual std::vector<std::string> function_names() = 0;
  // The debugger, made on first use; null for an engine without one.
  virtual ScriptDebugger* debugger() = 0;
  // Ends the engine: published objects are released, objects it handed out
  // answer E_UNEXPECTED from then on. Safe to repeat.
  virtual void close() = 0;

  // The switch that aborts this engine's runs from another thread.
  const std::shared_ptr<AbortSwitch>& abort_switch() const { return abort_switch_; }

 protected:
  std::shared_ptr<AbortSwitch> abort_switch_ = std::make_shared<AbortSwitch>();
};

// An engine's outermost run of script code, for the user's break
// (platform/ui/user_break.h). While a script runs on the thread (nested hosts
// count), SIGINT latches the break. An engine that finds the break pending
// ends the script with its "interrupted" error and keeps raising it, so that
// neither On Error nor try/catch keeps the script going, until the thread's
// outermost run ends; that clears the break, and the caller goes on.
class ScriptRunScope {
 public:
  ScriptRunScope() noexcept;
  ~ScriptRunScope();
  ScriptRunScope(const ScriptRunScope&) = delete;
  ScriptRunScope& operator=(const ScriptRunScope&) = delete;

 private:
  plat::UserBreakWatch watch_;
};

// "JScript" and "JavaScript" (any letter case) run on Duktape, "VBScript" and
// "VBS" on our interpreter; anything else is unknown (null).
std::unique_ptr<ScriptEngine> create_engine(std::string_view language, ScriptSite& site);
bool language_known(std::string_view language);

// Objects that engines have handed out and that still hold a reference.
std::size_t script_objects_alive();

// What both languages share: line `line` (from 0) of a text, without its line
// end; and an object of a class by its ProgID (in-process or local server),
// null when it cannot be made.
std::string script_line(std::string_view text, int line);
plat::ComPtr<plat::IDispatch> create_script_object(std::string_view progid);

}  // namespace scripteng
