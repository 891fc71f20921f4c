// What JScript offers besides the language and Duktape lacks: ActiveXObject,
// GetObject, Enumerator over a collection, VBArray over an automation array,
// the ScriptEngine functions and Date's getVarDate.
#include <vector>

#include "engines/jscript.h"
#include "platform/com/classes.h"
#include "platform/com/safearray.h"

namespace scripteng::js {
namespace {

// Puts functions and classes on the global object that pass script calls on to automation objects
// and arrays and push the answers back as script values. Enumerator and VBArray keep their state
// in hidden properties of the script object: a handle into the engine's table and, for Enumerator,
// also the item already fetched and an end mark, so that item and atEnd need no call to the
// collection. KEY_ARRAY must be spelled as in jscript_values.cpp, because array_of reads the
// handle that push_variant stored under it there.
#define KEY_ARRAY DUK_HIDDEN_SYMBOL("arr")
#define KEY_ENUM DUK_HIDDEN_SYMBOL("enum")
#define KEY_ITEM DUK_HIDDEN_SYMBOL("item")
#define KEY_END DUK_HIDDEN_SYMBOL("end")

constexpr int kEngineMajor = 5;
constexpr int kEngineMinor = 8;
constexpr int kEngineBuild = 1;

// Being noreturn, it lets callers use the value they have just checked without a return after the
// call.
[[noreturn]] void fail(duk_context* ctx, std::uint16_t number) {
  throw_script_error(ctx, {number, jscript_error_text(number)});
}

// Works with and without new: a constructor that returns an object replaces the fresh this with
// it. The second argument is accepted and ignored.
duk_ret_t active_x_object(duk_context* ctx) {
  const plat::ComPtr<plat::IDispatch> object = create_script_object(to_cp1251(duk_safe_to_string(ctx, 0)));
  if (!object) fail(ctx, kErrCantCreateObject);
  push_dispatch(ctx, object.get());
  return 1;
}

duk_ret_t get_object(duk_context* ctx) { fail(ctx, kErrCantCreateObject); }

duk_ret_t script_engine(duk_context* ctx) {
  duk_push_string(ctx, "JScript");
  return 1;
}
duk_ret_t script_engine_major(duk_context* ctx) {
  duk_push_int(ctx, kEngineMajor);
  return 1;
}
duk_ret_t script_engine_minor(duk_context* ctx) {
  duk_push_int(ctx, kEngineMinor);
  return 1;
}
duk_ret_t script_engine_build(duk_context* ctx) {
  duk_push_int(ctx, kEngineBuild);
  return 1;
}

// --- Enumerator: an IEnumVARIANT behind atEnd, item, moveFirst, moveNext ---

plat::IEnumVARIANT* enum_of_this(duk_context* ctx) {
  duk_push_this(ctx);
  duk_get_prop_literal(ctx, -1, KEY_ENUM);
  // An object without a numeric handle, such as a foreign this, gives null, which fetch_next
  // treats as the end. The cast below relies on enumerator() storing nothing but an IEnumVARIANT
  // under this key.
  plat::IUnknown* held = duk_is_number(ctx, -1) ? JScriptEngine::of(ctx).held(duk_get_uint(ctx, -1)) : nullptr;
  duk_pop(ctx);
  return static_cast<plat::IEnumVARIANT*>(held);  // [ this ] stays
}

// Fetches the next item into the enumerator at the top; marks the end.
void fetch_next(duk_context* ctx, plat::IEnumVARIANT* e) {
  plat::Variant item;
  std::uint32_t fetched = 0;
  // Next answers S_FALSE when it runs out, so success alone is not enough: S_OK and one fetched
  // item are both needed. A null enumerator or a failed call also counts as the end, with
  // undefined as the item.
  const bool got = e != nullptr && e->Next(1, &item, &fetched) == S_OK && fetched == 1;
  if (got) push_variant(ctx, item);
  else duk_push_undefined(ctx);
  duk_put_prop_literal(ctx, -2, KEY_ITEM);
  duk_push_boolean(ctx, !got);
  duk_put_prop_literal(ctx, -2, KEY_END);
}

duk_ret_t enumerator(duk_context* ctx) {
  if (!duk_is_constructor_call(ctx)) fail(ctx, kErrObjectExpected);
  plat::Variant collection = variant_from(ctx, 0);
  plat::ComPtr<plat::IEnumVARIANT> e;
  if (collection.dispatch() != nullptr) {
    plat::Variant result;
    plat::DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Asked for as method and as property at once, since collections expose their enumerator
    // either way.
    if (SUCCEEDED(collection.dispatch()->Invoke(plat::DISPID_NEWENUM, plat::IID_NULL, 9,
                                                plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET, &none, &result,
                                                nullptr, nullptr)) &&
        result.unknown() != nullptr)
      result.unknown()->QueryInterface(plat::IID_IEnumVARIANT, e.put_void());
  }
  // Every way to fail ends here with e still null: an argument that is no object, a failed Invoke,
  // a result without an object, or one that is no IEnumVARIANT.
  if (!e) fail(ctx, kErrObjectExpected);
  duk_push_this(ctx);
  duk_push_uint(ctx, JScriptEngine::of(ctx).hold(e.get()));
  duk_put_prop_literal(ctx, -2, KEY_ENUM);
  // An IEnumVARIANT starts before its first item, the script's Enumerator on it. With two items,
  // this fetch stores the first, one moveNext the second, and the next moveNext stores undefined
  // and sets the end mark.
  fetch_next(ctx, e.get());
  return 0;
}

duk_ret_t enumerator_at_end(duk_context* ctx) {
  // Called only for the this it leaves on the stack.
  enum_of_this(ctx);
  duk_get_prop_literal(ctx, -1, KEY_END);
  duk_push_boolean(ctx, duk_to_boolean(ctx, -1));
  return 1;
}

duk_ret_t enumerator_item(duk_context* ctx) {
  enum_of_this(ctx);
  duk_get_prop_literal(ctx, -1, KEY_ITEM);
  return 1;
}

duk_ret_t enumerator_move_next(duk_context* ctx) {
  fetch_next(ctx, enum_of_this(ctx));
  return 0;
}

duk_ret_t enumerator_move_first(duk_context* ctx) {
  plat::IEnumVARIANT* e = enum_of_this(ctx);
  if (e) e->Reset();
  // Reset goes back to before the first item, so one must be fetched again for item and atEnd to
  // match.
  fetch_next(ctx, e);
  return 0;
}

// --- VBArray: an automation array as the script sees it ---

plat::Variant array_of(duk_context* ctx, duk_idx_t idx) {
  duk_get_prop_literal(ctx, idx, KEY_ARRAY);
  const bool has = duk_is_number(ctx, -1);
  duk_pop(ctx);
  if (!has) fail(ctx, kErrObjectExpected);
  plat::Variant v = variant_from(ctx, idx);
  // The key alone does not prove an array: the value behind the handle is checked too, so callers
  // get a Variant whose array() is not null.
  if (v.array() == nullptr) fail(ctx, kErrObjectExpected);
  return v;
}

plat::Variant array_of_this(duk_context* ctx) {
  duk_push_this(ctx);
  plat::Variant v = array_of(ctx, -1);
  duk_pop(ctx);
  return v;
}

duk_ret_t vbarray(duk_context* ctx) {
  if (!duk_is_constructor_call(ctx)) fail(ctx, kErrObjectExpected);
  // Only the check matters here, v is not read again. A VBArray is accepted as well, as it carries
  // the same key.
  plat::Variant v = array_of(ctx, 0);
  duk_push_this(ctx);
  duk_get_prop_literal(ctx, 0, KEY_ARRAY);
  // The handle is shared with the value it came from: take one of our own.
  JScriptEngine& engine = JScriptEngine::of(ctx);
  duk_push_uint(ctx, engine.hold(engine.held(duk_get_uint(ctx, -1))));
  // The stack is [ value, this, old handle, new handle ], so -3 is this.
  duk_put_prop_literal(ctx, -3, KEY_ARRAY);
  duk_pop(ctx);
  return 0;
}

duk_ret_t vbarray_dimensions(duk_context* ctx) {
  // The temporary Variant lives to the end of the full expression, which keeps the array pointer
  // valid during the call.
  duk_push_uint(ctx, plat::SafeArrayGetDim(array_of_this(ctx).array()));
  return 1;
}

duk_ret_t vbarray_bound(duk_context* ctx, bool upper) {
  const plat::Variant v = array_of_this(ctx);
  // Dimensions count from 1, and an omitted argument means the first. Dimension 0 or one past the
  // last fails in the call below and becomes error 9.
  const std::uint32_t dim = duk_is_undefined(ctx, 0) ? 1 : duk_to_uint32(ctx, 0);
  std::int32_t bound = 0;
  const HRESULT hr = upper ? plat::SafeArrayGetUBound(v.array(), dim, &bound)
                           : plat::SafeArrayGetLBound(v.array(), dim, &bound);
  if (FAILED(hr)) throw_script_error(ctx, {9, "Subscript out of range"});
  duk_push_int(ctx, bound);
  return 1;
}
duk_ret_t vbarray_lbound(duk_context* ctx) { return vbarray_bound(ctx, false); }
duk_ret_t vbarray_ubound(duk_context* ctx) { return vbarray_bound(ctx, true); }

duk_ret_t vbarray_get_item(duk_context* ctx) {
  const plat::Variant v = array_of_this(ctx);
  std::vector<std::int32_t> indices;
  for (duk_idx_t i = 0, n = duk_get_top(ctx); i < n; ++i) indices.push_back(duk_to_int32(ctx, i));
  plat::Variant item;
  // The count is compared first because SafeArrayGetElement reads one index per dimension and
  // would run past the end of a shorter vector.
  if (indices.size() != plat::SafeArrayGetDim(v.array()) ||
      FAILED(plat::SafeArrayGetElement(v.array(), indices.data(), &item)))
    throw_script_error(ctx, {9, "Subscript out of range"});
  push_variant(ctx, item);
  return 1;
}

// All elements, the first dimension varying fastest.
duk_ret_t vbarray_to_array(duk_context* ctx) {
  const plat::Variant v = array_of_this(ctx);
  // The result is flat whatever the number of dimensions: a 2 by 3 array gives six elements, in
  // the order (0,0), (1,0), (0,1), (1,1), (0,2), (1,2) when its lower bounds are 0.
  const std::uint64_t n = plat::safearray_element_count(v.array());
  duk_push_array(ctx);
  const auto* elements = static_cast<const plat::Variant*>(v.array()->pvData);
  for (std::uint64_t i = 0; i < n; ++i) {
    push_variant(ctx, elements[i]);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  return 1;
}

// A Date is what automation calls a date already; getVarDate hands out a copy.
duk_ret_t get_var_date(duk_context* ctx) {
  duk_get_global_literal(ctx, "Date");
  duk_push_this(ctx);
  duk_push_literal(ctx, "getTime");
  // Turns [ Date, this, name ] into [ Date, this, time ]. Removing this leaves the constructor and
  // its one argument, as duk_new wants them.
  duk_call_prop(ctx, -2, 0);
  duk_remove(ctx, -2);
  duk_new(ctx, 1);
  return 1;
}

void put_function(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t nargs) {
  duk_push_c_function(ctx, fn, nargs);
  duk_put_prop_string(ctx, -2, name);
}

// A constructor with its prototype's methods, as a global.
void put_class(duk_context* ctx, const char* name, duk_c_function ctor, duk_idx_t nargs,
               std::initializer_list<std::pair<const char*, duk_c_function>> methods, duk_idx_t method_nargs) {
  duk_push_c_function(ctx, ctor, nargs);
  duk_push_object(ctx);
  // put_function writes to the object at the top of the stack, which is the prototype here.
  for (const auto& [method, fn] : methods) put_function(ctx, method, fn, method_nargs);
  duk_put_prop_string(ctx, -2, "prototype");
  duk_put_prop_string(ctx, -2, name);
}

}  // namespace

// install_value_support must have run before a script calls ActiveXObject, since push_dispatch
// takes the Proxy handler from the heap stash.
void install_shims(duk_context* ctx) {
  duk_push_global_object(ctx);
  put_function(ctx, "ActiveXObject", active_x_object, 2);
  put_function(ctx, "GetObject", get_object, 2);
  put_function(ctx, "ScriptEngine", script_engine, 0);
  put_function(ctx, "ScriptEngineMajorVersion", script_engine_major, 0);
  put_function(ctx, "ScriptEngineMinorVersion", script_engine_minor, 0);
  put_function(ctx, "ScriptEngineBuildVersion", script_engine_build, 0);
  put_class(ctx, "Enumerator", enumerator, 1,
            {{"atEnd", enumerator_at_end}, {"item", enumerator_item}, {"moveNext", enumerator_move_next},
             {"moveFirst", enumerator_move_first}},
            0);
  put_class(ctx, "VBArray", vbarray, 1,
            {{"dimensions", vbarray_dimensions}, {"toArray", vbarray_to_array}},
            0);
  // These three are added apart because put_class gives all its methods one argument count. lbound
  // and ubound take one, so index 0 exists even when the script passes nothing, and getItem takes
  // as many as the array has dimensions.
  duk_get_prop_string(ctx, -1, "VBArray");
  duk_get_prop_string(ctx, -1, "prototype");
  put_function(ctx, "lbound", vbarray_lbound, 1);
  put_function(ctx, "ubound", vbarray_ubound, 1);
  put_function(ctx, "getItem", vbarray_get_item, DUK_VARARGS);
  duk_pop_2(ctx);
  duk_get_prop_literal(ctx, -1, "Date");
  duk_get_prop_literal(ctx, -1, "prototype");
  put_function(ctx, "getVarDate", get_var_date, 0);
  duk_pop_2(ctx);
  duk_pop(ctx);
}

}  // namespace scripteng::js
