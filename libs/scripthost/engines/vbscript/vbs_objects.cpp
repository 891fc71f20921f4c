// The dispatch objects the engine hands out: class instances, GetRef's
// function references, the namespace (the script's global names) and Err.
// Each answers E_UNEXPECTED once its engine has closed.
#include <typeinfo>

#include "engines/vbscript/vbscript.h"
#include "platform/text/codepage.h"

namespace scripteng::vbs {

using plat::Variant;

namespace {

// Lets COM callers reach script targets through dispatch ids: GetIDsOfNames resolves the names an
// object has, and Invoke turns an id back into something to read, write or run. Each object holds
// a shared Life and tests the engine pointer inside it before doing script work, so it can outlive
// its engine. Script code runs through the engine's outside, which is handed the caller's result
// and excep. The small objects share Counted, while Instance keeps its own count because its last
// release has to run script. g_objects rises in their constructors and falls in their destructors.
std::atomic<std::size_t> g_objects{0};

// The reference counting and the unused type information all four share.
template <class Self>
class Counted : public plat::IDispatch {
 public:
  explicit Counted(std::shared_ptr<Life> life) : life_(std::move(life)) { ++g_objects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // The out pointer is already null here, so a refused caller is not left with a stale value.
    if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<plat::IDispatch*>(this);
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // Kept in a local because the object, and refs_ with it, may be gone after the next line.
    const std::uint32_t left = --refs_;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  // Any index is out of range, which agrees with the count of zero reported above.
  HRESULT GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) override {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
  }

 protected:
  virtual ~Counted() { --g_objects; }
  // Null once the engine has closed. Life is shared, so the question can still be asked then.
  VbsEngine* engine() const { return life_->engine; }
  std::shared_ptr<Life> life_;

 private:
  // Starts at 1: creation counts as the first reference, and it passes to whoever called the new_
  // function.
  std::atomic<std::uint32_t> refs_{1};
};

// Arguments of an Invoke in their natural order (references kept).
std::vector<Variant> natural(const plat::DISPPARAMS* p, std::uint32_t skip = 0) {
  std::vector<Variant> out;
  if (p == nullptr) return out;
  const std::uint32_t n = p->cArgs;
  // DISPPARAMS holds arguments last to first, so the walk goes down: for f(a, b, c) rgvarg is c,
  // b, a and out becomes a, b, c. skip leaves out entries at the front of rgvarg, where a property
  // put keeps its new value. With no more than skip arguments the loop does not start and the list
  // is empty.
  for (std::uint32_t i = n; i-- > skip;) {
    const Variant& v = p->rgvarg[i];
    // A by-reference Variant stays a reference to the caller's variable, so a ByRef parameter can
    // write back to it.
    if (v.vt() == (plat::VT_BYREF | plat::VT_VARIANT)) out.push_back(Variant::by_ref(static_cast<Variant*>(v.byref())));
    else out.push_back(v);
  }
  return out;
}

// Callable through its default member alone: no name resolves, and Invoke accepts only
// DISPID_VALUE. proc_ is a plain pointer that this object does not own, so it is touched only
// after the engine test has passed.
class FunctionRef final : public Counted<FunctionRef> {
 public:
  FunctionRef(std::shared_ptr<Life> life, Proc* proc) : Counted(std::move(life)), proc_(proc) {}
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const*, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override {
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
    return engine() ? DISP_E_UNKNOWNNAME : E_UNEXPECTED;
  }
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t, plat::DISPPARAMS* params,
                 Variant* result, plat::EXCEPINFO* excep, std::uint32_t*) override {
    VbsEngine* en = engine();
    if (en == nullptr) return E_UNEXPECTED;
    if (id != plat::DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> args = natural(params);
    // The count must match exactly; a call with fewer arguments is refused, not padded.
    if (args.size() != proc_->params.size()) return DISP_E_BADPARAMCOUNT;
    return en->outside([&] { return en->call_proc(proc_, nullptr, args.data(), static_cast<int>(args.size()), en->top); },
                       result, excep);
  }

 private:
  Proc* proc_;
};

// Gives out ids on demand: an id is the position of the lower-cased name in the engine's
// dispatch_keys, plus one. Entries are only appended here, so an id stays tied to its name, while
// Invoke looks the name up afresh and sees whatever it is bound to by then.
class Namespace final : public Counted<Namespace> {
 public:
  using Counted::Counted;
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const* names, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override {
    VbsEngine* en = engine();
    // Done before the tests, so that an early return still leaves each id set to unknown.
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
    if (en == nullptr) return E_UNEXPECTED;
    if (count == 0 || names == nullptr || names[0] == nullptr) return E_INVALIDARG;
    const std::string key = lower_key(plat::dispatch_name_text(names[0]));
    // Only names that exist now get an id, which keeps failed lookups from growing dispatch_keys.
    if (!en->names.count(key)) return DISP_E_UNKNOWNNAME;
    for (std::size_t k = 0; k < en->dispatch_keys.size(); ++k) {
      if (en->dispatch_keys[k] == key) {
        ids[0] = static_cast<plat::DISPID>(k + 1);
        // Names after the first would be named arguments, which are not supported: ids[0] is
        // valid, the others stay unknown and the result says so.
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
    en->dispatch_keys.push_back(key);
    ids[0] = static_cast<plat::DISPID>(en->dispatch_keys.size());
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                 Variant* result, plat::EXCEPINFO* excep, std::uint32_t*) override {
    VbsEngine* en = engine();
    if (en == nullptr) return E_UNEXPECTED;
    // Ids start at 1, so with three keys 1 to 3 are accepted; 0, the default member, is refused
    // because the namespace has none.
    if (id < 1 || static_cast<std::size_t>(id) > en->dispatch_keys.size()) return DISP_E_MEMBERNOTFOUND;
    const auto it = en->names.find(en->dispatch_keys[static_cast<std::size_t>(id - 1)]);
    if (it == en->names.end()) return DISP_E_MEMBERNOTFOUND;
    VbsEngine::GlobalName& g = it->second;
    switch (g.kind) {
      case VbsEngine::GK::proc: {
        std::vector<Variant> args = natural(params);
        if (args.size() != g.proc->params.size()) return DISP_E_BADPARAMCOUNT;
        // Copied out so that the lambda depends on this local and not on g, a reference into the
        // engine's map of names.
        Proc* proc = g.proc;
        return en->outside(
            [&] { return en->call_proc(proc, nullptr, args.data(), static_cast<int>(args.size()), en->top); },
            result, excep);
      }
      case VbsEngine::GK::var: {
        Variant& slot = en->globals[static_cast<std::size_t>(g.index)];
        if (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) {
          if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
          // resolved() follows a by-reference argument, so the global receives the value and not a
          // link to the caller's variable.
          slot = params->rgvarg[0].resolved();
          return S_OK;
        }
        // A plain variable takes no arguments, so reading one element of a global array with an
        // index is refused here.
        if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (result) *result = slot;
        return S_OK;
      }
      case VbsEngine::GK::constant:
        if (result) *result = g.value;
        return S_OK;
      // A class is known to GetIDsOfNames but is not a value, so it can be neither read nor called
      // from outside.
      case VbsEngine::GK::klass: return DISP_E_MEMBERNOTFOUND;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Err: Number (the default), Description, Source, HelpFile, HelpContext, Raise, Clear.
class ErrObject final : public Counted<ErrObject> {
 public:
  using Counted::Counted;
  HRESULT GetIDsOfNames(plat::REFIID, const OLECHAR* const* names, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override {
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
    if (engine() == nullptr) return E_UNEXPECTED;
    // Unlike the namespace, this refuses a request with named arguments outright and leaves ids[0]
    // unknown.
    if (count != 1 || names == nullptr || names[0] == nullptr) return DISP_E_UNKNOWNNAME;
    const std::string key = lower_key(plat::dispatch_name_text(names[0]));
    for (int k = 0; k < kCount; ++k) {
      if (key == kNames[k]) {
        // The id is the index in kNames, so "source" gives 2 and "clear" gives 6. "number" gives
        // DISPID_VALUE, which makes it the default member as well.
        ids[0] = k == 0 ? plat::DISPID_VALUE : k;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                 Variant* result, plat::EXCEPINFO*, std::uint32_t*) override {
    VbsEngine* en = engine();
    if (en == nullptr) return E_UNEXPECTED;
    const bool put = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
    std::vector<Variant> args = natural(params);
    // By-reference arguments are replaced by their values once, so the cases below need not look
    // for them.
    for (Variant& a : args) a = a.resolved();
    VbsEngine::ErrState& err = en->err;
    auto text = [](const Variant& v) {
      const auto t = v.to_text();
      // Err keeps its texts in code page 1251 and converts at this boundary. A value that has no
      // text form becomes an empty string, not an error.
      return t ? plat::utf16_to_cp1251(t.value) : std::string();
    };
    switch (id) {
      case plat::DISPID_VALUE:
        if (put) {
          if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
          const auto n = args[0].to_int32();
          // A number that does not convert leaves err.number as it was and hands the conversion's
          // own code to the caller.
          if (!n) return n.hr;
          err.number = n.value;
          return S_OK;
        }
        if (result) *result = Variant::from_i4(err.number);
        return args.empty() ? S_OK : DISP_E_BADPARAMCOUNT;
      case 1: case 2: case 3: {
        std::string& field = id == 1 ? err.description : id == 2 ? err.source : err.help_file;
        if (put) {
          if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
          field = text(args[0]);
        } else if (result) {
          *result = Variant::from_text(plat::cp1251_to_utf16(field));
        }
        return S_OK;
      }
      case 4:
        if (put) {
          if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
          err.help_context = args[0].to_int32().value;
        } else if (result) {
          *result = Variant::from_i4(err.help_context);
        }
        return S_OK;
      case 5: {  // Raise number, [source], [description], [helpfile], [helpcontext]
        if (args.empty() || args.size() > 5) return DISP_E_BADPARAMCOUNT;
        const auto n = args[0].to_int32();
        if (!n) return n.hr;
        auto given = [&](std::size_t i) {
          // An argument left out in the middle arrives as VT_ERROR with DISP_E_PARAMNOTFOUND. In
          // Err.Raise 5, , "x" args[1] is such a gap, so the source falls back to kRuntimeSource
          // while the description is "x".
          return i < args.size() && !(args[i].vt() == plat::VT_ERROR && args[i].scode() == DISP_E_PARAMNOTFOUND);
        };
        auto e = std::make_unique<VbsError>();
        e->number = n.value;
        e->source = given(1) ? text(args[1]) : std::string(kRuntimeSource);
        e->description = given(2) ? text(args[2]) : error_text(n.value);
        // The error travels in en->raised, and the returned DISP_E_EXCEPTION announces it; one is
        // of no use without the other. No exception record is filled in on this path.
        en->raised = std::move(e);
        return DISP_E_EXCEPTION;
      }
      case 6:
        en->clear_err();
        if (result) *result = Variant();
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  static constexpr int kCount = 7;
  // The order is binding: Invoke's case labels are the indexes in this table, so a new name goes
  // at the end and raises kCount.
  static constexpr const char* kNames[kCount] = {"number", "description", "source", "helpfile", "helpcontext",
                                                  "raise", "clear"};
};

}  // namespace

// Counts the objects of this file that are alive, over all engines in the process.
std::atomic<std::size_t>& object_count() { return g_objects; }

// The result carries one reference, which the caller has to release.
plat::IDispatch* new_function_ref(std::shared_ptr<Life> life, Proc* proc) { return new FunctionRef(std::move(life), proc); }
plat::IDispatch* new_namespace(std::shared_ptr<Life> life) { return new Namespace(std::move(life)); }
plat::IDispatch* new_err_object(std::shared_ptr<Life> life) { return new ErrObject(std::move(life)); }

// --- class instances ---

Instance::Instance(std::shared_ptr<Life> life, ClassDef* c) : cls(c), fields(c->fields.size()), life_(std::move(life)) {
  ++g_objects;
}

Instance::~Instance() { --g_objects; }

// The class is final: a type match is the whole test, cheaper than a cast's search.
Instance* own_instance(plat::IDispatch* object) {
  // The null test comes first because typeid of a dereferenced null pointer throws.
  return object != nullptr && typeid(*object) == typeid(Instance) ? static_cast<Instance*>(object) : nullptr;
}

HRESULT Instance::QueryInterface(plat::REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<plat::IDispatch*>(this);
  return S_OK;
}

std::uint32_t Instance::AddRef() { return ++refs_; }

// Runs the script's cleanup at the last release, then deletes the object unless the cleanup stored
// a new reference to it. With the engine closed no script can run, so the object is deleted
// directly.
std::uint32_t Instance::Release() {
  const std::uint32_t left = --refs_;
  if (left != 0) return left;
  if (VbsEngine* en = life_->engine) {
    // Class_Terminate runs at the last release; it may take the object up again.
    refs_ = 1;
    // The count of 1 set above stands for this call: script that takes and drops references to the
    // object cannot bring it to zero again and re-enter this branch.
    en->terminate(this);
    // A count above zero means the script kept the object, so it lives on and stays registered
    // with the engine.
    if (--refs_ != 0) return refs_;
    // Taken off the engine's list before the delete, or the engine would be left with a dangling
    // pointer.
    en->instances_.erase(this);
  }
  delete this;
  return 0;
}

// Old values are moved aside and fields is refilled with new Variants of the same number before
// gone is destroyed. Dropping a value can release another instance and run its Class_Terminate,
// which may come back to this object and must find the slots its class expects.
void Instance::clear_fields() {
  std::vector<Variant> gone;
  gone.swap(fields);
  fields.resize(gone.size());
}

HRESULT Instance::GetTypeInfoCount(std::uint32_t* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT Instance::GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) {
  if (out) *out = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT Instance::GetIDsOfNames(plat::REFIID, const OLECHAR* const* names, std::uint32_t count, plat::LCID,
                                plat::DISPID* ids) {
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
  if (life_->engine == nullptr) return E_UNEXPECTED;
  if (count != 1 || names == nullptr || names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const auto it = cls->members.find(lower_key(plat::dispatch_name_text(names[0])));
  // A private member is reported exactly like a name that does not exist.
  if (it == cls->members.end() || !it->second.is_public) return DISP_E_UNKNOWNNAME;
  ids[0] = it->second.dispid;
  return S_OK;
}

HRESULT Instance::Invoke(plat::DISPID id, plat::REFIID, plat::LCID, std::uint16_t flags, plat::DISPPARAMS* params,
                         Variant* result, plat::EXCEPINFO* excep, std::uint32_t*) {
  VbsEngine* en = life_->engine;
  if (en == nullptr) return E_UNEXPECTED;
  std::string key;
  // The other ids are positions in dispatch_names plus one, as class_definition assigns them. A
  // class without a default member has an empty key here, which is refused below like an id out of
  // range.
  if (id == plat::DISPID_VALUE) key = cls->default_member;
  else if (id >= 1 && static_cast<std::size_t>(id) <= cls->dispatch_names.size())
    key = cls->dispatch_names[static_cast<std::size_t>(id - 1)];
  if (key.empty()) return DISP_E_MEMBERNOTFOUND;
  const bool put = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
  // Holds the object for the length of the call, since the script it runs may drop the last
  // outside reference.
  plat::ComPtr<plat::IDispatch> hold = plat::ComPtr<plat::IDispatch>::share(this);
  if (put) {
    if (params == nullptr || params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
    // The new value is rgvarg[0] and the rest are indexes: for o.Item(1, 2) = 9 rgvarg is 9, 2, 1,
    // so args becomes 1, 2 and value 9.
    std::vector<Variant> args = natural(params, 1);
    Variant value = params->rgvarg[0].resolved();
    const bool set = (flags & plat::DISPATCH_PROPERTYPUTREF) != 0;
    return en->outside(
        [&] {
          en->instance_put(this, key, args.data(), static_cast<int>(args.size()), std::move(value), set, false, en->top);
          return Variant();
        },
        nullptr, excep);
  }
  // The flags are not split further: method calls and property reads both go through instance_get.
  std::vector<Variant> args = natural(params);
  return en->outside(
      [&] { return en->instance_get(this, key, args.data(), static_cast<int>(args.size()), false, en->top, true); },
      result, excep);
}

}  // namespace scripteng::vbs
