/*
 * Runs JScript on a Duktape heap whose memory is counted and capped, and connects it to the host's
 * site, objects and debugger. start builds the heap and records the global names present,
 * add_named_item publishes host objects, and parse compiles and runs a script, then collects the
 * functions it added. Work that may throw goes through protected_call, which leaves one value on
 * the stack, the result or the error; error_of_top must read the error before the caller pops it.
 * HeapState is shared by the allocator, the timeout check and the abort switch, so it must outlive
 * the Duktape heap, and close takes things down in a fixed order.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engines/jscript.h"
#include "engines/jscript_debugger.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace scripteng {
namespace js {
namespace {

// Allocations from this size on pass the heap's fault point.
constexpr std::size_t kLargeAllocation = 1u << 20;
constexpr std::size_t kHeader = 16;  // keeps the caller's block 16-byte aligned

// Every block carries its size, so that the heap's account stays exact.
void* heap_alloc(void* udata, duk_size_t size) {
  auto* heap = static_cast<HeapState*>(udata);
  // Written as a subtraction because used + size could overflow. The difference cannot wrap, since
  // these allocation functions keep used at or below cap. Only the caller's bytes are counted, not
  // the headers.
  if (size > heap->cap - heap->used) return nullptr;
  if (size >= kLargeAllocation) {
    if (heap->large_refused) return nullptr;
    try {
      plat::fault_point("scrimo.heap");
    } catch (...) {
      // Duktape collects garbage and tries again after a failed allocation. Remembering the
      // refusal makes those retries fail too, until run_started clears it. The exception itself
      // must not pass through Duktape's C code.
      heap->large_refused = true;
      return nullptr;
    }
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  heap->used += size;
  return block + kHeader;
}

void heap_free(void* udata, void* ptr) {
  if (ptr == nullptr) return;
  auto* heap = static_cast<HeapState*>(udata);
  // Duktape holds the address just past the header, so the real start of the block lies kHeader
  // bytes before it.
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  duk_size_t size;
  std::memcpy(&size, block, sizeof size);
  heap->used -= size;
  std::free(block);
}

void* heap_realloc(void* udata, void* ptr, duk_size_t size) {
  if (ptr == nullptr) return heap_alloc(udata, size);
  if (size == 0) {
    heap_free(udata, ptr);
    return nullptr;
  }
  auto* heap = static_cast<HeapState*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  duk_size_t old;
  std::memcpy(&old, block, sizeof old);
  // Only growth is held against the cap; shrinking always passes this test. A refusal here, or by
  // realloc below, leaves the old block and the account as they were, as Duktape expects.
  if (size > old && size - old > heap->cap - heap->used) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  // With 1000 bytes used, growing a block from 100 to 160 gives 1060.
  heap->used = heap->used - old + size;
  return grown + kHeader;
}

// Duktape cannot go on; the process ends here, with the reason on the journal's stream.
[[noreturn]] void heap_fatal(void*, const char* message) {
  static const char kPrefix[] = "Scrimo: fatal script engine error: ";
  // Written straight to the descriptor, which needs no memory and no buffer that abort would leave
  // unflushed. The - 1 leaves out the terminating zero.
  ssize_t ignored = write(2, kPrefix, sizeof kPrefix - 1);
  if (message) ignored = write(2, message, std::strlen(message));
  ignored = write(2, "\n", 1);
  (void)ignored;
  std::abort();
}

// The errCreate hook: errors get JScript's number and description, unless
// they carry a number already.
duk_ret_t err_create(duk_context* ctx) {
  // Scripts may throw any value, and what is not an error object passes through unchanged.
  if (duk_is_error(ctx, 0)) {
    duk_get_prop_literal(ctx, 0, "number");
    const bool numbered = !duk_is_undefined(ctx, -1);
    duk_pop(ctx);
    if (!numbered) {
      duk_get_prop_literal(ctx, 0, "name");
      duk_get_prop_literal(ctx, 0, "message");
      // The two strings belong to values on Duktape's stack, so these may be popped only after the
      // lookup has used them.
      const JsErrorText t = runtime_error_of(duk_safe_to_string(ctx, -2), duk_safe_to_string(ctx, -1));
      duk_pop_2(ctx);
      duk_push_int(ctx, jscript_scode(t.number));
      duk_put_prop_literal(ctx, 0, "number");
      duk_push_lstring(ctx, t.description.data(), t.description.size());
      duk_put_prop_literal(ctx, 0, "description");
    }
  }
  duk_dup(ctx, 0);
  return 1;
}

std::vector<std::string> global_names(duk_context* ctx) {
  std::vector<std::string> names;
  duk_push_global_object(ctx);
  duk_enum(ctx, -1, DUK_ENUM_OWN_PROPERTIES_ONLY);
  // Each step pushes one key, and the last, failing one pushes nothing, so only the global object
  // and the enumerator remain to be popped.
  while (duk_next(ctx, -1, 0)) {
    names.emplace_back(duk_get_string(ctx, -1));
    duk_pop(ctx);
  }
  duk_pop_2(ctx);
  return names;
}

}  // namespace

std::string to_utf8(std::string_view cp1251) { return plat::cp1251_to_utf8(cp1251); }
std::string to_cp1251(std::string_view utf8) { return plat::utf8_to_cp1251(utf8); }

JScriptEngine::JScriptEngine(ScriptSite& site, std::string language)
    : site_(site), language_(std::move(language)) {}

JScriptEngine::~JScriptEngine() { close(); }

// Finds the engine from any context of its heap: the allocator's user data is the HeapState that
// start gave to duk_create_heap.
JScriptEngine& JScriptEngine::of(duk_context* ctx) {
  duk_memory_functions funcs;
  duk_get_memory_functions(ctx, &funcs);
  return *static_cast<HeapState*>(funcs.udata)->engine;
}

bool JScriptEngine::start() {
  // Must exist before the heap is created, since duk_create_heap already allocates through it.
  heap_ = std::make_unique<HeapState>();
  heap_->cap = kHeapCap;
  heap_->engine = this;
  ctx_ = duk_create_heap(heap_alloc, heap_realloc, heap_free, heap_.get(), heap_fatal);
  if (ctx_ == nullptr) return false;
  life_ = std::make_shared<EngineLife>();
  life_->engine = this;
  auto setup = [&](duk_context* c) {
    install_value_support(c);
    install_shims(c);
    duk_get_global_literal(c, "Duktape");
    duk_push_c_function(c, err_create, 1);
    duk_put_prop_literal(c, -2, "errCreate");
    duk_pop(c);
    // Taken after the shims are installed, so that their functions are not listed later as the
    // script's own.
    baseline_ = global_names(c);
  };
  if (!protected_call(setup, 0)) {
    close();
    return false;
  }
  duk_pop(ctx_);
  // The switch holds a bare pointer to the HeapState, which is why close unbinds it first.
  abort_switch_->bind([heap = heap_.get()] { heap->abort = true; });
  return true;
}

bool JScriptEngine::add_named_item(std::string_view name, bool global_members) {
  if (ctx_ == nullptr) return false;
  NamedItem item;
  if (site_.item_info(name, item) != S_OK || !item.object) return false;
  const std::string key = to_utf8(name);
  auto publish = [&](duk_context* c) {
    push_dispatch(c, item.object.get());
    duk_put_global_lstring(c, key.data(), key.size());
    if (global_members) define_global_members(c, item.object.get(), item.type_info.get());
  };
  const bool ok = protected_call(publish, 0);
  duk_pop(ctx_);
  // Takes the new item and its members into the baseline; otherwise collect_function_names would
  // list the host's functions as the script's.
  if (ok) baseline_ = global_names(ctx_);
  return ok;
}

bool JScriptEngine::parse(std::string_view text) {
  if (ctx_ == nullptr) return false;
  // Kept after the run: errors are reported with the text of their line, and syntax errors are
  // classified by looking through it.
  source_ = to_utf8(text);
  auto compile = [&](duk_context* c) {
    duk_push_string(c, kScriptFileName);
    duk_compile_lstring_filename(c, 0, source_.data(), source_.size());
  };
  if (!protected_call(compile, 0)) {
    report_error(true);
    duk_pop(ctx_);
    return false;
  }
  auto run = [](duk_context* c) { duk_call(c, 0); };
  bool ok;
  {
    RunScope scope(*this);
    // Consumes the compiled function left on the stack by the first call and leaves the run's
    // result or error in its place.
    ok = protected_call(run, 1);
    if (!ok) report_error(false);
  }
  duk_pop(ctx_);
  // Done after a failed run too: functions declared before the error exist and can be called.
  collect_function_names();
  return ok;
}

plat::ComPtr<plat::IDispatch> JScriptEngine::script_dispatch() {
  if (ctx_ == nullptr) return {};
  plat::IDispatch* global = nullptr;
  auto wrap = [&](duk_context* c) {
    duk_push_global_object(c);
    global = wrap_script_object(c, -1);
    duk_pop(c);
  };
  protected_call(wrap, 0);
  duk_pop(ctx_);
  return plat::ComPtr<plat::IDispatch>(global);
}

void JScriptEngine::collect_function_names() {
  auto collect = [&](duk_context* c) {
    duk_push_global_object(c);
    duk_enum(c, -1, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(c, -1, 1)) {
      const std::string name = duk_get_string(c, -2);
      // functions_ grows over several parses, so names already in it are skipped as well as those
      // of the baseline.
      if (duk_is_function(c, -1) && std::find(baseline_.begin(), baseline_.end(), name) == baseline_.end() &&
          std::find(functions_.begin(), functions_.end(), name) == functions_.end())
        functions_.push_back(name);
      duk_pop_2(c);
    }
    duk_pop_2(c);
  };
  protected_call(collect, 0);
  duk_pop(ctx_);
}

std::vector<std::string> JScriptEngine::function_names() {
  std::vector<std::string> out;
  for (const std::string& f : functions_) out.push_back(to_cp1251(f));
  return out;
}

ScriptError JScriptEngine::error_of_top(bool compiling) {
  ScriptError e;
  e.source = compiling ? kCompileSource : kRuntimeSource;
  std::string name, message, description;
  bool is_error = false, has_number = false;
  double number = 0, line = 0;
  // Reading a property may run a script's getter or toString, which can throw, so it happens in a
  // protected call. Each push moves the error one place down, hence the indexes from -1 to -5.
  auto read = [&](duk_context* c) {
    if (!duk_is_error(c, -1)) return;
    is_error = true;
    duk_get_prop_string(c, -1, "name");
    name = duk_safe_to_string(c, -1);
    duk_get_prop_string(c, -2, "message");
    message = duk_safe_to_string(c, -1);
    duk_get_prop_string(c, -3, "lineNumber");
    line = duk_get_number_default(c, -1, 0);
    duk_get_prop_string(c, -4, "number");
    has_number = duk_is_number(c, -1);
    number = duk_get_number_default(c, -1, 0);
    duk_get_prop_string(c, -5, "description");
    if (duk_is_string(c, -1)) description = duk_get_string(c, -1);
    duk_pop_n(c, 5);
  };
  // Works on a copy, so the error itself stays on the stack for the caller to pop.
  duk_dup_top(ctx_);
  protected_call(read, 1);
  duk_pop(ctx_);

  JsErrorText text{kErrNotCaught, jscript_error_text(kErrNotCaught)};
  HRESULT scode = 0;
  if (is_error && compiling) {
    text = syntax_error_of(message, source_);
  } else if (heap_->interrupted) {
    // Tested before the number, because a script may catch the interruption and throw an error of
    // its own.
    text = {kErrInterrupted, jscript_error_text(kErrInterrupted)};  // whatever a catch made of it
  } else if (is_error && has_number && (static_cast<std::int64_t>(number) & 0xFFFF) != 0) {
    // A number set by the script or by err_create is taken as a full result code, and its low 16
    // bits are the error's code: -2146823279 is 0x800A1391, which gives 5009. A number whose low
    // 16 bits are zero names no error and is passed over.
    scode = static_cast<HRESULT>(static_cast<std::int64_t>(number));
    text.number = static_cast<std::uint16_t>(scode & 0xFFFF);
    text.description = description.empty() ? message : description;
  } else if (is_error) {
    text = runtime_error_of(name, message);
  }
  e.code = text.number;
  e.scode = scode != 0 ? scode : jscript_scode(text.number);
  e.description = to_cp1251(text.description);
  // Lines are counted from 0 here and from 1 in Duktape; -1 means that the line is unknown.
  e.line = is_error && line >= 1 ? static_cast<int>(line) - 1 : -1;
  e.line_text = to_cp1251(script_line(source_, e.line));
  return e;
}

void JScriptEngine::report_error(bool compiling) {
  if (aborted()) return;  // an abort ends the run quietly
  site_.on_error(error_of_top(compiling));
}

HRESULT JScriptEngine::invoke_function(duk_idx_t fn_idx, duk_idx_t this_idx, plat::DISPPARAMS* params,
                                       plat::Variant* result, plat::EXCEPINFO* excep) {
  plat::Variant value;
  auto call = [&](duk_context* c) {
    // this_idx is looked up after the function has been pushed, so a negative index would by then
    // mean another slot; both must be absolute.
    duk_dup(c, fn_idx);
    duk_dup(c, this_idx);
    const std::uint32_t n = params ? params->cArgs - params->cNamedArgs : 0;
    duk_require_stack(c, static_cast<duk_idx_t>(n) + 4);
    // COM passes arguments last first, with the named ones at the front of the array. With cArgs 3
    // and cNamedArgs 1, n is 2 and the loop pushes rgvarg[2], then rgvarg[1]; the named one is
    // left out.
    for (std::uint32_t k = 0; k < n; ++k) push_variant(c, params->rgvarg[params->cArgs - 1 - k]);
    duk_call_method(c, static_cast<duk_idx_t>(n));
    if (result) value = variant_from(c, -1);
  };
  const bool ok = protected_call(call, 0);
  if (!ok) {
    const ScriptError e = error_of_top(false);
    duk_pop(ctx_);
    if (excep) {
      *excep = plat::EXCEPINFO{};
      // The strings are newly allocated and, as usual with EXCEPINFO, are the caller's to free.
      excep->bstrSource = SysAllocString(plat::cp1251_to_utf16(e.source).c_str());
      excep->bstrDescription = SysAllocString(plat::cp1251_to_utf16(e.description).c_str());
      excep->scode = e.scode;
    }
    if (depth <= 1 && !aborted()) site_.on_error(e);  // a nested call's error goes back to its caller
    return aborted() ? E_ABORT : DISP_E_EXCEPTION;
  }
  duk_pop(ctx_);
  // Set only on success; after an error the caller's variant is untouched.
  if (result) *result = std::move(value);
  return S_OK;
}

// Takes a reference and returns an index that script objects can carry in place of a pointer.
// Freed indexes are used again: after holding A as 0 and B as 1 and dropping 0, the next object
// becomes 0.
std::uint32_t JScriptEngine::hold(plat::IUnknown* object) {
  object->AddRef();
  if (!free_handles_.empty()) {
    const std::uint32_t h = free_handles_.back();
    free_handles_.pop_back();
    handles_[h] = object;
    return h;
  }
  handles_.push_back(object);
  return static_cast<std::uint32_t>(handles_.size() - 1);
}

// Adds no reference: the pointer is good only while the handle is held. A dropped or unknown
// handle gives null.
plat::IUnknown* JScriptEngine::held(std::uint32_t handle) const {
  return handle < handles_.size() ? handles_[handle] : nullptr;
}

void JScriptEngine::drop(std::uint32_t handle) {
  if (handle >= handles_.size() || handles_[handle] == nullptr) return;
  plat::IUnknown* object = handles_[handle];
  // Cleared before Release, which may run foreign code that comes back here; a second drop of the
  // same handle then does nothing.
  handles_[handle] = nullptr;
  free_handles_.push_back(handle);
  object->Release();
}

void JScriptEngine::release_all() {
  for (std::uint32_t h = 0; h < handles_.size(); ++h) drop(h);
  handles_.clear();
  // Must be emptied together with handles_, or hold would write to an index that no longer exists.
  free_handles_.clear();
}

void JScriptEngine::run_started() {
  heap_->abort = false;
  if (abort_switch_->fired()) heap_->abort = true;  // read after the reset: a firing meanwhile is kept
  // Left set, it would make error_of_top call later errors of the new run interruptions.
  heap_->interrupted = false;
  heap_->large_refused = false;
  run_scope_.emplace();
  if (debugger_) debugger_->run_started();
}

void JScriptEngine::run_ended() {
  if (debugger_) debugger_->run_ended();
  run_scope_.reset();
}

// Attaches at the first request, which must come on the engine's thread. The engine keeps
// ownership, and the pointer is good until close.
ScriptDebugger* JScriptEngine::debugger() {
  if (ctx_ == nullptr) return nullptr;
  if (!debugger_) {
    debugger_ = std::make_unique<JsDebugger>(*this);
    abort_switch_->bind([heap = heap_.get(), debugger = debugger_.get()] {
      heap->abort = true;
      // A stopped engine sits in the debugger's read and makes no timeout checks, so the flag
      // alone would not be seen; closing the transport wakes it.
      debugger->let_go();
    });
  }
  return debugger_.get();
}

void JScriptEngine::close() {
  if (ctx_ == nullptr) return;
  // First of all, since the bound function holds bare pointers to the heap state and the debugger,
  // both about to go.
  abort_switch_->bind({});
  // Needs a living context, so it comes before the heap is destroyed.
  if (debugger_) debugger_->detach();
  // Tells those who share life_ that the engine is gone, before anything they might reach through
  // it is released.
  life_->engine = nullptr;
  // Finalizers may still run during the heap's destruction; they find the
  // handles already released.
  release_all();
  heap_->engine = this;
  duk_destroy_heap(ctx_);
  ctx_ = nullptr;
  // Its destructor calls detach again, which finds the session closed and does not touch the
  // destroyed context.
  debugger_.reset();
}

// The check Duktape's executor makes every so many instructions (and, patched
// in, its regular expression matcher every so many steps): the debugger's
// abort, or the user's break. Duktape then throws its RangeError "execution
// timeout", and keeps throwing it while the check holds.
extern "C" int scrimo_exec_timeout_check(void* udata) {
  if (udata == nullptr) return 0;
  auto* heap = static_cast<HeapState*>(udata);
  // The abort is tested first and leaves interrupted alone, so that an aborted run is not marked
  // as a user's break.
  if (heap->abort.load(std::memory_order_relaxed)) return 1;
  if (!plat::user_break_pending()) return 0;
  heap->interrupted = true;
  return 1;
}

}  // namespace js
}  // namespace scripteng
