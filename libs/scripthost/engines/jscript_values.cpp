// Values between Duktape and the object layer: Variants in and out, dispatch
// objects as script objects (a Proxy whose target holds the object's handle),
// and script objects handed out as dispatch objects.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engines/jscript.h"
#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/types/calendar.h"

namespace scripteng::js {
namespace {

// Hidden keys (Duktape skips Proxy traps for them and scripts cannot name them).
#define KEY_OBJECT DUK_HIDDEN_SYMBOL("obj")  // handle of a dispatch object
#define KEY_ARRAY DUK_HIDDEN_SYMBOL("arr")   // handle of an array holder
#define KEY_TARGET DUK_HIDDEN_SYMBOL("tgt")  // a member function's target
#define KEY_ID DUK_HIDDEN_SYMBOL("id")       // a member function's dispatch id
#define KEY_POINTER DUK_HIDDEN_SYMBOL("ptr") // a member function's object (its target keeps it alive)
#define KEY_HANDLER "dispatchHandler"        // in the heap stash
#define KEY_OBJECTS "scriptObjects"          // in the heap stash

// Automation dates count days and JavaScript dates milliseconds; push_date and variant_from
// convert with this factor.
constexpr double kMsPerDay = 86400000.0;

// Identifies our own script objects when they come back (never handed to others).
constexpr plat::IID kScriptObjectIid{0x5C1A0B7E, 0x2D41, 0x4B8F, {0x9A, 0x11, 0x3E, 0x72, 0x0C, 0x55, 0xD1, 0x08}};

// Counts the living JsObjectDispatch objects of all engines: raised in the constructor, lowered in
// the destructor, read through script_object_count().
std::atomic<std::size_t> g_script_objects{0};

// An array the script holds, as something the handle table can count.
class ArrayHolder final : public plat::IUnknown {
 public:
  explicit ArrayHolder(plat::Variant value) : value_(std::move(value)) {}
  // Offers no interface at all, so the holder cannot be taken for an automation object. Code that
  // needs the array gets at it by a static_cast from a KEY_ARRAY handle.
  HRESULT QueryInterface(plat::REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  const plat::Variant& value() const { return value_; }

 private:
  ~ArrayHolder() = default;
  plat::Variant value_;
  // Starts at 1 for whoever made it: push_variant lets go of that reference once the handle table
  // has its own. A plain counter will do only while the holder stays on its engine's thread.
  std::uint32_t refs_ = 1;
};

// A script object as a dispatch object. Member ids are given out as names are
// asked for; id 0 is the object itself (a function: calling it).
class JsObjectDispatch final : public plat::IDispatch {
 public:
  JsObjectDispatch(std::shared_ptr<EngineLife> life, std::uint32_t key) : life_(std::move(life)), key_(key) {
    ++g_script_objects;
  }

  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Stores this with its exact type, since push_dispatch casts the void pointer straight back to
    // JsObjectDispatch. As no reference is added, the caller must not release the result and may
    // use it only while it holds the object otherwise.
    if (iid == kScriptObjectIid) {
      *out = this;  // no reference: only for recognising our own
      return S_OK;
    }
    if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<plat::IDispatch*>(this);
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) {
      // The stash entry keeps the script object from being collected, so the last release removes
      // it. When the engine pointer is null there is no heap to clean and only the wrapper goes.
      if (JScriptEngine* engine = life_->engine) forget(*engine);
      delete this;
    }
    return left;
  }
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    // Reports no type information, so a caller that looks for some, as member_kind does, has to
    // find out by calling what a member is.
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) override {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const* names, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
    JScriptEngine* engine = life_->engine;
    // Outside code may hold this object longer than the engine lives. Each entry that needs the
    // heap therefore tests the pointer first and fails without touching the heap.
    if (engine == nullptr) return E_UNEXPECTED;
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
    if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
    const std::string name = plat::utf16_to_utf8(names[0]);
    bool found = false;
    // Runs under protected_call because the property check can run script code, such as a Proxy's
    // has trap, and an error there must not leave through a COM method. After an error found stays
    // false and the name counts as unknown.
    auto look = [&](duk_context* c) {
      push_object(c);
      // Inherited members count too, as in script. A name the object lacks gets no id, so a caller
      // cannot add a member through this interface.
      found = duk_has_prop_lstring(c, -1, name.data(), name.size());
      duk_pop(c);
    };
    engine->protected_call(look, 0);
    duk_pop(engine->ctx());
    if (!found) return DISP_E_UNKNOWNNAME;
    ids[0] = id_of(name);
    // Names after the first would be argument names, which script functions do not offer. The
    // member's own id is filled in all the same, while the others stay DISPID_UNKNOWN.
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                 plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t*) override {
    JScriptEngine* engine = life_->engine;
    if (engine == nullptr) return E_UNEXPECTED;
    // Valid ids run from 0 to names_.size(), both included, as id n stands for names_[n - 1]. With
    // two names known, 2 is the last good id and 3 is refused.
    if (id < 0 || static_cast<std::size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
    if (result) *result = plat::Variant();
    // Copied, not referenced: the script run below may come back into GetIDsOfNames, and a growing
    // names_ would move its strings.
    const std::string name = id == 0 ? std::string() : names_[static_cast<std::size_t>(id) - 1];
    const bool put = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
    HRESULT hr = S_OK;
    auto work = [&](duk_context* c) {
      // [ object member ], addressed by position for the call.
      const duk_idx_t base = duk_get_top(c);
      push_object(c);
      // For id 0 the object stands in both places, at base as this and at base + 1 as the member,
      // so that the code below need not tell the cases apart.
      if (id == 0) duk_dup_top(c);
      else duk_get_prop_lstring(c, base, name.data(), name.size());
      if (put) {
        if (params == nullptr || params->cArgs < 1) {
          hr = DISP_E_BADPARAMCOUNT;
        } else {
          push_variant(c, params->rgvarg[0]);
          duk_put_prop_lstring(c, base, name.data(), name.size());
        }
      } else if (duk_is_callable(c, -1) && (flags & plat::DISPATCH_METHOD)) {
        if (id == 0) {
          duk_push_undefined(c);
          duk_replace(c, base);  // a function called as itself has no this
        }
        hr = engine->invoke_function(base + 1, base, params, result, excep);
      } else if (flags & plat::DISPATCH_PROPERTYGET) {
        if (result) *result = variant_from(c, base + 1);
      } else {
        hr = DISP_E_MEMBERNOTFOUND;
      }
      // Drops whatever the branches left, so the stack has the same height after each of them.
      duk_set_top(c, base);
    };
    RunScope scope(*engine);
    // Errors thrown while reading, writing or converting end here and become an HRESULT, since the
    // caller is COM code and not script.
    if (!engine->protected_call(work, 0)) hr = DISP_E_EXCEPTION;
    duk_pop(engine->ctx());
    return hr;
  }

  JScriptEngine* engine() const { return life_->engine; }
  std::uint32_t key() const { return key_; }

  // Leaves exactly one value on the stack: the stash and the table beneath it are taken out once
  // the object is found.
  void push_object(duk_context* c) const {
    duk_push_heap_stash(c);
    duk_get_prop_literal(c, -1, KEY_OBJECTS);
    duk_get_prop_index(c, -1, key_);
    duk_remove(c, -2);
    duk_remove(c, -2);
  }

 private:
  ~JsObjectDispatch() { --g_script_objects; }

  // Ids are positions in names_ plus 1, so the first name asked for gets 1, and asking again finds
  // the same id. Names are never removed or reordered, because callers may keep an id as long as
  // they hold the object.
  plat::DISPID id_of(const std::string& name) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<plat::DISPID>(i + 1);
    names_.push_back(name);
    return static_cast<plat::DISPID>(names_.size());
  }

  void forget(JScriptEngine& engine) const {
    auto remove = [&](duk_context* c) {
      duk_push_heap_stash(c);
      duk_get_prop_literal(c, -1, KEY_OBJECTS);
      duk_del_prop_index(c, -1, key_);
      duk_pop_2(c);
    };
    // Protected because Release can be called from outside any script call, where nothing would
    // catch an error from Duktape.
    engine.protected_call(remove, 0);
    duk_pop(engine.ctx());
  }

  std::shared_ptr<EngineLife> life_;
  std::uint32_t key_;
  std::vector<std::string> names_;
  std::atomic<std::uint32_t> refs_{1};
};

std::atomic<std::uint32_t> g_next_object_key{0};  // engines may run on several threads

}  // namespace

// The caller owns the reference returned and must release it. Each call makes a new wrapper with
// its own key and ids, even for a script object wrapped before, so two wrappers of one object
// differ as pointers.
plat::IDispatch* wrap_script_object(duk_context* ctx, duk_idx_t idx) {
  JScriptEngine& engine = JScriptEngine::of(ctx);
  // The pushes below would shift a negative index.
  idx = duk_normalize_index(ctx, idx);
  const std::uint32_t key = ++g_next_object_key;
  duk_push_heap_stash(ctx);
  duk_get_prop_literal(ctx, -1, KEY_OBJECTS);
  duk_dup(ctx, idx);
  // This entry is what keeps the script object alive while only outside code refers to it.
  // JsObjectDispatch::forget takes it out again.
  duk_put_prop_index(ctx, -2, key);
  duk_pop_2(ctx);
  return new JsObjectDispatch(engine.life(), key);
}

namespace {

// The largest 32-bit value means no handle. Callers pass it to held() unchecked, so the table must
// answer null for it and never give it out as a real handle.
std::uint32_t handle_at(duk_context* ctx, duk_idx_t idx, const char* key) {
  if (!duk_is_object(ctx, idx)) return std::numeric_limits<std::uint32_t>::max();
  duk_get_prop_string(ctx, idx, key);
  const std::uint32_t h = duk_is_number(ctx, -1) ? duk_get_uint(ctx, -1) : std::numeric_limits<std::uint32_t>::max();
  duk_pop(ctx);
  return h;
}

plat::IDispatch* dispatch_at(duk_context* ctx, duk_idx_t idx) {
  const std::uint32_t h = handle_at(ctx, idx, KEY_OBJECT);
  // The cast holds only for handles of dispatch objects. push_variant also stores plain IUnknown
  // objects under KEY_OBJECT, but those get no Proxy, so the traps never meet them.
  return static_cast<plat::IDispatch*>(JScriptEngine::of(ctx).held(h));
}

// The finalizer of an object that holds a handle.
duk_ret_t release_handle(duk_context* ctx) {
  // The same finalizer serves both sorts of holder. An object normally has just one of the keys,
  // and the other lookup gives the no-handle value and is passed over.
  for (const char* key : {KEY_OBJECT, KEY_ARRAY}) {
    const std::uint32_t h = handle_at(ctx, 0, key);
    if (h != std::numeric_limits<std::uint32_t>::max()) JScriptEngine::of(ctx).drop(h);
  }
  return 0;
}

// Pushes a plain object that holds `object` under `key` until it is collected.
void push_holder(duk_context* ctx, plat::IUnknown* object, const char* key) {
  const std::uint32_t h = JScriptEngine::of(ctx).hold(object);
  duk_push_object(ctx);
  duk_push_uint(ctx, h);
  duk_put_prop_string(ctx, -2, key);
  // Duktape passes finalizers the object and a flag for heap destruction, hence two arguments.
  duk_push_c_function(ctx, release_handle, 2);
  duk_set_finalizer(ctx, -2);
}

plat::LCID lcid_of(duk_context* ctx) { return JScriptEngine::of(ctx).site().lcid(); }

// Calls a member with the values from `first` on (natural order) and pushes the result.
void invoke_and_push(duk_context* ctx, plat::IDispatch* object, plat::DISPID id, std::uint16_t flags,
                     duk_idx_t first, duk_idx_t count) {
  // Most calls take a few arguments: those live on the C stack, only as many as there are.
  constexpr duk_idx_t kInline = 8;
  alignas(plat::Variant) unsigned char inline_storage[kInline * sizeof(plat::Variant)];
  std::vector<plat::Variant> many;
  plat::Variant* args = reinterpret_cast<plat::Variant*>(inline_storage);
  // The inline storage is raw bytes, so nobody else destroys the Variants built in it. This does,
  // for exactly the number made, also when a conversion or the failed call throws.
  struct Ending {
    plat::Variant* args;
    duk_idx_t made = 0;
    ~Ending() {
      for (duk_idx_t i = 0; i < made; ++i) args[i].~Variant();
    }
  } ending{args};
  if (count > kInline) {
    many.resize(static_cast<std::size_t>(count));
    args = many.data();
    // The vector destroys its own elements. With null here and made still 0, Ending does nothing,
    // and the loop below assigns instead of constructing.
    ending.args = nullptr;
  }
  // Element 0 is the last argument; made in element order, so that an error midway ends what was made.
  for (duk_idx_t k = 0; k < count; ++k) {
    if (ending.args) {
      // Automation wants arguments in reverse. With first 0 and count 3, k = 0, 1, 2 read stack
      // indices 2, 1, 0. Raising made only afterwards leaves an argument whose conversion threw
      // out of the cleanup.
      new (&args[k]) plat::Variant(variant_from(ctx, first + count - 1 - k));
      ++ending.made;
    } else {
      args[k] = variant_from(ctx, first + count - 1 - k);
    }
  }
  plat::DISPID put_id = plat::DISPID_PROPERTYPUT;
  const bool put = (flags & plat::DISPATCH_PROPERTYPUT) != 0;
  // A property put must name its value argument DISPID_PROPERTYPUT. It also passes no result, so
  // the empty Variant pushed at the end becomes undefined.
  plat::DISPPARAMS params{args, put ? &put_id : nullptr, static_cast<std::uint32_t>(count), put ? 1u : 0u};
  plat::Variant result;
  plat::EXCEPINFO excep{};
  std::uint32_t arg_err = 0;
  const HRESULT hr = object->Invoke(id, plat::IID_NULL, lcid_of(ctx), flags, &params, put ? nullptr : &result,
                                    &excep, &arg_err);
  if (FAILED(hr)) throw_dispatch_failure(ctx, hr, excep);
  // An object may fill in the record even when the call succeeds, and its strings then belong to
  // the caller.
  if (excep.bstrSource || excep.bstrDescription || excep.bstrHelpFile) plat::excepinfo_clear(&excep);
  push_variant(ctx, result);
}

// Ids that fit travel in the function's magic; this one says "see KEY_ID".
constexpr duk_int_t kIdElsewhere = -32768;

plat::IDispatch* member_target(duk_context* ctx, plat::DISPID& id) {
  duk_push_current_function(ctx);
  // A raw pointer spares the handle lookup on each call. It stays good because KEY_TARGET keeps
  // the holder from being collected, and with it the handle it owns.
  duk_get_prop_literal(ctx, -1, KEY_POINTER);
  auto* object = static_cast<plat::IDispatch*>(duk_get_pointer(ctx, -1));
  id = duk_get_current_magic(ctx);
  if (id == kIdElsewhere) {
    duk_get_prop_literal(ctx, -2, KEY_ID);
    id = duk_get_int(ctx, -1);
    duk_pop(ctx);
  }
  duk_pop_2(ctx);
  if (object == nullptr) throw_script_error(ctx, {kErrObjectExpected, jscript_error_text(kErrObjectExpected)});
  return object;
}

duk_ret_t call_member(duk_context* ctx) {
  plat::DISPID id;
  plat::IDispatch* object = member_target(ctx, id);
  // member_target leaves the stack as it found it, so the top is still the number of arguments the
  // script passed.
  invoke_and_push(ctx, object, id, plat::DISPATCH_METHOD, 0, duk_get_top(ctx));
  return 1;
}

duk_ret_t get_member(duk_context* ctx) {
  plat::DISPID id;
  plat::IDispatch* object = member_target(ctx, id);
  invoke_and_push(ctx, object, id, plat::DISPATCH_PROPERTYGET, 0, 0);
  return 1;
}

duk_ret_t put_member(duk_context* ctx) {
  plat::DISPID id;
  plat::IDispatch* object = member_target(ctx, id);
  invoke_and_push(ctx, object, id, plat::DISPATCH_PROPERTYPUT, 0, 1);
  return 0;
}

// A function bound to a member of the object whose holder is at target_idx.
void push_member_function(duk_context* ctx, duk_c_function fn, duk_idx_t nargs, duk_idx_t target_idx,
                          plat::DISPID id) {
  // Made absolute before anything is pushed, since the index is used again after the function is
  // on the stack.
  target_idx = duk_normalize_index(ctx, target_idx);
  plat::IDispatch* object = dispatch_at(ctx, target_idx);
  duk_push_c_function(ctx, fn, nargs);
  duk_dup(ctx, target_idx);
  duk_put_prop_literal(ctx, -2, KEY_TARGET);
  duk_push_pointer(ctx, object);
  duk_put_prop_literal(ctx, -2, KEY_POINTER);
  // Duktape's magic is a signed 16-bit number. Id 5 or -4 fits and saves a property read per call,
  // 70000 goes under KEY_ID. -32768 would fit too but is the marker, so it also takes the long
  // way.
  if (id > kIdElsewhere && id <= 32767) {
    duk_set_magic(ctx, -1, id);
  } else {
    duk_set_magic(ctx, -1, kIdElsewhere);
    duk_push_int(ctx, id);
    duk_put_prop_literal(ctx, -2, KEY_ID);
  }
}

enum class Kind { method, property, unknown };

// Answers unknown both for an object without type information and for an id its information does
// not list. The first entry with the id decides, and whatever is not a method counts as a
// property.
Kind member_kind(plat::IDispatch* object, plat::DISPID id) {
  std::uint32_t count = 0;
  plat::ComPtr<plat::ITypeInfo> info;
  if (FAILED(object->GetTypeInfoCount(&count)) || count == 0 || FAILED(object->GetTypeInfo(0, 9, info.put())) ||
      !info)
    return Kind::unknown;
  for (std::uint32_t i = 0, n = info->GetMemberCount(); i < n; ++i) {
    plat::MemberDesc d{};
    if (SUCCEEDED(info->GetMember(i, &d)) && d.id == id)
      return d.kind == plat::MemberKind::method ? Kind::method : Kind::property;
  }
  return Kind::unknown;
}

duk_ret_t default_value(duk_context* ctx) {
  duk_push_this(ctx);
  plat::IDispatch* object = dispatch_at(ctx, -1);
  if (object == nullptr) {
    duk_push_string(ctx, "[object]");
    return 1;
  }
  invoke_and_push(ctx, object, plat::DISPID_VALUE, plat::DISPATCH_PROPERTYGET, 0, 0);
  return 1;
}

bool find_member(duk_context* ctx, plat::IDispatch* object, duk_idx_t key_idx, plat::DISPID& id) {
  // The key must be a string, as duk_get_string gives null for other types. All three traps check
  // this before they call.
  const std::string name = to_cp1251(duk_get_string(ctx, key_idx));
  return SUCCEEDED(plat::dispatch_id_of(object, name, &id, lcid_of(ctx)));
}

// A method's function is made once per object and name and kept on the proxy's
// target under that name (the script never sees the target): a loop calling it
// asks the object for the name only the first time.
bool cached_method(duk_context* ctx) {
  // Stack index 0 is the target and 1 the key, as in the traps. On a hit the function stays on
  // top, ready to be returned.
  duk_dup(ctx, 1);
  if (duk_get_prop(ctx, 0)) return true;
  duk_pop(ctx);
  return false;
}

duk_ret_t remember_method(duk_context* ctx) {
  duk_dup(ctx, 1);
  // The stack is [ function, key, function ]: the store takes the upper two and leaves the first
  // as the trap's result.
  duk_dup(ctx, -2);
  duk_put_prop(ctx, 0);
  return 1;  // the function, still on top
}

// Proxy traps: (target, key, receiver) and (target, key, value, receiver).
duk_ret_t trap_get(duk_context* ctx) {
  if (!duk_is_string(ctx, 1)) return 0;
  if (cached_method(ctx)) return 1;
  // Duktape counts symbols as strings, so they pass the first check, but they are no names an
  // automation object could be asked for.
  if (duk_is_symbol(ctx, 1)) return 0;
  plat::IDispatch* object = dispatch_at(ctx, 0);
  if (object == nullptr) return 0;
  plat::DISPID id;
  if (!find_member(ctx, object, 1, id)) {
    const char* key = duk_get_string(ctx, 1);
    if (std::strcmp(key, "toString") == 0 || std::strcmp(key, "valueOf") == 0) {
      duk_push_c_function(ctx, default_value, 0);
      return 1;
    }
    return 0;
  }
  switch (member_kind(object, id)) {
    case Kind::method:
      push_member_function(ctx, call_member, DUK_VARARGS, 0, id);
      return remember_method(ctx);
    // Property values are read afresh each time and never remembered, as the object may change
    // them between two reads.
    case Kind::property: invoke_and_push(ctx, object, id, plat::DISPATCH_PROPERTYGET, 0, 0); return 1;
    case Kind::unknown: break;
  }
  // Without type information: a member that will not read without arguments is a method.
  plat::Variant value;
  plat::EXCEPINFO excep{};
  plat::DISPPARAMS none{nullptr, nullptr, 0, 0};
  std::uint32_t arg_err = 0;
  const HRESULT hr =
      object->Invoke(id, plat::IID_NULL, lcid_of(ctx), plat::DISPATCH_PROPERTYGET, &none, &value, &excep, &arg_err);
  // These three codes say that the member exists but cannot be read bare, so it becomes a
  // function. Any other failure is an error of the property itself and goes to the script.
  if (hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL || hr == DISP_E_MEMBERNOTFOUND) {
    plat::excepinfo_clear(&excep);
    push_member_function(ctx, call_member, DUK_VARARGS, 0, id);
    return remember_method(ctx);
  }
  if (FAILED(hr)) throw_dispatch_failure(ctx, hr, excep);
  // The value from the probing call is used as it is, so the object is not asked twice.
  push_variant(ctx, value);
  return 1;
}

duk_ret_t trap_set(duk_context* ctx) {
  plat::IDispatch* object = dispatch_at(ctx, 0);
  plat::DISPID id;
  // A name the object does not know raises error 438 and is not added as a new property, so a
  // misspelt member does not pass unnoticed.
  if (object == nullptr || !duk_is_string(ctx, 1) || !find_member(ctx, object, 1, id))
    throw_script_error(ctx, {kErrNoSuchMember, jscript_error_text(kErrNoSuchMember)});
  // Index 2 is the value. The true pushed afterwards tells the Proxy machinery that the assignment
  // succeeded.
  invoke_and_push(ctx, object, id, plat::DISPATCH_PROPERTYPUT, 2, 1);
  duk_push_true(ctx);
  return 1;
}

duk_ret_t trap_has(duk_context* ctx) {
  plat::IDispatch* object = dispatch_at(ctx, 0);
  plat::DISPID id;
  duk_push_boolean(ctx, object != nullptr && duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) &&
                            find_member(ctx, object, 1, id));
  return 1;
}

void push_date(duk_context* ctx, double ole_date) {
  duk_get_global_string(ctx, "Date");
  // JavaScript time counts straight; an OLE date's time runs forward from its day also before day 0.
  duk_push_number(ctx, std::round((plat::ole_to_linear_days(ole_date) - static_cast<double>(plat::kOleDay1970)) * kMsPerDay));
  duk_new(ctx, 1);
}

bool is_date(duk_context* ctx, duk_idx_t idx) {
  duk_get_global_string(ctx, "Date");
  const bool yes = duk_instanceof(ctx, idx, -1);
  duk_pop(ctx);
  return yes;
}

}  // namespace

std::atomic<std::size_t>& script_object_count() { return g_script_objects; }

// Must run before push_dispatch and wrap_script_object are used, as both expect these entries in
// the heap stash. One handler object serves all proxies, and the argument counts fix the positions
// the traps read from.
void install_value_support(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_push_object(ctx);
  duk_push_c_function(ctx, trap_get, 3);
  duk_put_prop_string(ctx, -2, "get");
  duk_push_c_function(ctx, trap_set, 4);
  duk_put_prop_string(ctx, -2, "set");
  duk_push_c_function(ctx, trap_has, 2);
  duk_put_prop_string(ctx, -2, "has");
  duk_put_prop_literal(ctx, -2, KEY_HANDLER);
  duk_push_object(ctx);
  duk_put_prop_literal(ctx, -2, KEY_OBJECTS);
  duk_pop(ctx);
}

void push_dispatch(duk_context* ctx, plat::IDispatch* object) {
  if (object == nullptr) {
    duk_push_null(ctx);
    return;
  }
  void* own = nullptr;
  // An object that began as a script object of this same engine goes back as itself, so identity
  // and plain properties survive the round trip. One from another engine lives in another heap and
  // is wrapped like any foreign object.
  if (object->QueryInterface(kScriptObjectIid, &own) == S_OK) {
    auto* script_object = static_cast<JsObjectDispatch*>(own);
    if (script_object->engine() == &JScriptEngine::of(ctx)) {
      script_object->push_object(ctx);
      return;
    }
  }
  push_holder(ctx, object, KEY_OBJECT);
  duk_push_heap_stash(ctx);
  duk_get_prop_literal(ctx, -1, KEY_HANDLER);
  duk_remove(ctx, -2);
  // Takes [ holder, handler ] and leaves the Proxy. The holder is its target, so the handle is
  // dropped once the Proxy and the functions bound to it are gone.
  duk_push_proxy(ctx, 0);
}

void define_global_members(duk_context* ctx, plat::IDispatch* object, plat::ITypeInfo* info) {
  if (info == nullptr) return;
  // One holder serves all the members: each function refers to it under KEY_TARGET, so it outlives
  // the pop at the end.
  push_holder(ctx, object, KEY_OBJECT);
  const duk_idx_t holder = duk_get_top_index(ctx);
  duk_push_global_object(ctx);
  for (std::uint32_t i = 0, n = info->GetMemberCount(); i < n; ++i) {
    plat::MemberDesc d{};
    if (FAILED(info->GetMember(i, &d))) continue;
    duk_push_string(ctx, d.name);
    if (d.kind == plat::MemberKind::method) {
      push_member_function(ctx, call_member, DUK_VARARGS, holder, d.id);
      // Without the enumerable flag, a new member does not show up when a script loops over the
      // global object. Writable and configurable let a script put its own function or variable
      // under the same name.
      duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
    } else {
      // Properties become accessors, so each use of the global name asks the object anew. A setter
      // is defined for all of them, and the object itself decides whether to refuse the put.
      push_member_function(ctx, get_member, 0, holder, d.id);
      push_member_function(ctx, put_member, 1, holder, d.id);
      duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE);
    }
  }
  duk_pop_2(ctx);
}

void push_variant(duk_context* ctx, const plat::Variant& v) {
  if (v.is_byref()) {
    push_variant(ctx, v.resolved());
    return;
  }
  if (v.is_array()) {
    auto* holder = new ArrayHolder(v);
    push_holder(ctx, holder, KEY_ARRAY);
    // The handle table has its own reference by now. Keeping this one as well would leave the
    // array alive after the holder is collected.
    holder->Release();
    return;
  }
  switch (v.vt()) {
    case plat::VT_NULL: duk_push_null(ctx); return;
    case plat::VT_BOOL: duk_push_boolean(ctx, v.integer() != 0); return;
    case plat::VT_I1: case plat::VT_I2: case plat::VT_I4: case plat::VT_I8: case plat::VT_INT:
      // Script numbers are doubles, so 64-bit integers beyond 2 to the power 53 may lose their
      // last digits.
      duk_push_number(ctx, static_cast<double>(v.integer()));
      return;
    case plat::VT_UI1: case plat::VT_UI2: case plat::VT_UI4: case plat::VT_UI8: case plat::VT_UINT:
      duk_push_number(ctx, static_cast<double>(v.unsigned_integer()));
      return;
    case plat::VT_R4: case plat::VT_R8: duk_push_number(ctx, v.real()); return;
    // Currency is an integer in ten-thousandths: 12345 becomes 1.2345.
    case plat::VT_CY: duk_push_number(ctx, static_cast<double>(v.cy()) / 10000.0); return;
    case plat::VT_DATE: push_date(ctx, v.real()); return;
    case plat::VT_BSTR: {
      // A null BSTR is an empty string, and SysStringLen gives 0 for it. Using the stored length
      // keeps text after an embedded zero character.
      const std::string utf8 = plat::utf16_to_utf8(std::u16string_view(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())));
      duk_push_lstring(ctx, utf8.data(), utf8.size());
      return;
    }
    case plat::VT_DISPATCH: push_dispatch(ctx, v.dispatch()); return;
    case plat::VT_UNKNOWN: {
      plat::ComPtr<plat::IDispatch> object;
      if (v.unknown() && SUCCEEDED(v.unknown()->QueryInterface(plat::IID_IDispatch, object.put_void())))
        push_dispatch(ctx, object.get());
      else if (v.unknown())
        push_holder(ctx, v.unknown(), KEY_OBJECT);
      else
        duk_push_null(ctx);
      return;
    }
    default: duk_push_undefined(ctx); return;  // VT_EMPTY, VT_ERROR (a missing argument)
  }
}

plat::Variant variant_from(duk_context* ctx, duk_idx_t idx) {
  idx = duk_normalize_index(ctx, idx);
  switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NULL: return plat::Variant::null();
    case DUK_TYPE_BOOLEAN: return plat::Variant::from_bool(duk_get_boolean(ctx, idx));
    case DUK_TYPE_NUMBER: {
      const double d = duk_get_number(ctx, idx);
      // Whole numbers that fit 32 bits go out as integers: 3 does, while 0.5 and 2147483648 stay
      // doubles. Minus zero also stays a double, because an integer would lose its sign, and NaN
      // fails the comparisons.
      if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d) && !(d == 0 && std::signbit(d)))
        return plat::Variant::from_i4(static_cast<std::int32_t>(d));
      return plat::Variant::from_r8(d);
    }
    case DUK_TYPE_STRING: {
      duk_size_t n = 0;
      const char* s = duk_get_lstring(ctx, idx, &n);
      return plat::Variant::from_utf8(std::string_view(s, n));
    }
    case DUK_TYPE_OBJECT: case DUK_TYPE_LIGHTFUNC: {
      JScriptEngine& engine = JScriptEngine::of(ctx);
      // The order matters: values that came from automation are unwrapped first, then dates, and
      // only what is left is wrapped as a script object. Otherwise a proxied object would reach
      // its own side inside a second wrapper.
      if (const std::uint32_t h = handle_at(ctx, idx, KEY_OBJECT); engine.held(h)) {
        plat::IUnknown* object = engine.held(h);
        plat::ComPtr<plat::IDispatch> d;
        if (SUCCEEDED(object->QueryInterface(plat::IID_IDispatch, d.put_void()))) return plat::Variant::from_dispatch(d.get());
        return plat::Variant::from_unknown(object);
      }
      if (const std::uint32_t h = handle_at(ctx, idx, KEY_ARRAY); engine.held(h))
        return static_cast<ArrayHolder*>(engine.held(h))->value();
      if (is_date(ctx, idx)) {
        duk_push_string(ctx, "getTime");
        duk_call_prop(ctx, idx, 0);
        const double ms = duk_get_number(ctx, -1);
        duk_pop(ctx);
        return plat::Variant::from_date(plat::ole_from_linear_days(ms / kMsPerDay + static_cast<double>(plat::kOleDay1970)));
      }
      plat::IDispatch* wrapped = wrap_script_object(ctx, idx);
      plat::Variant out = plat::Variant::from_dispatch(wrapped);
      // wrap_script_object returned a reference of our own. The Variant keeps the wrapper from
      // here on.
      wrapped->Release();
      return out;
    }
    default: return plat::Variant();
  }
}

void throw_script_error(duk_context* ctx, const JsErrorText& error, HRESULT scode) {
  // The text goes through "%s" because a description may contain percent signs, which must not be
  // read as a format.
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", error.description.c_str());
  // An scode of 0 means the code is made from the error number: 438 gives 0x800A01B6. Scripts see
  // it as a negative number, as HRESULT is signed.
  duk_push_int(ctx, scode != 0 ? scode : jscript_scode(error.number));
  duk_put_prop_string(ctx, -2, "number");
  duk_push_lstring(ctx, error.description.data(), error.description.size());
  duk_put_prop_string(ctx, -2, "description");
  duk_throw(ctx);
  __builtin_unreachable();  // duk_throw unwinds, though C++ builds do not declare it so
}

void throw_dispatch_failure(duk_context* ctx, HRESULT hr, plat::EXCEPINFO& excep) {
  JsErrorText text;
  HRESULT scode = hr;
  if (hr == DISP_E_EXCEPTION) {
    // An object may report either a full scode or only a wCode. A wCode of 1004 becomes
    // 0x800A03EC, whose low 16 bits give 1004 back as the number.
    scode = excep.scode != 0 ? excep.scode : jscript_scode(excep.wCode);
    text.number = static_cast<std::uint16_t>(scode & 0xFFFF);
    text.description = plat::utf16_to_utf8(std::u16string_view(excep.bstrDescription ? excep.bstrDescription : u"",
                                                               SysStringLen(excep.bstrDescription)));
    if (text.description.empty()) text.description = jscript_error_text(text.number);
  } else {
    text = dispatch_error_of(hr);
    // When the table knows the number, 0 lets throw_script_error build the JScript code from it.
    // Otherwise the script sees the HRESULT itself.
    if (!jscript_error_text(text.number).empty()) scode = 0;
  }
  // Must come after the description is copied and before the throw, since nothing after the throw
  // runs and the strings are ours to free.
  plat::excepinfo_clear(&excep);
  throw_script_error(ctx, text, scode);
}

}  // namespace scripteng::js
