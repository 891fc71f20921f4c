// Running the compiled tree: statements, expressions, calls, arrays.
#include <chrono>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>
#include <new>

#include "engines/vbscript/vbs_debugger.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/safearray.h"
#include "platform/com/varops.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace scripteng::vbs {

using plat::Variant;
using plat::VarType;

namespace {

// The type tag of a Variant that points to another Variant. fill_args passes variables this way,
// and deref and slot_of follow it. slot_of follows it before a new reference is taken, so a
// variable handed down through several calls is still reached in one step.
constexpr VarType kRefVariant = plat::VT_BYREF | plat::VT_VARIANT;
// From this size in bytes on, make_array and text_value pass through fault_point before allocating
// and turn whatever it throws into the script's out-of-memory error.
constexpr std::size_t kLargeAllocation = 1u << 20;

// Arguments of one call, without a heap block for the usual few.
class Args {
 public:
  // Up to six arguments are constructed in place in buffer_; seven or more go into big_ and
  // buffer_ stays raw memory. n_ decides between the two everywhere, the destructor included, so
  // it must not change after construction.
  explicit Args(std::size_t n) : n_(n) {
    if (n > kSmall) big_.resize(n);
    else
      for (std::size_t i = 0; i < n; ++i) new (small() + i) Variant();
  }
  // The inline Variants were made with placement new and need explicit destruction; big_ destroys
  // its own elements.
  ~Args() {
    if (n_ <= kSmall)
      for (std::size_t i = 0; i < n_; ++i) small()[i].~Variant();
  }
  // A default copy would duplicate the raw bytes of the inline Variants, and both destructors
  // would then release the same contents.
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  Variant* data() { return n_ > kSmall ? big_.data() : small(); }
  int size() const { return static_cast<int>(n_); }
  Variant& operator[](std::size_t i) { return data()[i]; }

 private:
  static constexpr std::size_t kSmall = 6;
  Variant* small() { return reinterpret_cast<Variant*>(buffer_); }
  std::size_t n_;
  alignas(Variant) unsigned char buffer_[kSmall * sizeof(Variant)];
  std::vector<Variant> big_;
};

// Follows one level of reference; a reference whose pointer is null comes back as it is. The
// result aliases v or the variable behind it, so it must not outlive them.
const Variant& deref(const Variant& v) {
  return v.vt() == kRefVariant && v.byref() != nullptr ? *static_cast<const Variant*>(v.byref()) : v;
}

// A negated literal such as -5 counts as a literal, and so does a bare constant name. A
// parenthesised one does not, because its node is EK::paren.
bool is_literal(const Expr& e) {
  if (e.kind == EK::literal) return true;
  if (e.kind == EK::name && e.ref == RK::constant) return true;
  return e.kind == EK::unary && e.op == Op::neg && e.a && is_literal(*e.a);
}

// Dates and booleans count as numbers here, but Empty does not; numeric has to treat Empty as a
// case of its own.
bool is_number(VarType vt) {
  switch (vt) {
    case plat::VT_I2: case plat::VT_I4: case plat::VT_UI1: case plat::VT_R4: case plat::VT_R8: case plat::VT_CY:
    case plat::VT_DATE: case plat::VT_BOOL:
      return true;
    default: return false;
  }
}

bool is_object(const Variant& v) { return v.vt() == plat::VT_DISPATCH || v.vt() == plat::VT_UNKNOWN; }

// A whole number of an index or bound: half to even; Null is 94.
std::int32_t whole(const Variant& v) {
  if (v.vt() == plat::VT_NULL) raise(kInvalidNull);
  const auto r = v.to_int32();
  if (!r) raise_hr(r.hr);
  return r.value;
}

// Chooses the narrowest type that holds x, with I2 considered only when narrow is set. With
// narrow, 32767 + 1 gives the I4 32768; 2147483647 + 1 fits neither integer type and becomes a
// double. Without narrow even 1 + 1 stays I4.
Variant int_result(std::int64_t x, bool narrow) {
  if (narrow && x >= -32768 && x <= 32767) return Variant::from_i2(static_cast<std::int16_t>(x));
  if (x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max())
    return Variant::from_i4(static_cast<std::int32_t>(x));
  return Variant::from_r8(static_cast<double>(x));
}

bool small_int(VarType vt) { return vt == plat::VT_I2 || vt == plat::VT_I4; }

// Compares with VBScript's literal rule: a number against a text converts
// the side that is not written as a literal to the literal's type.
HRESULT compare(const Variant& a, bool a_literal, const Variant& b, bool b_literal) {
  const bool an = is_number(a.vt()), bn = is_number(b.vt());
  const bool at = a.vt() == plat::VT_BSTR, bt = b.vt() == plat::VT_BSTR;
  // The rule needs one number, one text and at least one literal. Two variables, or two operands
  // of the same sort, go straight to VarCmp at the end.
  if ((a_literal || b_literal) && ((an && bt) || (at && bn))) {
    const Variant& text = at ? a : b;
    const bool text_literal = at ? a_literal : b_literal;
    const bool number_literal = at ? b_literal : a_literal;
    // The number turns into text, so the order is that of texts: a variable holding 10 against the
    // literal "9" compares "10" with "9" and comes out less.
    if (text_literal && !number_literal) {
      const Variant converted = text_value(text_of(at ? b : a));
      return at ? plat::VarCmp(&a, &converted, 0, 0) : plat::VarCmp(&converted, &b, 0, 0);
    }
    // Here the text turns into a number, also when both sides are literals. A variable holding
    // "10" against the literal 9 compares 10.0 with 9 and comes out greater; text that is no
    // number is a type mismatch.
    const auto d = text.to_double();
    if (!d) raise(kTypeMismatch);
    const Variant converted = Variant::from_r8(d.value);
    return at ? plat::VarCmp(&converted, &b, 0, 0) : plat::VarCmp(&a, &converted, 0, 0);
  }
  const HRESULT r = plat::VarCmp(&a, &b, 0, 0);
  if (r < 0) raise_hr(r);
  return r;
}

// A comparison with Null stays Null instead of turning into False. That case has to leave first,
// because <= is tested as "not greater" and >= as "not less", and the Null code would satisfy
// both.
Variant compare_result(HRESULT c, Op op) {
  if (c == plat::VARCMP_NULL) return Variant::null();
  bool r = false;
  switch (op) {
    case Op::eq: r = c == plat::VARCMP_EQ; break;
    case Op::ne: r = c != plat::VARCMP_EQ; break;
    case Op::lt: r = c == plat::VARCMP_LT; break;
    case Op::gt: r = c == plat::VARCMP_GT; break;
    case Op::le: r = c != plat::VARCMP_GT; break;
    case Op::ge: r = c != plat::VARCMP_LT; break;
    default: break;
  }
  return Variant::from_bool(r);
}

// The identity of an object for Is: its IUnknown.
plat::IUnknown* identity(const Variant& v) {
  if (!is_object(v)) raise(kObjectRequired);
  plat::IUnknown* u = v.unknown();
  // A null object pointer has a null identity, so two of them are equal under Is.
  if (u == nullptr) return nullptr;
  plat::IUnknown* id = nullptr;
  // One object may hand out different pointers for different interfaces, but COM requires its
  // IUnknown pointer to be the same each time, which makes it fit for comparison.
  if (FAILED(u->QueryInterface(plat::IID_IUnknown, reinterpret_cast<void**>(&id)))) return u;
  // The pointer serves only for an address comparison and v still holds the object, so the extra
  // reference can go at once.
  id->Release();
  return id;
}

// Sees through a reference to a Variant as well as a by-reference array, where the pointer leads
// to the SAFEARRAY pointer. The result is borrowed. It is null for a non-array, and also for a
// dynamic array that has no elements yet.
plat::SAFEARRAY* array_of(const Variant& v) {
  const Variant& d = deref(v);
  if (!d.is_array()) return nullptr;
  return d.is_byref() ? *static_cast<plat::SAFEARRAY**>(d.byref()) : d.array();
}

// The element of an array that indices name; 9 when out of range.
Variant* element(plat::SAFEARRAY* sa, const Variant* args, int n) {
  // An erased or not yet dimensioned array has a null descriptor, so indexing it raises the same
  // error as a wrong number of indices.
  if (sa == nullptr || n != sa->cDims) raise(kSubscript);
  // The first index varies fastest. For an array dimensioned (2, 3), with 3 by 4 elements, the
  // indices (1, 2) give 1 * 1 + 2 * 3 = position 7. exec_redim depends on this layout when it
  // preserves elements.
  std::int64_t pos = 0, stride = 1;
  for (int d = 0; d < n; ++d) {
    // The subtraction is done in 64 bits, so a large index minus a negative lower bound cannot
    // overflow before the range test.
    const std::int64_t i = std::int64_t{whole(deref(args[d]))} - sa->rgsabound[d].lLbound;
    if (i < 0 || i >= sa->rgsabound[d].cElements) raise(kSubscript);
    pos += i * stride;
    stride *= sa->rgsabound[d].cElements;
  }
  return static_cast<Variant*>(sa->pvData) + pos;
}

// A new array of the given upper bounds (lower bounds 0), every element Empty.
Variant make_array(const std::vector<std::int32_t>& upper) {
  std::vector<plat::SAFEARRAYBOUND> bounds;
  std::uint64_t count = 1;
  for (std::int32_t u : upper) {
    // An upper bound of -1 is allowed and makes a dimension with no elements; anything lower is
    // refused.
    if (u < -1) raise(kSubscript);
    // The pair is element count, then lower bound: an upper bound of 4 becomes 5 elements starting
    // at 0. The 64-bit addition keeps the largest bound from overflowing.
    bounds.push_back({static_cast<std::uint32_t>(std::int64_t{u} + 1), 0});
    count *= static_cast<std::uint64_t>(std::int64_t{u} + 1);
    // Tested after each dimension, so an oversized product is refused before the next factor can
    // multiply it further.
    if (count * sizeof(Variant) > kMemoryCap) raise(kOutOfMemory);
  }
  if (count * sizeof(Variant) >= kLargeAllocation) {
    try {
      plat::fault_point("scrimo.heap");
    } catch (...) {
      raise(kOutOfMemory);
    }
  }
  plat::SAFEARRAY* sa = plat::SafeArrayCreate(plat::VT_VARIANT, static_cast<std::uint32_t>(bounds.size()), bounds.data());
  if (sa == nullptr) raise(kOutOfMemory);
  return Variant::from_array(sa);
}

Variant element_value(const Variant& target, Variant* args, int n) {
  return *element(array_of(target), args, n);
}

// Makes f the engine's current frame and puts the former one back when the scope ends, also when
// an exception leaves it. Code that is given no frame, such as plain and index_value, takes its
// caller from top.
struct TopGuard {
  VbsEngine& e;
  Frame* saved;
  TopGuard(VbsEngine& engine, Frame* f) : e(engine), saved(engine.top) { e.top = f; }
  ~TopGuard() { e.top = saved; }
};

}  // namespace

// --- values ---

std::u16string text_of(const Variant& v) {
  // Null is refused instead of being turned into some text. Both this test and the conversion look
  // through a reference, so by-reference arguments can be passed in directly.
  if (deref(v).vt() == plat::VT_NULL) raise(kInvalidNull);
  std::u16string out;
  const HRESULT hr = plat::VarText(deref(v), out);
  if (FAILED(hr)) raise_hr(hr);
  return out;
}

std::string cp1251_of(const Variant& v) { return plat::utf16_to_cp1251(text_of(v)); }

// Two limits apply before the text is stored: the maximum length gives the out-of-string-space
// error, and from 524288 UTF-16 units (1 MiB) on, the allocation check can give out-of-memory.
Variant text_value(std::u16string s) {
  if (s.size() > kMaxStringLength) raise(kOutOfString);
  if (s.size() * 2 >= kLargeAllocation) {
    try {
      plat::fault_point("scrimo.heap");
    } catch (...) {
      raise(kOutOfMemory);
    }
  }
  return Variant::from_text(s);
}

// Reduces a result to something that is not an IDispatch object. A reference is resolved first,
// then an object is replaced by its default member. For script classes this repeats, since that
// member may return another object; for other objects a second object is an error. Reading the
// member can run script code, so this is not a mere conversion.
Variant VbsEngine::plain(Variant v) {
  if (v.is_byref()) v = v.resolved();
  if (v.vt() != plat::VT_DISPATCH) return v;
  plat::IDispatch* d = v.dispatch();
  if (d == nullptr) raise(kObjectNotSet);
  if (Instance* inst = own_instance(d)) {
    if (inst->cls->default_member.empty()) raise(kNoMember);
    Variant r = instance_get(inst, inst->cls->default_member, nullptr, 0, false, top, true);
    return plain(std::move(r));
  }
  // The default member may be a property or a method, and the caller cannot tell which, so both
  // flags are sent.
  Variant r = invoke(d, plat::DISPID_VALUE, plat::DISPATCH_PROPERTYGET | plat::DISPATCH_METHOD, nullptr, 0);
  if (r.vt() == plat::VT_DISPATCH) raise(kNoMember);
  return r;
}

// eval gives the raw result, which may be an object; use value_of where an operator, bound or
// condition needs a plain value.
Variant VbsEngine::value_of(Expr& e, Frame& f) { return plain(eval(e, f)); }

bool VbsEngine::condition(Expr& e, Frame& f) {
  const Variant v = value_of(e, f);
  switch (v.vt()) {
    case plat::VT_BOOL: case plat::VT_I2: case plat::VT_I4: return v.integer() != 0;
    case plat::VT_UI1: return v.unsigned_integer() != 0;
    // Null counts as false without an error, so an If on a Null comparison falls through to its
    // Else part.
    case plat::VT_EMPTY: case plat::VT_NULL: return false;
    case plat::VT_BSTR: {
      // The words true and false are accepted in any letter case. Other text must convert to a
      // number: "2" is true, "0" is false, and "abc" is a type mismatch.
      const std::u16string t = plat::text_lower(std::u16string(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())));
      if (t == u"true") return true;
      if (t == u"false") return false;
      const auto d = v.to_double();
      if (!d) raise(kTypeMismatch);
      return d.value != 0;
    }
    default: {
      const auto d = v.to_double();
      if (!d) raise(kTypeMismatch);
      return d.value != 0;
    }
  }
}

// --- names ---

namespace {

// Finds the storage behind a name, so that callers can read or write it in place. Null means the
// name is no variable, for instance a constant or a procedure. With create set, an unknown dynamic
// name becomes a new global; without it the lookup changes nothing.
Variant* slot_of(VbsEngine& en, Expr& e, Frame& f, bool create) {
  Variant* v = nullptr;
  switch (e.ref) {
    case RK::local: v = &f.locals[e.slot]; break;
    case RK::outer: v = &f.outer->locals[e.slot]; break;
    case RK::global: v = &en.globals[static_cast<std::size_t>(e.slot)]; break;
    case RK::field:
      if (f.me == nullptr) raise(kInvalidCall);
      v = &f.me->fields[static_cast<std::size_t>(e.slot)];
      break;
    case RK::dynamic: {
      const auto it = en.names.find(e.key);
      if (it != en.names.end() && it->second.kind == VbsEngine::GK::var) {
        v = &en.globals[static_cast<std::size_t>(it->second.index)];
      } else if (create && it == en.names.end()) {
        // For a dynamic name, slot is not an index: the value 1 makes an unknown name an error
        // instead of a new variable.
        if (e.slot == 1) raise_named(kUndefined, e.name);
        v = &en.globals[static_cast<std::size_t>(en.new_global(e.name, false))];
      } else {
        return nullptr;
      }
      break;
    }
    default: return nullptr;
  }
  // The local of a by-reference parameter holds a reference. Following it here makes reads,
  // assignments and ReDim inside the callee act on the caller's variable.
  if (v->vt() == kRefVariant && v->byref() != nullptr) v = static_cast<Variant*>(v->byref());
  return v;
}

// Whether a slot holds a fixed array (ReDim refuses those).
bool fixed_slot(VbsEngine& en, Expr& e, Frame& f) {
  switch (e.ref) {
    case RK::local: return f.proc && static_cast<std::size_t>(e.slot) < f.proc->fixed.size() && f.proc->fixed[e.slot];
    case RK::outer: return f.outer->proc && f.outer->proc->fixed[e.slot];
    case RK::global: return en.global_fixed[static_cast<std::size_t>(e.slot)];
    case RK::field: return f.me && f.me->cls->fixed[static_cast<std::size_t>(e.slot)];
    default: return false;
  }
}

// Only a bare variable name can be passed by reference: x qualifies, while x(1), (x) and a.b are
// passed by value. A dynamic name is accepted here, and fill_args finds out whether it really has
// a slot.
bool by_reference(const Expr& a) {
  if (a.kind != EK::name || a.has_args) return false;
  switch (a.ref) {
    case RK::local: case RK::outer: case RK::global: case RK::field: case RK::dynamic: return true;
    default: return false;
  }
}

}  // namespace

// Arguments: plain variables as references (by_ref), the rest by value.
static void fill_args(VbsEngine& en, std::vector<ExprP>& list, Frame& f, Args& out, bool by_ref) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    Expr& a = *list[i];
    // An omitted argument still takes up its position, marked with the error code COM uses for
    // this. call_proc turns the mark into Empty for script procedures.
    if (a.kind == EK::missing) {
      out[i] = Variant::from_error(DISP_E_PARAMNOTFOUND);
    } else if (by_ref && by_reference(a)) {
      // create is set because a variable may be mentioned for the first time as an argument; it
      // has to exist for the callee to write into it.
      Variant* s = slot_of(en, a, f, true);
      // A dynamic name can prove to be a constant or a procedure, which has no slot; it is then
      // evaluated and passed by value.
      if (s != nullptr) out[i] = Variant::by_ref(s);
      else out[i] = en.eval(a, f);
    } else {
      out[i] = en.eval(a, f);
    }
  }
}

// Gives target(args) its meaning at run time: an element if the target is an array, a call of the
// default member if it is an object, and a type mismatch otherwise.
static Variant index_value(VbsEngine& en, const Variant& target, Variant* args, int n) {
  const Variant& t = deref(target);
  if (t.is_array()) return element_value(t, args, n);
  if (t.vt() == plat::VT_DISPATCH) {
    plat::IDispatch* d = t.dispatch();
    if (d == nullptr) raise(kObjectNotSet);
    if (Instance* inst = own_instance(d)) {
      if (inst->cls->default_member.empty()) raise(kNoMember);
      return en.instance_get(inst, inst->cls->default_member, args, n, false, en.top, true);
    }
    return en.invoke(d, plat::DISPID_VALUE, plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET, args, n);
  }
  raise(kTypeMismatch);
}

// Index arguments are evaluated by value, call arguments by reference, so only real calls can
// change the caller's variables. want is false when the statement drops the result; host calls
// then ask for a method alone and not for a property.
static Variant eval_name(VbsEngine& en, Expr& e, Frame& f, bool want) {
  switch (e.ref) {
    case RK::local: case RK::outer: case RK::global: case RK::field: {
      Variant* v = slot_of(en, e, f, false);
      if (!e.has_args) return *v;
      Args args(e.args.size());
      fill_args(en, e.args, f, args, false);
      return index_value(en, *v, args.data(), args.size());
    }
    case RK::constant: {
      if (!e.has_args) return e.value;
      Args args(e.args.size());
      fill_args(en, e.args, f, args, false);
      return index_value(en, e.value, args.data(), args.size());
    }
    case RK::proc: {
      Args args(e.args.size());
      fill_args(en, e.args, f, args, true);
      return en.call_proc(e.proc, nullptr, args.data(), args.size(), &f);
    }
    case RK::method: {
      Args args(e.args.size());
      fill_args(en, e.args, f, args, true);
      Instance* me = f.me ? f.me : (f.outer ? f.outer->me : nullptr);
      if (me == nullptr) raise(kInvalidCall);
      // A bare name is used from inside the class, so inside is true and private members can be
      // reached.
      return en.instance_get(me, e.key, args.data(), args.size(), true, &f, want);
    }
    case RK::builtin: {
      const Builtin& b = builtin_at(e.slot);
      const int n = static_cast<int>(e.args.size());
      // The count is checked before any argument is evaluated, so a call with the wrong count has
      // no side effects.
      if (n < b.min_args || n > b.max_args) raise_named(kArgCount, b.name);
      Args args(e.args.size());
      fill_args(en, e.args, f, args, true);
      return b.fn(en, f, args.data(), n);
    }
    case RK::host: {
      const VbsEngine::HostMember& m = en.host_members[static_cast<std::size_t>(e.slot)];
      Args args(e.args.size());
      fill_args(en, e.args, f, args, true);
      const std::uint16_t flags = want ? plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET : plat::DISPATCH_METHOD;
      return en.invoke(en.item_object(m.item), m.id, flags, args.data(), args.size());
    }
    case RK::dynamic: {
      // Dynamic names are looked up afresh at each evaluation, because what they stand for can
      // change while scripts run: slot_of may add globals in between.
      const auto it = en.names.find(e.key);
      if (it != en.names.end()) {
        switch (it->second.kind) {
          case VbsEngine::GK::var: {
            Variant& v = en.globals[static_cast<std::size_t>(it->second.index)];
            if (!e.has_args) return v;
            Args args(e.args.size());
            fill_args(en, e.args, f, args, false);
            return index_value(en, v, args.data(), args.size());
          }
          case VbsEngine::GK::constant: return it->second.value;
          case VbsEngine::GK::proc: {
            Args args(e.args.size());
            fill_args(en, e.args, f, args, true);
            return en.call_proc(it->second.proc, nullptr, args.data(), args.size(), &f);
          }
          case VbsEngine::GK::klass: raise_named(kTypeMismatch, e.name);
        }
      }
      // Reading an unknown name gives Empty and creates no global, unlike assigning to it or
      // passing it by reference. With slot 1 it is an error instead.
      if (e.slot == 1) raise_named(kUndefined, e.name);
      if (e.has_args) raise_named(kTypeMismatch, e.name);
      return Variant();
    }
    default: raise(kTypeMismatch);
  }
}

// A member with nothing to its left takes its object from the hidden local that exec_with fills; a
// negative slot means there is no such local. The object is returned as a Variant, not as a bare
// pointer, so the caller's copy can hold it during the call.
static Variant member_object(VbsEngine& en, Expr& e, Frame& f) {
  if (e.a) return en.eval(*e.a, f);
  if (e.slot < 0) raise(505);
  return f.locals[e.slot];
}

// The pointer is borrowed from v, so v has to stay alive while it is in use. An object known only
// through IUnknown has no members to look up by name, hence the separate error.
static plat::IDispatch* object_in(const Variant& v) {
  const Variant& d = deref(v);
  if (d.vt() != plat::VT_DISPATCH) {
    if (d.vt() == plat::VT_UNKNOWN && d.unknown() != nullptr) raise(kNoMember);
    raise(kObjectRequired);
  }
  if (d.dispatch() == nullptr) raise(kObjectNotSet);
  return d.dispatch();
}

// The object is evaluated before the arguments and held in obj, since evaluating an argument may
// run code that lets go of the variable it came from. The member name is looked up after both.
static Variant eval_member(VbsEngine& en, Expr& e, Frame& f, bool want) {
  const Variant obj = member_object(en, e, f);
  plat::IDispatch* d = object_in(obj);
  Args args(e.args.size());
  fill_args(en, e.args, f, args, true);
  // Private members are open only when the left side is written as Me. Another expression that
  // yields an instance of the same class sees public members alone.
  if (Instance* inst = own_instance(d))
    return en.instance_get(inst, e.key, args.data(), args.size(), e.a && e.a->kind == EK::me, &f, want);
  const plat::DISPID id = en.dispid_of(d, e.wname, e.name);
  const std::uint16_t flags = want ? plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET : plat::DISPATCH_METHOD;
  return en.invoke(d, id, flags, args.data(), args.size());
}

// Whether evaluating an expression runs no code that could change a variable.
static bool quiet(const Expr& e) {
  // Dynamic names are left out because they may turn out to be procedures, and names with
  // arguments because they may call something.
  return e.kind == EK::literal || (e.kind == EK::name && !e.has_args &&
                                   (e.ref == RK::local || e.ref == RK::outer || e.ref == RK::global ||
                                    e.ref == RK::field || e.ref == RK::constant));
}

// An operand's value, read in place when it is a plain variable holding no object.
static const Variant* operand(VbsEngine& en, Expr& e, Frame& f, Variant& tmp) {
  if (e.kind == EK::literal || (e.kind == EK::name && e.ref == RK::constant && !e.has_args)) return &e.value;
  if (quiet(e)) {
    const Variant* v = slot_of(en, e, f, false);
    // An object has to go through value_of, which asks for its default member. The pointer
    // returned here leads into the variable itself; the other results point into the expression or
    // into tmp, which must live as long as the result is used.
    if (v != nullptr && v->vt() != plat::VT_DISPATCH && !v->is_byref()) return v;
  }
  tmp = en.value_of(e, f);
  return &tmp;
}

static Variant binary(VbsEngine& en, Expr& e, Frame& f) {
  if (e.op == Op::is) {
    // Is compares objects, so the operands are evaluated without value_of, which would replace
    // them by their default members.
    const Variant a = en.eval(*e.a, f), b = en.eval(*e.b, f);
    return Variant::from_bool(identity(deref(a)) == identity(deref(b)));
  }
  // The left operand is read in place only when the right one cannot change it.
  Variant ta, tb;
  // Take x = 1 and a function that sets x to 5 and returns 2: in x + f() the left side is copied
  // as 1 before the call, so the sum is 3 and not 7.
  const Variant* pa = quiet(*e.b) ? operand(en, *e.a, f, ta) : &(ta = en.value_of(*e.a, f));
  const Variant& b = *operand(en, *e.b, f, tb);
  const Variant& a = *pa;
  // The shortcut for two integers computes in 64 bits, where sums and products of 32-bit values
  // cannot overflow, and leaves the result type to int_result. Two I2 values of 200 multiply to
  // 40000, which comes back as I4.
  if (small_int(a.vt()) && small_int(b.vt())) {
    const std::int64_t x = a.integer(), y = b.integer();
    const bool narrow = a.vt() == plat::VT_I2 && b.vt() == plat::VT_I2;
    switch (e.op) {
      case Op::add: return int_result(x + y, narrow);
      case Op::sub: return int_result(x - y, narrow);
      case Op::mul: return int_result(x * y, narrow);
      case Op::mod:
        if (y == 0) raise(kDivByZero);
        // The remainder takes the sign of the left operand: -7 Mod 3 is -1.
        return int_result(x % y, narrow);
      case Op::idiv:
        if (y == 0) raise(kDivByZero);
        if (x / y > std::numeric_limits<std::int32_t>::max()) raise(kOverflow);
        return int_result(x / y, narrow);
      case Op::eq: return Variant::from_bool(x == y);
      case Op::ne: return Variant::from_bool(x != y);
      case Op::lt: return Variant::from_bool(x < y);
      case Op::gt: return Variant::from_bool(x > y);
      case Op::le: return Variant::from_bool(x <= y);
      case Op::ge: return Variant::from_bool(x >= y);
      // Division, power, concatenation and the logical operators have no integer shortcut and go
      // on to the general functions below.
      default: break;
    }
  }
  Variant r;
  HRESULT hr = S_OK;
  switch (e.op) {
    case Op::add: hr = plat::VarAdd(&a, &b, &r); break;
    case Op::sub: hr = plat::VarSub(&a, &b, &r); break;
    case Op::mul: hr = plat::VarMul(&a, &b, &r); break;
    case Op::div: hr = plat::VarDiv(&a, &b, &r); break;
    case Op::idiv: hr = plat::VarIdiv(&a, &b, &r); break;
    case Op::mod: hr = plat::VarMod(&a, &b, &r); break;
    case Op::pow:
      hr = plat::VarPow(&a, &b, &r);
      if (hr == E_INVALIDARG) raise(kInvalidCall);
      break;
    case Op::cat: {
      // The lengths are added as size_t so the sum cannot wrap, and the limit is tested before the
      // joined text is allocated.
      if (a.vt() == plat::VT_BSTR && b.vt() == plat::VT_BSTR &&
          std::size_t{SysStringLen(a.bstr())} + SysStringLen(b.bstr()) > kMaxStringLength)
        raise(kOutOfString);
      hr = plat::VarCat(&a, &b, &r);
      break;
    }
    case Op::and_: hr = plat::VarAnd(&a, &b, &r); break;
    case Op::or_: hr = plat::VarOr(&a, &b, &r); break;
    case Op::xor_: hr = plat::VarXor(&a, &b, &r); break;
    case Op::eqv: hr = plat::VarEqv(&a, &b, &r); break;
    case Op::imp: hr = plat::VarImp(&a, &b, &r); break;
    default: {
      // The operators left at this point are the comparisons. The trees are searched for literals
      // only when literal_side is set, which spares other comparisons the walk.
      const bool la = e.literal_side && is_literal(*e.a), lb = e.literal_side && is_literal(*e.b);
      return compare_result(compare(a, la, b, lb), e.op);
    }
  }
  if (FAILED(hr)) raise_hr(hr);
  return r;
}

Variant VbsEngine::eval(Expr& e, Frame& f) {
  switch (e.kind) {
    case EK::literal: return e.value;
    case EK::name: return eval_name(*this, e, f, true);
    case EK::member: return eval_member(*this, e, f, true);
    case EK::index: {
      const Variant target = eval(*e.a, f);
      Args args(e.args.size());
      fill_args(*this, e.args, f, args, false);
      return index_value(*this, target, args.data(), args.size());
    }
    case EK::unary: {
      const Variant a = value_of(*e.a, f);
      Variant r;
      // Negating the I2 -32768 gives 32768, which no longer fits I2, so int_result returns an I4.
      if (e.op == Op::neg && small_int(a.vt())) return int_result(-a.integer(), a.vt() == plat::VT_I2);
      const HRESULT hr = e.op == Op::neg ? plat::VarNeg(&a, &r) : plat::VarNot(&a, &r);
      if (FAILED(hr)) raise_hr(hr);
      return r;
    }
    case EK::binary: return binary(*this, e, f);
    case EK::paren: return eval(*e.a, f);
    case EK::new_obj: {
      // A class not yet bound in the tree is looked up by name when the expression runs.
      ClassDef* cls = e.cls ? e.cls : find_class(e.key);
      if (cls == nullptr) raise_named(kClassNotDefined, e.name);
      return new_instance(cls, &f);
    }
    case EK::me: {
      Instance* me = f.me ? f.me : (f.outer ? f.outer->me : nullptr);
      if (me == nullptr) raise(kInvalidCall);
      return Variant::from_dispatch(me);
    }
    case EK::missing: return Variant::from_error(DISP_E_PARAMNOTFOUND);
  }
  return Variant();
}

// --- assignment ---

static void store(Variant* slot, Variant value, Variant* args, int n, bool set, VbsEngine& en) {
  // Without indices the whole slot is replaced, with or without Set. If x holds an object, x = 5
  // drops the object and does not assign to its default member.
  if (n == 0) {
    *slot = std::move(value);
    return;
  }
  if (slot->is_array()) {
    *element(slot->array(), args, n) = std::move(value);
    return;
  }
  if (slot->vt() == plat::VT_DISPATCH) {
    plat::IDispatch* d = slot->dispatch();
    if (d == nullptr) raise(kObjectNotSet);
    if (Instance* inst = own_instance(d)) {
      if (inst->cls->default_member.empty()) raise(kNoMember);
      en.instance_put(inst, inst->cls->default_member, args, n, std::move(value), set, false, en.top);
      return;
    }
    // A property put takes its index arguments first and the new value last; invoke and
    // instance_put both rely on this order.
    std::vector<Variant> all(args, args + n);
    all.push_back(std::move(value));
    en.invoke(d, plat::DISPID_VALUE, set ? plat::DISPATCH_PROPERTYPUTREF : plat::DISPATCH_PROPERTYPUT, all.data(),
              static_cast<int>(all.size()));
    return;
  }
  raise(kTypeMismatch);
}

static void assign(VbsEngine& en, Expr& t, Variant value, bool set, Frame& f) {
  switch (t.kind) {
    case EK::name: {
      Args args(t.args.size());
      // The arguments may run script code, so they are evaluated before slot_of fetches the
      // pointer, which is then used at once.
      if (t.has_args) fill_args(en, t.args, f, args, false);
      switch (t.ref) {
        case RK::local: case RK::outer: case RK::global: case RK::field: case RK::dynamic: {
          Variant* slot = slot_of(en, t, f, true);
          if (slot == nullptr) raise_named(kIllegalAssign, t.name);
          store(slot, std::move(value), args.data(), args.size(), set, en);
          return;
        }
        case RK::method: {
          Instance* me = f.me ? f.me : (f.outer ? f.outer->me : nullptr);
          if (me == nullptr) raise(kInvalidCall);
          en.instance_put(me, t.key, args.data(), args.size(), std::move(value), set, true, &f);
          return;
        }
        case RK::host: {
          const VbsEngine::HostMember& m = en.host_members[static_cast<std::size_t>(t.slot)];
          std::vector<Variant> all(args.data(), args.data() + args.size());
          all.push_back(std::move(value));
          // Set assigns the object itself and maps to PROPERTYPUTREF; plain assignment maps to
          // PROPERTYPUT.
          en.invoke(en.item_object(m.item), m.id, set ? plat::DISPATCH_PROPERTYPUTREF : plat::DISPATCH_PROPERTYPUT,
                    all.data(), static_cast<int>(all.size()));
          return;
        }
        default: raise_named(kIllegalAssign, t.name);
      }
    }
    case EK::member: {
      const Variant obj = member_object(en, t, f);
      plat::IDispatch* d = object_in(obj);
      Args args(t.args.size());
      fill_args(en, t.args, f, args, false);
      if (Instance* inst = own_instance(d)) {
        en.instance_put(inst, t.key, args.data(), args.size(), std::move(value), set, t.a && t.a->kind == EK::me, &f);
        return;
      }
      const plat::DISPID id = en.dispid_of(d, t.wname, t.name);
      std::vector<Variant> all(args.data(), args.data() + args.size());
      all.push_back(std::move(value));
      en.invoke(d, id, set ? plat::DISPATCH_PROPERTYPUTREF : plat::DISPATCH_PROPERTYPUT, all.data(),
                static_cast<int>(all.size()));
      return;
    }
    case EK::index: {
      Variant target = en.eval(*t.a, f);
      // The target is a temporary result, so a value stored in it directly would be lost. An
      // object can pass the assignment on to its default member; anything else is refused.
      if (target.vt() != plat::VT_DISPATCH) raise(kIllegalAssign);
      Args args(t.args.size());
      fill_args(en, t.args, f, args, false);
      store(&target, std::move(value), args.data(), args.size(), set, en);
      return;
    }
    default: raise(kIllegalAssign);
  }
}

// --- calls ---

Variant VbsEngine::call_proc(Proc* proc, Instance* me, Variant* args, int count, Frame* caller) {
  // Parameters take the first slots of locals; the remaining slots start Empty and are followed up
  // by the array declarations. The counts must match exactly, but omitted arguments are included,
  // because fill_args leaves a mark for each.
  if (count != static_cast<int>(proc->params.size())) raise_named(kArgCount, proc->name);
  // Two limits guard recursion: the native stack actually used and the number of nested script
  // calls. Both raise an ordinary script error, which the caller's On Error Resume Next can
  // handle.
  check_stack();
  const int depth = caller ? caller->depth + 1 : 1;
  if (depth > kMaxCallDepth) raise(kOutOfStack);
  std::vector<Variant> locals(static_cast<std::size_t>(proc->nlocals));
  for (int i = 0; i < count; ++i) {
    // A by-reference parameter keeps the reference itself, so writes reach the caller's variable.
    // Otherwise the referenced value is taken, and assignments stay inside the procedure.
    if (proc->params[static_cast<std::size_t>(i)].by_ref && args[i].vt() == kRefVariant) {
      locals[static_cast<std::size_t>(i)] = std::move(args[i]);
    } else if (args[i].vt() == plat::VT_ERROR && args[i].scode() == DISP_E_PARAMNOTFOUND) {
      locals[static_cast<std::size_t>(i)] = Variant();
    } else {
      locals[static_cast<std::size_t>(i)] = args[i].resolved();
    }
  }
  for (const ArrayInit& a : proc->arrays) {
    // The sign of slot tells two declarations apart. Zero or more is a local whose array gets its
    // bounds now; a negative one is a dynamic array without elements in local -1 - slot, so -3
    // stands for local 2.
    if (a.slot >= 0) locals[static_cast<std::size_t>(a.slot)] = make_array(a.upper);
    else locals[static_cast<std::size_t>(-1 - a.slot)] = Variant::from_array(nullptr);
  }
  // The body may drop the last script variable that refers to its own object; this reference keeps
  // the object alive until the call ends.
  plat::ComPtr<plat::IDispatch> hold = plat::ComPtr<plat::IDispatch>::share(me);
  Frame frame;
  frame.proc = proc;
  frame.locals = locals.data();
  frame.me = me;
  frame.caller = caller;
  frame.depth = depth;
  frame.line = proc->line;
  // locals is declared before the guard and so is destroyed after it. Code triggered by releasing
  // a local finds the caller's frame in top, not this finished one.
  TopGuard guard(*this, &frame);
  // The returned flow is ignored, because leaving the procedure is all that an Exit can still mean
  // here.
  exec_block(proc->body, frame);
  if (proc->result_slot < 0) return Variant();
  return std::move(locals[static_cast<std::size_t>(proc->result_slot)]);
}

Variant VbsEngine::call_value(const Variant& target, std::vector<Variant>& args, bool) {
  return index_value(*this, target, args.data(), static_cast<int>(args.size()));
}

Variant VbsEngine::new_instance(ClassDef* cls, Frame* caller) {
  auto* inst = new Instance(life_, cls);
  instances_.insert(inst);
  Variant v = Variant::from_dispatch(inst);
  // v holds its own reference from here on, so if an array or the initializer raises, unwinding
  // lets the object go.
  inst->Release();
  for (const ArrayInit& a : cls->arrays) {
    if (a.slot >= 0) inst->fields[static_cast<std::size_t>(a.slot)] = make_array(a.upper);
    else inst->fields[static_cast<std::size_t>(-1 - a.slot)] = Variant::from_array(nullptr);
  }
  // The initializer runs last, so that it finds the array fields already set up.
  if (cls->init) call_proc(cls->init, inst, nullptr, 0, caller);
  return v;
}

Variant VbsEngine::instance_get(Instance* obj, const std::string& key, Variant* args, int count, bool inside,
                                Frame* caller, bool) {
  ClassDef* c = obj->cls;
  const auto it = c->members.find(key);
  // A private member used from outside gives the same error as one that does not exist.
  if (it == c->members.end() || (!it->second.is_public && !inside)) raise(kNoMember);
  const ClassMember& m = it->second;
  switch (m.kind) {
    case ClassMember::field: {
      Variant& v = obj->fields[static_cast<std::size_t>(m.index)];
      if (count == 0) return v;
      // Arguments on a field are not a call: they index the array the field holds, or go to the
      // default member of its object.
      return index_value(*this, v, args, count);
    }
    case ClassMember::method:
      return call_proc(c->methods[static_cast<std::size_t>(m.index)], obj, args, count, caller);
    case ClassMember::property: {
      Proc* get = c->props[static_cast<std::size_t>(m.index)].get;
      // A property that can only be assigned is treated as missing when it is read.
      if (get == nullptr) raise(kNoMember);
      return call_proc(get, obj, args, count, caller);
    }
  }
  return Variant();
}

void VbsEngine::instance_put(Instance* obj, const std::string& key, Variant* args, int count, Variant value, bool set,
                             bool inside, Frame* caller) {
  ClassDef* c = obj->cls;
  const auto it = c->members.find(key);
  if (it == c->members.end() || (!it->second.is_public && !inside)) raise(kNoMember);
  const ClassMember& m = it->second;
  switch (m.kind) {
    case ClassMember::field:
      store(&obj->fields[static_cast<std::size_t>(m.index)], std::move(value), args, count, set, *this);
      return;
    case ClassMember::method: raise(kIllegalAssign);
    case ClassMember::property: {
      const Property& p = c->props[static_cast<std::size_t>(m.index)];
      // Set and plain assignment use separate procedures and do not stand in for each other. A
      // missing Set procedure is an illegal assignment, a missing Let procedure an unknown member.
      Proc* proc = set ? p.set : p.let;
      if (proc == nullptr) raise(set ? kIllegalAssign : kNoMember);
      std::vector<Variant> all(args, args + count);
      // The new value becomes the last parameter, so p(i) = v calls the property procedure with i
      // and v.
      all.push_back(std::move(value));
      call_proc(proc, obj, all.data(), static_cast<int>(all.size()), caller);
      return;
    }
  }
}

plat::DISPID VbsEngine::dispid_of(plat::IDispatch* object, const std::u16string& name, const std::string& text) {
  const OLECHAR* names[] = {name.c_str()};
  plat::DISPID id = plat::DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(plat::IID_NULL, names, 1, locale, &id))) raise_named(kNoMember, text);
  return id;
}

Variant VbsEngine::invoke(plat::IDispatch* object, plat::DISPID id, std::uint16_t flags, Variant* args, int count) {
  Args reversed(static_cast<std::size_t>(count));
  // COM expects arguments in reverse: 1, 2, 3 is sent as 3, 2, 1. For a put, the value that
  // callers append last lands at index 0, where the named argument belongs. The arguments are
  // moved out, so the caller's array must not be read afterwards.
  for (int i = 0; i < count; ++i) reversed[static_cast<std::size_t>(count - 1 - i)] = std::move(args[i]);
  plat::DISPID put = plat::DISPID_PROPERTYPUT;
  const bool putting = (flags & (plat::DISPATCH_PROPERTYPUT | plat::DISPATCH_PROPERTYPUTREF)) != 0;
  // A property put has to name its value with DISPID_PROPERTYPUT, which makes one named argument;
  // other calls have none. A put also passes no place for a result.
  plat::DISPPARAMS params{reversed.data(), putting ? &put : nullptr, static_cast<std::uint32_t>(count), putting ? 1u : 0u};
  plat::EXCEPINFO excep{};
  Variant result;
  std::uint32_t arg_err = 0;
  const HRESULT hr = object->Invoke(id, plat::IID_NULL, locale, flags, &params, putting ? nullptr : &result, &excep, &arg_err);
  if (SUCCEEDED(hr)) {
    if (result.is_byref()) result = result.resolved();
    if (result.vt() == plat::VT_I8 || result.vt() == plat::VT_UI8) raise(kUnsupportedType);
    return result;
  }
  // An error left in raised is already a complete VbsError, so it is rethrown in place of one
  // built from the HRESULT. It is reset first, or the next failing call would report it again.
  if (raised) {
    VbsError e = std::move(*raised);
    raised.reset();
    plat::excepinfo_clear(&excep);
    throw e;
  }
  if (hr == E_ABORT) throw VbsAbort{};
  if (plat::user_break_pending()) {  // the callee's script was interrupted: so is this one
    plat::excepinfo_clear(&excep);
    throw VbsInterrupt{top ? top->line : -1};
  }
  if (hr == DISP_E_EXCEPTION) {
    VbsError e;
    // EXCEPINFO carries its error in either scode or wCode; wCode is used when scode is zero. A
    // missing description or source is filled in from the error number and the engine's own name
    // for itself.
    const HRESULT scode = excep.scode != 0 ? excep.scode : error_scode(excep.wCode);
    e.number = error_number(scode);
    e.description = excep.bstrDescription ? plat::utf16_to_cp1251(excep.bstrDescription) : error_text(e.number);
    e.source = excep.bstrSource ? plat::utf16_to_cp1251(excep.bstrSource) : std::string(kRuntimeSource);
    // The strings in excep belong to the caller of Invoke, so they are freed once their text has
    // been copied.
    plat::excepinfo_clear(&excep);
    throw e;
  }
  plat::excepinfo_clear(&excep);
  throw dispatch_error(hr);
}

// --- statements ---

namespace {

// A loop test; with On Error Resume Next a failing test takes `on_error`.
bool guarded_condition(VbsEngine& en, Expr& e, Frame& f, bool on_error) {
  if (!f.resume_next) return en.condition(e, f);
  try {
    return en.condition(e, f);
  } catch (VbsError& err) {
    // A line that is already set comes from a statement deeper down and is kept.
    if (err.line < 0) err.line = f.line;
    en.set_err(err);
    return on_error;
  }
}

// Prepares the start, end and step of a For loop. Booleans and Empty become I2, which keeps such
// loops on the integer shortcut; text has to convert to a double.
Variant numeric(VbsEngine& en, Expr& e, Frame& f) {
  Variant v = en.value_of(e, f);
  if (is_number(v.vt()) && v.vt() != plat::VT_BOOL) return v;
  if (v.vt() == plat::VT_BOOL || v.vt() == plat::VT_EMPTY) return Variant::from_i2(static_cast<std::int16_t>(v.integer()));
  const auto d = v.to_double();
  if (!d) raise(kTypeMismatch);
  return Variant::from_r8(d.value);
}

}  // namespace

// Declared ahead because exec_block and exec call each other: compound statements run their bodies
// as blocks.
static Flow exec(VbsEngine& en, Stmt& s, Frame& f);

// Runs the statements in order and stops at the first flow other than next, so an Exit travels up
// through nested blocks to the loop or procedure it ends. With resume_next set, an error is
// recorded and the next statement of this same block runs.
Flow VbsEngine::exec_block(StmtList& list, Frame& f) {
  for (auto& sp : list) {
    Stmt& s = *sp;
    f.line = s.line;
    if (hooked()) hook(s, f);
    try {
      const Flow flow = exec(*this, s, f);
      if (flow != Flow::next) return flow;
    } catch (VbsError& e) {
      if (e.line < 0) e.line = s.line;
      // resume_next belongs to the frame. An error in a procedure without it ends that procedure,
      // and the calling statement's block then decides by its own frame's setting.
      if (!f.resume_next) {
        error_hook(e, f);
        throw;
      }
      set_err(e);
    } catch (const std::bad_alloc&) {
      VbsError e;
      e.number = kOutOfMemory;
      e.description = error_text(kOutOfMemory);
      e.source = kRuntimeSource;
      e.line = s.line;
      if (!f.resume_next) {
        error_hook(e, f);
        throw e;
      }
      set_err(e);
    }
  }
  return Flow::next;
}

namespace {

Flow exec_call(VbsEngine& en, Stmt& s, Frame& f) {
  Expr& t = *s.target;
  // want is false for names and members because a call statement has no use for the result.
  if (t.kind == EK::name) eval_name(en, t, f, false);
  else if (t.kind == EK::member) eval_member(en, t, f, false);
  else en.eval(t, f);
  return Flow::next;
}

Flow exec_set(VbsEngine& en, Stmt& s, Frame& f) {
  Variant v = en.eval(*s.value, f);
  if (v.is_byref()) v = v.resolved();
  // Only the type is tested, so a null object passes and Set can clear a variable.
  if (!is_object(v)) raise(kObjectRequired);
  assign(en, *s.target, std::move(v), true, f);
  return Flow::next;
}

// ReDim of each array named, Preserve (flag) keeping the elements that still fit.
Flow exec_redim(VbsEngine& en, Stmt& s, Frame& f) {
  for (DimItem& d : s.dims) {
    if (fixed_slot(en, *d.target, f)) raise(kFixedArray);
    Variant* slot = slot_of(en, *d.target, f, true);
    if (slot == nullptr) raise(kTypeMismatch);
    std::vector<std::int32_t> upper;
    for (ExprP& b : d.bounds) upper.push_back(whole(en.value_of(*b, f)));
    // The new array is complete before the old one is touched, so a bad bound or lack of memory
    // leaves the variable as it was.
    Variant fresh = make_array(upper);
    plat::SAFEARRAY* old = slot->is_array() ? slot->array() : nullptr;
    if (s.flag && old != nullptr) {
      const std::size_t dims = upper.size();
      if (old->cDims != dims) raise(kSubscript);
      // Preserve lets only the last dimension change. As the first index varies fastest, kept
      // elements then stay at the same position: going from (2, 3) to (2, 5), element (1, 2) is at
      // 7 in both, and the 12 old cells fill the first 12 of 18.
      for (std::size_t k = 0; k + 1 < dims; ++k)
        if (old->rgsabound[k].cElements != fresh.array()->rgsabound[k].cElements) raise(kSubscript);
      const std::uint64_t keep = std::min(plat::safearray_element_count(old), plat::safearray_element_count(fresh.array()));
      auto* from = static_cast<Variant*>(old->pvData);
      auto* to = static_cast<Variant*>(fresh.array()->pvData);
      for (std::uint64_t k = 0; k < keep; ++k) to[k] = std::move(from[k]);
    }
    *slot = std::move(fresh);
  }
  return Flow::next;
}

Flow exec_erase(VbsEngine& en, Stmt& s, Frame& f) {
  for (DimItem& d : s.dims) {
    Variant* slot = slot_of(en, *d.target, f, false);
    if (slot == nullptr || !slot->is_array()) raise(kTypeMismatch);
    // A fixed array keeps its shape and has its elements emptied; a dynamic one loses the array
    // and is left without elements.
    if (fixed_slot(en, *d.target, f) && slot->array() != nullptr) {
      // Every element is emptied before any is let go: a terminator may
      // replace the array itself.
      const auto n = plat::safearray_element_count(slot->array());
      auto* cells = static_cast<Variant*>(slot->array()->pvData);
      std::vector<Variant> gone;
      // With the space reserved up front, the moves below cannot stop halfway on a failed
      // allocation.
      gone.reserve(n);
      for (std::uint64_t k = 0; k < n; ++k) gone.push_back(std::move(cells[k]));
    } else {
      *slot = Variant::from_array(nullptr);
    }
  }
  return Flow::next;
}

Flow exec_if(VbsEngine& en, Stmt& s, Frame& f) {
  // With On Error Resume Next a failing condition enters the Then part.
  if (guarded_condition(en, *s.value, f, true)) return en.exec_block(s.body, f);
  for (auto& [cond, body] : s.branches)
    if (guarded_condition(en, *cond, f, true)) return en.exec_block(body, f);
  if (s.has_else) return en.exec_block(s.other, f);
  return Flow::next;
}

// Whether one Case item (Is op x, x To y, or x) takes the selector `v`.
bool case_matches(VbsEngine& en, CaseItem& item, const Variant& v, bool v_literal, Frame& f) {
  const Variant lo = en.value_of(*item.value, f);
  const bool lo_literal = is_literal(*item.value);
  if (item.is) return compare_result(compare(v, v_literal, lo, lo_literal), item.op).integer() != 0;
  if (item.upper) {
    const Variant hi = en.value_of(*item.upper, f);
    // Both ends belong to the range: 1 To 5 takes 1 and 5.
    bool match = compare(v, v_literal, lo, lo_literal) != plat::VARCMP_LT &&
                 compare(v, v_literal, hi, is_literal(*item.upper)) != plat::VARCMP_GT;
    // A comparison with Null is neither less nor greater and would pass the lower test above, so
    // it is ruled out here.
    if (compare(v, v_literal, lo, lo_literal) == plat::VARCMP_NULL) match = false;
    return match;
  }
  return compare(v, v_literal, lo, lo_literal) == plat::VARCMP_EQ;
}

Flow exec_select(VbsEngine& en, Stmt& s, Frame& f) {
  // The selector is evaluated once, before the cases; the items are evaluated in order until one
  // matches.
  const Variant v = en.value_of(*s.value, f);
  const bool v_literal = is_literal(*s.value);
  for (auto& [items, body] : s.cases) {
    // A case without items is the Else case and matches at once.
    bool match = items.empty();
    for (CaseItem& item : items) {
      match = case_matches(en, item, v, v_literal, f);
      if (match) break;
    }
    if (match) return en.exec_block(body, f);
  }
  return Flow::next;
}

// Whether the For variable has passed the end in the step's direction.
bool for_done(const Variant& var, const Variant& end, const Variant& step) {
  // The end value itself is still run: from 1 to 5 by 2 the body sees 1, 3 and 5, and 7 ends the
  // loop. A step of zero counts as upward.
  if (small_int(var.vt()) && small_int(end.vt()) && small_int(step.vt()))
    return step.integer() >= 0 ? var.integer() > end.integer() : var.integer() < end.integer();
  const HRESULT c = plat::VarCmp(&var, &end, 0, 0);
  if (c < 0 || c == plat::VARCMP_NULL) raise(kTypeMismatch);
  const auto sd = step.to_double();
  return (sd.value >= 0) ? c == plat::VARCMP_GT : c == plat::VARCMP_LT;
}

void for_advance(VbsEngine& en, Variant* var, const Variant& step) {
  // The counter may widen on the way: an I2 at 32767 plus a step of 1 becomes the I4 32768 instead
  // of overflowing.
  if (small_int(var->vt()) && small_int(step.vt())) {
    *var = int_result(var->integer() + step.integer(), var->vt() == plat::VT_I2 && step.vt() == plat::VT_I2);
    return;
  }
  Variant next;
  // The body can assign something else to the loop variable, even an object, so its plain value is
  // fetched before adding.
  const Variant cur = en.plain(*var);
  const HRESULT hr = plat::VarAdd(&cur, &step, &next);
  if (FAILED(hr)) raise_hr(hr);
  *var = std::move(next);
}

// The end and step live in the two hidden locals from s.slot on.
Flow exec_for(VbsEngine& en, Stmt& s, Frame& f) {
  // Start, end and step are evaluated once and before the loop variable is assigned. For i = 1 To
  // i therefore uses the old i as its end, and changes made in the body do not move the end.
  const Variant start = numeric(en, *s.value, f);
  f.locals[s.slot] = numeric(en, *s.to, f);
  f.locals[s.slot + 1] = s.step ? numeric(en, *s.step, f) : Variant::from_i2(1);
  assign(en, *s.target, start, false, f);
  for (;;) {
    // The slot is looked up again on each pass because the body has run script code since the last
    // one.
    Variant* var = slot_of(en, *s.target, f, true);
    if (var == nullptr) raise(kInvalidForVar);
    if (for_done(*var, f.locals[s.slot], f.locals[s.slot + 1])) return Flow::next;
    en.tick();
    const Flow flow = en.exec_block(s.body, f);
    // Exit For ends here. Other flows, such as leaving the procedure, are handed on to the
    // enclosing block.
    if (flow == Flow::exit_for) return Flow::next;
    if (flow != Flow::next) return flow;
    // The variable moves on before the end test, so a finished loop from 1 to 3 leaves it at 4,
    // while Exit For leaves it as it was.
    for_advance(en, slot_of(en, *s.target, f, true), f.locals[s.slot + 1]);
  }
}

// One pass of a For Each body; a flow when the loop ends there.
std::optional<Flow> for_each_item(VbsEngine& en, Stmt& s, Frame& f, Variant item) {
  // Read before the item is moved away; objects are assigned as with Set, other items as plain
  // values.
  const bool object = is_object(item);
  en.tick();
  assign(en, *s.target, std::move(item), object, f);
  const Flow flow = en.exec_block(s.body, f);
  if (flow == Flow::exit_for) return Flow::next;
  if (flow != Flow::next) return flow;
  return std::nullopt;
}

Flow for_each_in_array(VbsEngine& en, Stmt& s, Frame& f, plat::SAFEARRAY* sa) {
  // The count is taken once, and the elements are visited in storage order, with the first index
  // varying fastest.
  const std::uint64_t n = plat::safearray_element_count(sa);
  for (std::uint64_t k = 0; k < n; ++k) {
    if (auto flow = for_each_item(en, s, f, static_cast<Variant*>(sa->pvData)[k])) return *flow;
  }
  return Flow::next;
}

Flow for_each_in_collection(VbsEngine& en, Stmt& s, Frame& f, const Variant& source) {
  // Instances of script classes are turned away along with non-objects; other objects have to
  // supply an enumerator.
  if (source.vt() != plat::VT_DISPATCH || source.dispatch() == nullptr || own_instance(source.dispatch()))
    raise(kNotCollection);
  Variant got;
  try {
    got = en.invoke(source.dispatch(), plat::DISPID_NEWENUM, plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET,
                    nullptr, 0);
  } catch (VbsError&) {
    // Whatever error the object gave for its enumerator is replaced by the one saying it is not a
    // collection.
    raise(kNotCollection);
  }
  plat::ComPtr<plat::IEnumVARIANT> it;
  if (got.unknown() == nullptr || FAILED(got.unknown()->QueryInterface(plat::IID_IEnumVARIANT, it.put_void())))
    raise(kNotCollection);
  f.locals[s.slot] = got;  // the enumerator lives as long as the loop
  for (;;) {
    Variant item;
    std::uint32_t fetched = 0;
    if (it->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
    if (auto flow = for_each_item(en, s, f, std::move(item))) {
      f.locals[s.slot] = Variant();
      return *flow;
    }
  }
  f.locals[s.slot] = Variant();
  return Flow::next;
}

Flow exec_for_each(VbsEngine& en, Stmt& s, Frame& f) {
  // source stays in this function for the whole loop, so what the loop walks through does not
  // depend on a temporary result.
  Variant source = en.eval(*s.value, f);
  if (source.is_byref()) source = source.resolved();
  if (source.is_array()) return for_each_in_array(en, s, f, source.array());
  return for_each_in_collection(en, s, f, source);
}

// Do loops: the test before the body, after it (flag), or none.
Flow exec_do(VbsEngine& en, Stmt& s, Frame& f) {
  for (;;) {
    en.tick();
    if (s.value && !s.flag) {
      // A failing test before the body enters the body in both forms: While gets true and Until
      // gets false.
      const bool c = guarded_condition(en, *s.value, f, !s.until);
      if (s.until ? c : !c) return Flow::next;
    }
    const Flow flow = en.exec_block(s.body, f);
    if (flow == Flow::exit_do) return Flow::next;
    if (flow != Flow::next) return flow;
    if (s.value && s.flag) {
      // After the body it is the reverse: a failing test ends the loop, since While gets false and
      // Until gets true.
      const bool c = guarded_condition(en, *s.value, f, s.until);
      if (s.until ? c : !c) return Flow::next;
    }
  }
}

Flow exec_while(VbsEngine& en, Stmt& s, Frame& f) {
  for (;;) {
    en.tick();
    if (!guarded_condition(en, *s.value, f, true)) return Flow::next;
    const Flow flow = en.exec_block(s.body, f);
    // This loop takes no Exit of its own; exit_do or exit_for from its body goes to an enclosing
    // loop.
    if (flow != Flow::next) return flow;
  }
}

Flow exec_with(VbsEngine& en, Stmt& s, Frame& f) {
  // The object is evaluated once and kept in a hidden local, from which member_object serves the
  // members written with a leading dot.
  f.locals[s.slot] = en.eval(*s.value, f);
  const Flow flow = en.exec_block(s.body, f);
  f.locals[s.slot] = Variant();
  return flow;
}

Flow exec_randomize(VbsEngine& en, Stmt& s, Frame& f) {
  double seed;
  if (s.value) {
    const auto d = en.value_of(*s.value, f).to_double();
    if (!d) raise(kTypeMismatch);
    seed = d.value;
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Without a value the seed is the time of day in seconds with milliseconds, taken from the
    // clock modulo one day: 1500 ms into the day gives 1.5.
    seed = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000) / 1000.0;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  // Folds the 64 bits of the double into 32, so that both its halves influence the seed.
  const std::uint32_t mix = static_cast<std::uint32_t>(bits >> 32) ^ static_cast<std::uint32_t>(bits);
  // Replaces the middle 16 bits and keeps the top and bottom bytes, so the result also depends on
  // the former seed. With mix 0x1234 and a seed of 0xAA0000BB the new seed is 0xAA1234BB.
  en.rnd_seed = (en.rnd_seed & 0xFF0000FFu) | (((mix >> 8) ^ (mix << 8)) & 0x00FFFF00u);
  return Flow::next;
}

}  // namespace

static Flow exec(VbsEngine& en, Stmt& s, Frame& f) {
  switch (s.kind) {
    case SK::call: return exec_call(en, s, f);
    // The right side goes through value_of, so an object yields its default member here; exec_set
    // keeps the object itself.
    case SK::assign: assign(en, *s.target, en.value_of(*s.value, f), false, f); return Flow::next;
    case SK::set: return exec_set(en, s, f);
    case SK::redim: return exec_redim(en, s, f);
    case SK::erase: return exec_erase(en, s, f);
    case SK::if_: return exec_if(en, s, f);
    case SK::select: return exec_select(en, s, f);
    case SK::for_: return exec_for(en, s, f);
    case SK::for_each: return exec_for_each(en, s, f);
    case SK::do_: return exec_do(en, s, f);
    case SK::while_: return exec_while(en, s, f);
    case SK::exit_:
      return s.exit == ExitKind::do_ ? Flow::exit_do : s.exit == ExitKind::for_ ? Flow::exit_for : Flow::exit_proc;
    case SK::with: return exec_with(en, s, f);
    case SK::on_error:
      // The setting is stored in the frame, so it ends with the procedure and does not pass to
      // procedures called from it. Switching it either way also clears the recorded error.
      f.resume_next = s.flag;
      en.clear_err();
      return Flow::next;
    case SK::randomize: return exec_randomize(en, s, f);
    case SK::stop: en.stop_here(f); return Flow::next;
    case SK::nop: return Flow::next;
  }
  return Flow::next;
}

void VbsEngine::run_code(Unit& unit, Frame* caller, Frame* outer) {
  // The unit's arrays are set up in the globals before its first statement runs, with the same
  // sign rule for slot as in call_proc.
  for (const ArrayInit& a : unit.global_arrays) {
    if (a.slot >= 0) globals[static_cast<std::size_t>(a.slot)] = make_array(a.upper);
    else globals[static_cast<std::size_t>(-1 - a.slot)] = Variant::from_array(nullptr);
  }
  std::vector<Variant> hidden(static_cast<std::size_t>(unit.code.nlocals));
  Frame frame;
  frame.proc = &unit.code;
  frame.locals = hidden.data();
  frame.caller = caller;
  // outer lets the code reach the locals of the frame it runs within, and its Me. The depth is the
  // caller's own, not one more, so running a unit does not count as a nested call.
  frame.outer = outer;
  frame.me = outer ? outer->me : nullptr;
  frame.depth = caller ? caller->depth : 0;
  TopGuard guard(*this, &frame);
  exec_block(unit.code.body, frame);
}

void VbsEngine::check_stack() {
  if (stack_base_ == nullptr) return;
  const char here = 0;
  const char* p = &here;
  // The distance between a local here and the recorded base estimates the stack in use. Both
  // directions are handled, so it does not matter which way the stack grows; without a base the
  // check is off.
  const std::size_t used = p < stack_base_ ? static_cast<std::size_t>(stack_base_ - p) : static_cast<std::size_t>(p - stack_base_);
  if (used > stack_limit_) raise(kOutOfStack);
}

}  // namespace scripteng::vbs
