// VBScript, our own interpreter: texts are parsed to a tree (vbs_parse.h),
// compiled in place (names to slots, vbs_compile.cpp) and run by walking the
// tree (vbs_exec.cpp). Values are plat::Variant; class instances, GetRef
// results and the namespace are dispatch objects counted like any other, so
// Class_Terminate runs at the last release. Script errors are C++ exceptions
// inside the engine (VbsError) and never leave it: parse() and the dispatch
// objects report them to the site once and answer failure.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engines/engine.h"
#include "engines/vbscript/vbs_ast.h"
#include "engines/vbscript/vbs_errors.h"
#include "platform/com/dispatch.h"

namespace scripteng::vbs {

class VbsEngine;
class VbsDebugger;
class Instance;

// Shared with the objects the engine hands out: cleared when the engine closes.
struct Life {
  VbsEngine* engine = nullptr;
};

// One running body: a procedure's call, or a text's global code.
struct Frame {
  Proc* proc = nullptr;
  plat::Variant* locals = nullptr;
  Instance* me = nullptr;
  Frame* caller = nullptr;
  Frame* outer = nullptr;  // Execute, Eval and the debugger see this frame's names
  int depth = 0;           // procedure calls below the run's start
  int line = -1;
  bool resume_next = false;
};

enum class Flow : std::uint8_t { next, exit_do, exit_for, exit_proc };

// A built-in function: arguments by value, first first (objects stay objects).
using BuiltinFn = plat::Variant (*)(VbsEngine& engine, Frame& frame, plat::Variant* args, int count);
struct Builtin {
  const char* name;
  int min_args;
  int max_args;
  BuiltinFn fn;
};
int builtin_index(const std::string& key);  // -1 when there is none
const Builtin& builtin_at(int index);
bool builtin_constant(const std::string& key, plat::Variant& out);

// A class instance as a dispatch object.
class Instance final : public plat::IDispatch {
 public:
  Instance(std::shared_ptr<Life> life, ClassDef* cls);
  HRESULT QueryInterface(plat::REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  HRESULT GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) override;
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const* names, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override;
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                 plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

  ClassDef* cls;
  std::vector<plat::Variant> fields;
  // Drops every field (the engine closes; cycles of instances end here).
  void clear_fields();

 private:
  ~Instance();
  std::shared_ptr<Life> life_;
  std::atomic<std::uint32_t> refs_{1};
};

// The engine's own objects: instances, function references, the namespace,
// the error object; each made with one reference for the caller.
Instance* own_instance(plat::IDispatch* object);
std::atomic<std::size_t>& object_count();
plat::IDispatch* new_function_ref(std::shared_ptr<Life> life, Proc* proc);
plat::IDispatch* new_namespace(std::shared_ptr<Life> life);
plat::IDispatch* new_err_object(std::shared_ptr<Life> life);

class VbsEngine final : public ScriptEngine {
 public:
  VbsEngine(ScriptSite& site, std::string language);
  ~VbsEngine() override;

  const std::string& language() const override { return language_; }
  bool add_named_item(std::string_view name, bool global_members) override;
  bool parse(std::string_view text) override;
  plat::ComPtr<plat::IDispatch> script_dispatch() override;
  std::vector<std::string> function_names() override;
  ScriptDebugger* debugger() override;
  void close() override;

  ScriptSite& site() { return site_; }
  const std::shared_ptr<Life>& life() const { return life_; }
  // Ends the running script at its next statement, as the debugger's abort
  // does; with `steps`, after that many more statements (robustness tests).
  void abort_run() { abort_ = true; }
  void set_step_limit(std::uint64_t steps) { steps_left_ = steps; }

  // --- the global names (the compiler reads and fills them) ---
  enum class GK : std::uint8_t { var, constant, proc, klass };
  struct GlobalName {
    GK kind;
    int index = -1;  // var: slot
    Proc* proc = nullptr;
    ClassDef* cls = nullptr;
    plat::Variant value;  // constant
  };
  std::unordered_map<std::string, GlobalName> names;
  std::deque<plat::Variant> globals;  // stable addresses: references point into it
  std::vector<std::string> global_names;
  std::vector<bool> global_fixed;
  int new_global(const std::string& name, bool fixed);
  struct HostMember {
    int item;
    plat::DISPID id;
    std::string name;
  };
  std::vector<HostMember> host_members;
  std::unordered_map<std::string, int> host_keys;
  plat::IDispatch* item_object(int item) const { return items_[static_cast<std::size_t>(item)].object.get(); }
  // Dispatch ids of the namespace: global names in the order first asked for.
  std::vector<std::string> dispatch_keys;

  // Compiles a unit against the engine's names (procedures, classes and
  // globals join them); `scope`: a frame whose names the code sees. Throws
  // the compilation error.
  void compile(Unit& unit, Frame* scope);

  // --- running (vbs_exec.cpp) ---
  Flow exec_block(StmtList& list, Frame& f);
  plat::Variant eval(Expr& e, Frame& f);
  // A value without objects: an object's default member, 438 without one.
  plat::Variant value_of(Expr& e, Frame& f);
  plat::Variant plain(plat::Variant v);
  bool condition(Expr& e, Frame& f);
  plat::Variant call_proc(Proc* proc, Instance* me, plat::Variant* args, int count, Frame* caller);
  plat::Variant call_value(const plat::Variant& target, std::vector<plat::Variant>& args, bool want);
  // Runs a text's global code (seeing `outer`'s names when given); errors
  // leave as exceptions.
  void run_code(Unit& unit, Frame* caller, Frame* outer = nullptr);
  void compile_expression(Expr& e, Unit& unit, Frame* scope);
  // A call from outside (a dispatch object of the engine): runs body as an
  // outermost or nested run; a script error is reported once, at the
  // outermost run, and answered DISP_E_EXCEPTION.
  HRESULT outside(const std::function<plat::Variant()>& body, plat::Variant* result, plat::EXCEPINFO* excep);
  // The Stop statement.
  void stop_here(Frame& f);
  // Compiles and runs text in the scope of `frame` (Execute, ExecuteGlobal),
  // or evaluates an expression there (Eval).
  void execute_text(const std::string& text, Frame& frame, bool global);
  plat::Variant eval_text(const std::string& text, Frame& frame);
  // Evaluates an expression compiled in the scope of `frame` (with `unit`).
  plat::Variant eval_in(Expr& e, Unit& unit, Frame& frame);
  Proc* find_proc(const std::string& key);
  ClassDef* find_class(const std::string& key);
  plat::Variant new_instance(ClassDef* cls, Frame* caller);
  // Instances: calls and assignments of members (by lower-case name).
  plat::Variant instance_get(Instance* obj, const std::string& key, plat::Variant* args, int count, bool inside,
                             Frame* caller, bool want);
  void instance_put(Instance* obj, const std::string& key, plat::Variant* args, int count, plat::Variant value,
                    bool set, bool inside, Frame* caller);
  // A dispatch call with arguments first first; failures raise.
  plat::Variant invoke(plat::IDispatch* object, plat::DISPID id, std::uint16_t flags, plat::Variant* args, int count);
  plat::DISPID dispid_of(plat::IDispatch* object, const std::u16string& name, const std::string& text);
  void terminate(Instance* obj);

  // The error object's state and the pending Raise.
  struct ErrState {
    std::int32_t number = 0;
    std::string description;
    std::string source;
    std::string help_file;
    std::int32_t help_context = 0;
  };
  ErrState err;
  plat::IDispatch* err_object() const { return err_object_; }
  void set_err(const VbsError& e);
  void clear_err() { err = ErrState{}; }
  std::unique_ptr<VbsError> raised;  // set by Err.Raise, taken by the call's failure

  // Outermost script runs, and the site's one report of an unhandled error.
  struct Run {
    VbsEngine& engine;
    explicit Run(VbsEngine& e);
    ~Run();
  };
  int run_depth = 0;
  Frame* top = nullptr;
  void report(const VbsError& e);
  // The statement hook: abort, step limit, the user's break, debugger.
  std::atomic<bool> abort_{false};
  std::uint64_t steps_left_ = 0;
  VbsDebugger* debug = nullptr;
  bool hooked() const {
    return debug != nullptr || steps_left_ != 0 || abort_.load(std::memory_order_relaxed) || plat::user_break_pending();
  }
  void hook(Stmt& s, Frame& f);
  // Each pass of a loop: abort, the step limit and the break hold in empty loops too.
  void tick() {
    if (steps_left_ != 0 || abort_.load(std::memory_order_relaxed) || plat::user_break_pending()) tick_slow();
  }
  void tick_slow();
  // The debugger's stop for an error that nothing handles.
  void error_hook(VbsError& e, Frame& f);
  bool handled_above(const Frame& f) const;

  // Randomize and Rnd.
  std::uint32_t rnd_seed = 0x50000;
  float last_rnd = 0;
  plat::LCID locale = 1049;

  std::size_t stack_limit() const { return stack_limit_; }
  void check_stack();

 private:
  ScriptSite& site_;
  std::string language_;
  std::shared_ptr<Life> life_;
  struct Item {
    std::string name;
    plat::ComPtr<plat::IDispatch> object;
  };
  std::vector<Item> items_;
  std::vector<std::unique_ptr<Unit>> units_;
  std::vector<Proc*> functions_;
  std::unordered_set<Instance*> instances_;  // live, for the end of the engine
  std::string source_;                       // the last text parsed, for error line texts
  friend class Instance;
  plat::IDispatch* err_object_ = nullptr;
  std::unique_ptr<VbsDebugger> debugger_;
  std::optional<ScriptRunScope> run_scope_;
  const char* stack_base_ = nullptr;
  std::size_t stack_limit_ = 0;
  bool closed_ = false;
};

// The engine's limits.
inline constexpr int kMaxCallDepth = 3000;
inline constexpr std::size_t kMemoryCap = 256u << 20;  // as JScript's heap
inline constexpr std::size_t kMaxStringLength = kMemoryCap / 2;  // UTF-16 units

// Texts of values, as VBScript writes and reads them.
std::u16string text_of(const plat::Variant& v);         // raises 13 for what has no text
std::string cp1251_of(const plat::Variant& v);
plat::Variant text_value(std::u16string s);              // raises 14 past the length limit
const char* type_name(const plat::Variant& v);
std::string type_name_of(const plat::Variant& v);       // class names for instances

}  // namespace scripteng::vbs
