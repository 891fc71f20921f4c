// The engine as the script host sees it: published items, texts parsed and
// run, the namespace, the end of the engine; and the run bookkeeping (the
// outermost run, the one report of an unhandled error, the statement hook).
#include <pthread.h>

#include "engines/vbscript/vbs_debugger.h"
#include "engines/vbscript/vbs_parse.h"
#include "engines/vbscript/vbscript.h"
#include "platform/text/codepage.h"

namespace scripteng::vbs {
namespace {

constexpr std::size_t kStackMargin = 1u << 20;

// The usable part of the current thread's stack, asked once a thread: for the
// main thread the C library reads the whole memory map to answer.
std::size_t usable_stack() {
  thread_local std::size_t usable = 0;
  if (usable != 0) return usable;
  // 8 MiB is assumed when the thread's attributes can't be read.
  std::size_t size = 8u << 20;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    std::size_t s = 0;
    if (pthread_attr_getstacksize(&attr, &s) == 0 && s != 0) size = s;
    pthread_attr_destroy(&attr);
  }
  if (size > (64u << 20)) size = 64u << 20;
  // An 8 MiB stack gives 7 MiB, and the 64 MiB cap gives 63. At 2 MiB or less half is used, since
  // taking off the margin could leave almost nothing or wrap below zero.
  usable = size > 2 * kStackMargin ? size - kStackMargin : size / 2;
  return usable;
}

}  // namespace

VbsEngine::VbsEngine(ScriptSite& site, std::string language) : site_(site), language_(std::move(language)) {
  life_ = std::make_shared<Life>();
  // close() sets this back pointer to null, so whatever still holds life_ can tell that the engine
  // is gone.
  life_->engine = this;
  err_object_ = new_err_object(life_);
  abort_switch_->bind([this] { abort_ = true; });
}

VbsEngine::~VbsEngine() { close(); }

// Runs nest, and only the outermost sets up the stack bounds, the abort flag and the run scope.
// The destructor undoes this at the same depth, also when an exception passes through.
VbsEngine::Run::Run(VbsEngine& e) : engine(e) {
  if (engine.run_depth++ == 0) {
    const char here = 0;
    // Only the address counts: the local is gone when the constructor returns, so stack_base_ must
    // not be read through.
    engine.stack_base_ = &here;
    engine.stack_limit_ = usable_stack();
    engine.abort_ = false;
    if (engine.abort_switch_->fired()) engine.abort_ = true;  // read after the reset: a firing meanwhile is kept
    engine.run_scope_.emplace();
    if (engine.debugger_) engine.debugger_->run_started();
  }
}

VbsEngine::Run::~Run() {
  if (--engine.run_depth == 0) {
    engine.stack_base_ = nullptr;
    if (engine.debugger_) engine.debugger_->run_ended();
    engine.run_scope_.reset();
  }
}

bool VbsEngine::add_named_item(std::string_view name, bool global_members) {
  if (closed_) return false;
  NamedItem item;
  if (site_.item_info(name, item) != S_OK || !item.object) return false;
  const int index = static_cast<int>(items_.size());
  items_.push_back(Item{std::string(name), item.object});
  const int slot = new_global(std::string(name), false);
  globals[static_cast<std::size_t>(slot)] = plat::Variant::from_dispatch(item.object.get());
  if (global_members && item.type_info) {
    const std::uint32_t n = item.type_info->GetMemberCount();
    for (std::uint32_t i = 0; i < n; ++i) {
      plat::MemberDesc d{};
      if (FAILED(item.type_info->GetMember(i, &d)) || d.name == nullptr) continue;
      // A member name that an earlier item also published now leads to this item. The earlier
      // entry stays in host_members, so indexes into it remain valid.
      host_keys[lower_key(d.name)] = static_cast<int>(host_members.size());
      host_members.push_back(HostMember{index, d.id, d.name});
    }
  }
  return true;
}

void VbsEngine::report(const VbsError& e) {
  ScriptError out;
  out.description = e.description;
  out.source = e.source;
  // Type mismatch gives code 13 and scode 0x800A000D. A number that is itself an HRESULT, such as
  // 0x80004005, gives code 0x4005 and keeps its full scode.
  out.code = static_cast<std::uint16_t>(e.number & 0xFFFF);
  out.scode = error_scode(e.number);
  out.line = e.line;
  out.column = e.column;
  out.line_text = script_line(source_, e.line);
  site_.on_error(out);
}

bool VbsEngine::parse(std::string_view text) {
  if (closed_) return false;
  // Stored before parsing, because report() quotes the failing line from it.
  source_ = std::string(text);
  std::unique_ptr<Unit> unit;
  Run run(*this);
  try {
    unit = parse_unit(text);
    compile(*unit, nullptr);
  } catch (const VbsError& e) {
    report(e);
    return false;
  } catch (const std::bad_alloc&) {
    VbsError e;
    // Running out of memory while compiling is error 1001; during the run below it is error 7.
    e.number = 1001;
    e.description = error_text(1001);
    e.source = kCompileSource;
    report(e);
    return false;
  }
  Unit& u = *unit;
  // The unit is kept before it runs and stays even if the run fails, since procedures it defined
  // may be called later. The reference u is taken first because the move empties the pointer.
  units_.push_back(std::move(unit));
  try {
    run_code(u, nullptr);
    return true;
  } catch (const VbsError& e) {
    report(e);
  } catch (const VbsInterrupt& i) {
    // A user break is reported as error 18, while the abort caught next ends the run without a
    // report.
    report(interrupt_error(i.line));
  } catch (const VbsAbort&) {
  } catch (const std::bad_alloc&) {
    VbsError e;
    e.number = kOutOfMemory;
    e.description = error_text(kOutOfMemory);
    e.source = kRuntimeSource;
    report(e);
  }
  return false;
}

// Runs body for a caller beyond the script and turns the engine's exceptions into status codes. An
// abort gives E_ABORT and no record; the other failures fill excep, if given, and give
// DISP_E_EXCEPTION.
HRESULT VbsEngine::outside(const std::function<plat::Variant()>& body, plat::Variant* result, plat::EXCEPINFO* excep) {
  if (closed_) return E_UNEXPECTED;
  Run run(*this);
  VbsError failure;
  try {
    plat::Variant v = body();
    if (result) *result = std::move(v);
    return S_OK;
  } catch (const VbsError& e) {
    failure = e;
  } catch (const VbsInterrupt& i) {
    failure = interrupt_error(i.line);
  } catch (const VbsAbort&) {
    return E_ABORT;
  } catch (const std::bad_alloc&) {
    failure.number = kOutOfMemory;
    failure.description = error_text(kOutOfMemory);
    failure.source = kRuntimeSource;
  }
  if (excep) {
    *excep = plat::EXCEPINFO{};
    // These strings belong to the caller, who frees them as COM requires for EXCEPINFO.
    excep->bstrSource = SysAllocString(plat::cp1251_to_utf16(failure.source).c_str());
    excep->bstrDescription = SysAllocString(plat::cp1251_to_utf16(failure.description).c_str());
    excep->scode = error_scode(failure.number);
  }
  // This call's own Run is still counted, so a depth of 1 means there is no run around it.
  if (run_depth == 1) report(failure);  // a nested call's error goes back to its caller
  return DISP_E_EXCEPTION;
}

plat::ComPtr<plat::IDispatch> VbsEngine::script_dispatch() {
  if (closed_) return {};
  return plat::ComPtr<plat::IDispatch>(new_namespace(life_));
}

std::vector<std::string> VbsEngine::function_names() {
  std::vector<std::string> out;
  for (const Proc* p : functions_) out.push_back(p->name);
  return out;
}

ScriptDebugger* VbsEngine::debugger() {
  if (closed_) return nullptr;
  if (!debugger_) {
    debugger_ = std::make_unique<VbsDebugger>(*this);
    debug = debugger_.get();
    // Replaces the constructor's binding, which only set the flag: a thread blocked in a stop
    // would not look at the flag until it was woken.
    abort_switch_->bind([this, d = debugger_.get()] {
      abort_ = true;
      d->detach();  // lets a stop and an evaluation go without waiting for them
    });
  }
  return debugger_.get();
}

void VbsEngine::hook(Stmt& s, Frame& f) {
  // Ticks first, so an aborted script ends before the debugger can stop it once more.
  tick();
  if (debug != nullptr) debug->on_statement(s.line, f);
}

void VbsEngine::tick_slow() {
  if (abort_.load(std::memory_order_relaxed)) throw VbsAbort{};
  // Zero means no limit; from 3, the third call here throws. abort_ must be set as well, because
  // the counter is now 0 and a swallowed VbsAbort would otherwise let the run go on without a
  // limit.
  if (steps_left_ != 0 && --steps_left_ == 0) {
    abort_ = true;
    throw VbsAbort{};
  }
  if (plat::user_break_pending()) throw VbsInterrupt{top ? top->line : -1};
}

bool VbsEngine::handled_above(const Frame& f) const {
  // Starts at the caller: whether f itself has resume_next set is not looked at here.
  for (const Frame* p = f.caller; p != nullptr; p = p->caller)
    if (p->resume_next) return true;
  return false;
}

void VbsEngine::error_hook(VbsError& e, Frame& f) {
  if (debug == nullptr || e.stopped || handled_above(f)) return;
  // The mark travels with the error, so the frames it unwinds through do not stop on it again.
  e.stopped = true;
  debug->on_error(e, f);
}

void VbsEngine::stop_here(Frame& f) {
  if (debug != nullptr) debug->on_stop_statement(f);
}

void VbsEngine::set_err(const VbsError& e) {
  err.number = e.number;
  err.description = e.description;
  err.source = e.source;
}

void VbsEngine::terminate(Instance* obj) {
  if (obj->cls->term == nullptr || closed_) return;
  // The last reference may go while no script is running, so the terminator gets a run of its own;
  // inside one it merely nests.
  Run run(*this);
  try {
    call_proc(obj->cls->term, obj, nullptr, 0, top);
  } catch (...) {
    // An error in Class_Terminate ends only the terminator.
  }
}

void VbsEngine::compile_expression(Expr& e, Unit& unit, Frame* scope) {
  auto s = std::make_unique<Stmt>();
  s->kind = SK::call;
  s->value = std::make_unique<Expr>();
  // The expression is lent to a call statement so that compile() can treat it as ordinary code,
  // then swapped back to its owner. The unit is still needed afterwards: eval_in() takes the count
  // of hidden locals from it.
  std::swap(*s->value, e);
  unit.code.body.push_back(std::move(s));
  compile(unit, scope);
  std::swap(*unit.code.body.back()->value, e);
  unit.code.body.clear();
}

void VbsEngine::execute_text(const std::string& text, Frame& frame, bool global) {
  std::unique_ptr<Unit> unit;
  try {
    unit = parse_unit(text);
    compile(*unit, global ? nullptr : &frame);
  } catch (VbsError& e) {
    e.line = -1;  // the Execute statement's line
    throw;
  }
  Unit& u = *unit;
  // Procedures and classes must outlive this call, so their unit joins units_; a unit of plain
  // statements dies on return.
  const bool keep = !u.procs.empty() || !u.classes.empty();
  if (keep) units_.push_back(std::move(unit));
  run_code(u, &frame, global ? nullptr : &frame);
}

plat::Variant VbsEngine::eval_text(const std::string& text, Frame& frame) {
  ExprP e;
  Unit unit;
  try {
    e = parse_expression(text);
    compile_expression(*e, unit, &frame);
  } catch (VbsError& err) {
    err.line = -1;
    throw;
  }
  return eval_in(*e, unit, frame);
}

plat::Variant VbsEngine::eval_in(Expr& e, Unit& unit, Frame& frame) {
  Frame inner;
  inner.proc = &unit.code;
  std::vector<plat::Variant> hidden(static_cast<std::size_t>(unit.code.nlocals));
  inner.locals = hidden.data();
  inner.me = frame.me;
  inner.caller = &frame;
  inner.outer = &frame;
  inner.depth = frame.depth;
  inner.line = frame.line;
  return eval(e, inner);
}

void VbsEngine::close() {
  if (closed_) return;
  // Unbound first, so that a later firing does not call into an engine being torn down.
  abort_switch_->bind({});
  if (debugger_) debugger_->detach();
  // Globals first, while Class_Terminate can still run; then what cycles hold.
  for (plat::Variant& g : globals) {
    plat::Variant gone = std::move(g);
  }
  // From here on terminate() does nothing, so clearing the fields below runs no script code.
  closed_ = true;
  life_->engine = nullptr;
  std::vector<Instance*> alive(instances_.begin(), instances_.end());
  // All instances are held before any is cleared: clearing one may drop the last reference to
  // another that is still in the list.
  for (Instance* i : alive) i->AddRef();
  for (Instance* i : alive) i->clear_fields();
  instances_.clear();
  for (Instance* i : alive) i->Release();
  items_.clear();
  host_members.clear();
  host_keys.clear();
  if (plat::IDispatch* err_object = std::exchange(err_object_, nullptr)) err_object->Release();
  names.clear();
  globals.clear();
  units_.clear();
  functions_.clear();
}

}  // namespace scripteng::vbs
