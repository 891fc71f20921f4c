// JScript on Duktape: the engine object and what its parts share. One heap per
// engine, with its own allocator (capped) and fatal handler; every use of the
// heap runs inside a protected call, so Duktape's errors never reach the
// engine's callers as exceptions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duktape.h"
#include "engines/engine.h"
#include "engines/jscript_errors.h"

namespace scripteng::js {

// The file name every script is compiled under, which the debugger reports.
constexpr const char* kScriptFileName = "script";

class JScriptEngine;
class JsDebugger;

// Shared with the objects the engine hands out: cleared when the engine closes.
struct EngineLife {
  JScriptEngine* engine = nullptr;
};

// The heap's user data: the allocator's account, the abort and break state and the engine.
struct HeapState {
  std::size_t used = 0;
  std::size_t cap = 0;
  std::atomic<bool> abort{false};
  // The user's break ended the current run.
  bool interrupted = false;
  // Set when the heap's fault point fired: large blocks stay refused for the
  // rest of the run, as Duktape retries a failed allocation after collecting.
  bool large_refused = false;
  JScriptEngine* engine = nullptr;
};

inline constexpr std::size_t kHeapCap = 256u << 20;

class JScriptEngine final : public ScriptEngine {
 public:
  explicit JScriptEngine(ScriptSite& site, std::string language);
  ~JScriptEngine() override;
  bool start();

  const std::string& language() const override { return language_; }
  bool add_named_item(std::string_view name, bool global_members) override;
  bool parse(std::string_view text) override;
  plat::ComPtr<plat::IDispatch> script_dispatch() override;
  std::vector<std::string> function_names() override;
  ScriptDebugger* debugger() override;
  void close() override;

  static JScriptEngine& of(duk_context* ctx);
  duk_context* ctx() const { return ctx_; }
  ScriptSite& site() { return site_; }
  const std::shared_ptr<EngineLife>& life() const { return life_; }
  HeapState& heap_state() { return *heap_; }
  bool aborted() const { return heap_->abort.load(); }

  // Objects the script holds: each handle keeps one reference until the
  // script lets go of it or the engine closes.
  std::uint32_t hold(plat::IUnknown* object);
  plat::IUnknown* held(std::uint32_t handle) const;
  void drop(std::uint32_t handle);

  // Runs fn(ctx) as a protected call with `nargs` values from the stack, leaving one result;
  // false when it raised (the error is then on the stack).
  template <class Fn>
  bool protected_call(Fn& fn, int nargs) {
    Call<Fn> call{&fn, duk_get_top(ctx_) - nargs};
    return duk_safe_call(ctx_, &JScriptEngine::trampoline<Fn>, &call, nargs, 1) == DUK_EXEC_SUCCESS;
  }

  // Calls a script function for a dispatch Invoke: this = the value at this_idx,
  // function at fn_idx (both absolute), arguments last first as COM gives them.
  HRESULT invoke_function(duk_idx_t fn_idx, duk_idx_t this_idx, plat::DISPPARAMS* params, plat::Variant* result,
                          plat::EXCEPINFO* excep);

  // Builds the error record of the value on top of the stack (a compile error
  // when `compiling`) and hands it to the site, unless the run was aborted.
  void report_error(bool compiling);
  ScriptError error_of_top(bool compiling);

  int depth = 0;  // runs of script code on this engine (nested calls count)
  // The outermost run begins or ends (RunScope calls them).
  void run_started();
  void run_ended();

 private:
  template <class Fn>
  struct Call {
    Fn* fn;
    duk_idx_t base;  // where the call's arguments start
  };
  template <class Fn>
  static duk_ret_t trampoline(duk_context* ctx, void* udata) {
    auto* call = static_cast<Call<Fn>*>(udata);
    (*call->fn)(ctx);
    if (duk_get_top(ctx) <= call->base) duk_push_undefined(ctx);
    return 1;
  }
  void collect_function_names();
  void release_all();

  ScriptSite& site_;
  std::string language_;
  std::unique_ptr<HeapState> heap_;
  duk_context* ctx_ = nullptr;
  std::shared_ptr<EngineLife> life_;
  std::vector<plat::IUnknown*> handles_;
  std::vector<std::uint32_t> free_handles_;
  std::vector<std::string> baseline_;    // global names before any script text
  std::vector<std::string> functions_;   // the script's functions, in order
  std::string source_;                   // the texts parsed so far (UTF-8), for line texts
  std::vector<std::string> texts_;
  std::unique_ptr<JsDebugger> debugger_;
  std::optional<ScriptRunScope> run_scope_;
};

// One run of script code; the outermost one clears the abort flag and lets a
// debugger act on what it was asked before the run.
class RunScope {
 public:
  explicit RunScope(JScriptEngine& engine) : engine_(engine) {
    if (engine_.depth++ == 0) engine_.run_started();
  }
  ~RunScope() {
    if (--engine_.depth == 0) engine_.run_ended();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  JScriptEngine& engine_;
};

// Values between the script and the object layer.
void push_variant(duk_context* ctx, const plat::Variant& value);
plat::Variant variant_from(duk_context* ctx, duk_idx_t idx);
// A script object (at idx) as a dispatch object, with one reference for the caller.
plat::IDispatch* wrap_script_object(duk_context* ctx, duk_idx_t idx);
// A dispatch object as a script object: members by name in any case.
void push_dispatch(duk_context* ctx, plat::IDispatch* object);
// Defines the members of `object` as global names (methods as functions,
// properties as accessors), as a named item with global members needs.
void define_global_members(duk_context* ctx, plat::IDispatch* object, plat::ITypeInfo* info);
// Raises a script error with JScript's number and description.
[[noreturn]] void throw_script_error(duk_context* ctx, const JsErrorText& error, HRESULT scode = 0);
// Raises what a failed dispatch call means in the script.
[[noreturn]] void throw_dispatch_failure(duk_context* ctx, HRESULT hr, plat::EXCEPINFO& excep);
// Sets up the hidden definitions that conversions use (at heap start).
void install_value_support(duk_context* ctx);
// ActiveXObject, Enumerator, VBArray, GetObject, ScriptEngine…, getVarDate.
void install_shims(duk_context* ctx);
// The number of live script objects handed out as dispatch objects.
std::atomic<std::size_t>& script_object_count();

std::string to_utf8(std::string_view cp1251);
std::string to_cp1251(std::string_view utf8);

}  // namespace scripteng::js
